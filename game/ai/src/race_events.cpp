#include "game/ai/race_events.hpp"
#include "game/ai/racer_agents.hpp"

#include <algorithm>
#include <cfloat>
#include <cstdlib>
#include <vector>

#include "engine/rceng.hpp"
#include "engine/road_records.hpp"
#include "game/ai/ai_assert.hpp"
#include "game/ai/ai_common.hpp"
#include "game/ai/ai_manager.hpp"
#include "game/ai/ai_object.hpp"
#include "game/ai/ai_seams.hpp"
#include "game/ai/car_control.hpp"
#include "game/ai/car_view.hpp"
#include "game/ai/cop_agents.hpp"
#include "game/ai/cop_tactics.hpp"
#include "game/ai/fsm.hpp"
#include "game/ai/waypoints.hpp"
#include "game/cars/player.hpp"
#include "game/cars/stand_in_sound.hpp"
#include "game/race/game_state.hpp"
#include "game/race/player_info.hpp"
#include "game/race/race_setup.hpp"
#include "plat/rand.hpp"
#include "quorsupport/debuglog.hpp"

namespace {

constexpr int kCopRadioPlayer = 1;

CAIObject* agent(int entry)
{
    return CAIManager::Instance().GetObject(entry);
}

int opponents()
{
    return get_nr_opponents();
}

int stage_circuit()
{
    const auto& stages = g_RaceInfo.stages;
    const int e = g_RaceInfo.etappe;
    return e >= 0 && e < static_cast<int>(stages.size()) ? stages[static_cast<std::size_t>(e)].circuit : 0;
}

int chunk_count()
{
    return g_road.chunk_count();
}

float limit_of(int trigger)
{
    switch (trigger) {
    case TRIGGER_LIMIT_60:
        return g_AIDifficulty.max_speed60;
    case TRIGGER_LIMIT_80:
        return g_AIDifficulty.max_speed80;
    case TRIGGER_LIMIT_120:
        return g_AIDifficulty.max_speed120;
    case TRIGGER_NO_LIMIT:
        return g_AIDifficulty.no_max_speed;
    default:
        return FLT_MAX;
    }
}

bool is_speed_trigger(int t)
{
    return t == TRIGGER_LIMIT_60 || t == TRIGGER_LIMIT_80 || t == TRIGGER_LIMIT_120 || t == TRIGGER_NO_LIMIT;
}

void finish_racer(CAIObject& a)
{
    // A finished racer rolls on over the line again: its finish stands.
    if (a.GetFSM() != nullptr && a.GetFSM()->GetCurrentState() == FINISHED)
        return;
    ai_seam_set_racer_finished(a.m_FSMIndex, a.m_ObjectIndex);
    a.ChangeState(FINISHED);
}

// A car in the race order: its travelled distance, and for cars level on distance, its
// place along the direction they share; `order` settles an exact tie.
struct RaceCar {
    int distance = 0;
    int object = -1;
    int order = 0;
    float along = 0.0f;
    D3DVECTOR forward{}; // the direction point_is_behind_object looks along from the car
};

bool race_car_ahead(const RaceCar& a, const RaceCar& b)
{
    if (a.distance != b.distance)
        return a.distance > b.distance;
    if (a.along != b.along)
        return a.along > b.along;
    return a.order < b.order;
}

int waypoint_trigger(int object)
{
    const int w = ai_valid_object(object) ? main_objects[object].m_waypoint : -1;
    return w >= 0 && g_driver_map.status() != 0 && w < g_driver_map.size() ? g_driver_map[w].m_trigger : -1;
}

// The two chunk triggers and the waypoint trigger of the car.
void car_triggers(int object, int out[3])
{
    out[0] = out[1] = -1;
    const int c = ai_chunk_of(object);
    if (c >= 0 && c < chunk_count()) {
        out[0] = g_road.chunk(c).m_triggers[0];
        out[1] = g_road.chunk(c).m_triggers[1];
    }
    out[2] = waypoint_trigger(object);
}

int g_NoLaneTriggerCalls = 0;

} // namespace

const char* get_agent_kind_name(int kind)
{
    switch (kind) {
    case AI_KIND_RACER:
        return "Racer";
    case AI_KIND_LOCALCOP:
        return "LocalCop";
    case AI_KIND_EUROCOP:
        return "EuroCop";
    case AI_KIND_SUPERCOP:
        return "Supercop";
    default:
        return "???";
    }
}

