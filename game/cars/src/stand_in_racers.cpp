// The racers' bookkeeping: stand-ins; see stand_in_racers.hpp.
#include "game/cars/stand_in_racers.hpp"

#include "game/cars/stand_ins.hpp"
#include "game/race/stand_in_racers.hpp"

void seam_init_racer_cars()
{
    record_car_call("racer cars");
    // The racers' set-up initialises the opponents' race timers.
    seam_init_racer_timers();
}

int seam_racer_country(int racer)
{
    return stand_in_value_or(player_seam_values().racer_countries, racer, 0);
}
