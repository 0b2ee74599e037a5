// How a computer racer drives in each state of its state machine (CAIOpponent's state
// handlers) and the tactics they use: racing its lane, going for a bonus, revenge on the
// car that hit it most, harassing the player, breaking free, finishing, following a path.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/obj_main.hpp"
#include "engine/rceng.hpp"
#include "engine/road_records.hpp"
#include "game/ai/agents.hpp"
#include "game/ai/ai_common.hpp"
#include "game/ai/ai_manager.hpp"
#include "game/ai/ai_seams.hpp"
#include "game/ai/car_control.hpp"
#include "game/ai/car_view.hpp"
#include "game/ai/cop_agents.hpp"
#include "game/ai/goals.hpp"
#include "game/ai/race_events.hpp"
#include "game/ai/racer_agents.hpp"
#include "game/ai/waypoints.hpp"
#include "game/cars/car_damage.hpp"
#include "game/cars/car_dynamics.hpp"
#include "game/cars/player.hpp"
#include "game/cars/stand_in_sound.hpp"
#include "game/race/bonus.hpp"
#include "game/race/cameras.hpp"
#include "game/race/game_state.hpp"
#include "game/race/paths.hpp"
#include "game/race/player_info.hpp"
#include "physics/units.hpp"
#include "quorsupport/debuglog.hpp"
#include "shared/settings.hpp"
#include "traffic_speed.hpp"
#include "vezaroz/gfx.hpp"
#include "waypoint_check.hpp"

namespace {

constexpr int kTacticsTextFocus = 1;
constexpr float kLaneOnlyTime = 3.0f;
// The most a finished racer drives (metres a second) while the player's race goes on.
constexpr float kFinishedCruise = 20.0f;
// Once the player's race is over, a finished racer comes to rest in the lane the player's car
// stands in: one further than kInRestLane (metres) off that lane's line moves over into it at
// no more than kMoveOverSpeed (m/s), steering for the lane's point kMoveOverAhead waypoints on.
constexpr float kInRestLane = 1.0f;
// It is in that lane once it is also turned less than 8 degrees off the lane's way (the
// cosine), so that it comes to rest straight in it.
constexpr float kAlongRestLane = 0.99f;
constexpr float kMoveOverSpeed = 8.0f;
constexpr int kMoveOverAhead = 2;
// It moves over with kMoveOverWay metres of way ahead in that lane for each metre across, and
// kMoveOverRoom metres more.
constexpr float kMoveOverWay = 7.0f;
constexpr float kMoveOverRoom = 2.0f;
// Slower than kFinishedAtRest (m/s) a finished racer stands; with its handbrake on below
// kFinishedStopping it is stopping.
constexpr float kFinishedAtRest = 0.5f;
constexpr float kFinishedStopping = 2.0f;
constexpr int kSpeechRange = 12;

// The first racer to reach the end of its RACING step in a run releases its handbrake.
bool g_HandbrakeReleased = false;

D3DVECTOR waypoint_position(int w)
{
    return w >= 0 && g_driver_map.status() != 0 && w < g_driver_map.size() ? g_driver_map[w].m_position
                                                                           : D3DVECTOR{0, 0, 0};
}

bool camera_follows(int object)
{
    return object >= 0 && object == g_camera_object;
}

bool bonus_debug(int object)
{
    return GetDebugAIBonuses().GetInt() != 0 && camera_follows(object);
}

// The list of driver-map waypoints of chunk c that holds w (right side first), and w's
// position in it; -1 when w is in neither.
int lane_in_chunk(int c, int w, int side)
{
    if (c < 0 || c >= g_road.chunk_count() || w < 0)
        return -1;
    const c_chunk& k = g_road.chunk(c);
    const int* list = side == 0 ? k.m_left_waypoints : k.m_right_waypoints;
    const int count = side == 0 ? k.m_left_count : k.m_right_count;
    for (int i = 0; i < count && i < kMaxLaneWaypoints; ++i)
        if (list[i] == w)
            return i;
    return -1;
}

// The waypoint of chunk c whose side link leads to w, -1 for none.
int waypoint_leading_to(int c, int w)
{
    if (c < 0 || c >= g_road.chunk_count())
        return -1;
    const c_chunk& k = g_road.chunk(c);
    for (int side = 0; side < 2; ++side) {
        const int* list = side == 0 ? k.m_left_waypoints : k.m_right_waypoints;
        const int count = side == 0 ? k.m_left_count : k.m_right_count;
        for (int i = 0; i < count && i < kMaxLaneWaypoints; ++i)
            if (waypoint_link(list[i], WPL_FIRST_SIDE) == w || waypoint_link(list[i], WPL_SECOND_SIDE) == w)
                return list[i];
    }
    return -1;
}

const char* bonus_state_text(int state)
{
    switch (state) {
    case 0:
        return "obj_state(a_BonusObjectIndex) = BONUS_STATE_IDLE";
    case 1:
        return "obj_state(a_BonusObjectIndex) = BONUS_STATE_PICKUP";
    case 2:
        return "obj_state(a_BonusObjectIndex) = BONUS_STATE_FADEOUT";
    case 3:
        return "obj_state(a_BonusObjectIndex) = BONUS_STATE_DEAD";
    default:
        return nullptr;
    }
}

} // namespace

