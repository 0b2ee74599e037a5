// The upgrades: stand-ins; see stand_in_upgrades.hpp.
#include "game/cars/stand_in_upgrades.hpp"

#include "game/cars/stand_ins.hpp"

int seam_get_car_upgrade_level(int)
{
    return dynamics_seam_values().upgrade_level;
}

bool seam_has_car_upgrade(int)
{
    return player_seam_values().upgrade;
}
