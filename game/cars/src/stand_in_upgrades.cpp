// The upgrades: stand-ins; see stand_in_upgrades.hpp.
#include "game/cars/stand_in_upgrades.hpp"

#include <algorithm>

#include "game/cars/stand_ins.hpp"
#include "quorsupport/debuglog.hpp"

int seam_get_car_upgrade_level(int)
{
    return dynamics_seam_values().upgrade_level;
}

bool seam_has_car_upgrade(int)
{
    return player_seam_values().upgrade;
}

int seam_get_car_max_upgrade_level(int)
{
    return 0;
}

// The level is shared by all car numbers; the argument appears in the record only. Raising from 3
// gives 4, and raising again stays at 4.
void seam_raise_car_upgrade(int car)
{
    record_dynamics_call(FormatString("raise upgrade %d", car));
    int& level = dynamics_seam_values().upgrade_level;
    level = std::min(level + 1, 4);
}

void seam_lower_car_upgrade(int car)
{
    record_dynamics_call(FormatString("lower upgrade %d", car));
    int& level = dynamics_seam_values().upgrade_level;
    // Lowering at 0 stays at 0, so the level seam_get_car_upgrade_level returns is not driven
    // negative.
    level = std::max(level - 1, 0);
}
