#pragma once
// The race's ten game cameras over the engine cameras, the player's views and the
// per-frame camera step, the free developer camera and the camera flight along the
// stage's start-camera path.
//
// Game camera n is engine camera g_game_cameras[n]; the active camera is
// cameras[g_game_cameras[g_active_camera]]. Game camera 0 is the player camera (locked
// behind and above the followed car, looking a little above it, lagging by dampening),
// 5 the finish camera, 6 the flight and game-over camera, 7 the free camera.
#include <string>

#include "plat/d3dtypes.hpp"

class c_camera;

inline constexpr int kGameCameras = 10;

// ---- the game camera set ----

extern int g_game_cameras[kGameCameras];
extern int g_camera_chunks[kGameCameras];
extern int g_active_camera;
extern int g_active_chunk;
// The developer steps of [CAMS] "0" to "3" (offset, zoom, free move, free turn).
extern float g_camera_tweak[4];

// Creates the ten game cameras for a race (after the player car exists).
void init_game_cameras();
// Makes game camera n active (0 .. 10; 2 and 10 give camera 0, chunks untouched).
void change_active_camera(int n);
void init_temp_camera(int n);
void init_topview_camera(int n);
// The engine camera behind game camera n.
c_camera& game_camera(int n);
// The engine camera behind the active game camera.
c_camera& active_camera();

// ---- the player's views ----

struct CameraView {
    unsigned char hold = 0;
    D3DVECTOR position_offset;
    D3DVECTOR target_offset;
    float fov = 0.0f;
};
struct CameraAction {
    unsigned char hold;
    char name[27];
    int kind;
};
extern CameraView g_camera_views[kGameCameras];
extern CameraAction g_camera_actions[kGameCameras];

extern int g_camera_object;
extern int g_camera_kind;
extern int g_camera_kind_before_hold;
extern float g_player_camera_dampening[3];
extern float g_FovTarget; // g_FovFactor is the race set-up's (race_setup.hpp)
extern float g_FovRate;

extern int g_free_camera_attached;
extern D3DVECTOR g_free_camera_offset;
extern int g_free_camera_object;

void init_player_camera();
// 5-12 views 1-8, 15 view 9, 16 view 0, 14 the free camera.
void set_player_camera_kind(int kind);
int get_player_camera_kind();
void set_player_camera_view(int n);
void set_player_camera_object(int n);
float get_player_camera_fov();
void set_camera_fov_target(float factor);
// Eases the field of view toward g_FovTarget by the frame time and sets the projection.
void update_camera_fov();
// The per-frame camera step of the game step.
void handle_game_cameras();
void start_free_camera();
void update_free_camera();
D3DVECTOR read_camera_tweak_offset();
D3DMATRIX read_free_camera_pose();
void write_free_camera_pose(const D3DMATRIX& m);
// Splits a view line at ',' and ';' into `count` floats; another count is an assertion.
void parse_camera_values(const std::string& text, int count, float* values);

// ---- the race's finish and game-over cameras ----

// True once init_game_cameras made the set for the race.
bool game_cameras_made();
// Game camera 5 looks 20 above the player's car from 40 above its chunk, and is active.
void aim_finish_camera();
// Game camera 6 takes the player camera's offsets, locks both on the player's car and is
// active; returns its position-lock offset.
D3DVECTOR aim_game_over_camera();
void set_game_over_camera_offset(const D3DVECTOR& offset);

// ---- the flight along the start-camera path ----

struct path_follower;

extern int g_path_camera_state;
extern unsigned g_path_camera_start_tick;

// Starts the flight of game camera 6 along the path (game state 1 only): 1 when started.
int start_path_camera(int path);
// One frame of the flight: 1 when it is over.
int update_path_camera(path_follower& flight);
// Adds the race intro (game action 1).
void finish_path_camera();
// Moves game camera 6 the fraction of the way to the player camera's spot; true when it
// is within 1 unit.
bool approach_player_camera(float fraction);

// Tests: every value above as at program start.
void reset_cameras_for_tests();
