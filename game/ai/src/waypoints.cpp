/*
 * Follows the links of the driver map's waypoints for the AI cars and picks the way an agent takes
 * next. waypoint_link gives -1 for a missing waypoint and accepts -1 as input, so lookups chain
 * without checks between; get_waypoint_successor ends the program on an invalid number, and
 * step_ahead also where no way leads on. The curve values sit in a second table that Init must
 * size to the map before CalcCurveAngle fills it. choose_agent_lane rates five ways in the shared
 * g_LaneChoices from the cars listed on the waypoints and returns the index of the entry to
 * follow.
 */
#include "game/ai/waypoints.hpp"
#include "waypoint_check.hpp"

#include <cfloat>
#include <cmath>
#include <utility>

#include "engine/rceng.hpp"
#include "engine/road_records.hpp"
#include "game/ai/ai_assert.hpp"
#include "game/ai/ai_common.hpp"
#include "game/ai/ai_manager.hpp"
#include "game/ai/ai_object.hpp"
#include "game/ai/car_control.hpp"
#include "game/ai/car_view.hpp"
#include "game/race/player_info.hpp"
#include "quorsupport/debuglog.hpp"

namespace {

constexpr double kWaypointPi = 3.14159265358979323846;

// The successor straight on, else towards the first side, else the second; fatal without.
int step_ahead(int w, int chunk)
{
    // The kinds are those of get_waypoint_successor. A side link serves only where the lane itself
    // has no next waypoint.
    for (int kind : {1, 0, 2}) {
        const int s = get_waypoint_successor(w, kind);
        if (s >= 0)
            return s;
    }
    fatal_error("%s:%d Waypoint %d near chunk %d has no successor", __FILE__, __LINE__, w, chunk);
}

void lower(LaneChoice& c, float speed)
{
    if (speed < c.speed)
        c.speed = speed;
}

// Folds every side but 0 into 1, as the lane lists know only left (0) and right.
int car_side(int object)
{
    const int side = main_objects[object].m_side;
    return side == 0 ? 0 : 1;
}

// The lane number of the car's waypoint in its chunk: its place in the left list, else in
// the right list, else -1.
int lane_of(int object)
{
    if (!ai_valid_object(object))
        return -1;
    const int chunk = main_objects[object].m_chunk;
    if (chunk < 0 || chunk >= g_road.chunk_count())
        return -1;
    const c_chunk& c = g_road.chunk(chunk);
    const int w = main_objects[object].m_waypoint;
    for (int i = 0; i < c.m_left_count && i < kMaxLaneWaypoints; ++i)
        if (c.m_left_waypoints[i] == w)
            return i;
    for (int i = 0; i < c.m_right_count && i < kMaxLaneWaypoints; ++i)
        if (c.m_right_waypoints[i] == w)
            return i;
    return -1;
}

} // namespace

// Filled anew by each choose_agent_lane call: 0 and 4 lie two lanes over to the first and second
// side, 1 and 3 one lane over, 2 is straight on. The index returned is of use only with the
// entry's waypoint, until the next call.
LaneChoice g_LaneChoices[5];

int waypoint_link(int w, WaypointLink link)
{
    if (!game_ai_detail::valid_waypoint(w))
        return -1;
    const int l = g_driver_map[w].m_links[link];
    return game_ai_detail::valid_waypoint(l) ? l : -1;
}

// A missing link gives -1, but an invalid `w` is fatal, so check a waypoint before asking for its
// successor.
int get_waypoint_successor(int w, int kind)
{
    if (w < 0 || !game_ai_detail::valid_waypoint(w))
        fatal_error("(%s):%d Illegal current waypoint given (%d)", __FILE__, __LINE__, w);
    int r = -1;
    switch (kind) {
    case 0:
        r = waypoint_link(w, WPL_FIRST_SIDE);
        break;
    case 1:
        r = waypoint_link(w, WPL_NEXT);
        break;
    case 2:
        r = waypoint_link(w, WPL_SECOND_SIDE);
        break;
    case 3:
        r = waypoint_link(w, WPL_PREVIOUS);
        break;
    case 4:
    // Kinds 4 and 5 go two waypoints back in the own lane, then across; a gap anywhere on the way
    // carries through as -1.
    case 5: {
        const int p = waypoint_link(waypoint_link(w, WPL_PREVIOUS), WPL_PREVIOUS);
        r = waypoint_link(p, kind == 4 ? WPL_FIRST_SIDE : WPL_SECOND_SIDE);
        break;
    }
    // Kinds 6 and 7 find the waypoint one back in the lane beside. Across and then back is tried
    // first; if either link is missing, back and then across may still reach it.
    case 6:
    case 7: {
        const WaypointLink side = kind == 6 ? WPL_FIRST_SIDE : WPL_SECOND_SIDE;
        const int a = waypoint_link(w, side);
        const int ap = waypoint_link(a, WPL_PREVIOUS);
        if (a >= 0 && ap >= 0)
            r = ap;
        else
            r = waypoint_link(waypoint_link(w, WPL_PREVIOUS), side);
        break;
    }
    default:
        r = -1;
    }
    return r < 0 ? -1 : r;
}

