// A traffic car's speed: what it keeps to behind the nearest car ahead in its lane, looked
// for as far along the lane as it needs to stop, and the gas and brake that hold it there;
// and its way past a car standing in its lane through the lane beside, when that is clear.
#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <vector>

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
// Slower than this (metres a second, either way) a car stands; one with no room left to the
// car ahead is put to rest there. A car that may be passed is waited behind
// with kPassingRoom (metres), room to pull out round it from a standstill. The car passing
// looks along the lane beside from kPassLookBehind waypoints behind it to kPassLookPast metres
// past the car it passes and keeps kPassClearance (metres) to every car in that lane, and
// kPassBlockerClearance to the car it passes, steering that much wide of the lane's line
// where that car reaches into the lane. A queue at a red light is looked along as far as
// kMostQueued cars.
constexpr float kStandingSpeed = 1.0f;
constexpr float kPassingRoom = 18.0f;
constexpr float kPassClearance = 0.5f;
constexpr float kPassBlockerClearance = 0.75f;
constexpr int kPassLookBehind = 6;
constexpr float kPassLookPast = 12.0f;
constexpr int kMostQueued = 8;
// A car passing steers for the point of the lane beside that lies kPassSteerAhead metres
// ahead of it, or as far as it goes in kPassSteerTime seconds when that is further.
constexpr float kPassSteerAhead = 4.0f;
constexpr float kPassSteerTime = 1.0f;
// Once the player's race is over, a car standing across the lane's edge that leaves the car
// room beside it within its own lane (its outer side no more than kLaneHalfWidth metres off the
// lane's line) is passed there, wide of it: held across two lanes, it left no lane beside clear
// to pass it.
constexpr float kLaneHalfWidth = 2.0f;
// Where that room is short on the side of the lanes coming the other way (the cars it passes
// reach far into its lane), the car's way may go over the centre line into the oncoming lane,
// its outer side no further than that lane's far edge (kOncomingLaneEdge times as far from the
// car's lane's line as the oncoming lane's line), while no car stands near its way and none
// coming the other way reaches the way before the car is past: the car is taken to pass at
// kPassPace (m/s) or its speed when faster, the other cars to come on at their speed, looked
// for as far as a car at kOncomingSpeed (m/s, the fastest traffic cruises) comes meanwhile.
constexpr float kOncomingLaneEdge = 1.5f;
constexpr float kPassPace = 5.0f;
constexpr float kOncomingSpeed = 30.0f;
// The successor kinds of the waypoints level with a waypoint on its first and second side.
constexpr int kLevelFirstSide = 6;
constexpr int kLevelSecondSide = 7;

// Behind a moving car a car keeps kStandingRoom and kTimeGap seconds of that car's speed:
// with the standing room alone it followed a car a few metres behind and ran into it when
// that car stopped (the player's car held on its handbrake stops in about a second).
constexpr float kTimeGap = 1.5f;
// How much slower than the car ahead (m/s) a car closer to it than the room it keeps goes,
// for each metre it is short of that room.
constexpr float kDropBackPerMetre = 2.0f / 3.6f;
// A car that stands with less than kBackUpFrom (metres) of its way to the car it passes backs
// up, at no more than kBackUpSpeed (m/s, reached at kBackUpRate m/s each second), until it has
// kPullOutRoom of way, as long as it keeps kBackUpClear behind it: too close to turn out, it
// stood there for good.
constexpr float kBackUpFrom = 2.5f;
constexpr float kPullOutRoom = 6.0f;
using game_ai_detail::kBackUpSpeed;
constexpr float kBackUpRate = 2.0f;
constexpr float kBackUpClear = 1.0f;

// Half the car's length (or, with `width`, its width) in metres, from its model's bounds;
// 2.5 (1) for an object without a model in use.
float car_half_size(int object, bool width = false)
{
    const int model = main_objects[object].m_object3d;
    if (model < 0 || model >= _d3d_objects.size() || !_d3d_objects.get_used(model))
        return width ? 1.0f : 2.5f;
    const int mesh = main_objects[object].get_mesh();
    if (mesh < 0 || mesh >= _d3d_mesh_ptr.size())
        return width ? 1.0f : 2.5f;
    c_mesh& m = _d3d_mesh_ptr[mesh];
    if (!m.bounds.computed)
        m.compute_bounds();
    const D3DVECTOR &a = m.bounds.corners[0], &b = m.bounds.corners[6];
    return 0.5f * kInputUnitsScale * std::fabs(width ? b.x - a.x : b.z - a.z);
}

using game_ai_detail::car_half_length;

float car_half_width(int object)
{
    return car_half_size(object, true);
}

// A point on the road in metres, x and z.
struct Flat {
    float x = 0.0f, z = 0.0f;
};

Flat flat(const D3DVECTOR& p)
{
    return {p.x * kInputUnitsScale, p.z * kInputUnitsScale};
}

