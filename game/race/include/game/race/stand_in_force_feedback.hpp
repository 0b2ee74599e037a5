#pragma once
// The race's force feedback (input/force_feedback.hpp): with force feedback on, the race
// start makes the manager for joystick0 and creates its effects.

void seam_create_force_feedback_effects();
