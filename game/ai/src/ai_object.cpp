/*
 * Runs an agent through a frame: HandleFrame updates its short-term action and a racer's goals,
 * rights a rolled-over car, lets the state machine change and handle its state, then follows the
 * car's chunk and road events. CreateFSM must have run before the agent drives, and SetObjectIndex
 * ties it to its car. The driving helpers turn an aim into gas, brake and steering in m_Controls.
 * State handlers here just report an error, so an agent class has to override those of the states
 * it enters. The int methods at the end are tests that give 0 for no; several also advance timers
 * or set the target, so an extra call in a frame changes their result.
 */
#include "game/ai/ai_object.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "dx3d/mesh.hpp"
#include "engine/camera.hpp"
#include "engine/obj_main.hpp"
#include "engine/rceng.hpp"
#include "engine/road_records.hpp"
#include "game/ai/ai_assert.hpp"
#include "game/ai/ai_common.hpp"
#include "game/ai/ai_manager.hpp"
#include "game/ai/ai_seams.hpp"
#include "game/ai/car_control.hpp"
#include "game/ai/car_view.hpp"
#include "game/ai/cop_tactics.hpp"
#include "game/ai/race_events.hpp"
#include "game/ai/racer_agents.hpp"
#include "game/ai/short_term.hpp"
#include "game/ai/traffic.hpp"
#include "game/ai/waypoints.hpp"
#include "game/cars/car_dynamics.hpp"
#include "game/cars/reposition.hpp"
#include "game/race/cameras.hpp"
#include "game/race/game_state.hpp"
#include "game/race/paths.hpp"
#include "game/race/player_info.hpp"
#include "game/race/race_frame.hpp"
#include "game/race/race_setup.hpp"
#include "game/race/racer_freeze.hpp"
#include "game/race/vehicle_data.hpp"
#include "physics/world.hpp"
#include "physics_kit/kit.hpp"
#include "plat/rand.hpp"
#include "quorsupport/debuglog.hpp"
#include "traffic_speed.hpp"

// ---- relative positions ----

void CAIRelativePositions::Occupy(int p)
{
    // A newly taken place starts as not reached, whatever its last holder left there. A p outside
    // the valid range is ignored.
    if (valid(p)) {
        m_Taken[p] = 1;
        m_Reached[p] = 0;
    }
}

void CAIRelativePositions::Release(int p)
{
    if (valid(p)) {
        m_Taken[p] = 0;
        m_Reached[p] = 0;
    }
}

bool CAIRelativePositions::IsTaken(int p) const
{
    return valid(p) && m_Taken[p] != 0;
}

// Looks round the ring of eight places from start on and gives the first free one, or -1 when they
// are all taken.
int CAIRelativePositions::FindFree(int start) const
{
    for (int i = 0; i < 8; ++i) {
        // The double remainder brings a negative start into 0 to 7: -1 becomes 7, and the search
        // goes on with 0, 1 and so forth.
        const int p = ((start % 8 + 8) % 8 + i) % 8;
        if (m_Taken[p] == 0)
            return p;
    }
    return -1;
}

void CAIRelativePositions::SetReached(int p)
{
    if (valid(p))
        m_Reached[p] = 1;
}

void CAIRelativePositions::ClearReached(int p)
{
    if (valid(p))
        m_Reached[p] = 0;
}

bool CAIRelativePositions::IsReached(int p) const
{
    return valid(p) && m_Reached[p] != 0;
}

// ---- helpers ----

namespace {

// How long (s) an agent's car may lie on its side or roof.
constexpr float kRolledOverTime = 3.0f;
// A car this many chunks behind the player is out of its sight.
constexpr int kBehindSight = 2;
// How far above where it lay a traffic car is set on its wheels (game units).
constexpr float kUprightLift = 10.0f;
// A racer stood this long (s) its stuck test counts it stuck.
constexpr float kStuckAfter = 4.5f;
// A racer slower than this (m/s) with its nose this close (m) to another car's outline stands
// against it; after kAgainstCarStuck (s) so it counts as stuck.
constexpr float kAgainstCarSpeed = 1.0f;
constexpr float kAgainstCarGap = 0.2f;
constexpr float kAgainstCarStuck = 1.0f;
// Cars further than this (game units) along either axis are not against the car.
constexpr float kNearCar = 150.0f;

// Whether the car's nose is against another car in play: the player's, an agent's (a cop's own
// car too, while it looks for a target), a path's (a parked or path car no agent drives).
bool nose_against_car(int object)
{
    if (!ai_valid_object(object))
        return false;
    const D3DVECTOR p = ai_car_position(object);
    const auto against = [object, &p](int other) {
        if (other == object || !ai_valid_object(other) || main_objects[other].m_active == 0 ||
            main_objects[other].m_physics == nullptr)
            return false;
        const D3DVECTOR q = ai_car_position(other);
        // The cheap box test comes first, so the outlines are measured just for cars that are
        // close on both axes.
        return std::fabs(q.x - p.x) < kNearCar && std::fabs(q.z - p.z) < kNearCar &&
               game_ai_detail::way_to_car_ahead(object, other) <= kAgainstCarGap;
    };
    if (against(player_info.object))
        return true;
    if (CAIManager::Exists())
        for (int e = 0; e < AI_NUM_FSM_ENTRIES; ++e)
            if (const CAIObject* a = CAIManager::Instance().GetObject(e);
                a != nullptr && (against(a->GetObjectIndex()) || against(a->m_OwnObject)))
                return true;
    for (int path = 0; path < g_path_count && path < kMaxPaths; ++path)
        if (against(g_paths[path].object))
            return true;
    return false;
}

// A road, land or extra plane under the point.
bool ground_under(const D3DVECTOR& p, int chunk)
{
    if (g_road.chunk_count() <= 0)
        return false;
    // A car with an unknown chunk is searched for from chunk 0.
    int near = chunk < 0 ? 0 : chunk;
    int index = -1, kind = -1, triangle = -1;
    return find_plane_near_chunk(&near, 4, p.x, p.y, p.z, &index, &kind, &triangle) >= 0 && kind >= 0;
}

bool valid_object(int object)
{
    return object >= 0 && main_objects.status() != 0 && object < main_objects.size();
}

int chunk_of(int object)
{
    return valid_object(object) ? main_objects[object].m_chunk : -1;
}

// The z part of the velocity serves as signed speed, and DriveToPoint takes a value below zero as
// driving backwards. An invalid object counts as standing still.
float speed_of(int object)
{
    return valid_object(object) ? main_objects[object].m_velocity.z : 0.0f;
}

// Two lookups, main object to 3D object, and either index may be out of range; callers have to
// handle null.
const c_3dobject* object3d_of(int object)
{
    if (!valid_object(object))
        return nullptr;
    const int o = main_objects[object].m_object3d;
    if (o < 0 || _d3d_objects.status() == 0 || o >= _d3d_objects.size())
        return nullptr;
    return &_d3d_objects[o];
}

// An object without a 3D object is reported at the origin, so a distance measured to it means
// nothing unless the caller has checked the object.
D3DVECTOR position_of(int object)
{
    const c_3dobject* o = object3d_of(object);
    return o != nullptr ? o->position : D3DVECTOR{0, 0, 0};
}

bool racing()
{
    return g_DrivingEnabled != 0 && g_MainLoopRunning != 0;
}

constexpr float kPi = 3.14159265358979f;

int angle_to(int object, const D3DVECTOR& p)
{
    return GetAngleToPosition(object, p.x, p.y, p.z);
}

} // namespace

