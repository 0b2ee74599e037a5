#pragma once
// The program's sound steps, each one call into the game's sound (game/sound): start-up,
// volumes, speech, music, the police radio, the frame's listener and shut-down, with the
// racers' stored positions and their position speech (game/cars/racers.hpp).

void seam_cop_radio_init();
void seam_prepare_sound_fx_engine();
void seam_init_sound_fx_engine();
void seam_apply_sound_settings();
void seam_create_sound_voices_and_store_racer_positions();
void seam_start_music();
void seam_cop_radio_handle();

// Shut-down and exit_game
void seam_exit_sound();

// update_sound_listener, and the sound system's update while the sound engine is on.
void seam_update_sound(float frame_time);
void seam_update_sound_voices();
void seam_handle_racer_voices();
