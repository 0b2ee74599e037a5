#pragma once
// The test side of the stand-ins (stand_in_*.hpp of every game folder): the answers tests
// script and what the stand-ins were asked. A stand-in records only while recording is on,
// and only tests turn it on (every reset_*_for_tests of the stand-ins does), so nothing
// grows during a race. Each log keeps at most 100000 entries.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/race/overlay_state.hpp"
#include "plat/d3dtypes.hpp"

// Off at program start.
void set_stand_in_recording(bool on);
bool stand_in_recording();
// Appends a call to a log while recording is on.
void record_stand_in_call(std::vector<std::string>& log, std::string call);
// A number as the records write it ("%g").
std::string stand_in_number(double value);

// The race actions and timers: the race overlay, the cameras, sounds, the track objects'
// start animation, the finish flag.
std::vector<std::string>& race_seam_calls();
void record_race_call(std::string call);
// The game-over camera's position-lock offsets, in the order they were set.
std::vector<D3DVECTOR>& race_seam_offsets();
struct RaceSeamValues {
    D3DVECTOR player_camera_offset{0.0f, 30.0f, -90.0f};
    int start_animation_flag = 0;
    int overlay_state = OS_GAME_INIT; // the overlay state kept while no overlay is linked
};
RaceSeamValues& race_seam_values();
void reset_race_seams_for_tests();

// The bonuses and the script natives: the racers, the damage model, the turbo boost, the
// track objects, particles, speech and object sounds.
std::vector<std::string>& bonus_seam_calls();
void record_bonus_call(std::string call);
struct BonusSeamValues {
    std::vector<int> racer_objects;
    std::function<bool(int item, int racer)> in_range;
    std::function<bool(int index, int player)> touches;
    std::map<int, int> damage; // by object
    int next_sound_source = 1;
};
BonusSeamValues& bonus_seam_values();
void reset_bonus_seams_for_tests();

// The track triggers and the weather: the police radio, the overlay's arrow messages, the
// particle manager and its systems, the opening bridge, the reverb room.
std::vector<std::string>& trigger_seam_calls();
void record_trigger_call(std::string call);
struct TriggerSeamValues {
    bool sound_3d = false;
    int next_system = 0; // the last particle system handed out
};
TriggerSeamValues& trigger_seam_values();
void reset_trigger_seams_for_tests();
