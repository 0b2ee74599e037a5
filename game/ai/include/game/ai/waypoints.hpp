#pragma once
// The AI's view of the driver map: the successor of a waypoint by kind, the curve value of
// every waypoint (CAIWayPointManager), the lane choice of agents and the waypoint a number
// of steps ahead of a car.
#include <cstdint>
#include <memory>
#include <vector>

#include "shared/singleton.hpp"

// The four links of a driver-map waypoint. The same link goes by four numbers:
//
//   link          word in the .dmp file   c_waypoint::m_links   successor kind   traffic
//   next          0                       0                     1                straight on
//   second side   1                       2                     2                its left lane
//   first side    2                       1                     0                its right lane
//   previous      3                       3                     3                the lane behind
//
// (The loader swaps the file's middle pair into m_links.) Side links lead diagonally into
// the next chunk of the neighbouring lane: the first side link to the outer lane (lane + 1
// of that side), the second side link to the inner lane (lane - 1).
enum WaypointLink : int {
    WPL_NEXT = 0,
    WPL_FIRST_SIDE = 1,
    WPL_SECOND_SIDE = 2,
    WPL_PREVIOUS = 3,
};

// The link of waypoint w (-1 for none, for a link outside the map, or for w outside it).
int waypoint_link(int w, WaypointLink link);

// Successor kinds 0..7 (first side, next, second side, previous, first/second side of the
// waypoint two back, the waypoint level with w on the first/second side); other kinds and
// missing links give -1. A negative waypoint (or one past the map) is fatal.
int get_waypoint_successor(int waypoint, int kind);

// The AI's own data of one driver-map waypoint (same index).
class CAIWaypoint {
public:
    virtual ~CAIWaypoint() = default;
    // The turn at the waypoint in radians times 3.14; 3.14 pi without next or previous.
    float m_CurveValue = 0.0f;
};

class CAIWayPointManager : public Singleton<CAIWayPointManager, true> {
public:
    // One point per driver-map waypoint; returns the number of points.
    int Init();
    // Appends a point; its index.
    int CreateNewPoint();
    void CalcCurveAngle();
    // Null outside 0..count-1.
    CAIWaypoint* GetPoint(int index) const;
    int GetCount() const { return static_cast<int>(m_Points.size()); }

private:
    friend class Singleton<CAIWayPointManager, true>;
    CAIWayPointManager() = default;
    std::vector<std::unique_ptr<CAIWaypoint>> m_Points;
};

// The race load's step once the stage is loaded: the points and their curve values.
void init_ai_waypoints();

// The player's car is in the waypoint's obstacle list.
bool player_on_waypoint(int waypoint);
// The lowest forward speed of the traffic cars on the waypoint (largest float: none).
float slowest_traffic_speed(int waypoint);
// The lowest forward speed of the active cars other than `object` on the waypoint that
// lie ahead of the car (in front of the line through it across its heading); the largest
// float when none.
float slowest_car_on_waypoint(int object, int waypoint);
// 0 the agent's car in the same lane as its target's, 1 in a lower lane, 2 in a higher.
int compare_target_lane(int entry);
// A waypoint with trigger 2 is replaced by the first lane's waypoint of the car's chunk and
// side that has another trigger (the given one when all have trigger 2).
int skip_closed_waypoint(int object, int waypoint);

// The five ways of the lane choice: two lanes over on the first side, one lane over on the
// first side, straight on, one and two lanes over on the second side.
struct LaneChoice {
    std::uint8_t free = 1;
    float speed = 0.0f; // the slowest car that blocks the way (largest float: none)
    int waypoint = -1;  // the target waypoint
};
extern LaneChoice g_LaneChoices[5];

// Fills g_LaneChoices for agent `entry` and returns the chosen way 0..4.
int choose_agent_lane(int entry);
// The waypoint `count` steps ahead of the car (next, else first side, else second side).
int waypoint_ahead(int object, int count);
