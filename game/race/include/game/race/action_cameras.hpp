#pragma once
// The race actions' camera calls: each is recorded (race_seam_calls, while recording is on:
// stand_ins.hpp) and handed to the game cameras (cameras.hpp) once init_game_cameras has
// made them; before that only the record remains.
#include "plat/d3dtypes.hpp"

// The player camera's view kind ("camera kind <kind>").
void seam_set_player_camera_kind(int kind);

// The start-camera path: the first path of type 1 (-1: none).
int seam_find_start_camera_path();

// The flight along it ("path camera <path>"); its end adds the race intro.
void seam_start_path_camera(int path);

// The finish camera (game camera 5): aimed at the player's car 20 up, placed 40 above
// its chunk, updated and made active ("finish camera").
void seam_aim_finish_camera();

// The game-over camera (game camera 6): takes the player camera's position-lock and
// target-lock offsets, locks both on the player's car, is updated and made active
// ("game over camera"). Returns its position-lock offset (without cameras: the value
// tests set).
D3DVECTOR seam_aim_game_over_camera();

// Sets the game-over camera's position-lock offset (recorded in race_seam_offsets).
void seam_set_game_over_camera_offset(const D3DVECTOR& offset);
