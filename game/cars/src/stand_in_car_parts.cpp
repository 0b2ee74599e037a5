// The connected car parts: stand-ins; see stand_in_car_parts.hpp.
#include "game/cars/stand_in_car_parts.hpp"

#include "game/cars/stand_ins.hpp"
#include "quorsupport/debuglog.hpp"

float seam_car_steering(int)
{
    return 0.0f;
}
