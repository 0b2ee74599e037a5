/*
 * Starts and stops the engine, keeps its settings and callback tables, and answers questions about
 * chunks and waypoints of the road. Starting clears the tables and creates the object table and
 * physical world that the rest depends on, so handlers must be set afterwards. An object's chunk
 * is found from its position, and the trigger check, the waypoint search and obstacle registration
 * build on that chunk. Errors in arguments go to fatal_error, while assertion_failure shows its
 * own box and ends the program.
 */
#include "engine/rceng.hpp"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dx3d/mesh.hpp"
#include "engine/obj_main.hpp"
#include "engine/road_records.hpp"
#include "physics/world.hpp"
#include "plat/crt.hpp"
#include "plat/msgbox.hpp"
#include "plat/process.hpp"
#include "plat/window.hpp"
#include "quorsupport/assert.hpp"
#include "quorsupport/debuglog.hpp"
#include "vezaroz/gfx.hpp"

// The list of objects whose 3D object follows a physical body. update_physics_objects walks it,
// and free_main_object clears the entries of a released index.
physics_object_entry g_physics_objects[kPhysicsObjectSlots];
std::uint32_t g_road_collision_group = 0;
std::uint32_t g_shared_collision_group = 0;
bool g_engine_initialised = false;
int g_player_object = -1;
int g_option_flag = 0;
int g_textured_objects = 0;
float g_ambient_light[3] = {0.0f, 0.0f, 0.0f};

namespace {

constexpr const char* kSource = "Ifc_main";
// A full turn is 4096 units, so a quarter turn is 1024.
constexpr int kAngleUnits = 4096;

struct static_handler_entry {
    static_handler handler = nullptr;
    void* reserved = nullptr;
};
static_handler_entry g_static_handlers[kHandlerTableSize];
trigger_handler g_trigger_handlers[kHandlerTableSize];
draw_callback g_draw_callback = nullptr;

int chunk_count()
{
    return g_road.chunk_count();
}

void check_chunk(int chunk)
{
    if (chunk < 0 || chunk >= chunk_count())
        fatal_error("(%s):%d Illegal chunk: %d", kSource, __LINE__, chunk);
}

// Numbers outside the table and empty entries are passed over, so a chunk may hold a trigger
// number without a handler.
void call_trigger(int trigger, int index)
{
    if (trigger >= 0 && trigger < kHandlerTableSize && g_trigger_handlers[trigger] != nullptr)
        g_trigger_handlers[trigger](index);
}

} // namespace

// ---- start and end ---------------------------------------------------------------------------

void rceng_init_engine(int object_count, int texture0, int texture1, int texture2, int texture3)
{
    for (static_handler_entry& e : g_static_handlers)
        e = static_handler_entry{};
    for (trigger_handler& h : g_trigger_handlers)
        h = nullptr;
    g_draw_callback = nullptr;
    init_main_objects(object_count);
    // Old registrations are dropped together with the old table, or they would point at indices
    // that now belong to other objects.
    for (physics_object_entry& e : g_physics_objects)
        e.used = 0;
    write_debug_log(" Initializing Physical World\n");
    // Both groups are drawn once per start and then used by many bodies, unlike the ID that
    // init_physics takes for a single object. They must be set before bodies are created with
    // them.
    g_road_collision_group = PhysicalWorld::GetUniqueCollisionID();
    g_shared_collision_group = PhysicalWorld::GetUniqueCollisionID();
    g_PhysicalWorld.Init(0.01f);
    write_debug_log(" Done initializing Physical World\n");
    write_debug_log(" settings textures: %d, %d, %d\n", texture0, texture2, texture1);
    g_road.m_textures[0] = texture0;
    g_road.m_textures[1] = texture1;
    g_road.m_textures[2] = texture2;
    g_road.m_textures[3] = texture3;
    g_engine_initialised = true;
}

// Replaces the last three characters with "ini": "road.srf" becomes "road.ini". A name of 12
// characters is the longest accepted and needs 13 bytes with its end; a longer one gives an empty
// result.
void make_surface_ini_name(const char* name, char* result)
{
    const std::size_t ini_len = std::strlen(name);
    QUOR_ASSERT_MSG(ini_len < 13, std::string(kSource));
    if (ini_len >= 13) {
        result[0] = '\0';
        return;
    }
    std::memcpy(result, name, ini_len + 1);
    // A name shorter than three characters is replaced whole by "ini", so result needs room for at
    // least four bytes.
    const std::size_t keep = ini_len >= 3 ? ini_len - 3 : 0;
    // Four bytes, so the closing zero is copied too.
    std::memcpy(result + keep, "ini", 4);
}

