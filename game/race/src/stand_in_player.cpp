/*
 * Provides a simple player object, a cube that runs from waypoint to waypoint along one lane.
 * add_stand_in_player places it, makes it the engine's and the race's player object, and sets the
 * first target chunk. After that its handler moves it, updates its chunk and checks the triggers,
 * in that order. The target chunk is a single shared value, so only one such player can be driven
 * at a time.
 */
#include "game/race/stand_in_player.hpp"

#include <cmath>

#include "dx3d/mesh.hpp"
#include "engine/obj_main.hpp"
#include "engine/rceng.hpp"
#include "engine/timer.hpp"
#include "game/race/game_state.hpp"
#include "game/race/player_info.hpp"
#include "plat/run_script.hpp"

namespace {

constexpr int kLane = 0;
constexpr int kSide = 1; // the right-hand lanes, in the road's direction
int g_target_chunk = -1;

D3DVECTOR waypoint(int chunk)
{
    D3DVECTOR p;
    rceng_get_waypoint_position(&p, chunk, kLane, kSide);
    return p;
}

} // namespace

int add_stand_in_player(int start_chunk)
{
    const int mesh = d3d_load_mesh(MESH_TYPE_LVERTEX, "cube.d3d");
    const D3DVECTOR p = waypoint(start_chunk);
    const int index = add_main_object_mesh(p.x, p.y, p.z, 0, 0, 0, mesh, -1, stand_in_player_handler, 0, -1);
    c_obj_main& o = main_objects[index];
    o.m_chunk = start_chunk;
    o.m_prev_chunk = start_chunk;
    o.m_side = kSide;
    o.m_always_handle = 1;
    g_target_chunk = rceng_wrap_chunk(start_chunk + 1);
    rceng_set_player_object(index);
    player_info.object = index;
    return index;
}

void seam_drive_player(int index)
{
    // Movement needs both the script drive and enabled driving; otherwise the object stands still,
    // though its handler goes on with chunks and triggers.
    if (plat::run_script_drive() && g_DrivingEnabled != 0)
        move_stand_in_player(index, g_timer.get_frame_time());
}

int stand_in_player_handler(int index)
{
    seam_drive_player(index);
    rceng_update_object_chunk(index);
    rceng_check_chunk_triggers(index);
    return 0;
}

// Spends the frame's distance along the waypoints, crossing several if need be. With 5 units left
// and the target 3 away, it lands on that target and keeps 2; if the next is 8 away, it goes a
// quarter of the way.
void move_stand_in_player(int index, float seconds)
{
    D3DVECTOR& p = d3d_get_object(main_objects[index].m_object3d).position;
    float left = kStandInSpeed * seconds;
    while (left > 0.0f) {
        const D3DVECTOR t = waypoint(g_target_chunk);
        const float dx = t.x - p.x, dy = t.y - p.y, dz = t.z - p.z;
        const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        // Here d is larger than left, which is above zero, so the division cannot be by zero.
        if (d > left) {
            const float f = left / d;
            p = {p.x + dx * f, p.y + dy * f, p.z + dz * f};
            return;
        }
        p = t;
        left -= d;
        g_target_chunk = rceng_wrap_chunk(g_target_chunk + 1);
    }
}

int stand_in_target_chunk()
{
    return g_target_chunk;
}
