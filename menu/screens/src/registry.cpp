#include "menu/basescreens.hpp"
#include "menu/dialogs.hpp"
#include "menu/highscore.hpp"
#include "menu/mainwindow.hpp"
#include "menu/moviescreens.hpp"
#include "menu/options.hpp"
#include "menu/optionsbindings.hpp"
#include "menu/quickrace.hpp"
#include "menu/showcontrols.hpp"

namespace menu {
namespace {

template <class T>
void add(const char* name)
{
    plat::gui::Application().RegisterFormClass(name, [](plat::gui::TComponent* owner) { return new T(owner); });
}

} // namespace

void RegisterScreenClasses()
{
    add<TFrmMainWindow>("TFrmMainWindow");
    add<TFrmRequester>("TFrmRequester");
    add<TFrmReqQuit>("TFrmReqQuit");
    add<TFrmNameEntryNew>("TFrmNameEntryNew");
    add<TFrmNameEntryDlg>("TFrmNameEntryDlg");
    add<TFrmPlayerList>("TFrmPlayerList");
    add<TFrmPlayerListDlg>("TFrmPlayerListDlg");
    add<TFrmPlayMovie>("TFrmPlayMovie");
    add<TFrmRace>("TFrmRace");
    add<TFrmQRSelectType>("TFrmQRSelectType");
    add<TFrmQRSelectCar>("TFrmQRSelectCar");
    add<TFrmQRSelectDifficulty>("TFrmQRSelectDifficulty");
    add<TFrmQRSelectOpponent>("TFrmQRSelectOpponent");
    add<TFrmQRSelectTrack>("TFrmQRSelectTrack");
    add<TFrmQRResultWin>("TFrmQRResultWin");
    add<TFrmQRResultLoose>("TFrmQRResultLoose");
    add<TFrmShowControls>("TFrmShowControls");
    add<TFrmHighscore>("TFrmHighscore");
    add<TFrmInternet>("TFrmInternet");
    add<TFrmOptions>("TFrmOptions");
    add<TfrmOptionsSound>("TfrmOptionsSound");
    add<TFrmOptionsDisplay>("TFrmOptionsDisplay");
    add<TFrmOptionsKeyboard>("TFrmOptionsKeyboard");
    add<TFrmOptionsSteer>("TFrmOptionsSteer");
}

} // namespace menu
