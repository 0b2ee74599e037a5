#pragma once
// A traffic car's speed behind the car ahead in its lane and its way past a car standing in
// it (traffic_speed.cpp), for the traffic driving of traffic_driving.cpp and the police cars
// that drive on as traffic; a car's half length, for the super cop's room behind its target;
// the way to a car ahead, for a racer standing against one.
#include "plat/d3dtypes.hpp"

class CAIObject;

namespace game_ai_detail {

// Half the car's length in metres, from its model's bounds (2.5 for an object without a
// model in use).
float car_half_length(int object);
// How far (metres) the car has along its way ahead of its nose before its outline meets the
// outline of `other`; FLT_MAX when it never does.
float way_to_car_ahead(int car, int other);

// A car standing in a traffic car's lane (`blocker`) that it passes through the lane beside,
// entered at waypoint `lane` (a side link of its waypoint), or (`own_lane`) in its own lane,
// wide of it, `lane` then the next waypoint of its lane and `side` the side of the lane's line
// it keeps to (+1 or -1 across the lane's way, as the blocker lies on -1).
struct TrafficPass {
    int blocker = -1;
    int lane = -1;
    bool own_lane = false;
    float side = 1.0f;
};

// Gas below `target` (m/s), brake above it, never faster than stops the car behind the
// nearest car ahead in its lane (its waypoint's lane, and from `look_ahead` on when that is
// another; further back behind a standing car it may pass); firm braking for a car ahead. A
// car passing heeds the car it passes only until it is clear of it.
void hold_traffic_speed(CAIObject& a, int look_ahead, float target, const TrafficPass* pass = nullptr);
// The cruising target from the steering angle `u`, the car's cruise speed and the slowest
// car on its waypoint and on `look_ahead`, held by hold_traffic_speed.
void control_traffic_speed(CAIObject& a, int look_ahead, float u);
// The most speed (m/s) the car may have behind the nearest car ahead in its lane (as
// hold_traffic_speed keeps to; FLT_MAX with none), 0 once it has no room left to it. A car
// `ignore` is passed over (the super cop's target, which it bashes on purpose).
float room_behind_car_ahead(int car, int look_ahead, int ignore = -1);
// How far (metres, bumper to bumper) the nearest car ahead of the car lies in the lane through
// waypoint `w`, looked for as room_behind_car_ahead looks; FLT_MAX with none.
float gap_ahead_in_lane(int car, int w);
// With no room left to the car ahead (`room` 0) a car slower than a metre a second is
// put to rest where it stands, and true. Merely set to a standstill each frame, it took the
// pull of a slope in each physics step and crept on into the car ahead, which it then
// pushed along the road.
bool stand_behind_car_ahead(int car, float room);

// Whether the lane through waypoint `q` (a lane beside the car's, level with it or ahead)
// is clear for the car to move over into: traffic may use it, and no car of the field comes
// within the car's half width and half a metre of its line from six waypoints behind q to
// 12 m past the car's nose (a car standing wholly behind the car's tail aside).
bool lane_beside_clear(int car, int q);

// The car standing nearest ahead in the traffic car's lane, when it may be passed (it does
// not wait for a red light) and a lane beside is clear past it (the left one first), or else,
// once the player's race is over, it leaves the car room beside it within its own lane: false
// with none.
bool find_traffic_pass(int car, TrafficPass* pass);
// The point (game units) the car passing steers for: on the lane beside, ahead of it.
D3DVECTOR traffic_pass_target(int car, const TrafficPass& pass);
// Whether a car passing backs up first: standing too close behind the car it passes to turn
// out round it (its way to it within 2.5 m), or backing up already with less than 6 m of way
// to it, while it has room behind it.
bool backs_up_to_pass(int car, const TrafficPass& pass);
// The speed (m/s) a car backing up to pass goes at most.
inline constexpr float kBackUpSpeed = 1.5f;
// A car that backs_up_to_pass backs up at up to kBackUpSpeed, the wheels turned so that its nose
// swings towards the lane beside (`u`: the angle to the point it steers for): its controls and
// speed are set and true; false when it drives on.
bool back_up_to_pass(CAIObject& a, const TrafficPass& pass, float u);
// The most speed (m/s) a car passing may have: behind the nearest car ahead in the lane it
// takes, and behind the car it passes until it is clear of it (FLT_MAX with none).
float room_passing(int car, const TrafficPass& pass);
// The cruising target from the steering angle `u` and the car's cruise speed, held by
// hold_traffic_speed as the car passes.
void control_traffic_speed_passing(CAIObject& a, const TrafficPass& pass, float u);

} // namespace game_ai_detail
