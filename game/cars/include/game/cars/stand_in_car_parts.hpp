#pragma once
// Stand-in for the steering of a car without physics wheels (the ghost car): what the cars
// calls of it until it is built.
// Each function does nothing yet or gives a neutral answer; a few keep what tests script or
// record what they were asked while a test has turned recording on (stand_ins.hpp). The
// code that builds it replaces this file and stand_in_car_parts.cpp.

// The steering value of a car without physics wheels (the ghost car).
float seam_car_steering(int index);
