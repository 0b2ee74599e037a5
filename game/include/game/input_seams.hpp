#pragma once
// Stand-ins for what the input binding needs of the player's car, which is not built
// yet: its car-controls record, its forward speed, the top speed of its dynamics record
// at its upgrade level, and the turbo handler. Tests set the values and read what the
// binding wrote. docs/ARCHITECTURE.md lists them under "What ruzi still stands in for".
#include "game/vehicles/car_controls.hpp"

// The player's car-controls record (the one player_info will hold).
CCarControls& seam_player_car_controls();

// The forward speed of the player's car in m/s (object z of its velocity).
float seam_player_forward_speed(int player);
// The top speed in km/h of the player's dynamics record at its upgrade level.
float seam_player_max_speed_kmh(int player);
// handle_player_turbo with whether the turbo action is held.
void seam_handle_player_turbo(int player, bool on);

// Tests: the values the stand-ins give and the turbo requests they saw.
struct InputSeamValues {
    float forward_speed = 0.0f;
    float max_speed_kmh = 200.0f;
    int turbo_frames = 0; // frames in which the turbo was asked for
};
InputSeamValues& input_seam_values();
void reset_input_seams_for_tests();
