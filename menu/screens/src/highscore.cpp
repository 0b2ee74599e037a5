/*
 * Builds two dialogs: the record tables with their class and region tabs, and the choice between
 * downloads and product pages. The records dialog makes its tabs and hidden panels in the
 * constructor, hands them to two page editors in PrepareForm and frees those editors in
 * BeforeDestruction. The game editor has the six class tabs and is given the track editor, which
 * has the three region tabs inside the panel shared by the last two class tabs. The internet
 * dialog turns the checked button into an exit action for the game interface module and then ends
 * the application.
 */
#include "menu/highscore.hpp"

#include "menu/mdlgameinterface.hpp"
#include "menu/menumanager.hpp"
#include "menu/reqandmessages.hpp"
#include "menu/scorepageeditors.hpp"
#include "menu/soundcalls.hpp"
#include "screenlookups.hpp"

namespace menu {

TFrmHighscore::TFrmHighscore(plat::gui::TComponent* owner) : TFrmDialog(owner)
{
    hide_control(BtnCancel, true);
    hide_control(BtnHelp, false);
    hide_control(BtnQuit, false);
    // The class tabs take the captions of the car-class buttons of the quick-race and
    // championship screens (LT_CC_CLASSIC names the standard class there), so a class reads
    // the same on every screen.
    const char* const tabCaptions[6] = {"LT_GT_ADVENTURE", "LT_CC_CLASSIC",   "LT_CC_STANDARD",
                                        "LT_CC_ATV",       "LT_HS_LAPRECORD", "LT_HS_TRACKRECORD"};
    // The form owns each panel while the parent can be another panel, which is how Pg5Page1 comes
    // to lie inside PnPage5.
    auto panel = [this](const char* name, plat::gui::TWinControl* parent) {
        auto* p = new TGDIPanel(this);
        p->SetName(name);
        p->SetParent(parent);
        p->SetZValue(1);
        p->SetVisible(false);
        return p;
    };
    PnPage1 = panel("PnPage1", this);
    PnPage1->SetBounds(40, 100, 520, 260);
    PnPage5 = panel("PnPage5", this);
    PnPage5->SetBounds(40, 90, 520, 300);
    Pg5Page1 = panel("Pg5Page1", PnPage5);
    Pg5Page1->SetBounds(0, 40, 520, 260);
    for (int i = 0; i < 6; ++i) {
        BtnTab[i] = MakeButton<TGDIRadioButton>("BtnTab" + std::to_string(i + 1), 2, "gdfTabT1", tabCaptions[i]);
        BtnTab[i]->RadioGroupNumber = 0;
        // All six tabs start at the same place; LayoutControls spreads them out later.
        BtnTab[i]->SetBounds(10, 40, 96, 40);
    }
    const char* const regionCaptions[3] = {"LT_TC_WESTEUROPE", "LT_TC_MIDDLEEUROPE", "LT_TC_SOUTHEUROPE"};
    for (int i = 0; i < 3; ++i) {
        Pg5Region[i] =
            MakeButton<TGDIRadioButton>("Pg5Region" + std::to_string(i + 1), 2, "gdfTabT1", regionCaptions[i]);
        Pg5Region[i]->SetParent(PnPage5);
        // A group number other than the class tabs' 0 keeps the choice of region apart from the
        // choice of class.
        Pg5Region[i]->RadioGroupNumber = 3;
        Pg5Region[i]->SetBounds(0, 0, 170, 32);
    }
    Pg5Region[2]->SetChecked(true);
}

TFrmHighscore::~TFrmHighscore() = default;

void TFrmHighscore::PrepareForm()
{
    TFrmDialog::PrepareForm();
    int region = 0;
    // The region is read from the buttons before the track editor is given them, and it stays 0
    // when none is checked.
    for (int i = 0; i < 3; ++i)
        if (Pg5Region[i]->Checked())
            region = i;
    m_game = NewEditor<TGameScorePageEditor>(this, PnPage1, std::vector<TGDIRadioButton*>(BtnTab, BtnTab + 6));
    // Tabs 4 and 5, the lap and track records, show PnPage5 instead of the PnPage1 given to the
    // editor when it was made.
    m_game->SetPage(BtnTab[4], PnPage5);
    m_game->SetPage(BtnTab[5], PnPage5);
    m_track = NewEditor<TTrackScorePageEditor>(this, Pg5Page1, std::vector<TGDIRadioButton*>(Pg5Region, Pg5Region + 3));
    m_game->SetTrackScoreEditor(m_track);
    // The records page opens on the region whose tab is selected (South Europe).
    m_track->SetCurrentTab(region);
    TMenuEditor::RefreshAll();
}

// The editors go before the base class does its part, while the buttons and panels they were given
// still exist. The null tests cover a form that is destroyed before PrepareForm has run.
void TFrmHighscore::BeforeDestruction()
{
    if (m_game)
        m_game->Free();
    m_game = nullptr;
    if (m_track)
        m_track->Free();
    m_track = nullptr;
    TFrmDialog::BeforeDestruction();
}

void TFrmHighscore::TranslateForm()
{
    SetBackground("PopHs");
}

void TFrmHighscore::LayoutControls()
{
    TFrmDialog::LayoutControls();
    // Each tab starts where the one before it ends, so the loop must run from left to right. With
    // the first tab at 10 and widths of 96, the next two land at 106 and 202.
    for (int i = 1; i < 6; ++i)
        BtnTab[i]->SetBounds(BtnTab[i - 1]->Left() + BtnTab[i - 1]->Width(), BtnTab[0]->Top(), BtnTab[i]->Width(),
                             BtnTab[i]->Height());
    for (int i = 1; i < 3; ++i)
        Pg5Region[i]->SetBounds(Pg5Region[i - 1]->Left() + Pg5Region[i - 1]->Width(), Pg5Region[0]->Top(),
                                Pg5Region[i]->Width(), Pg5Region[i]->Height());
}

TFrmInternet::TFrmInternet(plat::gui::TComponent* owner) : TFrmDialog(owner)
{
    hide_control(BtnHelp, true);
    optCheckDownloads = MakeButton<TGDIRadioButton>("optCheckDownloads", 2, "gdfBtnRadioT1", "LT_MSG_INT_DOWNLOAD");
    optCheckDownloads->SetBounds(30, 80, optCheckDownloads->Width(), optCheckDownloads->Height());
    optVisitProductPages =
        MakeButton<TGDIRadioButton>("optVisitProductPages", 2, "gdfBtnRadioT1", "LT_MSG_INT_PRODUCT_PAGES");
    optVisitProductPages->SetBounds(30, 180, optVisitProductPages->Width(), optVisitProductPages->Height());
    for (TGDIRadioButton* b : {optCheckDownloads, optVisitProductPages}) {
        b->RadioGroupNumber = 0;
        b->OnClick = [](dsk::TObject*) { sound::PlayPlayerEffect(SNDFX_RADIO); };
    }
    optCheckDownloads->SetChecked(true);
    lblDownloadInfo = MakeLabel("lblDownloadInfo", 2);
    lblDownloadInfo->SetCaption("LT_MSG_INT_DOWN_INFO");
    lblDownloadInfo->SetWordWrap(true);
    lblDownloadInfo->SetBounds(60, 115, 400, 50);
    lblProductPagesInfo = MakeLabel("lblProductPagesInfo", 2);
    lblProductPagesInfo->SetCaption("LT_MSG_INT_PP_INFO");
    lblProductPagesInfo->SetWordWrap(true);
    lblProductPagesInfo->SetBounds(60, 215, 400, 50);
}

void TFrmInternet::TranslateForm()
{
    SetBackground("WIntDlg");
}

// Leaves the dialog open when no button is checked or when the question gets an answer other than
// 1. The exit action is stored before Terminate, so it is in place when the application winds
// down.
void TFrmInternet::BtnOkClick()
{
    TLanguageText question;
    std::uint8_t action = EA_QUIT;
    if (optCheckDownloads->Checked()) {
        question = LT_MSG_GETDOWNLOAD;
        action = EA_DOWNLOAD;
    } else if (optVisitProductPages->Checked()) {
        question = LT_MSG_VISIT_PRODUCTPAGES;
        action = EA_PRODUCTPAGES;
    } else {
        return;
    }
    if (ReqAndMessages::ShowQuestion(this, question, true) != 1)
        return;
    TFrmDialog::BtnOkClick();
    if (GlobalMenuManager && GlobalMenuManager->GameInterfaceModule())
        GlobalMenuManager->GameInterfaceModule()->ExitAction = action;
    plat::gui::Application().Terminate();
}

void TFrmInternet::BtnQuitClick()
{
    // Calls the handler of the pop-up base directly, passing over TFrmDialog.
    TBaseFrmPopUpWindow::BtnQuitClick();
    ModalResult = 2;
}

} // namespace menu
