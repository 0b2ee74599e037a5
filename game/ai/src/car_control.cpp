#include "game/ai/car_control.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "game/ai/ai_common.hpp"
#include "game/ai/ai_manager.hpp"
#include "game/ai/ai_object.hpp"
#include "game/ai/ai_seams.hpp"
#include "game/ai/car_view.hpp"
#include "game/ai/curve_data.hpp"
#include "game/ai/traffic.hpp"
#include "game/ai/waypoints.hpp"
#include "game/cars/car_dynamics.hpp"
#include "game/cars/reposition.hpp"
#include "game/cars/scripted_driver.hpp"
#include "game/race/cameras.hpp"
#include "game/race/race_setup.hpp"
#include "game/race/vehicle_data.hpp"
#include "physics/vehicle.hpp"
#include "plat/clock.hpp"
#include "quorsupport/debuglog.hpp"
#include "shared/settings.hpp"
#include "vezaroz/gfx.hpp"

namespace {

constexpr double kControlPi = 3.14159265358979323846;
constexpr int kDebugTextFocus = 1;
// A car reverses to a point behind it at most this fast (m/s): its brake, held while it
// rolls backwards, drives it backwards, and at full power it ran off the road.
constexpr float kReverseSpeed = 5.0f;
// A racer whose point has stayed behind it this long (s) has been turned round (by a hit)
// and is put back on the road facing its way; reversing, it would never go on.
constexpr float kTurnedRoundTime = 3.0f;
// How many seconds of the closing speed a racer keeps to a slower car ahead (on top of the
// standing gap) before it takes that car's speed.
constexpr float kClosingSeconds = 1.0f;
// The least speed (m/s) of a car ahead that a racer follows.
constexpr float kFollowedSpeed = 5.0f;
// How much slower than a car ahead (km/h) a racer closer than the standing gap goes, for each
// game unit it is short of that gap (the scripted driver's rate).
constexpr float kDropBackKmhPerUnit = 0.2f;
constexpr const char* kCurveDataFile = "curvedata.ini";

bool g_BrakeForceFactorRead = false;
float g_BrakeForceFactor = 0.0f;
std::uint32_t g_LastTurboTick = 0;

CAIObject& agent_of(int agent)
{
    CAIObject* a = CAIManager::Instance().GetObject(agent);
    if (a == nullptr)
        fatal_error("Invalid object index (%d)", agent);
    return *a;
}

int car_class(const CAIObject& a)
{
    const int c = g_VehicleDataList.GetVehicle(a.m_VehicleIndex).m_AICarClass;
    return c >= 0 && c < AI_NUM_CAR_CLASSES ? c : 0;
}

bool followed_by_camera(int object)
{
    return object >= 0 && object == g_camera_object;
}

// Steering from an angle: the angle over the steer factor, within full lock. A factor that
// is not above 0 gives full lock towards the point (none for a zero angle).
float steer_from_angle(int angle)
{
    const float factor = g_AIDifficulty.steer_factor;
    if (factor <= 0.0f)
        return angle == 0 ? 0.0f : (angle > 0 ? 100.0f : -100.0f);
    return std::clamp(static_cast<float>(angle) / factor, -100.0f, 100.0f);
}

// A racer closing in on a slower car ahead in the lane it drives in takes that car's speed
// once the gap between them is down to what a standing gap and a second of the closing speed
// need: it passes it in another lane when the lane choice finds one free, and does not run
// into it while it gets there or when there is none (an exit's traffic car slowing down in
// front of it). Closer than the standing gap (up against the car's tail, or alongside it with
// the car's reference point a little ahead: its gap is then below nought) the racer drops
// back, slower than that car by kDropBackKmhPerUnit for each unit short of the standing gap
// (but not below kFollowedSpeed: a police car pulling in ahead from its parking place held
// the racer to a crawl in front of it); at the car's own speed it stayed pressed against it
// for good, its tail or its side. A car ahead slower than kFollowedSpeed is not followed: one
// that stands (a traffic car waiting for the racer to pass) would hold the racer for good.
float racer_follow_speed(const CAIObject& a, float t, float v)
{
    const c_obj_main& o = main_objects[a.m_ObjectIndex];
    const int lane = lane_of_waypoint(o.m_chunk, o.m_waypoint);
    float gap = 0.0f, other_kmh = 0.0f;
    if (lane < 0 || o.m_physics == nullptr ||
        !scripted_car_ahead(a.m_ObjectIndex, lane, o.m_side == 0 ? 0 : 1, gap, other_kmh))
        return t;
    const float other = other_kmh / 3.6f;
    if (other < kFollowedSpeed)
        return t;
    // A metre is ten game units.
    const float closing = std::max(v - other, 0.0f);
    if (gap > kScriptedStandingGap + closing * kClosingSeconds * 10.0f)
        return t;
    const float short_of = std::max(kScriptedStandingGap - gap, 0.0f);
    return std::min(t, std::max(other - short_of * kDropBackKmhPerUnit / 3.6f, kFollowedSpeed));
}

} // namespace

