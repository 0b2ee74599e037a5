#pragma once
// Putting a car back on the road: the reset keys, the spin correction and the respawn of
// cars that left the road.

// Searches up to 20 chunks from `chunk` in the stage's driving direction (never past the
// first or last chunk) for a free lane of the car's side, lanes in order 0, 1, ...; a lane
// is free when no other object is listed on its waypoint. The car is moved 10 above the
// road at that waypoint, facing the chunk's driving direction, and takes that chunk and
// waypoint (its obstacle entry moves along). With `throttle` set, a call within 1000 ms of
// the last throttled placement does nothing. True when the car was placed.
bool reposition_on_road(int object, int chunk, int throttle);

// Forgets the last throttled placement.
void reset_reposition_for_tests();
