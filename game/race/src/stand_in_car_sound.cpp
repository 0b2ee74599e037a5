// The race's call into the engine sound; see stand_in_car_sound.hpp.
#include "game/race/stand_in_car_sound.hpp"

#include "game/race/stand_ins.hpp"

namespace {
void (*g_EngineSoundStartHook)() = nullptr;
}

void set_engine_sound_start_hook(void (*hook)())
{
    g_EngineSoundStartHook = hook;
}

void seam_start_player_engine_sound()
{
    if (g_EngineSoundStartHook != nullptr)
        return g_EngineSoundStartHook();
    record_race_call("engine sound start");
}
