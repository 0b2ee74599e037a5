#pragma once
// The stand-in player: until the player's car exists, the player is a cube on the road, a
// main object at the start chunk's lane-0 waypoint (right side), always handled. Its
// handler lets the drive move it, then updates its chunk and fires the triggers of
// the chunk boundary it crossed, as the player car's handler does.

// Loads the cube mesh, adds the object at the start chunk (current and previous chunk),
// makes it the engine's and the cameras' player object and returns its index.
int add_stand_in_player(int start_chunk);
// The object's per-frame handler.
int stand_in_player_handler(int index);

// The mover: along lane 0's waypoints on the right side, chunk after chunk, at a fixed
// speed; the next waypoint is the one of the chunk after the start chunk.
inline constexpr float kStandInSpeed = 1000.0f; // units per second
void move_stand_in_player(int index, float seconds);
// The drive in an unattended run: with the run script's drive line, while driving is
// enabled, the mover moves the cube by the frame time.
void seam_drive_player(int index);
// The chunk whose waypoint the mover heads for (-1 before add_stand_in_player).
int stand_in_target_chunk();
