// The racers' bookkeeping: stand-ins; see stand_in_racers.hpp.
#include "game/app/stand_in_racers.hpp"

#include "game/cars/racers.hpp"

void seam_free_racer_positions()
{
    free_racer_positions();
}
