#pragma once
// A scripted driver for tests and the run script: it fills a car's CCarControls to steer at
// the lane waypoint two chunks ahead of the car at a target speed.
#include "plat/d3dtypes.hpp"

class CCarControls;

// What the driver looks at, in game axes (y up).
struct ScriptedDriveView {
    D3DVECTOR position;   // the car's
    D3DVECTOR forward;    // its forward axis
    D3DVECTOR right;      // its sideways axis (+x of the car)
    float speed = 0.0f;   // forward speed, m/s
    D3DVECTOR target;     // the point to steer at
    float target_kmh = 0; // the speed to hold
};

// Steers at the target in proportion to its angle off the nose (full lock at 0.5 rad or
// more, full lock the turning side when it lies behind); gas below the target speed in
// proportion to the shortfall, brake 5 km/h or more above it. No handbrake, no turbo.
void scripted_drive_controls(const ScriptedDriveView& view, CCarControls& controls);

// The same for the car of a main object on its current chunk: the target is the waypoint
// of `lane` on `side` two chunks ahead (the track is a loop), moved `aside` game units to
// the right across the road (negative: to the left). Behind a car in its lane the driver
// keeps its distance (scripted_car_ahead, scripted_follow_kmh). Nothing for an object
// without a physics object or a chunk.
void scripted_drive(int object, float target_kmh, int lane, int side, CCarControls& controls, float aside = 0.0f);

// The length of a car and the gap a driver keeps to the car ahead when both stand, in game
// units (ten to the metre).
inline constexpr float kScriptedCarLength = 50.0f;
inline constexpr float kScriptedStandingGap = 60.0f;
// The time gap a driver keeps behind a car ahead on top of the standing gap: a racing gap,
// close enough that the driver stays with the field and passes it where a lane is free.
inline constexpr float kScriptedHeadwaySeconds = 0.75f;

// The nearest car ahead of the object's car (within five chunks) that is in `lane` of
// `side`: a car on a waypoint of that side (every racer, traffic and chasing police car
// stands on one) within 30 units of the lane's line where it is. `gap` is the room between
// the two cars (the distance along the driver's heading less a car's length), `other_kmh`
// the other car's speed along that heading. False when there is none.
bool scripted_car_ahead(int object, int lane, int side, float& gap, float& other_kmh);

// What the driver sees in one lane of its side: the nearest car ahead in it (as
// scripted_car_ahead) and whether a car is beside it there (in the lane, from a car's
// length and a half behind to level with the driver), which keeps the driver from moving
// into that lane.
struct ScriptedLaneView {
    bool ahead = false;
    float gap = 0.0f;
    float other_kmh = 0.0f;
    bool beside = false;
};
ScriptedLaneView scripted_lane_view(int object, int lane, int side);

// The lane to drive in next, lane 0 the driving lane and lane 1 the passing lane, from the
// lane it drives in and what it sees in both: it moves out to pass when the passing lane
// lets it go kScriptedPassMarginKmh faster than it may behind the car ahead, and back once
// the driving lane lets it go as fast; never into a lane with a car beside it.
inline constexpr float kScriptedPassMarginKmh = 5.0f;
int scripted_choose_lane(int lane, float target_kmh, float own_kmh, const ScriptedLaneView& driving,
                         const ScriptedLaneView& passing);

// The same for the car of a main object on `side`: the lane to give scripted_drive next.
// The lane it drives in for an object without a physics object or a chunk.
int scripted_pick_lane(int object, int side, int lane, float target_kmh);

// The speed to hold behind a car `gap` units ahead going `other_kmh`: the target speed
// while the gap is larger than the standing gap and the headway at the own speed; closer, slower
// than that car (0.2 km/h less a unit), down to a standstill.
float scripted_follow_kmh(float target_kmh, float own_kmh, float gap, float other_kmh);

// A car that has stood (below 1 m/s) for this long is put back on the road.
inline constexpr float kScriptedStuckSeconds = 3.0f;

// The driver's way out when the car is stuck (against a rail, turned across the road):
// `stood` counts the seconds the object's car has stood; past kScriptedStuckSeconds it does
// what a player does with the Reset action, puts the car back on the road at its chunk
// (reposition_on_road, throttled), and starts counting again. Returns whether it moved it.
bool scripted_drive_unstick(int object, float frame_time, float& stood);