// ---- the AI's waypoint data ----

int CAIWayPointManager::Init()
{
    const int n = g_driver_map.status() != 0 ? g_driver_map.size() : 0;
    if (ai_debug_on())
        write_debug_log("g_driver_map has %d elements\n", n);
    // Points of an earlier map go first, so that index i of the table stays waypoint i of the
    // loaded map. Without a map the table ends up empty.
    m_Points.clear();
    try {
        for (int i = 0; i < n; ++i)
            CreateNewPoint();
    } catch (...) {
        fatal_error("CAIWayPointManager::Init - failed.");
    }
    return GetCount();
}

int CAIWayPointManager::CreateNewPoint()
{
    try {
        m_Points.push_back(std::make_unique<CAIWaypoint>());
    } catch (...) {
        fatal_error("CreateNewPoint errored");
    }
    return GetCount() - 1;
}

void CAIWayPointManager::CalcCurveAngle()
{
    for (int i = 0; i < GetCount(); ++i) {
        int a = -1;
        for (int kind : {1, 0, 2}) {
            a = get_waypoint_successor(i, kind);
            if (a >= 0)
                break;
        }
        if (a < 0 && ai_debug_on())
            write_debug_log("Waypoint %d  has no successor\n", i);
        const int b = get_waypoint_successor(i, 3);
        // Half a turn stands for a waypoint lacking a way in or out, the largest value the wrapped
        // angle can take.
        double angle = kWaypointPi;
        if (a >= 0 && b >= 0) {
            const D3DVECTOR& pi = g_driver_map[i].m_position;
            const D3DVECTOR& pa = g_driver_map[a].m_position;
            const D3DVECTOR& pb = g_driver_map[b].m_position;
            // The heading out of the waypoint less the heading into it, both in the ground plane
            // (x and z): 0 on a straight road, with the sign telling the side of the bend.
            angle = std::atan2(static_cast<double>(pa.z) - pi.z, static_cast<double>(pa.x) - pi.x) -
                    std::atan2(static_cast<double>(pi.z) - pb.z, static_cast<double>(pi.x) - pb.x);
            // The difference of two atan2 results can reach almost a full turn, so it is brought
            // back into (-pi, pi]: headings of 170 and -170 degrees differ by 340, which becomes
            // -20.
            while (angle > kWaypointPi)
                angle -= 2 * kWaypointPi;
            while (angle <= -kWaypointPi)
                angle += 2 * kWaypointPi;
        }
        // The stored value is the angle times 3.14, not plain radians: a quarter turn gives about
        // 4.93, a waypoint without both neighbours about 9.86.
        m_Points[static_cast<std::size_t>(i)]->m_CurveValue = static_cast<float>(angle * 3.14);
    }
    if (ai_debug_on())
        write_debug_log("CalcCurveAngle DONE.\n");
}

CAIWaypoint* CAIWayPointManager::GetPoint(int index) const
{
    return index >= 0 && index < GetCount() ? m_Points[static_cast<std::size_t>(index)].get() : nullptr;
}

// Needs the driver map loaded, and has to run again after another map is loaded, as both steps go
// by its waypoint count.
void init_ai_waypoints()
{
    CAIWayPointManager::Instance().Init();
    CAIWayPointManager::Instance().CalcCurveAngle();
}

// ---- obstacle queries ----

bool player_on_waypoint(int w)
{
    if (!game_ai_detail::valid_waypoint(w))
        return false;
    const c_waypoint& p = g_driver_map[w];
    for (int i = 0; i < p.m_obstacle_count && i < kMaxObstacles; ++i)
        if (p.m_obstacles[i] == player_info.object)
            return true;
    return false;
}

// Counts traffic cars anywhere on the waypoint, ahead or not. FLT_MAX means none, so the result
// can go straight into a minimum.
float slowest_traffic_speed(int w)
{
    float slowest = FLT_MAX;
    if (!game_ai_detail::valid_waypoint(w) || !CAIManager::Exists())
        return slowest;
    const c_waypoint& p = g_driver_map[w];
    for (int i = 0; i < p.m_obstacle_count && i < kMaxObstacles; ++i) {
        const int o = p.m_obstacles[i];
        if (ai_valid_object(o) && CAIManager::Instance().GetTrafficIndex(o) != -1 && ai_forward_speed(o) < slowest)
            slowest = ai_forward_speed(o);
    }
    return slowest;
}

