/*
 * Builds the start screen of the menu, with three game types to choose from, a text about the
 * chosen one and buttons that open the other dialogs. AfterConstruction ties the radio buttons and
 * the text to one game type value, held by the database or, without one, by the form itself.
 * BindEditors points both editors at the value again after a player has been created or picked.
 * WizardShown sees to it that there is a player before the flow mode becomes 1, and Cleanup frees
 * the editors.
 */
#include "menu/mainwindow.hpp"

#include "desktop/datetime.hpp"
#include "menu/mdldatabase.hpp"
#include "menu/menumanager.hpp"
#include "menu/reqandmessages.hpp"
#include "menu/soundcalls.hpp"
#include "screenlookups.hpp"

namespace menu {

TFrmMainWindow::TFrmMainWindow(plat::gui::TComponent* owner) : TBaseFrmWizard(owner)
{
    TxtContent->SetCaption("LT_MSG_GAMEMODE");
    BtnPrevious->SetVisible(false);
    const char* radioCaptions[] = {"LT_GT_QUICKRACE", "LT_GT_CHAMPIONSHIP", "LT_GT_ADVENTURE"};
    // Pointers to the members let one loop create the buttons and fill the fields, at heights 200,
    // 260 and 320.
    TGDIRadioButton** radios[] = {&BtnRadio1, &BtnRadio2, &BtnRadio3};
    for (int i = 0; i < 3; ++i) {
        *radios[i] =
            MakeButton<TGDIRadioButton>("BtnRadio" + std::to_string(i + 1), 1, "gdfBtnRadioT1", radioCaptions[i]);
        (*radios[i])->SetBounds(100, 200 + 60 * i, (*radios[i])->Width(), (*radios[i])->Height());
    }
    BtnOption = MakeButton("BtnOption", 1, "gdfButtonT1", "LT_OPTIONS");
    BtnOption->OnClick = [this](dsk::TObject*) {
        sound::PlayPlayerEffect(SNDFX_OK);
        ReqAndMessages::ShowOptions(this);
    };
    BtnPlayerList = MakeButton("BtnPlayerList", 1, "gdfButtonT1", "LT_PLAYERLIST");
    BtnPlayerList->OnClick = [this](dsk::TObject*) {
        sound::PlayPlayerEffect(SNDFX_OK);
        // Only a result of 1 binds the editors again, since the game type may then lie elsewhere.
        if (ReqAndMessages::ShowPlayerListDlg(this) == 1)
            BindEditors();
    };
    BtnInternet = MakeButton("BtnInternet", 1, "gdfButtonT1", "LT_INTERNET");
    BtnInternet->OnClick = [this](dsk::TObject*) {
        sound::PlayPlayerEffect(SNDFX_OK);
        ReqAndMessages::ShowInternet(this);
    };
    BtnHighScore = MakeButton("BtnHighScore", 1, "gdfButtonT1", "LT_HIGHSCORE");
    BtnHighScore->OnClick = [this](dsk::TObject*) {
        sound::PlayPlayerEffect(SNDFX_OK);
        ReqAndMessages::ShowHighScores(this);
    };
    TxtInfo = MakeLabel("TxtInfo", -1);
    TxtInfo->SetBounds(100, 400, TxtInfo->Width(), TxtInfo->Height());
    TxtContent->SetBounds(100, 140, TxtContent->Width(), TxtContent->Height());
}

void TFrmMainWindow::AfterConstruction()
{
    TBaseFrmWizard::AfterConstruction();
    TDatabaseModule* db = database_or_null();
    sound::PlayMusic(SNDCB_NORMAL, db ? db->GetMusicVolume() : 0);
    SetCenteredTitle(TxtTitle->Caption());
    // Both editors share this pointer, so the text follows the choice made with the buttons. The
    // fallback is a member because the address must stay valid as long as the editors use it.
    std::int32_t* gameType = db ? &db->GetGameType() : &m_noPlayerGameType;
    m_radioEditor =
        NewEditor<TRadioButtonEditor>(gameType, std::vector<TGDIRadioButton*>{BtnRadio1, BtnRadio2, BtnRadio3});
    m_infoEditor = NewEditor<TInfoTextEditor>(
        gameType, std::vector<TLanguageText>{LT_INF_GT_QUICKRACE, LT_INF_GT_CHAMPIONSHIP, LT_INF_GT_ADVENTURE},
        TxtInfo);
}

void TFrmMainWindow::TranslateForm()
{
    SetBackground("BgQR1");
}

// Lines the four buttons up along the bottom edge, 4 pixels above it and 2 pixels apart. With
// widths of 120 they start at 0, 122, 244 and 366.
void TFrmMainWindow::LayoutControls()
{
    TBaseFrmWizard::LayoutControls();
    int left = 0;
    for (TGDIButton* b : {BtnOption, BtnPlayerList, BtnInternet, BtnHighScore}) {
        b->SetBounds(left, Height() - 4 - b->Height(), b->Width(), b->Height());
        left = b->Left() + b->Width() + 2;
    }
}

void TFrmMainWindow::BindEditors()
{
    // Without a database the editors keep the pointer they already have and are merely refreshed.
    if (TDatabaseModule* db = database_or_null()) {
        m_radioEditor->Setdata(&db->GetGameType());
        m_infoEditor->SetData(&db->GetGameType());
    }
    TMenuEditor::RefreshAll();
}

// Asks for a player only while the flow mode is 0, so coming back to this screen later does not
// ask again. Giving up ends the application and returns early, which leaves the mode at 0.
void TFrmMainWindow::WizardShown()
{
    TDatabaseModule* db = database_or_null();
    if (!db)
        return;
    if (db->GetFlowMode() == 0) {
        if (db->IsPlayerListEmpty()) {
            // The list is tested again after NewPlayer, so the question returns until a player has
            // really been added.
            while (db->IsPlayerListEmpty()) {
                std::string name;
                if (ReqAndMessages::AskFirstPlayerName(this, name) != 1) {
                    plat::gui::Application().Terminate();
                    return;
                }
                db->NewPlayer(name, 0, dsk::Now());
            }
            BindEditors();
        } else {
            if (ReqAndMessages::ShowPlayerList(this) != 1) {
                plat::gui::Application().Terminate();
                return;
            }
            BindEditors();
        }
    }
    db->SetFlowMode(1);
}

// Clearing the pointers lets this run a second time without freeing anything twice.
void TFrmMainWindow::Cleanup()
{
    if (m_radioEditor)
        m_radioEditor->Free();
    if (m_infoEditor)
        m_infoEditor->Free();
    m_radioEditor = nullptr;
    m_infoEditor = nullptr;
}

} // namespace menu