void rceng_init_surface(const char* name0, const char* name1, const char* name2, const char* name3)
{
    // The position of a name is the number of the grid it fills.
    const char* names[4] = {name0, name1, name2, name3};
    for (int i = 0; i < 4; ++i) {
        char ini[16] = {};
        make_surface_ini_name(names[i], ini);
        g_road.m_grids[i].Load(ini);
    }
}

void rceng_load_etappe(const char* base_name)
{
    if (!g_engine_initialised)
        fatal_error("(rceng_load_etappe) engine not initialised");
    write_debug_log(" loading etappe: %s\n", base_name);
    g_road.load_etappe(base_name);
}

// The objects go before the world that holds their bodies. Clearing the flag makes a second call
// harmless and blocks rceng_load_etappe until the next start.
void rceng_exit_engine()
{
    // An engine never started has nothing to free or destroy.
    if (g_engine_initialised)
        free_main_objects();
    write_debug_log(" Destroying Physical World\n");
    if (g_engine_initialised)
        g_PhysicalWorld.Destroy();
    write_debug_log(" Done destroying Physical World\n");
    g_engine_initialised = false;
}

// ---- settings and callback tables ------------------------------------------------------------

void rceng_set_player_object(int index)
{
    g_player_object = index;
}

void rceng_set_option_flag(int flag)
{
    g_option_flag = flag;
}

void rceng_set_textured_objects(int flag)
{
    g_textured_objects = flag;
    // The road gets the flag as exactly 0 or 1, while g_textured_objects keeps the value as given.
    g_road.m_textured = flag != 0 ? 1 : 0;
}

void rceng_set_ambient_light(float red, float green, float blue)
{
    // Added to the blended road colour in update_light, where components run from 0 to 255.
    g_ambient_light[0] = red;
    g_ambient_light[1] = green;
    g_ambient_light[2] = blue;
}

void rceng_set_static_handler(int kind, static_handler handler)
{
    if (kind < 0 || kind >= kHandlerTableSize)
        fatal_error("(%s):%d Trying to set an illegal static handler: %d", kSource, __LINE__, kind);
    g_static_handlers[kind].handler = handler;
}

static_handler rceng_get_static_handler(int kind)
{
    if (kind < 0 || kind >= kHandlerTableSize)
        fatal_error("(%s):%d Trying to get an illegal static object handler: %d", kSource, __LINE__, kind);
    return g_static_handlers[kind].handler;
}

void rceng_set_trigger_handler(int trigger, trigger_handler handler)
{
    if (trigger < 0 || trigger >= kHandlerTableSize)
        fatal_error("(%s):%d Trying to set an illegal trigger handler: %d", kSource, __LINE__, trigger);
    g_trigger_handlers[trigger] = handler;
}

void rceng_set_draw_callback(draw_callback callback)
{
    g_draw_callback = callback;
}

void rceng_call_draw_callback(int index)
{
    if (g_draw_callback != nullptr)
        g_draw_callback(index);
}

// Takes the first free entry and returns the object's index, not the number of the entry. A full
// list is a fatal error.
int rceng_register_physics_object(int index)
{
    for (physics_object_entry& e : g_physics_objects)
        if (e.used == 0) {
            e.used = 1;
            e.index = index;
            return index;
        }
    fatal_error("(%s):%d No more free entry's", kSource, __LINE__);
}

// ---- road queries ----------------------------------------------------------------------------

int rceng_update_object_chunk(int index)
{
    // The old chunk serves twice: it is handed to the search, and it stays in m_prev_chunk for
    // rceng_check_chunk_triggers. That check belongs after this update and before the next one, or
    // a crossing is missed.
    c_obj_main& o = main_objects[index];
    o.m_prev_chunk = o.m_chunk;
    const D3DVECTOR& p = d3d_get_object(o.m_object3d).position;
    o.m_chunk = g_road.find_chunk(o.m_prev_chunk, p.x, p.y, p.z);
    return o.m_chunk;
}