// The four corners of the car's box on the road, in metres.
void car_corners(int object, Flat (&out)[4])
{
    const Flat c = flat(ai_car_position(object));
    const D3DVECTOR f = ai_car_forward(object);
    const float fl = std::hypot(f.x, f.z);
    const float fx = fl > 0.0f ? f.x / fl : 0.0f, fz = fl > 0.0f ? f.z / fl : 1.0f;
    const float l = car_half_length(object), w = car_half_width(object);
    for (int i = 0; i < 4; ++i) {
        const float a = i < 2 ? l : -l, b = i % 2 == 0 ? w : -w;
        out[i] = {c.x + fx * a + fz * b, c.z + fz * a - fx * b};
    }
}

// The speed (metres a second) of `other` along the way `car` faces.
float speed_along_way(int car, int other)
{
    const D3DVECTOR f = ai_car_forward(car), g = ai_car_forward(other);
    const float fl = std::hypot(f.x, f.z);
    if (fl <= 0.0f)
        return 0.0f;
    const float fx = f.x / fl, fz = f.z / fl;
    return ai_forward_speed(other) * (g.x * fx + g.z * fz);
}

// Whether `holds` is true of any car of the field: every AI car's object, then the player's.
template <class Holds>
bool any_field_car(const Holds& holds)
{
    CAIManager& ai = CAIManager::Instance();
    for (int e = 0; e < ai.GetObjectCount(); ++e)
        if (holds(ai.GetObject(e)->GetObjectIndex()))
            return true;
    return holds(player_info.object);
}

// Points round the outline of the car's box on the road (metres), kOutlineSteps along each edge
// from each corner: a line crossing the box passes within a step of one of them.
constexpr int kOutlineSteps = 4;
std::array<Flat, 4 * kOutlineSteps> car_outline(int object)
{
    Flat corners[4];
    car_corners(object, corners);
    // The corners go front right, front left, rear right, rear left: round the outline.
    const int round[4] = {0, 1, 3, 2};
    std::array<Flat, 4 * kOutlineSteps> out{};
    for (int i = 0; i < 4; ++i) {
        const Flat& a = corners[round[i]];
        const Flat& b = corners[round[(i + 1) % 4]];
        for (int k = 0; k < kOutlineSteps; ++k) {
            const float t = static_cast<float>(k) / kOutlineSteps;
            out[static_cast<std::size_t>(i * kOutlineSteps + k)] = {a.x + t * (b.x - a.x), a.z + t * (b.z - a.z)};
        }
    }
    return out;
}

// How far (metres) the car has along its way, ahead of its nose (`ahead`) or behind its tail,
// before its outline, widened by `clearance` on each side, meets the outline of `other`
// (points along every edge of it); FLT_MAX when it never does.
float way_to_car(int car, int other, float clearance, bool ahead)
{
    if (!ai_valid_object(other) || main_objects[other].m_active == 0)
        return FLT_MAX;
    const Flat me = flat(ai_car_position(car));
    const D3DVECTOR f = ai_car_forward(car);
    const float fl = std::hypot(f.x, f.z);
    if (fl <= 0.0f)
        return FLT_MAX;
    const float fx = f.x / fl, fz = f.z / fl, way = ahead ? 1.0f : -1.0f;
    const float half = car_half_width(car) + clearance, length = car_half_length(car);
    float least = FLT_MAX;
    for (const Flat& c : car_outline(other)) {
        const float dx = c.x - me.x, dz = c.z - me.z;
        const float along = way * (dx * fx + dz * fz) - length;
        if (std::fabs(dx * fz - dz * fx) < half && along > -length)
            least = std::min(least, std::max(0.0f, along));
    }
    return least;
}

// The speed (metres a second) a traffic car may have with the nearest car ahead in its lane
// `gap` metres off, bumper to bumper, going at `ahead` m/s along the way: the speed from
// which braking at kPlannedBraking stops it `room` behind a car standing there, or keeps that
// room (and at least kTimeGap seconds of the car's speed) to a slower one. Closer than that
// (against the car's tail, with its nose beside the car's flank, or following a moving car
// closely) it drops back, slower than the car by kDropBackPerMetre for each metre short: at
// the car's own speed it stayed as close as it was.
float traffic_speed_behind(float gap, float ahead, float room = kStandingRoom)
{
    const float v = std::max(0.0f, ahead);
    const float keep = kStandingRoom + kTimeGap * v;
    if (gap < keep)
        return std::max(0.0f, v - (keep - gap) * kDropBackPerMetre);
    return std::sqrt(v * v + 2.0f * kPlannedBraking * std::max(0.0f, gap - std::max(room, keep)));
}

