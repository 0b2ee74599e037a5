// Traffic driving: the per-frame state step and the AI_Traffic state handlers, lane
// following with the simple force model, red lights, exit and merge paths, the player's
// horn, and the path cars driven along their points.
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

using game_ai_detail::control_traffic_speed;
using game_ai_detail::hold_traffic_speed;
using game_ai_detail::TrafficPass;

namespace {

constexpr double kTrafficPi = 3.14159265358979323846;
constexpr int kTrafficLightTimer = 1;
constexpr int kLightsNotSetUp = 65535;

TrafficLinks g_TrafficLinks;
// The car whose source plays the horn (-1: none).
int g_HornCar = -1;

CAIObject* tagent(int entry)
{
    return CAIManager::Instance().GetObject(entry);
}

int traffic_light()
{
    return g_TrafficLinks.light_state != nullptr ? g_TrafficLinks.light_state() : kLightsNotSetUp;
}

bool horn_held()
{
    if (g_TrafficLinks.horn_held != nullptr)
        return g_TrafficLinks.horn_held();
    return CGameInputManager::Instance()->IsHorn();
}

bool path_valid(int path)
{
    return path >= 0 && path < g_path_count && path < kMaxPaths;
}

// The object stands on the waypoint, is active and is not `self`.
bool other_active_on(int waypoint, int self)
{
    if (waypoint < 0 || waypoint >= g_driver_map.size())
        return false;
    const c_waypoint& w = g_driver_map[waypoint];
    for (int i = 0; i < w.m_obstacle_count && i < kMaxObstacles; ++i) {
        const int o = w.m_obstacles[i];
        if (o != self && ai_valid_object(o) && main_objects[o].m_active != 0)
            return true;
    }
    return false;
}

// An active object on one of the `ahead` waypoints that follow p along the links behind.
bool lane_behind_taken(int object, int p, int ahead)
{
    int w = p;
    for (int i = 0; i < ahead; ++i) {
        w = waypoint_link(w, WPL_PREVIOUS);
        if (w < 0)
            return false;
        if (other_active_on(w, object))
            return true;
    }
    return false;
}

bool no_traffic_waypoint(int w)
{
    return w < 0 || (g_driver_map[w].m_type & 4) != 0;
}

// The signed angle from the car's heading to the direction d (x and z), `quarter` units a
// quarter turn. The side comes from the cross product of heading and direction; a point
// behind the car lies more than a quarter turn away (up to two quarters), so a car turns
// round to a point it has passed instead of driving on away from it.
float traffic_angle_to(int object, D3DVECTOR d, float quarter)
{
    const float l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (l > 0.0f)
        d = {d.x / l, d.y / l, d.z / l};
    const D3DVECTOR f = ai_car_forward(object);
    const double c = std::clamp(static_cast<double>(f.z * d.x - f.x * d.z), -1.0, 1.0);
    double a = std::acos(c) - kTrafficPi / 2;
    if (static_cast<double>(f.x * d.x + f.z * d.z) < 0.0)
        a = (a < 0.0 ? -kTrafficPi : kTrafficPi) - a;
    return static_cast<float>(a * (2 / kTrafficPi) * quarter);
}

// Whether a car at `me` is done with point k of the path: within the reach (a squared
// distance in x and z), or past it, beyond the line through it square to the path's way
// there (from point k-1, or to point k+1 for the first point). A car whose turn is wider
// than the reach would otherwise circle a point it passed beside for good.
bool path_point_reached(const path_info& path, int k, const D3DVECTOR& me, float reach)
{
    const int count = std::min(path.point_count, kMaxPathPoints);
    if (k < 0 || k >= count)
        return false;
    const D3DVECTOR& t = path.points[k].position;
    const float dx = t.x - me.x, dz = t.z - me.z;
    if (dx * dx + dz * dz < reach)
        return true;
    D3DVECTOR from = t, to = t;
    if (k > 0)
        from = path.points[k - 1].position;
    else if (count > 1)
        to = path.points[1].position;
    const float wx = to.x - from.x, wz = to.z - from.z;
    if (wx == 0.0f && wz == 0.0f)
        return false;
    return (me.x - t.x) * wx + (me.z - t.z) * wz >= 0.0f;
}

void switch_off(int object)
{
    ai_seam_stop_object_sound(object);
    c_obj_main& o = main_objects[object];
    o.m_active = 0;
    set_physical_object_active(o.m_physics, false);
}

} // namespace

void take_waypoint_side(CAIObject& a, int w)
{
    const int car = a.GetObjectIndex();
    if (!ai_valid_object(car))
        return;
    c_obj_main& o = main_objects[car];
    int right = 0;
    if (o.m_chunk >= 0 && o.m_chunk < g_road.chunk_count()) {
        const c_chunk& k = g_road.chunk(o.m_chunk);
        for (int i = 0; i < k.m_right_count && i < kMaxLaneWaypoints; ++i)
            right |= k.m_right_waypoints[i] == w ? 1 : 0;
    }
    o.m_side = right;
    o.m_waypoint = w;
    a.m_TrafficSide = right;
}

