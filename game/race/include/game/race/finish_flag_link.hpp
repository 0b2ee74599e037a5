#pragma once
// The finish flag as the race's finish wait reaches it: the effects (game/effects) install
// the flag's switch when the program starts; until then the call only records itself
// ("finish flag <0|1>", while a test has turned recording on).
using FinishFlagHook = void (*)(int on);
void set_finish_flag_hook(FinishFlagHook hook);
void race_set_finish_flag(bool on);