CAIOpponent::CAIOpponent(const char* agentTypeName)
    : CAIObject(agentTypeName, true), m_BonusCursors{
                                          CAIBonusCursor(&CAIBonusSet::Instance().GetBonus(CAIBonusSet::REPAIR)),
                                          CAIBonusCursor(&CAIBonusSet::Instance().GetBonus(CAIBonusSet::MONEY)),
                                          CAIBonusCursor(&CAIBonusSet::Instance().GetBonus(CAIBonusSet::TURBO))}
{
    m_TurboUnits = 100;
}

// ---- driving services ----

void CAIOpponent::DriveOnLane()
{
    const int w = g_LaneChoices[choose_agent_lane(m_FSMIndex)].waypoint;
    m_TargetRelation = 0;
    if (w >= 0) {
        const D3DVECTOR p = waypoint_position(w);
        DriveToPosition(m_FSMIndex, w, p.x, p.y, p.z);
    }
    m_StateTimer += ai_frame_time();
}

void CAIOpponent::DriveToOffset(int target, const D3DVECTOR& offset, float speedOffset)
{
    const c_3dobject* t = ai_object3d(target);
    if (t == nullptr)
        return;
    const D3DMATRIX& m = t->world;
    const D3DVECTOR P{t->position.x + offset.x * m._11 + offset.y * m._21 + offset.z * m._31,
                      t->position.y + offset.x * m._12 + offset.y * m._22 + offset.z * m._32,
                      t->position.z + offset.x * m._13 + offset.y * m._23 + offset.z * m._33};
    const float s = std::trunc(ai_forward_speed(target));
    m_TargetRelation = 0;
    DriveToPoint(P, ai_car_forward(target), s, std::trunc(s + speedOffset));
}

void CAIOpponent::Speak()
{
    const int person = speaker_of_country(ai_seam_racer_country(m_FSMIndex));
    if (person >= 0)
        seam_voices_say(person, 1);
}

namespace {
int chunk_gap(int a, int b)
{
    return signed_chunk_difference(ai_chunk_of(a), ai_chunk_of(b));
}
} // namespace

void CAIOpponent::BashCar()
{
    const int T = m_TargetObject;
    if (T != -1 && std::abs(chunk_gap(T, m_ObjectIndex)) < 4) {
        if (std::abs(chunk_gap(player_info.object, m_ObjectIndex)) < kSpeechRange)
            Speak();
        DriveToOffset(T, {1, 1, -10}, 10);
    } else {
        DriveOnLane();
    }
}

