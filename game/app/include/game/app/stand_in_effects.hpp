#pragma once
// Stand-in for the graphic effects: the finish flag,
// the moving sky, skid marks, clouds, sparks, the radar, shadows, the backdrop, the
// progress bar and the texture detail manager: what the program calls of it until it is
// built. Each function does nothing yet or gives a neutral answer; a few keep what tests
// script or record what they were asked while a test has turned recording on
// (stand_ins.hpp). The code that builds it replaces this file and stand_in_effects.cpp.

void seam_progress_bar_handle();
void seam_progress_bar_end();
void seam_texture_detail_manager_instance();
void seam_progress_bar_start();
void seam_init_moving_sky();
void seam_init_shadow_handler();
void seam_init_radar();
void seam_init_sparks();
void seam_init_clouds();
void seam_init_finish_flag();
void seam_init_skidmarks();
void seam_init_bkg();
void seam_exit_moving_sky();
void seam_delete_texture_detail_manager();

void seam_handle_skidmarks();
void seam_draw_moving_sky();
void seam_draw_bkg();
void seam_draw_skidmarks();
void seam_draw_clouds();
void seam_draw_finish_flag();
void seam_draw_debug_lines();
