#pragma once
// Stand-in for the track objects, their animation kinds and the pedestrians: what the
// program calls of it until it is built. Each function does nothing yet or gives a neutral
// answer; a few keep what tests script or record what they were asked while a test has
// turned recording on (stand_ins.hpp). The code that builds it replaces this file and
// stand_in_trackobjects.cpp.

void seam_init_game_info();
void seam_load_animation_types();
void seam_init_track_object_types();

// load_etappe_animations with the stage's base name, before the stage loads, and
// free_etappe_animations after it.
void seam_load_etappe_animations(const char* stage);
void seam_free_etappe_animations();
void seam_free_connected_object_types();
