#pragma once
// The police cars' side of the AI: the per-frame handler of a local or European cop's car,
// and the small lookups the police radio and the cops share. The cop agents themselves are
// agents.hpp's CAICop, AI_LocalCop and AI_EuroCop; their tactics cop_tactics.hpp's.

// The handler a cop car carries in its main-object record: without an agent it looks for
// a speeder to chase; with one it corrects a car spinning faster than 10 for over 0.25 s,
// runs the agent's frame and keeps the cop lights on (off while acting like traffic).
// The developer's freeze by key stops both and holds the car. Always 0.
int handle_local_cop(int object);
// The main object of the first local cop (entries 8-21) linked to a car that chases
// `object`; -1 for none.
int find_local_cop_object(int object);
// Where the driver-map waypoint stands in the chunk's left, then right, waypoint list:
// its place (the lane) and the list's length, each stored only when asked for.
bool find_waypoint_lane(int chunk, int waypoint, int* lane, int* count);
// v -= v x factor x frame time for the car's velocity x and z and its yaw rate (a police
// car held by the freeze key).
void damp_cop_motion(int object, float factor);
// Whether a police car on its path sounds its siren this frame (it is stopped otherwise):
// while it has path ahead of it (`driving`), has not stood for kPathSirenStand seconds, does
// not lie on its side or roof and the player's race goes on. `stand_time` is the car's
// standing time, kept here (below 1 m/s it grows by the frame time, else it is 0).
inline constexpr float kPathSirenStand = 3.0f;
bool path_siren_due(int object, bool driving, float& stand_time);
// How far object a lies ahead of object b along b's heading (negative: behind).
float longitudinal_offset(int a, int b);

// Tests: the slot offsets and the give-up distance read again on their next use, the
// player's occupation record cleared.
void reset_cop_settings_for_tests();
