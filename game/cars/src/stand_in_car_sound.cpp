// The cars' engine sound: stand-ins; see stand_in_car_sound.hpp.
#include "game/cars/stand_in_car_sound.hpp"

#include "game/cars/stand_ins.hpp"
#include "quorsupport/debuglog.hpp"

void seam_car_sound_update(int gear, float rpm, float kmh)
{
    record_player_call(
        FormatString("car sound %d %.0f %.0f", gear, static_cast<double>(rpm), static_cast<double>(kmh)));
}