void release_traffic_horn(int object)
{
    if (g_HornCar != object || object < 0)
        return;
    if (g_HornSource != -1)
        seam_stop_static_sound(g_HornSource);
    if (ai_valid_object(object))
        main_objects[object].m_sound_source = g_HornSavedSource;
    g_HornSavedSource = -1;
    g_HornCar = -1;
}

namespace {

void release_horn(int object)
{
    release_traffic_horn(object);
}

// Frees the entry of a car that is switched off.
void free_traffic_car(int object)
{
    release_horn(object);
    switch_off(object);
    DeleteTrafficObject(object);
}

} // namespace

void take_traffic_car_out_of_play(int object)
{
    free_traffic_car(object);
}

namespace {

void steer_traffic_car(int entry, int p1, int p2)
{
    CAIObject& a = *tagent(entry);
    const int car = a.GetObjectIndex();
    const D3DVECTOR me = ai_car_position(car);
    const D3DVECTOR& t = g_driver_map[p2].m_position;
    const float u = traffic_angle_to(car, {t.x - me.x, t.y - me.y, t.z - me.z}, 1024.0f);
    a.m_TrafficControl[0] = -(2.0f / 3.0f) * u;
    control_traffic_speed(a, p1, u);
    drive_simple_car_body(car, a.m_TrafficControl, false);
}

float traffic_s60()
{
    return g_AIDifficulty.max_speed60;
}

// The forward speed held at S60 once reached, else raised by 5 a second, and at least
// `least`. With `braking`, a car faster than S60 slows to it by that much a second, as a
// braking car does, instead of being cut to it at once.
void path_speed_up(int object, float dt, float least = 0.0f, float braking = 0.0f)
{
    const float v = traffic_body_forward_speed(object);
    const float s60 = traffic_s60();
    float to = v >= s60 ? s60 : v + 5.0f * dt;
    if (braking > 0.0f && v > s60)
        to = std::max(s60, v - braking * dt);
    set_traffic_forward_speed(object, std::max(to, least));
}

int traffic_heading(int object)
{
    return direction_to_angle(ai_car_forward(object));
}

} // namespace

void set_traffic_links(const TrafficLinks& links)
{
    g_TrafficLinks = links;
}

void reset_traffic_for_tests()
{
    g_TrafficLinks = TrafficLinks();
    g_HornSource = -1;
    g_HornSavedSource = -1;
    g_HornCar = -1;
    g_TrafficRandom = 0;
    g_TrafficTypeCount = 0;
    g_MaxTrafficLeft = 0;
    g_MaxTrafficRight = 0;
    g_TrafficCarsAdded = 0;
    for (traffic_type& t : g_TrafficTypes)
        t = traffic_type{};
}

void handle_traffic_state(int entry)
{
    CAIObject& a = *tagent(entry);
    const int car = a.GetObjectIndex();
    const int state = a.GetFSM()->GetCurrentState();
    switch (state) {
    case DRIVING:
        traffic_driving_step(entry);
        break;
    case REDLIGHT:
        if (traffic_light() != 0)
            a.ChangeState(DRIVING);
        break;
    case END_OF_ROAD:
    case AFSLAG:
        break;
    case COLLISION:
        if (a.m_TrafficTime < 0) {
            const int kind = a.m_TrafficFlags & 3;
            if (kind == 2) {
                a.ChangeState(PATH_CROSS);
            } else if (kind == 3) {
                a.ChangeState(INVOEGEN);
            } else {
                // A plain car goes back to where it was before the collision.
                const int previous = a.GetFSM()->GetPreviousState();
                a.ChangeState(previous >= DRIVING && previous <= CHANGE_LANE_RIGHT && previous != COLLISION ? previous
                                                                                                            : DRIVING);
            }
            main_objects[car].m_ai_flag = 1;
        }
        break;
    case PATH_CROSS:
        if (path_valid(a.m_PathIndex) && a.m_PathPoint == g_paths[a.m_PathIndex].point_count)
            free_traffic_car(car);
        break;
    case INVOEGEN:
        traffic_merge_step(entry);
        break;
    case AVOID_RACER_LEFT:
    case AVOID_RACER_RIGHT:
        if (player_horn_near(car, 5))
            a.ChangeState(choose_lane_change_state(car, 1));
        break;
    case CHANGE_LANE_LEFT:
    case CHANGE_LANE_RIGHT: {
        int w = main_objects[car].m_waypoint;
        bool near = false;
        for (int i = 0; i < 5 && w >= 0 && !near; ++i) {
            near = w == a.m_PathPoint;
            w = waypoint_link(w, WPL_PREVIOUS);
        }
        if (!near)
            a.ChangeState(DRIVING);
        break;
    }
    default:
        fatal_error("%s:%d Traffic object has illegal state %d", __FILE__, __LINE__, state);
    }
}

