#pragma once
// The menu program's start-up and shut-down, in a library so tests can run it in one
// process.
//
// Start-up: the exit code 255 is written first (so a start that fails after a race
// never leaves the launcher's race code behind), the exception logger is installed, the
// manager is created and started (modules created, loaded, initialised, analysed), then
// the main window and the data module, then the message loop. Shut-down: the manager is
// taken out of GlobalMenuManager and destroyed, pending messages are processed once,
// and the finalization registry frees the global objects. An exception escaping the
// start runs the shut-down first and then reaches the exception handler; the program
// then ends at once.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "plat/gui.hpp"

namespace menu {

struct MenuRunOptions {
    // The backend to use; by default the SDL window (a failing SDL start is an error).
    std::function<std::unique_ptr<plat::gui::Backend>()> backend;
    // Called with the name of each step as it is reached (tests record the order).
    std::function<void(const std::string& step)> trace;
    // Runs in the message loop when it is idle (tests end the loop from here).
    std::function<void(bool& done)> idle;
};

// Runs the menu: `programFile` is the program's own file (its folder and base name give
// the menu's file names), `params` its command-line parameters. Returns the process's
// exit code: 0 after an orderly end, 1 after an error that ended the start.
int RunGameMenu(const std::string& programFile, const std::vector<std::string>& params,
                const MenuRunOptions& options = {});

} // namespace menu
