#pragma once
// What the dynamics step asks of parts built later: the AI manager's agent numbers, the
// upgrade levels and the tweak main menu. Each is one function that the owning part replaces; docs/ARCHITECTURE.md
// lists them. Tests set the answers and read what was asked.
#include <string>
#include <vector>

#include "game/cars/car_dynamics.hpp"

// CAIManager::GetFSMIndex: the agent number of the car of a main object (-1: none).
int seam_ai_fsm_index(int object);
// get_car_upgrade_level: 0 to 4 for a car number.
int seam_get_car_upgrade_level(int car);
// The tweak main menu ("tweak main menu").
void seam_open_tweak_main_menu();

struct DynamicsSeamValues {
    int fsm_index = -1;
    int upgrade_level = 0;
};
DynamicsSeamValues& dynamics_seam_values();
std::vector<std::string>& dynamics_seam_calls();
void reset_dynamics_seams_for_tests();