// ---- construction ----

CAIObject::CAIObject(const std::string& agentTypeName, bool wantsCollisionID)
    : m_AgentTypeName(agentTypeName), m_Personality(agentTypeName)
{
    m_HitMemory.Reset();
    m_Controls.Reset();
    if (wantsCollisionID)
        m_CollisionID = PhysicalWorld::GetUniqueCollisionID();
    // The pointer is stored before CreateGoals runs, so GetGoalManager already works while the
    // goals are being made.
    m_GoalManager = std::make_unique<CAIGoalManager>(this);
    m_GoalManager->CreateGoals();
    // The remainder 0 to 20 less 10 gives -10 to 10, and the sign is dropped: both 7 and 13 give
    // an offset of 3. The result lies between 0 and 10, and 0 comes up half as often as the other
    // values.
    m_RandomOffset = static_cast<float>(std::abs(plat::crt_rand() % 21 - 10));
}

CAIObject::~CAIObject() = default;

CAIGoalManager* CAIObject::GetGoalManager() const
{
    AI_ASSERT(m_GoalManager, "m_GoalManager", "CAIObject::GetGoalManager - goalmanager is NULL");
    return m_GoalManager.get();
}

const char* CAIObject::GetAgentKindName() const
{
    switch (m_AgentKind) {
    case AI_KIND_RACER:
        return "Racer";
    case AI_KIND_LOCALCOP:
        return "LocalCop";
    case AI_KIND_EUROCOP:
        return "EuroCop";
    case AI_KIND_SUPERCOP:
        return "Supercop";
    default:
        return "Traffic";
    }
}

// Works once per agent: with a machine already there it returns and leaves the state and the
// fields alone.
void CAIObject::CreateFSM(int startState)
{
    AI_ASSERT(m_FSM == nullptr, "m_FSM == NULL", FormatString("FSM already created for object %d", m_FSMIndex));
    if (m_FSM != nullptr)
        return;
    m_FSM = std::make_unique<CAIFiniteStateMachine>(this);
    m_TargetObject = -1;
    m_ArrestTimer = 0;
    m_StateTimer = 0;
    m_Laps = 0;
    m_PathIndex = -1;
    m_TargetRelation = 0;
    m_PathState.previousChunk = -1;
    m_CopChanceTime = 1.0f;
    m_SuperCopDamage = 0;
    m_SpinTimer = 0;
    for (int& p : m_TargetPositions)
        p = -1;
    // Comes last, so whatever entering the start state does finds the fields above already reset.
    m_FSM->SetState(startState);
}

void CAIObject::SetVehicle(int vehicleIndex)
{
    m_VehicleIndex = vehicleIndex;
    m_Controls.SetDynamicsType(g_VehicleDataList.GetVehicle(vehicleIndex).m_DynamicsType);
}

// Keeps both directions of the link in step: the agent's m_ObjectIndex and the car's m_ai_index,
// which CAIManager::GetFSMIndex reads. A negative object releases the car the agent has now, so
// m_ObjectIndex may be overwritten only after that car has been unmarked.
void CAIObject::SetObjectIndex(int object)
{
    if (object >= 0) {
        if (valid_object(object))
            main_objects[object].m_ai_index = m_FSMIndex;
    } else if (m_ObjectIndex >= 0 && valid_object(m_ObjectIndex)) {
        main_objects[m_ObjectIndex].m_ai_index = -1;
    }
    m_ObjectIndex = object;
}

int CAIObject::ChangeState(int state)
{
    AI_ASSERT(m_FSM != nullptr, "m_FSM != NULL", FormatString("for object %d", m_FSMIndex));
    return m_FSM != nullptr ? m_FSM->ChangeState(state) : NO_STATE;
}