// The nearest active car ahead of a traffic car in its lane, bumper to bumper, looked for on
// the waypoints from w along the lane (as far as the car needs to stop from its speed): the
// gap in metres, that car's speed along the way and, with `which`, the car. A car `skip` is
// passed over, and so is every car lying wholly within `skip_within` metres along the car's way
// from its middle. False with none.
bool traffic_car_ahead_in_lane(int object, int w, float* gap, float* speed, int* which = nullptr, int skip = -1,
                               float skip_within = 0.0f)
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
    // As far as it needs to stop with the room kept to a car it may pass, and a chunk more.
    const float reach = v * v / (2.0f * kPlannedBraking) + kPassingRoom + 15.0f;
    const float mine = car_half_length(object);
    const bool held = ai_player_race_over();
    bool found = false;
    float along_road = 0.0f;
    D3DVECTOR last = me;
    for (int i = 0; i < kMostWaypointsAhead && game_ai_detail::valid_waypoint(w) && along_road < reach; ++i) {
        const c_waypoint& p = g_driver_map[w];
        // The cars on the waypoint and, once the player's race is over, those standing on the
        // waypoints level with it in the lanes beside: a car is listed on the one waypoint
        // nearest it, and a car held where it came to rest across two lanes (his car, a
        // finished racer) reaches for good into the lane whose waypoint it is not listed on.
        std::array<int, 3 * kMaxObstacles> cars{};
        std::size_t count = 0;
        for (int k = 0; k < p.m_obstacle_count && k < kMaxObstacles; ++k)
            cars[count++] = p.m_obstacles[k];
        for (const int level : {kLevelFirstSide, kLevelSecondSide}) {
            if (!held)
                break;
            const int b = get_waypoint_successor(w, level);
            if (!game_ai_detail::valid_waypoint(b))
                continue;
            const c_waypoint& beside = g_driver_map[b];
            for (int k = 0; k < beside.m_obstacle_count && k < kMaxObstacles; ++k) {
                const int o = beside.m_obstacles[k];
                if (ai_valid_object(o) && std::fabs(ai_forward_speed(o)) < kStandingSpeed)
                    cars[count++] = o;
            }
        }
        for (std::size_t n = 0; n < count; ++n) {
            const int o = cars[n];
            if (o == object || o == skip || !ai_valid_object(o) || main_objects[o].m_active == 0)
                continue;
            const D3DVECTOR q = ai_car_position(o);
            const float dx = (q.x - me.x) * kInputUnitsScale, dz = (q.z - me.z) * kInputUnitsScale;
            if (dx * fx + dz * fz <= 0.0f || dx * fx + dz * fz + car_half_length(o) <= skip_within)
                continue;
            const float between = std::hypot(dx, dz) - mine - car_half_length(o);
            // In the lane: within 2.5 m of its line across the road (a car on the lane beside,
            // passing or changing lanes, is not in the way), or close in front of the car's
            // own nose wherever it is (a car cutting in, or one ahead of it in the next lane
            // that its nose has reached the flank of).
            const bool in_front =
                between < kStandingRoom && std::fabs(dx * fz - dz * fx) < car_half_width(object) + car_half_width(o);
            const int chunk = main_objects[o].m_chunk;
            if (!in_front && chunk >= 0 && chunk < g_road.chunk_count()) {
                const D3DVECTOR& across = g_road.chunk(chunk).m_lateral;
                if (std::fabs((q.x - p.m_position.x) * across.x + (q.z - p.m_position.z) * across.z) > 25.0f)
                    continue;
                // A car standing at the lane's edge, every corner of it on one side of the lane's
                // line and at least the car's half width and kPassClearance off it, leaves the
                // car its way past.
                if (std::fabs(ai_forward_speed(o)) < kStandingSpeed) {
                    Flat corners[4];
                    car_corners(o, corners);
                    const Flat at = flat(p.m_position);
                    float least = FLT_MAX, most = -FLT_MAX;
                    for (const Flat& c : corners) {
                        const float off = (c.x - at.x) * across.x + (c.z - at.z) * across.z;
                        least = std::min(least, off);
                        most = std::max(most, off);
                    }
                    const float room = car_half_width(object) + kPassClearance;
                    if (least >= room || most <= -room)
                        continue;
                }
            }
            if (found && between >= *gap)
                continue;
            found = true;
            *gap = between;
            *speed = speed_along_way(object, o);
            if (which != nullptr)
                *which = o;
        }
        along_road += std::hypot(p.m_position.x - last.x, p.m_position.z - last.z) * kInputUnitsScale;
        last = p.m_position;
        w = waypoint_link(w, WPL_NEXT);
    }
    return found;
}

// Whether the car stands for a red light: a traffic car waiting at one, or a traffic car
// standing in the queue behind such a car (up to `depth` cars further on).
bool waits_for_red_light(int car, int depth)
{
    const int e = CAIManager::Instance().GetTrafficIndex(car);
    const CAIObject* a = e != -1 ? CAIManager::Instance().GetObject(e) : nullptr;
    if (a == nullptr || a->GetFSM() == nullptr)
        return false;
    if (a->GetFSM()->GetCurrentState() == REDLIGHT)
        return true;
    float gap = 0.0f, ahead = 0.0f;
    int next = -1;
    return depth > 0 && traffic_car_ahead_in_lane(car, main_objects[car].m_waypoint, &gap, &ahead, &next) &&
           ahead < kStandingSpeed && gap < kPassingRoom + kStandingRoom && waits_for_red_light(next, depth - 1);
}

// The car, in a lane ahead of a traffic car, stands and may be passed (it does not wait for a
// red light).
bool may_be_passed(int car, float speed)
{
    return speed < kStandingSpeed && !waits_for_red_light(car, kMostQueued);
}

