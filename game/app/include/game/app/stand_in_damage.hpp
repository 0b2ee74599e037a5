#pragma once
// Stand-in for the car damage model (CCarDamageManager): what the program calls of it until
// it is built. Each function does nothing yet or gives a neutral answer; a few keep what
// tests script or record what they were asked while a test has turned recording on
// (stand_ins.hpp). The code that builds it replaces this file and stand_in_damage.cpp.

void seam_car_damage_read_settings();
