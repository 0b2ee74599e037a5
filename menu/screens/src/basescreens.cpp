/*
 * Gives the menu's screens their common base: a caption screen with background, logo, title, help
 * and quit, a wizard page that steps through a flow, a pop-up that dims its owner, and the black
 * form beneath. Constructors make the controls, AfterConstruction applies the form definition and
 * texts, and DoShow places the buttons once the size is known. A wizard page stores a result and
 * closes itself; its close handler then has the flow matrix show the neighbouring page. A pop-up
 * covers its owner from construction to destruction and leaves setting a modal result to derived
 * classes.
 */
#include "menu/basescreens.hpp"

#include "menu/datamodule.hpp"
#include "menu/mdlformdef.hpp"
#include "menu/mdlgraphics.hpp"
#include "menu/mdlplatform.hpp"
#include "menu/mdltranslation.hpp"
#include "menu/mdlwizard.hpp"
#include "menu/menumanager.hpp"
#include "menu/reqandmessages.hpp"
#include "menu/soundcalls.hpp"
#include "screenlookups.hpp"

namespace menu {
namespace {
constexpr int kCoverZValue = 65534; // the hint's is 65535
} // namespace

// Gives null while no TData exists, so screens can be built without one. With a TData, an unknown
// name trips the assertion in TData::Definition.
TGDIButtonDefinition* LookUpDefinition(const std::string& name)
{
    return Data() ? Data()->Definition(name) : nullptr;
}

// --- TBaseFrmCaption --------------------------------------------------------------

TBaseFrmCaption::TBaseFrmCaption(plat::gui::TComponent* owner) : TGDIForm(owner)
{
    BgndImage = MakeGraphic("BgndImage");
    LogoImage = MakeGraphic("LogoImage");
    TxtContent = MakeLabel("TxtContent", -1);
    TxtTitle = MakeLabel("TxtTitle", -1);
    TxtTitle->SetAlignment(taCenter);
    TxtTitle->SetCaption("LT_APPTITLE");
    BtnHelp = MakeButton("BtnHelp", 1, "gdfBtnHelp");
    BtnHelp->OnClick = [this](dsk::TObject*) { BtnHelpClick(); };
    BtnQuit = MakeButton("BtnQuit", 1, "gdfBtnQuit");
    // The lambda calls the method at click time, so an override in a derived screen answers the
    // click.
    BtnQuit->OnClick = [this](dsk::TObject*) { BtnQuitClick(); };
    // The cover lies above every control of the screen (a label of a higher layer showed
    // undimmed through it), below the hint.
    BlackImage = MakeButton("BlackImage", kCoverZValue, "gdfBlackImage");
    BlackImage->SetVisible(false);
}

TBaseFrmCaption::~TBaseFrmCaption() = default;

TGDILabel* TBaseFrmCaption::MakeLabel(const std::string& name, int z)
{
    auto* l = new TGDILabel(this);
    l->SetName(name);
    l->SetZValue(z);
    return l;
}

TGDIGraphic* TBaseFrmCaption::MakeGraphic(const std::string& name)
{
    auto* g = new TGDIGraphic(this);
    g->SetName(name);
    g->SetParent(this);
    return g;
}

std::string TBaseFrmCaption::Text(int id)
{
    return MenuText(id);
}

// Runs after the constructors, so the virtual TranslateForm reaches the derived screen. The form
// definition is applied first, so what PrepareForm and TranslateForm set comes on top of it.
void TBaseFrmCaption::AfterConstruction()
{
    if (!m_background)
        m_background = std::make_unique<TTarga>();
    if (!m_logo)
        m_logo = std::make_unique<TTarga>();
    // The full screen is the starting size; SetBackground shrinks the form to its picture when
    // there is one.
    SetBounds(0, 0, plat::gui::kScreenWidth, plat::gui::kScreenHeight);
    KeyPreview = true;
    if (GlobalMenuManager && GlobalMenuManager->FormDefModule())
        GlobalMenuManager->FormDefModule()->ApplyFormDefinition(*this);
    PrepareForm();
    BlackImage->SetBounds(0, 0, Width(), Height());
    TranslateForm();
    TGDIForm::AfterConstruction();
}

void TBaseFrmCaption::DoShow()
{
    LayoutControls();
    TGDIForm::DoShow();
}

// Help sits directly left of Quit and takes the corner when Quit is hidden. On a form 800 wide
// with both buttons 30 wide, Quit goes to 770 and Help to 740, or Help to 770 without Quit.
void TBaseFrmCaption::LayoutControls()
{
    if (LogoImage->Visible())
        LogoImage->SetBounds(8, 8, LogoImage->Width(), LogoImage->Height());
    if (BtnQuit->Visible()) {
        BtnQuit->SetBounds(Width() - BtnQuit->Width(), 0, BtnQuit->Width(), BtnQuit->Height());
        BtnHelp->SetBounds(BtnQuit->Left() - BtnHelp->Width(), 0, BtnHelp->Width(), BtnHelp->Height());
    } else {
        BtnHelp->SetBounds(Width() - BtnHelp->Width(), 0, BtnHelp->Width(), BtnHelp->Height());
    }
}

// Repaints at once instead of waiting for the next paint, so the dimming shows straight away.
void TBaseFrmCaption::ShowCover()
{
    BlackImage->SetVisible(true);
    plat::gui::Application().PaintScreen();
}

void TBaseFrmCaption::HideCover()
{
    BlackImage->SetVisible(false);
    plat::gui::Application().PaintScreen();
}

// Also resizes the form to the picture, so anything placed by Width or Height has to be placed
// afterwards. Without a graphics module the picture stays as it was, and an empty one leaves the
// size alone.
void TBaseFrmCaption::SetBackground(const std::string& name)
{
    if (!m_background)
        m_background = std::make_unique<TTarga>();
    if (GlobalMenuManager && GlobalMenuManager->GraphicsModule())
        GlobalMenuManager->GraphicsModule()->GetTargaFromFile(name, m_background.get());
    BgndImage->LinkedGraphic().Assign(m_background.get());
    BgndImage->HostChanged();
    if (!m_background->Empty())
        SetBounds(Left(), Top(), m_background->Width(), m_background->Height());
}

// The place set here is provisional: LayoutControls moves a visible logo to 8, 8 when the screen
// is shown.
void TBaseFrmCaption::SetLogo(const TDIB& picture)
{
    LogoImage->LinkedGraphic().Assign(&picture);
    LogoImage->SetBounds(15, 15, LogoImage->Width(), LogoImage->Height());
    LogoImage->HostChanged();
}

void TBaseFrmCaption::SetLogoByName(const std::string& name)
{
    if (!m_logo)
        m_logo = std::make_unique<TTarga>();
    if (GlobalMenuManager && GlobalMenuManager->GraphicsModule())
        GlobalMenuManager->GraphicsModule()->GetTargaFromFile(name, m_logo.get());
    SetLogo(*m_logo);
}

// The size is read before the caption changes and put back after it, so the text keeps the box the
// form definition gave it, whatever SetCaption does to the label's size.
void TBaseFrmCaption::SetContentText(const std::string& text)
{
    const int w = TxtContent->Width(), h = TxtContent->Height();
    TxtContent->SetCaption(text);
    TxtContent->SetBounds(TxtContent->Left(), TxtContent->Top(), w, h);
}

void TBaseFrmCaption::SetTitle(const std::string& text)
{
    TxtTitle->SetCaption(text);
    TxtTitle->SetVisible(true);
}

// The title is set first because the centring reads the label's width afterwards: a title 200 wide
// on a form of 800 starts at 300.
void TBaseFrmCaption::SetCenteredTitle(const std::string& text)
{
    SetTitle(text);
    TxtTitle->SetBounds((Width() - TxtTitle->Width()) / 2, TxtTitle->Top(), TxtTitle->Width(), TxtTitle->Height());
}

void TBaseFrmCaption::SetTitleAt(int left, int top, const std::string& text)
{
    SetTitle(text);
    TxtTitle->SetBounds(left, top, TxtTitle->Width(), TxtTitle->Height());
}

// A negative help id means the screen has no topic, and the click then opens nothing.
void TBaseFrmCaption::BtnHelpClick()
{
    const int id = GetHelpId();
    if (id >= 0 && GlobalMenuManager && GlobalMenuManager->HelpModule())
        GlobalMenuManager->HelpModule()->ShowHelpTopic(id);
}

// --- TBaseFrmWizard ---------------------------------------------------------------

TBaseFrmWizard::TBaseFrmWizard(plat::gui::TComponent* owner) : TBaseFrmCaption(owner)
{
    BtnNext = MakeButton("BtnNext", 1, "gdfBtnNext", "LT_NEXT");
    BtnNext->OnClick = [this](dsk::TObject*) { BtnNextClick(); };
    BtnPrevious = MakeButton("BtnPrevious", 1, "gdfBtnPrevious", "LT_PREVIOUS");
    BtnPrevious->OnClick = [this](dsk::TObject*) { BtnPreviousClick(); };
    // FormClose starts the neighbouring page while this one still exists; caFree then has the form
    // freed.
    OnClose = [this](dsk::TObject*, plat::gui::TCloseAction& action) {
        FormClose();
        action = plat::gui::caFree;
    };
}

TBaseFrmWizard::~TBaseFrmWizard() = default;

void TBaseFrmWizard::BeforeDestruction()
{
    Cleanup();
    TBaseFrmCaption::BeforeDestruction();
}

void TBaseFrmWizard::AfterConstruction()
{
    OnWizardShown = [](TBaseFrmWizard* w) { w->WizardShown(); };
    // Zero means that no direction has been chosen yet; FormClose accepts just 1 and 2.
    m_result = 0;
    TBaseFrmCaption::AfterConstruction();
}

// The base DoShow lays the controls out once more, so a button width changed by the race caption
// is still taken into account.
void TBaseFrmWizard::DoShow()
{
    LayoutControls();
    if (GlobalMenuManager && GlobalMenuManager->WizardModule() && GlobalMenuManager->WizardModule()->IsNextRace())
        BtnNext->SetCaption(Text(LT_RACE));
    TBaseFrmCaption::DoShow();
}

void TBaseFrmWizard::LayoutControls()
{
    TBaseFrmCaption::LayoutControls();
    BtnNext->SetBounds(Width() - BtnNext->Width(), Height() - BtnNext->Height(), BtnNext->Width(), BtnNext->Height());
    BtnPrevious->SetBounds(BtnNext->Left() - BtnPrevious->Width(), BtnNext->Top(), BtnPrevious->Width(),
                           BtnPrevious->Height());
}

// OnWizardShown is a replaceable hook; AfterConstruction sets it to call WizardShown.
void TBaseFrmWizard::ShowWizard()
{
    Show();
    if (OnWizardShown)
        OnWizardShown(this);
}

void TBaseFrmWizard::HideWizard()
{
    Hide();
}

// The result must be set before Close, because the close handler reads it to choose the direction.
void TBaseFrmWizard::CloseNext()
{
    m_result = 2;
    Close();
}

void TBaseFrmWizard::ClosePrevious()
{
    m_result = 1;
    Close();
}

// Expects CloseNext or ClosePrevious to have run: a page closed in another way still has result 0
// and ends in the assertion.
void TBaseFrmWizard::FormClose()
{
    if (m_result == 1)
        GoPrevious();
    else if (m_result == 2)
        GoNext();
    else
        dsk::Assert(false, "Could bnot handle unknown wizard control state!");
}

// The flow is updated before its matrix is fetched. On the first page, or without a matrix, no
// other page is shown.
void TBaseFrmWizard::GoPrevious()
{
    update_flow();
    TFlowMatrix* m = flow_matrix();
    if (m && !m->IsFirstWizard())
        m->ShowPreviousWizard();
}

void TBaseFrmWizard::GoNext()
{
    update_flow();
    TFlowMatrix* m = flow_matrix();
    if (m && !m->IsLastWizard())
        m->ShowNextWizard();
}

void TBaseFrmWizard::Quit()
{
    update_flow();
    AskQuitFlow();
}

// With no flow, or on its first page, there is nothing to go back to, so the question is just
// whether to exit. Elsewhere the answer is 1 to end the program, 2 to stay, or 4 to return to the
// first page.
void TBaseFrmWizard::AskQuitFlow()
{
    TFlowMatrix* m = flow_matrix();
    if (!m || m->IsFirstWizard()) {
        if (ReqAndMessages::AskExit(this) == 1)
            plat::gui::Application().Terminate();
        return;
    }
    switch (ReqAndMessages::AskQuit(this)) {
    case 1:
        plat::gui::Application().Terminate();
        break;
    case 2:
        HideCover();
        break;
    case 4:
        HideCover();
        // The screen goes (it would stay beneath the flow's first screen, its editors
        // still writing their variables), then the flow starts again.
        m->SetIndex(0);
        // This page may be gone after the release, so the remaining step works through the local m
        // and touches no member.
        m->ReleaseWizard();
        m->ShowWizard();
        break;
    default:
        break;
    }
}

// When a race comes next, the controls overview is asked for first, and any answer but 1 keeps the
// player on this page.
void TBaseFrmWizard::BtnNextClick()
{
    if (Active(BtnNext))
        sound::PlayPlayerEffect(SNDFX_OK);
    if (GlobalMenuManager && GlobalMenuManager->WizardModule() && GlobalMenuManager->WizardModule()->IsNextRace() &&
        ReqAndMessages::ShowControlsAtStart(this) != 1)
        return;
    CloseNext();
}

void TBaseFrmWizard::BtnPreviousClick()
{
    if (Active(BtnPrevious))
        sound::PlayPlayerEffect(SNDFX_CANCEL);
    ClosePrevious();
}

void TBaseFrmWizard::BtnQuitClick()
{
    if (Active(BtnQuit))
        sound::PlayPlayerEffect(SNDFX_CANCEL);
    Quit();
}

void TBaseFrmWizard::BtnHelpClick()
{
    TBaseFrmCaption::BtnHelpClick();
    if (Active(BtnHelp))
        sound::PlayPlayerEffect(SNDFX_OK);
}

// --- TBaseFrmPopUpWindow ----------------------------------------------------------

TBaseFrmPopUpWindow::TBaseFrmPopUpWindow(plat::gui::TComponent* owner)
    : TBaseFrmCaption(owner), m_ownerScreen(dynamic_cast<TBaseFrmCaption*>(owner))
{
    TxtTitle->SetAlignment(taLeftJustify);
    BtnOk = MakeButton("BtnOk", 1, "gdfBtnOk", "LT_OK");
    BtnOk->SetDefault(true);
    BtnOk->OnClick = [this](dsk::TObject*) { BtnOkClick(); };
    BtnCancel = MakeButton("BtnCancel", 1, "gdfBtnCancel", "LT_CANCEL");
    BtnCancel->SetCancel(true);
    BtnCancel->OnClick = [this](dsk::TObject*) { BtnCancelClick(); };
}

TBaseFrmPopUpWindow::~TBaseFrmPopUpWindow() = default;

// The cover goes up once the pop-up is built. An owner that is not a caption screen leaves
// m_ownerScreen null, and nothing is dimmed.
void TBaseFrmPopUpWindow::AfterConstruction()
{
    TBaseFrmCaption::AfterConstruction();
    if (m_ownerScreen)
        m_ownerScreen->ShowCover();
}

// The counterpart of the cover in AfterConstruction: the owner stays dimmed until the pop-up is
// destroyed, not merely hidden.
void TBaseFrmPopUpWindow::BeforeDestruction()
{
    TBaseFrmCaption::BeforeDestruction();
    if (m_ownerScreen)
        m_ownerScreen->HideCover();
}

// Called on show, when the background has already fixed the size: a pop-up 400 wide on a screen of
// 800 starts at 200.
void TBaseFrmPopUpWindow::Centre()
{
    SetBounds((plat::gui::kScreenWidth - Width()) / 2, (plat::gui::kScreenHeight - Height()) / 2, Width(), Height());
    InvalidateBackground();
}

void TBaseFrmPopUpWindow::DoShow()
{
    Centre();
    TBaseFrmCaption::DoShow();
}

// Cancel takes the bottom right corner with OK to its left; a hidden Cancel gives the corner to
// OK.
void TBaseFrmPopUpWindow::LayoutControls()
{
    TBaseFrmCaption::LayoutControls();
    if (BtnCancel->Visible()) {
        BtnCancel->SetBounds(Width() - BtnCancel->Width(), Height() - BtnCancel->Height(), BtnCancel->Width(),
                             BtnCancel->Height());
        BtnOk->SetBounds(BtnCancel->Left() - BtnOk->Width(), BtnCancel->Top(), BtnOk->Width(), BtnOk->Height());
    } else {
        BtnOk->SetBounds(Width() - BtnOk->Width(), Height() - BtnOk->Height(), BtnOk->Width(), BtnOk->Height());
    }
}

// Just plays the sound. A derived dialog calls this and then sets its own ModalResult.
void TBaseFrmPopUpWindow::BtnOkClick()
{
    if (Active(BtnOk))
        sound::PlayPlayerEffect(SNDFX_OK);
}

void TBaseFrmPopUpWindow::BtnCancelClick()
{
    if (Active(BtnCancel))
        sound::PlayPlayerEffect(SNDFX_CANCEL);
}

void TBaseFrmPopUpWindow::BtnQuitClick()
{
    if (Active(BtnQuit))
        sound::PlayPlayerEffect(SNDFX_CANCEL);
}

void TBaseFrmPopUpWindow::BtnHelpClick()
{
    TBaseFrmCaption::BtnHelpClick();
    if (Active(BtnHelp))
        sound::PlayPlayerEffect(SNDFX_OK);
}

// --- TfrmGameMenu -----------------------------------------------------------------

TfrmGameMenu::TfrmGameMenu(plat::gui::TComponent* owner) : plat::gui::TForm(owner)
{
    SetName("frmGameMenu");
    // The screens it holds show with nothing focused, also when it is active again after
    // a dialog (see TGDIForm).
    FocusFirstOnActivate = false;
    SetBounds(0, 0, plat::gui::kScreenWidth, plat::gui::kScreenHeight);
    SetCaption(plat::gui::Application().Title());
}

void TfrmGameMenu::PaintWindow(plat::Canvas& screen, const plat::PixRect& update)
{
    screen.BrushClear = false;
    screen.BrushColor = plat::clBlack;
    screen.FillRect(update);
}

// The flow starts on the first activation; later ones, such as after a dialog, stop at the flag.
// It is cleared before ShowWizard, so an activation caused by showing the page cannot start the
// flow twice.
void TfrmGameMenu::Activate()
{
    plat::gui::TForm::Activate();
    if (!m_first)
        return;
    m_first = false;
    plat::gui::Application().PaintScreen();
    if (TFlowMatrix* m = flow_matrix())
        m->ShowWizard();
}

} // namespace menu