void init_path_state(int entry)
{
    CAIObject& a = *agent(entry);
    a.m_PathState.pathPoint = -1;
    const int car = entry < opponents() ? a.m_ObjectIndex : player_info.object;
    a.m_PathState.chunk = ai_chunk_of(car);
    a.m_PathState.previousChunk = -1;
    a.m_PathState.lapTrigger = 0;
    a.m_PathState.speedLimit = 0;
}

void init_ai_agents()
{
    for (int r = 0; r < AI_FIRST_LOCALCOP; ++r) {
        CAIObject& a = *agent(r);
        a.CreateShortTerm();
        a.CreateFSM(RACING);
        init_path_state(r);
        a.m_AgentKind = AI_KIND_RACER;
        a.m_RestLane = -1;
        if (a.m_ObjectIndex >= 0) {
            int speed = 0, lane = 0;
            backtrack_speed_trigger(a.m_ObjectIndex, &speed, &lane);
            handle_road_event(r, speed);
        }
    }
    load_racer_settings();
    const auto cops = [](int first, int end, int kind, CAICopTactics& tactics, const char* section) {
        for (int c = first; c < end; ++c) {
            CAIObject& a = *agent(c);
            a.CreateShortTerm();
            a.CreateFSM(RACING);
            a.SetObjectIndex(-1);
            init_path_state(c);
            a.m_AgentKind = kind;
        }
        tactics.Load(section);
    };
    cops(AI_FIRST_LOCALCOP, AI_FIRST_EUROCOP, AI_KIND_LOCALCOP, local_cop_tactics(), "LocalCop Tactics");
    cops(AI_FIRST_EUROCOP, AI_SUPERCOP, AI_KIND_EUROCOP, euro_cop_tactics(), "EuroCop Tactics");
    CAIObject& s = *agent(AI_SUPERCOP);
    s.CreateShortTerm();
    s.CreateFSM(PATROL);
    init_path_state(AI_SUPERCOP);
    s.m_AgentKind = AI_KIND_SUPERCOP;
    s.m_BehaviorIndex = -1;
    CAIManager::Instance().ReadBehaviorSettings();
}

// ---- cops in and out of play ----

int activate_cop(int copCar, int target)
{
    const bool player = target == player_info.object;
    const int target_entry = player ? -1 : CAIManager::GetFSMIndex(target);
    CAIObject* target_agent = target_entry >= 0 ? agent(target_entry) : nullptr;
    if (stage_circuit() == 1 && g_RaceInfo.race_mode != 5) {
        const float t = target_agent == nullptr ? player_info.cop_timer : target_agent->m_CopChanceTime;
        const int c = static_cast<int>(t);
        if (c <= 0)
            return 0;
        if ((plat::crt_rand() % c) * 200 > static_cast<int>(ai_frame_time() * 5000.0f))
            return 0;
    }
    CAIObject* cop = nullptr;
    for (int e = AI_FIRST_LOCALCOP; e < AI_SUPERCOP && cop == nullptr; ++e)
        if (agent(e)->m_OwnObject == copCar)
            cop = agent(e);
    if (cop == nullptr || cop->m_ObjectIndex != -1)
        return 0;
    const int limit = player ? g_AIDifficulty.cops_per_player : g_AIDifficulty.cops_per_racer;
    int chasing = 0;
    for (int e = AI_FIRST_LOCALCOP; e < AI_SUPERCOP; ++e) {
        const CAIObject* a = agent(e);
        if (a->m_TargetObject == target && a->GetFSM() != nullptr && a->GetFSM()->GetCurrentState() != ACT_LIKE_TRAFFIC)
            ++chasing;
    }
    if (chasing >= limit)
        return 0;
    cop->SetObjectIndex(copCar);
    cop->m_TargetObject = target;
    cop->ChangeState(COP_WAIT);
    if (player) {
        seam_cop_radio_queue_event(kCopRadioPlayer, player_info.car_type);
        player_info.cop_timer = 1.0f;
    } else if (target_agent != nullptr) {
        target_agent->m_CopChanceTime = 1.0f;
    }
    if (ai_valid_object(copCar)) {
        c_obj_main& o = main_objects[copCar];
        o.m_flags |= 3;
        o.m_side = ai_valid_object(player_info.object) ? main_objects[player_info.object].m_side : o.m_side;
        o.m_handler = &handle_local_cop;
        o.m_ai_flag = 0;
    }
    ai_seam_set_cop_active(copCar, 1);
    cop->m_TacticIndex = cop->ChooseRandomTactic();
    cop->m_TacticStage = 0;
    cop->m_StageTimer = 0;
    cop->m_StateTimer = -3;
    return 1;
}

