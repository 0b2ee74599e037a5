// The upgrades: stand-ins; see stand_in_upgrades.hpp.
#include "game/app/stand_in_upgrades.hpp"

void seam_upgrade_manager_init()
{
}

int seam_player_upgrade_pack()
{
    return 0;
}
