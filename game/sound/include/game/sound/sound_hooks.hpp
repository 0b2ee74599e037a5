#pragma once
// Ties the race's and the cars' sound calls to the game's sound (game_sound.hpp), the
// speech (snd_voices.hpp) and the police radio (cop_radio.hpp); the program installs them
// once at start-up, before the race loads.
void install_game_sound_hooks();

// What the program's frame and start-up call.
void create_sound_voices();
void update_sound(float frame_time);
void update_sound_voices();