void CAIObject::HandleFrame()
{
    // Runs before the racing test, so a short-term action goes on while driving is disabled.
    if (m_ShortTerm != nullptr)
        m_ShortTerm->Update();
    if (!racing()) {
        m_Controls.SetHandbrake(true);
        // The held handbrake reaches a racer's car, which would otherwise roll off its grid
        // slot on a slope during the start sequence and into the cars behind it.
        if (IsRacer() && ai_valid_object(m_ObjectIndex)) {
            m_Controls.SetGas(0.0f);
            run_car_controller(m_ObjectIndex, m_Controls);
        }
        return;
    }
    const bool racer = IsRacer();
    if (racer) {
        if (ai_debug_on())
            write_debug_log("\n");
        // The goals come before the state machine, so its transition already sees the goal chosen
        // in this frame.
        m_GoalManager->Update();
        if (ai_debug_on())
            write_debug_log("%s\n", GetSubGoalName(m_GoalManager->GetSubGoal()));
    }
    // True means the car has just left play and there is nothing more to drive. A car set back on
    // its wheels gives false and drives on in the same frame.
    if (RecoverRolledOverCar())
        return;
    AI_ASSERT(m_FSM != nullptr, "m_FSM != NULL", FormatString("for object %d", m_FSMIndex));
    if (m_FSM == nullptr)
        return;
    // Changing state comes before handling it, so the handler that runs belongs to the state just
    // chosen.
    m_FSM->Transition();
    if (m_FSMIndex < 0 || m_FSMIndex >= AI_NUM_FSM_ENTRIES)
        fatal_error("%s(%d) : Illegal FSM object index (%d)", __FILE__, __LINE__, m_FSMIndex);
    // Noted before Handle, which may change the state; the KILL_COP test below is about the state
    // that was handled.
    const int state = m_FSM->GetCurrentState();
    if (racing())
        m_FSM->Handle();
    if (state == KILL_COP)
        return;
    track_agent_chunk(*this);
    // Racers are taken by the first branch, so an index up to AI_SUPERCOP means a cop here.
    // Traffic lies above it and gets no road events.
    if (racer)
        handle_racer_road_events(*this);
    else if (m_FSMIndex <= AI_SUPERCOP)
        handle_cop_road_events(*this);
}

// Counts how long the car has lain over without a break and acts after 3 seconds. Traffic out of
// sight leaves play and traffic in sight is righted where it lies, while a racer or cop is put
// back on the road. The supercop is left out, as it has rolled-over states of its own. True is
// returned only when the car has left play.
bool CAIObject::RecoverRolledOverCar()
{
    const int car = m_ObjectIndex;
    RealObject* body = m_FSMIndex != AI_SUPERCOP && valid_object(car) ? main_objects[car].m_physics : nullptr;
    if (body == nullptr || body->GetKitObject() == nullptr || !ai_car_rolled_over(car)) {
        m_RolledOverTime = 0;
        return false;
    }
    m_RolledOverTime += ai_frame_time();
    if (m_RolledOverTime <= kRolledOverTime)
        return false;
    c_obj_main& o = main_objects[car];
    if (m_FSMIndex >= AI_FIRST_TRAFFIC) {
        // Out of the player's sight the car leaves play.
        if (ai_out_of_player_sight(car)) {
            m_RolledOverTime = 0;
            take_traffic_car_out_of_play(car);
            return true;
        }
        // In his sight it stays: a car that vanished there was seen to. It is set on its
        // wheels where it lies (on an exit or merging path, or on the land beside the road, its
        // path or its lane takes it on from there), and with no ground under it it lies until
        // he has left it behind.
        if (!ground_under(body->GetPosition(), o.m_chunk))
            return false;
        // On its wheels where it lies, a metre up, facing the next point of the path it takes
        // (its path drives it on at once, towards that point: turned away from it, it was driven
        // off the wrong way and went over again as it turned), else the waypoint after its
        // own in its lane (a car set across the road, its way far behind its side, stood
        // there for good and held up every car behind it in the lane), else the way its nose
        // points (along the road when it points up or down).
        const D3DVECTOR p = body->GetPosition();
        const D3DMATRIX m = body->GetMatrix();
        // Row 2 of the matrix is the direction of the nose; its x and z parts are the heading used
        // if no better point is found below.
        double fx = m.m(2, 0), fz = m.m(2, 2);
        const int state = m_FSM != nullptr ? m_FSM->GetCurrentState() : NO_STATE;
        // Takes a point as the new direction only when it is more than one unit away on the
        // ground. Closer than that, the direction would be close to chance, so the old one stays
        // and the caller can try the next point.
        const auto face = [&](const D3DVECTOR& next) {
            if (std::hypot(next.x - p.x, next.z - p.z) <= 1.0f)
                return false;
            fx = next.x - p.x;
            fz = next.z - p.z;
            return true;
        };
        // The point number is checked against both the path's count and the array's size before it
        // is used.
        if ((state == AFSLAG || state == INVOEGEN || state == PATH_CROSS) && m_PathIndex >= 0 &&
            m_PathIndex < g_path_count && m_PathPoint >= 0 &&
            m_PathPoint < std::min(g_paths[m_PathIndex].point_count, kMaxPathPoints)) {
            face(g_paths[m_PathIndex].points[m_PathPoint].position);
        } else if (state != FOLLOW_PATH) {
            // A car in FOLLOW_PATH takes neither branch and keeps the heading of its nose.
            const int next = waypoint_link(o.m_waypoint, WPL_NEXT);
            if (next >= 0 && !face(g_driver_map[next].m_position)) {
                const int after = waypoint_link(next, WPL_NEXT);
                if (after >= 0)
                    face(g_driver_map[after].m_position);
            }
        }
        const double pi = 3.14159265358979323846;
        // Turns the direction into the engine's heading of 4096 units a turn, with 0 along +z: a
        // direction along +x gives -1024, one along -x gives 1024. A nose pointing almost straight
        // up or down has too short a ground part for this, so the road's heading is used.
        const float heading = std::hypot(fx, fz) > 0.1
                                  ? static_cast<float>((std::atan2(fz, fx) - pi / 2) * 4096.0 / (2 * pi))
                                  : rceng_get_chunk_heading(o.m_chunk, 1);
        body->MoveTo({p.x, p.y + kUprightLift, p.z}, {0.0f, heading, 0.0f});
    } else if (!reposition_on_road(car, o.m_chunk, 0)) {
        // The timer is not reset here, nor where there is no ground, so the rescue is tried again
        // on the next frame rather than after another 3 seconds.
        return false;
    }
    m_RolledOverTime = 0;
    // Without this the car would carry the speed and spin of its crash into the new position and
    // could go over again.
    body->GetKitObject()->SetCentreVelocity({0, 0, 0});
    body->GetKitObject()->SetRotationSpeed({0, 0, 0});
    write_debug_log("%s: a car on its side or roof has been set back on its wheels.\n", m_AgentTypeName.c_str());
    return false;
}

