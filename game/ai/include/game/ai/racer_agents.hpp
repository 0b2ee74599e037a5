#pragma once
// What makes agents 0-7 racers: their per-race settings from OPPONENT.INI (character flags
// and target positions), the per-frame handler of a racer's car (the freeze of the penalty
// bonus and the developer's freeze key, the spin correction, the agent's step), the
// collision handler racer and cop cars share, and the pushing racer's sideways offset.
#include "plat/d3dtypes.hpp"

class CAIObject;

// Character bits of OPPONENT.INI.
enum RacerCharacter : int {
    RACER_NOVICE = 1,
    RACER_NORMAL = 2,
    RACER_SKILLED = 4,
    RACER_IRRITATING = 8,
    RACER_AGGRESSIVE = 16,
    RACER_PUSHING = 32,
};

// Reads OPPONENT.INI for the racers of the race: "Racer <i> Level <level>", key the stage
// number, a list of tokens split at commas, equals signs and colons ("TARGETPOS" and ten
// positions, or character names); then "Level <level>" "Distance<i><i+1>", which must not
// be 0. Every fault is fatal. Called by init_ai_agents.
void load_racer_settings();
// ORs one character bit into racer `racer`'s flags; an unknown token (also an empty one)
// and a racer outside the race are fatal.
void set_racer_parameter(int racer, const char* token);
// The maximum distances between positions i and i + 1 read last (0 before).
int racer_max_distance(int position);

// The per-frame handler of a racer's car; returns 1.
int racer_car_handler(int object);
// Any component of the object's rotation speed above 10 in size; an object without
// physics is fatal.
bool is_physics_object_moving(int object);
// The spin watch of an agent's car: the agent's spin timer runs while the car spins and
// is reset when it does not; a spin held longer than a quarter second puts the car back on
// the road in its chunk (logging `log_line`) and starts the timer again.
void correct_spin(CAIObject& agent, int object, const char* log_line);
// One side of a collision that is an agent's car: the agent's hit memory and the car's
// damage (kind 3). A car without an agent is fatal.
// Whether the point lies (in x and z) over one of the road's triangles of the chunk or of a
// chunk up to three either side of it.
bool over_road_triangles(const D3DVECTOR& p, int chunk);
// A racer off the road's triangles that is still off them once a break-free attempt made
// there is over, or that has been off them for 12 s, is put back on the road.
void put_back_racer_off_road(CAIObject& agent, int object);
void racer_cop_collision_handler(int object, int other, float strength, const D3DVECTOR& point);
// The aim's sideways offset of a pushing racer at waypoint `waypoint`: 0.4 x the push time
// of the way to the waypoint level with it in the neighbouring lane (first side when
// pushing left, second side otherwise); zero when there is none.
D3DVECTOR get_push_offset(int agent, int waypoint);

// Tests: the freeze key's previous state, the saved velocities and the once-per-run
// handbrake release forgotten.
void reset_racer_agents_for_tests();
void reset_racer_handbrake_for_tests();
// The racers' handbrake release has happened in this run.
bool racer_handbrake_released();