// The distance (metres) from a point to the segment a-b.
float distance_to_segment(const Flat& p, const Flat& a, const Flat& b)
{
    const float dx = b.x - a.x, dz = b.z - a.z;
    const float l = dx * dx + dz * dz;
    const float t = l > 0.0f ? std::clamp(((p.x - a.x) * dx + (p.z - a.z) * dz) / l, 0.0f, 1.0f) : 0.0f;
    return std::hypot(p.x - a.x - t * dx, p.z - a.z - t * dz);
}

// The lane a car passes in: its line from the waypoint behind `q` (`from`) to `q` (x and z,
// metres), and the side of `from_car` it lies on (+1 towards the line's right): the lane
// beside lies on the car's side of its line; the car's own lane, on the side away from the
// car it passes.
struct PassLane {
    Flat from, to, along;
    float side = 1.0f;
};

PassLane pass_lane(int from_car, int q)
{
    PassLane l;
    const int back = waypoint_link(q, WPL_PREVIOUS);
    const int next = waypoint_link(q, WPL_NEXT);
    l.to = flat(g_driver_map[q].m_position);
    if (game_ai_detail::valid_waypoint(back)) {
        l.from = flat(g_driver_map[back].m_position);
    } else if (game_ai_detail::valid_waypoint(next)) {
        l.from = l.to;
        l.to = flat(g_driver_map[next].m_position);
    }
    const float dx = l.to.x - l.from.x, dz = l.to.z - l.from.z;
    const float len = std::hypot(dx, dz);
    l.along = len > 0.0f ? Flat{dx / len, dz / len} : Flat{0.0f, 1.0f};
    const Flat me = flat(ai_car_position(from_car));
    // The lane's line lies on this side of the car, across the lane's way.
    l.side = (l.from.x - me.x) * l.along.z - (l.from.z - me.z) * l.along.x >= 0.0f ? 1.0f : -1.0f;
    return l;
}

// The line of the car's own lane level with `blocker`: through the waypoint of the lane (from
// the car's waypoint on) nearest the blocker, on the side away from it. (Its line drawn on from
// the car's waypoint misses the lane at the blocker where the road bends.)
PassLane own_lane_at(int car, int blocker)
{
    const Flat b = flat(ai_car_position(blocker));
    int w = main_objects[car].m_waypoint, best = -1;
    float nearest = FLT_MAX;
    for (int i = 0; i < kMostWaypointsAhead && game_ai_detail::valid_waypoint(w); ++i) {
        const Flat p = flat(g_driver_map[w].m_position);
        const float d = std::hypot(p.x - b.x, p.z - b.z);
        if (d < nearest && game_ai_detail::valid_waypoint(waypoint_link(w, WPL_PREVIOUS))) {
            nearest = d;
            best = w;
        }
        w = waypoint_link(w, WPL_NEXT);
    }
    return pass_lane(blocker, best >= 0 ? best : waypoint_link(main_objects[car].m_waypoint, WPL_NEXT));
}

// The lane the car passes in: the lane beside's line, or its own lane's (`lane` its next
// waypoint) on the side away from the blocker.
PassLane pass_lane(int car, const game_ai_detail::TrafficPass& pass)
{
    PassLane l = pass_lane(car, pass.lane);
    if (pass.own_lane)
        l.side = pass.side * own_lane_at(car, pass.blocker).side;
    return l;
}

// How far across the lane's way (towards the lane beside, metres) the corners of a car reach
// at most (`most`) and at least (`least`).
void corners_across(int car, const PassLane& l, float* least, float* most)
{
    Flat corners[4];
    car_corners(car, corners);
    *least = FLT_MAX;
    *most = -FLT_MAX;
    for (const Flat& c : corners) {
        const float a = l.side * (c.x * l.along.z - c.z * l.along.x);
        *least = std::min(*least, a);
        *most = std::max(*most, a);
    }
}

// How far (metres) the car passing keeps wide of the lane's line, away from the blocker, so
// that kPassBlockerClearance lies between them where the blocker reaches into the lane.
float pass_wide(int car, const PassLane& l, int blocker)
{
    float unused = 0.0f, most = 0.0f;
    corners_across(blocker, l, &unused, &most);
    const float line = l.side * (l.from.x * l.along.z - l.from.z * l.along.x);
    return std::max(0.0f, most + kPassBlockerClearance + car_half_width(car) - line);
}

// How far (metres) along the car's way (from its middle) a point lies.
float along_way(int car, const Flat& p)
{
    const Flat me = flat(ai_car_position(car));
    const D3DVECTOR f = ai_car_forward(car);
    const float fl = std::hypot(f.x, f.z);
    return fl > 0.0f ? ((p.x - me.x) * f.x + (p.z - me.z) * f.z) / fl : 0.0f;
}

// The car's way past `blocker` in its own lane, on the side `side` of the lane's line (+1: the
// side away from the blocker): how far it keeps wide of the line (`wide`, metres), how far
// along its way the pass reaches (`past`: kPassLookPast past the last car it passes) and the
// cars it passes (`row`). Beside the blocker it passes the cars standing further on whose
// middles lie on the blocker's side of its way and that reach into it (a finished racer resting
// in the lane past the player's car held across two lanes), wide of them all.
struct OwnLaneWay {
    float wide = 0.0f;
    float past = 0.0f;
    std::array<int, kMostQueued + 1> row{};
    std::size_t count = 0;
    bool passes(int o) const
    {
        return std::find(row.begin(), row.begin() + static_cast<std::ptrdiff_t>(count), o) !=
               row.begin() + static_cast<std::ptrdiff_t>(count);
    }
};