// Fires the triggers of the chunk whose start was crossed, in either direction. With 100 chunks,
// going from 4 to 5 and from 5 to 4 both give chunk 5, and from 99 to 0 and from 0 to 99 both give
// chunk 0. A jump from 4 to 7 fires only those of 7.
void rceng_check_chunk_triggers(int index)
{
    const c_obj_main& o = main_objects[index];
    const int prev = o.m_prev_chunk, cur = o.m_chunk, n = chunk_count();
    if (cur == -1)
        fatal_error("(%s):%d Object has illegal chunk index\n", kSource, __LINE__);
    if (prev == cur)
        return;
    int b;
    if (prev < cur)
        b = (prev == 0 && cur == n - 1) ? 0 : cur;
    else
        b = (prev == n - 1 && cur == 0) ? 0 : prev;
    check_chunk(b);
    const c_chunk& c = g_road.chunk(b);
    call_trigger(c.m_triggers[0], index);
    call_trigger(c.m_triggers[1], index);
}

// Side 0 is left and 1 is right. A lane beyond the chunk's list is no error but gives waypoint 0,
// so callers cannot tell it from a real 0.
int rceng_get_waypoint_index(int chunk, int lane, int side)
{
    check_chunk(chunk);
    if (side != 0 && side != 1)
        fatal_error("(%s):%d Illegal side: %d", kSource, __LINE__, side);
    if (lane < 0)
        fatal_error("(%s):%d Illegal lane: %d", kSource, __LINE__, lane);
    const c_chunk& c = g_road.chunk(chunk);
    const int count = side == 0 ? c.m_left_count : c.m_right_count;
    const int* list = side == 0 ? c.m_left_waypoints : c.m_right_waypoints;
    return lane < count && lane < kMaxLaneWaypoints ? list[lane] : 0;
}

D3DVECTOR* rceng_get_waypoint_position(D3DVECTOR* result, int chunk, int lane, int side)
{
    const int w = rceng_get_waypoint_index(chunk, lane, side);
    // The index comes from road data, so it is checked against the waypoint table before use.
    if (w < 0 || w >= g_driver_map.size() || g_driver_map.status() == 0)
        fatal_error("(%s):%d Illegal waypoint: %d", kSource, __LINE__, w);
    *result = g_driver_map[w].m_position;
    return result;
}

// Direction 1 follows the chunk and direction 0 looks the opposite way, half a turn further. A
// chunk that points along +z gives 0 and 2048; one along +x gives -1024 and 1024. The result is
// not wrapped: direction 1 runs from -3072 to 1024.
float rceng_get_chunk_heading(int chunk, int direction)
{
    check_chunk(chunk);
    if (direction != 0 && direction != 1)
        fatal_error("(%s):%d Illegal direction: %d", kSource, __LINE__, direction);
    const D3DVECTOR& d = g_road.chunk(chunk).m_direction;
    // The length in the ground plane, in double precision; y plays no part in a heading.
    const double l = std::sqrt(static_cast<double>(d.x) * d.x + static_cast<double>(d.z) * d.z);
    // A direction without x/z part has no heading: 0.
    const double pi = 3.14159265358979323846;
    const double heading = l > 0.0 ? (std::atan2(d.z / l, d.x / l) - pi / 2) * kAngleUnits / (2 * pi) : 0.0;
    return static_cast<float>(direction == 1 ? heading : heading + kAngleUnits / 2);
}

