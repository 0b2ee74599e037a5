#pragma once
// Stand-in for the cars' engine sound (CCarSound): what the race calls of it until it is
// built. Each function does nothing yet or gives a neutral answer; a few keep what tests
// script or record what they were asked while a test has turned recording on
// (stand_ins.hpp). The code that builds it replaces this file and stand_in_car_sound.cpp.

// The player car's engine sound ("engine sound start").
void seam_start_player_engine_sound();