void cop_look_for_target(int copCar)
{
    AI_ASSERT(copCar >= 0, "a_CopObjectIndex >= 0", "invalid object index");
    const int n = chunk_count();
    // Once the player's race is over no police car sets off after anybody.
    if (copCar < 0 || n <= 0 || ai_player_race_over())
        return;
    const int c = ((ai_chunk_of(copCar) - 2) % n + n) % n;
    for (int r = 0; r < opponents(); ++r) {
        const CAIObject* a = agent(r);
        const int car = a->m_ObjectIndex;
        // A racer that has passed no speed sign yet has no limit (0) and cannot speed.
        const int limit = a->m_PathState.speedLimit;
        if (car >= 0 && limit > 0 && ai_chunk_of(car) == c && ai_forward_speed(car) >= limit) {
            activate_cop(copCar, car);
            return;
        }
    }
    if (ai_chunk_of(player_info.object) != c)
        return;
    int speed = 0, lane = 0;
    backtrack_speed_trigger(copCar, &speed, &lane);
    if (speed == 0)
        return;
    if (ai_forward_speed(player_info.object) > limit_of(speed))
        activate_cop(copCar, player_info.object);
}

int assign_path_cop(int object, int pathIndex)
{
    for (int e = AI_FIRST_LOCALCOP; e < AI_FIRST_EUROCOP; ++e) {
        CAIObject& a = *agent(e);
        if (a.m_ObjectIndex != -1)
            continue;
        a.SetObjectIndex(object);
        a.ChangeState(FOLLOW_PATH);
        a.m_TargetObject = player_info.object;
        a.m_PathIndex = pathIndex;
        a.m_PathState.pathPoint = 1;
        a.m_PathStandTime = 0;
        return 1;
    }
    return 0;
}

int is_path_in_use(int pathIndex)
{
    for (int e = 0; e < AI_NUM_FSM_ENTRIES; ++e) {
        const CAIObject* a = agent(e);
        if (a->m_ObjectIndex >= 0 && a->m_PathIndex == pathIndex)
            return 1;
    }
    return 0;
}

void release_cop(int entry)
{
    if (entry < AI_FIRST_LOCALCOP || entry > AI_SUPERCOP)
        fatal_error("Illegal cop, this is a racer: %s %d", __FILE__, __LINE__);
    CAIObject& a = *agent(entry);
    // The car leaves play: its siren stops with it.
    ai_seam_stop_object_sound(a.m_ObjectIndex);
    ai_seam_remove_active_cop(a.m_ObjectIndex);
    a.SetObjectIndex(-1);
    a.ChangeState(NO_STATE);
    a.ResetCopBookkeeping();
}

// ---- race positions ----

namespace {

// Whether the car's driver-map waypoint has a link: then "ahead" is along its chunk,
// otherwise along the car's own heading.
bool on_linked_waypoint(int object)
{
    const int w = ai_valid_object(object) ? main_objects[object].m_waypoint : -1;
    bool linked = false;
    for (WaypointLink l : {WPL_NEXT, WPL_FIRST_SIDE, WPL_SECOND_SIDE, WPL_PREVIOUS})
        linked = linked || waypoint_link(w, l) >= 0;
    return linked;
}

// The direction of the car's chunk; none off the road's chunks.
D3DVECTOR chunk_forward(int object)
{
    const int c = ai_chunk_of(object);
    if (c < 0 || c >= chunk_count())
        return {};
    return g_road.chunk(c).m_direction;
}

// The ground-plane direction in which point_is_behind_object looks from the car.
D3DVECTOR race_forward(int object)
{
    return on_linked_waypoint(object) ? chunk_forward(object) : ai_car_forward(object);
}

// Orders cars level on distance along one direction they share, the sum of the directions
// each looks along. Judged from each car's own direction, two cars side by side on a bend
// can each see the other behind and take the same place; with one direction for all of
// them (and the order settling an exact tie) the race order is total, so the places are
// always a permutation.
void place_along_shared_direction(std::vector<RaceCar>& cars)
{
    for (RaceCar& c : cars)
        c.forward = race_forward(c.object);
    for (RaceCar& c : cars) {
        D3DVECTOR d{};
        for (const RaceCar& o : cars) {
            if (o.distance != c.distance)
                continue;
            d.x += o.forward.x;
            d.z += o.forward.z;
        }
        const D3DVECTOR p = ai_car_position(c.object);
        c.along = d.x * p.x + d.z * p.z;
    }
}

} // namespace

