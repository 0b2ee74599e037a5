// zorer: the launcher the user starts. Reads App.Ini from its current folder, then runs
// the menu, the game and the updater in turn by the menu's result.
#define SDL_MAIN_HANDLED
#include "plat/path.hpp"
#include "system_platform.hpp"
#include "zorer/launcher.hpp"
#include "zorer/settings.hpp"

int main()
{
    // Windows names in App.Ini ("\Menu", "C:\Game") lie under the product folder, the
    // launcher's own.
    plat::set_drive_root_to_product_of(plat::program_file(), 0);
    const zorer::LauncherSettings settings = zorer::LauncherSettings::Read();
    zorer::SystemPlatform platform;
    zorer::Launcher launcher(settings, platform);
    return launcher.Run();
}
