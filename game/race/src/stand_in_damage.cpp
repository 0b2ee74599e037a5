// The damage model: stand-ins; see stand_in_damage.hpp.
#include "game/race/stand_in_damage.hpp"

#include <algorithm>
#include <string>

#include "game/race/camera_seams.hpp"
#include "game/race/stand_ins.hpp"

int seam_get_car_damage(int object)
{
    const auto& d = bonus_seam_values().damage;
    const auto it = d.find(object);
    return it == d.end() ? 0 : it->second;
}

void seam_set_car_damage(int object, int points)
{
    bonus_seam_values().damage[object] = std::clamp(points, 0, 1100);
}

void seam_set_damaged_parts_active(int object, int active)
{
    record_stand_in_call(camera_seams().calls,
                         "damaged parts " + std::to_string(object) + " " + std::to_string(active));
}
