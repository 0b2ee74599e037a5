#pragma once
// The race-level services of the agents: their preparation, cops brought into play and
// taken out, the race positions, the per-frame chunk bookkeeping and the road events
// (speed limits, lap line, finish), and the speed trigger behind a car.
#include "plat/d3dtypes.hpp"

class CAIObject;

// Road trigger numbers the agents react to.
enum RoadTrigger : int {
    TRIGGER_LIMIT_60 = 4,
    TRIGGER_LIMIT_80 = 5,
    TRIGGER_LIMIT_120 = 6,
    TRIGGER_NO_LIMIT = 8,
    TRIGGER_LAP_LINE = 14,
    TRIGGER_LAP_ARMING = 15,
};

// Prepares every agent of the race once the cars exist (init_game_cars).
void init_ai_agents();
// "Racer", "LocalCop", "EuroCop", "Supercop", else "???".
const char* get_agent_kind_name(int kind);
// The cop agent of car `copCar` chases `target`; 1 when it did.
int activate_cop(int copCar, int target);
// A parked cop looks two chunks behind itself for a speeder and activates itself.
void cop_look_for_target(int copCar);
// Gives a path's police car to the first unlinked local cop; 1 when one took it.
int assign_path_cop(int object, int pathIndex);
int is_path_in_use(int pathIndex);
// Takes cop or super-cop entry `entry` out of play; a racer entry is fatal.
void release_cop(int entry);
// Per frame from the player car's handler.
void update_race_positions();
// The racer entry driving `object`, -1 for none.
int get_racer_index(int object);
// The car of the racer right behind the player, -1 for none.
int get_racer_behind_player();
void handle_road_event(int entry, int trigger);
void handle_racer_road_events(int entry);
void handle_cop_road_events(int entry);
void track_agent_chunk(int entry);
// The same for an agent at hand (its own step).
void handle_road_event(CAIObject& agent, int trigger);
void handle_racer_road_events(CAIObject& agent);
void handle_cop_road_events(CAIObject& agent);
void track_agent_chunk(CAIObject& agent);
void init_path_state(int entry);
// A racer car was created: its distance counts from the player's start.
void reset_racer_distance(int object);
// The first speed trigger behind the car against its side's driving direction (8 when none
// until the end of the road) and the lane trigger of its side (19 right, 41 left).
void backtrack_speed_trigger(int object, int* speedTrigger, int* laneTrigger);
// The point lies behind the car.
bool point_is_behind_object(int object, const D3DVECTOR& point);
