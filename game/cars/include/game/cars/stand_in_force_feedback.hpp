#pragma once
// Stand-in for force feedback (the effects of ForceFeedback.ini): what the cars calls of it
// until it is built. Each function does nothing yet or gives a neutral answer; a few keep
// what tests script or record what they were asked while a test has turned recording on
// (stand_ins.hpp). The code that builds it replaces this file and
// stand_in_force_feedback.cpp.

// PlayCollisionShakeEffect (strength, 18000, 35000, 1).
void seam_play_collision_shake(float strength);
