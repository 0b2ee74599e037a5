#pragma once
// Stand-in for the car upgrades: what the cars calls of it until it is built. Each function
// does nothing yet or gives a neutral answer; a few keep what tests script or record what
// they were asked while a test has turned recording on (stand_ins.hpp). The code that
// builds it replaces this file and stand_in_upgrades.cpp.

// get_car_upgrade_level: 0 to 4 for a car number.
int seam_get_car_upgrade_level(int car);

// has_car_upgrade: whether the car has an upgrade entry (the player's car has one).
bool seam_has_car_upgrade(int car);

// The car's highest upgrade package (stand-in 0), and raising or lowering its current
// package by one (recorded; the stand-in's level follows, limited to 0 .. 4).
int seam_get_car_max_upgrade_level(int car);
void seam_raise_car_upgrade(int car);
void seam_lower_car_upgrade(int car);
