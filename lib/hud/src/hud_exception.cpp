/*
 * Formats and throws the HUD's exceptions, and holds two process-wide settings that the elements
 * and fillers read. HudRaise wraps a text in the in-place shape and CheckRange reports through it,
 * while a null pointer gets a shape of its own. The animation system is borrowed, not owned, so it
 * must stay alive while the HUD uses it.
 */
#include "hud/hud_exception.hpp"

#include "hud/hud_env.hpp"
#include "quorsupport/debuglog.hpp"

std::string HudInPlaceMessage(const char* file, int line, const std::string& text)
{
    return "HeadUp Display exception in: " + std::string(file) + " " + std::to_string(line) + " (" + text + ")";
}

void HudRaise(const char* file, int line, const std::string& text)
{
    throw CHudException(HudInPlaceMessage(file, line, text));
}

void HudRaiseNull(const std::string& text, const char* file, int line)
{
    throw CHudException(text + ": Invalid NULL pointer in " + file + " " + std::to_string(line));
}

void CheckRange(int value, int minimum, int maximum, const char* file, int line)
{
    // Both ends pass: for [0,3], 3 returns and 4 raises.
    if (minimum <= value && value <= maximum)
        return;
    HudRaise(file, line,
             "Illegal value " + std::to_string(value) + " for range [" + std::to_string(minimum) + "," +
                 std::to_string(maximum) + "]");
}

namespace {

c_animsys* g_HudAnimSystem = nullptr;
bool g_HudAlphaBlending = false;

} // namespace

void HudSetAnimSystem(c_animsys* system)
{
    g_HudAnimSystem = system;
}

c_animsys& HudAnimSystem()
{
    if (!g_HudAnimSystem)
        fatal_error("%s(%d) : the HUD has no animation system", __FILE__, __LINE__);
    return *g_HudAnimSystem;
}

void HudSetAlphaBlendingOption(bool on)
{
    g_HudAlphaBlending = on;
}

bool HudAlphaBlendingOption()
{
    return g_HudAlphaBlending;
}
