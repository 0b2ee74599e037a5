#pragma once
// Stand-in for force feedback (the effects of ForceFeedback.ini): what the race calls of it
// until it is built. Each function does nothing yet or gives a neutral answer; a few keep
// what tests script or record what they were asked while a test has turned recording on
// (stand_ins.hpp). The code that builds it replaces this file and
// stand_in_force_feedback.cpp.

void seam_create_force_feedback_effects();
