// The finish flag's hook; see finish_flag_link.hpp.
#include "game/race/finish_flag_link.hpp"

#include "game/race/stand_ins.hpp"

namespace {
FinishFlagHook g_FinishFlagHook = nullptr;
} // namespace

void set_finish_flag_hook(FinishFlagHook hook)
{
    g_FinishFlagHook = hook;
}

void race_set_finish_flag(bool on)
{
    // The call is recorded before the hook is tested, so a call made with no hook set still leaves
    // its record.
    record_race_call(on ? "finish flag 1" : "finish flag 0");
    if (g_FinishFlagHook != nullptr)
        g_FinishFlagHook(on ? 1 : 0);
}
