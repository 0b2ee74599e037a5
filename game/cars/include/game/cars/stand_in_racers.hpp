#pragma once
// Stand-in for the racers' bookkeeping: their cars, countries, positions and race times:
// what the cars calls of it until it is built. Each function does nothing yet or gives a
// neutral answer; a few keep what tests script or record what they were asked while a test
// has turned recording on (stand_ins.hpp). The code that builds it replaces this file and
// stand_in_racers.cpp.

void seam_init_racer_cars();

int seam_racer_country(int racer);
