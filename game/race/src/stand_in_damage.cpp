// The damage model as the race reaches it; see stand_in_damage.hpp.
#include "game/race/stand_in_damage.hpp"

#include <algorithm>
#include <string>

#include "game/race/camera_seams.hpp"
#include "game/race/stand_ins.hpp"

namespace {

RaceDamageHooks g_RaceDamageHooks;

} // namespace

void set_race_damage_hooks(const RaceDamageHooks& hooks)
{
    g_RaceDamageHooks = hooks;
}

// An installed hook is the sole source of the points. Without one, an object that was never given
// damage reads as 0 and no entry is created for it.
int seam_get_car_damage(int object)
{
    if (g_RaceDamageHooks.get_points != nullptr)
        return g_RaceDamageHooks.get_points(object);
    const auto& d = bonus_seam_values().damage;
    const auto it = d.find(object);
    return it == d.end() ? 0 : it->second;
}

// The hook gets the points as they are, while the stored fallback is limited to 0 to 1100: 1500 is
// kept as 1100 and -20 as 0.
void seam_set_car_damage(int object, int points)
{
    if (g_RaceDamageHooks.set_points != nullptr) {
        g_RaceDamageHooks.set_points(object, points);
        return;
    }
    bonus_seam_values().damage[object] = std::clamp(points, 0, 1100);
}

void seam_set_damaged_parts_active(int object, int active)
{
    if (g_RaceDamageHooks.set_parts_active != nullptr) {
        g_RaceDamageHooks.set_parts_active(object, active);
        return;
    }
    // Goes into the camera's call list, not the bonus list.
    record_stand_in_call(camera_seams().calls,
                         "damaged parts " + std::to_string(object) + " " + std::to_string(active));
}