// A car is out of sight when the active camera does not draw its chunk and it is also far enough
// from the player's own car. Both are needed, since the camera may look elsewhere than the
// player's car.
bool ai_out_of_player_sight(int object)
{
    if (!valid_object(object))
        return true;
    const c_obj_main& o = main_objects[object];
    const int player = player_info.object;
    // With no valid player car the car's own chunk stands in, which makes the distance 0, so the
    // car counts as in sight.
    const int player_chunk = valid_object(player) ? main_objects[player].m_chunk : o.m_chunk;
    // The sign is turned for a race in the other direction, so a positive value means ahead of the
    // player as he drives.
    const int ahead = signed_chunk_difference(o.m_chunk, player_chunk) * (g_RaceInfo.direction == 0 ? 1 : -1);
    const int camera = g_game_cameras[g_active_camera];
    // Without a usable camera this is -1, which counts as not drawn.
    const int drawn =
        camera >= 0 && camera < cameras.size() ? signed_chunk_difference(o.m_chunk, get_draw_start_chunk(2)) : -1;
    const bool shown = drawn >= 0 && drawn <= g_RaceInfo.visible_chunks;
    // With 20 visible chunks, an undrawn car 3 chunks behind or 21 ahead is out of sight; one 2
    // behind or 20 ahead is not.
    return !shown && (ahead < -kBehindSight || ahead > g_RaceInfo.visible_chunks);
}

// Keeps the memory of who hits this agent, from which GetMostHittingObject picks the worst. A hit
// by a racer or the player raises the count. While the agent's own goal is to bash, hinder or cut
// off, a touch with its target lowers the count instead, and touches with others change nothing.
void CAIObject::RegisterHit(int object)
{
    const int hitter = CAIManager::GetFSMIndex(object);
    // Agents 0 to 7 are the racers. The test for object >= 0 keeps an unset player object of -1
    // from matching an unset hitter.
    if (!((hitter >= 0 && hitter <= 7) || (object >= 0 && object == player_info.object)))
        return;
    const int goal = GetGoalManager()->GetSubGoal();
    if (goal != TSG_BASHCAR && goal != TSG_HINDERCAR && goal != TSG_CUTOFF) {
        if (ai_debug_on())
            write_debug_log("%s registers HIT\n", m_AgentTypeName.c_str());
        m_HitMemory.IncreaseHitCount(object);
    } else if (object == m_TargetObject) {
        if (ai_debug_on())
            write_debug_log("BACKing off again...\n");
        m_HitMemory.DecreaseHitCount(object);
    }
}

int CAIObject::GetMostHittingObject(int& count) const
{
    float c = 0;
    const int object = m_HitMemory.GetHighest(c);
    // The count is cut to a whole number, so 2.7 is reported as 2.
    count = static_cast<int>(c);
    return object;
}

// Gives the path point to drive at and moves m_PathState.pathPoint on as points are reached. False
// means the path has been used up, and aim is then left unchanged.
bool CAIObject::AimAlongPath(D3DVECTOR& aim)
{
    const path_info& info = g_paths[check_path_index(m_PathIndex)];
    const int count = std::min(info.point_count, kMaxPathPoints);
    int& k = m_PathState.pathPoint;
    if (k >= count)
        return false;
    // A path is entered at its second point: the first segment gives the length.
    if (k < 1)
        k = 1;
    // Asked again because k may just have been raised to 1, which is past the end of a path with a
    // single point.
    if (k >= count)
        return false;
    const D3DVECTOR& from = info.points[k - 1].position;
    aim = info.points[k].position;
    const D3DVECTOR own = ai_car_position(m_ObjectIndex);
    const auto span = [](const D3DVECTOR& a, const D3DVECTOR& b) {
        return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
    };
    // Point k is reached within a third of its segment; the next one is aimed at.
    if (span(aim, own) < span(aim, from) / 3) {
        // On a segment of 300 units the point is passed within 100 units of it. Passing the last
        // point still returns true with that point as aim; the next call returns false.
        ++k;
        if (k < count)
            aim = info.points[k].position;
    }
    return true;
}