void traffic_driving_step(int entry)
{
    CAIObject& a = *tagent(entry);
    const int car = a.GetObjectIndex();
    c_obj_main& o = main_objects[car];
    // A merging car that the player has left behind goes back to the pool.
    if ((a.m_TrafficFlags & 3) == 3 && path_valid(a.m_PathIndex) && g_paths[a.m_PathIndex].type == 10) {
        const int player = player_info.object;
        const int pc = ai_valid_object(player) ? main_objects[player].m_chunk : o.m_chunk;
        if (std::abs(signed_chunk_difference(o.m_chunk, pc)) > g_RaceInfo.visible_chunks - 1) {
            free_traffic_car(car);
            return;
        }
    }
    if (o.m_player_value == 1)
        return;
    if (o.m_chunk != a.m_TrafficChunk) {
        a.m_TrafficChunk = o.m_chunk;
        if (check_traffic_path_exits(entry))
            return;
        if (o.m_chunk >= 0 && o.m_chunk < g_road.chunk_count()) {
            for (const int trigger : g_road.chunk(o.m_chunk).m_triggers) {
                if (trigger == 4 || trigger == 5 || trigger == 6 || trigger == 8) {
                    a.m_CruiseSpeed = get_traffic_cruise_speed(trigger, a.m_TrafficFlags);
                } else if (trigger == 44) {
                    a.ChangeState(END_OF_ROAD);
                    return;
                }
            }
        }
    }
    const int w = o.m_waypoint;
    if (w >= 0 && w < g_driver_map.size() && g_driver_map[w].m_trigger == 10 && traffic_light() == 0 &&
        (a.m_TrafficFlags & TC_RED_LIGHT) == 0) {
        a.ChangeState(REDLIGHT);
        return;
    }
    const int n = (a.m_TrafficFlags & TC_GRANNY) != 0 ? 10 : (a.m_TrafficFlags & TC_BLIND) != 0 ? 3 : 5;
    if (player_horn_near(car, n)) {
        const int l = find_lane_waypoint(car, w, 0, 1);
        const int r = find_lane_waypoint(car, w, 2, 1);
        if (l != -1 && lane_ahead_free(car, l, 2))
            a.ChangeState(AVOID_RACER_LEFT);
        else if (r != -1 && lane_ahead_free(car, r, 2))
            a.ChangeState(AVOID_RACER_RIGHT);
        else
            a.ChangeState(DRIVING);
    }
}

int choose_lane_change_state(int object, int avoid)
{
    const int w = main_objects[object].m_waypoint;
    const int l = find_lane_waypoint(object, w, 0, 1);
    if (l != -1 && lane_ahead_free(object, l, 2))
        return avoid != 0 ? AVOID_RACER_LEFT : CHANGE_LANE_LEFT;
    const int r = find_lane_waypoint(object, w, 2, 1);
    if (r != -1 && lane_ahead_free(object, r, 2))
        return avoid != 0 ? AVOID_RACER_RIGHT : CHANGE_LANE_RIGHT;
    return DRIVING;
}

namespace {

// How near (metres) a car on an exit may be for another to take the same exit after it, and
// how far ahead or behind (metres) a car in a lane between a car and its exit is in its way.
constexpr float kExitRoom = 20.0f;
constexpr float kExitBeside = 12.0f;

// Whether the object, coming up to the exit path, has a car in its way: another traffic car
// on that exit within kExitRoom (two cars abreast, or nose to tail, would go through the
// exit's one opening together), or any car in a lane on the exit's side of it, less than
// kExitBeside ahead or behind (which the object would cut across).
bool exit_way_taken(int path, int object)
{
    const D3DVECTOR me = ai_car_position(object);
    const D3DVECTOR f = ai_car_forward(object);
    const float fl = std::hypot(f.x, f.z);
    if (fl <= 0.0f || !path_valid(path) || g_paths[path].point_count < 1)
        return false;
    const float fx = f.x / fl, fz = f.z / fl;
    // Across the car's way, positive towards the side of the road the exit leaves by (where
    // it ends).
    const path_info& exit = g_paths[path];
    const D3DVECTOR& end = exit.points[std::min(exit.point_count, kMaxPathPoints) - 1].position;
    const float side = (end.x - me.x) * fz - (end.z - me.z) * fx >= 0.0f ? 1.0f : -1.0f;
    // In a lane on the exit's side, beside the car or nearly.
    const auto beside = [&](int car) {
        const D3DVECTOR q = ai_car_position(car);
        const float dx = (q.x - me.x) * kInputUnitsScale, dz = (q.z - me.z) * kInputUnitsScale;
        const float across = side * (dx * fz - dz * fx);
        return std::fabs(dx * fx + dz * fz) < kExitBeside && across > 1.5f && across < 8.0f;
    };
    const auto near = [&](int car) {
        const D3DVECTOR q = ai_car_position(car);
        return std::hypot(q.x - me.x, q.z - me.z) * kInputUnitsScale < kExitRoom;
    };
    for (int e = 0; e < CAIManager::Instance().GetObjectCount(); ++e) {
        const CAIObject* other = tagent(e);
        const int car = other != nullptr ? other->GetObjectIndex() : -1;
        if (car == object || !ai_valid_object(car) || main_objects[car].m_active == 0)
            continue;
        const bool on_it = e >= AI_FIRST_TRAFFIC && other->GetFSM() != nullptr &&
                           other->GetFSM()->GetCurrentState() == AFSLAG && other->m_PathIndex == path;
        if ((on_it && near(car)) || beside(car))
            return true;
    }
    // The player's car, which no agent drives.
    const int player = player_info.object;
    return player != object && ai_valid_object(player) && main_objects[player].m_active != 0 && beside(player);
}

} // namespace

