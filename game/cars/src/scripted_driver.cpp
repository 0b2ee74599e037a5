#include "game/cars/scripted_driver.hpp"

#include <algorithm>
#include <cmath>

#include "engine/obj_main.hpp"
#include "engine/rceng.hpp"
#include "engine/road_records.hpp"
#include "game/cars/reposition.hpp"
#include "game/race/car_controls.hpp"
#include "physics/objects.hpp"

namespace {

constexpr float kFullLockAngle = 0.5f; // radians off the nose that give full lock
constexpr float kBrakeMarginKmh = 5.0f;
constexpr float kStandingSpeed = 1.0f; // m/s

float dot_xz(const D3DVECTOR& a, const D3DVECTOR& b)
{
    return a.x * b.x + a.z * b.z;
}

// How far ahead the driver looks for a car in its lane, in chunks, and how far from the
// lane's line a car counts as in it (the lane is 40 wide; a car 20 wide straddling the line
// is in it).
constexpr int kLookAheadChunks = 5;
constexpr float kInLane = 30.0f;

// The car of a main object, if it is one the driver can meet: used, switched on, with a body.
const RealObject* car_body(int object)
{
    if (object < 0 || object >= main_objects.size() || !main_objects.get_used(object))
        return nullptr;
    const c_obj_main& o = main_objects[object];
    return o.m_active != 0 ? o.m_physics : nullptr;
}

} // namespace

float scripted_follow_kmh(float target_kmh, float own_kmh, float gap, float other_kmh)
{
    // The distance kept: the standing gap and the headway at the own speed (a metre is ten
    // units).
    const float keep = kScriptedStandingGap + kScriptedHeadwaySeconds * std::max(own_kmh, 0.0f) / 3.6f * 10.0f;
    // Within it the driver is slower than the car ahead by 0.2 km/h a unit, beyond it faster.
    return std::min(target_kmh, std::max(other_kmh + (gap - keep) * 0.2f, 0.0f));
}

namespace {

// A car up to this far behind the driver (along its heading, in game units) in a lane counts
// as beside it there.
constexpr float kBesideBehind = 1.5f * kScriptedCarLength;

// Whether the chunk's side of the road has the lane.
bool has_lane(int chunk, int lane, int side)
{
    const c_chunk& c = g_road.chunk(chunk);
    return lane < std::min(side == 0 ? c.m_left_count : c.m_right_count, kMaxLaneWaypoints);
}

} // namespace

ScriptedLaneView scripted_lane_view(int object, int lane, int side)
{
    ScriptedLaneView view;
    const c_obj_main& self = main_objects[object];
    const D3DVECTOR me = self.m_physics->GetPosition();
    const D3DMATRIX m = self.m_physics->GetMatrix();
    const D3DVECTOR forward{m.m(2, 0), 0.0f, m.m(2, 2)};
    // From the chunk behind (a car beside may still stand on it) to five chunks ahead.
    for (int k = -1; k <= kLookAheadChunks; ++k) {
        const int chunk = rceng_wrap_chunk(self.m_chunk + k);
        for (int l = 0; l < 2; ++l) {
            const int w = rceng_get_waypoint_index(chunk, l, side);
            if (w < 0 || g_driver_map.status() == 0 || w >= g_driver_map.size())
                continue;
            const c_waypoint& p = g_driver_map[w];
            for (int i = 0; i < p.m_obstacle_count && i < kMaxObstacles; ++i) {
                const int other = p.m_obstacles[i];
                const RealObject* body = other != object ? car_body(other) : nullptr;
                if (body == nullptr)
                    continue;
                const D3DVECTOR at = body->GetPosition();
                const D3DVECTOR d{at.x - me.x, 0.0f, at.z - me.z};
                const float along = dot_xz(d, forward);
                // In the driver's lane: near the lane's line where the other car is.
                const int oc = main_objects[other].m_chunk;
                if (along <= -kBesideBehind || oc < 0 || oc >= g_road.chunk_count() || !has_lane(oc, lane, side))
                    continue;
                D3DVECTOR line;
                rceng_get_waypoint_position(&line, oc, lane, side);
                const D3DVECTOR& across = g_road.chunk(oc).m_lateral;
                if (std::fabs((at.x - line.x) * across.x + (at.z - line.z) * across.z) > kInLane)
                    continue;
                if (along <= 0.0f) {
                    view.beside = true;
                    continue;
                }
                const float between = along - kScriptedCarLength;
                if (view.ahead && between >= view.gap)
                    continue;
                // Its speed along the road: all of its speed on the ground while it goes the
                // driver's way (on a bend its heading differs from the driver's, and the part
                // along the driver's heading alone would have the driver fall back).
                const D3DVECTOR v = body->GetVelocity();
                const float way = dot_xz(v, forward);
                view.ahead = true;
                view.gap = between;
                view.other_kmh = (way > 0.0f ? std::hypot(v.x, v.z) : way) * 3.6f;
            }
        }
    }
    return view;
}

bool scripted_car_ahead(int object, int lane, int side, float& gap, float& other_kmh)
{
    const ScriptedLaneView view = scripted_lane_view(object, lane, side);
    if (view.ahead) {
        gap = view.gap;
        other_kmh = view.other_kmh;
    }
    return view.ahead;
}

