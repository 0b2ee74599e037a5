// The racers' settings, their cars' per-frame handler, the freeze, and the collision
// handler of racer and cop cars; see racer_agents.hpp.
#include "game/ai/racer_agents.hpp"

#include <cmath>
#include <cstring>
#include <string>

#include "engine/obj_main.hpp"
#include "engine/rceng.hpp"
#include "engine/road_records.hpp"
#include "engine/timer.hpp"
#include "game/ai/agents.hpp"
#include "game/ai/ai_common.hpp"
#include "game/ai/ai_manager.hpp"
#include "game/ai/ai_object.hpp"
#include "game/ai/car_control.hpp"
#include "game/ai/car_view.hpp"
#include "game/ai/fsm.hpp"
#include "game/ai/waypoints.hpp"
#include "game/cars/car_damage.hpp"
#include "game/cars/car_subobjects.hpp"
#include "game/cars/reposition.hpp"
#include "game/race/config_files.hpp"
#include "game/race/race_setup.hpp"
#include "game/race/racer_freeze.hpp"
#include "gameini/keys.hpp"
#include "physics/objects.hpp"
#include "quorsupport/debuglog.hpp"
#include "vezaroz/gfx.hpp"
#include "vezaroz/ini.hpp"

namespace {

constexpr const char* kOpponentFile = "OPPONENT.INI";
constexpr const char* kOpponentDescription = "AI Racer Settings";
constexpr int kFreezeKey = 0x7A; // F11
constexpr float kSpinLimit = 10.0f;
constexpr float kSpinTime = 0.25f;
// The longest a racer drives off the road before it is put back on it.
constexpr float kOffRoadTime = 12.0f;

// Entry i holds the maximum distance between race positions i and i + 1. A zero means not loaded,
// since load_racer_settings refuses a zero from the file.
int g_MaxDistances[8] = {};
// Indexed by agent entry, not by car object; filled as a freeze begins and read back as it ends.
D3DVECTOR g_SavedVelocities[AI_NUM_FSM_ENTRIES] = {};
// Each racer's time off the road's triangles, and whether it broke free (or tried) there.
float g_OffRoadTime[AI_NUM_FSM_ENTRIES] = {};
bool g_BrokeFreeOffRoad[AI_NUM_FSM_ENTRIES] = {};
bool g_FreezeKeyWasDown = false;

// Gives null until the manager exists, so callers that dereference the result directly rely on an
// earlier check or on running after the agents are made.
CAIObject* racer_agent(int entry)
{
    return CAIManager::Exists() ? CAIManager::Instance().GetObject(entry) : nullptr;
}

// The freeze's bookkeeping runs in the handler of the first racer that has a car, so once
// a frame whichever racers the race has.
bool runs_freeze_bookkeeping(int entry)
{
    // Looks at lower entries only, so entry 0 gets true at once. With cars at entries 1 and 2 and
    // none at 0, entry 1 gets true and entry 2 false.
    for (int r = 0; r < entry; ++r) {
        const CAIObject* a = racer_agent(r);
        if (a != nullptr && a->GetObjectIndex() >= 0)
            return false;
    }
    return true;
}

// The key acts once per press, and only in tweak mode.
bool freeze_key_pressed()
{
    const bool down = get_key_state(kFreezeKey) != 0;
    const bool pressed = down && !g_FreezeKeyWasDown;
    // Stored even outside tweak mode, so a key already held when the mode turns on is no new
    // press. A second call in the same frame would find the key already down and miss the press,
    // so poll once a frame.
    g_FreezeKeyWasDown = down;
    return pressed && g_RaceInfo.tweak_mode == 1;
}

void update_freeze()
{
    // The freeze must be stepped each frame; velocities are touched only in the frame where it
    // changes.
    switch (step_racer_freeze(freeze_key_pressed())) {
    case RacerFreezeChange::Began:
        // Runs over the cops' entries too, so their cars lose their velocity along with the
        // racers'. The save has to come before the zeroing.
        for (int e = 0; e < AI_NUM_FSM_ENTRIES; ++e) {
            const CAIObject* a = racer_agent(e);
            const int car = a != nullptr ? a->GetObjectIndex() : -1;
            if (!ai_valid_object(car))
                continue;
            g_SavedVelocities[e] = main_objects[car].m_velocity;
            main_objects[car].m_velocity = {0, 0, 0};
        }
        break;
    case RacerFreezeChange::Ended:
        for (int r = 0; r < get_nr_opponents() && r < 8; ++r) {
            const CAIObject* a = racer_agent(r);
            const int car = a != nullptr ? a->GetObjectIndex() : -1;
            if (ai_valid_object(car))
                main_objects[car].m_velocity = g_SavedVelocities[r];
        }
        break;
    case RacerFreezeChange::None:
        break;
    }
}

// Tests the axes one by one and in either direction, not the length: (9, 9, 9) is within the limit
// although its length is about 15.6, while (0, -11, 0) is spinning.
bool spinning(const D3DVECTOR& w)
{
    return std::fabs(w.x) > kSpinLimit || std::fabs(w.y) > kSpinLimit || std::fabs(w.z) > kSpinLimit;
}

} // namespace

