// The cars' parts: stand-ins; see stand_in_cars.hpp.
#include "game/race/stand_in_cars.hpp"

#include <algorithm>

#include "dx3d/mesh.hpp"
#include "engine/obj_main.hpp"
#include "engine/rceng.hpp"
#include "game/race/player_info.hpp"
#include "game/race/stand_ins.hpp"

void seam_start_turbo_boost(float force)
{
    // Only the recorded number is limited to 0 to 50000; the boost itself gets the force
    // unchanged, so 60000 is logged as 50000 but passed on as 60000.
    record_bonus_call("turbo boost " + stand_in_number(std::clamp(force, 0.0f, 50000.0f)));
    start_turbo_boost(force);
}

void seam_stop_turbo_boost()
{
    record_bonus_call("turbo boost stop");
    stop_turbo_boost();
}

namespace {
GhostCarHooks g_GhostCarHooks;
} // namespace

void set_ghost_car_hooks(const GhostCarHooks& hooks)
{
    g_GhostCarHooks = hooks;
}

// Gives the ghost the player's current model, as a mesh or as an animation frame according to its
// kind. Returns -1 when there is no player object in use or it has no 3D object; the index is
// checked before it is used for any lookup.
int seam_add_ghost_car(int car_type, const D3DVECTOR& p)
{
    const int player = g_player_object;
    if (player < 0 || player >= main_objects.size() || !main_objects.get_used(player) ||
        main_objects[player].m_object3d < 0)
        return -1;
    const c_3dobject& model = d3d_get_object(main_objects[player].m_object3d);
    const int ghost = model.kind == 1
                          ? add_main_object_mesh(p.x, p.y, p.z, 0, 0, 0, model.mesh, model.texture, nullptr, 0, -1)
                          : add_main_object(p.x, p.y, p.z, 0, 0, 0, model.animation, model.frame, nullptr, 0, -1);
    // The car type matters only here, for the parts, which are added once the ghost really exists.
    if (ghost >= 0 && g_GhostCarHooks.add_parts != nullptr)
        g_GhostCarHooks.add_parts(ghost, car_type);
    return ghost;
}

void seam_update_ghost_car_parts(int)
{
}