// ---- car-class forces ----

CAICarClassForces::CAICarClassForces()
{
    for (int c = 0; c < 5; ++c) {
        m_BrakeForce[c] = 150.0f;
        m_GasForce[c] = 110.0f;
    }
}

void CAICarClassForces::Init()
{
    for (int c = 0; c < 5; ++c) {
        CQuorSettings brake("brakeforce", ai_car_class_name(c), 150.0f, kCurveDataFile);
        CQuorSettings gas("gasforce", ai_car_class_name(c), 110.0f, kCurveDataFile);
        m_BrakeForce[c] = brake.GetFloat();
        m_GasForce[c] = gas.GetFloat();
        if (ai_debug_on())
            write_debug_log("brakeForce %f, gasForce %f\n", static_cast<double>(m_BrakeForce[c]),
                            static_cast<double>(m_GasForce[c]));
    }
}

void init_ai_car_class_forces()
{
    CAICarClassForces::Instance().Init();
}

// ---- steering ----

int GetSteeringAngle(int object, float x, float y, float z)
{
    const D3DVECTOR p = ai_car_position(object);
    if (ai_debug_on())
        ai_seam_add_debug_line(p, D3DVECTOR{x, y, z}, 0xFFFFFFFFu, 0xFFFFFFFFu, 1.0f);
    double dx = x - p.x, dy = y - p.y, dz = z - p.z;
    if (dx != 0 || dy != 0 || dz != 0) {
        const double l = std::sqrt(dx * dx + dy * dy + dz * dz);
        dx /= l;
        dz /= l;
    }
    const D3DVECTOR f = ai_car_forward(object);
    double a = std::remainder(std::atan2(static_cast<double>(f.z), static_cast<double>(f.x)) - std::atan2(dz, dx),
                              2 * kControlPi);
    if (a <= -kControlPi)
        a += 2 * kControlPi;
    const int entry = CAIManager::Exists() ? CAIManager::GetFSMIndex(object) : -1;
    CAIObject* agent = entry >= 0 ? CAIManager::Instance().GetObject(entry) : nullptr;
    const bool behind = std::fabs(a) > kControlPi / 2;
    if (behind) {
        // The point seen from the car's rear, mirrored: the car reverses to it (or, still
        // rolling forward, turns towards it), and a car moving backwards turns the other way
        // for the same wheels, so a point behind and to the right takes the wheels to the
        // right, and the rear goes to it. Unmirrored, a reversing car steered away from its
        // point and off the road.
        a = std::remainder(kControlPi - a, 2 * kControlPi);
        if (a <= -kControlPi)
            a += 2 * kControlPi;
    }
    if (agent != nullptr)
        agent->m_TargetBehind = behind ? 1 : 0;
    return static_cast<int>(a * 4096.0 / (2 * kControlPi));
}

void SteerToPosition(int agent, float x, float y, float z)
{
    CAIObject& a = agent_of(agent);
    a.m_Controls.SetSteer(steer_from_angle(GetSteeringAngle(a.m_ObjectIndex, x, y, z)));
}

int GetAngleToPosition(int object, float x, float y, float z)
{
    (void)y;
    const D3DVECTOR p = ai_car_position(object);
    double dx = static_cast<double>(x) - p.x;
    const double dz = static_cast<double>(z) - p.z;
    if (dx == 0)
        dx = 0.1;
    else if (dx > 0 && dx < 0.1)
        dx = 0.1;
    else if (dx < 0 && dx > -0.1)
        dx = -0.1;
    write_debug_log("delta x:%f z:%f\n", dx, dz);
    double h = std::atan(dz / dx) * 4096.0 / (2 * kControlPi);
    write_debug_log("hoek: %f\n", h);
    h += dx > 0 ? 3072.0 : 1024.0;
    // The car's yaw from its matrix (a physics car's angles are not kept): 0 facing +z,
    // 3072 facing +x, as the chunk headings count.
    const D3DVECTOR f = ai_car_forward(object);
    double yaw =
        (std::atan2(static_cast<double>(f.z), static_cast<double>(f.x)) - kControlPi / 2) * 4096.0 / (2 * kControlPi);
    if (yaw < 0)
        yaw += 4096.0;
    h -= yaw;
    write_debug_log("Diff: %f\n", h);
    if (h > 4096.0)
        h -= 4096.0;
    if (h < 0)
        h += 4096.0;
    write_debug_log("Diff: %f\n", h);
    return static_cast<int>(h);
}

