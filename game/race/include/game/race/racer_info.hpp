#pragma once
// The racers' bookkeeping: one record per computer-driven opponent for the whole race
// (g_RacerInfo), their race timers, their finish and the end-of-race estimate and ranking
// of those still driving when the player finished. The cars (game/cars/racers.hpp) create
// their cars and speak for them; the AI (game/ai) reports their finish and their travelled
// distance through the link below.
#include <array>
#include <vector>

#include "gameini/keys.hpp"

struct racer_info {
    int car = 3;      // index in the racer-name list of CARS.INI
    int time = 0;     // ms
    int position = 0; // grid slot until the cars exist, then the race position (0 leads)
    int object = -1;  // main object of the car, -1 until it exists
    int finished = 0;
    int unused = 0;
    int racer_key = 0; // the racer's key in GAME.INI [RACERS]
    int country = 0;   // 0-7
    std::array<float, gameini::kDamageRegions> damage_value{};
    std::array<int, gameini::kDamageRegions> damage_mesh{};
};

// The racers in order: racer i is element i and AI agent i.
extern std::vector<racer_info> g_RacerInfo;

// Empties the list and appends `count` records whose countries come from GAME.INI
// [RACERS] "COUNTRY00".. (missing: 0), each at grid slot i + 1.
void build_racer_info(int count);
// Racer `racer`'s record; rebuilds the list first when its size is not the opponent count.
// An index outside the list fails an assertion (and then answers a spare record).
racer_info& get_racer_info(int racer);

// The race timer of racer `racer` (8, 9, 10, 12, 13, 14, then 11 and 2 for racers 6 and
// 7), -1 outside 0-7.
int racer_timer(int racer);
// With opponents enabled and at least one: sets up (counting up to 268435455 ms, not
// started), starts, pauses or resumes the six opponent timers and those of racers 6 and 7.
void init_racer_timers();
void start_racer_timers();
void pause_racer_timers();
void resume_racer_timers();

// The racer driving `object` takes its timer's value as its time, its timer pauses and it
// counts as finished; an object of no racer changes nothing.
void set_racer_finished(int object);

// What the AI answers about the racers (installed by game/ai; until then a racer has
// covered no distance).
struct RacerAgentLink {
    int (*travelled_chunks)(int racer) = nullptr; // chunks the racer's agent has driven
    // The bonuses' effects on the agent of the racer car `object`.
    void (*add_turbo)(int object, int amount) = nullptr;
    void (*give_nitro)(int object, int value) = nullptr;
    void (*make_invulnerable)(int object, unsigned tick, float seconds) = nullptr;
};
void set_racer_agent_link(const RacerAgentLink& link);

// The bonuses' effects on a computer racer's car `object`: turbo units added (at most 100
// in all), the nitro flag, invulnerability from a tick for a number of seconds. Without
// the AI's link they are recorded (stand_ins.hpp: "ai turbo O A", "ai nitro O V",
// "ai invulnerable O S").
void ai_racer_add_turbo(int object, int amount);
void ai_racer_give_nitro(int object, int value);
void ai_racer_make_invulnerable(int object, unsigned tick, float seconds);

// The end of the race once the player finished: racers still driving get their time
// estimated from their pace over the chunks they still had to go (a racer that covered no
// distance keeps its timer's value), then the racers are ranked by time (equal times share
// a place) around the player's final place.
void compute_unfinished_race_times();

// Tests: empties the list and removes the agent link.
void reset_racer_info_for_tests();
