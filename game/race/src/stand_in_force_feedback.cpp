// Force feedback: stand-ins; see stand_in_force_feedback.hpp.
#include "game/race/stand_in_force_feedback.hpp"

void seam_create_force_feedback_effects()
{
}
