// The racers' bookkeeping: stand-ins; see stand_in_racers.hpp.
#include "game/app/stand_in_racers.hpp"

void seam_free_racer_positions()
{
}
