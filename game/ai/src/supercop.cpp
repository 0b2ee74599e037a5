// The super cop: its car's handler, its preparation, the routines of its behaviour engine
// and the state operations of CAISuperCop; see supercop.hpp and agents.hpp.
#include "game/ai/supercop.hpp"
#include "traffic_speed.hpp"
#include "waypoint_check.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/frame_sections.hpp"
#include "engine/obj_main.hpp"
#include "engine/rceng.hpp"
#include "engine/road_records.hpp"
#include "game/ai/agents.hpp"
#include "game/ai/ai_common.hpp"
#include "game/ai/ai_debug.hpp"
#include "game/ai/ai_manager.hpp"
#include "game/ai/ai_object.hpp"
#include "game/ai/ai_seams.hpp"
#include "game/ai/behavior.hpp"
#include "game/ai/car_control.hpp"
#include "game/ai/car_view.hpp"
#include "game/ai/cop_agents.hpp"
#include "game/ai/fsm.hpp"
#include "game/ai/racer_agents.hpp"
#include "game/ai/traffic.hpp"
#include "game/ai/waypoints.hpp"
#include "game/cars/car_damage.hpp"
#include "game/cars/car_subobjects.hpp"
#include "game/cars/racers.hpp"
#include "game/cars/reposition.hpp"
#include "game/cars/stand_in_sound.hpp"
#include "game/race/player_info.hpp"
#include "game/race/racer_freeze.hpp"
#include "physics/kit_ops.hpp"
#include "physics/objects.hpp"
#include "physics/units.hpp"
#include "plat/rand.hpp"
#include "quorsupport/debuglog.hpp"

