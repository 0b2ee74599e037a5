#pragma once
// A traffic car's speed behind the car ahead in its lane (traffic_speed.cpp), for the traffic
// driving of traffic_driving.cpp.
class CAIObject;

namespace game_ai_detail {

// Gas below `target` (m/s), brake above it, never faster than stops the car behind the
// nearest car ahead in its lane (its waypoint's lane, and from `look_ahead` on when that is
// another); firm braking for a car ahead.
void hold_traffic_speed(CAIObject& a, int look_ahead, float target);
// The cruising target from the steering angle `u`, the car's cruise speed and the slowest
// car on its waypoint and on `look_ahead`, held by hold_traffic_speed.
void control_traffic_speed(CAIObject& a, int look_ahead, float u);

} // namespace game_ai_detail