// ---- settings ----

void set_racer_parameter(int racer, const char* token)
{
    if (racer < 0 || racer >= get_nr_opponents() || racer > 7)
        fatal_error("(%s):%d Given index is not a racer index\n", __FILE__, __LINE__);
    // The tokens are separate bits that are or-ed together, so one settings line can give a racer
    // several traits. The match is exact and case-sensitive, and an unknown word ends in
    // fatal_error.
    static constexpr struct {
        const char* name;
        int bit;
    } kTokens[] = {{"NOVICE", RACER_NOVICE},         {"NORMAL", RACER_NORMAL},         {"SKILLED", RACER_SKILLED},
                   {"IRRITATING", RACER_IRRITATING}, {"AGGRESSIVE", RACER_AGGRESSIVE}, {"PUSHING", RACER_PUSHING}};
    for (const auto& t : kTokens) {
        if (std::strcmp(token, t.name) == 0) {
            racer_agent(racer)->m_CharacterFlags |= t.bit;
            return;
        }
    }
    fatal_error("(%s):%d Unknown racer parameter %s", __FILE__, __LINE__, token);
}

void load_racer_settings()
{
    // The order of selection matters: the stage number is read from the game settings, and the
    // reads after the second select_config_file go to the opponent file.
    select_config_file(kGameSettings);
    const int stage = read_ini_value_setting(gameini::kEtappe, gameini::kEtappeNumber);
    const int level = g_RaceInfo.best_times_level;
    config_files().Register(kOpponentFile, kOpponentDescription);
    select_config_file(kOpponentDescription);
    // Eight is the size of g_MaxDistances and the highest count set_racer_parameter accepts.
    const int racers = get_nr_opponents() < 8 ? get_nr_opponents() : 8;
    const std::string key = std::to_string(stage);
    for (int i = 0; i < racers; ++i) {
        // For racer 0 at level 1 in stage 3 this reads key "3" of section "Racer 0 Level 1".
        const std::string section = FormatString("Racer %d Level %d", i, level);
        char value[256];
        read_ini_string_setting(section.c_str(), key.c_str(), value, sizeof value);
        const int n = get_ini_arguments_online(value, ",=:");
        for (int k = 0; k < n; ++k) {
            const std::string token = GetIniArgumentString(k).substr(0, 31);
            // TARGETPOS is followed by ten positions counted from 1, stored counted from 0. Found
            // at k = 2, its numbers are arguments 3 to 12; k moves to 12 and the loop's own step
            // goes on to 13.
            if (token == "TARGETPOS") {
                CAIObject* a = racer_agent(i);
                for (int j = 0; j < 10; ++j)
                    a->m_TargetPositions[j] = get_ini_argument_value(k + 1 + j) - 1;
                k += 10;
            } else {
                set_racer_parameter(i, token.c_str());
            }
        }
    }
    const std::string levelSection = FormatString("Level %d", level);
    for (int i = 0; i < racers; ++i) {
        // The key names both positions, "Distance01" for i = 0 and "Distance12" for i = 1. A zero
        // is treated as a missing setting and is fatal.
        const std::string distance = FormatString("Distance%d%d", i, i + 1);
        g_MaxDistances[i] = read_ini_value_setting(levelSection.c_str(), distance.c_str());
        if (g_MaxDistances[i] == 0)
            fatal_error("(%s):%d Could not find maximum distance for positions %d-%d", __FILE__, __LINE__, i, i + 1);
    }
    write_debug_log("Ready loading track specific AI settings\n");
}

