#pragma once
// Stand-in for the graphic effects: clouds, sparks, the radar and the
// progress bar: what the program calls of it until it is built. Each function does
// nothing yet or gives a neutral answer; a few keep what tests script or record what they
// were asked while a test has turned recording on (stand_ins.hpp). The code that builds it
// replaces this file and stand_in_effects.cpp. Built already: the texture detail
// manager's instance and deletion and the debug lines' draw, which these seams call.

void seam_progress_bar_handle();
void seam_progress_bar_end();
void seam_texture_detail_manager_instance();
void seam_progress_bar_start();
void seam_init_radar();
void seam_init_sparks();
void seam_init_clouds();
void seam_delete_texture_detail_manager();

void seam_draw_clouds();
void seam_draw_debug_lines();