// Looks only in the object's present chunk, on one side or, with side -1, on both. The result is
// -1 when no valid waypoint is found.
int get_nearest_waypoint(int index, int side)
{
    write_debug_log("\nObject = %d, Side = %d.\n", index, side);
    if (side != 0 && side != 1 && side != -1)
        fatal_error("%s(%d): Illegal side %d.\n", "rd_drmap", __LINE__, side);
    const c_obj_main& o = main_objects[index];
    const D3DVECTOR& p = d3d_get_object(o.m_object3d).position;
    write_debug_log("Chunk = %d, Position = (%f,%f,%f).\n", o.m_chunk, static_cast<double>(p.x),
                    static_cast<double>(p.y), static_cast<double>(p.z));
    check_chunk(o.m_chunk);
    const c_chunk& c = g_road.chunk(o.m_chunk);
    float best = 3.4e38f;
    int result = -1;
    const auto search = [&](const int* list, int count) {
        // The fixed list size limits the loop too, so a larger count cannot read past the list.
        for (int i = 0; i < count && i < kMaxLaneWaypoints; ++i) {
            const int w = list[i];
            write_debug_log("Checking index %d.\n", w);
            if (w < 0 || g_driver_map.status() == 0 || w >= g_driver_map.size())
                continue;
            const D3DVECTOR& wp = g_driver_map[w].m_position;
            const float dx = wp.x - p.x, dy = wp.y - p.y, dz = wp.z - p.z;
            const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
            write_debug_log("Distance = %f.\n", static_cast<double>(d));
            // Strictly smaller, so on a tie the first one found stays. With side -1 the right side
            // is searched first and wins.
            if (d < best) {
                best = d;
                result = w;
                write_debug_log("Setting closest wp index to %d, and distance to %f.\n", w, static_cast<double>(d));
            }
        }
    };
    if (side == 1 || side == -1) {
        write_debug_log("%d waypoints on the RIGHT.\n", c.m_right_count);
        search(c.m_right_waypoints, c.m_right_count);
    }
    if (side == 0 || side == -1) {
        write_debug_log("%d waypoints on the LEFT.\n", c.m_left_count);
        search(c.m_left_waypoints, c.m_left_count);
    }
    write_debug_log("Return WP index %d.\n", result);
    return result;
}

// Needs m_chunk and m_prev_chunk both set. The waypoint number is kept in the object, because the
// removal later must reach the same waypoint even when the object has moved on.
int rceng_add_object_to_waypoint(int index, int /*ignored*/)
{
    c_obj_main& o = main_objects[index];
    if (o.m_chunk == -1 || o.m_prev_chunk == -1)
        fatal_error("(%s):%d Object not placed in a chunk\n", kSource, __LINE__);
    const int side = o.m_both_sides != 0 ? -1 : o.m_side;
    const int w = get_nearest_waypoint(index, side);
    // Without a waypoint nothing is registered and m_waypoint keeps its former value.
    if (w == -1)
        return -1;
    o.m_waypoint = w;
    return g_driver_map[w].add_obstacle(index);
}

// Undoes rceng_add_object_to_waypoint and relies on the number stored there, so an object that was
// never added ends in the fatal error. m_waypoint itself is not reset.
void rceng_remove_object_from_waypoint(int index)
{
    const c_obj_main& o = main_objects[index];
    const int count = g_driver_map.status() != 0 ? g_driver_map.size() : 0;
    if (o.m_waypoint < 0 || o.m_waypoint >= count) {
        write_debug_log("Object chunk = %d, type = %d \n", o.m_chunk, o.m_has_physics);
        fatal_error("(%s):%d Illegal waypoint (%d) for object(%d)\n", kSource, __LINE__, o.m_waypoint, index);
    }
    g_driver_map[o.m_waypoint].remove_obstacle(index);
}

int rceng_wrap_chunk(int chunk)
{
    const int n = chunk_count();
    if (n <= 0)
        fatal_error("(%s):%d No chunks to wrap chunk %d into", kSource, __LINE__, chunk);
    // The remainder takes the sign of chunk, so a negative one needs n added. With 100 chunks, 205
    // gives 5 and -1 gives 99.
    const int c = chunk % n;
    return c < 0 ? c + n : c;
}

// The shorter way round a closed road, for numbers from 0 to n - 1. With 100 chunks, 2 and 97
// differ by 95, which is more than half, so the distance is 5.
int rceng_chunk_distance(int a, int b)
{
    const int n = chunk_count();
    const int d = std::abs(a - b);
    return d > n / 2 ? n - d : d;
}

// ---- the assertion box -----------------------------------------------------------------------

void assertion_failure(int condition, const char* format, ...)
{
    // A condition that holds returns at once, before the text is formatted.
    if (condition != 0)
        return;
    char text[400];
    va_list ap;
    va_start(ap, format);
    plat::vformat_bounded(text, sizeof text, format, ap);
    va_end(ap);
    set_debug_output(0, 1);
    // The text is logged before the box opens, so it is on record even if the box is never
    // answered.
    write_debug_log("%s\n", text);
    // The window is minimised and waiting messages are handled first, so that it does not cover
    // the box.
    if (xvga_window != nullptr)
        plat::show_window(xvga_window, plat::SW_MINIMIZE);
    flush_win_messages();
    plat::message_box("Assertion failure", text, plat::MB_OK | plat::MB_ICONERROR | plat::MB_SETFOREGROUND);
    exit_xvga_lib();
    plat::fatal_exit(1);
}
