#pragma once
// A traffic car's speed behind the car ahead in its lane (traffic_speed.cpp), for the traffic
// driving of traffic_driving.cpp and the police cars that drive on as traffic.
class CAIObject;

namespace game_ai_detail {

// Gas below `target` (m/s), brake above it, never faster than stops the car behind the
// nearest car ahead in its lane (its waypoint's lane, and from `look_ahead` on when that is
// another); firm braking for a car ahead.
void hold_traffic_speed(CAIObject& a, int look_ahead, float target);
// The cruising target from the steering angle `u`, the car's cruise speed and the slowest
// car on its waypoint and on `look_ahead`, held by hold_traffic_speed.
void control_traffic_speed(CAIObject& a, int look_ahead, float u);
// The most speed (m/s) the car may have behind the nearest car ahead in its lane (as
// hold_traffic_speed keeps to; FLT_MAX with none), 0 once it has no room left to it.
float room_behind_car_ahead(int car, int look_ahead);
// With no room left to the car ahead (`room` 0) a car slower than a metre a second is
// put to rest where it stands, and true. Merely set to a standstill each frame, it took the
// pull of a slope in each physics step and crept on into the car ahead, which it then
// pushed along the road.
bool stand_behind_car_ahead(int car, float room);

} // namespace game_ai_detail