int scripted_choose_lane(int lane, float target_kmh, float own_kmh, const ScriptedLaneView& driving,
                         const ScriptedLaneView& passing)
{
    // The speed the driver may go in a lane: behind its car ahead, or the target speed.
    const auto pace = [&](const ScriptedLaneView& v) {
        return v.ahead ? scripted_follow_kmh(target_kmh, own_kmh, v.gap, v.other_kmh) : target_kmh;
    };
    if (lane == 0)
        return !passing.beside && pace(passing) > pace(driving) + kScriptedPassMarginKmh ? 1 : 0;
    return !driving.beside && pace(driving) >= pace(passing) ? 0 : 1;
}

int scripted_pick_lane(int object, int side, int lane, float target_kmh)
{
    if (main_objects.status() != 1 || object < 0 || object >= main_objects.size())
        return lane;
    const c_obj_main& o = main_objects[object];
    if (!o.m_physics || o.m_chunk < 0)
        return lane;
    // The passing lane only where the side has it from here to the point steered at.
    for (int k = 0; k <= 2; ++k) {
        if (!has_lane(rceng_wrap_chunk(o.m_chunk + k), 1, side))
            return 0;
    }
    const D3DMATRIX m = o.m_physics->GetMatrix();
    const D3DVECTOR v = o.m_physics->GetVelocity();
    const float own_kmh = (v.x * m.m(2, 0) + v.y * m.m(2, 1) + v.z * m.m(2, 2)) * 3.6f;
    return scripted_choose_lane(lane, target_kmh, own_kmh, scripted_lane_view(object, 0, side),
                                scripted_lane_view(object, 1, side));
}

void scripted_drive_controls(const ScriptedDriveView& view, CCarControls& controls)
{
    const D3DVECTOR to{view.target.x - view.position.x, 0.0f, view.target.z - view.position.z};
    const float angle = std::atan2(dot_xz(to, view.right), dot_xz(to, view.forward));
    controls.SetSteer(std::clamp(angle / kFullLockAngle, -1.0f, 1.0f) * 100.0f);

    const float kmh = view.speed * 3.6f;
    const float gap = view.target_kmh - kmh;
    controls.SetHandbrake(false);
    controls.SetTurbo(false);
    if (gap >= 0.0f) {
        controls.SetGas(std::clamp(gap * 10.0f, 20.0f, 100.0f));
        controls.SetBrake(0.0f);
    } else if (-gap >= kBrakeMarginKmh) {
        controls.SetGas(0.0f);
        controls.SetBrake(std::clamp(-gap * 5.0f, 0.0f, 100.0f));
    } else {
        controls.SetGas(0.0f);
        controls.SetBrake(0.0f);
    }
}

void scripted_drive(int object, float target_kmh, int lane, int side, CCarControls& controls, float aside)
{
    if (main_objects.status() != 1 || object < 0 || object >= main_objects.size())
        return;
    const c_obj_main& o = main_objects[object];
    if (!o.m_physics || o.m_chunk < 0)
        return;
    const D3DMATRIX m = o.m_physics->GetMatrix();
    ScriptedDriveView view;
    view.position = o.m_physics->GetPosition();
    view.right = D3DVECTOR{m.m(0, 0), m.m(0, 1), m.m(0, 2)};
    view.forward = D3DVECTOR{m.m(2, 0), m.m(2, 1), m.m(2, 2)};
    const D3DVECTOR v = o.m_physics->GetVelocity();
    view.speed = v.x * view.forward.x + v.y * view.forward.y + v.z * view.forward.z;
    rceng_get_waypoint_position(&view.target, rceng_wrap_chunk(o.m_chunk + 2), lane, side);
    if (aside != 0.0f) {
        // Across the road: square to the way from the waypoint a chunk before the target.
        D3DVECTOR before;
        rceng_get_waypoint_position(&before, rceng_wrap_chunk(o.m_chunk + 1), lane, side);
        const float fx = view.target.x - before.x;
        const float fz = view.target.z - before.z;
        const float length = std::sqrt(fx * fx + fz * fz);
        if (length > 0.0f) {
            view.target.x += fz / length * aside;
            view.target.z -= fx / length * aside;
        }
    }
    view.target_kmh = target_kmh;
    // A car ahead in the lane: the driver keeps its distance behind it.
    float gap = 0.0f, other_kmh = 0.0f;
    if (scripted_car_ahead(object, lane, side, gap, other_kmh))
        view.target_kmh = scripted_follow_kmh(target_kmh, view.speed * 3.6f, gap, other_kmh);
    scripted_drive_controls(view, controls);
}

bool scripted_drive_unstick(int object, float frame_time, float& stood)
{
    if (main_objects.status() != 1 || object < 0 || object >= main_objects.size())
        return false;
    const c_obj_main& o = main_objects[object];
    if (!o.m_physics || o.m_chunk < 0)
        return false;
    const D3DVECTOR v = o.m_physics->GetVelocity();
    if (std::hypot(v.x, v.z) >= kStandingSpeed) {
        stood = 0.0f;
        return false;
    }
    stood += frame_time;
    if (stood <= kScriptedStuckSeconds || !reposition_on_road(object, o.m_chunk, 1))
        return false;
    stood = 0.0f;
    return true;
}
