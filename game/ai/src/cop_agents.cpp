// The cops: the slots they take around their target, their state handlers and tactic
// stages, and their cars' per-frame handler; see agents.hpp and cop_agents.hpp.
#include "game/ai/cop_agents.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/frame_sections.hpp"
#include "engine/obj_main.hpp"
#include "engine/road_records.hpp"
#include "game/ai/agents.hpp"
#include "game/ai/ai_assert.hpp"
#include "game/ai/ai_common.hpp"
#include "game/ai/ai_manager.hpp"
#include "game/ai/ai_object.hpp"
#include "game/ai/ai_seams.hpp"
#include "game/ai/car_control.hpp"
#include "game/ai/car_view.hpp"
#include "game/ai/cop_tactics.hpp"
#include "game/ai/fsm.hpp"
#include "game/ai/race_events.hpp"
#include "game/ai/racer_agents.hpp"
#include "game/ai/traffic.hpp"
#include "game/ai/waypoints.hpp"
#include "game/cars/car_damage.hpp"
#include "game/cars/car_dynamics.hpp"
#include "game/cars/car_subobjects.hpp"
#include "game/cars/reposition.hpp"
#include "game/cars/stand_in_sound.hpp"
#include "game/race/paths.hpp"
#include "game/race/player_info.hpp"
#include "game/race/race_setup.hpp"
#include "game/race/racer_freeze.hpp"
#include "game/race/stand_in_sound.hpp"
#include "physics/kit_ops.hpp"
#include "physics/vehicle.hpp"
#include "plat/rand.hpp"
#include "quorsupport/debuglog.hpp"
#include "shared/settings.hpp"
#include "traffic_speed.hpp"
#include "vezaroz/gfx.hpp"

