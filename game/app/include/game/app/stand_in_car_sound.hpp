#pragma once
// Stand-in for the cars' engine sound (CCarSound): what the program calls of it until it is
// built. Each function does nothing yet or gives a neutral answer; a few keep what tests
// script or record what they were asked while a test has turned recording on
// (stand_ins.hpp). The code that builds it replaces this file and stand_in_car_sound.cpp.

void seam_init_player_car_sound();
void seam_stop_player_engine_sound();
