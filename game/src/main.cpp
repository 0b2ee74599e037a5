// The game program: no command line; it runs in its own folder, with Ini\ below it.
#include <filesystem>

#include "game/winmain.hpp"
#include "plat/path.hpp"
#include "plat/window.hpp"

int main()
{
    // Drive-rooted names ("\VelorneRacer\Res") lie under the product folder, the folder
    // above the game's own.
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec)
        plat::set_drive_root(exe.parent_path().parent_path().string());
    plat::install_sdl_message_box();
    install_quit_signals();
    return WinMain(nullptr, nullptr, "", plat::SW_SHOWNORMAL);
}