namespace {

constexpr const char* kCopsIni = "COPS.INI";
constexpr int kCopTextFocus = 1;
constexpr int kCopRadioGiveUp = 2;
constexpr int kCopPerson = 8;
constexpr int kCopMegaphoneEvent = 7;
// Slower than this (metres a second) a police car at its path's end stands: it brakes while
// it goes faster.
constexpr float kPathEndAtRest = 0.5f;
// Further than this many chunks behind its target a cop drives along the road, whatever its
// stage's window: the goal point steering lines the car up with the target's heading, and
// with the target that far ahead round a bend that line lies beside the road (a cop five
// chunks behind a racer headed across the land for it and drove off the land's edge).
constexpr int kGoalChunksBehind = 2;
// The longest a police car stands at its path's end while the player races (seconds): then it
// drives on as traffic.
constexpr float kPathEndStand = 10.0f;

// The slot offsets of the local cops and of every other kind, read once per run.
struct CopOffsets {
    bool read = false;
    D3DVECTOR local[8];
    D3DVECTOR euro[8];
};
CopOffsets g_CopOffsets;

// The player's car has one occupation record of its own.
CAIRelativePositions g_PlayerOccupation;

void read_cop_offsets(const char* section, D3DVECTOR (&slots)[8])
{
    CQuorSettings inFront("inFront", section, 60.0f, kCopsIni);
    CQuorSettings behind("behind", section, 60.0f, kCopsIni);
    CQuorSettings side("side", section, 35.0f, kCopsIni);
    const float F = inFront.GetFloat();
    const float B = behind.GetFloat();
    const float S = side.GetFloat();
    const D3DVECTOR table[8] = {{0, 0, F},  {S, 0, F},   {S, 0, 0},  {S, 0, -B},
                                {0, 0, -B}, {-S, 0, -B}, {-S, 0, 0}, {-S, 0, F}};
    for (int i = 0; i < 8; ++i)
        slots[i] = table[i];
}

// Object axes to world axes (the rows of the matrix are the object's axes), and back.
D3DVECTOR cop_to_world(const D3DMATRIX& m, const D3DVECTOR& v)
{
    return {v.x * m._11 + v.y * m._21 + v.z * m._31, v.x * m._12 + v.y * m._22 + v.z * m._32,
            v.x * m._13 + v.y * m._23 + v.z * m._33};
}

D3DVECTOR cop_to_object(const D3DMATRIX& m, const D3DVECTOR& v)
{
    return {v.x * m._11 + v.y * m._12 + v.z * m._13, v.x * m._21 + v.y * m._22 + v.z * m._23,
            v.x * m._31 + v.y * m._32 + v.z * m._33};
}

float cop_length(const D3DVECTOR& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

D3DVECTOR cop_minus(const D3DVECTOR& a, const D3DVECTOR& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

D3DVECTOR cop_scaled(const D3DVECTOR& v, float s)
{
    return {v.x * s, v.y * s, v.z * s};
}

} // namespace

// v -= v x factor x frame time for the car's velocity x and z and its yaw rate: on the
// stored values and on the car's body, from whose motion the object loop takes the stored
// values again each frame (damped on its record alone, a car standing on a slope rolls away).
void damp_cop_motion(int object, float factor)
{
    if (!ai_valid_object(object))
        return;
    c_obj_main& o = main_objects[object];
    const float k = factor * ai_frame_time();
    o.m_velocity.x -= o.m_velocity.x * k;
    o.m_velocity.z -= o.m_velocity.z * k;
    o.m_angular_speed.y -= o.m_angular_speed.y * k;
    slow_traffic_body(object, factor, ai_frame_time());
}

namespace {

void run_cop_dynamics(CAIObject& cop)
{
    if (ai_valid_object(cop.m_ObjectIndex))
        drive_car_controls(cop.m_ObjectIndex, cop.m_Controls);
}

CAIObject* cop_target_agent(int object)
{
    const int e = CAIManager::Exists() ? CAIManager::GetFSMIndex(object) : -1;
    return e >= 0 ? CAIManager::Instance().GetObject(e) : nullptr;
}

// The pace of a path a police car takes: its length over its running time (ms), in metres
// (ten units) a second.
float path_pace(const path_info& path)
{
    if (path.time <= 0)
        return 0;
    double length = 0;
    for (int i = 1; i < path.point_count && i < kMaxPathPoints; ++i) {
        const D3DVECTOR& a = path.points[i - 1].position;
        const D3DVECTOR& b = path.points[i].position;
        length += cop_length(cop_minus(b, a));
    }
    return static_cast<float>(length / 10.0 / (path.time * 0.001));
}

} // namespace

// ---- the cop classes ----

AI_LocalCop::AI_LocalCop() : CAICop("AI_LocalCop")
{
    SetCopTactics(&local_cop_tactics());
}

AI_EuroCop::AI_EuroCop() : CAICop("AI_EuroCop")
{
    SetCopTactics(&euro_cop_tactics());
}

// The agents go with the manager, whose other agents' records go with it: only a slot
// around the player's car is left to give back.
CAICop::~CAICop()
{
    if (m_SlotTarget >= 0 && m_SlotTarget == player_info.object)
        g_PlayerOccupation.Release(m_Slot);
}

D3DVECTOR CAICop::GetRelativePosition(int slot) const
{
    if (!g_CopOffsets.read) {
        read_cop_offsets("LocalCop Offsets", g_CopOffsets.local);
        read_cop_offsets("EuroCop Offsets", g_CopOffsets.euro);
        g_CopOffsets.read = true;
    }
    if (slot < 0 || slot > 7)
        return {0, 0, 0};
    return m_AgentKind == AI_KIND_LOCALCOP ? g_CopOffsets.local[slot] : g_CopOffsets.euro[slot];
}

CAIRelativePositions& CAICop::GetOccupation(int a_ObjectIndex)
{
    AI_ASSERT(a_ObjectIndex >= 0, "a_ObjectIndex >= 0", "Can not get occupation of invalid object index");
    if (a_ObjectIndex >= 0 && a_ObjectIndex == player_info.object)
        return g_PlayerOccupation;
    return CAIManager::Instance().GetObject(CAIManager::GetFSMIndex(a_ObjectIndex))->m_RelativePositions;
}

void CAICop::ReleaseSlot()
{
    // While the object table is gone (the race is over) no record is left to give it to.
    if (m_SlotTarget >= 0 && m_Slot != -1 && main_objects.status() != 0 &&
        (m_SlotTarget == player_info.object || CAIManager::GetFSMIndex(m_SlotTarget) >= 0))
        GetOccupation(m_SlotTarget).Release(m_Slot);
    m_Slot = -1;
    m_SlotTarget = -1;
    m_SlotStage = -1;
}

D3DVECTOR CAICop::TargetFrameOffset() const
{
    const c_3dobject* t = ai_object3d(m_TargetObject);
    if (t == nullptr)
        return {0, 0, 0};
    return cop_to_object(t->world, cop_minus(ai_car_position(m_ObjectIndex), t->position));
}

int CAICop::BesideSlot() const
{
    const D3DVECTOR t = ai_car_position(m_TargetObject);
    const D3DVECTOR c = ai_car_position(m_ObjectIndex);
    const D3DVECTOR f = ai_car_forward(m_TargetObject);
    return (t.z - c.z) * f.x > (t.x - c.x) * f.z ? 2 : 6;
}

void CAICop::DriveAlongRoad()
{
    const int w = g_LaneChoices[choose_agent_lane(m_FSMIndex)].waypoint;
    if (w >= 0 && g_driver_map.status() != 0 && w < g_driver_map.size()) {
        const D3DVECTOR p = g_driver_map[w].m_position;
        DriveToPosition(m_FSMIndex, w, p.x, p.y, p.z);
    }
}

void CAICop::DriveToSlot(int preferredSlot, float scale, float speedFactor, int minChunk, int maxChunk)
{
    const int stage = GetTacticStageEntry();
    if (m_SlotTarget != m_TargetObject || m_SlotStage != stage) {
        ReleaseSlot();
        m_SlotTarget = m_TargetObject;
        m_SlotStage = stage;
        if (m_TargetObject >= 0) {
            CAIRelativePositions& record = GetOccupation(m_TargetObject);
            m_Slot = record.FindFree(preferredSlot);
            if (m_Slot != -1)
                record.Occupy(m_Slot);
        }
    }
    const c_3dobject* target = ai_object3d(m_TargetObject);
    // Without a slot (all eight taken) the cop follows the road by the chunk window alone.
    const bool slot = m_Slot != -1 && target != nullptr;
    D3DVECTOR O{0, 0, 0};
    if (slot) {
        O = GetRelativePosition(m_Slot);
        CAIRelativePositions& record = GetOccupation(m_TargetObject);
        if (cop_length(cop_minus(TargetFrameOffset(), O)) <= cop_length(O))
            record.SetReached(m_Slot);
        else
            record.ClearReached(m_Slot);
    }
    const int d = signed_chunk_difference(ai_chunk_of(m_ObjectIndex), ai_chunk_of(m_TargetObject));
    if (d > maxChunk) {
        m_Controls.SetBrake(0);
        m_Controls.SetGas(0);
        m_Controls.SetSteer(0);
    } else if (slot && d >= std::max(minChunk, -kGoalChunksBehind)) {
        const D3DVECTOR offset = cop_to_world(target->world, cop_scaled(O, scale));
        const D3DVECTOR G{target->position.x + offset.x, target->position.y + offset.y, target->position.z + offset.z};
        const float v = ai_forward_speed(m_TargetObject);
        DriveToPoint(G, ai_car_forward(m_TargetObject), v, v * speedFactor);
    } else {
        DriveAlongRoad();
    }
    m_Controls.SetHandbrake(false);
    if (ai_debug_on()) {
        DrawCarControls(m_Controls, m_ObjectIndex);
        print_text(kCopTextFocus, 8, 80, "steer = %6.3f", static_cast<double>(m_Controls.m_Steer));
        print_text(kCopTextFocus, 8, 96, "brake = %6.3f", static_cast<double>(m_Controls.m_Brake));
        print_text(kCopTextFocus, 8, 112, "gas   = %6.3f", static_cast<double>(m_Controls.m_Gas));
    }
    UpdateCarControls(m_FSMIndex);
}

// ---- tactic stages ----

void CAICop::EndStageFrame()
{
    m_StageTimer += ai_frame_time();
}

void CAICop::StageFront()
{
    m_TargetRelation = compare_target_lane(m_FSMIndex);
    DriveToSlot(0, 1.0f, 1.0f, 0, 2);
    EndStageFrame();
}

void CAICop::StageBeside()
{
    m_TargetRelation = compare_target_lane(m_FSMIndex);
    DriveToSlot(BesideSlot(), 1.0f, 1.0f, -10, 10);
    EndStageFrame();
}

void CAICop::StageMegaphone()
{
    m_TargetRelation = compare_target_lane(m_FSMIndex);
    DriveToSlot(BesideSlot(), 1.0f, 1.0f, -10, 10);
    if (m_TargetObject == player_info.object)
        seam_voices_say(kCopPerson, kCopMegaphoneEvent);
    EndStageFrame();
}

void CAICop::StageInto()
{
    m_TargetRelation = compare_target_lane(m_FSMIndex);
    DriveToSlot(4, 0.0f, 1.0f, -10, 10);
    EndStageFrame();
}

void CAICop::StagePushing()
{
    m_TargetRelation = compare_target_lane(m_FSMIndex);
    DriveToSlot(4, 0.5f, 1.2f, -5, 0);
    EndStageFrame();
}

void CAICop::StageCutoff()
{
    m_TargetRelation = compare_target_lane(m_FSMIndex);
    DriveToSlot(TargetFrameOffset().x >= 0 ? 3 : 5, 1.0f, 0.8f, 0, 5);
    EndStageFrame();
}

void CAICop::StageFishbone()
{
    m_TargetRelation = compare_target_lane(m_FSMIndex);
    DriveToSlot(TargetFrameOffset().x >= 0 ? 3 : 5, 1.0f, 1.2f, -5, 0);
    EndStageFrame();
}

void CAICop::StageBoxing()
{
    m_TargetRelation = compare_target_lane(m_FSMIndex);
    int preferred = m_Slot;
    if (m_SlotStage != TS_BOXING || m_SlotTarget != m_TargetObject) {
        const CAIRelativePositions& record = GetOccupation(m_TargetObject);
        if (!record.IsTaken(0))
            preferred = 0;
        else if (!record.IsTaken(4))
            preferred = 4;
        else
            preferred = TargetFrameOffset().x > 0 ? 2 : 6;
    }
    DriveToSlot(preferred < 0 ? 0 : preferred, 1.0f, 1.0f, -10, 10);
    const CAIRelativePositions& record = GetOccupation(m_TargetObject);
    int inPlace = 0;
    for (int s = 0; s < 8; ++s)
        if (record.IsTaken(s) && record.IsReached(s))
            ++inPlace;
    if (inPlace >= 3) {
        // The box is closed: the stage ends this frame.
        const CopTacticStage* entry =
            GetCopTactics() != nullptr ? &GetCopTactics()->GetEntry(m_TacticIndex, m_TacticStage) : nullptr;
        m_StageTimer = static_cast<float>(entry != nullptr ? entry->seconds : 0) + 1.0f;
    } else if (inPlace == 0) {
        // Nobody in place yet: the stage's clock is held.
        m_StageTimer = 10.0f;
    }
    EndStageFrame();
}

void CAICop::StageBoxingPush()
{
    m_TargetRelation = compare_target_lane(m_FSMIndex);
    float scale = 1.0f;
    float speed = 1.0f;
    switch (m_Slot) {
    case 0:
        scale = 0.7f;
        speed = 0.7f;
        break;
    case 2:
    case 6:
        scale = 0.5f;
        break;
    case 4:
        scale = 0.8f;
        break;
    default:
        if (ai_debug_on())
            write_debug_log("too many relative positions occupied around target\n");
        break;
    }
    DriveToSlot(m_Slot < 0 ? 0 : m_Slot, scale, speed, -10, 10);
    EndStageFrame();
}

void CAICop::StageHandbrake()
{
    m_TargetRelation = compare_target_lane(m_FSMIndex);
    const float dt = ai_frame_time();
    const D3DVECTOR H{0, 0, 70};
    if (!m_Controls.m_Handbrake) {
        const D3DVECTOR L = TargetFrameOffset();
        const D3DVECTOR Vc = cop_scaled(ai_car_forward(m_ObjectIndex), ai_forward_speed(m_ObjectIndex));
        const D3DVECTOR Vt = cop_scaled(ai_car_forward(m_TargetObject), ai_forward_speed(m_TargetObject));
        if (cop_length(cop_minus(H, L)) < 20 && cop_length(cop_minus(Vc, Vt)) < 10) {
            m_Controls.SetHandbrake(true);
            m_Controls.SetGas(100);
            m_Controls.SetBrake(0);
            m_Controls.SetSteer(-100 * 0.4f);
            run_cop_dynamics(*this);
        } else {
            // Until the turn can begin the cop drives to the place in front of the target, as
            // in the FRONT stage: a cop that kept its last inputs drove on blind, off the road
            // and off the land once the target had got away.
            DriveToSlot(0, 1.0f, 1.0f, 0, 2);
        }
    } else if (cop_length(cop_minus(ai_car_position(m_ObjectIndex), ai_car_position(m_TargetObject))) < 100) {
        m_Controls.SetHandbrake(true);
        m_Controls.SetBrake(0);
        m_Controls.AddGas(-400 * dt);
        m_Controls.AddSteer(200 * dt);
        run_cop_dynamics(*this);
    } else {
        m_Controls.SetHandbrake(false);
    }
    EndStageFrame();
}

// ---- state handlers ----

void CAICop::HandleStateFollowTactic()
{
    const CAICopTactics* tactics = GetCopTactics();
    const CopTacticStage entry =
        tactics != nullptr ? tactics->GetEntry(m_TacticIndex, m_TacticStage) : CopTacticStage{};
    if (entry.stage == TS_NO_STAGE)
        return;
    switch (entry.stage) {
    case TS_BESIDE:
        StageBeside();
        break;
    case TS_INTO:
        StageInto();
        break;
    case TS_MEGAPHONE:
        StageMegaphone();
        break;
    case TS_HANDBRAKE:
        StageHandbrake();
        break;
    case TS_FRONT:
        StageFront();
        break;
    case TS_PUSHING:
        StagePushing();
        break;
    case TS_CUTOFF:
        StageCutoff();
        break;
    case TS_FISHBONE:
        StageFishbone();
        break;
    case TS_BOXING:
        StageBoxing();
        break;
    case TS_BOXINGPUSH:
        StageBoxingPush();
        break;
    default:
        fatal_error("%s:%d Unknown tactic stage %d", __FILE__, __LINE__, entry.stage);
    }
    if (static_cast<float>(entry.seconds) < m_StageTimer) {
        ++m_TacticStage;
        m_StageTimer = 0;
        if (GetTacticStageEntry() == TS_NO_STAGE)
            ReleaseSlot();
        m_Controls.SetHandbrake(false);
    }
    m_StateTimer += ai_frame_time();
}

void CAICop::HandleStateSpeedUp()
{
    DriveAlongRoad();
    UpdateCarControls(m_FSMIndex);
    m_StateTimer += ai_frame_time();
}

// A cop driving on as traffic goes no faster than this (m/s).
constexpr float kTrafficSpeed = 16.0f;

void CAICop::HandleStateActLikeTraffic()
{
    const int car = m_ObjectIndex;
    RealObject* body = ai_valid_object(car) ? main_objects[car].m_physics : nullptr;
    if (PlayerOutOfView() != 0) {
        // Far from the player the car stands still outside the simulation.
        if (!m_OutOfSimulation && body != nullptr)
            kit_switch_simulation(*body, false);
        m_OutOfSimulation = true;
        return;
    }
    if (m_OutOfSimulation) {
        if (body != nullptr) {
            kit_switch_simulation(*body, true);
            kit_activate(*body);
        }
        m_OutOfSimulation = false;
        reposition_on_road(car, ai_chunk_of(car), 0);
    }
    if (ai_valid_object(car))
        main_objects[car].m_ai_flag = 0;
    // No turbo a chase left on: it would hold the gas full.
    m_Controls.SetHandbrake(false);
    m_Controls.SetTurbo(false);
    // A car standing in its lane, with a lane beside clear past it (or, once the player's race
    // is over, room beside it in its own lane): it pulls out round it as a traffic car does,
    // backing up first when it stands too close to turn out. (It stood behind a racer held
    // after its finish to the end of the wait.)
    game_ai_detail::TrafficPass pass;
    if (ai_valid_object(car) && game_ai_detail::find_traffic_pass(car, &pass)) {
        const D3DVECTOR to = game_ai_detail::traffic_pass_target(car, pass);
        SteerToPosition(m_FSMIndex, to.x, to.y, to.z);
        if (game_ai_detail::backs_up_to_pass(car, pass)) {
            // Backing up, the wheels turned away from the lane beside swing its nose towards it.
            m_Controls.SetSteer(-m_Controls.m_Steer);
            SetCarSpeed(m_FSMIndex, -game_ai_detail::kBackUpSpeed);
        } else {
            SetCarSpeed(m_FSMIndex, std::min(kTrafficSpeed, game_ai_detail::room_passing(car, pass)));
        }
        UpdateCarControls(m_FSMIndex);
        if (body != nullptr)
            kit_activate(*body);
        m_StateTimer += ai_frame_time();
        return;
    }
    DriveAlongRoad();
    if (ai_forward_speed(car) > kTrafficSpeed) {
        m_Controls.SetGas(0);
        m_Controls.AddBrake(200 * ai_frame_time());
    }
    // As a traffic car does, it keeps its room to the car ahead in its lane and stands behind
    // one that stands: out of a chase that ended at the player's finish it drove on into the
    // player's car standing past the line and pushed it along the road.
    const float room = game_ai_detail::room_behind_car_ahead(car, -1);
    if (ai_valid_object(car) && ai_forward_speed(car) > room)
        SetCarSpeed(m_FSMIndex, room);
    if (ai_valid_object(car) && room <= 0.0f) {
        m_Controls.SetGas(0);
        m_Controls.SetSteer(0);
    }
    UpdateCarControls(m_FSMIndex);
    if (ai_valid_object(car) && !game_ai_detail::stand_behind_car_ahead(car, room) && body != nullptr &&
        m_Controls.m_Gas > 0.0f)
        kit_activate(*body);
    m_StateTimer += ai_frame_time();
}

void CAICop::HandleStateGiveUp()
{
    seam_cop_radio_queue_event(kCopRadioGiveUp, -1);
    UpdateCarControls(m_FSMIndex);
    m_StateTimer += ai_frame_time();
}

void CAICop::HandleStateFollowPath()
{
    const int car = m_ObjectIndex;
    if (!ai_valid_object(car))
        return;
    const path_info& path = g_paths[check_path_index(m_PathIndex)];
    D3DVECTOR aim;
    if (AimAlongPath(aim)) {
        SetCarSpeed(m_FSMIndex, path_pace(path));
        SteerToPosition(m_FSMIndex, aim.x, aim.y, aim.z);
        m_Controls.SetHandbrake(false);
        m_Controls.SetTurbo(false);
        UpdateCarControls(m_FSMIndex);
        if (path_siren_due(car, m_PathState.pathPoint < std::min(path.point_count, kMaxPathPoints), m_PathStandTime))
            ai_seam_handle_object_sound(car, 1);
        else
            ai_seam_stop_object_sound(car);
        return;
    }
    // At its end it stands in the lane it drove onto: while the player races, it drives on as
    // traffic once it has stood there kPathEndStand s (standing there until the player was far
    // away, it held a slow player's car behind it for minutes).
    if (!ai_player_race_over()) {
        m_PathStandTime = std::fabs(ai_forward_speed(car)) < 1.0f ? m_PathStandTime + ai_frame_time() : 0.0f;
        if (m_PathStandTime >= kPathEndStand) {
            ChangeState(ACT_LIKE_TRAFFIC);
            return;
        }
    }
    // Braking while it rolls, nothing once it stands (a brake held at rest would back the car
    // up). A plain body, which slides without friction, is slowed on its body as a traffic car
    // at a red light is.
    m_Controls.SetSteer(0);
    m_Controls.SetGas(0);
    m_Controls.SetBrake(ai_forward_speed(car) > kPathEndAtRest ? 100.0f : 0.0f);
    UpdateCarControls(m_FSMIndex);
    if (dynamic_cast<VehicleObject*>(main_objects[car].m_physics) == nullptr)
        slow_traffic_body(car, 3.0f, ai_frame_time());
    // Once the player's race is over it stays here for good: standing, it is held where it
    // stands, as a finished racer is (merely slowed, it rolled back down a slope into the car
    // that had stopped behind it).
    if (ai_player_race_over())
        hold_standing_car(car, kPathEndAtRest);
}

void CAICop::HandleStateCopWait()
{
    m_Controls.SetBrake(0);
    m_Controls.SetGas(0);
    m_Controls.SetSteer(0);
    m_Controls.SetTurbo(false);
    run_cop_dynamics(*this);
}

void CAICop::HandleStateTotalLoss()
{
    HandleStateCopWait();
}

void CAICop::HandleStateFinished()
{
    m_Controls.SetTurbo(false);
    HandleStateHandbrakeTurn();
}

void CAICop::HandleStateHandbrakeTurn()
{
    m_Controls.SetHandbrake(true);
    m_Controls.AddSteer(75 * ai_frame_time());
    m_Controls.SetGas(0);
    m_Controls.SetBrake(0);
    run_cop_dynamics(*this);
}

void CAICop::HandleStateBreakFree()
{
    const float dt = ai_frame_time();
    if (m_StateTimer < 2.0f) {
        m_Controls.AddBrake(100 * dt);
        if (ai_forward_speed(m_ObjectIndex) < 2.0f)
            m_SlowTime += dt;
    } else {
        m_Controls.SetGas(0);
        m_Controls.SetSteer(static_cast<float>(20 - plat::crt_rand() % 40));
        m_SlowTime = 0;
        m_StateTimer = -3.0f;
    }
    UpdateCarControls(m_FSMIndex);
}

void CAICop::HandleStateRoadblock()
{
    damp_cop_motion(m_ObjectIndex, 5.0f);
    const int d = signed_chunk_difference(ai_chunk_of(m_ObjectIndex), ai_chunk_of(player_info.object));
    if (d < -g_RaceInfo.visible_chunks) {
        const int car = m_ObjectIndex;
        release_cop(m_FSMIndex);
        if (ai_valid_object(car))
            main_objects[car].m_active = 0;
    }
}

void CAICop::HandleStateKillCop()
{
    const int car = m_ObjectIndex;
    // A car taken out of the simulation while acting like traffic goes back in: a police
    // path car is put on its path again in a later lap, and the agent's flag is its next
    // car's.
    if (m_OutOfSimulation && ai_valid_object(car) && main_objects[car].m_physics != nullptr)
        kit_switch_simulation(*main_objects[car].m_physics, true);
    m_OutOfSimulation = false;
    if (ai_valid_object(car)) {
        main_objects[car].m_active = 0;
        car_damage_manager().SetDamagedPartsActive(car, 0);
    }
    if (m_TargetObject >= 0 && m_TargetObject == player_info.object) {
        player_info.cop_timer = 1.0f;
    } else {
        CAIObject* target = cop_target_agent(m_TargetObject);
        if (target == nullptr)
            fatal_error("%s:%d Target object is not a racer", __FILE__, __LINE__);
        target->m_CopChanceTime = 1.0f;
    }
    release_cop(m_FSMIndex);
}

// ---- the cop car's frame ----

int handle_local_cop(int object)
{
    const FrameSectionScope timing(kFrameSectionAi);
    if (!ai_valid_object(object))
        return 0;
    main_objects[object].m_flags |= 2;
    const int e = CAIManager::Exists() ? CAIManager::GetFSMIndex(object) : -1;
    const bool frozen = is_racer_freeze_by_key();
    if (e < 0) {
        if (!frozen)
            cop_look_for_target(object);
        // The parked car stands: its record and its body are damped.
        damp_object_motion(object);
        slow_traffic_body(object, 10.0f, ai_frame_time());
        update_cop_lights(object, 0);
    } else if (!frozen) {
        CAIObject& a = *CAIManager::Instance().GetObject(e);
        correct_spin(a, object, "A cop has been corrected.\n");
        handle_ai_agent(e);
        const CAIFiniteStateMachine* fsm = a.GetFSM();
        const bool traffic = fsm != nullptr && fsm->GetCurrentState() == ACT_LIKE_TRAFFIC;
        update_cop_lights(object, traffic ? 0 : 1);
    } else {
        damp_cop_motion(object, 5.0f);
    }
    update_car_subobjects(object, 0);
    return 0;
}

// ---- the siren of a police car on its path ----

bool path_siren_due(int object, bool driving, float& stand_time)
{
    if (std::abs(ai_forward_speed(object)) < 1.0f)
        stand_time += ai_frame_time();
    else
        stand_time = 0;
    return driving && stand_time < kPathSirenStand && !ai_car_rolled_over(object) && !ai_player_race_over();
}

// ---- lookups ----

int find_local_cop_object(int object)
{
    if (!CAIManager::Exists())
        return -1;
    for (int e = AI_FIRST_LOCALCOP; e < AI_FIRST_EUROCOP; ++e) {
        const CAIObject* a = CAIManager::Instance().GetObject(e);
        if (a->GetObjectIndex() >= 0 && a->m_TargetObject == object)
            return a->GetObjectIndex();
    }
    return -1;
}

bool find_waypoint_lane(int chunk, int waypoint, int* lane, int* count)
{
    if (chunk < 0 || chunk >= g_road.chunk_count())
        return false;
    const c_chunk& c = g_road.chunk(chunk);
    const auto look = [&](const int* list, int n) {
        n = std::min(n, kMaxLaneWaypoints);
        for (int i = 0; i < n; ++i) {
            if (list[i] != waypoint)
                continue;
            if (lane != nullptr)
                *lane = i;
            if (count != nullptr)
                *count = n;
            return true;
        }
        return false;
    };
    return look(c.m_left_waypoints, c.m_left_count) || look(c.m_right_waypoints, c.m_right_count);
}

float longitudinal_offset(int a, int b)
{
    const D3DVECTOR d = cop_minus(ai_car_position(a), ai_car_position(b));
    const D3DVECTOR f = ai_car_forward(b);
    const float n = cop_length(f);
    if (n <= 0)
        return 0;
    return (d.x * f.x + d.y * f.y + d.z * f.z) / n;
}

void reset_cop_settings_for_tests()
{
    g_CopOffsets = CopOffsets();
    g_PlayerOccupation = CAIRelativePositions();
    reset_give_up_chunk_distance_for_tests();
}