OwnLaneWay own_lane_way(int car, int blocker, float side)
{
    OwnLaneWay way;
    const float sign = side * own_lane_at(car, blocker).side;
    // The line level with the car `o`, signed for the side the car passes on.
    const auto line_at = [&](int o) {
        PassLane at = own_lane_at(car, o);
        at.side = sign;
        return at;
    };
    const auto take = [&](int o) {
        way.row[way.count++] = o;
        way.wide = std::max(way.wide, pass_wide(car, line_at(o), o));
        way.past = std::max(way.past, along_way(car, flat(ai_car_position(o))) + car_half_length(o) + kPassLookPast);
    };
    take(blocker);
    // How far along its way the car looks for cars in its way: to its lane's first waypoint past
    // the pass's end.
    const auto reach = [&] {
        int w = main_objects[car].m_waypoint;
        float along = 0.0f;
        for (int i = 0; i < kMostWaypointsAhead && game_ai_detail::valid_waypoint(w); ++i) {
            along = along_way(car, flat(g_driver_map[w].m_position));
            if (along > way.past)
                break;
            w = waypoint_link(w, WPL_NEXT);
        }
        return std::max(along, way.past);
    };
    CAIManager& ai = CAIManager::Instance();
    for (bool grown = true; grown && way.count < way.row.size();) {
        grown = false;
        const float end = reach();
        for (int e = -1; e < ai.GetObjectCount() && way.count < way.row.size(); ++e) {
            const int o = e < 0 ? player_info.object : ai.GetObject(e)->GetObjectIndex();
            if (o == car || !ai_valid_object(o) || main_objects[o].m_active == 0 || way.passes(o) ||
                !may_be_passed(o, std::fabs(ai_forward_speed(o))))
                continue;
            const float along = along_way(car, flat(ai_car_position(o)));
            if (along <= 0.0f || along - car_half_length(o) > end)
                continue;
            const PassLane at = line_at(o);
            const Flat c = flat(ai_car_position(o));
            const float line = at.side * (at.from.x * at.along.z - at.from.z * at.along.x);
            const float middle = at.side * (c.x * at.along.z - c.z * at.along.x) - line;
            if (middle >= way.wide || pass_wide(car, at, o) <= way.wide)
                continue;
            take(o);
            grown = true;
        }
    }
    return way;
}

// How far (metres) the line of the oncoming lane lies from the car's own lane's line `at`, on
// the side the car passes the blocker on, level with the blocker: the car's waypoint is the
// lane of its side next to the lanes of the other side, whose lane next to it traffic drives
// in; 0 when there is no such lane on that side (the car's lane has another lane or the road's
// edge there).
float oncoming_lane_off(int car, const PassLane& at, int blocker)
{
    const int chunk = main_objects[car].m_chunk;
    if (chunk < 0 || chunk >= g_road.chunk_count())
        return 0.0f;
    const c_chunk& k = g_road.chunk(chunk);
    const int w = main_objects[car].m_waypoint;
    int other = -1;
    if (k.m_right_count > 0 && k.m_right_waypoints[0] == w && k.m_left_count > 0)
        other = k.m_left_waypoints[0];
    else if (k.m_left_count > 0 && k.m_left_waypoints[0] == w && k.m_right_count > 0)
        other = k.m_right_waypoints[0];
    if (!game_ai_detail::valid_waypoint(other))
        return 0.0f;
    // The oncoming lane's waypoint nearest the blocker, along that lane both ways.
    const Flat b = flat(ai_car_position(blocker));
    const auto distance = [&b](int v) {
        const Flat p = flat(g_driver_map[v].m_position);
        return std::hypot(p.x - b.x, p.z - b.z);
    };
    int best = other;
    for (const WaypointLink way : {WPL_NEXT, WPL_PREVIOUS}) {
        int v = other;
        for (int i = 0; i < kMostWaypointsAhead; ++i) {
            v = waypoint_link(v, way);
            if (!game_ai_detail::valid_waypoint(v))
                break;
            if (distance(v) < distance(best))
                best = v;
        }
    }
    if ((g_driver_map[best].m_type & 4) != 0)
        return 0.0f;
    const Flat o = flat(g_driver_map[best].m_position);
    const float line = at.side * (at.from.x * at.along.z - at.from.z * at.along.x);
    return std::max(0.0f, at.side * (o.x * at.along.z - o.z * at.along.x) - line);
}

