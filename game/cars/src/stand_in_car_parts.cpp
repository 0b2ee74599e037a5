// The connected car parts: stand-ins; see stand_in_car_parts.hpp.
#include "game/cars/stand_in_car_parts.hpp"

#include "game/cars/stand_ins.hpp"
#include "quorsupport/debuglog.hpp"

float seam_car_steering(int)
{
    return 0.0f;
}

void seam_load_connected_object_types()
{
    record_car_call("connected object types");
}

void seam_add_car_parts(int object)
{
    record_player_call(FormatString("car parts %d", object));
}
