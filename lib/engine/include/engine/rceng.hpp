#pragma once
// The engine's interface: start and end, the callback tables, the physics registration,
// road arithmetic and queries, and the engine's assertion box.
#include <cstdint>

#include "plat/d3dtypes.hpp"

using static_handler = int (*)(int index);
using trigger_handler = void (*)(int index);
using draw_callback = void (*)(int index);

inline constexpr int kHandlerTableSize = 256;
inline constexpr int kPhysicsObjectSlots = 1200;

struct physics_object_entry {
    int used = 0;
    int index = 0;
};
extern physics_object_entry g_physics_objects[kPhysicsObjectSlots];

// The two shared collision numbers taken at engine start: the road's, and the one the
// cars and the shared-group main objects share.
extern std::uint32_t g_road_collision_group;
extern std::uint32_t g_shared_collision_group;
extern bool g_engine_initialised;
extern int g_player_object;
extern int g_option_flag;
extern int g_textured_objects;
extern float g_ambient_light[3];

void rceng_init_engine(int object_count, int texture0, int texture1, int texture2, int texture3);
// Road texture name to its surface-grid file name ("road.tga" gives "road.ini"); a name
// longer than 12 characters fails the assertion "ini_len < 13".
void make_surface_ini_name(const char* name, char* result);
// Loads the four surface grids from the INI files named after the textures.
void rceng_init_surface(const char* name0, const char* name1, const char* name2, const char* name3);
void rceng_load_etappe(const char* base_name);
void rceng_exit_engine();

void rceng_set_player_object(int index);
void rceng_set_option_flag(int flag);
void rceng_set_textured_objects(int flag);
void rceng_set_ambient_light(float red, float green, float blue);

void rceng_set_static_handler(int kind, static_handler handler);
static_handler rceng_get_static_handler(int kind);
void rceng_set_trigger_handler(int trigger, trigger_handler handler);
void rceng_set_draw_callback(draw_callback callback);
void rceng_call_draw_callback(int index);

int rceng_register_physics_object(int index);

int rceng_update_object_chunk(int index);
void rceng_check_chunk_triggers(int index);
int rceng_get_waypoint_index(int chunk, int lane, int side);
D3DVECTOR* rceng_get_waypoint_position(D3DVECTOR* result, int chunk, int lane, int side);
float rceng_get_chunk_heading(int chunk, int direction);
int rceng_add_object_to_waypoint(int index, int ignored);
void rceng_remove_object_from_waypoint(int index);
// The nearest waypoint of the object's chunk on a side (0 left, 1 right, -1 both), or -1.
int get_nearest_waypoint(int index, int side);
int rceng_wrap_chunk(int chunk);
int rceng_chunk_distance(int a, int b);

// When the condition is false: logs the text to debug.txt, minimises the window, shows it
// in a box titled "Assertion failure", closes the 2D layer and ends with exit code 1.
void assertion_failure(int condition, const char* format, ...) __attribute__((format(printf, 2, 3)));
