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
// the right across the road (negative: to the left). Nothing for an object without a
// physics object or a chunk.
void scripted_drive(int object, float target_kmh, int lane, int side, CCarControls& controls, float aside = 0.0f);

// A car that has stood (below 1 m/s) for this long is put back on the road.
inline constexpr float kScriptedStuckSeconds = 3.0f;

// The driver's way out when the car is stuck (against a rail, turned across the road):
// `stood` counts the seconds the object's car has stood; past kScriptedStuckSeconds it does
// what a player does with the Reset action, puts the car back on the road at its chunk
// (reposition_on_road, throttled), and starts counting again. Returns whether it moved it.
bool scripted_drive_unstick(int object, float frame_time, float& stood);
