#pragma once
// The per-frame loops over the main-object table: the handler loop, the physics
// copy-back, and the alpha-blended objects deferred to the end of the frame's drawing.

// The physics time factor of the race (1.0; the tweak keys change it).
extern float FPSMULT;

inline constexpr int kMaxAlphaObjects = 200;
struct alpha_object_list {
    int objects[kMaxAlphaObjects] = {};
    int count = 0;
};
extern alpha_object_list g_alpha_objects;

// Calls the handler of every active element in use whose chunk lies in the handled
// window of 2 count + 1 chunks around `chunk` (once per range), or that is always handled.
// Elements added by handlers wait for the next frame; a handler may free its own element.
void rceng_handle_objects(int chunk, int count);
// Steps the world by FPSMULT x the running average of the frame time (50 frames), then
// copies the registered bodies back into their elements.
void update_physics_objects();
// Defers a 3D object to the end of the frame; the 201st replaces the 200th.
void add_alpha_object(int object3d);
// Draws the deferred objects with the render states of their alpha modes, then empties
// the list and turns z writes back on.
void draw_alpha_objects();

// Draws the shadows (draw callback) and the objects of the chunks from `chunk` to
// `chunk + count`, then the alpha list.
void draw_main_objects(int chunk, int count);
int get_drawn_triangle_count();
int get_drawn_vertex_count();
// Adds a mesh to the drawn counters.
void count_drawn_object(int mesh);

// Test seam: the running average starts again.
void reset_physics_average_for_tests();
