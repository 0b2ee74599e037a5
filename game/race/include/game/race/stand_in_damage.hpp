#pragma once
// Stand-in for the car damage model (CCarDamageManager): what the race calls of it until it
// is built. Each function does nothing yet or gives a neutral answer; a few keep what tests
// script or record what they were asked while a test has turned recording on
// (stand_ins.hpp). The code that builds it replaces this file and stand_in_damage.cpp.

// The car damage model: a car's damage points (0..1100) and its setter, which clamps.
int seam_get_car_damage(int object);
void seam_set_car_damage(int object, int points);

// CCarDamageManager::SetDamagedPartsActive; recorded.
void seam_set_damaged_parts_active(int object, int active);
