#pragma once
// Stand-ins for what the race's timed actions and the player's and racers' timers need
// of parts not built yet: the race overlay, the cameras, the car sound,
// the track objects, the effects and the player and racer records. Each is a function of
// its own that the owning part replaces. The stand-ins record what they were asked to
// do (race_seam_calls) so tests can follow the race's sequences.
// docs/ARCHITECTURE.md lists them under "What ruzi still stands in for".
#include <string>
#include <vector>

#include "plat/d3dtypes.hpp"

// The race overlay: keeps the state set; in place of the wait screen's fade and the
// start sequence, a state of OS_FADE_OUT reads as OS_GAME_PLAYING. A change is recorded
// as "overlay <state>".
void seam_race_overlay_set_state(int state);
int seam_race_overlay_get_state();

// The race actions' camera calls: each is recorded and handed to the game cameras
// (game/cameras.hpp) once init_game_cameras has made them; before that (the race load
// does not make them yet) only the record remains.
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

// The player car's engine sound ("engine sound start").
void seam_start_player_engine_sound();
// The track objects' start-animation flag (-1: the stage has none).
int seam_get_start_animation_flag();
void seam_set_start_animation_flag(int flag); // "start animation <flag>"
// A static sound sample by name ("sample <name>").
void seam_play_static_sample(const char* name);
// The waving finish flag ("finish flag <0|1>").
void seam_set_finish_flag(bool on);

// The timers of the racers' records: the opponents' race times are timers 8, 9, 10, 12,
// 13 and 14 (only with opponents enabled), all counting up with 268435455 ms (the
// player's track time is race timer 3: vehicles/player.hpp).
void seam_init_racer_timers();
void seam_start_racer_timers();
int seam_stop_racer_time(int racer); // racer 0-5: reads its race time and pauses it
void seam_pause_racer_timers();
void seam_resume_racer_timers();

// Tests: what the stand-ins were asked, and their values back to the start.
std::vector<std::string>& race_seam_calls();
std::vector<D3DVECTOR>& race_seam_offsets();
struct RaceSeamValues {
    D3DVECTOR player_camera_offset{0.0f, 30.0f, -90.0f};
    int start_animation_flag = 0;
};
RaceSeamValues& race_seam_values();
void reset_race_seams_for_tests();
