// The AI: stand-ins; see stand_in_ai.hpp.
#include "game/cars/stand_in_ai.hpp"

#include <cstdint>

#include "game/cars/stand_ins.hpp"
#include "quorsupport/debuglog.hpp"

int seam_path_car_dynamics_type(int)
{
    return -1;
}

void seam_init_supercop()
{
    record_car_call("super cop");
}

void seam_racer_cop_collision_handler(int object, int other, float strength, const D3DVECTOR&)
{
    record_player_call(FormatString("agent collision %d %d %.0f", object, other, static_cast<double>(strength)));
}
