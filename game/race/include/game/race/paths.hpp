#pragma once
// The stage's paths and the pool of objects moving along them: the path table, the spline
// through a path's points, the 100 follower slots and their per-frame dispatch through
// the table of path types, and the firing of paths as the player's car enters their
// chunks. Type 1 is the camera flight at the start of the race; the libraries above
// install the other types' functions (set_path_type) before the paths load.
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

// A type's functions, any of which may be missing: init makes the path's object when the
// paths load, start (non-zero: started) runs when the path fires, handler (non-zero:
// finished) moves a follower each frame, end runs once after the handler finished, exit
// frees the path's object at the end of the race.
struct path_type {
    void (*init)(int path) = nullptr;
    int (*start)(int path) = nullptr;
    int (*handler)(path_follower& follower) = nullptr;
    void (*end)(path_follower& follower) = nullptr;
    void (*exit)(int path) = nullptr;
};

extern path_info g_paths[kMaxPaths];
extern int g_path_count;

// Loads the stage's path file "etappeNN.pth" from the current folder (none: no paths),
// frees every follower slot, marks every path not started and without object and calls
// each path's init in index order.
void init_3d_paths();
// Calls each path's exit in index order (the race ends).
void exit_paths();
// Each frame: when the player's car has entered another chunk, every path whose trigger
// chunk it is (0: never) and whose lap condition holds (0: any lap, n: while the lap count
// is n - 1) and that has not started in this lap gets its type's start; a start that
// declines (0) may fire at the next entry. A new lap count clears every started counter.
void trigger_paths();
// Rounds the follower's total steps down to whole segments of its path.
void round_path_steps(path_follower& follower);
// The path's time word, a speed, becomes the time the path's length takes at it:
// trunc(length / (speed x 0.001) x 0.1). Fatal for a speed of 0.
void compute_path_time_from_length(int path);
// (0, -heading of the first segment, 0) in angle units (4096 a turn).
D3DVECTOR get_path_start_angles(int path);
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
// Installs a type's functions (types 0 and 1 are built in); fatal outside 0 .. 21.
void set_path_type(int type, const path_type& functions);
// The first path of type 1 (the start-camera path), -1 when none.
int find_start_camera_path();
// The slot's follower (tests).
path_follower* active_path_follower(int slot);

// No paths, every slot free, the firing state of a new race.
void clear_paths();
// Tests: the installed types back to the built-in table.
void reset_path_types_for_tests();
