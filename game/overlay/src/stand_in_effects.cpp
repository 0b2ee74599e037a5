// What the race overlay asks of subsystems not built yet; see stand_in_effects.hpp.
#include "game/overlay/stand_in_effects.hpp"

int seam_progress_percent()
{
    return 0;
}