bool point_is_behind_object(int object, const D3DVECTOR& point)
{
    if (!on_linked_waypoint(object)) {
        const int r = GetAngleToPosition(object, point.x, point.y, point.z);
        return r >= 1024 && r <= 3071;
    }
    // Off the road's chunks the direction is none: nothing lies behind.
    const D3DVECTOR d = chunk_forward(object);
    const D3DVECTOR p = ai_car_position(object);
    return d.x * (point.x - p.x) + d.z * (point.z - p.z) < 0.0f;
}

void update_race_positions()
{
    // Without opponents, or before the race load made the agents, there is no one to
    // compare with.
    if (!opponents_enabled() || !CAIManager::Exists()) {
        player_info.race_position = 0;
        return;
    }
    const int n = opponents();
    // The player first, then the racers: a racer is ahead of another car when it has
    // travelled further or, level on distance, lies further along their shared direction.
    std::vector<RaceCar> cars;
    cars.reserve(static_cast<std::size_t>(n) + 1);
    cars.push_back({player_info.chunk_progress, player_info.object, 0});
    for (int r = 0; r < n; ++r)
        cars.push_back({agent(r)->m_Distance, agent(r)->m_ObjectIndex, r + 1});
    place_along_shared_direction(cars);
    std::vector<int> place(cars.size());
    std::vector<char> finished(cars.size());
    place[0] = player_info.race_position;
    finished[0] = g_PlayerFinished != 0 ? 1 : 0;
    for (int r = 0; r < n; ++r) {
        place[static_cast<std::size_t>(r) + 1] = ai_seam_racer_position(r);
        finished[static_cast<std::size_t>(r) + 1] = ai_seam_racer_finished(r) ? 1 : 0;
    }
    // The cars that crossed the line hold the first places, in the order they crossed it,
    // ahead of every car still racing however far that one has since come on the road (a
    // finished racer rolls on slowly, so the cars behind it pass it past the line). A car
    // keeps the place it had as it crossed: cars that crossed in one frame keep the order
    // they had on the road, and one that crossed while a car ahead of it on the road had not
    // yet takes that car's place, the places closing up, so no two cars ever share one.
    std::vector<std::size_t> order(cars.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (finished[a] != finished[b])
            return finished[a] > finished[b];
        if (finished[a] != 0 && place[a] != place[b])
            return place[a] < place[b];
        return race_car_ahead(cars[a], cars[b]);
    });
    for (std::size_t p = 0; p < order.size(); ++p)
        place[order[p]] = static_cast<int>(p);
    player_info.race_position = place[0];
    for (int r = 0; r < n; ++r)
        ai_seam_set_racer_position(r, place[static_cast<std::size_t>(r) + 1]);
}

int get_racer_index(int object)
{
    for (int r = 0; r < opponents(); ++r)
        if (agent(r)->m_ObjectIndex == object)
            return r;
    return -1;
}

int get_racer_behind_player()
{
    for (int r = 0; r < opponents(); ++r)
        if (ai_seam_racer_position(r) == player_info.race_position + 1)
            return agent(r)->m_ObjectIndex;
    return -1;
}

// ---- chunks and road events ----

void track_agent_chunk(int entry)
{
    track_agent_chunk(*agent(entry));
}

void track_agent_chunk(CAIObject& a)
{
    const int chunk = ai_chunk_of(a.m_ObjectIndex);
    if (chunk == a.m_PathState.chunk)
        return;
    const int previous = a.m_PathState.chunk;
    a.m_PathState.previousChunk = previous;
    a.m_PathState.chunk = chunk;
    if (a.m_StateTimer >= 0)
        a.m_StateTimer = 0;
    if (a.IsRacer() && previous >= 0 && chunk >= 0) {
        const int d = rceng_chunk_distance(chunk, previous);
        a.m_Distance += chunk_is_behind(chunk, previous) ? d : -d;
    }
}

void reset_racer_distance(int object)
{
    const int side = ai_valid_object(object) ? main_objects[object].m_side : -1;
    if (side != 0 && side != 1)
        fatal_error("%s(%d): obj_side(%d) = %d is illegal!.\n", __FILE__, __LINE__, object, side);
    main_objects[object].m_ai_flag = 1;
    const int r = get_racer_index(object);
    if (r >= 0)
        agent(r)->m_Distance = signed_chunk_difference(ai_chunk_of(object), ai_chunk_of(player_info.object));
}

void handle_road_event(int entry, int trigger)
{
    handle_road_event(*agent(entry), trigger);
}

