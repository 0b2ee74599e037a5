#pragma once
// Stand-ins for what the agents call of AI parts not built yet (waypoints and lane choice,
// cop activation and tactics, the racers' bonuses, the cops' lights) and the few services
// of the race reached through one place. Each gives a neutral answer; the code that builds
// the real thing replaces its entry here.
#include <string>
#include <vector>

#include "plat/d3dtypes.hpp"

class CAIObject;

// The angle of a point relative to the car's heading: 4096 units a turn, 0 straight ahead.
int ai_seam_angle_to_position(const CAIObject& agent, const D3DVECTOR& point);
// 0, 1 or 2: the agent's lane equal to, lower or higher than its target's.
int ai_seam_compare_target_lane(const CAIObject& agent);
// The waypoint beside/after `waypoint` of successor kind 0..7 (-1 none).
int ai_seam_waypoint_successor(int waypoint, int kind);
// Tries to activate a cop for its own car `object` (may link the agent).
void ai_seam_cop_look_for_target(int object);
// The racers' penalty bonus.
bool ai_seam_is_penalty_bonus_active();
// The cop's current tactic stage entry: its stage number, -1 for none.
int ai_seam_tactic_stage_entry(const CAIObject& agent);
// The chunk distance at which a cop gives up its target.
int ai_seam_give_up_chunk_distance();
void ai_seam_set_cop_active(int object, int on);
void ai_seam_update_cop_blink(int object);
// Damage points 0..1100 of a car.
int ai_seam_car_damage(int object);
// The car's 3D sound updated, and its sound source stopped.
void ai_seam_handle_object_sound(int object, int value);
void ai_seam_stop_object_sound(int object);
// The racer's country 0..7, its race position and finished flag.
int ai_seam_racer_country(int racer);
int ai_seam_racer_position(int racer);
bool ai_seam_racer_finished(int racer);
// The chunk step and the road events of an agent's car.
void ai_seam_track_agent_chunk(CAIObject& agent);
void ai_seam_racer_road_events(CAIObject& agent);
void ai_seam_cop_road_events(CAIObject& agent);

// Tests: while on, the chunk step and road-event stand-ins append "chunk N", "racer events
// N" or "cop events N" (N the agent's entry) to the log.
void set_ai_seam_recording(bool on);
std::vector<std::string>& ai_seam_log();
