// The cars' call into the engine sound; see stand_in_car_sound.hpp.
#include "game/cars/stand_in_car_sound.hpp"

#include "game/cars/stand_ins.hpp"
#include "quorsupport/debuglog.hpp"

namespace {
CarSoundUpdateHook g_CarSoundUpdateHook = nullptr;
}

// Passing null brings back the recording of calls.
void set_car_sound_update_hook(CarSoundUpdateHook hook)
{
    g_CarSoundUpdateHook = hook;
}

void seam_car_sound_update(int gear, float rpm, float kmh)
{
    // The hook replaces the record entirely, so with one set nothing reaches the player call list.
    if (g_CarSoundUpdateHook != nullptr)
        return g_CarSoundUpdateHook(gear, rpm, kmh);
    record_player_call(
        FormatString("car sound %d %.0f %.0f", gear, static_cast<double>(rpm), static_cast<double>(kmh)));
}
