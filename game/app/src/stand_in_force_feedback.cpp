// Force feedback: stand-ins; see stand_in_force_feedback.hpp.
#include "game/app/stand_in_force_feedback.hpp"

void seam_force_feedback_reacquire()
{
}

void seam_stop_force_feedback()
{
}

bool seam_force_feedback_on()
{
    return false;
}

void seam_force_feedback_frame(float)
{
}
