// A traffic car's speed: what it keeps to behind the nearest car ahead in its lane, looked
// for as far along the lane as it needs to stop, and the gas and brake that hold it there.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>

#include "dx3d/mesh.hpp"
#include "engine/frame_sections.hpp"
#include "engine/obj_main.hpp"
#include "engine/rceng.hpp"
#include "engine/road_records.hpp"
#include "game/ai/agents.hpp"
#include "game/ai/ai_common.hpp"
#include "game/ai/ai_manager.hpp"
#include "game/ai/ai_object.hpp"
#include "game/ai/ai_seams.hpp"
#include "game/ai/car_control.hpp"
#include "game/ai/car_view.hpp"
#include "game/ai/cop_agents.hpp"
#include "game/ai/traffic.hpp"
#include "game/ai/waypoints.hpp"
#include "game/cars/car_dynamics.hpp"
#include "game/cars/car_subobjects.hpp"
#include "game/cars/physics_simple_car.hpp"
#include "game/cars/stand_in_sound.hpp"
#include "game/controls/input.hpp"
#include "game/race/paths.hpp"
#include "game/race/player_info.hpp"
#include "game/race/race_setup.hpp"
#include "game/race/race_timers.hpp"
#include "physics/objects.hpp"
#include "physics/units.hpp"
#include "physics_kit/kit.hpp"
#include "plat/rand.hpp"
#include "quorsupport/debuglog.hpp"
#include "traffic_speed.hpp"
#include "waypoint_check.hpp"

namespace {

// How much less than its brakes give a car plans to brake with (room for the frames' steps),
// the room it keeps to a car standing ahead (metres), and the most waypoints it looks along.
constexpr float kPlannedBraking = 0.75f * kTrafficBraking;
constexpr float kStandingRoom = 2.0f;
constexpr int kMostWaypointsAhead = 16;
// Slower than this (m/s, either way) a car with no room left to the car ahead stands.
constexpr float kStandingSpeed = 1.0f;

// How much slower than the car ahead (m/s) a car closer to it than kStandingRoom goes, for
// each metre it is short of that room.
constexpr float kDropBackPerMetre = 2.0f / 3.6f;

// Half the car's length and half its width in metres, from its model's bounds (a car's size
// for an object without a model in use).
float car_half_size(int object, bool length)
{
    const int model = main_objects[object].m_object3d;
    if (model < 0 || model >= _d3d_objects.size() || !_d3d_objects.get_used(model))
        return length ? 2.5f : 1.0f;
    const int mesh = main_objects[object].get_mesh();
    if (mesh < 0 || mesh >= _d3d_mesh_ptr.size())
        return length ? 2.5f : 1.0f;
    c_mesh& m = _d3d_mesh_ptr[mesh];
    if (!m.bounds.computed)
        m.compute_bounds();
    const D3DVECTOR& lo = m.bounds.corners[0];
    const D3DVECTOR& hi = m.bounds.corners[6];
    return 0.5f * kInputUnitsScale * std::fabs(length ? hi.z - lo.z : hi.x - lo.x);
}

float car_half_length(int object)
{
    return car_half_size(object, true);
}

// The speed (metres a second) a traffic car may have with the nearest car ahead in its lane
// `gap` metres off, bumper to bumper, going at `ahead` m/s along the way: the speed from
// which braking at kPlannedBraking stops it kStandingRoom behind a car standing there, or
// keeps that room to a slower one. Closer than that room (against the car's tail, or with its
// nose beside the car's flank) it drops back, slower than the car by kDropBackPerMetre for
// each metre short: at the car's own speed it stayed pressed against it.
float traffic_speed_behind(float gap, float ahead)
{
    const float v = std::max(0.0f, ahead);
    if (gap < kStandingRoom)
        return std::max(0.0f, v - (kStandingRoom - gap) * kDropBackPerMetre);
    return std::sqrt(v * v + 2.0f * kPlannedBraking * (gap - kStandingRoom));
}

// The nearest active car ahead of a traffic car in its lane, bumper to bumper, looked for on
// the waypoints from w along the lane (as far as the car needs to stop from its speed): the
// gap in metres and that car's speed along the way. False with none.
bool traffic_car_ahead_in_lane(int object, int w, float* gap, float* speed)
{
    if (!ai_valid_object(object))
        return false;
    const D3DVECTOR me = ai_car_position(object);
    const D3DVECTOR f = ai_car_forward(object);
    const float fl = std::hypot(f.x, f.z);
    if (fl <= 0.0f)
        return false;
    const float fx = f.x / fl, fz = f.z / fl;
    const float v = std::max(0.0f, ai_forward_speed(object));
    // As far as it needs to stop, and a chunk more.
    const float reach = v * v / (2.0f * kPlannedBraking) + kStandingRoom + 15.0f;
    const float mine = car_half_length(object);
    bool found = false;
    float along_road = 0.0f;
    D3DVECTOR last = me;
    for (int i = 0; i < kMostWaypointsAhead && game_ai_detail::valid_waypoint(w) && along_road < reach; ++i) {
        const c_waypoint& p = g_driver_map[w];
        for (int k = 0; k < p.m_obstacle_count && k < kMaxObstacles; ++k) {
            const int o = p.m_obstacles[k];
            if (o == object || !ai_valid_object(o) || main_objects[o].m_active == 0)
                continue;
            const D3DVECTOR q = ai_car_position(o);
            const float dx = (q.x - me.x) * kInputUnitsScale, dz = (q.z - me.z) * kInputUnitsScale;
            if (dx * fx + dz * fz <= 0.0f)
                continue;
            const float between = std::hypot(dx, dz) - mine - car_half_length(o);
            // In the lane: within 2.5 m of its line across the road (a car on the lane beside,
            // passing or changing lanes, is not in the way), or close in front of the car's
            // own nose wherever it is (a car cutting in, or one ahead of it in the next lane
            // that its nose has reached the flank of).
            const bool in_front = between < kStandingRoom &&
                                  std::fabs(dx * fz - dz * fx) < car_half_size(object, false) + car_half_size(o, false);
            const int chunk = main_objects[o].m_chunk;
            if (!in_front && chunk >= 0 && chunk < g_road.chunk_count()) {
                const D3DVECTOR& across = g_road.chunk(chunk).m_lateral;
                if (std::fabs((q.x - p.m_position.x) * across.x + (q.z - p.m_position.z) * across.z) > 25.0f)
                    continue;
            }
            if (found && between >= *gap)
                continue;
            const D3DVECTOR g = ai_car_forward(o);
            found = true;
            *gap = between;
            *speed = ai_forward_speed(o) * (g.x * fx + g.z * fz);
        }
        along_road += std::hypot(p.m_position.x - last.x, p.m_position.z - last.z) * kInputUnitsScale;
        last = p.m_position;
        w = waypoint_link(w, WPL_NEXT);
    }
    return found;
}

// The speed a traffic car keeps behind the nearest car ahead in its lane (FLT_MAX with
// none): the lane of its waypoint, and from `look_ahead` on when it changes to another.
float speed_behind_car_ahead(int car, int look_ahead)
{
    const int w = main_objects[car].m_waypoint;
    float gap = 0.0f, ahead = 0.0f, most = FLT_MAX;
    if (traffic_car_ahead_in_lane(car, w, &gap, &ahead))
        most = traffic_speed_behind(gap, ahead);
    if (look_ahead >= 0 && look_ahead != waypoint_link(w, WPL_NEXT) &&
        traffic_car_ahead_in_lane(car, look_ahead, &gap, &ahead))
        most = std::min(most, traffic_speed_behind(gap, ahead));
    return most;
}

} // namespace

