#pragma once
// Stand-ins for the parts of the menu's start-up that are not built yet; the owning
// work replaces each body with the real thing (listed in docs/ARCHITECTURE.md).
#include <exception>

#include "plat/gui.hpp"

namespace menu::seams {

// The main window: black, no screen yet (its first activation will show the first
// screen of the flow).
plat::gui::TCustomForm* CreateMainWindow();
// The shared data module with the button definitions: nothing yet.
void CreateDataModule();
// The exception logger: takes over the application's exception handler.
void InstallExceptionLogger();
// The error dialog for an exception: its text to stderr and in a message box.
void ShowError(std::exception_ptr e);

} // namespace menu::seams