float slowest_car_on_waypoint(int object, int w)
{
    float slowest = FLT_MAX;
    if (!game_ai_detail::valid_waypoint(w) || !ai_valid_object(object))
        return slowest;
    const D3DVECTOR me = ai_car_position(object);
    const D3DVECTOR f = ai_car_forward(object);
    const c_waypoint& p = g_driver_map[w];
    for (int i = 0; i < p.m_obstacle_count && i < kMaxObstacles; ++i) {
        const int o = p.m_obstacles[i];
        if (o == object || !ai_valid_object(o) || main_objects[o].m_active == 0)
            continue;
        const D3DVECTOR other = ai_car_position(o);
        const float dx = other.x - me.x, dz = other.z - me.z;
        // The dot product with the car's forward vector keeps only cars in front; one exactly
        // level gives 0 and does not count.
        if (dx * f.x + dz * f.z > 0.0f && ai_forward_speed(o) < slowest)
            slowest = ai_forward_speed(o);
    }
    return slowest;
}

// Gives 1 when the agent's lane number is below its target's, 2 when above, 0 when equal or
// without an agent. A car found in no lane has -1 and so ranks below lane 0.
int compare_target_lane(int entry)
{
    const CAIObject* agent = CAIManager::Instance().GetObject(entry);
    if (agent == nullptr)
        return 0;
    const int mine = lane_of(agent->m_ObjectIndex);
    const int target = lane_of(agent->m_TargetObject);
    return mine < target ? 1 : (mine > target ? 2 : 0);
}

// Trigger 2 marks a waypoint as closed. The replacement is the lowest open lane on the car's side
// of the car's own chunk, which need not be the chunk of `w`; with every lane closed `w` comes
// back unchanged.
int skip_closed_waypoint(int object, int w)
{
    if (!game_ai_detail::valid_waypoint(w) || g_driver_map[w].m_trigger != 2 || !ai_valid_object(object))
        return w;
    const int chunk = main_objects[object].m_chunk;
    if (chunk < 0 || chunk >= g_road.chunk_count())
        return w;
    const int side = car_side(object);
    const c_chunk& c = g_road.chunk(chunk);
    const int count = side == 0 ? c.m_left_count : c.m_right_count;
    for (int lane = 0; lane < count && lane < kMaxLaneWaypoints; ++lane) {
        const int l = rceng_get_waypoint_index(chunk, lane, side);
        if (game_ai_detail::valid_waypoint(l) && g_driver_map[l].m_trigger != 2)
            return l;
    }
    return w;
}

namespace {

int start_waypoint(int object)
{
    return skip_closed_waypoint(object, get_nearest_waypoint(object, car_side(object)));
}

} // namespace