void CAIOpponent::HinderCar()
{
    const int T = m_TargetObject;
    const int k = T != -1 ? chunk_gap(m_ObjectIndex, T) : -1;
    if (k >= 0 && k <= 3) {
        if (std::abs(chunk_gap(player_info.object, m_ObjectIndex)) < kSpeechRange)
            Speak();
        if (ai_debug_on())
            print_text(kTacticsTextFocus, 300, 0, "In hinder range...");
        DriveToOffset(T, {0, 0, 120}, -5);
        m_Controls.SetTurbo(false);
    } else {
        DriveOnLane();
    }
}

void CAIOpponent::CutOff()
{
    const int T = m_TargetObject;
    const int k = T != -1 ? chunk_gap(m_ObjectIndex, T) : 1;
    if (k == -1 || k == 0) {
        if (std::abs(chunk_gap(player_info.object, m_ObjectIndex)) < kSpeechRange)
            Speak();
        if (ai_debug_on())
            print_text(kTacticsTextFocus, 300, 0, "In cutoff range...");
        const D3DVECTOR F = ai_car_forward(T);
        const D3DVECTOR M = ai_car_position(m_ObjectIndex);
        const D3DVECTOR Q = ai_car_position(T);
        const float side = (Q.z - M.z) * F.x > (Q.x - M.x) * F.z ? 15.0f : -15.0f;
        DriveToOffset(T, {side, 0, 30}, 12);
        m_Controls.SetTurbo(k == -1);
    } else {
        DriveOnLane();
    }
}

bool CAIOpponent::RouteToBonus(int& lane, D3DVECTOR& point, int bonus)
{
    CAIBonusSet& set = CAIBonusSet::Instance();
    const int c = ai_chunk_of(m_ObjectIndex);
    const int b = ai_chunk_of(bonus);
    const int diff = b - c;
    if (diff > set.GetLookAhead())
        return false;
    const int V = get_nearest_waypoint(m_ObjectIndex, -1);
    const int bonusWaypoint = get_nearest_waypoint(bonus, 1);
    const bool debug = bonus_debug(m_ObjectIndex);
    int w = bonusWaypoint;
    bool walked = w >= 0;
    for (int i = b; walked && i > c; --i) {
        int previous = get_waypoint_successor(w, 3);
        if (previous < 0)
            previous = waypoint_leading_to(i - 1, w);
        if (previous < 0) {
            walked = false;
            break;
        }
        if (debug) {
            D3DVECTOR from = waypoint_position(w);
            D3DVECTOR to = waypoint_position(previous);
            from.y += 10;
            to.y += 10;
            ai_seam_add_debug_line(from, to, 0x00FFFFFFu, 0x00FFFFFFu, 2.0f);
        }
        w = previous;
    }
    // The racer's and the bonus's lanes in chunk c: positions in the list that holds V.
    int side = 1;
    int r = lane_in_chunk(c, V, 1);
    if (r < 0) {
        side = 0;
        r = lane_in_chunk(c, V, 0);
    }
    const int q = lane_in_chunk(c, w, side);
    const bool completed = walked && r >= 0 && q >= 0;
    if (completed)
        lane = r > q ? 2 : (r == q ? 0 : 1);
    if (debug) {
        print_text(kTacticsTextFocus, 0, 16, "%d - Bonus chunk (Waypoint - %d)", b, bonusWaypoint);
        print_text(kTacticsTextFocus, 0, 32, "%d - Racer's chunk (Waypoint - %d)", c,
                   get_nearest_waypoint(m_ObjectIndex, 1));
        print_text(kTacticsTextFocus, 0, 48, "%d - Racer lane", r);
        print_text(kTacticsTextFocus, 0, 64, "%d - Bonus lane", q);
        print_text(kTacticsTextFocus, 0, 80,
                   completed ? "Backtrack from bonuschunk to current chunk completed"
                             : "Backtrack from bonuschunk to current chunk NOT completed");
        const int state = ai_valid_object(bonus) ? main_objects[bonus].m_bonus_state : -1;
        if (const char* text = bonus_state_text(state))
            print_text(kTacticsTextFocus, 0, 112, "%s", text);
        else
            print_text(kTacticsTextFocus, 0, 112, "obj_state(a_BonusObjectIndex) = %d", state);
        print_text(kTacticsTextFocus, 0, 128, "m_ObjectIndex = %d", m_ObjectIndex);
    }
    if (completed && diff <= set.GetPickupRange()) {
        if (diff >= 1 && r == q)
            point = ai_car_position(bonus);
        if (diff >= 0)
            handle_bonus_item(bonus);
    }
    return completed;
}

