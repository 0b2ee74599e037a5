// Stand-ins for what the dynamics step asks of parts built later; see dynamics_seams.hpp.
#include "game/cars/dynamics_seams.hpp"

int seam_ai_fsm_index(int)
{
    return dynamics_seam_values().fsm_index;
}

int seam_get_car_upgrade_level(int)
{
    return dynamics_seam_values().upgrade_level;
}

void seam_open_tweak_main_menu()
{
    dynamics_seam_calls().push_back("tweak main menu");
}

DynamicsSeamValues& dynamics_seam_values()
{
    // Both statics here are built on first call, so a seam works however early it is asked.
    static DynamicsSeamValues values;
    return values;
}

std::vector<std::string>& dynamics_seam_calls()
{
    static std::vector<std::string> calls;
    return calls;
}

void reset_dynamics_seams_for_tests()
{
    // Assigning through the returned reference puts the defaults back in the one shared instance,
    // so the seams above answer with them again.
    dynamics_seam_values() = DynamicsSeamValues{};
    dynamics_seam_calls().clear();
    stop_turbo_boost();
}
