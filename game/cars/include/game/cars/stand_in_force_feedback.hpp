#pragma once
// The player car's collision shake (input/force_feedback.hpp); also recorded while a test
// has turned recording on (stand_ins.hpp).

// PlayCollisionShakeEffect (strength, 18000, 35000, 1).
void seam_play_collision_shake(float strength);