// ---- state handlers ----

void CAIOpponent::HandleStateRacing()
{
    m_Controls.SetTurbo(false);
    const float dt = ai_frame_time();
    if (m_StateTimer > kLaneOnlyTime) {
        DriveOnLane();
    } else {
        if (ai_debug_on() && m_TargetObject != -1) {
            if (m_TargetObject == player_info.object) {
                write_debug_log("%s : my target is PLAYER [%d]!\n", m_AgentTypeName.c_str(), player_info.object);
            } else {
                const int e = CAIManager::GetFSMIndex(m_TargetObject);
                if (e >= 0 && e <= 7)
                    write_debug_log("%s : my target is %s [%d]\n", m_AgentTypeName.c_str(),
                                    CAIManager::Instance().GetObject(e)->GetAgentTypeName().c_str(), m_TargetObject);
            }
        }
        const int goal = GetGoalManager()->GetSubGoal();
        switch (goal) {
        case TSG_PICKUPBONUS:
            fatal_error("%s (%d) TSG_PICKUPBONUS should never be a goal!", __FILE__, __LINE__);
        case TSG_PICKUPTURBO:
        case TSG_PICKUPREPAIR:
        case TSG_PICKUPMONEY: {
            const CAIBonusSet::Kind kind = goal == TSG_PICKUPTURBO    ? CAIBonusSet::TURBO
                                           : goal == TSG_PICKUPREPAIR ? CAIBonusSet::REPAIR
                                                                      : CAIBonusSet::MONEY;
            const int B = m_BonusCursors[kind].NextBonus(ai_chunk_of(m_ObjectIndex));
            if (B == -1) {
                DriveOnLane();
                break;
            }
            const int W = g_LaneChoices[choose_agent_lane(m_FSMIndex)].waypoint;
            int lane = 0;
            D3DVECTOR point = waypoint_position(W);
            RouteToBonus(lane, point, B);
            m_TargetRelation = lane;
            if (W >= 0)
                DriveToPosition(m_FSMIndex, W, point.x, point.y, point.z);
            m_StateTimer += dt;
            break;
        }
        case TSG_ANNOYING:
            fatal_error("%s (%d) TSG_ANNOYING should never be a goal!", __FILE__, __LINE__);
        case TSG_BASHCAR:
            BashCar();
            break;
        case TSG_HINDERCAR:
            HinderCar();
            break;
        case TSG_CUTOFF:
            CutOff();
            break;
        default:
            DriveOnLane();
            break;
        }
    }
    if (bonus_debug(m_ObjectIndex)) {
        const int goal = GetGoalManager()->GetSubGoal();
        if (goal < 10)
            print_text(kTacticsTextFocus, 0, 0, "Subgoal = %s", goal == 0 ? "NOSUBGOAL" : GetSubGoalName(goal));
        print_text(kTacticsTextFocus, 0, 200, "Money: ?");
        print_text(kTacticsTextFocus, 0, 216, "Turbo: %d", m_TurboUnits);
        print_text(kTacticsTextFocus, 0, 232, "Damage: %d", ai_seam_car_damage(m_ObjectIndex));
    }
    if (!g_HandbrakeReleased) {
        m_Controls.SetHandbrake(false);
        g_HandbrakeReleased = true;
    }
    if (ai_seam_racer_position(m_FSMIndex) >= 1 && m_RandomOffset < GetPersonality().TurboDesire)
        m_Controls.SetTurbo(true);
    UpdateCarControls(m_FSMIndex);
}

