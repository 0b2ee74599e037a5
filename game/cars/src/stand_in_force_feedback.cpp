// The player car's collision shake; see stand_in_force_feedback.hpp.
#include "game/cars/stand_in_force_feedback.hpp"

#include "game/cars/stand_ins.hpp"
#include "input/force_feedback.hpp"
#include "quorsupport/debuglog.hpp"

// Does both: the call is recorded with the strength rounded, then the effect is played with the
// unrounded strength and the same three fixed numbers.
void seam_play_collision_shake(float strength)
{
    record_player_call(FormatString("shake %.0f 18000 35000 1", static_cast<double>(strength)));
    PlayCollisionShakeEffect(strength, 18000, 35000, 1);
}
