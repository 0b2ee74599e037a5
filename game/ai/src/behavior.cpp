/*
 * Loads the agent types and behaviors from INI sections and turns their whole-number settings into
 * the values held in CAIBehavior. read_behavior_lists reads the names in index order and calls
 * read_behavior for each behavior, whose section carries the behavior's own name. A key missing
 * there is copied from the first behavior in the list, and one missing from the first behavior
 * itself is a fatal error. The reads pass a section and a key but no file; kFile only goes into
 * error messages. Two lookups at the end turn stage and position numbers into text.
 */
#include "game/ai/behavior.hpp"

#include <strings.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "game/ai/ai_common.hpp"
#include "quorsupport/debuglog.hpp"
#include "vezaroz/ini.hpp"

namespace {

constexpr const char* kFile = "BEHAVIOR.INI";
// This is 1 / 3.6, so a setting of 90 km/h is stored as about 25 m/s.
constexpr float kKmhToMs = 0.2777778f;

[[noreturn]] void not_specified(const CAIBehavior& b, const char* key)
{
    fatal_error("%s(%d) :\n%s : Behavior '%s' : '%s' not specified", __FILE__, __LINE__, kFile, b.name.c_str(), key);
}

// The member pointer lets one routine fill int, float and bool fields. An inherited value is
// copied as stored, without convert: a first behavior's Aggression of 50 is held as 0.5, and
// converting it again would shrink it to 0.005.
template <class T, class Convert>
void read_value(CAIBehavior& b, const CAIBehavior* inherited, const char* key, T CAIBehavior::*field, Convert convert)
{
    int value = 0;
    // The return value, not the number read, decides whether the key is present, so an explicit 0
    // is kept and does not fall back to the inherited value.
    if (ai_read_ini_int(b.name.c_str(), key, &value))
        b.*field = convert(value);
    else if (inherited != nullptr)
        b.*field = inherited->*field;
    else
        not_specified(b, key);
}

void read_biases(CAIBehavior& b, const CAIBehavior* inherited)
{
    constexpr const char* key = "BehaviorBiases";
    char text[256];
    if (!ai_read_ini_string(b.name.c_str(), key, text, sizeof text)) {
        if (inherited == nullptr)
            not_specified(b, key);
        // The three biases are inherited as a set; a behavior can't override just one of them.
        for (int i = 0; i < 3; ++i)
            b.behaviorBiases[i] = inherited->behaviorBiases[i];
        return;
    }
    // Splits the text at any of the three separators, so "50,30,20" gives 3. The values are then
    // fetched by index alone, so no other line may be split before the loop below has read them.
    const int count = get_ini_arguments_online(text, ",=:");
    if (count != 3)
        fatal_error("%s(%d) :\n%s : Behavior '%s' : Invalid number of arguments for '%s' (%d instead of %d)", __FILE__,
                    __LINE__, kFile, b.name.c_str(), key, count, 3);
    long sum = 0;
    for (int i = 0; i < 3; ++i) {
        const int v = get_ini_argument_value(i);
        b.behaviorBiases[i] = static_cast<float>(v);
        sum += v;
    }
    // The biases weight a random choice (rand() % sum): a sum of 0 or less has no choice.
    if (sum <= 0)
        fatal_error("%s(%d) :\n%s : Behavior '%s' : The values of '%s' must sum to more than 0", __FILE__, __LINE__,
                    kFile, b.name.c_str(), key);
}

} // namespace

// With inherited null every key must be present in the section. The lambdas set the stored unit:
// same keeps the number, percent turns 75 into 0.75, and kmh gives metres per second.
void read_behavior(CAIBehavior& b, const CAIBehavior* inherited)
{
    const auto same = [](int v) { return v; };
    const auto percent = [](int v) { return static_cast<float>(v) * 0.01f; };
    const auto kmh = [](int v) { return static_cast<float>(v) * kKmhToMs; };
    read_value(b, inherited, "FrontVisibilityRange", &CAIBehavior::frontVisibilityRange, same);
    read_value(b, inherited, "RearVisibilityRange", &CAIBehavior::rearVisibilityRange, same);
    read_value(b, inherited, "MegaphoneFrequency", &CAIBehavior::megaphoneFrequency, same);
    read_value(b, inherited, "OvertakeBashFrequency", &CAIBehavior::overtakeBashFrequency, same);
    read_value(b, inherited, "StayInLaneDistance", &CAIBehavior::stayInLaneDistance, same);
    read_value(b, inherited, "PatrolSpeed", &CAIBehavior::patrolSpeed, kmh);
    read_value(b, inherited, "MaxCornerSpeed", &CAIBehavior::maxCornerSpeed, kmh);
    read_value(b, inherited, "Acceleration", &CAIBehavior::acceleration, percent);
    read_value(b, inherited, "HandBrakeSlowDownBias", &CAIBehavior::handBrakeSlowDownBias, percent);
    read_value(b, inherited, "Aggression", &CAIBehavior::aggression, percent);
    read_biases(b, inherited);
    read_value(b, inherited, "Risk", &CAIBehavior::risk, percent);
    read_value(b, inherited, "Cheat", &CAIBehavior::cheat, [](int v) { return v != 0; });
    read_value(b, inherited, "CheatThreshHoldDistance", &CAIBehavior::cheatThreshHoldDistance, same);
    read_value(b, inherited, "CheatReplaceDistance", &CAIBehavior::cheatReplaceDistance, same);
}