void handle_road_event(CAIObject& a, int trigger)
{
    if (is_speed_trigger(trigger)) {
        a.m_PathState.speedLimit = limit_of(trigger);
    } else if (trigger == TRIGGER_LAP_ARMING) {
        a.m_PathState.lapTrigger = TRIGGER_LAP_ARMING;
    } else if (trigger == TRIGGER_LAP_LINE) {
        if (stage_circuit() == 0) {
            finish_racer(a);
            return;
        }
        // A lap counts when the line is crossed forwards (the step from the previous chunk
        // to the current one is a forward step on the loop) after the arming point.
        const int current = ai_chunk_of(a.m_ObjectIndex);
        const int previous = a.m_PathState.previousChunk;
        const bool forwards = previous >= 0 && current >= 0 && chunk_is_behind(current, previous);
        if (a.m_PathState.lapTrigger != TRIGGER_LAP_ARMING || !forwards) {
            a.m_PathState.lapTrigger = TRIGGER_LAP_LINE;
            return;
        }
        ++a.m_Laps;
        a.m_PathState.lapTrigger = TRIGGER_LAP_LINE;
        const bool out = g_RaceInfo.race_mode == 3 && ai_seam_racer_position(a.m_FSMIndex) > opponents() - a.m_Laps;
        if (a.m_Laps >= g_RaceInfo.nr_laps || out)
            finish_racer(a);
    }
}

void handle_racer_road_events(int entry)
{
    handle_racer_road_events(*agent(entry));
}

void handle_racer_road_events(CAIObject& a)
{
    int t[3];
    car_triggers(a.m_ObjectIndex, t);
    for (int trigger : t)
        handle_road_event(a, trigger);
}

void handle_cop_road_events(int entry)
{
    handle_cop_road_events(*agent(entry));
}

void handle_cop_road_events(CAIObject& a)
{
    if (g_GameState == GS_PLAYER_FINISHED || g_GameState == GS_GAME_OVER)
        ai_seam_set_cop_active(a.m_ObjectIndex, 0);
    int t[3];
    car_triggers(a.m_ObjectIndex, t);
    for (int trigger : t)
        if ((trigger == TRIGGER_LAP_LINE || trigger == TRIGGER_LAP_ARMING) && stage_circuit() == 0)
            a.ChangeState(FINISHED);
}

void backtrack_speed_trigger(int object, int* speedTrigger, int* laneTrigger)
{
    AI_ASSERT(object >= 0, "p_object >= 0", "backtrack_speed_trigger - p_object < 0");
    AI_ASSERT(speedTrigger != nullptr, "p_speed_trigger != NULL", "backtrack_speed_trigger - p_speed_trigger == NULL");
    AI_ASSERT(laneTrigger != nullptr, "p_lane_trigger != NULL", "backtrack_speed_trigger - p_lane_trigger == NULL");
    if (object < 0 || speedTrigger == nullptr || laneTrigger == nullptr)
        return;
    *speedTrigger = 0;
    *laneTrigger = 0;
    const int chunk = ai_chunk_of(object);
    const int side = ai_valid_object(object) ? main_objects[object].m_side : 1;
    write_debug_log("\nBACKTRACK_SPEED_TRIGGER\n");
    write_debug_log("Chunk = %d.\n", chunk);
    write_debug_log("Side = %d.\n", side);
    write_debug_log(side == 1 ? "Side is right.\n" : "Side is left.\n");
    int step = side == 0 ? 1 : -1;
    if (g_RaceInfo.direction == 1)
        step = -step;
    const int n = chunk_count();
    write_debug_log("Starting loop...\n");
    for (int c = chunk; c >= 0 && c < n; c += step) {
        write_debug_log("Checking chunk %d.\n", c);
        for (int t : g_road.chunk(c).m_triggers) {
            write_debug_log("Checking trigger %d.\n", t);
            if (*speedTrigger == 0 && is_speed_trigger(t)) {
                *speedTrigger = t;
                write_debug_log("Speed trigger found: %d.\n", t);
            }
        }
    }
    write_debug_log("Illegal chunk, returning defaults...\n");
    write_debug_log("*p_speed_trigger = %d.\n", *speedTrigger);
    if (*speedTrigger == 0) {
        write_debug_log("Speed trigger not yet set.\n");
        write_debug_log("NO_TRIGGER = %d.\n", TRIGGER_NO_LIMIT);
        *speedTrigger = TRIGGER_NO_LIMIT;
    }
    *laneTrigger = side == 1 ? 19 : 41;
    write_debug_log("(%04d) No lane trigger found.\n", ++g_NoLaneTriggerCalls);
}
