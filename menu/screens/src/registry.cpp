/*
 * Fills the application's table of form classes, so that a screen can be made from its class name
 * alone. An entry pairs a name with a small factory that builds the form for the owner it is
 * handed. The dialog runner in reqandmessages.cpp calls the registration and then asks the
 * application for a form by name, so a string used there has to match an entry here.
 */
#include "menu/basescreens.hpp"
#include "menu/dialogs.hpp"
#include "menu/highscore.hpp"
#include "menu/mainwindow.hpp"
#include "menu/moviescreens.hpp"
#include "menu/options.hpp"
#include "menu/optionsbindings.hpp"
#include "menu/quickrace.hpp"
#include "menu/seriesscreens.hpp"
#include "menu/showcontrols.hpp"

namespace menu {
namespace {

// T needs a constructor that takes just the owner. Nothing ties the name to T at compile time: a
// wrong pairing builds without complaint and shows only when a caller casts the created form.
template <class T>
void add(const char* name)
{
    plat::gui::Application().RegisterFormClass(name, [](plat::gui::TComponent* owner) { return new T(owner); });
}

} // namespace

// Runs again before every dialog that run() opens, so registering the same names repeatedly has to
// stay harmless.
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
    add<TFrmCHSelectType>("TFrmCHSelectType");
    add<TFrmCHSelectClub>("TFrmCHSelectClub");
    add<TFrmCHSelectDifficulty>("TFrmCHSelectDifficulty");
    add<TFrmCHShowTrack>("TFrmCHShowTrack");
    add<TFrmCHShowStatus>("TFrmCHShowStatus");
    add<TFrmCHGarage>("TFrmCHGarage");
    add<TFrmCHResultQualified>("TFrmCHResultQualified");
    add<TFrmCHResultDisqualified>("TFrmCHResultDisqualified");
    add<TFrmCHResultRanking>("TFrmCHResultRanking");
    add<TFrmCHResultWin>("TFrmCHResultWin");
    add<TFrmCHResults>("TFrmCHResults");
    add<TFrmADSelectCar>("TFrmADSelectCar");
    add<TFrmADSelectClub>("TFrmADSelectClub");
    add<TFrmADSelectDifficulty>("TFrmADSelectDifficulty");
    add<TFrmADShowTrack>("TFrmADShowTrack");
    add<TFrmADShowStatus>("TFrmADShowStatus");
    add<TFrmADGarage>("TFrmADGarage");
    add<TFrmADResultQualified>("TFrmADResultQualified");
    add<TFrmADResultDisqualified>("TFrmADResultDisqualified");
    add<TFrmADResultRanking>("TFrmADResultRanking");
    add<TFrmADResultWin>("TFrmADResultWin");
    add<TFrmADResults>("TFrmADResults");
    add<TFrmHighscore>("TFrmHighscore");
    add<TFrmInternet>("TFrmInternet");
    add<TFrmOptions>("TFrmOptions");
    // This class name starts with a lower-case "Tfrm", and ShowSoundOptions asks for it in the
    // same spelling.
    add<TfrmOptionsSound>("TfrmOptionsSound");
    add<TFrmOptionsDisplay>("TFrmOptionsDisplay");
    add<TFrmOptionsKeyboard>("TFrmOptionsKeyboard");
    add<TFrmOptionsSteer>("TFrmOptionsSteer");
}

} // namespace menu