// ---- speed ----

void SetCarSpeed(int agent, float t)
{
    CAIObject& a = agent_of(agent);
    const float v = ai_forward_speed(a.m_ObjectIndex);
    const float e = std::fabs(t - v);
    const float r = e / (e + 0.5f);
    const int c = car_class(a);
    if (v < t) {
        a.m_Controls.SetGas(CAICarClassForces::Instance().GetGasForce(c) * r);
        a.m_Controls.SetBrake(0.0f);
    } else {
        a.m_Controls.SetBrake(CAICarClassForces::Instance().GetBrakeForce(c) * r);
        a.m_Controls.SetGas(0.0f);
    }
}

float GetTargetSpeed(int agent, int n)
{
    if (!g_BrakeForceFactorRead) {
        CQuorSettings factor("brakeForceFactor", "General", 0.0f, kCurveDataFile);
        g_BrakeForceFactor = factor.GetFloat();
        g_BrakeForceFactorRead = true;
    }
    CAIObject& a = agent_of(agent);
    const int c = car_class(a);
    float result = 1000.0f;
    float term = 0.0f;
    int bucket = 0;
    for (int k = 0; k < n; ++k) {
        const CAIWaypoint* point = CAIWayPointManager::Instance().GetPoint(waypoint_ahead(a.m_ObjectIndex, k));
        if (point != nullptr) {
            float g = std::fabs(point->m_CurveValue);
            if (std::isnan(g))
                g = 0.0f;
            bucket = g > kControlPi / 2 ? 10 : static_cast<int>(g / (kControlPi / 2) * 10);
            const int s = CAICurveData::Instance().GetCurveSpeed(c, bucket);
            const float v = s > 0 ? static_cast<float>(s) / 3.6f : 0.0f;
            term = a.GetPersonality().GetCurveStyleFactor(c, bucket) * v * a.GetPersonality().RiskFactor;
        }
        float f = CAICarClassForces::Instance().GetBrakeForce(c);
        if (f <= 0.0f)
            f = 150.0f;
        const float limit = term + f * g_BrakeForceFactor * static_cast<float>(k);
        if (limit < result)
            result = limit;
    }
    if (ai_debug_on() && followed_by_camera(a.m_ObjectIndex))
        print_text(kDebugTextFocus, 250, 50, "targetspeed for %d [%s] = %f [act. %f] ", bucket, ai_car_class_name(c),
                   static_cast<double>(result * 3.6f), static_cast<double>(ai_forward_speed(a.m_ObjectIndex) * 3.6f));
    return result;
}

void SetRacerSpeed(int agent)
{
    CAIObject& a = agent_of(agent);
    float t = GetTargetSpeed(agent, 8);
    const float factor = a.GetSlowdownFactor();
    t *= factor == 0.0f ? 1.0f : factor;
    const float v = ai_forward_speed(a.m_ObjectIndex);
    if (a.IsRacer() && ai_valid_object(a.m_ObjectIndex))
        t = racer_follow_speed(a, t, v);
    if (t - v < -6.0f) {
        a.m_Controls.SetHandbrake(true);
        a.m_Controls.SetTurbo(false);
    } else {
        a.m_Controls.SetHandbrake(false);
    }
    if (ai_debug_on() && followed_by_camera(a.m_ObjectIndex)) {
        print_text(kDebugTextFocus, 250, 75, "final. %f [%f]", static_cast<double>(t), static_cast<double>(factor));
        if (a.m_Controls.m_Handbrake != 0)
            print_text(kDebugTextFocus, 250, 87, "HANDBRAKE");
    }
    // A point behind: brake, and once rolling backwards reverse to it, no faster than
    // kReverseSpeed.
    SetCarSpeed(agent, a.m_TargetBehind != 0 ? -kReverseSpeed : t);
}

void DriveToPosition(int agent, int /*waypoint*/, float x, float y, float z)
{
    CAIObject& a = agent_of(agent);
    if (a.IsRacer()) {
        bool reposition = false;
        if (a.m_Controls.GetAirTime() > 2.5f) {
            if (ai_debug_on())
                print_text(kDebugTextFocus, 250, 200, "CAR IS LOOSE!");
            reposition = true;
        } else if (a.m_ReallyStuck != 0 || a.m_BehindTime > kTurnedRoundTime) {
            reposition = true;
        }
        if (reposition) {
            if (reposition_on_road(a.m_ObjectIndex, ai_chunk_of(a.m_ObjectIndex), 1))
                a.m_BehindTime = 0;
            a.m_ReallyStuck = 0;
        }
    }
    SetRacerSpeed(agent);
    a.m_Controls.SetSteer(steer_from_angle(GetSteeringAngle(a.m_ObjectIndex, x, y, z)));
    a.m_BehindTime = a.m_TargetBehind != 0 ? a.m_BehindTime + ai_frame_time() : 0.0f;
}