// Steers the car to the point G so that it arrives heading along V. The way to G is split into a
// part along V and a part across it; the first sets gas or brake, the second and the heading error
// set the steering. By the sums below, a is the speed at which the point itself moves along V and
// b the speed wanted on arrival.
void CAIObject::DriveToPoint(const D3DVECTOR& G, const D3DVECTOR& V, float a, float b)
{
    const D3DVECTOR P = position_of(m_ObjectIndex);
    const c_3dobject* o3d = object3d_of(m_ObjectIndex);
    const float Fx = o3d != nullptr ? o3d->world._31 : 0.0f;
    const float Fz = o3d != nullptr ? o3d->world._33 : 1.0f;
    const float s = speed_of(m_ObjectIndex);

    const float len = std::sqrt(V.x * V.x + V.z * V.z);
    // A V of no length counts as pointing along +z, which avoids dividing by zero.
    const float vx = len > 0 ? V.x / len : 0.0f;
    const float vz = len > 0 ? V.z / len : 1.0f;
    const float dx = G.x - P.x;
    const float dz = G.z - P.z;
    // With V along +z, lateral is simply dx and along is dz.
    const float lateral = vz * dx - vx * dz;
    const float along = vz * dz + vx * dx;

    // The heading error is brought into the range above -pi up to pi, so the car turns the short
    // way: 3.0 less -3.0 is 6.0, which becomes about -0.28.
    float w = std::atan2(Fz, Fx) - std::atan2(vz, vx);
    while (w > kPi)
        w -= 2 * kPi;
    while (w <= -kPi)
        w += 2 * kPi;

    float d = 0;
    float c = 0;
    if (std::fabs(w) <= kPi / 2) {
        // D is the mean closing speed and t the time to the point. At speed 20 with b 19, a 0 and
        // 39 to go, D is 19.5, t is 2 and d is -0.5, which ends as 50 brake.
        const float D = (s + b) / 2 - a;
        const float t = D != 0 ? along / D : 0.0f;
        // A point that is passed, not being closed on or more than 2 seconds off gives no usable
        // t. The other formula weighs the gap against the speed difference: 8 units to go at 2
        // faster than a gives 0, neither gas nor brake.
        if (D != 0 && t > 0 && t <= 2)
            d = (b - s) / t;
        else
            d = along / 4 - (s - a);
        // Being off the line by 50 units or more asks for the full 45 degrees back towards it; 25
        // units ask for half of that.
        const float side = std::clamp(lateral / 50, -1.0f, 1.0f) * (kPi / 4);
        const float term = s >= 0 ? -side : side;
        c = std::clamp((term - w) / (kPi / 4), -1.0f, 1.0f);
    } else {
        // Turned more than a quarter turn away from V, the car gets full lock on the side that
        // shortens the turn, with full brake, or full gas when b is negative.
        d = b >= 0 ? -1.0f : 1.0f;
        c = w > 0 ? -1.0f : 1.0f;
    }
    d = std::clamp(d, -1.0f, 1.0f) * 100;
    // Gas and brake come from one signed value, so at most one of them is above zero.
    const float gas = d > 0 ? d : 0.0f;
    const float brake = d < 0 ? -d : 0.0f;
    // The steering changes sign when the car rolls backwards, since the same wheel angle then
    // swings the nose the other way.
    const float steer = s >= 0 ? -100 * c : 100 * c;
    m_Controls.SetHandbrake(false);
    m_Controls.SetBrake(brake);
    m_Controls.SetGas(gas);
    m_Controls.SetSteer(steer);
}

// Scales the racer's speed by its chunk difference d from the player. At -max_chunk_distance or
// less it gets the catch-up factor. From there to min_chunk_distance it gets max_speed_factor,
// which then falls to min_speed_factor at max_chunk_distance. With distances of 5 and 15 and d at
// 10, x is 0.5, giving a quarter of the maximum factor and three quarters of the minimum.
float CAIObject::GetSlowdownFactor() const
{
    const AIDifficulty& v = g_AIDifficulty;
    const int d = signed_chunk_difference(chunk_of(m_ObjectIndex), player_info.chunk);
    const float maxD = static_cast<float>(v.max_chunk_distance);
    const float minD = static_cast<float>(v.min_chunk_distance);
    if (-maxD >= static_cast<float>(d))
        return v.catchup_speed_factor;
    float x = 0;
    if (maxD == minD)
        // The limit of the blend: full minimum below the distance, none from it on.
        x = static_cast<float>(d) < maxD ? 1.0f : 0.0f;
    else
        x = std::clamp((maxD - static_cast<float>(d)) / (maxD - minD), 0.0f, 1.0f);
    return (1 - x * x) * v.min_speed_factor + x * x * v.max_speed_factor;
}

// ---- tactic access ----

int CAIObject::GetTacticStageEntry()
{
    if (m_CopTactics == nullptr)
        return TS_NO_STAGE;
    return m_CopTactics->GetEntry(m_TacticIndex, m_TacticStage).stage;
}

int CAIObject::GetTacticStageSeconds() const
{
    if (m_CopTactics == nullptr)
        return 0;
    return m_CopTactics->GetEntry(m_TacticIndex, m_TacticStage).seconds;
}

int CAIObject::ChooseRandomTactic()
{
    AI_ASSERT(m_CopTactics != nullptr, "m_CopTactics != 0", std::string());
    const int nrCopTactics = m_CopTactics != nullptr ? m_CopTactics->GetNrTactics() : 0;
    AI_ASSERT(nrCopTactics > 0, "nrCopTactics > 0", std::string());
    // The test guards the remainder against a count of zero; without tactics the answer is 0.
    return nrCopTactics > 0 ? plat::crt_rand() % nrCopTactics : 0;
}

// ---- state operations of the base ----

