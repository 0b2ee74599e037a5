#pragma once
// Behaviours: named sets of driving and pursuit values read from BEHAVIOR.INI; the names
// of the pursuit stages and of the position relative to a target.
#include <string>
#include <vector>

struct CAIBehavior {
    std::string name;
    int frontVisibilityRange = 0;
    int rearVisibilityRange = 0;
    int megaphoneFrequency = 0;    // percent
    int overtakeBashFrequency = 0; // percent
    int stayInLaneDistance = 0;
    float handBrakeSlowDownBias = 0; // value x 0.01
    float patrolSpeed = 0;           // m/s
    float maxCornerSpeed = 0;        // m/s
    float acceleration = 0;          // value x 0.01
    float aggression = 0;            // value x 0.01
    float behaviorBiases[3] = {0, 0, 0};
    float risk = 0; // value x 0.01
    bool cheat = false;
    int cheatThreshHoldDistance = 0;
    int cheatReplaceDistance = 0;
};

// Fills the record whose name is set from its section of the current profile INI file
// (BEHAVIOR.INI). A key not given takes the inherited record's value; without one
// ("Default" itself) a missing key is fatal. BehaviorBiases must hold three numbers that
// sum to more than 0.
void read_behavior(CAIBehavior& behavior, const CAIBehavior* inherited);

struct CAIAgentType {
    std::string name;
    int behaviorIndex = 0;
};

// The agent types and the behaviours of the current profile INI file (BEHAVIOR.INI):
// [Agent Types] and [Behaviors], each a Count and the names under the keys 0 .. Count-1,
// each behaviour then read from its section (read_behavior; "Default" first, the others
// inheriting from it). A missing name, a first behaviour other than "Default" and a
// behaviour named twice (without regard to case) are fatal. Stands apart from the game with
// read_behavior (the INI functions only), so its fuzz target reads it from memory.
void read_behavior_lists(std::vector<CAIAgentType>& types, std::vector<CAIBehavior>& behaviors);

enum {
    AI_STAGE_REVERSE,
    AI_STAGE_BRAKE,
    AI_STAGE_PAUSE,
    AI_STAGE_FORWARD,
    AI_STAGE_FRONTAL_CHASE,
    AI_STAGE_FRONTAL_STAYINLANE,
    AI_STAGE_FRONTAL_SLOWDOWN,
    AI_STAGE_FRONTAL_HANDBRAKE,
    AI_STAGE_FRONTAL_PAUSE,
    AI_STAGE_REAR_STAYINLANE,
    AI_STAGE_REAR_BASH,
    AI_STAGE_SIDEWAYS_CHASE,
    AI_STAGE_SIDEWAYS_MEGAPHONE,
    AI_STAGE_SIDEWAYS_BASH,
    AI_STAGE_SIDEWAYS_PAUSE,
    AI_STAGE_BREAKFREE_FORWARD,
    AI_STAGE_BREAKFREE_REVERSE,
    AI_STAGE_BREAKFREE_STOP,
    AI_STAGE_BASH_BASH,
    AI_STAGE_BASH_PAUSE,
};

// "AI_STAGE_..." for 0..19, "?" otherwise.
const char* get_stage_name(int stage);
// 0 "UNKNOWN", 1 "INFRONT", 2 "BEHIND", "?" otherwise.
const char* get_position_name(int position);