bool reposition_really_stuck_racer(CAIObject& a)
{
    if (!a.IsRacer() || a.m_ReallyStuck == 0 || !ai_valid_object(a.m_ObjectIndex))
        return false;
    if (!reposition_on_road(a.m_ObjectIndex, ai_chunk_of(a.m_ObjectIndex), 1))
        return false;
    a.m_ReallyStuck = 0;
    a.m_BehindTime = 0;
    a.m_StuckTime = 0;
    a.m_LastPosition = ai_car_position(a.m_ObjectIndex);
    return true;
}

// ---- per frame ----

void UpdateCarControls(int agent)
{
    CAIObject& a = agent_of(agent);
    a.ApplyShortTermSteer();
    UpdateTurbo(agent);
    if (ai_valid_object(a.m_ObjectIndex))
        drive_car_controls(a.m_ObjectIndex, a.m_Controls);
    const CAIFiniteStateMachine* fsm = a.GetFSM();
    const bool breaking_free = fsm != nullptr && fsm->GetCurrentState() == BREAK_FREE;
    if (agent != AI_SUPERCOP && !breaking_free && ai_valid_object(a.m_ObjectIndex) &&
        main_objects[a.m_ObjectIndex].m_velocity.z < 0.0f)
        main_objects[a.m_ObjectIndex].m_velocity.z = 0.0f;
}

void drive_car_controls(int object, CCarControls& controls)
{
    c_obj_main& o = main_objects[object];
    if (o.m_physics == nullptr || dynamic_cast<VehicleObject*>(o.m_physics) != nullptr) {
        update_car_dynamics(object, controls);
        return;
    }
    // Full lock is the simple model's largest wheel angle (0.6 rad) in 4096ths of a turn.
    constexpr float kFullLock = static_cast<float>(0.6 * 4096.0 / (2 * kControlPi));
    const float control[3] = {controls.m_Steer / 100.0f * kFullLock, controls.m_Gas, controls.m_Brake};
    drive_simple_car_body(object, control, true);
}

void UpdateTurbo(int agent)
{
    CAIObject& a = agent_of(agent);
    if (a.m_Controls.m_Turbo == 0)
        return;
    if (a.m_TurboUnits > 0) {
        const std::uint32_t now = plat::tick_count();
        if (now - g_LastTurboTick >= 100) {
            g_LastTurboTick = now;
            --a.m_TurboUnits;
        }
    } else {
        a.m_Controls.SetTurbo(false);
        if (ai_debug_on())
            write_debug_log("%s turbo expended\n", a.GetAgentTypeName().c_str());
    }
}

bool IsRacerBraking(int racer)
{
    if (racer < 0 || racer > 7)
        fatal_error("(%s):%d Illegal index (%d) in FSM passed to IsRacerBraking function", __FILE__, __LINE__, racer);
    return agent_of(racer).m_Controls.m_Gas != 100.0f;
}

void DrawCarControls(const CCarControls& controls, int object)
{
    const c_3dobject* o = ai_object3d(object);
    if (o == nullptr)
        return;
    const double a = controls.m_Steer / 100.0 * kControlPi / 2;
    const float lx = static_cast<float>(50 * std::sin(a)), lz = static_cast<float>(50 * std::cos(a));
    const D3DMATRIX& m = o->world;
    const D3DVECTOR end{o->position.x + lx * m._11 + lz * m._31, o->position.y + lx * m._12 + lz * m._32,
                        o->position.z + lx * m._13 + lz * m._33};
    const std::uint32_t first = controls.m_Handbrake != 0 ? 0xFFFF0000u : 0xFFFFFFFFu;
    const int red = static_cast<int>(controls.m_Brake / 100.0f * 255.0f);
    const int green = static_cast<int>(controls.m_Gas / 100.0f * 255.0f);
    const int blue = std::max(0, 255 - red - green);
    const std::uint32_t second = 0xFF000000u | static_cast<std::uint32_t>(red) << 16 |
                                 static_cast<std::uint32_t>(green) << 8 | static_cast<std::uint32_t>(blue);
    ai_seam_add_debug_line(o->position, end, first, second, 1.0f);
}

void reset_car_control_for_tests()
{
    g_BrakeForceFactorRead = false;
    g_BrakeForceFactor = 0.0f;
    g_LastTurboTick = 0;
}
