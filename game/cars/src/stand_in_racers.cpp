// The racers' countries as the other subsystems ask for them; see stand_in_racers.hpp.
#include "game/cars/stand_in_racers.hpp"

#include "game/cars/stand_ins.hpp"
#include "game/race/racer_info.hpp"

int seam_racer_country(int racer)
{
    if (racer >= 0 && racer < static_cast<int>(g_RacerInfo.size()))
        return g_RacerInfo[static_cast<std::size_t>(racer)].country;
    return stand_in_value_or(player_seam_values().racer_countries, racer, 0);
}
