/*
 * Two causes can freeze the racers, a stored request and a key toggle, and this code merges them
 * into one on/off state. Setting the request only stores it; step_racer_freeze applies it and
 * reports Began or Ended on the step where the combined state changes.
 */
#include "game/race/racer_freeze.hpp"

namespace {
bool g_FreezeRequested = false;
bool g_FreezeByKey = false;
bool g_FreezeActive = false;
} // namespace

void set_penalty_bonus_active(bool on)
{
    g_FreezeRequested = on;
}

bool is_penalty_bonus_active()
{
    return g_FreezeActive;
}

bool is_penalty_bonus_requested()
{
    return g_FreezeRequested;
}

bool is_racer_freeze_by_key()
{
    return g_FreezeByKey;
}

bool is_racer_freeze_on()
{
    return g_FreezeActive || g_FreezeByKey;
}

RacerFreezeChange step_racer_freeze(bool keyToggle)
{
    // Causes switch on only from the fully unfrozen state, so a request made during a key freeze
    // waits for a step after that freeze has ended.
    if (!g_FreezeActive && !g_FreezeByKey) {
        if (keyToggle)
            g_FreezeByKey = true;
        if (g_FreezeRequested)
            g_FreezeActive = true;
        return is_racer_freeze_on() ? RacerFreezeChange::Began : RacerFreezeChange::None;
    }
    if (keyToggle)
        g_FreezeByKey = false;
    if (!g_FreezeRequested)
        g_FreezeActive = false;
    return is_racer_freeze_on() ? RacerFreezeChange::None : RacerFreezeChange::Ended;
}

void reset_racer_freeze()
{
    g_FreezeRequested = false;
    g_FreezeByKey = false;
    g_FreezeActive = false;
}
