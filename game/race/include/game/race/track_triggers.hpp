#pragma once
// The track triggers: the handler of each trigger number 0-78 that the engine calls when a
// car crosses into a chunk carrying it (start and finish line with the lap count, speed
// zones, fog zones, police-radio locations, arrow messages, particle and bridge switches,
// reverb zones); the stage's fog and weather; the start and finish finders.
#include "plat/d3dtypes.hpp"

inline constexpr int kTriggerCount = 79;
inline constexpr int kMaxLapTimes = 999;

// The lap state of the player's race. The lap count is g_PlayerLapCount (race_frame.hpp),
// the lap times, records, track time and position are g_RaceResult's, and the finished
// flag is g_PlayerFinished.
struct LapState {
    int finish_armed = 0; // the finish line counts only while armed (trigger 15 arms it)
    int start_armed = 1;  // the start line starts the clocks once
    int last_lap_time = 0;
};
extern LapState g_LapState;
// The speed limit of the current zone (triggers 4-6, 8); kept, nothing reads it.
extern int g_SpeedLimit;
// Set by trigger 9 for the player's car; the player car's set-up resets it; kept.
extern int g_PlayerTriggerFlag;

// Hands the 79 handlers to the engine, adds the fog pulse (game action 5) and the action
// that never ends (13), and sets the speed limit to 70.
void init_all_triggers();
// The handler of a trigger number (null for numbers without one or outside 0-78).
using track_trigger_handler = void (*)(int index);
track_trigger_handler get_trigger_handler(int trigger);

// The first chunk in road order carrying trigger 14; fatal when there is none.
int trigger_find_finish_position();
// The chunk before the first chunk carrying trigger 13; fatal when there is none.
int trigger_find_start_position();
// With [OPTIONS] STARTCHUNK 0 the start chunk becomes the start trigger's.
void find_start_chunk();

// True when the car's last chunk change went forward along the road: the step from its
// previous to its current chunk, wrapped onto the road, lies in 1 .. chunk count / 2.
bool crossed_forward(int index);

// The stage's fog from Etappe<nn>.ini [Fog] (read on the first call): the colour as fog
// and background colour, then fog enable on, colour, density, start, end, mode and the
// viewport's background material.
void set_fog();
// The same states with fog enable off; the others unchanged.
void fog_off();
// The stage's rain and snow from Etappe<nn>.ini [Weather] (read on the first call).
void set_weather();

// The fog pulse (trigger 16 sets it up; nothing switches it active) and its step, the
// command of game action 5.
struct FogPulse {
    int active = 0;
    int interval = 0;
    int counter = 0;
    int red = 0, green = 0, blue = 0;
};
extern FogPulse g_FogPulse;
int fog_pulse_step();

// Tests: the lap state, the fog and weather values read, the pulse and the speed values
// back to their program-start values.
void reset_track_triggers_for_tests();
