// The flight of game camera 6 along the stage's start-camera path: a second's wait at the
// start of the path, one path step a frame while it keeps the player's car in view, then
// a tenth of the remaining way a frame to the player camera's spot, and the race intro.
#include <cmath>

#include "dx3d/mesh.hpp"
#include "dx3d_core/d3dmath.hpp"
#include "engine/camera.hpp"
#include "engine/obj_main.hpp"
#include "game/race/camera_seams.hpp"
#include "game/race/cameras.hpp"
#include "game/race/game_actions.hpp"
#include "game/race/game_state.hpp"
#include "game/race/paths.hpp"
#include "game/race/player_info.hpp"
#include "plat/clock.hpp"

// Runs the start flight as three states shared through these globals: 0 waits, 1 flies the path, 2
// closes in on the player's view. start_path_camera fills a path follower, aims camera 6 at the
// car and resets the state; update_path_camera then advances it and returns 1 on arrival. The
// approach step is separate and works on camera 6 alone, whatever the follower holds.
int g_path_camera_state = 0;
unsigned g_path_camera_start_tick = 0;

namespace {

constexpr unsigned kWaitMs = 1000;
constexpr float kApproachFraction = 0.1f;
constexpr float kTension = 0.5f;

} // namespace

int start_path_camera(int path)
{
    if (g_GameState != GS_START)
        return 0;
    path_follower flight;
    flight.running = 1;
    flight.tension = kTension;
    flight.object = main_objects[player_info.object].m_object3d;
    // Carries the engine slot of camera 6, which update_path_camera uses directly as an index into
    // cameras.
    flight.spare = g_game_cameras[6];
    flight.path = path;
    flight.recycle = 0;
    flight.loop = 0;
    g_paths[check_path_index(path)].time += static_cast<int>(kWaitMs);
    const int slot = start_path_object(flight);
    const path_follower* started = active_path_follower(slot);
    // A follower that did not start counts as having no steps.
    const int total = started != nullptr ? started->total_steps : 0;

    c_camera& cam = game_camera(6);
    // Old locks are dropped because the flight sets the position itself; the target alone is
    // locked to the car again below.
    cam.clear_position_lock();
    cam.clear_target_lock();
    cam.m_use_orientation_up = 0;
    change_active_camera(6);
    const D3DVECTOR start = get_path_position(path, total, 0, kTension, 0);
    cam.set_position(start.x, start.y, start.z);
    // Borrows the player camera's target offset, so the flight looks at the same point of the car
    // as the player's view does.
    const D3DVECTOR target = game_camera(0).get_target_lock_offset();
    cam.set_target_lock(flight.object, target.x, target.y, target.z);

    g_path_camera_start_tick = plat::tick_count();
    g_path_camera_state = 0;
    return 1;
}

int update_path_camera(path_follower& flight)
{
    switch (g_path_camera_state) {
    case 0:
        // The unsigned difference stays right when the tick counter wraps around.
        if (plat::tick_count() - g_path_camera_start_tick >= kWaitMs)
            g_path_camera_state = 1;
        return 0;
    case 1: {
        // The guard avoids a modulo by zero on a path without steps.
        const int step = flight.total_steps > 0 ? flight.current_step % flight.total_steps : 0;
        const D3DVECTOR p = get_path_position(flight.path, flight.total_steps, step, flight.tension, flight.loop);
        ++flight.current_step;
        // With 100 steps, the call for step 96 still moves the camera; the call for step 97 raises
        // the count to 98 and switches to the approach without moving it.
        if (flight.current_step < flight.total_steps - 2)
            cameras[flight.spare].set_position(p.x, p.y, p.z);
        else
            g_path_camera_state = 2;
        return 0;
    }
    default:
        if (approach_player_camera(kApproachFraction)) {
            flight.running = 0;
            return 1;
        }
        return 0;
    }
}

void finish_path_camera()
{
    add_race_intro_action();
}

bool approach_player_camera(float fraction)
{
    const c_3dobject& car = d3d_get_object(main_objects[player_info.object].m_object3d);
    const D3DVECTOR offset = game_camera(0).get_position_lock_offset();
    D3DVECTOR r;
    // Turns the offset with the car's world matrix, so the spot stays at the same place relative
    // to the car as it turns.
    d3d_rotate_vector(r, offset, car.world);
    const D3DVECTOR spot{car.position.x + r.x, car.position.y + r.y, car.position.z + r.z};
    c_camera& cam = game_camera(6);
    const D3DVECTOR d{spot.x - cam.m_position.x, spot.y - cam.m_position.y, spot.z - cam.m_position.z};
    // A step covers a fraction of what is left, 5 of 50 units and then 4.5, so the spot itself is
    // not reached by stepping. One unit or less counts as arrival, and the camera is left where it
    // is.
    if (std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) <= 1.0f)
        return true;
    cam.set_position(cam.m_position.x + fraction * d.x, cam.m_position.y + fraction * d.y,
                     cam.m_position.z + fraction * d.z);
    return false;
}
