/*
 * Reads the times and distances at which the stage's pedestrian types change behaviour and keeps
 * them squared in a map by type name. load_stage_characters is the entry point: it sets the
 * enabled flag, has the animation lists loaded and then fills the map from the same character
 * file. Pedestrians copy their triggers when they are built, so all this must happen before the
 * first one is added.
 */
#include "game/characters/pedestrian_settings.hpp"

#include <cmath>
#include <vector>

#include "game/characters/animation_system.hpp"
#include "game/race/config_files.hpp"
#include "quorsupport/assert.hpp"
#include "shared/settings.hpp"
#include "shared/utils.hpp"

// Plain string order applies here, so a type name must match in upper and lower case.
std::map<std::string, PedestrianTriggers> g_TriggerMap;
int pedestrians_enabled = 0;

namespace {

float read_trigger(const std::string& a_Key, const std::string& a_Section, float a_Default, const std::string& a_File)
{
    CQuorSettings setting(a_Key, a_Section, a_Default, a_File);
    return setting.GetFloat();
}

// Squared limits can be compared with squared times and distances without taking roots.
float squared(double a_Value)
{
    return static_cast<float>(std::pow(a_Value, 2.0));
}

} // namespace

void load_pedestrian_settings()
{
    const std::string file = character_file_name();
    CQuorSettings count_setting("COUNT", "CHARACTERS", 0, file);
    const int count = count_setting.GetInt();
    for (int i = 0; i < count; ++i) {
        CQuorSettings line(IntToString(i), "CHARACTERS", 0, file);
        std::vector<std::string> tokens;
        CString::Tokenize(line.GetString(), ";,", tokens);
        if (tokens.empty()) {
            GetAssertHandler()("tokens.Count() > 0", __FILE__, __LINE__, std::string());
            continue;
        }
        const std::string& name = tokens[0];
        PedestrianTriggers t;
        // The margins keep the limits apart: with the default of 100, alert starts below 99.8
        // squared, 9960.04, while calm needs more than 103 squared, 10609. A pedestrian near the
        // limit thus does not change its mind at each assessment.
        t.AlertTime = squared(read_trigger("WALK_TO_ALERT_TRIGGER", name, 100.0f, file) - 0.2);
        t.FreezeTime = squared(read_trigger("RUN_TO_FROZEN_TRIGGER", name, 15.0f, file) - 0.2);
        t.JumpTime = squared(read_trigger("FROZEN_TO_JUMP_TRIGGER", name, 10.0f, file) - 0.2);
        t.CalmTime = squared(read_trigger("WALK_TO_ALERT_TRIGGER", name, 100.0f, file) + 3.0);
        // Distances are scaled by ten before squaring: the default 12 becomes 120 and is stored as
        // 14400.
        t.AlertDistance = squared(10.0f * read_trigger("WALK_TO_ALERT_DISTANCE", name, 12.0f, file));
        t.RunDistance = squared(10.0f * read_trigger("RUN_TO_FROZEN_DISTANCE", name, 7.0f, file));
        t.JumpDistance = squared(10.0f * read_trigger("FROZEN_TO_JUMP_DISTANCE", name, 2.0f, file));
        t.GhostDistance = squared(10.0f * read_trigger("GHOST_DISTANCE", name, 1.0f, file));
        g_TriggerMap[name] = t;
    }
}

const PedestrianTriggers& get_pedestrian_triggers(const std::string& a_TypeName)
{
    // Static because the function returns a reference, which must outlive the call.
    static const PedestrianTriggers kNone;
    const auto i = g_TriggerMap.find(a_TypeName);
    if (i == g_TriggerMap.end()) {
        GetAssertHandler()("g_TriggerMap.find(a_TypeName) != g_TriggerMap.end()", __FILE__, __LINE__, std::string());
        return kNone;
    }
    return i->second;
}

const char* pedestrian_state_name(int a_State)
{
    // Indexed by state, so the order must match the PS_ constants, with PS_WALK as 0.
    static const char* const kNames[] = {"PS_WALK", "PS_RUN", "PS_JUMP", "PS_WALL", "PS_FROZEN", "PS_GHOST"};
    if (a_State < PS_WALK || a_State > PS_GHOST) {
        GetAssertHandler()("false", __FILE__, __LINE__, "Invalid state");
        return "";
    }
    return kNames[a_State];
}

void set_pedestrians_enabled(int a_Flag)
{
    pedestrians_enabled = a_Flag;
}

void load_stage_characters()
{
    // The race options were read before the game starts loading.
    set_pedestrians_enabled(g_RaceOptions.pedestrians);
    CAnimationLoader loader;
    loader.LoadAnimatedAITypes();
    load_pedestrian_settings();
}

void reset_characters_for_tests()
{
    g_TriggerMap.clear();
    pedestrians_enabled = 0;
    // The destructor frees the animation lists, to which existing pedestrians still point, so none
    // may be used after this.
    if (CAnimationSystem::Exists())
        delete &CAnimationSystem::Instance();
}