// The entry must hold an agent. Ways are closed by cars around the agent, rated by the slowest car
// on them, then taken in an order that depends on the target's side.
int choose_agent_lane(int entry)
{
    const CAIObject* agent = CAIManager::Instance().GetObject(entry);
    const int o = agent->m_ObjectIndex;
    const int w = start_waypoint(o);
    const float own = ai_forward_speed(o);
    for (LaneChoice& c : g_LaneChoices)
        c = LaneChoice{1, FLT_MAX, -1};

    // Cars on the own waypoint: ahead and slower, or beside.
    bool ahead = false, first = false, second = false;
    if (game_ai_detail::valid_waypoint(w)) {
        const c_waypoint& p = g_driver_map[w];
        for (int i = 0; i < p.m_obstacle_count && i < kMaxObstacles; ++i) {
            const int other = p.m_obstacles[i];
            if (other == o || !ai_valid_object(other))
                continue;
            const D3DVECTOR at = ai_car_position(other);
            const int r = GetAngleToPosition(o, at.x, at.y, at.z);
            // Angles run to 4096 for a full circle, so this is the 45 degrees either side of the
            // nose. A car there closes the way only if slower; one beside closes both ways on its
            // side at any speed, and one behind (1536 to 2560) is ignored.
            if (r < 512 || r > 3584)
                ahead = ahead || ai_forward_speed(other) < own;
            else if (r <= 1535)
                second = true;
            else if (r >= 2561)
                first = true;
        }
    }
    if (ahead)
        g_LaneChoices[2].free = 0;
    if (first)
        g_LaneChoices[0].free = g_LaneChoices[1].free = 0;
    if (second)
        g_LaneChoices[3].free = g_LaneChoices[4].free = 0;

    const auto s = [o](int x) { return slowest_car_on_waypoint(o, x); };
    // One side: entries `two` (two lanes over) and `one` (one lane over, then straight on).
    const auto side = [&](WaypointLink link, LaneChoice& two, LaneChoice& one) {
        const int a = waypoint_link(w, link);
        if (a < 0) {
            two.free = one.free = 0;
            return;
        }
        // A slow car one lane over holds up both ways, since the way two lanes over crosses that
        // lane too.
        if (s(a) < two.speed)
            two.speed = one.speed = s(a);
        const int far = waypoint_link(a, link);
        if (far >= 0) {
            lower(two, s(far));
            two.waypoint = far;
        } else {
            two.free = 0;
        }
        const int on = waypoint_link(a, WPL_NEXT);
        if (on >= 0) {
            lower(one, s(on));
            one.waypoint = on;
        } else {
            one.free = 0;
        }
    };
    side(WPL_FIRST_SIDE, g_LaneChoices[0], g_LaneChoices[1]);
    side(WPL_SECOND_SIDE, g_LaneChoices[4], g_LaneChoices[3]);

    const int n = waypoint_link(w, WPL_NEXT);
    if (n < 0) {
        g_LaneChoices[2].free = 0;
    } else {
        lower(g_LaneChoices[2], s(n));
        const int nn = waypoint_link(n, WPL_NEXT);
        if (nn >= 0) {
            lower(g_LaneChoices[2], s(nn));
            g_LaneChoices[2].waypoint = nn;
        } else {
            g_LaneChoices[2].free = 0;
        }
        // A one-lane change that is closed now may work a waypoint later, from the next waypoint
        // to its side. The speed found before is kept and can only drop further.
        for (auto [entry_index, link] : {std::pair{1, WPL_FIRST_SIDE}, std::pair{3, WPL_SECOND_SIDE}}) {
            LaneChoice& c = g_LaneChoices[entry_index];
            const int b = waypoint_link(n, link);
            if (c.free == 0 && b >= 0) {
                c.free = 1;
                c.waypoint = b;
                lower(c, s(b));
            }
        }
    }
    for (LaneChoice& c : g_LaneChoices)
        if (c.waypoint >= 0)
            lower(c, slowest_traffic_speed(c.waypoint));

    // Ways free of slower cars count as fully open; a waypoint the lane choice should avoid
    // only half.
    for (LaneChoice& c : g_LaneChoices)
        if (c.free != 0 && c.speed > own)
            c.speed = game_ai_detail::valid_waypoint(c.waypoint) && (g_driver_map[c.waypoint].m_type & 4) != 0
                          ? FLT_MAX / 2
                          : FLT_MAX;

    // Each row is an order of preference: relation 0 starts straight on, 1 with the first side, 2
    // with the second.
    static const int rows[3][5] = {{2, 1, 0, 3, 4}, {1, 2, 0, 3, 4}, {3, 2, 4, 0, 1}};
    const int relation = agent->m_TargetRelation >= 0 && agent->m_TargetRelation <= 2 ? agent->m_TargetRelation : 0;
    const int* row = rows[relation];
    for (int i = 0; i < 5; ++i)
        if (g_LaneChoices[row[i]].free != 0 && g_LaneChoices[row[i]].speed == FLT_MAX)
            return row[i];
    int best = -1;
    // Starting just above zero leaves out ways behind a standing or reversing car. The strict
    // comparison gives a tie to the way earlier in the row.
    float best_speed = FLT_MIN;
    for (int i = 0; i < 5; ++i) {
        const LaneChoice& c = g_LaneChoices[row[i]];
        if (c.free != 0 && c.speed > best_speed) {
            best = row[i];
            best_speed = c.speed;
        }
    }
    if (best >= 0)
        return best;

    // Nothing free: straight on, two steps.
    LaneChoice& c = g_LaneChoices[0];
    // Entry 0 is reused here for the way straight on, so its index no longer means two lanes over;
    // the waypoint in the entry tells where to go. With no successor step_ahead ends the program.
    c = LaneChoice{1, FLT_MAX, -1};
    const int chunk = ai_chunk_of(o);
    const int b = step_ahead(w, chunk);
    lower(c, s(b));
    const int b2 = step_ahead(b, chunk);
    lower(c, s(b2));
    c.waypoint = b2;
    return 0;
}

// A count of 0 gives the starting waypoint itself, already moved off a closed lane; walking past
// the end of the road is fatal.
int waypoint_ahead(int object, int count)
{
    int w = start_waypoint(object);
    const int chunk = ai_chunk_of(object);
    for (int k = 0; k < count; ++k)
        w = step_ahead(w, chunk);
    return w;
}
