#pragma once
// Stand-in for the cars' engine sound (CCarSound): what the cars calls of it until it is
// built. Each function does nothing yet or gives a neutral answer; a few keep what tests
// script or record what they were asked while a test has turned recording on
// (stand_ins.hpp). The code that builds it replaces this file and stand_in_car_sound.cpp.

// CCarSound::Update of the player's car: gear, RPM and forward speed in km/h.
void seam_car_sound_update(int gear, float rpm, float kmh);