bool check_traffic_path_exits(int entry)
{
    CAIObject& a = *tagent(entry);
    const int car = a.GetObjectIndex();
    for (int p = 0; p < g_path_count && p < kMaxPaths; ++p) {
        path_info& path = g_paths[p];
        bool take = false;
        if (path.type == 11) {
            // The roll comes before the way-clear look, so that a car held by another beside it
            // draws from the random numbers as any car coming up to the exit does.
            take = path.trigger_chunk != 0 && path.trigger_chunk == a.m_TrafficChunk && path.started == 0 &&
                   path_starts_on_right_side(p) == a.m_TrafficSide && plat::crt_rand() % 100 < 50 &&
                   !exit_way_taken(p, car);
            if (take)
                path.started = 1;
        } else if (path.type == 12) {
            take = path.trigger_chunk != 0 &&
                   (path.trigger_chunk == a.m_TrafficChunk || path.trigger_chunk == main_objects[car].m_chunk) &&
                   path_starts_on_right_side(p) == a.m_TrafficSide && !exit_way_taken(p, car);
        }
        if (take) {
            a.ChangeState(AFSLAG);
            a.m_PathIndex = p;
            a.m_PathPoint = 0;
            return true;
        }
    }
    return false;
}

int path_starts_on_right_side(int path)
{
    if (!path_valid(path) || g_paths[path].point_count < 1)
        return 0;
    const path_info& p = g_paths[path];
    if (p.trigger_chunk < 0 || p.trigger_chunk >= g_road.chunk_count())
        return 0;
    const D3DVECTOR& s = p.points[0].position;
    const auto d = [&s](int w) {
        const D3DVECTOR& q = g_driver_map[w].m_position;
        return (q.x - s.x) * (q.x - s.x) + (q.z - s.z) * (q.z - s.z);
    };
    const c_chunk& k = g_road.chunk(p.trigger_chunk);
    float left = FLT_MAX;
    for (int i = 0; i < k.m_left_count; ++i)
        left = std::min(left, d(k.m_left_waypoints[i]));
    for (int i = 0; i < k.m_right_count; ++i)
        if (d(k.m_right_waypoints[i]) < left)
            return 1;
    return 0;
}

void traffic_merge_step(int entry)
{
    CAIObject& a = *tagent(entry);
    if (!path_valid(a.m_PathIndex) || a.m_PathPoint != g_paths[a.m_PathIndex].point_count)
        return;
    const int car = a.GetObjectIndex();
    c_obj_main& o = main_objects[car];
    o.m_angular_speed.y = 0;
    const int w = o.m_waypoint;
    if (w < 0 || w >= g_driver_map.size())
        return;
    if (g_driver_map[w].m_obstacle_count > 1)
        return;
    const int behind = waypoint_link(w, WPL_PREVIOUS);
    if (behind >= 0 && g_driver_map[behind].m_obstacle_count > 0)
        return;
    const int behind2 = waypoint_link(behind, WPL_PREVIOUS);
    if (behind2 >= 0 && g_driver_map[behind2].m_obstacle_count > 0)
        return;
    a.ChangeState(DRIVING);
    a.m_TrafficTime = 0;
    take_waypoint_side(a, w);
}