void CAIObject::BaseStateFailure()
{
    const int state = m_FSM != nullptr ? m_FSM->GetCurrentState() : NO_STATE;
    AI_ASSERT(false, "false",
              FormatString("Error handling state %d(%s) in base class CAIObject", state, ai_state_name(state)));
}

// Gives the state operations a body that reports the current state by number and name, so a state
// an agent class does not override shows up when it is entered or handled.
#define BASE_STATE(op)                                                                                                 \
    void CAIObject::op()                                                                                               \
    {                                                                                                                  \
        BaseStateFailure();                                                                                            \
    }
BASE_STATE(HandleStateAfslag)
BASE_STATE(HandleStateInvoegen)
BASE_STATE(HandleStatePathCross)
BASE_STATE(HandleStateCollision)
BASE_STATE(HandleStateEndOfRoad)
BASE_STATE(HandleStateRedLight)
BASE_STATE(HandleStateAvoidRacer)
BASE_STATE(HandleStateChangeLane)
BASE_STATE(HandleStateDriving)
BASE_STATE(HandleStateFollowPath)
BASE_STATE(HandleStateRacing)
BASE_STATE(HandleStateIrritating)
BASE_STATE(HandleStateAggressive)
BASE_STATE(HandleStatePushing)
BASE_STATE(HandleStateTotalLoss)
BASE_STATE(HandleStateUnderArrest)
BASE_STATE(HandleStatePenaltyBonus)
BASE_STATE(HandleStateCopWait)
BASE_STATE(HandleStateSpeedUp)
BASE_STATE(HandleStateFollowTactic)
BASE_STATE(HandleStateGiveUp)
BASE_STATE(HandleStateActLikeTraffic)
BASE_STATE(HandleStateRoadblock)
BASE_STATE(HandleStateFinished)
BASE_STATE(HandleStateBreakFree)
BASE_STATE(HandleStateKillCop)
BASE_STATE(HandleStateHandbrakeTurn)
BASE_STATE(EnterStatePatrol)
BASE_STATE(HandleStatePatrol)
BASE_STATE(EnterStateChase)
BASE_STATE(HandleStateChase)
BASE_STATE(EnterStateBashInactiveTarget)
BASE_STATE(HandleStateBashInactiveTarget)
BASE_STATE(EnterStateSupercopBreakFree)
BASE_STATE(HandleStateSupercopBreakFree)
BASE_STATE(EnterStateSupercopTotalLoss)
BASE_STATE(HandleStateSupercopTotalLoss)
BASE_STATE(EnterStateSupercopRolledOver)
BASE_STATE(HandleStateSupercopRolledOver)
BASE_STATE(EnterStateSupercopInactive)
BASE_STATE(HandleStateSupercopInactive)
BASE_STATE(EnterStateBehavior01)
BASE_STATE(HandleStateBehavior01)
BASE_STATE(EnterStateBehavior02)
BASE_STATE(HandleStateBehavior02)
BASE_STATE(EnterStateBehavior03)
BASE_STATE(HandleStateBehavior03)
BASE_STATE(EnterStateBehavior04)
BASE_STATE(HandleStateBehavior04)
#undef BASE_STATE

// ---- decisions ----

int CAIObject::AlwaysTrue()
{
    return 1;
}

int CAIObject::ArrestReady()
{
    // Adds frame time until 4 seconds are reached, so it has to be asked once a frame. The yes
    // also restarts the timer and marks the cop as no longer active.
    if (m_ArrestTimer < 4.0f) {
        m_ArrestTimer += ai_frame_time();
        return 0;
    }
    m_ArrestTimer = 0;
    ai_seam_set_cop_active(m_ObjectIndex, 0);
    return 1;
}

int CAIObject::BreakTimeElapsed()
{
    if (m_SlowTime > 4.0f) {
        m_Controls.SetBrake(0);
        m_Controls.SetGas(100);
        // Starting below zero delays the tests that wait for this timer to rise, such as
        // IsCopStuck.
        m_StateTimer = -3;
        if (ai_debug_on())
            write_debug_log("%s BREAK_FREE_TIME_ELAPSED\n", m_AgentTypeName.c_str());
        return 1;
    }
    return 0;
}

// Judges the racer by how little it moves from call to call. Below 4.5 seconds of standing the
// answer is no; from there to 6 seconds it is yes with m_Stuck set; past 6 seconds m_ReallyStuck
// is raised as well and the count starts afresh. A real movement clears all the timers.
int CAIObject::ObjectStuck()
{
    // The really-stuck flag stays set until the racer's reposition takes it: cleared here,
    // each frame before the racer drives, it was never seen.
    m_Stuck = 0;
    const D3DVECTOR p = position_of(m_ObjectIndex);
    // Measured against the last call, so this must run once a frame: a second call would see no
    // movement and add the frame's time again.
    const float movement = std::fabs(p.x - m_LastPosition.x) + std::fabs(p.z - m_LastPosition.z);
    m_LastPosition = p;
    if (movement >= 4) {
        m_StuckTime = 0;
        m_AgainstCarTime = 0;
        m_BreakFreeAttempts = 0;
        m_BreakFreeTime = 0;
        return 0;
    }
    const float dt = ai_frame_time();
    m_StuckTime += dt;
    // Standing with its nose against another car, the racer only presses into it (a car stopped
    // dead ahead of it, or one it came up behind that stands stuck itself): it counts as stuck a
    // second after it stood there and breaks free then, instead of pressing on until the stuck
    // time of a car standing anywhere has run.
    if (std::fabs(ai_forward_speed(m_ObjectIndex)) < kAgainstCarSpeed && nose_against_car(m_ObjectIndex))
        m_AgainstCarTime += dt;
    else
        m_AgainstCarTime = 0;
    // One second against a car lifts the stuck time straight to 4.5, which leaves 1.5 seconds of
    // trying to break free before the car counts as really stuck. The maximum keeps a longer time
    // that has already run.
    if (m_AgainstCarTime >= kAgainstCarStuck)
        m_StuckTime = std::max(m_StuckTime, kStuckAfter);
    const bool debug = ai_debug_on();
    if (m_StuckTime < kStuckAfter) {
        if (debug)
            write_debug_log("%s is NOT stuck [time:%f]\n", m_AgentTypeName.c_str(), static_cast<double>(m_StuckTime));
        m_BreakFreeAttempts = 0;
        m_BreakFreeTime = 0;
        return 0;
    }
    if (m_StuckTime <= 6.0f) {
        if (debug)
            write_debug_log("%s still not standing still long enough [%f]\n", m_AgentTypeName.c_str(),
                            static_cast<double>(m_StuckTime));
        m_Stuck = 1;
        m_BreakFreeTime += dt;
        return 1;
    }
    if (debug)
        write_debug_log("%s - REALLY stuck\n", m_AgentTypeName.c_str());
    // Restarting the count gives the car a full new wait before the flag is raised again. The
    // answer is yes, but m_Stuck stays 0 on this call.
    m_StuckTime = 0;
    m_AgainstCarTime = 0;
    m_BreakFreeAttempts = 0;
    m_ReallyStuck = 1;
    return 1;
}

