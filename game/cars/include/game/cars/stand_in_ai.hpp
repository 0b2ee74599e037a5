#pragma once
// Stand-in for the AI drivers, police and traffic (CAIManager and its agents, the path
// objects, the AI's debug keys and drawing): what the cars calls of it until it is built.
// Each function does nothing yet or gives a neutral answer; a few keep what tests script or
// record what they were asked while a test has turned recording on (stand_ins.hpp). The
// code that builds it replaces this file and stand_in_ai.cpp.
#include <cstdint>

#include "plat/d3dtypes.hpp"

// CAIObject::SetVehicle of agent `agent`.
void seam_ai_set_vehicle(int agent, int vehicle);

// The collision group of agent `agent`'s group (0: none yet).
std::uint32_t seam_ai_collision_group(int agent);

// The dynamics type of agent `agent`'s car, and the one the path cars registered for a
// main object (-1: none).
int seam_ai_dynamics_type(int agent);
int seam_path_car_dynamics_type(int index);
void seam_init_traffic_cars();
void seam_init_ai_agents();
void seam_init_active_cops();
void seam_init_supercop();

// CAIManager::GetFSMIndex: the agent number of the car of a main object (-1: none).
int seam_ai_fsm_index(int object);
void seam_racer_cop_collision_handler(int object, int other, float strength, const D3DVECTOR& point);

// The main object of agent `agent`'s car (-1: none) and the country (0 .. 7) of racer r.
int seam_agent_object(int agent);