void CAIOpponent::HandleStateIrritating()
{
    m_TargetObject = player_info.object;
    m_TargetRelation = compare_target_lane(m_FSMIndex);
    const int W = g_LaneChoices[choose_agent_lane(m_FSMIndex)].waypoint;
    if (W >= 0) {
        const D3DVECTOR p = waypoint_position(W);
        DriveToPosition(m_FSMIndex, W, p.x, p.y, p.z);
    }
    UpdateCarControls(m_FSMIndex);
    m_StateTimer += ai_frame_time();
}

void CAIOpponent::HandleStateAggressive()
{
    HandleStateIrritating();
}

void CAIOpponent::HandleStatePushing()
{
    const int W = g_LaneChoices[choose_agent_lane(m_FSMIndex)].waypoint;
    if (W >= 0) {
        const D3DVECTOR o = get_push_offset(m_FSMIndex, W);
        const D3DVECTOR p = waypoint_position(W);
        DriveToPosition(m_FSMIndex, W, p.x + o.x, p.y + o.y, p.z + o.z);
    }
    UpdateCarControls(m_FSMIndex);
    const float dt = ai_frame_time();
    m_StateTimer += dt;
    m_ArrestTimer += dt;
}

void CAIOpponent::HandleStateBreakFree()
{
    const float dt = ai_frame_time();
    m_BreakFreeTime += dt;
    // Breaking free is part of being stuck: its time runs on in the stuck time and its
    // backing up is no way out, so a racer held where it stands is really stuck at the first
    // check after its break-free (its stuck time is past 6 s by then) and is put back on the
    // road here, in the break-free that check sends it to. (Counted afresh after each
    // break-free, the stuck time never got past 6 s: a held racer rocked back and forth.)
    m_StuckTime += dt;
    m_LastPosition = ai_car_position(m_ObjectIndex);
    if (reposition_really_stuck_racer(*this)) {
        m_Controls.SetBrake(0);
        m_Controls.SetGas(100);
        m_Controls.SetSteer(0);
        m_BreakFreeAttempts = 0;
        m_BreakFreeTime = 0;
        m_SlowTime = 0;
        m_Stuck = 0;
        ChangeState(RACING);
        UpdateCarControls(m_FSMIndex);
        return;
    }
    if (ai_debug_on())
        write_debug_log("%s HandleStateBreakFree attempt: %d in %f\n", m_AgentTypeName.c_str(), m_BreakFreeAttempts,
                        static_cast<double>(m_BreakFreeTime));
    if (m_BreakFreeAttempts > 2 && m_BreakFreeTime > 5.5f) {
        if (ai_debug_on())
            write_debug_log("This is the 2th attempt - we seem to be stuck\n");
        m_BreakFreeAttempts = 0;
        m_BreakFreeTime = 0;
        m_ReallyStuck = 1;
    }
    if (m_Stuck != 0) {
        m_Controls.SetGas(0);
        m_Controls.SetSteer(-75);
        m_StateTimer = -3;
        m_SlowTime = 0;
        m_Stuck = 0;
        ++m_BreakFreeAttempts;
    } else {
        m_Controls.AddBrake(dt * 50);
        if (ai_forward_speed(m_ObjectIndex) < 2)
            m_SlowTime += dt;
    }
    UpdateCarControls(m_FSMIndex);
}

void CAIOpponent::HandleStateUnderArrest()
{
    m_Controls.SetGas(0);
    m_Controls.SetBrake(0);
    if (ai_valid_object(m_ObjectIndex)) {
        main_objects[m_ObjectIndex].m_velocity.x = 0;
        main_objects[m_ObjectIndex].m_velocity.z = 0;
    }
}

void CAIOpponent::HandleStateTotalLoss()
{
    m_Controls.SetBrake(0);
    m_Controls.SetGas(0);
    m_Controls.SetSteer(0);
}

void CAIOpponent::HandleStatePenaltyBonus()
{
    HandleStateTotalLoss();
}

