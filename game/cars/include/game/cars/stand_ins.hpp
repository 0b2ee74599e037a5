#pragma once
// The test side of the cars' stand-ins (stand_in_*.hpp of this folder): the answers tests
// script and what the stand-ins were asked, kept only while recording is on
// (game/race/stand_ins.hpp; every reset_*_for_tests below turns it on).
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "game/race/stand_ins.hpp"

// The car objects: the damage model's car list, the agents, particles, alpha objects and
// the steps of init_game_cars.
struct CarSeamValues {
    std::uint32_t agent_group = 0;
    bool particles_fail = false;
    std::vector<std::pair<std::string, int>> animations;
};
CarSeamValues& car_seam_values();
std::vector<std::string>& car_seam_calls();
void record_car_call(std::string call);
void reset_car_seams_for_tests();

// The dynamics step: the AI's agent numbers. Its reset (and the player's) also gives every
// car an upgrade handler at level 0 (set_upgrade_levels_for_tests, upgrades.hpp).
struct DynamicsSeamValues {
    int fsm_index = -1;
};
DynamicsSeamValues& dynamics_seam_values();
std::vector<std::string>& dynamics_seam_calls();
void record_dynamics_call(std::string call);
void reset_dynamics_seams_for_tests();

// The player's car: sounds, speech, the police radio, the damage model, the race
// positions, the agents, car parts, particles, force feedback and upgrades.
struct PlayerSeamValues {
    std::map<std::string, int> sources; // static sound sources by name
    std::map<int, bool> playing;        // static sources playing
    std::map<int, float> strength;      // impact strength by object
    std::map<int, int> agent_objects;   // agent -> main object
    std::map<int, int> racer_countries; // racer -> country
};
PlayerSeamValues& player_seam_values();
std::vector<std::string>& player_seam_calls();
void record_player_call(std::string call);
void reset_player_seams_for_tests();

// A scripted answer by key, else the fallback.
template <typename K, typename V>
V stand_in_value_or(const std::map<K, V>& m, const K& key, V fallback)
{
    const auto it = m.find(key);
    return it == m.end() ? fallback : it->second;
}