// Whether the lane through waypoint `q` is clear for the car to pass `blocker`: traffic may
// use it from kPassLookBehind waypoints behind q to kPassLookPast metres past the blocker
// (with no blocker, -1, past the car's own nose), and no car of the field comes within the
// car's half width and kPassClearance of the lane's line there. In the lane beside (a side
// link of the car's waypoint) that holds the blocker too, where it stands across the lanes.
// In the car's own lane (`own`, q the next waypoint of its lane, the car on the side `own_side`
// of its line as own_lane_way takes it) the blocker, and the cars standing past it that the car
// passes with it, must leave it room to keep wide of them within the lane (kLaneHalfWidth), or
// over the centre line where the oncoming lane lies on that side; the cars behind its tail
// follow it, and the others must keep that room from its way wide of the line (over the centre
// line, those coming the other way until the car is past).
bool lane_clear_to_pass(int car, int q, int blocker, bool own = false, float own_side = 1.0f)
{
    if (!lane_ahead_free(car, q, 0))
        return false;
    const Flat me = flat(ai_car_position(car));
    const D3DVECTOR f = ai_car_forward(car);
    const float fl = std::hypot(f.x, f.z);
    if (fl <= 0.0f)
        return false;
    float past = car_half_length(car) + kPassLookPast;
    if (blocker >= 0) {
        const Flat b = flat(ai_car_position(blocker));
        past = ((b.x - me.x) * f.x + (b.z - me.z) * f.z) / fl + car_half_length(blocker) + kPassLookPast;
    }
    float wide = 0.0f, side = 1.0f;
    bool over = false;
    OwnLaneWay way;
    if (own) {
        PassLane at = own_lane_at(car, blocker);
        at.side *= own_side;
        side = at.side;
        way = own_lane_way(car, blocker, own_side);
        wide = way.wide;
        past = way.past;
        const float outer = wide + car_half_width(car);
        over = outer > kLaneHalfWidth;
        if (over && outer > kOncomingLaneEdge * oncoming_lane_off(car, at, blocker))
            return false;
    }
    // Over the centre line: the time the car takes to be past, and how far ahead a car coming
    // the other way may be that reaches its way meanwhile.
    const float pass_time = past / std::max(kPassPace, ai_forward_speed(car));
    const float look = over ? past + kOncomingSpeed * pass_time : past;
    std::vector<Flat> line;
    std::size_t near_end = 0;
    int w = q;
    for (int i = 0; i < kPassLookBehind; ++i) {
        const int back = waypoint_link(w, WPL_PREVIOUS);
        if (!game_ai_detail::valid_waypoint(back))
            break;
        w = back;
    }
    for (int i = 0; i < kPassLookBehind + 4 * kMostWaypointsAhead && game_ai_detail::valid_waypoint(w); ++i) {
        const Flat p = flat(g_driver_map[w].m_position);
        line.push_back(p);
        const float along = ((p.x - me.x) * f.x + (p.z - me.z) * f.z) / fl;
        if (near_end == 0 && (along > past || i + 1 == kPassLookBehind + kMostWaypointsAhead))
            near_end = line.size();
        if (along > look || (near_end != 0 && !over))
            break;
        w = waypoint_link(w, WPL_NEXT);
        if (w >= 0 && (g_driver_map[w].m_type & 4) != 0) {
            if (near_end == 0)
                return false;
            break;
        }
    }
    if (near_end == 0)
        near_end = line.size();
    if (line.size() < 2)
        return false;
    const float room = car_half_width(car) + kPassClearance;
    const float tail = -car_half_length(car);
    // Whether the corner lies within `room` of the car's way: the lane's line, or in its own
    // lane the line `wide` off it away from the blocker (a car on the blocker's side of that
    // way, clear of it, is no hindrance).
    const auto near_way = [&](const Flat& c, std::size_t end) {
        for (std::size_t i = 0; i + 1 < end; ++i) {
            if (!own) {
                if (distance_to_segment(c, line[i], line[i + 1]) < room)
                    return true;
                continue;
            }
            const float dx = line[i + 1].x - line[i].x, dz = line[i + 1].z - line[i].z;
            const float l = std::hypot(dx, dz);
            if (l <= 0.0f)
                continue;
            const float t = ((c.x - line[i].x) * dx + (c.z - line[i].z) * dz) / (l * l);
            const float off = side * ((c.x - line[i].x) * dz - (c.z - line[i].z) * dx) / l;
            if (t >= 0.0f && t <= 1.0f && std::fabs(off - wide) < room)
                return true;
        }
        return false;
    };
    const auto in_lane = [&](int other) {
        if (other == car || (own && way.passes(other)) || !ai_valid_object(other) || main_objects[other].m_active == 0)
            return false;
        Flat corners[4];
        car_corners(other, corners);
        // A car standing wholly behind the car's tail does not come up the lane (it may be one
        // the car has just passed); in its own lane none behind it does.
        if ((own || std::fabs(ai_forward_speed(other)) < kStandingSpeed) &&
            std::all_of(std::begin(corners), std::end(corners),
                        [&](const Flat& c) { return ((c.x - me.x) * f.x + (c.z - me.z) * f.z) / fl < tail; }))
            return false;
        const auto near = [&](std::size_t end) {
            return std::any_of(std::begin(corners), std::end(corners), [&](const Flat& c) { return near_way(c, end); });
        };
        if (near(near_end))
            return true;
        // Over the centre line, a car coming the other way towards the car's way, that is nearer
        // than the end of the pass when the car is past.
        const D3DVECTOR g = ai_car_forward(other);
        const float gl = std::hypot(g.x, g.z);
        const float closing = gl > 0.0f ? -ai_forward_speed(other) * (g.x * f.x + g.z * f.z) / (gl * fl) : 0.0f;
        if (!over || closing < kStandingSpeed)
            return false;
        float nearest = FLT_MAX;
        for (const Flat& c : corners)
            nearest = std::min(nearest, ((c.x - me.x) * f.x + (c.z - me.z) * f.z) / fl);
        return nearest - closing * pass_time < past && near(line.size());
    };
    return !any_field_car(in_lane);
}