// Tests the character flags in the order 8, 16, 32, and the first one set decides alone. The
// result tells which condition holds: 1 for flag 8, 2 for flag 16, and 3 or 4 for the two sides
// under flag 32. A yes makes the player the target.
int CAIObject::CharacterConditionActive()
{
    const int player = player_info.object;
    const int d = signed_chunk_difference(chunk_of(m_ObjectIndex), chunk_of(player));
    if (m_CharacterFlags & 8) {
        if (d >= -1 && d <= 7 && ai_seam_racer_position(m_FSMIndex) < player_info.race_position) {
            m_TargetObject = player;
            return 1;
        }
        return 0;
    }
    const bool same_chunk = chunk_of(m_ObjectIndex) == chunk_of(player);
    const int angle = angle_to(m_ObjectIndex, position_of(player));
    if (m_CharacterFlags & 16) {
        // With 4096 units a turn this leaves out a sector of about 127 degrees centred on 2048.
        if (same_chunk && (angle < 1324 || angle > 2772)) {
            m_TargetObject = player;
            return 2;
        }
        return 0;
    }
    if (m_CharacterFlags & 32) {
        // The speed is in metres per second, so 35 is 126 km/h.
        if (same_chunk && speed_of(player) > 35) {
            int result = 0;
            // Two sectors of nearly 90 degrees centred on 1024 and 3072, one for either side of
            // the car.
            if (angle >= 513 && angle <= 1535)
                result = 3;
            else if (angle >= 2561 && angle <= 3583)
                result = 4;
            if (result != 0) {
                m_ArrestTimer = 0;
                m_TargetObject = player;
                return result;
            }
        }
        return 0;
    }
    return 0;
}

// Decides whether the action begun by CharacterConditionActive goes on. The limits for flags 8 and
// 32 are wider than at the start, so a racer near a limit does not enter and leave in turn.
int CAIObject::CharacterConditionStillActive()
{
    if (!IsRacer())
        fatal_error("%s(%d) : FSM object index (%d) does not belong to a racer", __FILE__, __LINE__, m_FSMIndex);
    const int player = player_info.object;
    if (m_CharacterFlags & 8) {
        // Still on where the entry test puts the racer (-1 to 7 chunks ahead of the player) as
        // well as within 5 chunks of his either way off his chunk: held by the narrower test
        // alone, a racer on his chunk (or 6 or 7 ahead) entered and left in alternate steps.
        const int d = signed_chunk_difference(chunk_of(m_ObjectIndex), chunk_of(player));
        const bool near = (d >= -1 && d <= 7) || (std::abs(d) >= 1 && std::abs(d) <= 5);
        return near && ai_seam_racer_position(m_FSMIndex) < player_info.race_position ? 1 : 0;
    }
    if (m_CharacterFlags & 16) {
        const int waypoint = valid_object(m_ObjectIndex) ? main_objects[m_ObjectIndex].m_waypoint : -1;
        // Holds as long as the player's waypoint is the one that either of these two links gives
        // from the racer's own waypoint.
        for (int kind : {7, 6}) {
            const int beside = waypoint >= 0 ? get_waypoint_successor(waypoint, kind) : -1;
            if (beside >= 0 && valid_object(player) && main_objects[player].m_waypoint == beside)
                return 1;
        }
        return 0;
    }
    if (m_CharacterFlags & 32) {
        const int d = std::abs(signed_chunk_difference(chunk_of(m_TargetObject), chunk_of(m_ObjectIndex)));
        const int angle = angle_to(m_ObjectIndex, position_of(m_TargetObject));
        const bool side = (angle >= 513 && angle <= 1535) || (angle >= 2561 && angle <= 3583);
        // A target at 32 m/s and one chunk away keeps the action going, though starting it needs
        // more than 35 on the same chunk.
        return speed_of(m_TargetObject) >= 30 && d <= 1 && side ? 1 : 0;
    }
    return 0;
}

// Uses m_ObjectIndex to carry the answer: it is emptied, and the search puts the cop's own car
// back when it finds a target. If it did not, the car is restored here, or the agent would be left
// without one. The field is written directly, so this method leaves the car's m_ai_index alone.
int CAIObject::NewTargetFound()
{
    const int own = m_OwnObject;
    m_ObjectIndex = -1;
    cop_look_for_target(own);
    if (m_ObjectIndex == own)
        return 1;
    m_ObjectIndex = own;
    return 0;
}