namespace {

// Doubles as the corner limit of a nearly straight road, where no speed exceeds it, and as the
// goal distance before the first measurement, so that tests such as "closer than 40" fail until
// there is a real value.
constexpr float kNoLimit = std::numeric_limits<float>::max();
constexpr float kSlowestCornerSpeed = 8.333334f; // 30 km/h
constexpr int kCopRadioMegaphone = 5;
// Lasts from init_supercop until UpdateTargetRelation first runs. The handlers that branch on
// kInFront alone treat it like kBehind.
constexpr int kPositionUnknown = 0;
constexpr int kInFront = 1;
constexpr int kBehind = 2;
// The room (metres) the rear manoeuvre keeps behind its target in the target's lane.
constexpr float kRearRoom = 2.0f;
// Out of its chase, slower than kInactiveStandSpeed (m/s) the super cop stands; standing for
// longer than kInactiveStandTime (s) out of the player's sight, it leaves play.
constexpr float kInactiveStandSpeed = 1.0f;
constexpr float kInactiveStandTime = 5.0f;

float clamp100(float v)
{
    return std::clamp(v, 0.0f, 100.0f);
}

// The routines below add whole steps or multiply distances without regard to range, so each ends
// here to bring the pedals back to 0..100 per cent.
void clamp_drive(CAISuperCop& s)
{
    s.m_Gas = clamp100(s.m_Gas);
    s.m_Brake = clamp100(s.m_Brake);
}

float dot(const D3DVECTOR& a, const D3DVECTOR& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

D3DVECTOR minus(const D3DVECTOR& a, const D3DVECTOR& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

// A zero vector comes back as zero instead of dividing by zero; a projection onto it then gives 0.
D3DVECTOR unit(const D3DVECTOR& v)
{
    const float l = std::sqrt(dot(v, v));
    return l > 0 ? D3DVECTOR{v.x / l, v.y / l, v.z / l} : D3DVECTOR{0, 0, 0};
}

// The car's first matrix row (its right-hand axis).
D3DVECTOR car_right(int object)
{
    const c_3dobject* o = ai_object3d(object);
    return o != nullptr ? D3DVECTOR{o->world._11, o->world._12, o->world._13} : D3DVECTOR{1, 0, 0};
}

// Yields 0..n-1, so n must be above zero; random_mod(3) + 3, used for the pauses, gives 3, 4 or 5
// seconds.
int random_mod(int n)
{
    return plat::crt_rand() % n;
}

// The stage's steering value of a sideways bash: by Aggression, towards the target.
float bash_steering(const CAISuperCop& s, float aggression)
{
    // With an aggression of 0.5, whole is 50 and the draw gives 30 to 70 per cent of lock. A car
    // to the right of its target (m_Lateral above 0) gets the negative value and so steers left.
    const int whole = static_cast<int>(aggression * 100.0f);
    float v = static_cast<float>(random_mod(41) + whole - 20) * 0.01f * 100.0f;
    if (s.m_Lateral > 0)
        v = -v;
    return v;
}

void check_entry(int entry)
{
    if (entry < 0 || entry >= AI_NUM_FSM_ENTRIES)
        fatal_error("%s(%d) : Illegal FSM object index (%d)", __FILE__, __LINE__, entry);
}

// Driving after its target, the super cop keeps its room to any other car ahead in its lane
// as traffic does: its drive values give full gas whenever it is more than two chunks behind
// its target, and it ran into a racer or a traffic car ahead and pushed it along the road for
// many seconds. Faster than that room allows, it brakes as a cop driving on as traffic does
// and takes the turbo off (which would hold the gas full); with no room left it coasts and is
// put to rest where it stands (a brake held at rest would back it up). Its target is not heeded
// here: bashing the target is what its behaviours are for.
void keep_room_ahead(CAISuperCop& s)
{
    const int car = s.GetObjectIndex();
    if (!ai_valid_object(car))
        return;
    // The result is compared with the forward speed and handed to SetCarSpeed below, so it serves
    // as the highest speed the room ahead allows.
    const float room = game_ai_detail::room_behind_car_ahead(car, -1, s.m_SuperCopStageTarget);
    if (game_ai_detail::stand_behind_car_ahead(car, room)) {
        s.m_Gas = s.m_Brake = 0;
        s.m_Turbo = false;
        return;
    }
    if (ai_forward_speed(car) <= room)
        return;
    // SetCarSpeed leaves its pedals in m_Controls. They are copied into the drive values because
    // FrameStep writes those over m_Controls; without the copy the braking would be lost. For the
    // same reason this function has to run after the drive routines and before FrameStep.
    SetCarSpeed(s.m_FSMIndex, room);
    s.m_Gas = s.m_Controls.m_Gas;
    s.m_Brake = s.m_Controls.m_Brake;
    s.m_Turbo = false;
    clamp_drive(s);
}

void update_view(const CAISuperCop& s)
{
    AiSuperCopView& v = ai_supercop_view();
    v.stage = s.m_Stage;
    v.lane = s.m_OwnLane;
    v.corner_speed = s.m_CornerLimit;
    v.curve_angle = s.m_CurveAngle;
    v.has_target = s.m_SuperCopStageTarget >= 0;
    v.target_position = s.m_SuperCopStageKind;
    v.target_distance = s.m_GoalDistance;
    v.target_z_distance = s.m_Longitudinal;
    v.steer = s.m_Steer;
    v.gas = s.m_Gas;
    v.brake = s.m_Brake;
    v.handbrake = s.m_Handbrake;
    v.turbo = s.m_Turbo;
}

} // namespace

// ---- lookups ----

CAISuperCop& supercop_agent(int entry)
{
    check_entry(entry);
    // An index in range may still hold another kind of agent, hence the checked cast. The routines
    // below take an entry index and reach the object through here.
    auto* s = dynamic_cast<CAISuperCop*>(CAIManager::Instance().GetObject(entry));
    if (s == nullptr)
        fatal_error("%s(%d) : FSM object index (%d) is not the super cop", __FILE__, __LINE__, entry);
    return *s;
}

const CAIBehavior& supercop_behaviour(int entry)
{
    return CAIManager::Instance().GetBehavior(supercop_agent(entry).m_BehaviorIndex);
}

// ---- the car and the race load ----

int handle_supercop(int object)
{
    const FrameSectionScope timing(kFrameSectionAi);
    const int e = CAIManager::Exists() ? CAIManager::GetFSMIndex(object) : -1;
    if (e < 0)
        fatal_error("%s(%d) : No FSM object refers to this object (%d)", __FILE__, __LINE__, object);
    CAIObject& a = *CAIManager::Instance().GetObject(e);
    correct_spin(a, object, "Supercop has been corrected.\n");
    main_objects[object].m_flags |= 2;
    // During a freeze the agent is not run at all, so its timers and stages stand still and its
    // motion is just damped. Otherwise the agent runs first, since the brake lights read the brake
    // it has just set.
    if (!is_racer_freeze_by_key()) {
        handle_ai_agent(e);
        // Wheels and brake lights follow the frame's drive values.
        update_car_subobjects(object, a.m_Controls.m_Brake > 0 ? 1 : 0);
    } else {
        damp_cop_motion(object, 5.0f);
    }
    return 0;
}

void init_supercop()
{
    CAIManager& m = CAIManager::Instance();
    // Only a placed super cop is prepared.
    if (m.GetObject(AI_SUPERCOP)->GetObjectIndex() < 0)
        return;
    // The difference is 0, so the agent type looked up is "Supercop0".
    const std::string name = FormatString("%s%d", "Supercop", AI_SUPERCOP - AI_SUPERCOP);
    const int type = m.GetAgentTypeIndex(name);
    if (type == -1)
        fatal_error("%s(%d) : Agent type '%s' not found", __FILE__, __LINE__, name.c_str());
    if (type < 0 || type >= static_cast<int>(m.GetAgentTypes().size()))
        fatal_error("%s(%d) : Invalid agent type index (%d)", __FILE__, __LINE__, type);
    CAISuperCop& s = supercop_agent(AI_SUPERCOP);
    s.m_BehaviorIndex = m.GetAgentTypes()[static_cast<std::size_t>(type)].behaviorIndex;
    s.m_SuperCopStageKind = kPositionUnknown;
    // The player is the target from the start; the handlers read this index for positions, lanes
    // and chunk gaps. The distances and the front or behind position stay at neutral values until
    // the first FrameStep measures them.
    s.m_SuperCopStageTarget = player_info.object;
    s.m_SuperCopTargetGap = 0;
    s.m_GoalDistance = kNoLimit;
    s.m_Steer = s.m_Gas = s.m_Brake = 0;
    s.m_Handbrake = s.m_Turbo = false;
    s.m_TargetObject = player_info.object;
}

// ---- routines ----

void follow_from_behind(int entry)
{
    // Gas grows with the distance behind the target, as m_Longitudinal is negative there. With an
    // acceleration of 0.5, k is 12: 5 units behind gives 60 per cent and anything past about 8.3
    // units full gas. More than two chunks behind, it is full gas regardless. Level with or ahead
    // of the target the product is zero or negative and clamps to 0.
    CAISuperCop& s = supercop_agent(entry);
    const float k = supercop_behaviour(entry).acceleration * 16.0f + 4.0f;
    s.m_Gas = s.m_SuperCopTargetGap <= 2 ? -s.m_Longitudinal * k : 100.0f;
    s.m_Brake = 0;
    clamp_drive(s);
}

void hold_in_front(int entry)
{
    // More than two chunks ahead the car coasts to let the target catch up. Nearer than that it
    // brakes in proportion to its lead: with an acceleration of 0.5, k is 1.29, so a lead of 50
    // units gives 64.5 per cent. The lead sets the brake only while the car rolls forward, because
    // a held brake drives it backwards from rest.
    CAISuperCop& s = supercop_agent(entry);
    const float k = supercop_behaviour(entry).acceleration * 2.42f + 0.08f;
    if (s.m_SuperCopTargetGap < -2) {
        s.m_Gas = 0;
        s.m_Brake = 0;
    } else {
        s.m_Gas = 0;
        if (ai_forward_speed(s.GetObjectIndex()) > 0)
            s.m_Brake = s.m_Longitudinal * k;
    }
    clamp_drive(s);
}

namespace {

// Two ways of slowing down: build up the brake with the gas off, or ease the gas with the brake
// off. The results may leave 0..100, so the callers clamp afterwards.
void over_speed(CAISuperCop& s, float step, bool brake)
{
    if (brake) {
        s.m_Brake += step;
        s.m_Gas = 0;
    } else {
        s.m_Gas -= step;
        s.m_Brake = 0;
    }
}

} // namespace

// A stepwise control: each call moves the gas by step, whatever the frame time, so a step of 5
// takes a gas of 50 to 55 and then 60 while the car is too slow. At exactly the wanted speed the
// pedals stay as they are.
void cruise_at_speed(int entry, float speed, float step, bool brake)
{
    CAISuperCop& s = supercop_agent(entry);
    const float v = ai_forward_speed(s.GetObjectIndex());
    if (v < speed) {
        s.m_Gas += step;
        s.m_Brake = 0;
    } else if (v > speed) {
        over_speed(s, step, brake);
    }
    clamp_drive(s);
}

void hold_along_line(int entry, const D3DVECTOR& point, const D3DVECTOR& direction, float distance, float step,
                     bool brake)
{
    CAISuperCop& s = supercop_agent(entry);
    // The signed distance from point along direction, which must have unit length; a negative
    // distance asks for a place behind the point. The callers here pass the target's position and
    // heading afresh each frame, so the line travels with it. Their step of 100 makes the gas an
    // on/off switch, since one step crosses the whole range.
    const float x = dot(minus(ai_car_position(s.GetObjectIndex()), point), direction);
    if (x < distance) {
        s.m_Gas += step;
        s.m_Brake = 0;
    } else if (x > distance) {
        over_speed(s, step, brake);
    }
    clamp_drive(s);
}

// Must follow the routine that sets the gas, as it overrides it. Risk is the share of the excess
// speed that is tolerated: at a limit of 20 and a speed of 28, a risk of 0.25 allows 22, so the
// gas is cut and the brake set to 6. A risk of 1 allows the whole excess and never brakes.
void limit_corner_speed(int entry)
{
    CAISuperCop& s = supercop_agent(entry);
    const float v = ai_forward_speed(s.GetObjectIndex());
    const float limit = s.m_CornerLimit;
    if (v > limit) {
        const float allowed = limit + (v - limit) * supercop_behaviour(entry).risk;
        if (v > allowed) {
            s.m_Gas = 0;
            s.m_Brake = v - allowed;
        }
    }
    clamp_drive(s);
}

// Takes the direction from the first usable right-hand waypoint of the player's chunk to the
// waypoint its first link names. When it returns false, the output is left untouched, which lets
// UpdateTargetRelation keep the last known direction.
bool road_direction(int entry, D3DVECTOR* direction)
{
    if (direction == nullptr)
        fatal_error("%s(%d) : a_Direction is NULL", __FILE__, __LINE__);
    check_entry(entry);
    const int chunk = ai_chunk_of(player_info.object);
    if (chunk < 0 || chunk >= g_road.chunk_count())
        return false;
    const c_chunk& c = g_road.chunk(chunk);
    const int n = std::min(c.m_right_count, kMaxLaneWaypoints);
    for (int i = 0; i < n; ++i) {
        const int w = c.m_right_waypoints[i];
        if (!game_ai_detail::valid_waypoint(w))
            continue;
        const int next = g_driver_map[w].m_links[0];
        if (!game_ai_detail::valid_waypoint(next))
            continue;
        const D3DVECTOR a = g_driver_map[w].m_position;
        const D3DVECTOR b = g_driver_map[next].m_position;
        *direction = unit(minus(b, a));
        // Drawn 10 units above the waypoints so that the debug line stands clear of them.
        ai_debug_add_line(a.x, a.y + 10.0f, a.z, b.x, b.y + 10.0f, b.z);
        return true;
    }
    return false;
}

bool is_beside_target(int entry)
{
    // Reads values left by the previous frame: FrameStep refreshes the gap and the target's lane
    // after the handler has decided, and the sideways handler updates m_TargetRelation after its
    // stage switch.
    const CAISuperCop& s = supercop_agent(entry);
    return s.m_SuperCopTargetGap == 0 && std::abs(s.m_TargetRelation - s.m_TargetLane) == 1;
}

bool is_player_far(int entry)
{
    const CAISuperCop& s = supercop_agent(entry);
    // Positive when the player is ahead. The range is lopsided: a player 9 chunks ahead or 5
    // chunks behind counts as far, one 8 ahead or 4 behind does not.
    const int d = signed_chunk_difference(ai_chunk_of(player_info.object), ai_chunk_of(s.GetObjectIndex()));
    return d > 8 || d < -4;
}

// A weighted draw among BEHAVIOR_01 to BEHAVIOR_03, which must have consecutive numbers. With
// biases 20, 30 and 50 the draw is 0..99; a 60 passes the first (40 left) and the second (10 left)
// and falls in the third. BEHAVIOR_04 is not drawn here. Biases that add up to nothing end in the
// fatal error.
int choose_behaviour(int entry)
{
    const CAIBehavior& b = supercop_behaviour(entry);
    int sum = 0;
    for (float bias : b.behaviorBiases)
        sum = static_cast<int>(static_cast<float>(sum) + bias);
    if (sum > 0) {
        int r = random_mod(sum);
        for (int i = 0; i < 3; ++i) {
            if (static_cast<float>(r) < b.behaviorBiases[i])
                return BEHAVIOR_01 + i;
            r = static_cast<int>(static_cast<float>(r) - b.behaviorBiases[i]);
        }
    }
    fatal_error("%s(%d) : Error generating behavior", __FILE__, __LINE__);
}

// The limit falls in a straight line as the angle grows. With a maxCornerSpeed of 28.33 m/s, an
// angle of 100 gives 0.8 * 20 + 8.33 = 24.33 m/s, and 500 gives 8.33 m/s. UpdateTargetRelation
// caps the angle at 500, which keeps the factor from turning negative.
float supercop_corner_limit(float curveAngle, float maxCornerSpeed)
{
    if (curveAngle <= 20.0f)
        return kNoLimit;
    return (1.0f - curveAngle * 0.002f) * (maxCornerSpeed - kSlowestCornerSpeed) + kSlowestCornerSpeed;
}

// ---- the frame ----

void CAISuperCop::UpdateTargetRelation()
{
    const int own = GetObjectIndex();
    const int target = m_SuperCopStageTarget;
    // The old values must be saved before the next lines overwrite them.
    m_PrevChunkDistance = m_SuperCopTargetGap;
    m_PrevGoalDistance = m_GoalDistance;
    // Positive when the target is ahead, negative when the super cop is, and 0 when both are in
    // the same chunk.
    m_SuperCopTargetGap = signed_chunk_difference(ai_chunk_of(target), ai_chunk_of(own));
    const D3DVECTOR pos = ai_car_position(own);
    const D3DVECTOR toGoal = minus(m_Goal, pos);
    // Measured to m_Goal, the point last steered for. That is a waypoint in most states and the
    // target itself in BASH_INACTIVE_TARGET, so the tests against 40 in the handlers refer to this
    // point.
    m_GoalDistance = std::sqrt(dot(toGoal, toGoal));
    const D3DVECTOR fromTarget = minus(pos, ai_car_position(target));
    // The offset from the target is split along the target's own axes: m_Longitudinal is positive
    // ahead of it, m_Lateral positive to its right. Both follow the way the target points, not the
    // road.
    m_Longitudinal = dot(fromTarget, unit(ai_car_forward(target)));
    m_Lateral = dot(fromTarget, unit(car_right(target)));
    if (ai_valid_object(own)) {
        c_obj_main& o = main_objects[own];
        // The waypoint has to be refreshed before the lane is looked up from it; the guard keeps
        // an invalid index away from main_objects.
        o.m_waypoint = get_nearest_waypoint(own, racer_side_flag());
        m_OwnLane = lane_of_waypoint(o.m_chunk, o.m_waypoint);
    }
    if (ai_valid_object(target)) {
        int lane = 0;
        // When the lookup fails, the last known lane stays in place.
        if (find_waypoint_lane(main_objects[target].m_chunk, main_objects[target].m_waypoint, &lane, nullptr))
            m_TargetLane = lane;
    }
    // The chunk gap decides first, and m_Longitudinal settles it within the same chunk: a gap of
    // -1 is in front, a gap of 1 is behind, and a gap of 0 with m_Longitudinal at -3 is behind.
    m_SuperCopStageKind =
        m_SuperCopTargetGap < 1 && (m_SuperCopTargetGap < 0 || m_Longitudinal >= 0) ? kInFront : kBehind;
    // The bend is judged by how far the car would have to steer to point at a waypoint further
    // along. Without such a waypoint the previous angle, and with it the corner limit, stays in
    // force.
    const int ahead = ai_valid_object(own) ? waypoint_ahead(own, 8) : -1;
    if (game_ai_detail::valid_waypoint(ahead)) {
        const D3DVECTOR w = g_driver_map[ahead].m_position;
        m_CurveAngle = std::min(static_cast<float>(std::abs(GetSteeringAngle(own, w.x, w.y, w.z))), 500.0f);
    }
    m_CornerLimit = supercop_corner_limit(m_CurveAngle, supercop_behaviour(m_FSMIndex).maxCornerSpeed);
    D3DVECTOR direction;
    if (road_direction(m_FSMIndex, &direction))
        m_RoadDirection = direction;
    // Reversing counts as standing here, since the signed forward speed is compared.
    if (ai_forward_speed(own) > 1.0f)
        m_StandingTime = 0;
    else
        m_StandingTime += ai_frame_time();
}

// The common end of nearly all the handlers: they choose the drive values first, and this sends
// them to the car. The target relation is measured here, after the decision, so a handler works
// with the previous frame's measurements. Steering is not passed on: m_Steer is a record, and
// whoever wants it to act must also set it in m_Controls, as SteerToPosition and SetSteer do.
void CAISuperCop::FrameStep()
{
    const float dt = ai_frame_time();
    m_StateTimer += dt;
    m_SuperCopDamage = ai_seam_car_damage(GetObjectIndex());
    UpdateTargetRelation();
    m_Controls.SetGas(m_Gas);
    m_Controls.SetBrake(m_Brake);
    m_Controls.SetHandbrake(m_Handbrake);
    m_Controls.SetTurbo(m_Turbo);
    UpdateCarControls(m_FSMIndex);
    // Stops at or just below zero, so the stages test for <= 0 and a stage started with 0 has
    // expired at once. It runs after the handler, so a stage loses its first frame time in the
    // frame that starts it.
    if (m_Countdown > 0)
        m_Countdown -= dt;
    if (m_Countdown2 > 0)
        m_Countdown2 -= dt;
    update_view(*this);
}

void CAISuperCop::SteerToNextWaypoint()
{
    const int way = choose_agent_lane(m_FSMIndex);
    const int w = g_LaneChoices[way].waypoint;
    // Without a usable waypoint, the goal and the steering of the last frame are kept.
    if (!game_ai_detail::valid_waypoint(w))
        return;
    m_PrevGoal = m_Goal;
    m_Goal = g_driver_map[w].m_position;
    SteerToPosition(m_FSMIndex, m_Goal.x, m_Goal.y, m_Goal.z);
    m_Steer = m_Controls.m_Steer;
}

// Changes the stage and its timer and nothing else: pedals, handbrake, turbo and m_NextStage carry
// over unless the caller sets them.
void CAISuperCop::SetStage(int stage, float countdown)
{
    m_Stage = stage;
    m_Countdown = countdown;
}

// Holds the car with the handbrake rather than the brake pedal, because a pedal held at rest would
// make it reverse.
void CAISuperCop::Stop()
{
    m_Gas = 0;
    m_Brake = 0;
    m_Turbo = false;
    m_Handbrake = true;
}

// ---- PATROL and CHASE ----

void CAISuperCop::EnterStatePatrol()
{
    m_SuperCopLastStageFinished = 0;
    m_Handbrake = false;
    m_Countdown = 2.0f;
    // The flag that a manoeuvre was carried out is cleared when the car comes from one of the four
    // behaviours and has ended behind its target; ahead of the target it is kept.
    const int previous = GetFSM() != nullptr ? GetFSM()->GetPreviousState() : NO_STATE;
    if (previous >= BEHAVIOR_01 && previous <= BEHAVIOR_04 && m_SuperCopStageKind == kBehind)
        m_Turned = false;
}

void CAISuperCop::HandleStatePatrol()
{
    check_entry(m_FSMIndex);
    const CAIBehavior& b = supercop_behaviour(m_FSMIndex);
    SteerToNextWaypoint();
    if (m_SuperCopStageKind == kInFront) {
        cruise_at_speed(m_FSMIndex, b.patrolSpeed, b.acceleration, false);
    } else {
        follow_from_behind(m_FSMIndex);
        // Turbo is for straight stretches. The other branch leaves it as it is, which matters to
        // states that switch it on.
        m_Turbo = m_CurveAngle < 50.0f;
    }
    limit_corner_speed(m_FSMIndex);
    keep_room_ahead(*this);
    // Once it lags by the threshold, the car is placed the configured number of chunks behind its
    // target. The subtraction can drop below the first chunk (3 - 5 = -2), so the index is
    // wrapped.
    if (b.cheat && m_SuperCopTargetGap >= b.cheatThreshHoldDistance && ai_valid_object(m_SuperCopStageTarget))
        reposition_on_road(GetObjectIndex(),
                           rceng_wrap_chunk(main_objects[m_SuperCopStageTarget].m_chunk - b.cheatReplaceDistance), 0);
    FrameStep();
}

void CAISuperCop::EnterStateChase()
{
    // Drawn once on entry and kept for the whole approach, so the manoeuvre does not change from
    // frame to frame.
    m_ChosenBehaviour = choose_behaviour(m_FSMIndex);
    m_Handbrake = false;
}

void CAISuperCop::HandleStateChase()
{
    check_entry(m_FSMIndex);
    SteerToNextWaypoint();
    if (m_SuperCopStageKind == kInFront) {
        hold_in_front(m_FSMIndex);
    } else {
        follow_from_behind(m_FSMIndex);
        m_Turbo = m_CurveAngle < 50.0f;
    }
    limit_corner_speed(m_FSMIndex);
    keep_room_ahead(*this);
    FrameStep();
    // Tested after FrameStep, so it uses this frame's gap. Negative gaps pass too: a car ahead of
    // its target also starts its manoeuvre.
    if (m_SuperCopTargetGap <= 2)
        ChangeState(m_ChosenBehaviour);
}

// ---- BEHAVIOR_01: frontal ----

void CAISuperCop::EnterStateBehavior01()
{
    SetStage(AI_STAGE_FRONTAL_CHASE, 0);
    m_SuperCopLastStageFinished = 0;
    m_Gas = 100;
    m_Brake = 0;
}

void CAISuperCop::HandleStateBehavior01()
{
    const CAIBehavior& b = supercop_behaviour(m_FSMIndex);
    // Brake strength per frame, assigned and not added up: an aggression of 0.5 and a frame of
    // 0.02 s give 0.02 * 450 = 9 per cent.
    const float push = ai_frame_time() * (b.aggression * 700.0f + 100.0f);
    const int target = m_SuperCopStageTarget;
    const auto same_lane = [&] {
        if (!ai_valid_object(target) || !ai_valid_object(GetObjectIndex()))
            return false;
        const c_obj_main& t = main_objects[target];
        const c_obj_main& o = main_objects[GetObjectIndex()];
        return lane_of_waypoint(t.m_chunk, t.m_waypoint) == lane_of_waypoint(o.m_chunk, o.m_waypoint);
    };
    // Shared end of both slowing stages: time is up, the target has passed, or the goal is within
    // 40. True releases the handbrake, which would otherwise stay on through the pause; false
    // records the manoeuvre in m_Turned.
    const auto end_slowing = [&](bool handbrake) {
        if (m_Countdown <= 0 || m_SuperCopStageKind == kBehind || m_GoalDistance < 40) {
            SetStage(AI_STAGE_FRONTAL_PAUSE, static_cast<float>(3 + random_mod(3)));
            if (handbrake)
                m_Handbrake = false;
            else
                m_Turned = true;
        }
    };
    switch (m_Stage) {
    case AI_STAGE_FRONTAL_CHASE:
        m_Handbrake = false;
        SteerToNextWaypoint();
        follow_from_behind(m_FSMIndex);
        // Being in front within the same chunk is not enough; the car must be at least one chunk
        // ahead before it begins to hold its lead.
        if (m_SuperCopTargetGap < 0)
            SetStage(AI_STAGE_FRONTAL_STAYINLANE, static_cast<float>(2 + random_mod(3)));
        // The chance is a percentage rolled in each frame in which the condition holds, so it adds
        // up while the condition lasts. The running countdown passes into BEHAVIOR_04, whose entry
        // reuses it.
        if (Supercop_Cond_XToBehavior04() != 0 && random_mod(100) < b.overtakeBashFrequency) {
            ChangeState(BEHAVIOR_04);
        }
        break;
    case AI_STAGE_FRONTAL_STAYINLANE:
        m_TargetRelation = compare_target_lane(m_FSMIndex);
        SteerToNextWaypoint();
        hold_along_line(m_FSMIndex, ai_car_position(target), unit(ai_car_forward(target)),
                        static_cast<float>(b.stayInLaneDistance), 100, false);
        if (m_SuperCopStageKind == kBehind) {
            SetStage(AI_STAGE_FRONTAL_CHASE, m_Countdown);
        } else if (m_Countdown <= 0 ||
                   (same_lane() && m_SuperCopTargetGap >= -2 && ai_forward_speed(GetObjectIndex()) > 30)) {
            // The bias is the percentage for the pedal stage: at 70, draws of 0 to 69 choose
            // SLOWDOWN and the remaining 30 the handbrake.
            const bool slow = static_cast<float>(random_mod(100)) < b.handBrakeSlowDownBias;
            SetStage(slow ? AI_STAGE_FRONTAL_SLOWDOWN : AI_STAGE_FRONTAL_HANDBRAKE, 3);
        }
        break;
    case AI_STAGE_FRONTAL_SLOWDOWN:
        m_TargetRelation = compare_target_lane(m_FSMIndex);
        SteerToNextWaypoint();
        m_Gas = 0;
        m_Brake = push;
        end_slowing(false);
        break;
    case AI_STAGE_FRONTAL_HANDBRAKE:
        // Full lock towards the target's side, kept among the drive values only: the car
        // goes on with the steering it has.
        m_Steer = m_Lateral > 0 ? 100.0f : -100.0f;
        m_Gas = 100;
        m_Brake = 0;
        m_Handbrake = true;
        end_slowing(true);
        break;
    case AI_STAGE_FRONTAL_PAUSE:
        SteerToNextWaypoint();
        m_Gas = 100;
        if (m_Countdown <= 0 || m_SuperCopStageKind == kBehind)
            Finish();
        break;
    default:
        break;
    }
    // The order matters: the stage proposes the pedals, the corner limit may override them, the
    // room ahead may override both, and FrameStep then sends the result.
    limit_corner_speed(m_FSMIndex);
    keep_room_ahead(*this);
    FrameStep();
}

// ---- BEHAVIOR_02: sideways ----

void CAISuperCop::EnterStateBehavior02()
{
    SetStage(AI_STAGE_SIDEWAYS_CHASE, 6.0f);
    m_Gas = 100;
    m_Brake = 0;
    m_SuperCopLastStageFinished = 0;
    // Allows one megaphone draw per run of this behaviour.
    m_MegaphoneSaid = false;
}

void CAISuperCop::HandleStateBehavior02()
{
    const CAIBehavior& b = supercop_behaviour(m_FSMIndex);
    // Kept because the switch may move m_Stage on; the drive choice further down then still
    // belongs to the stage this frame began in.
    const int stage = m_Stage;
    switch (stage) {
    case AI_STAGE_SIDEWAYS_CHASE:
        SteerToNextWaypoint();
        if (is_beside_target(m_FSMIndex))
            SetStage(AI_STAGE_SIDEWAYS_MEGAPHONE, 2.0f);
        break;
    case AI_STAGE_SIDEWAYS_MEGAPHONE:
        SteerToNextWaypoint();
        if (is_beside_target(m_FSMIndex) && !m_MegaphoneSaid) {
            if (random_mod(100) < b.megaphoneFrequency)
                seam_cop_radio_queue_event(kCopRadioMegaphone, GetObjectIndex());
            // Set whatever the draw gave, so a failed draw is not repeated in the next frame.
            m_MegaphoneSaid = true;
        }
        if (Supercop_Cond_XToBehavior04() != 0) {
            // Drawn once and held for the whole bash; a new draw per frame would make the car
            // jitter.
            m_SteerValue = bash_steering(*this, b.aggression);
            SetStage(AI_STAGE_SIDEWAYS_BASH, static_cast<float>(2 + random_mod(5)));
        }
        break;
    case AI_STAGE_SIDEWAYS_BASH:
        m_Steer = m_SteerValue;
        m_Controls.SetSteer(m_SteerValue);
        // The goal is not renewed during the bash, so its distance shrinks as the car nears the
        // last waypoint it steered for, which ends the bash even when both cars stay in one chunk.
        if (std::abs(m_SuperCopTargetGap) >= 1 || m_GoalDistance < 40) {
            m_Turned = true;
            SetStage(AI_STAGE_SIDEWAYS_PAUSE, static_cast<float>(3 + random_mod(3)));
        }
        break;
    case AI_STAGE_SIDEWAYS_PAUSE:
        SteerToNextWaypoint();
        m_Gas = 100;
        if (m_Countdown <= 0 || m_SuperCopStageKind == kBehind)
            Finish();
        break;
    default:
        break;
    }
    // The side the target leaves free: 2 when a lane lies inside it, else 1 when one lies
    // outside, else 0.
    int lane = 0, count = 0;
    const int target = m_SuperCopStageTarget;
    if (ai_valid_object(target) &&
        find_waypoint_lane(main_objects[target].m_chunk, main_objects[target].m_waypoint, &lane, &count))
        m_TargetRelation = lane >= 1 ? 2 : lane + 1 < count ? 1 : 0;
    if (stage == AI_STAGE_SIDEWAYS_CHASE || stage == AI_STAGE_SIDEWAYS_MEGAPHONE) {
        if (m_SuperCopStageKind == kInFront)
            hold_in_front(m_FSMIndex);
        else
            follow_from_behind(m_FSMIndex);
    }
    limit_corner_speed(m_FSMIndex);
    keep_room_ahead(*this);
    FrameStep();
}

// ---- BEHAVIOR_03: rear ----

void CAISuperCop::EnterStateBehavior03()
{
    // A countdown of 0 lets the bash begin as soon as the lane, gap and speed conditions hold.
    SetStage(AI_STAGE_REAR_STAYINLANE, 0);
    m_SuperCopLastStageFinished = 0;
    m_Gas = 100;
    m_Brake = 0;
}

void CAISuperCop::HandleStateBehavior03()
{
    const CAIBehavior& b = supercop_behaviour(m_FSMIndex);
    const int target = m_SuperCopStageTarget;
    SteerToNextWaypoint();
    switch (m_Stage) {
    case AI_STAGE_REAR_STAYINLANE: {
        m_TargetRelation = compare_target_lane(m_FSMIndex);
        bool same_lane = false;
        if (ai_valid_object(target) && ai_valid_object(GetObjectIndex())) {
            const c_obj_main& t = main_objects[target];
            const c_obj_main& o = main_objects[GetObjectIndex()];
            same_lane = lane_of_waypoint(t.m_chunk, t.m_waypoint) == lane_of_waypoint(o.m_chunk, o.m_waypoint);
        }
        // Beside the target it holds its line a little behind the target's middle; in the
        // target's own lane that line lies inside the target, and it pressed against the
        // target's tail for as long as the manoeuvre went on: there it keeps behind it.
        float behind = static_cast<float>(b.stayInLaneDistance);
        // The lengths and kRearRoom are in metres, positions in the game's units, hence the
        // division: two half lengths of 2.5 m plus 2 m make 7 m before conversion. The larger
        // distance wins, so a wide configured gap is not shortened.
        if (same_lane)
            behind = std::max(behind, (game_ai_detail::car_half_length(GetObjectIndex()) +
                                       game_ai_detail::car_half_length(target) + kRearRoom) /
                                          kInputUnitsScale);
        // The negative distance puts the line behind the target; the step of 100 switches the gas
        // fully on or off around it.
        hold_along_line(m_FSMIndex, ai_car_position(target), unit(ai_car_forward(target)), -behind, 100, false);
        if (m_Countdown <= 0 && same_lane && m_SuperCopTargetGap <= 2 && ai_forward_speed(GetObjectIndex()) > 30) {
            SetStage(AI_STAGE_REAR_BASH, 3);
        } else if (m_SuperCopStageKind == kInFront) {
            // Got in front of its target, the rear manoeuvre is over (as the bash that gets
            // there ends it): holding its line there only lifts the gas, and it stood in the
            // lane in front of a target that had slowed, which then pushed it along the road
            // or stood against it for good.
            m_Turned = true;
            Finish();
        }
        break;
    }
    case AI_STAGE_REAR_BASH:
        m_TargetRelation = compare_target_lane(m_FSMIndex);
        m_Gas = ai_frame_time() * (b.aggression * 700.0f + 100.0f);
        m_Brake = 0;
        m_Turbo = true;
        if (m_Countdown <= 0 || m_SuperCopStageKind == kInFront || m_GoalDistance <= 40) {
            m_Turned = true;
            // Has to be switched off here, because PATROL leaves the turbo alone while the car is
            // in front of its target.
            m_Turbo = false;
            Finish();
        }
        break;
    default:
        break;
    }
    limit_corner_speed(m_FSMIndex);
    keep_room_ahead(*this);
    FrameStep();
}

// ---- BEHAVIOR_04: bash ----

void CAISuperCop::EnterStateBehavior04()
{
    // Takes over the time left from the state before. The steering is drawn here from the side the
    // car is on now and is not corrected if it changes sides during the bash.
    SetStage(AI_STAGE_BASH_BASH, m_Countdown);
    m_SuperCopLastStageFinished = 0;
    m_SteerValue = bash_steering(*this, supercop_behaviour(m_FSMIndex).aggression);
}

void CAISuperCop::HandleStateBehavior04()
{
    switch (m_Stage) {
    case AI_STAGE_BASH_BASH:
        m_Steer = m_SteerValue;
        m_Controls.SetSteer(m_SteerValue);
        if (m_SuperCopStageKind == kInFront)
            hold_in_front(m_FSMIndex);
        else
            follow_from_behind(m_FSMIndex);
        // The bash lasts only while both cars share a chunk, and ends early when the last steered
        // waypoint comes within 40.
        if (m_SuperCopTargetGap != 0 || m_GoalDistance <= 40)
            SetStage(AI_STAGE_BASH_PAUSE, static_cast<float>(3 + random_mod(3)));
        break;
    case AI_STAGE_BASH_PAUSE:
        SteerToNextWaypoint();
        m_Gas = 100;
        if (m_Countdown <= 0 || m_SuperCopStageKind == kBehind)
            Finish();
        break;
    default:
        break;
    }
    limit_corner_speed(m_FSMIndex);
    keep_room_ahead(*this);
    FrameStep();
}

// ---- BASH_INACTIVE_TARGET ----

void CAISuperCop::EnterStateBashInactiveTarget()
{
    SetStage(AI_STAGE_FORWARD, static_cast<float>(2 + random_mod(3)));
    m_Steer = m_Gas = m_Brake = 0;
}

void CAISuperCop::HandleStateBashInactiveTarget()
{
    check_entry(m_FSMIndex);
    // Pedal step per frame: an acceleration of 0.5 gives 18, so the gas is full after six frames.
    // Reversing uses 0.6 of it, 10.8, and needs ten.
    const float k = supercop_behaviour(m_FSMIndex).acceleration * 28.0f + 4.0f;
    const int own = GetObjectIndex();
    m_PrevGoal = m_Goal;
    // The target itself is the goal in this state, not a waypoint. The cycle is: charge until
    // within 40 units or out of time, brake, back off until 300 units away or out of time, brake,
    // and charge again.
    m_Goal = ai_car_position(m_SuperCopStageTarget);
    const D3DVECTOR gap = minus(m_Goal, ai_car_position(own));
    const float distance = std::sqrt(dot(gap, gap));
    const float speed = ai_forward_speed(own);
    switch (m_Stage) {
    case AI_STAGE_FORWARD:
        if (m_Countdown > 0 && distance >= 40) {
            SteerToPosition(m_FSMIndex, m_Goal.x, m_Goal.y, m_Goal.z);
            m_Steer = m_Controls.m_Steer;
            m_Gas += k;
            m_Brake = 0;
        } else {
            SetStage(AI_STAGE_BRAKE, static_cast<float>(2 + random_mod(3)));
            // BRAKE serves both directions, so the stage to follow it is stored here.
            m_NextStage = AI_STAGE_REVERSE;
        }
        break;
    case AI_STAGE_BRAKE:
        m_Steer = 0;
        // Each pedal works against the current motion: the brake stops a car rolling forward, the
        // gas one rolling back.
        if (speed > 0) {
            m_Gas = 0;
            m_Brake = 100;
        } else {
            m_Gas = 100;
            m_Brake = 0;
        }
        // The factor 3.6 turns m/s into km/h, so the car counts as stopped below 2 km/h, about
        // 0.56 m/s.
        if (std::abs(speed) * 3.6f < 2.0f) {
            m_Gas = m_Brake = 0;
            // A charge gets 11 to 13 seconds and a retreat 2 to 4.
            const int base = m_NextStage == AI_STAGE_FORWARD ? 11 : 2;
            SetStage(m_NextStage, static_cast<float>(random_mod(3) + base));
        }
        break;
    case AI_STAGE_REVERSE:
        if (m_Countdown > 0 && distance < 300) {
            m_Steer = 0;
            m_Gas = 0;
            m_Brake += k * 0.6f;
        } else {
            SetStage(AI_STAGE_BRAKE, static_cast<float>(2 + random_mod(3)));
            m_NextStage = AI_STAGE_FORWARD;
        }
        break;
    default:
        break;
    }
    clamp_drive(*this);
    // Needed because FrameStep does not send m_Steer; in the brake and reverse stages it is what
    // straightens the wheels.
    m_Controls.SetSteer(m_Steer);
    FrameStep();
}

// ---- SUPERCOP_BREAK_FREE ----

void CAISuperCop::EnterStateSupercopBreakFree()
{
    m_SlowTime = 0;
    m_TimeInStage = 0;
    // Counts the stops still to be followed by another push: the first stop brings it to 0 and
    // goes on, the second to -1 and finishes the state.
    m_RepeatCounter = 1;
    m_SuperCopLastStageFinished = 0;
    // With a countdown of 0 the forward stage hands over to the stop in its first frame, so the
    // real first push is the reverse that follows.
    SetStage(AI_STAGE_BREAKFREE_FORWARD, 0);
    m_Steer = m_Gas = m_Brake = 0;
}

void CAISuperCop::HandleStateSupercopBreakFree()
{
    // With the player far away the rocking is skipped: the car is put back on the road in its own
    // chunk and returns to PATROL. FrameStep still runs, so this frame's controls and view are
    // sent.
    if (is_player_far(m_FSMIndex)) {
        reposition_on_road(GetObjectIndex(), ai_chunk_of(GetObjectIndex()), 0);
        ChangeState(PATROL);
        FrameStep();
        return;
    }
    const float dt = ai_frame_time();
    const float push = dt * (supercop_behaviour(m_FSMIndex).aggression * 700.0f + 100.0f);
    const float speed = ai_forward_speed(GetObjectIndex());
    // Ends a push: draws a new steering factor from -0.10 to 0.10, notes the opposite direction
    // and goes through STOP. The 3 to 5 seconds set here keep running into the next push.
    const auto turn = [&](int next) {
        m_RandomSteerFactor = static_cast<float>(random_mod(21) - 10) * 0.01f;
        m_NextStage = next;
        SetStage(AI_STAGE_BREAKFREE_STOP, static_cast<float>(3 + random_mod(3)));
        m_TimeInStage = 0;
    };
    switch (m_Stage) {
    case AI_STAGE_BREAKFREE_FORWARD:
        m_TimeInStage += dt;
        m_Brake = 0;
        m_Gas = push;
        // The car starts a push close to rest, so it gets one second to pick up speed before going
        // slower than 1 m/s counts as stuck.
        if (m_Countdown <= 0 || (m_TimeInStage > 1.0f && speed < 1.0f))
            turn(AI_STAGE_BREAKFREE_REVERSE);
        break;
    case AI_STAGE_BREAKFREE_REVERSE:
        m_TimeInStage += dt;
        m_Gas = 0;
        m_Brake = push;
        if (m_Countdown <= 0 || (m_TimeInStage > 1.0f && speed > -1.0f))
            turn(AI_STAGE_BREAKFREE_FORWARD);
        break;
    case AI_STAGE_BREAKFREE_STOP:
        if (speed > 0) {
            m_Gas = 0;
            m_Brake = 100;
        } else {
            m_Gas = 100;
            m_Brake = 0;
        }
        if (std::abs(speed) < 2.0f) {
            m_Gas = m_Brake = 0;
            // The stage is assigned directly, not through SetStage, so the next push gets what
            // remains of the countdown that turn set.
            if (--m_RepeatCounter < 0)
                Finish();
            else
                m_Stage = m_NextStage;
        }
        break;
    default:
        break;
    }
    // A small random steering value, kept among the drive values only.
    m_Steer = dt * m_RandomSteerFactor * 100.0f;
    m_SlowTime += dt;
    clamp_drive(*this);
    FrameStep();
}

// ---- out of play ----

void CAISuperCop::EnterStateSupercopTotalLoss()
{
    Stop();
}

void CAISuperCop::HandleStateSupercopTotalLoss()
{
    check_entry(m_FSMIndex);
    // The values set by Stop are sent again each frame, so the wreck stays on its handbrake.
    FrameStep();
}

void CAISuperCop::EnterStateSupercopInactive()
{
    Stop();
    // The car drives on in this state, so the handbrake that Stop has just applied must come off
    // again.
    m_Handbrake = false;
    m_StandingTime = 0;
}

// Out of its chase the super cop drives on as a cop that gave up does (along its lane, at
// no more than a traffic car's speed), and far out of the player's view it leaves play as
// that cop does: one that stopped where it was stood in its lane, and a racer still racing
// was held behind it; one held out of the simulation there held the traffic behind it. Held
// standing in a queue it cannot pass for kInactiveStandTime, it leaves play where the player
// does not see it (it stood there to the end of the finish's wait).
void CAISuperCop::HandleStateSupercopInactive()
{
    check_entry(m_FSMIndex);
    const int car = GetObjectIndex();
    // FrameStep is not called while inactive, so the standing time is kept here. The absolute
    // speed is used, so reversing counts as moving.
    m_StandingTime = std::fabs(ai_forward_speed(car)) > kInactiveStandSpeed ? 0.0f : m_StandingTime + ai_frame_time();
    if (ai_valid_object(car) &&
        (PlayerOutOfView() != 0 || (m_StandingTime > kInactiveStandTime && ai_out_of_player_sight(car)))) {
        c_obj_main& o = main_objects[car];
        // A car held out of the simulation is switched back in first, so its physics object and
        // m_OutOfSimulation agree before it is deactivated.
        if (m_OutOfSimulation && o.m_physics != nullptr)
            kit_switch_simulation(*o.m_physics, true);
        m_OutOfSimulation = false;
        ai_seam_stop_object_sound(car);
        o.m_active = 0;
        set_physical_object_active(o.m_physics, false);
        car_damage_manager().SetDamagedPartsActive(car, 0);
        return;
    }
    // The inherited handler drives the car through m_Controls. The drive values are copied back
    // from there afterwards, so that they and the view show what the car is really doing;
    // FrameStep would do the opposite and overwrite the controls.
    CAICop::HandleStateActLikeTraffic();
    m_Steer = m_Controls.m_Steer;
    m_Gas = m_Controls.m_Gas;
    m_Brake = m_Controls.m_Brake;
    m_SuperCopDamage = ai_seam_car_damage(GetObjectIndex());
    update_view(*this);
}

void CAISuperCop::EnterStateSupercopRolledOver()
{
    Stop();
    m_Countdown = 1.0f;
}

void CAISuperCop::HandleStateSupercopRolledOver()
{
    check_entry(m_FSMIndex);
    // The car lies for at least one second and until the player is far off, then is set back on
    // the road in its own chunk. The countdown falls in FrameStep, which therefore has to run
    // while waiting too.
    if (m_Countdown <= 0 && is_player_far(m_FSMIndex)) {
        reposition_on_road(GetObjectIndex(), ai_chunk_of(GetObjectIndex()), 0);
        ChangeState(PATROL);
    }
    FrameStep();
}
