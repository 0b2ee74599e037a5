// The tweak menus: stand-ins; see stand_in_tweak_menus.hpp.
#include "game/cars/stand_in_tweak_menus.hpp"

#include "game/cars/stand_ins.hpp"

void seam_open_tweak_main_menu()
{
    record_dynamics_call("tweak main menu");
}