// Positions outside the table give 0, a value no loaded entry can have.
int racer_max_distance(int position)
{
    return position >= 0 && position < 8 ? g_MaxDistances[position] : 0;
}

// ---- the racer car's frame ----

bool is_physics_object_moving(int object)
{
    // Despite the name this judges rotation alone: a car driving fast in a straight line gives
    // false. The object must have a physics body, or the call is fatal.
    if (!ai_valid_object(object) || main_objects[object].m_physics == nullptr)
        fatal_error("(%s):%d Test requested for a non-physics object (%d)", __FILE__, __LINE__, object);
    return spinning(main_objects[object].m_physics->GetAngularVelocity());
}

void correct_spin(CAIObject& agent, int object, const char* log_line)
{
    if (is_physics_object_moving(object))
        agent.m_SpinTimer += ai_frame_time();
    else
        agent.m_SpinTimer = 0;
    if (agent.m_SpinTimer > kSpinTime) {
        write_debug_log("%s", log_line);
        reposition_on_road(object, main_objects[object].m_chunk, 0);
        agent.m_SpinTimer = 0;
    }
}

// Tests in the ground plane, so height is ignored and a car in the air above the road still counts
// as over it.
bool over_road_triangles(const D3DVECTOR& p, int chunk)
{
    if (g_road.chunk_count() <= 0)
        return false;
    // Looks three chunks either way, so a car whose position lies over a neighbouring chunk's
    // triangles is still found. Indices wrap round: chunk 0 also checks the last three chunks of
    // the road.
    for (int d = -3; d <= 3; ++d) {
        const c_chunk& c = g_road.chunk(rceng_wrap_chunk((chunk < 0 ? 0 : chunk) + d));
        CTriangle t;
        for (int n = 0; n < c.get_triangle_count(kTriRoad); ++n) {
            if (!c.get_triangle(n, kTriRoad, &t))
                continue;
            const auto at = [&](int k) { return D3DVECTOR{t.m_Vertices[k].x, t.m_Vertices[k].y, t.m_Vertices[k].z}; };
            if (point_in_triangle_xz(p, at(0), at(1), at(2)))
                return true;
        }
    }
    return false;
}

// Decides from the time off the road and the agent's state when to give up on a racer driving back
// by itself. It keeps its clock per agent entry, so it must run once a frame for each car.
void put_back_racer_off_road(CAIObject& agent, int object)
{
    const int e = agent.GetFSMIndex();
    if (e < 0 || e >= AI_NUM_FSM_ENTRIES || !ai_valid_object(object) || main_objects[object].m_physics == nullptr)
        return;
    const CAIFiniteStateMachine* fsm = agent.GetFSM();
    const int state = fsm != nullptr ? fsm->GetCurrentState() : NO_STATE;
    const int chunk = main_objects[object].m_chunk;
    // A road without triangles (one made in memory) has no off.
    const bool triangles =
        chunk >= 0 && chunk < g_road.chunk_count() && g_road.chunk(chunk).get_triangle_count(kTriRoad) > 0;
    // A finished racer is left where it rolls. Reaching the road clears both the clock and the
    // break-free mark, so the next excursion starts afresh.
    if (state == FINISHED || !triangles ||
        over_road_triangles(main_objects[object].m_physics->GetPosition(), main_objects[object].m_chunk)) {
        g_OffRoadTime[e] = 0;
        g_BrokeFreeOffRoad[e] = false;
        return;
    }
    g_OffRoadTime[e] += ai_frame_time();
    // An attempt in progress is not interrupted, but the clock has already been advanced, so a
    // long attempt can be followed by the reset as soon as the state changes.
    if (state == BREAK_FREE) {
        g_BrokeFreeOffRoad[e] = true;
        return;
    }
    // Its break-free attempts are over (or it crawls on the land too fast to count as stuck).
    if ((g_BrokeFreeOffRoad[e] && state == RACING) || g_OffRoadTime[e] > kOffRoadTime) {
        write_debug_log("A racer off the road has been put back on it.\n");
        // The marks are cleared only when the car was really put back; otherwise the next frame
        // tries again.
        if (reposition_on_road(object, main_objects[object].m_chunk, 0)) {
            g_OffRoadTime[e] = 0;
            g_BrokeFreeOffRoad[e] = false;
        }
    }
}