namespace game_ai_detail {

float room_behind_car_ahead(int car, int look_ahead)
{
    return speed_behind_car_ahead(car, look_ahead);
}

bool stand_behind_car_ahead(int car, float room)
{
    if (room > 0.0f || std::fabs(ai_forward_speed(car)) >= kStandingSpeed || main_objects[car].m_physics == nullptr)
        return false;
    kit::Object* k = main_objects[car].m_physics->GetKitObject();
    if (k != nullptr && !k->IsResting())
        k->Rest();
    main_objects[car].m_velocity.z = 0.0f;
    return true;
}

// Gas below the target, brake above it. The body brakes by its brake's push, which is
// gentle; for a car ahead in its lane it brakes firmly (kTrafficBraking), so that it stops
// behind a car standing there instead of running into it. The brake's force would back a car
// up once it stands (behind a car at rest), so a car at a standstill only coasts; one with no
// room left to the car ahead is put to rest there (stand_behind_car_ahead).
void hold_traffic_speed(CAIObject& a, int look_ahead, float target)
{
    const int car = a.GetObjectIndex();
    const float behind = speed_behind_car_ahead(car, look_ahead);
    if (stand_behind_car_ahead(car, behind)) {
        a.m_TrafficControl[1] = 0.0f;
        a.m_TrafficControl[2] = 0.0f;
        return;
    }
    target = std::min(target, behind);
    const float v = ai_forward_speed(car);
    const bool faster = v < target;
    a.m_TrafficControl[1] = faster ? 100.0f : 0.0f;
    a.m_TrafficControl[2] = !faster && v > 0.5f ? 100.0f : 0.0f;
    if (v > behind)
        set_traffic_forward_speed(car, std::max(behind, v - kTrafficBraking * ai_frame_time()));
}

void control_traffic_speed(CAIObject& a, int look_ahead, float u)
{
    const int car = a.GetObjectIndex();
    float target = std::max(5.0f, 30.0f - 0.18f * std::fabs(u));
    target = std::min(target, a.m_CruiseSpeed);
    if (look_ahead >= 0) {
        target = std::min(target, slowest_car_on_waypoint(car, look_ahead));
        target = std::min(target, slowest_car_on_waypoint(car, main_objects[car].m_waypoint));
    }
    hold_traffic_speed(a, look_ahead, target);
}

} // namespace game_ai_detail
