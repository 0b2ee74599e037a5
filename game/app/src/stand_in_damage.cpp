// The damage model: stand-ins; see stand_in_damage.hpp.
#include "game/app/stand_in_damage.hpp"

void seam_car_damage_read_settings()
{
}