// The freeze is stepped first because is_racer_freeze_on is asked further down, and both
// corrections come before the agent so that it decides from the car's corrected place.
int racer_car_handler(int object)
{
    const int e = CAIManager::Exists() ? CAIManager::GetFSMIndex(object) : -1;
    if (e == -1)
        return 1;
    if (runs_freeze_bookkeeping(e))
        update_freeze();
    correct_spin(*racer_agent(e), object, "A racer has been corrected.\n");
    put_back_racer_off_road(*racer_agent(e), object);
    // A freeze stops the agent's decisions only; the spin and off-road checks and the car's
    // subobjects go on being updated.
    if (!is_racer_freeze_on())
        handle_ai_agent(e);
    update_car_subobjects(object, IsRacerBraking(e) ? 1 : 0);
    return 1;
}

// Meant for cars that an agent drives: an object without one is fatal. The agent is told of the
// hit before the damage is worked out.
void racer_cop_collision_handler(int object, int other, float strength, const D3DVECTOR& point)
{
    const int e = CAIManager::Exists() ? CAIManager::GetFSMIndex(object) : -1;
    if (e == -1)
        fatal_error("(%s):%d Racer/Cop Collision handler called for non-racer/cop object", __FILE__, __LINE__);
    racer_agent(e)->RegisterHit(other);
    car_damage_manager().HandleCollision(object, other, 3, strength, point, false);
}

// Shifts the target point from the waypoint towards its neighbour on the pushing side, using
// successor 6 in PUSHING_LEFT and 7 in any other state. Without such a neighbour there is no
// shift.
D3DVECTOR get_push_offset(int agent, int waypoint)
{
    const CAIObject& a = *racer_agent(agent);
    const CAIFiniteStateMachine* fsm = a.GetFSM();
    const bool left = fsm != nullptr && fsm->GetCurrentState() == PUSHING_LEFT;
    const int n = get_waypoint_successor(waypoint, left ? 6 : 7);
    if (n < 0)
        return {0, 0, 0};
    // The shift grows with the timer and has no cap here: at 0.5 it is 0.2 of the way to the
    // neighbour, and at 2.5 it reaches it. Height is left out.
    const float s = 0.4f * a.m_ArrestTimer;
    const D3DVECTOR N = g_driver_map[n].m_position;
    const D3DVECTOR W = g_driver_map[waypoint].m_position;
    return {s * (N.x - W.x), 0, s * (N.z - W.z)};
}

// Clears the state kept between frames and races here, then the freeze and handbrake state kept
// elsewhere, so that one test cannot affect the next.
void reset_racer_agents_for_tests()
{
    g_FreezeKeyWasDown = false;
    for (D3DVECTOR& v : g_SavedVelocities)
        v = {0, 0, 0};
    for (float& t : g_OffRoadTime)
        t = 0;
    for (bool& b : g_BrokeFreeOffRoad)
        b = false;
    for (int& d : g_MaxDistances)
        d = 0;
    reset_racer_freeze();
    reset_racer_handbrake_for_tests();
}
