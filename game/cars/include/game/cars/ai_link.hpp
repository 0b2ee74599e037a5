#pragma once
// What the cars ask of the AI's agents. The AI library (game/ai, above this one) installs
// its answers when the race load creates its agents; until then (and in the cars' own
// tests) the answers are the scripted values of stand_ins.hpp.
#include <cstdint>

struct CarAiLink {
    void (*set_vehicle)(int agent, int vehicle) = nullptr; // CAIObject::SetVehicle
    std::uint32_t (*collision_group)(int agent) = nullptr; // the agent's collision bit
    int (*dynamics_type)(int agent) = nullptr;             // its controls' dynamics type
    int (*fsm_index)(int object) = nullptr;                // CAIManager::GetFSMIndex
    int (*agent_object)(int agent) = nullptr;              // the agent's main object
    void (*init_agents)() = nullptr;                       // init_ai_agents
    void (*update_race_positions)() = nullptr;             // update_race_positions
    void (*init_traffic_cars)() = nullptr;                 // init_traffic_cars
};

void set_car_ai_link(const CarAiLink& link);
const CarAiLink& car_ai_link();

// CAIObject::SetVehicle of agent `agent`.
void seam_ai_set_vehicle(int agent, int vehicle);
// The collision group of agent `agent`'s car (0: none).
std::uint32_t seam_ai_collision_group(int agent);
// The dynamics type of agent `agent`'s car (-1: none).
int seam_ai_dynamics_type(int agent);
// CAIManager::GetFSMIndex: the agent number of the car of a main object (-1: none).
int seam_ai_fsm_index(int object);
// The main object of agent `agent`'s car (-1: none).
int seam_agent_object(int agent);
// The agents prepared once the race's cars exist (without the AI: recorded).
void ai_link_init_agents();
// The race positions counted (without the AI: recorded).
void ai_link_update_race_positions();
// The traffic pool made (without the AI: recorded as "traffic cars").
void ai_link_init_traffic_cars();
