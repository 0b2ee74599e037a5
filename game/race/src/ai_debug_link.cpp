// The race's link to the AI's debug overlay; see ai_debug_link.hpp.
#include "game/race/ai_debug_link.hpp"

namespace {
void (*g_AiDebugDisplayOff)() = nullptr;
} // namespace

void set_ai_debug_display_off_link(void (*display_off)())
{
    g_AiDebugDisplayOff = display_off;
}

void ai_debug_display_off_link()
{
    if (g_AiDebugDisplayOff != nullptr)
        g_AiDebugDisplayOff();
}