void drive_traffic_car(int entry)
{
    // A car standing in the lane, with a lane beside clear past it: the car pulls out round it.
    CAIObject& driver = *tagent(entry);
    TrafficPass pass;
    if (driver.GetFSM()->GetCurrentState() == DRIVING &&
        game_ai_detail::find_traffic_pass(driver.GetObjectIndex(), &pass)) {
        const int car = driver.GetObjectIndex();
        const D3DVECTOR me = ai_car_position(car);
        const D3DVECTOR t = game_ai_detail::traffic_pass_target(car, pass);
        const float u = traffic_angle_to(car, {t.x - me.x, t.y - me.y, t.z - me.z}, 1024.0f);
        if (!game_ai_detail::back_up_to_pass(driver, pass, u)) {
            driver.m_TrafficControl[0] = -(2.0f / 3.0f) * u;
            game_ai_detail::control_traffic_speed_passing(driver, pass, u);
        }
        drive_simple_car_body(car, driver.m_TrafficControl, false);
        return;
    }
    int p1 = -1;
    int p2 = -1;
    if (find_traffic_route(entry, &p1, &p2)) {
        steer_traffic_car(entry, p1, p2);
        return;
    }
    // No lane ahead is free: the car holds its way and gives no gas, braking for the car in
    // its way. (The force of its last frame, kept, drove it on into that car.)
    CAIObject& a = *tagent(entry);
    const int car = a.GetObjectIndex();
    a.m_TrafficControl[0] = 0.0f;
    hold_traffic_speed(a, -1, 0.0f);
    drive_simple_car_body(car, a.m_TrafficControl, false);
}

bool find_traffic_route(int entry, int* p1, int* p2)
{
    const CAIObject& a = *tagent(entry);
    const int car = a.GetObjectIndex();
    const int state = a.GetFSM()->GetCurrentState();
    int order[3] = {1, 0, 2};
    if (state == AVOID_RACER_LEFT || state == CHANGE_LANE_LEFT) {
        order[0] = 0, order[1] = 1, order[2] = 2;
    } else if (state == AVOID_RACER_RIGHT || state == CHANGE_LANE_RIGHT) {
        order[0] = 2, order[1] = 1, order[2] = 0;
    }
    const int f = a.m_TrafficFlags;
    const int ahead = (f & TC_GRANNY) != 0 ? 3 : (f & TC_SLOPPY) != 0 ? 1 : (f & TC_BLIND) != 0 ? 0 : 2;
    const int w = main_objects[car].m_waypoint;
    for (const int k0 : order) {
        const int first = find_lane_waypoint(car, w, k0, ahead);
        if (first == -1)
            continue;
        for (const int k1 : order) {
            const int second = find_lane_waypoint(car, first, k1, ahead);
            if (second != -1) {
                *p1 = first;
                *p2 = second;
                return true;
            }
        }
    }
    return false;
}

int find_lane_waypoint(int object, int w, int kind, int ahead)
{
    if (w < 0 || w >= g_driver_map.size())
        return -1;
    if (kind == 1) {
        const int p = waypoint_link(w, WPL_NEXT);
        return p != -1 && straight_ahead_free(object, p) ? p : -1;
    }
    const int p = waypoint_link(w, kind == 0 ? WPL_SECOND_SIDE : WPL_FIRST_SIDE);
    if (no_traffic_waypoint(p) || lane_behind_taken(object, p, ahead))
        return -1;
    return p;
}

bool lane_ahead_free(int object, int p, int ahead)
{
    return !no_traffic_waypoint(p) && !lane_behind_taken(object, p, ahead);
}

bool straight_ahead_free(int object, int p)
{
    if (no_traffic_waypoint(p))
        return false;
    const c_waypoint& w = g_driver_map[p];
    const float speed = ai_forward_speed(object);
    for (int i = 0; i < w.m_obstacle_count && i < kMaxObstacles; ++i) {
        const int o = w.m_obstacles[i];
        if (o == object || !ai_valid_object(o) || main_objects[o].m_active == 0)
            continue;
        const D3DVECTOR q = ai_car_position(o);
        const int angle = GetAngleToPosition(object, q.x, q.y, q.z);
        if (angle < 513 || angle > 3071 || ai_forward_speed(o) >= speed)
            continue;
        const int e = CAIManager::Instance().GetTrafficIndex(o);
        if (e != -1 && tagent(e)->GetFSM() != nullptr && tagent(e)->GetFSM()->GetCurrentState() == REDLIGHT)
            continue;
        return false;
    }
    return true;
}

bool player_horn_near(int object, int n)
{
    if (!ai_valid_object(object))
        return false;
    int w = main_objects[object].m_waypoint;
    bool near = false;
    for (int i = 0; i < n && w >= 0 && !near; ++i) {
        near = player_on_waypoint(w);
        w = waypoint_link(w, WPL_PREVIOUS);
    }
    return near && horn_held();
}