// Whether the car passing is clear of the blocker across the lane's way: every corner of it
// further towards the lane beside than every corner of the blocker, by kPassBlockerClearance.
bool clear_of_blocker(int car, const PassLane& l, int blocker)
{
    float least = 0.0f, most = 0.0f, unused = 0.0f;
    corners_across(car, l, &least, &unused);
    corners_across(blocker, l, &unused, &most);
    return least - most > kPassBlockerClearance;
}

// The speed a traffic car keeps behind the nearest car ahead in its lane (FLT_MAX with
// none): the lane of its waypoint, and from `look_ahead` on when it changes to another. It
// waits further back behind a car standing that it may pass. A car passing `pass` heeds the
// car it passes only while it is not yet clear of it, up to kStandingRoom. Passing in its own
// lane, it passes over the cars in the lane up to the pass's end (the pass holds only while
// each of them is one it passes wide of, or lies clear of its way) and heeds those it passes
// while they lie in its way. A car `ignore` is passed over.
float speed_behind_car_ahead(int car, int look_ahead, const game_ai_detail::TrafficPass* pass, int ignore = -1)
{
    const int w = main_objects[car].m_waypoint;
    const int skip = pass != nullptr ? pass->blocker : ignore;
    OwnLaneWay own;
    if (pass != nullptr && pass->own_lane)
        own = own_lane_way(car, pass->blocker, pass->side);
    float gap = 0.0f, ahead = 0.0f, most = FLT_MAX;
    int which = -1;
    if (traffic_car_ahead_in_lane(car, w, &gap, &ahead, &which, skip, own.past))
        most = traffic_speed_behind(gap, ahead, may_be_passed(which, ahead) ? kPassingRoom : kStandingRoom);
    if (look_ahead >= 0 && look_ahead != waypoint_link(w, WPL_NEXT) &&
        traffic_car_ahead_in_lane(car, look_ahead, &gap, &ahead, nullptr, skip, own.past))
        most = std::min(most, traffic_speed_behind(gap, ahead));
    for (std::size_t i = 1; i < own.count; ++i) {
        const float to = way_to_car(car, own.row[i], kPassBlockerClearance, true);
        if (to < FLT_MAX)
            most = std::min(most, traffic_speed_behind(to, 0.0f));
    }
    // The other cars within the pass's stretch, passed over in the lane: it heeds each while it
    // lies in its way (the player's car held in the lane past a racer it passes).
    if (own.count > 0) {
        CAIManager& ai = CAIManager::Instance();
        for (int e = -1; e < ai.GetObjectCount(); ++e) {
            const int o = e < 0 ? player_info.object : ai.GetObject(e)->GetObjectIndex();
            if (o == car || o == ignore || own.passes(o) || !ai_valid_object(o) || main_objects[o].m_active == 0 ||
                along_way(car, flat(ai_car_position(o))) - car_half_length(o) > own.past)
                continue;
            const float to = way_to_car(car, o, kPassBlockerClearance, true);
            if (to < FLT_MAX)
                most = std::min(most, traffic_speed_behind(to, speed_along_way(car, o)));
        }
    }
    // The car it passes, while that lies in its way (turning out, its way goes wide of it).
    if (pass != nullptr && !clear_of_blocker(car, pass_lane(car, *pass), pass->blocker)) {
        const float way = way_to_car(car, pass->blocker, kPassBlockerClearance, true);
        if (way < FLT_MAX)
            most = std::min(most, traffic_speed_behind(way, 0.0f));
    }
    return most;
}

// Once the player's race is over, whether the car's way over to the lane beside (from its
// middle to the point it steers for) is clear: no point round the outline of another car,
// the one it passes too, within its half width and kPassClearance of it. (A car held
// standing aslant towards the lane beside, clear of that lane's line, lies across that way;
// the car then keeps to its own lane, or goes over later, nearer or past it.)
bool way_over_clear(int car, const game_ai_detail::TrafficPass& pass)
{
    if (!ai_player_race_over())
        return true;
    const Flat me = flat(ai_car_position(car)), to = flat(game_ai_detail::traffic_pass_target(car, pass));
    const float room = car_half_width(car) + kPassClearance;
    const auto across = [&](int o) {
        if (o == car || !ai_valid_object(o) || main_objects[o].m_active == 0)
            return false;
        const std::array<Flat, 4 * kOutlineSteps> outline = car_outline(o);
        return std::any_of(outline.begin(), outline.end(),
                           [&](const Flat& c) { return distance_to_segment(c, me, to) < room; });
    };
    return !any_field_car(across);
}

} // namespace

