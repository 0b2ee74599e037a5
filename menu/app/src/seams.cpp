#include "menu/seams.hpp"

#include "menu/apptitle.hpp"
#include "menu/basescreens.hpp"
#include "menu/datamodule.hpp"
#include "menu/gamemenuexception.hpp"
#include "plat/msgbox.hpp"

namespace menu::seams {

plat::gui::TCustomForm* CreateMainWindow()
{
    RegisterScreenClasses();
    return plat::gui::Application().CreateForm<TfrmGameMenu>();
}

void CreateDataModule()
{
    new TData(&plat::gui::Application());
}

void InstallExceptionLogger()
{
    // The error dialog ends the program: the loop stops after the handler.
    plat::gui::Application().OnException = [](std::exception_ptr e) {
        ShowError(e);
        plat::gui::Application().Terminate();
    };
}

void ShowError(std::exception_ptr e)
{
    const std::string caption = AppTitle().empty() ? std::string("menu") : AppTitle();
    plat::message_box(caption, TranslateMenuException(e), plat::MB_ICONERROR);
}

} // namespace menu::seams
