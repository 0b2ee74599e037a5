#pragma once
// Stand-in for the AI drivers, police and traffic (CAIManager and its agents, the path
// AI's debug keys and drawing): what the program calls of it until it is
// built. Each function does nothing yet or gives a neutral answer; a few keep what tests
// script or record what they were asked while a test has turned recording on
// (stand_ins.hpp). The code that builds it replaces this file and stand_in_ai.cpp.

// init_main
void seam_ai_debug_bind_keys();

// ---- check_game_keys ----
void seam_ai_debug_handle_keys();

// The AI debug drawing over the drawn chunks (waypoints in tweak mode, chunk objects,
// lines, polygons) and its text after the scene.
void seam_ai_debug_draw(int chunk, int count);
void seam_ai_debug_draw_info();
