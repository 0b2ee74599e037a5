#pragma once
// The stage's paths and the pool of objects moving along them: the path table, the spline
// through a path's points, the 100 follower slots and their per-frame dispatch through
// the table of path types. Type 1 is the camera flight at the start of the race.
#include "plat/d3dtypes.hpp"

inline constexpr int kMaxPaths = 100;
inline constexpr int kMaxPathPoints = 50;
inline constexpr int kPathFollowerSlots = 100;
inline constexpr int kPathTypes = 22;

struct path_point {
    int spare = 0;
    D3DVECTOR position;
};

struct path_info {
    int trigger_chunk = 0;
    int end_chunk = 0;
    int type = 0;
    int lap = 0;
    int time = 0; // milliseconds
    int point_count = 0;
    path_point points[kMaxPathPoints];
    int started = 0;
    int object = -1;
};

// One object moving along a path. The camera flight keeps its engine camera in `spare`
// and the 3D object it looks at in `object`.
struct path_follower {
    int running = 0;
    int total_steps = 0;
    int current_step = 0;
    float tension = 0.0f;
    int object = -1;
    int spare = -1;
    int path = 0;
    int recycle = 0;
    int loop = 0;
};

struct path_type {
    int (*start)(int path) = nullptr;
    int (*handler)(path_follower& follower) = nullptr;
    void (*end)(path_follower& follower) = nullptr;
};

extern path_info g_paths[kMaxPaths];
extern int g_path_count;

// Loads the stage's path file "etappeNN.pth" from the current folder (none: no paths),
// frees every follower slot and marks every path not started and without object.
void init_3d_paths();
// Fatal unless 0 <= index < g_path_count.
int check_path_index(int index);
// The point of the path's curve at `step` of `total_steps` (Catmull-Rom for tension 0.5).
D3DVECTOR get_path_position(int path, int total_steps, int step, float tension, int loop);
// Starts the follower in the first free slot (its total steps from the path's time and
// the frame time, rounded down to whole segments); the slot, or -1 when all are busy.
int start_path_object(const path_follower& follower);
// Runs the handler of every running follower; a finished one gets its type's end call
// and its slot back.
void handle_active_paths();
// The type table entry (0 .. 21).
const path_type& get_path_type(int type);
// The first path of type 1 (the start-camera path), -1 when none.
int find_start_camera_path();
// The slot's follower (tests).
path_follower* active_path_follower(int slot);

// No paths, every slot free.
void clear_paths();