namespace game_ai_detail {

float car_half_length(int object)
{
    return car_half_size(object);
}

float way_to_car_ahead(int car, int other)
{
    return way_to_car(car, other, 0.0f, true);
}

float room_behind_car_ahead(int car, int look_ahead, int ignore)
{
    return speed_behind_car_ahead(car, look_ahead, nullptr, ignore);
}

float gap_ahead_in_lane(int car, int w)
{
    float gap = 0.0f, ahead = 0.0f;
    return traffic_car_ahead_in_lane(car, w, &gap, &ahead) ? gap : FLT_MAX;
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
void hold_traffic_speed(CAIObject& a, int look_ahead, float target, const TrafficPass* pass)
{
    const int car = a.GetObjectIndex();
    const float behind = speed_behind_car_ahead(car, look_ahead, pass);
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

bool lane_beside_clear(int car, int q)
{
    return lane_clear_to_pass(car, q, -1);
}

bool find_traffic_pass(int car, TrafficPass* pass)
{
    const int w = main_objects[car].m_waypoint;
    float gap = 0.0f, ahead = 0.0f;
    int blocker = -1;
    if (!valid_waypoint(w) || !traffic_car_ahead_in_lane(car, w, &gap, &ahead, &blocker) ||
        !may_be_passed(blocker, ahead))
        return false;
    for (const WaypointLink side : {WPL_SECOND_SIDE, WPL_FIRST_SIDE}) {
        const int q = waypoint_link(w, side);
        if (valid_waypoint(q) && lane_clear_to_pass(car, q, blocker)) {
            TrafficPass over;
            over.blocker = blocker;
            over.lane = q;
            over.own_lane = false;
            if (!way_over_clear(car, over))
                continue;
            *pass = over;
            return true;
        }
    }
    // No lane beside is clear (a car held across two lanes once the player's race is over
    // reaches into both): the car passes it in its own lane, wide of it, where it leaves room,
    // on the side away from it or else on the other (a car standing past it on that side).
    const int q = waypoint_link(w, WPL_NEXT);
    if (!ai_player_race_over() || !valid_waypoint(q))
        return false;
    for (const float side : {1.0f, -1.0f}) {
        if (lane_clear_to_pass(car, q, blocker, true, side)) {
            pass->blocker = blocker;
            pass->lane = q;
            pass->own_lane = true;
            pass->side = side;
            return true;
        }
    }
    return false;
}

D3DVECTOR traffic_pass_target(int car, const TrafficPass& pass)
{
    const PassLane l = pass_lane(car, pass);
    const Flat me = flat(ai_car_position(car));
    const float reach = std::max(kPassSteerAhead, std::fabs(ai_forward_speed(car)) * kPassSteerTime);
    const float t = (me.x - l.from.x) * l.along.x + (me.z - l.from.z) * l.along.z + reach;
    // Wide of the lane's line where the blocker reaches into the lane.
    const float wide =
        pass.own_lane ? own_lane_way(car, pass.blocker, pass.side).wide : pass_wide(car, l, pass.blocker);
    const float nx = l.side * l.along.z, nz = -l.side * l.along.x;
    const D3DVECTOR y = ai_car_position(car);
    return {(l.from.x + t * l.along.x + wide * nx) / kInputUnitsScale, y.y,
            (l.from.z + t * l.along.z + wide * nz) / kInputUnitsScale};
}

bool backs_up_to_pass(int car, const TrafficPass& pass)
{
    const float v = ai_forward_speed(car);
    const float way = way_to_car(car, pass.blocker, kPassBlockerClearance, true);
    const bool backing = v < -0.05f && way < kPullOutRoom;
    if (!backing && !(v < kStandingSpeed && way < kBackUpFrom))
        return false;
    // Room behind it: no car of the field within its width and kPassClearance there.
    float behind = way_to_car(car, player_info.object, kPassClearance, false);
    CAIManager& ai = CAIManager::Instance();
    for (int e = 0; e < ai.GetObjectCount(); ++e) {
        const int other = ai.GetObject(e)->GetObjectIndex();
        if (other != car)
            behind = std::min(behind, way_to_car(car, other, kPassClearance, false));
    }
    return behind >= kBackUpClear;
}

bool back_up_to_pass(CAIObject& a, const TrafficPass& pass, float u)
{
    const int car = a.GetObjectIndex();
    if (!backs_up_to_pass(car, pass))
        return false;
    const float v = ai_forward_speed(car);
    // Backing up, the wheels turned away from the lane beside swing its nose towards it.
    a.m_TrafficControl[0] = (2.0f / 3.0f) * u;
    a.m_TrafficControl[1] = 0.0f;
    a.m_TrafficControl[2] = 0.0f;
    set_traffic_forward_speed(car, std::max(-kBackUpSpeed, std::min(v, 0.0f) - kBackUpRate * ai_frame_time()));
    return true;
}

float room_passing(int car, const TrafficPass& pass)
{
    return speed_behind_car_ahead(car, pass.lane, &pass);
}

void control_traffic_speed_passing(CAIObject& a, const TrafficPass& pass, float u)
{
    float target = std::max(5.0f, 30.0f - 0.18f * std::fabs(u));
    target = std::min(target, a.m_CruiseSpeed);
    hold_traffic_speed(a, pass.lane, target, &pass);
}

} // namespace game_ai_detail
