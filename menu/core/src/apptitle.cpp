/*
 * Holds the title as one process-wide string and reports each SetAppTitle call to a single
 * listener, even for an unchanged text; a listener set later is not told the current title.
 */
#include "menu/apptitle.hpp"

#include "menu/gamemenuutils.hpp"

namespace menu {
namespace {

std::string g_title;
std::function<void(const std::string&)> g_listener;

} // namespace

const std::string& AppTitle()
{
    return g_title;
}

std::string DefaultAppTitle()
{
    return std::string(kProductName) + " " + GameMenuUtils::GetVersionString();
}

void SetAppTitle(const std::string& title)
{
    g_title = title;
    if (g_listener)
        g_listener(g_title);
}

void SetAppTitleListener(std::function<void(const std::string&)> listener)
{
    g_listener = std::move(listener);
}

} // namespace menu
