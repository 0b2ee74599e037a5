// zorer: the launcher the user starts. Reads App.Ini from its current folder, then runs
// the menu, the game and the updater in turn by the menu's result.
#define SDL_MAIN_HANDLED
#include "system_platform.hpp"
#include "zorer/launcher.hpp"
#include "zorer/settings.hpp"

int main()
{
    const zorer::LauncherSettings settings = zorer::LauncherSettings::Read();
    zorer::SystemPlatform platform;
    zorer::Launcher launcher(settings, platform);
    return launcher.Run();
}
