#pragma once
// The race's call into the engine sound (CCarSound, game/sound/car_sound.hpp), which sits
// above the race: the game's sound installs the hook; while it is missing the call is only
// recorded while a test has turned recording on (stand_ins.hpp).

// The player car's engine sound ("engine sound start").
void seam_start_player_engine_sound();

// nullptr takes the hook away.
void set_engine_sound_start_hook(void (*hook)());
