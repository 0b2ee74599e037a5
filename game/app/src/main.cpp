// The game program: no command line; it runs in its own folder, with Ini\ below it.
#include "game/app/winmain.hpp"
#include "plat/path.hpp"
#include "plat/run_script.hpp"
#include "plat/window.hpp"
#include "quorsupport/debuglog.hpp"

int main()
{
    // Windows names ("\VelorneRacer\Res", "C:\x") lie under the product folder, the
    // folder above the game's own.
    // An unattended run (RUZI_RUN_SCRIPT) puts its clock in place before anything reads time.
    plat::install_run_script_from_environment();
    plat::set_drive_root_to_product_of(plat::program_file(), 1);
    plat::install_sdl_message_box();
    install_quit_signals();
    // The display going away ends the game as a fatal error does, its text the log's last line.
    plat::set_lost_display_hook(log_fatal_line);
    // The game's log holds its lines and writes them in batches (see buffer_debug_log).
    buffer_debug_log();
    return WinMain(nullptr, nullptr, "", plat::SW_SHOWNORMAL);
}
