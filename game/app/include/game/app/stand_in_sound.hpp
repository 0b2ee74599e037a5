#pragma once
// Stand-in for sound, speech and the police radio (the sound engine, CSndVoices,
// CCopRadio): what the program calls of it until it is built. Each function does nothing
// yet or gives a neutral answer; a few keep what tests script or record what they were
// asked while a test has turned recording on (stand_ins.hpp). The code that builds it
// replaces this file and stand_in_sound.cpp.

void seam_cop_radio_init();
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
