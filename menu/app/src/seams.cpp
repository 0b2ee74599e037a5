/*
 * Thin entry points that the program's start uses to set up error logging, the main window and the
 * data module.
 */
#include "menu/seams.hpp"

#include "menu/basescreens.hpp"
#include "menu/datamodule.hpp"
#include "menu/exclogger.hpp"

namespace menu::seams {

plat::gui::TCustomForm* CreateMainWindow()
{
    RegisterScreenClasses();
    return plat::gui::Application().CreateForm<TfrmGameMenu>();
}

void CreateDataModule()
{
    // The pointer is not kept; the Application is passed as owner.
    new TData(&plat::gui::Application());
}

void InstallExceptionLogger()
{
    QuorMenuExcLogger::InstallLogger();
}

void ShowError(std::exception_ptr e)
{
    TQuorExceptionLogger::HandleException(e);
}

} // namespace menu::seams