bool player_oncoming(int object)
{
    const int player = player_info.object;
    if (!ai_valid_object(object) || !ai_valid_object(player))
        return false;
    const int pw = main_objects[player].m_waypoint;
    int w = main_objects[object].m_waypoint;
    bool ahead = false;
    for (int i = 0; i < 3 && !ahead; ++i) {
        w = waypoint_link(w, WPL_NEXT);
        if (w < 0)
            break;
        ahead = w == pw;
    }
    if (!ahead)
        return false;
    int d = traffic_heading(player) - traffic_heading(object);
    d = ((d % 4096) + 4096) % 4096;
    return d >= 1793 && d <= 2303;
}

bool player_in_front_on_waypoint(int object)
{
    const int player = player_info.object;
    if (!ai_valid_object(object) || !ai_valid_object(player) || !player_on_waypoint(main_objects[object].m_waypoint))
        return false;
    const D3DVECTOR p = ai_car_position(player);
    const int angle = GetAngleToPosition(object, p.x, p.y, p.z);
    return angle < 1024 || angle > 3072;
}

void follow_traffic_path(int entry)
{
    CAIObject& a = *tagent(entry);
    if (!path_valid(a.m_PathIndex))
        return;
    const path_info& path = g_paths[a.m_PathIndex];
    if (a.m_PathPoint < 0 || a.m_PathPoint >= path.point_count || a.m_PathPoint >= kMaxPathPoints)
        return;
    const int car = a.GetObjectIndex();
    const D3DVECTOR me = ai_car_position(car);
    const D3DVECTOR& t = path.points[a.m_PathPoint].position;
    const float dx = t.x - me.x;
    const float dz = t.z - me.z;
    const float u = traffic_angle_to(car, {dx, 0, dz}, 1024.0f);
    a.m_TrafficControl[0] = -(2.0f / 3.0f) * u;
    const bool faster = ai_forward_speed(car) < std::max(5.0f, 10.0f - 2.0f * 0.18f * std::fabs(u));
    a.m_TrafficControl[1] = faster ? 100.0f : 0.0f;
    a.m_TrafficControl[2] = faster ? 0.0f : 100.0f;
    drive_simple_car_body(car, a.m_TrafficControl, false);
    if (path_point_reached(path, a.m_PathPoint, me, 900.0f))
        ++a.m_PathPoint;
}

int path_traffic_handler(int object)
{
    const FrameSectionScope timing(kFrameSectionAi);
    if (!CAIManager::Exists())
        return 1;
    const int e = CAIManager::Instance().GetTrafficIndex(object);
    if (e == -1)
        return 1;
    CAIObject& a = *tagent(e);
    if (!path_valid(a.m_PathIndex))
        return 1;
    const path_info& path = g_paths[a.m_PathIndex];
    const int kind = path.type;
    const float dt = ai_frame_time();
    const int count = std::min(path.point_count, kMaxPathPoints);
    // The side of the lane the car drove onto (nearest of either side's) becomes its side.
    const auto take_lane_side = [&] {
        if (main_objects[object].m_chunk >= 0 && main_objects[object].m_chunk < g_road.chunk_count())
            take_waypoint_side(a, get_nearest_waypoint(object, -1));
    };
    if (a.m_PathPoint < count) {
        const D3DVECTOR me = ai_car_position(object);
        D3DVECTOR t = path.points[a.m_PathPoint].position;
        D3DVECTOR d{t.x - me.x, t.y - me.y, t.z - me.z};
        if (d.x * d.x + d.y * d.y + d.z * d.z < 900.0f || path_point_reached(path, a.m_PathPoint, me, 0.0f)) {
            ++a.m_PathPoint;
            if (a.m_PathPoint < count) {
                t = path.points[a.m_PathPoint].position;
                d = {t.x - me.x, t.y - me.y, t.z - me.z};
            }
        }
        const float u = traffic_angle_to(object, d, 2048.0f);
        float* c = a.m_TrafficControl;
        c[0] = -(2.0f / 3.0f) * u;
        if (static_cast<float>(path.time) > ai_forward_speed(object)) {
            c[2] = 0;
            c[1] = std::min(100.0f, c[1] + 100.0f * dt);
        } else {
            c[1] = 0;
            c[2] = std::min(100.0f, c[2] + 200.0f * dt);
        }
        drive_simple_car_body(object, c, true);
        // A police car's source is its siren, which ends where it cannot go on; a civilian
        // car's is its engine.
        const bool police = kind >= 13 && kind <= 18;
        if (!police || path_siren_due(object, true, a.m_PathStandTime))
            ai_seam_handle_object_sound(object, 1);
        else
            ai_seam_stop_object_sound(object);
    } else if (kind == 14 || kind == 17 || kind == 20) {
        // Brakes to a stop, a police car with its siren ended; the brake's force held at rest
        // would back the car up.
        if (kind != 20)
            ai_seam_stop_object_sound(object);
        a.m_TrafficControl[1] = 0;
        a.m_TrafficControl[2] = ai_forward_speed(object) > 0.5f ? 100.0f : 0.0f;
        apply_path_traffic_forces(object, a.m_TrafficControl);
    } else if (kind == 15 || kind == 18 || kind == 21) {
        // It joins the traffic on the lane it drove onto: the side of that lane (nearest of
        // either side's) is its side from now on, the one whose lanes it follows.
        take_lane_side();
        a.ChangeState(DRIVING);
        main_objects[object].m_handler = &traffic_car_handler;
    } else if (kind == 13 || kind == 16 || kind == 19) {
        if (ai_out_of_player_sight(object)) {
            // Out of the player's sight it leaves play. The path no longer owns the car: the
            // race's end must not free it a second time.
            if (g_paths[a.m_PathIndex].object == object)
                g_paths[a.m_PathIndex].object = -1;
            release_horn(object);
            // The police car leaves with its siren.
            ai_seam_stop_object_sound(object);
            DeleteTrafficObject(object);
            free_main_object(object);
            return 1;
        }
        // Where the player sees it, it drives on in its lane as traffic drives (its room to
        // the car ahead, round a standing one), a police car's siren ended, a civilian car's
        // engine heard, until it is out of his sight: a car that vanished there was seen to.
        // The side of the lane it drove onto is its side from now on (taken once; the point
        // counter past the path's end marks it).
        if (a.m_PathPoint == count) {
            take_lane_side();
            ++a.m_PathPoint;
        }
        if (kind == 19)
            ai_seam_handle_object_sound(object, 1);
        else
            ai_seam_stop_object_sound(object);
        drive_traffic_car(e);
    }
    if (kind < 13 || kind > 18) {
        update_traffic_light_glow(object, 1);
        const c_obj_main& o = main_objects[object];
        for (int i = 0; i < o.m_sub_count && i < kMaxSubObjects; ++i)
            if (o.m_sub_objects[i] >= 0)
                d3d_get_object(o.m_sub_objects[i]).update_matrix();
    } else {
        update_car_light_glow(object, 1);
        if (a.m_PathPoint < count)
            update_cop_lights(object, 1);
    }
    return 1;
}

