#include "menu/seams.hpp"

#include "menu/apptitle.hpp"
#include "menu/gamemenuexception.hpp"
#include "plat/msgbox.hpp"

namespace menu::seams {

plat::gui::TCustomForm* CreateMainWindow()
{
    auto* form = plat::gui::Application().CreateForm<plat::gui::TForm>();
    form->SetName("frmGameMenu");
    form->SetBounds(0, 0, plat::gui::kScreenWidth, plat::gui::kScreenHeight);
    return form;
}

void CreateDataModule()
{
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
    const std::string caption = AppTitle().empty() ? DefaultAppTitle() : AppTitle();
    plat::message_box(caption, TranslateMenuException(e), plat::MB_ICONERROR);
}

} // namespace menu::seams
