#pragma once
// The program's calls into the engine sound (game/sound/car_sound.hpp): the race load
// installs its hooks and loads the player car's sound set, the race end stops it.

void seam_init_player_car_sound();
void seam_stop_player_engine_sound();
