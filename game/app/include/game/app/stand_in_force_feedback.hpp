#pragma once
// Stand-in for force feedback (the effects of ForceFeedback.ini): what the program calls of
// it until it is built. Each function does nothing yet or gives a neutral answer; a few
// keep what tests script or record what they were asked while a test has turned recording
// on (stand_ins.hpp). The code that builds it replaces this file and
// stand_in_force_feedback.cpp.

// The window pump's restore after an inactive window
void seam_force_feedback_reacquire();
void seam_stop_force_feedback();
bool seam_force_feedback_on();

// The force-feedback step of a frame (its clock, the engine, surface and spring effects).
void seam_force_feedback_frame(float frame_time);