void drive_simple_car_body(int car, const float control[3], bool path_car)
{
    // A body the physics has put to rest takes no constant force: a car given gas is woken,
    // one given none stays at rest (the model's impulses would wake it).
    if (ai_valid_object(car) && main_objects[car].m_physics != nullptr) {
        kit::Object* k = main_objects[car].m_physics->GetKitObject();
        if (k != nullptr && k->IsResting()) {
            if (control[1] <= 0.0f)
                return;
            k->Wake();
        }
    }
    if (path_car)
        apply_path_traffic_forces(car, control);
    else
        apply_simple_car_forces(car, control);
}

void apply_path_traffic_forces(SimpleCarBody& car, const float control[3])
{
    // The plain car's forces with pushes that follow the gas and the brake.
    apply_simple_car_forces(car, control, 0.013f * control[1], 0.013f * control[2]);
}

void apply_path_traffic_forces(int object, const float control[3])
{
    const FrameSectionScope timing(kFrameSectionDynamics);
    if (!ai_valid_object(object) || main_objects[object].m_physics == nullptr)
        return;
    c_obj_main& o = main_objects[object];
    const int mesh = o.get_mesh();
    if (mesh < 0 || mesh >= _d3d_mesh_ptr.size())
        return;
    c_mesh& m = _d3d_mesh_ptr[mesh];
    if (!m.bounds.computed)
        m.compute_bounds();
    PhysicsSimpleCar car(*o.m_physics, o.m_inv_mass, m.bounds.corners);
    apply_path_traffic_forces(car, control);
}

int lane_of_waypoint(int chunk, int waypoint)
{
    if (chunk < 0 || chunk >= g_road.chunk_count())
        return -1;
    const c_chunk& k = g_road.chunk(chunk);
    for (int i = 0; i < k.m_left_count; ++i)
        if (k.m_left_waypoints[i] == waypoint)
            return i;
    for (int i = 0; i < k.m_right_count; ++i)
        if (k.m_right_waypoints[i] == waypoint)
            return i;
    return -1;
}

int direction_to_angle(const D3DVECTOR& direction)
{
    const double x = direction.x == 0.0f ? 0.0001 : static_cast<double>(direction.x);
    const double a = std::atan2(x, static_cast<double>(direction.z)) * 4096.0 / (2 * kTrafficPi);
    const int r = static_cast<int>(std::lround(a));
    return ((r % 4096) + 4096) % 4096;
}

// ---- AI_Traffic ----

