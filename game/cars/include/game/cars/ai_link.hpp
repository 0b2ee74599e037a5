#pragma once
// What the cars ask of the AI's agents. The AI library (game/ai, above this one) installs
// its answers when the race load creates its agents; until then (and in the cars' own
// tests) the answers are the scripted values of stand_ins.hpp.
#include <cstdint>

#include "plat/d3dtypes.hpp"

struct CarAiLink {
    void (*set_vehicle)(int agent, int vehicle) = nullptr; // CAIObject::SetVehicle
    std::uint32_t (*collision_group)(int agent) = nullptr; // the agent's collision bit
    int (*dynamics_type)(int agent) = nullptr;             // its controls' dynamics type
    int (*fsm_index)(int object) = nullptr;                // CAIManager::GetFSMIndex
    int (*agent_object)(int agent) = nullptr;              // the agent's main object
    void (*init_agents)() = nullptr;                       // init_ai_agents
    void (*update_race_positions)() = nullptr;             // update_race_positions
    void (*init_traffic_cars)() = nullptr;                 // init_traffic_cars
    // The racers' and cops' cars handed to their agents.
    void (*set_object_index)(int agent, int object) = nullptr;                  // CAIObject::SetObjectIndex
    void (*set_own_object)(int agent, int object) = nullptr;                    // the agent's m_OwnObject
    void (*set_start_position)(int agent, const D3DVECTOR& position) = nullptr; // a racer's start position
    void (*set_dynamics_type)(int agent, int type) = nullptr;                   // its controls' SetDynamicsType
    void (*reset_racer_distance)(int object) = nullptr;                         // reset_racer_distance
    int (*racer_car_handler)(int object) = nullptr;                             // the racers' per-object handler
    int (*local_cop_handler)(int object) = nullptr; // handle_local_cop, a police car's handler
    int (*supercop_handler)(int object) = nullptr;  // handle_supercop, the super cop's car handler
    void (*init_supercop)() = nullptr;              // init_supercop, after the agents' preparation
    // racer_cop_collision_handler: one side of a collision that is an agent's car.
    void (*agent_collision)(int object, int other, float strength, const D3DVECTOR& point) = nullptr;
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
// The super cop's agent prepared for its placed car (without the AI: recorded as "super cop").
void ai_link_init_supercop();
// The race positions counted (without the AI: recorded).
void ai_link_update_race_positions();

// The racers' and cops' cars handed to their agents (without the AI: recorded).
void seam_ai_set_object_index(int agent, int object);
void seam_ai_set_own_object(int agent, int object);
void seam_ai_set_start_position(int agent, const D3DVECTOR& position);
void seam_ai_set_dynamics_type(int agent, int type);
void seam_ai_reset_racer_distance(int object);
// The per-object handlers of racers' and police cars (nullptr without the AI).
int (*seam_racer_car_handler())(int);
int (*seam_local_cop_handler())(int);
int (*seam_supercop_handler())(int);
// One side of a collision that is an agent's car (without the AI: recorded as "agent
// collision O OTHER STRENGTH" in player_seam_calls).
void ai_link_agent_collision(int object, int other, float strength, const D3DVECTOR& point);
// The traffic pool made (without the AI: recorded as "traffic cars").
void ai_link_init_traffic_cars();