namespace {
// The lane the finished racers come to rest in: the one the player's car is in (lane 0 when
// that is not known), and whether that lane is settled: his car stands (or the game is
// over). Held on its handbrake his car slides on for a second or more after his race ends, at
// times across into the lane beside.
int player_rest_lane(bool* settled)
{
    const int p = player_info.object;
    *settled = true;
    if (!ai_valid_object(p))
        return 0;
    const RealObject* body = main_objects[p].m_physics;
    const D3DVECTOR v = body != nullptr ? body->GetVelocity() : D3DVECTOR{};
    *settled = g_GameState == GS_GAME_OVER || std::hypot(v.x, v.z) < kFinishedAtRest;
    int lane = 0;
    if (!find_waypoint_lane(main_objects[p].m_chunk, main_objects[p].m_waypoint, &lane, nullptr))
        lane = 0;
    return lane;
}

// The waypoint of the lane a finished racer comes to rest in (`lane` of its side's lanes;
// the outermost where it has fewer), kMoveOverAhead waypoints ahead of its car along that
// lane, while the car lies more than kInRestLane off the lane's line or is turned off its
// way; -1 once it is in it, or where its chunk has no such lane. The finished cars stand one
// behind the other in one lane, and the traffic behind them passes them through the lanes
// beside. Each stopping in the lane it was in, two of them came to rest abreast, closing the
// road's side, and the traffic stood there to the end of the wait. `level` takes that lane's
// waypoint of the car's chunk and `off` how far (metres) the car's middle lies off the lane's
// line.
int rest_lane_waypoint(int car, int lane, int* level, float* off_line)
{
    const int chunk = main_objects[car].m_chunk;
    if (chunk < 0 || chunk >= g_road.chunk_count())
        return -1;
    // The car's side of the road: the one its waypoint lies on in its chunk, else the side it
    // was put on.
    const c_chunk& c = g_road.chunk(chunk);
    const int w = main_objects[car].m_waypoint;
    const int* left_end = c.m_left_waypoints + std::clamp(c.m_left_count, 0, kMaxLaneWaypoints);
    const int* right_end = c.m_right_waypoints + std::clamp(c.m_right_count, 0, kMaxLaneWaypoints);
    bool right = main_objects[car].m_side != 0;
    if (std::find(c.m_left_waypoints, left_end, w) != left_end)
        right = false;
    else if (std::find(c.m_right_waypoints, right_end, w) != right_end)
        right = true;
    const int count = static_cast<int>(right ? right_end - c.m_right_waypoints : left_end - c.m_left_waypoints);
    if (count < 2)
        return -1;
    lane = std::clamp(lane, 0, count - 1);
    const int at = right ? c.m_right_waypoints[lane] : c.m_left_waypoints[lane];
    const int next = waypoint_link(at, WPL_NEXT);
    if (!game_ai_detail::valid_waypoint(at) || !game_ai_detail::valid_waypoint(next))
        return -1;
    // How far the car's middle lies off the lane's line, across its way.
    const D3DVECTOR a = g_driver_map[at].m_position, b = g_driver_map[next].m_position, me = ai_car_position(car);
    const float dx = b.x - a.x, dz = b.z - a.z, l = std::hypot(dx, dz);
    if (l <= 0.0f)
        return -1;
    const float off = std::fabs((me.x - a.x) * dz - (me.z - a.z) * dx) / l * kInputUnitsScale;
    *level = at;
    *off_line = off;
    const D3DVECTOR f = ai_car_forward(car);
    const float fl = std::hypot(f.x, f.z);
    if (off <= kInRestLane && fl > 0.0f && (f.x * dx + f.z * dz) / (fl * l) >= kAlongRestLane)
        return -1;
    int q = next;
    for (int i = 1; i < kMoveOverAhead && game_ai_detail::valid_waypoint(waypoint_link(q, WPL_NEXT)); ++i)
        q = waypoint_link(q, WPL_NEXT);
    return q;
}
} // namespace

