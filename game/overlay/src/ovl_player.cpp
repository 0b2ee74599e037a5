// The HUD's view of the player's car; see ovl_player.hpp.
#include "game/overlay/ovl_player.hpp"

#include "engine/obj_main.hpp"
#include "game/cars/car_objects.hpp"
#include "game/race/player_info.hpp"
#include "game/race/stand_in_damage.hpp"
#include "physics/vehicle.hpp"

namespace {
// Answers the HUD's questions about the player's car: its side of the road, engine speed and
// damage. Each question goes first to its own callback in the source last set; where that callback
// is empty, the car behind g_PlayerObject answers, so a source may fill in only some of them.
OverlayPlayerSource g_OverlayPlayerSource;
} // namespace

void set_overlay_player_source(const OverlayPlayerSource& source)
{
    g_OverlayPlayerSource = source;
}

int overlay_player_forward_side()
{
    if (g_OverlayPlayerSource.forward_side)
        return g_OverlayPlayerSource.forward_side();
    return car_on_forward_side(g_PlayerObject);
}

bool overlay_player_engine_rpm(float& rpm)
{
    if (g_OverlayPlayerSource.engine_rpm)
        return g_OverlayPlayerSource.engine_rpm(rpm);
    const auto* vehicle = dynamic_cast<const VehicleObject*>(main_objects[g_PlayerObject].m_physics);
    // Physics of another type, or none, gives false and leaves rpm untouched.
    if (!vehicle)
        return false;
    rpm = vehicle->GetRPM();
    return true;
}

int overlay_player_damage_points()
{
    if (g_OverlayPlayerSource.damage_points)
        return g_OverlayPlayerSource.damage_points();
    return seam_get_car_damage(g_PlayerObject);
}
