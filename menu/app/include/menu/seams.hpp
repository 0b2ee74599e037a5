#pragma once
// The steps of the menu's start-up that make its windows and data: the main window (with
// the screen classes registered), the data module, the exception logger and the error
// dialog.
#include <exception>

#include "plat/gui.hpp"

namespace menu::seams {

// The black main window; its first activation shows the first screen of the flow.
plat::gui::TCustomForm* CreateMainWindow();
// The data module with the shared button definitions (owned by the application).
void CreateDataModule();
// The exception logger: takes over the application's exception handler.
void InstallExceptionLogger();
// An exception handled as the loop's are: logged, then the error dialog.
void ShowError(std::exception_ptr e);

} // namespace menu::seams