void CAIOpponent::HandleStateFinished()
{
    // While the player's race goes on, a finished racer rolls on along its lane at no more
    // than a cruise: one that stopped in its lane past the line held the traffic behind it
    // on the line, and the player behind that, for good.
    if (g_PlayerFinished == 0 && g_GameState != GS_GAME_OVER) {
        m_RestLane = -1;
        if (ai_valid_object(m_ObjectIndex)) {
            m_Controls.SetTurbo(false);
            DriveOnLane();
            m_Controls.SetHandbrake(false);
            if (m_TargetBehind == 0 && ai_forward_speed(m_ObjectIndex) > kFinishedCruise)
                SetCarSpeed(m_FSMIndex, kFinishedCruise);
            UpdateCarControls(m_FSMIndex);
            return;
        }
    }
    // The lane to rest in is fixed once the player's car stands; until then it is the one his
    // car is in, and a racer that has begun to stop looks for it again once it is fixed (read
    // afresh each step, the lane changed under a racer that had begun to stop in the lane his
    // sliding car left, and it stayed there, across from the others in his new lane).
    bool settled = false;
    const int lane = m_RestLane >= 0 ? m_RestLane : player_rest_lane(&settled);
    const bool fixed_now = m_RestLane < 0 && settled;
    if (settled)
        m_RestLane = lane;
    // Once the player has finished, a racer out of the lane the finished cars rest in moves over
    // into it, slowing to a crawl and braking in full for a car ahead; while that lane beside
    // it is taken (by a car standing there, or one coming up it), it rolls on in its own lane
    // until it is clear. Once it has begun to stop (its handbrake on at a crawl), or where it
    // stands held in its own lane with that lane taken, it stops where it is.
    const float v = ai_valid_object(m_ObjectIndex) ? ai_forward_speed(m_ObjectIndex) : 0.0f;
    const bool stopping = !fixed_now && m_Controls.m_Handbrake != 0 && std::fabs(v) < kFinishedStopping;
    int level = -1;
    float off = 0.0f;
    const int rest =
        ai_valid_object(m_ObjectIndex) && !stopping ? rest_lane_waypoint(m_ObjectIndex, lane, &level, &off) : -1;
    // That lane is clear where no car comes up it or stands in it beside the racer and it has
    // room to move over and stop in it: the car nearest ahead in it, looked for from level with
    // the racer, is kMoveOverWay metres on for each metre the racer has yet to go across (and
    // the room a car keeps further), and the racer can stop behind it from its speed. (Looked
    // for from the lane's point two waypoints on, a car nearer went unseen; and with room only
    // to stop it was stopped halfway over, across both lanes.)
    const bool clear =
        rest >= 0 && game_ai_detail::lane_beside_clear(m_ObjectIndex, rest) &&
        game_ai_detail::room_behind_car_ahead(m_ObjectIndex, level) >= std::max(kFinishedStopping, std::fabs(v)) &&
        game_ai_detail::gap_ahead_in_lane(m_ObjectIndex, level) >= kMoveOverRoom + kMoveOverWay * off;
    bool turned = false;
    if (rest >= 0 && (clear || std::fabs(v) >= kFinishedAtRest ||
                      game_ai_detail::room_behind_car_ahead(m_ObjectIndex, -1) >= kFinishedStopping)) {
        // Its own dynamics step, as in its stop (the short-term steer turned it away from the
        // car it came up behind, and it came to rest across the lanes).
        const float room = game_ai_detail::room_behind_car_ahead(m_ObjectIndex, clear ? level : -1);
        const bool closing = v > room;
        const int w = clear && !closing ? rest : waypoint_ahead(m_ObjectIndex, kMoveOverAhead);
        if (w >= 0) {
            const D3DVECTOR p = waypoint_position(w);
            SteerToPosition(m_FSMIndex, p.x, p.y, p.z);
        } else {
            m_Controls.SetSteer(0);
        }
        // With the point it steers for behind it (it ran on past it and spun round, or lies
        // turned round), it stops where it is below: given gas for that point it drove back
        // towards the line and came to rest against a car standing there.
        turned = w >= 0 && m_TargetBehind != 0;
        if (!turned) {
            SetCarSpeed(m_FSMIndex, std::min(kMoveOverSpeed, room));
            if (closing) {
                m_Controls.SetGas(0);
                m_Controls.SetBrake(100.0f);
            }
            m_Controls.SetHandbrake(false);
            m_Controls.SetTurbo(false);
            update_car_dynamics(m_ObjectIndex, m_Controls);
            return;
        }
    }
    // In that lane the racer stops where it is with the handbrake on,
    // steered along its lane (for the lane's point two waypoints ahead), so that it comes to
    // rest straight in that lane and the traffic behind it can pull out round it. Steered
    // towards its grid slot, which mostly lies behind it, it slewed across both lanes.
    m_Controls.SetHandbrake(true);
    // Once it stands its wheels stay straight and it is held where it stands (its handbrake
    // alone let it creep back down a slope into the car behind it, and stand against it to
    // the end of the wait).
    const bool standing = ai_valid_object(m_ObjectIndex) && main_objects[m_ObjectIndex].m_physics != nullptr &&
                          std::hypot(main_objects[m_ObjectIndex].m_physics->GetVelocity().x,
                                     main_objects[m_ObjectIndex].m_physics->GetVelocity().z) < kFinishedAtRest;
    const int w = ai_valid_object(m_ObjectIndex) && !standing ? waypoint_ahead(m_ObjectIndex, 2) : -1;
    if (w >= 0) {
        const D3DVECTOR p = waypoint_position(w);
        SteerToPosition(m_FSMIndex, p.x, p.y, p.z);
    } else {
        m_Controls.SetSteer(0);
    }
    // On the handbrake alone it slid on into a car standing ahead in its lane (the player's
    // held car, a racer that finished just before it) and stood against it: faster than
    // stops it with room behind that car, it brakes in full as well.
    // A racer turned round brakes in full while it still rolls forward (a full brake on a
    // standing car backs it up), and is held once it stands.
    const bool closing =
        ai_valid_object(m_ObjectIndex) &&
        (turned ? v > kFinishedAtRest
                : ai_forward_speed(m_ObjectIndex) > game_ai_detail::room_behind_car_ahead(m_ObjectIndex, -1));
    m_Controls.SetGas(0);
    m_Controls.SetBrake(closing ? 100.0f : 0.0f);
    m_Controls.SetTurbo(false);
    if (ai_valid_object(m_ObjectIndex))
        update_car_dynamics(m_ObjectIndex, m_Controls);
    if (standing)
        hold_standing_car(m_ObjectIndex, kFinishedAtRest);
}

