// The AI: stand-ins; see stand_in_ai.hpp.
#include "game/cars/stand_in_ai.hpp"

#include <cstdint>

#include "game/cars/stand_ins.hpp"
#include "quorsupport/debuglog.hpp"

void seam_init_supercop()
{
    record_car_call("super cop");
}
