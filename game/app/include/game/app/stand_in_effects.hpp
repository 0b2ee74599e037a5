#pragma once
// Stand-in for the graphic effects: the particle manager and its systems, the moving sky,
// clouds, sparks, the radar, the progress bar and the texture detail manager: what the
// program calls of it until it is built. Each function does nothing yet or gives a
// neutral answer; a few keep what tests script or record what they were asked while a
// test has turned recording on (stand_ins.hpp). The code that builds it replaces this
// file and stand_in_effects.cpp.

void seam_particle_manager_enable(bool on);
void seam_progress_bar_handle();
void seam_progress_bar_end();
void seam_texture_detail_manager_instance();
void seam_progress_bar_start();
void seam_init_moving_sky();
void seam_init_particle_emitters();
void seam_init_radar();
void seam_init_sparks();
void seam_init_clouds();
void seam_exit_moving_sky();
void seam_delete_texture_detail_manager();

void seam_update_damage_clouds();
void seam_draw_moving_sky();
void seam_draw_clouds();
void seam_particle_manager_draw();
void seam_draw_debug_lines();
