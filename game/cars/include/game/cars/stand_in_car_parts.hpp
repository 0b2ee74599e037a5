#pragma once
// Stand-in for the connected car parts (CConnectedObjectTypeManager) and the steering of a
// car without physics wheels (the ghost car): what the cars calls of it until it is built.
// Each function does nothing yet or gives a neutral answer; a few keep what tests script or
// record what they were asked while a test has turned recording on (stand_ins.hpp). The
// code that builds it replaces this file and stand_in_car_parts.cpp.

// The steering value of a car without physics wheels (the ghost car).
float seam_car_steering(int index);

// The steps of init_game_cars other than the car objects themselves.
void seam_load_connected_object_types();

// CConnectedObjectTypeManager::AddCarParts for a car.
void seam_add_car_parts(int object);