// The order of the names is the numbering of the stages, so a new stage needs its name at the
// matching index and the bound of 20 raised with it. Other numbers give "?", never null.
const char* get_stage_name(int stage)
{
    static const char* const names[] = {
        "AI_STAGE_REVERSE",
        "AI_STAGE_BRAKE",
        "AI_STAGE_PAUSE",
        "AI_STAGE_FORWARD",
        "AI_STAGE_FRONTAL_CHASE",
        "AI_STAGE_FRONTAL_STAYINLANE",
        "AI_STAGE_FRONTAL_SLOWDOWN",
        "AI_STAGE_FRONTAL_HANDBRAKE",
        "AI_STAGE_FRONTAL_PAUSE",
        "AI_STAGE_REAR_STAYINLANE",
        "AI_STAGE_REAR_BASH",
        "AI_STAGE_SIDEWAYS_CHASE",
        "AI_STAGE_SIDEWAYS_MEGAPHONE",
        "AI_STAGE_SIDEWAYS_BASH",
        "AI_STAGE_SIDEWAYS_PAUSE",
        "AI_STAGE_BREAKFREE_FORWARD",
        "AI_STAGE_BREAKFREE_REVERSE",
        "AI_STAGE_BREAKFREE_STOP",
        "AI_STAGE_BASH_BASH",
        "AI_STAGE_BASH_PAUSE",
    };
    return stage >= 0 && stage < 20 ? names[stage] : "?";
}

const char* get_position_name(int position)
{
    switch (position) {
    case 0:
        return "UNKNOWN";
    case 1:
        return "INFRONT";
    case 2:
        return "BEHIND";
    default:
        return "?";
    }
}

// Both lists are emptied first, so a second call replaces the earlier contents, and references
// into the old elements must not be kept.
void read_behavior_lists(std::vector<CAIAgentType>& types, std::vector<CAIBehavior>& behaviors)
{
    types.clear();
    behaviors.clear();

    // Each list ends at its first missing name, so a count past the names asks no further.
    const int typeCount = read_ini_value_setting("Agent Types", "Count");
    // Names are stored under the keys "0", "1" and so on, so a Count of 3 reads 0 to 2. A Count of
    // 0 or less leaves the list empty.
    for (int i = 0; i < typeCount; ++i) {
        const std::string name = ReadIniString("Agent Types", std::to_string(i));
        if (name.empty())
            fatal_error("%s(%d) : No agent type name found for index %d", __FILE__, __LINE__, i);
        types.push_back({name, 0});
    }

    const int behaviorCount = read_ini_value_setting("Behaviors", "Count");
    for (int i = 0; i < behaviorCount; ++i) {
        const std::string name = ReadIniString("Behaviors", std::to_string(i));
        if (name.empty())
            fatal_error("%s(%d) : No behavior name found for index %d", __FILE__, __LINE__, i);
        // Index 0 is fixed because later behaviors inherit from the front of the list. This
        // comparison is case-sensitive, so "default" is refused here.
        if (i == 0 && name != "Default")
            fatal_error("%s(%d) : Behavior 'Default' must be defined at index 0", __FILE__, __LINE__);
        // Duplicates are found without regard to case: "DEFAULT" at index 2 clashes with "Default"
        // at index 0.
        for (std::size_t j = 0; j < behaviors.size(); ++j)
            if (strcasecmp(behaviors[j].name.c_str(), name.c_str()) == 0)
                fatal_error("%s(%d) : Behavior '%s' already defined at index %d", __FILE__, __LINE__, name.c_str(),
                            static_cast<int>(j));
        CAIBehavior behavior;
        behavior.name = name;
        // Inheritance is one level deep: behavior 3 takes missing values from behavior 0, not from
        // behavior 2. The pointer into the vector is used only during this call, before push_back
        // can move the elements.
        read_behavior(behavior, behaviors.empty() ? nullptr : &behaviors.front());
        behaviors.push_back(behavior);
    }
}
