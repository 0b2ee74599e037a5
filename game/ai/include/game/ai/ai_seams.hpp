#pragma once
// Stand-ins for what the agents call of AI parts not built yet (waypoints and lane choice,
// cop activation and tactics, the racers' bonuses, the cops' lights) and the few services
// of the race reached through one place. Each gives a neutral answer; the code that builds
// the real thing replaces its entry here.
#include <string>
#include <vector>

#include "plat/d3dtypes.hpp"

class CAIObject;

// The cop's current tactic stage entry: its stage number, -1 for none.
int ai_seam_tactic_stage_entry(const CAIObject& agent);
// The seconds its current tactic stage lasts, and a stage's name.
int ai_seam_tactic_stage_seconds(const CAIObject& agent);
const char* ai_seam_tactic_stage_name(int stage);
// The chunk distance at which a cop gives up its target.
int ai_seam_give_up_chunk_distance();
void ai_seam_set_cop_active(int object, int on);
void ai_seam_update_cop_blink(int object);
// Damage points 0..1100 of a car.
int ai_seam_car_damage(int object);
// The car's 3D sound updated, and its sound source stopped.
void ai_seam_handle_object_sound(int object, int value);
void ai_seam_stop_object_sound(int object);
// The racer's country 0..7.
int ai_seam_racer_country(int racer);
// The racers' records: race position (at first the racer's number) and finished flag; the
// racer's car marked finished.
int ai_seam_racer_position(int racer);
void ai_seam_set_racer_position(int racer, int position);
bool ai_seam_racer_finished(int racer);
void ai_seam_set_racer_finished(int racer, int car);
// The cops' tactic sets of a section.
void ai_seam_load_cop_tactics(const char* section);
// The per-object handler of an active local cop's car (null: the car keeps its own).
using ai_object_handler = int (*)(int object);
ai_object_handler ai_seam_local_cop_handler();
// The car leaves the array of active cops.
void ai_seam_remove_active_cop(int object);
// A one-frame debug line (colours ARGB).
void ai_seam_add_debug_line(const D3DVECTOR& from, const D3DVECTOR& to, unsigned first, unsigned second, float width);

// Tests: while on, the stand-ins append what they were asked ("debug line", "racer
// finished N", "active cop out N", "cop active N V", "tactics S", "racer settings") to the
// log; turning it on or off clears the log and the racers' records.
void set_ai_seam_recording(bool on);
std::vector<std::string>& ai_seam_log();
