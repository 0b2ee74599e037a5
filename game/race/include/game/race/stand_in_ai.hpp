#pragma once
// Stand-in for the AI drivers, police and traffic (CAIManager and its agents, the path
// objects): what the race calls of it until it is built.
// Each function does nothing yet or gives a neutral answer; a few keep what tests script or
// record what they were asked while a test has turned recording on (stand_ins.hpp). The
// code that builds it replaces this file and stand_in_ai.cpp.

// The main object of opponent i (0 .. get_nr_opponents()-1): its racer record's object
// once its car exists; otherwise the scripted bonus_seam_values().racer_objects (empty in a
// race), -1 past its end.
int seam_get_racer_object(int racer);
