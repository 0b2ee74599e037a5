#pragma once
// What all pedestrian code shares: the reaction settings of each character type (every
// value squared, as the pedestrians compare squared times and distances), the state
// names and the on/off switch of the race options.
#include <map>
#include <string>

struct PedestrianTriggers {
    float AlertTime = 0.0f;
    float FreezeTime = 0.0f;
    float JumpTime = 0.0f;
    float CalmTime = 0.0f;
    float AlertDistance = 0.0f;
    float RunDistance = 0.0f;
    float JumpDistance = 0.0f;
    float GhostDistance = 0.0f;
};

enum { PS_WALK = 0, PS_RUN, PS_JUMP, PS_WALL, PS_FROZEN, PS_GHOST };

extern std::map<std::string, PedestrianTriggers> g_TriggerMap;
extern int pedestrians_enabled;

// Fills g_TriggerMap from the stage's CHRANM%02d.INI (the last line of a name wins).
void load_pedestrian_settings();
// The record of a loaded character type; a name not loaded fails its assertion and gives
// a record of zeros.
const PedestrianTriggers& get_pedestrian_triggers(const std::string& a_TypeName);
// "PS_WALK" .. "PS_GHOST"; any other number fails its assertion and gives "".
const char* pedestrian_state_name(int a_State);
void set_pedestrians_enabled(int a_Flag);

// The stage's characters, simple animated objects and pedestrian settings, loaded once
// while the track-object types are set up, before the stage.
void load_stage_characters();

// Forgets the loaded settings and the switch; deletes the animation system (tests).
void reset_characters_for_tests();
