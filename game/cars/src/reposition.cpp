/*
 * Puts a car back on the road in the first free lane found, starting at a given chunk and going on
 * in the race direction. After the throttle and validity checks, it tries the lanes on the car's
 * side chunk by chunk, skipping waypoints where another object is listed. On success it moves the
 * physics body, updates the object's chunk and waypoint and carries its obstacle entry along; on
 * failure the car is left as it was.
 */
#include "game/cars/reposition.hpp"

#include <cstdint>

#include "engine/obj_main.hpp"
#include "engine/rceng.hpp"
#include "engine/road_records.hpp"
#include "game/race/race_setup.hpp"
#include "physics/objects.hpp"
#include "plat/clock.hpp"

namespace {

constexpr int kSearchChunks = 20;
constexpr std::uint32_t kThrottleMs = 1000;
constexpr float kHeightAboveRoad = 10.0f;
constexpr int kPlaneSearchRadius = 2;

// Without this flag, a last placement time of 0 would block calls in the first second of the
// clock. The time is shared by all objects, so a throttled placement of one car also delays the
// others.
bool g_Placed = false;
std::uint32_t g_LastPlacement = 0;

// No object other than `object` is listed on the waypoint.
bool lane_is_free(int waypoint, int object)
{
    const c_waypoint& w = g_driver_map[waypoint];
    for (int i = 0; i < w.m_obstacle_count && i < kMaxObstacles; ++i)
        if (w.m_obstacles[i] != object)
            return false;
    return true;
}

// The car's waypoint becomes `waypoint`; an obstacle entry of the car on its old waypoint
// moves along, so no lane stays blocked by a car that left it.
void take_waypoint(int object, c_obj_main& o, int waypoint)
{
    // The entry is moved only if the old waypoint listed the car; a car with no entry there gets
    // none on the new one. The loop ends right after the move because removing an entry changes
    // the list being walked.
    const int old = o.m_waypoint;
    o.m_waypoint = waypoint;
    if (old < 0 || old >= g_driver_map.size() || old == waypoint)
        return;
    const c_waypoint& w = g_driver_map[old];
    for (int i = 0; i < w.m_obstacle_count && i < kMaxObstacles; ++i) {
        if (w.m_obstacles[i] == object) {
            g_driver_map[old].remove_obstacle(object);
            g_driver_map[waypoint].add_obstacle(object);
            return;
        }
    }
}

} // namespace

bool reposition_on_road(int object, int chunk, int throttle)
{
    const std::uint32_t now = plat::tick_count();
    // The unsigned difference stays right when the tick counter wraps: a placement at 4294967000
    // and a call at 500 are 796 ms apart, so the call is refused. Exactly 1000 ms is still
    // refused. A throttle of 0 skips this test and does not restart the interval either.
    if (throttle != 0 && g_Placed && now - g_LastPlacement <= kThrottleMs)
        return false;
    if (main_objects.status() != 1 || object < 0 || object >= main_objects.size())
        return false;
    c_obj_main& o = main_objects[object];
    const int n = g_road.chunk_count();
    if (o.m_physics == nullptr || n == 0 || g_driver_map.status() == 0)
        return false;

    const int step = g_RaceInfo.direction == 0 ? 1 : -1;
    // The search stops at the ends of the road instead of wrapping: on 100 chunks, starting at 95
    // with direction 0, it tries only 95 to 99.
    for (int k = 0, c = chunk; k < kSearchChunks && c >= 0 && c < n; ++k, c += step) {
        const c_chunk& record = g_road.chunk(c);
        const int lanes = o.m_side == 0 ? record.m_left_count : record.m_right_count;
        for (int lane = 0; lane < lanes && lane < kMaxLaneWaypoints; ++lane) {
            const int w = rceng_get_waypoint_index(c, lane, o.m_side);
            if (w < 0 || w >= g_driver_map.size() || !lane_is_free(w, object))
                continue;
            D3DVECTOR p;
            rceng_get_waypoint_position(&p, c, lane, o.m_side);
            int near = g_road.find_chunk(c, p.x, p.y, p.z);
            int index = -1, kind = -1, triangle = -1;
            find_plane_near_chunk(&near, kPlaneSearchRadius, p.x, p.y, p.z, &index, &kind, &triangle);
            // The height comes from the chunk in near, which the search may have changed, not from
            // c. If no plane is found, the waypoint's own height stands.
            if (index >= 0)
                p.y = g_road.chunk(near).get_plane_height(p.x, p.y, p.z, kind, triangle);
            p.y += kHeightAboveRoad;
            o.m_physics->MoveTo(p, {0.0f, rceng_get_chunk_heading(c, 1), 0.0f});
            o.m_chunk = c;
            take_waypoint(object, o, w);
            if (throttle != 0) {
                g_Placed = true;
                g_LastPlacement = now;
            }
            return true;
        }
    }
    return false;
}

void reset_reposition_for_tests()
{
    g_Placed = false;
    g_LastPlacement = 0;
}
