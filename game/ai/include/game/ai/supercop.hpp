#pragma once
// The super cop's side of the AI: its car's per-object handler, its preparation for the
// race and the routines of its behaviour engine. Each routine takes the agent's entry
// (only the super cop's entry 26 is one; any other is fatal), writes its drive values and
// keeps gas and brake within 0..100. The class is agents.hpp's CAISuperCop.
#include "plat/d3dtypes.hpp"

class CAISuperCop;
struct CAIBehavior;

// The super cop of entry `entry`; fatal when the entry holds another agent.
CAISuperCop& supercop_agent(int entry);
// The behaviour in force (CAIManager::GetBehavior of its m_BehaviorIndex).
const CAIBehavior& supercop_behaviour(int entry);

// The per-object handler of the super cop's car (spin correction, the agent's frame or,
// while frozen by key, its motion damped). Always 0.
int handle_supercop(int object);
// The race load's step after the agents' preparation: the super cop takes the behaviour of
// agent type "Supercop0" (fatal "Agent type 'Supercop0' not found" without it) and the
// player's car as target. Only entry 26 is prepared: the table holds a single super cop.
void init_supercop();

// Gas by how far behind the target it is (full gas beyond 2 chunks).
void follow_from_behind(int entry);
// In front of the target: no gas, braking by how far ahead while moving forward.
void hold_in_front(int entry);
// Towards `speed` by `step` per call; above it brakes (with `brake`) or eases off.
void cruise_at_speed(int entry, float speed, float step, bool brake);
// Holds the point `distance` along the line through `point` in `direction`.
void hold_along_line(int entry, const D3DVECTOR& point, const D3DVECTOR& direction, float distance, float step,
                     bool brake);
// Over the corner speed limit, cuts gas and brakes the excess beyond what Risk allows.
void limit_corner_speed(int entry);
// The road's direction at the player's chunk (the first right-side waypoint with a next
// link towards it); also drawn as a debug line 10 units above. False without one; a null
// output is fatal.
bool road_direction(int entry, D3DVECTOR* direction);
// Level with the target (chunk distance 0) in the lane next to it.
bool is_beside_target(int entry);
// The player more than 8 chunks ahead or more than 4 behind.
bool is_player_far(int entry);
// BEHAVIOR_01, _02 or _03 by the behaviour's three BehaviorBiases and one random number.
int choose_behaviour(int entry);

// The corner speed limit (m/s) of a curve angle 0..500 under `maxCornerSpeed`: none (the
// largest float) up to 20, else from MaxCornerSpeed down to 30 km/h at 500.
float supercop_corner_limit(float curveAngle, float maxCornerSpeed);