int CAIObject::DistanceTooBig()
{
    const int d = std::abs(signed_chunk_difference(chunk_of(m_ObjectIndex), chunk_of(m_TargetObject)));
    return d > get_give_up_chunk_distance() ? 1 : 0;
}

int CAIObject::TargetIsFarEnough()
{
    // Fails only when the target is more than 3 chunks behind: with the cop on chunk 13, a target
    // on 10 passes and one on 9 does not.
    return signed_chunk_difference(chunk_of(m_TargetObject), chunk_of(m_ObjectIndex)) >= -3 ? 1 : 0;
}

int CAIObject::GotSpeedOfTarget()
{
    return TargetIsFarEnough() && speed_of(m_ObjectIndex) >= speed_of(m_TargetObject) ? 1 : 0;
}

int CAIObject::IsCopStuck()
{
    if (!IsCop())
        fatal_error("%s(%d) : FSM object index (%d) does not belong to a cop", __FILE__, __LINE__, m_FSMIndex);
    // The slowdown factor stretches the wait: at 1.0 it ends after 2 seconds, at 0.8 after 2.5. If
    // the target is slow by then, the cop does not count as stuck and the wait begins again.
    if (GetSlowdownFactor() * m_StateTimer > 2) {
        if (speed_of(m_TargetObject) > 20)
            return 1;
        m_StateTimer = 0;
    }
    return 0;
}

int CAIObject::IsTotalLoss()
{
    // The same limit of 1100 marks a total loss for the player and the supercop below; the
    // supercop's damage comes from its own counter.
    return ai_seam_car_damage(m_ObjectIndex) >= 1100 ? 1 : 0;
}

int CAIObject::PenaltyBonusActive()
{
    return is_penalty_bonus_active() ? 1 : 0;
}

int CAIObject::PlayerOutOfView()
{
    return std::abs(signed_chunk_difference(chunk_of(m_ObjectIndex), chunk_of(player_info.object))) > 30 ? 1 : 0;
}

int CAIObject::TacticNoLongerValid()
{
    return GetTacticStageEntry() == -1 ? 1 : 0;
}

int CAIObject::TargetObjectStopped()
{
    if (!valid_object(m_TargetObject))
        return 0;
    const D3DVECTOR v = main_objects[m_TargetObject].m_velocity;
    const D3DVECTOR a = position_of(m_ObjectIndex);
    const D3DVECTOR b = position_of(m_TargetObject);
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    // Both sides are squared to spare the roots: the target must be slower than about 7 and within
    // about 158 units on the ground.
    return v.x * v.x + v.z * v.z < 50 && dx * dx + dz * dz < 25000 ? 1 : 0;
}

int CAIObject::Supercop_Cond_XToBehavior04()
{
    return m_SuperCopTargetGap == 0 && compare_target_lane(m_FSMIndex) != 0 && speed_of(m_TargetObject) >= 16 ? 1 : 0;
}

int CAIObject::Supercop_IsLastStageFinished()
{
    return m_SuperCopLastStageFinished != 0 ? 1 : 0;
}

int CAIObject::Supercop_IsPlayerTotalLoss()
{
    return ai_seam_car_damage(player_info.object) >= 1100 ? 1 : 0;
}

int CAIObject::Supercop_IsReadyToChase()
{
    return m_SuperCopStageKind == 2 && std::abs(m_SuperCopTargetGap) < 8 ? 1 : 0;
}

int CAIObject::Supercop_IsRolledOver()
{
    const c_3dobject* o = object3d_of(m_ObjectIndex);
    // _22 is the upward part of the car's up axis: 1 upright, 0 on its side, -1 on its roof. At
    // 0.2 the car is tilted about 78 degrees.
    return o != nullptr && o->world._22 <= 0.2f ? 1 : 0;
}

int CAIObject::Supercop_IsStuck()
{
    // Both times are needed, so a timer carried over from an earlier state cannot report a stuck
    // car just after the state has changed.
    return m_FSM != nullptr && m_FSM->GetTimeInState() > 5 && m_StateTimer > 5 ? 1 : 0;
}

int CAIObject::Supercop_IsTargetActive()
{
    return speed_of(m_SuperCopStageTarget) * 3.6f > 40 ? 1 : 0;
}

// The target must stay below 40 km/h and within 6 chunks for 3 seconds on end. A single call that
// finds it faster or farther starts the count again, and the time added assumes one call a frame.
int CAIObject::Supercop_IsTargetInactive()
{
    if (std::abs(m_SuperCopTargetGap) <= 6 && speed_of(m_SuperCopStageTarget) * 3.6f < 40) {
        m_SuperCopTargetSlowTime += ai_frame_time();
        return m_SuperCopTargetSlowTime >= 3 ? 1 : 0;
    }
    m_SuperCopTargetSlowTime = 0;
    return 0;
}

int CAIObject::Supercop_IsTooFarFromTarget()
{
    if (m_BehaviorIndex < 0 || !CAIManager::Exists() || m_BehaviorIndex >= CAIManager::Instance().GetBehaviorCount())
        fatal_error("%s(%d) : Invalid object index (%d)", __FILE__, __LINE__, m_BehaviorIndex);
    // The chase starts below 8 chunks and is too far above 10, and the gap between the two limits
    // keeps the supercop from switching back and forth.
    return std::abs(m_SuperCopTargetGap) > 10 ? 1 : 0;
}

int CAIObject::Supercop_IsTotalLoss()
{
    return m_SuperCopDamage >= 1100 ? 1 : 0;
}
