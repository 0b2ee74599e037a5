#pragma once
// The race frame: handle_game runs once per main-loop pass (objects, cameras, keys, the 3D
// frame, physics, paths, game actions, the race rules, the screen), check_game_keys the
// race's keys, render_game the 3D frame and update_game_screen shows it.

// Ctrl+W+F: 1 while the race is drawn as a wire frame.
extern int g_Wireframe;
// Tweak mode, F12: the frame-rate text.
extern bool g_FrameRateDisplay;
// Tweak mode, M: the CAIManager entry the camera follows (52: the player's car).
extern int g_CameraWatch;

inline constexpr int kCameraWatchEntries = 52;
// The air time above which the race overlay shows its air-time message (text 30).
inline constexpr float kAirTimeMessageSeconds = 10.0f;

// One race frame.
void handle_game();
// The race's keys, polled once a frame (a held key repeats unless it waits or toggles).
void check_game_keys();
// The 3D frame: background, road and objects of the drawn chunks, effects, overlay.
void render_game();
// Shows the frame: render focus 1 flips, 2 copies the buffer screen to the back screen
// first; another focus is fatal.
void update_game_screen();
// The camera watch's next step: the next CAIManager entry the camera may follow, else the
// player's car (the counter stays at 52 and the next step starts at entry 0).
void camera_watch_next();

// Tests: the frame's own values as at program start.
void reset_game_frame_for_tests();
