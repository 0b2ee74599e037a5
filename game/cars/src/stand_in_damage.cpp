// The damage model: stand-ins; see stand_in_damage.hpp.
#include "game/cars/stand_in_damage.hpp"

#include <string>

#include "game/cars/stand_ins.hpp"
#include "quorsupport/debuglog.hpp"

void seam_damage_add_car(int index, int kind, const std::string& model)
{
    record_car_call(FormatString("damage add car %d %d %s", index, kind, model.c_str()));
}

// Goes to the player call list, unlike seam_damage_add_car, which records in the car list. The
// vector is left out.
void seam_damage_handle_collision(int object, int other, int kind, float strength, const D3DVECTOR&, bool road)
{
    record_player_call(FormatString("damage collision %d %d %d %.0f %d", object, other, kind,
                                    static_cast<double>(strength), road ? 1 : 0));
}

// Only the first object selects the answer; an object with no value set gets 0.
float seam_compute_collision_strength(int object, int, const CollisionEvent&)
{
    return stand_in_value_or(player_seam_values().strength, object, 0.0f);
}