void CAIOpponent::HandleStateFollowPath()
{
    const path_info& info = g_paths[check_path_index(m_PathIndex)];
    D3DVECTOR P;
    if (AimAlongPath(P)) {
        SetCarSpeed(m_FSMIndex, static_cast<float>(info.time));
        SteerToPosition(m_FSMIndex, P.x, P.y, P.z);
        UpdateCarControls(m_FSMIndex);
        return;
    }
    const int car = m_ObjectIndex;
    if (car < 0)
        return;
    switch (info.type) {
    case 13:
    case 16:
        car_damage_manager().SetDamagedPartsActive(car, 0);
        ai_seam_stop_object_sound(car);
        free_main_object(car);
        release_cop(m_FSMIndex);
        break;
    case 14:
    case 17:
        SetCarSpeed(m_FSMIndex, 0);
        UpdateCarControls(m_FSMIndex);
        ai_seam_stop_object_sound(car);
        break;
    case 15:
    case 18:
        ChangeState(ACT_LIKE_TRAFFIC);
        ai_seam_stop_object_sound(car);
        break;
    default:
        break;
    }
}

bool racer_handbrake_released()
{
    return g_HandbrakeReleased;
}

void reset_racer_handbrake_for_tests()
{
    g_HandbrakeReleased = false;
}
