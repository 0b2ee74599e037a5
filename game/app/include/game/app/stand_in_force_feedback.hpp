#pragma once
// The program's force feedback (input/force_feedback.hpp): the message pump's stop and
// acquire after an inactive window, the race end's stop, and the frame's updates.

// Stops every effect and acquires the device again.
void seam_force_feedback_reacquire();
void seam_stop_force_feedback();
// Force feedback is on (the input manager's flag).
bool seam_force_feedback_on();

// Sums the frame time; every 0.2 s the engine, surface and spring effects of the player's
// car.
void seam_force_feedback_frame(float frame_time);
// Tests: the sum back to 0.
void reset_force_feedback_frame_for_tests();
