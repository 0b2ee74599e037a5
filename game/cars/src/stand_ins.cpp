// The cars' stand-ins' records and test answers; see stand_ins.hpp.
#include "game/cars/stand_ins.hpp"
#include "game/cars/upgrades.hpp"

#include "game/race/player_info.hpp"
#include "game/race/stand_ins.hpp"

// Built on first use, so it can be asked for during another file's static initialisation. Callers
// get a reference and change the answers in place.
CarSeamValues& car_seam_values()
{
    static CarSeamValues values;
    return values;
}

std::vector<std::string>& car_seam_calls()
{
    static std::vector<std::string> calls;
    return calls;
}

void record_car_call(std::string call)
{
    record_stand_in_call(car_seam_calls(), std::move(call));
}

void reset_car_seams_for_tests()
{
    // Recording is switched back on so that a test that turned it off does not leave the next one
    // with an empty call list.
    set_stand_in_recording(true);
    car_seam_values() = CarSeamValues{};
    car_seam_calls().clear();
}

DynamicsSeamValues& dynamics_seam_values()
{
    static DynamicsSeamValues values;
    return values;
}

std::vector<std::string>& dynamics_seam_calls()
{
    static std::vector<std::string> calls;
    return calls;
}

void record_dynamics_call(std::string call)
{
    record_stand_in_call(dynamics_seam_calls(), std::move(call));
}

void reset_dynamics_seams_for_tests()
{
    set_stand_in_recording(true);
    dynamics_seam_values() = DynamicsSeamValues{};
    dynamics_seam_calls().clear();
    // The turbo boost and upgrade levels are kept outside the values struct, so replacing the
    // values would not clear them.
    stop_turbo_boost();
    set_upgrade_levels_for_tests(0, 0);
}

PlayerSeamValues& player_seam_values()
{
    static PlayerSeamValues values;
    return values;
}

std::vector<std::string>& player_seam_calls()
{
    static std::vector<std::string> calls;
    return calls;
}

// Takes the text by value and moves it on. Callers have already built the string, so those on a
// per-frame path test stand_in_recording() first.
void record_player_call(std::string call)
{
    record_stand_in_call(player_seam_calls(), std::move(call));
}

// Leaves the car and dynamics records alone; a test that uses those needs their resets as well.
void reset_player_seams_for_tests()
{
    set_stand_in_recording(true);
    player_seam_values() = PlayerSeamValues{};
    player_seam_calls().clear();
    set_upgrade_levels_for_tests(0, 0);
}
