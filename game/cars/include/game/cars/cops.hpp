#pragma once
// Police cars in the race: the list of active cop cars with its blink phase, and a police
// car parked on the stage made into a real car of its cop agent.
#include <array>

inline constexpr int kMaxActiveCops = 20;

// Empties the list (every slot -1) and allows activations; once per race, before any cop.
void init_active_cops();
// A cop car starts (active) or stops taking part: the count follows every call (never below
// 0); an activated car takes the first free slot unless it is listed already or the list is
// full; a deactivated car keeps its slot (its release frees it). Fatal before
// init_active_cops.
void set_cop_active(int object, bool active);
// While a cop is active the blink phase flips at most every 200 ms (plat::tick_count).
void update_cop_blink();
// Takes the car out of the list (its cop was released).
void remove_active_cop(int object);

int active_cop_count();
bool any_cop_active();
int cop_blink_phase();
const std::array<int, kMaxActiveCops>& active_cops();

// The parked police car `object` of vehicle `vehicle` becomes agent `agent`'s car: physics
// vehicle (kind 4), shadow, wheels, lights, cop lights, siren "POLITIE_SIRENE" and a damage
// entry; the damage manager's answer.
bool init_cop_car(int object, int vehicle, int agent);
// The placed super cop `object` of vehicle `vehicle` becomes agent `agent`'s car: physics
// vehicle of kind 5 (restitution 0.2, the player's damage callback), the super cop's
// handler, shadow, wheels, siren "POLITIE_SIRENE", always handled, a damage entry of kind
// 4; the damage manager's answer.
bool init_supercop_car(int object, int vehicle, int agent);

// Tests: the list uninitialised, count, flags and blink state back to program start.
void reset_cops_for_tests();