void AI_Traffic::HandleStateDriving()
{
    const int car = GetObjectIndex();
    m_TrafficTime += ai_frame_time();
    drive_traffic_car(GetFSMIndex());
    if (!ai_valid_object(car))
        return;
    // Once the player's race is over his car is held where it stands: a car behind it does not
    // honk at it, as it cannot drive on.
    const bool meets = player_oncoming(car) || (!ai_player_race_over() && player_in_front_on_waypoint(car));
    if (meets && g_HornCar == -1) {
        c_obj_main& o = main_objects[car];
        g_HornCar = car;
        g_HornSavedSource = o.m_sound_source;
        o.m_sound_source = g_HornSource;
    } else if (!meets) {
        release_horn(car);
    }
}

void AI_Traffic::HandleStateRedLight()
{
    const int car = GetObjectIndex();
    if (!ai_valid_object(car))
        return;
    c_obj_main& o = main_objects[car];
    const float dt = ai_frame_time();
    o.m_velocity.z -= 3.0f * dt * o.m_velocity.z;
    o.m_angular_speed.y -= 3.0f * dt * o.m_angular_speed.y;
    // The body itself brakes to a stop (its last drive force would carry it across the
    // line; a brake held at rest would back it up).
    m_TrafficControl[0] = 0;
    m_TrafficControl[1] = 0;
    m_TrafficControl[2] = o.m_velocity.z > 0.5f ? 100.0f : 0.0f;
    apply_simple_car_forces(car, m_TrafficControl);
    slow_traffic_body(car, 3.0f, dt);
}

void AI_Traffic::HandleStateEndOfRoad()
{
    const int car = GetObjectIndex();
    if (!ai_valid_object(car))
        return;
    main_objects[car].m_ai_flag = 0;
    main_objects[car].m_active = 1;
}

void AI_Traffic::HandleStateCollision()
{
    const int car = GetObjectIndex();
    drive_traffic_car(GetFSMIndex());
    const float dt = ai_frame_time();
    m_TrafficTime -= dt;
    if (!ai_valid_object(car))
        return;
    c_obj_main& o = main_objects[car];
    o.m_angular_speed.y -= 3.0f * dt * o.m_angular_speed.y;
    o.m_ai_flag = 0;
}

void AI_Traffic::HandleStateAvoidRacer()
{
    drive_traffic_car(GetFSMIndex());
    m_TrafficTime -= ai_frame_time();
}

void AI_Traffic::HandleStateChangeLane()
{
    drive_traffic_car(GetFSMIndex());
}

void AI_Traffic::HandleStatePathCross()
{
    const int car = GetObjectIndex();
    if (!ai_valid_object(car))
        return;
    c_obj_main& o = main_objects[car];
    if (m_PathPoint == 0) {
        o.m_velocity.x = 0;
        o.m_angular_speed.y = 0;
        set_traffic_forward_speed(car, 0.0f);
        if (traffic_light() == 0 && clock_get_timer(kTrafficLightTimer) > 2000)
            m_PathPoint = 1;
        else
            return;
    }
    follow_traffic_path(GetFSMIndex());
    path_speed_up(car, ai_frame_time());
}

void AI_Traffic::HandleStateInvoegen()
{
    const int car = GetObjectIndex();
    if (!ai_valid_object(car) || !path_valid(m_PathIndex))
        return;
    const path_info& path = g_paths[m_PathIndex];
    if (m_PathPoint == 0) {
        m_PathPoint = 1;
        if (path.point_count >= 2 && main_objects[car].m_physics != nullptr) {
            const D3DVECTOR& p0 = path.points[0].position;
            const D3DVECTOR& p1 = path.points[1].position;
            const float heading = -static_cast<float>(direction_to_angle({p1.x - p0.x, p1.y - p0.y, p1.z - p0.z}));
            main_objects[car].m_physics->MoveTo(p0, {0, heading, 0});
        }
    }
    if (m_PathPoint < path.point_count)
        follow_traffic_path(GetFSMIndex());
}

void AI_Traffic::HandleStateAfslag()
{
    const int car = GetObjectIndex();
    if (!ai_valid_object(car) || !path_valid(m_PathIndex))
        return;
    path_info& path = g_paths[m_PathIndex];
    c_obj_main& o = main_objects[car];
    if (m_PathPoint >= path.point_count) {
        o.m_velocity = {0, 0, 0};
        o.m_angular_speed.y = 0;
        if (o.m_physics != nullptr)
            o.m_physics->SetConstantForce({0, 0, 0});
        release_horn(car);
        switch_off(car);
        path.started = 0;
        // A pool car waits switched off to be placed again; any other car (one that merged
        // from a path) leaves the traffic: its path brings it again.
        if ((m_TrafficFlags & 3) != 1)
            DeleteTrafficObject(car);
        return;
    }
    follow_traffic_path(GetFSMIndex());
    path_speed_up(car, ai_frame_time(), 5.0f, kTrafficBraking);
}
