/*
 * Shows a modal error dialog and turns the user's answer into a TExceptionChoice.
 * RunExceptionDialog creates the form, fills it through Prepare, shows it and reads Choice. The OK
 * button stores the checked radio button as ModalResult, which Choice translates. The form opens
 * in a compact layout, and the Details button brings out the full error text.
 */
#include "menu/formexception.hpp"

#include "desktop/format.hpp"

namespace menu {
namespace {

using namespace plat::gui;

constexpr const char* kShortError = "This application has found an unexpected error.";
constexpr const char* kLongError =
    "%s has found an unexpected error.\r\nUse Quorvani Service to check if there is a solution for this "
    "problem.\r\nIt is advisable to shut down %s and start up again.\r\n\r\nChoose from the following options.";
constexpr const char* kCopyHint = "Error! (Press Ctrl+C to copy the error message to the clipboard).";
constexpr int kVkC = 'C';

// The form is the owner even where the parent is another control, as for btnOk on pnlBottom.
template <class T>
T* exc_add(TfrmException2* form, TWinControl* parent, const char* name, int x, int y, int w, int h)
{
    T* c = new T(form);
    c->SetName(name);
    c->SetParent(parent);
    c->SetBounds(x, y, w, h);
    return c;
}

} // namespace

TfrmException2::TfrmException2(TComponent* owner) : TForm(owner)
{
    SetBounds(0, 0, 460, 400);
    KeyPreview = true;
    imgError = exc_add<TImage>(this, this, "imgError", 12, 12, 32, 32);
    lblError = exc_add<TLabel>(this, this, "lblError", 56, 12, 390, 110);
    lblError->WordWrap = true;
    radioService = exc_add<TRadioButton>(this, this, "radioService", 56, 130, 390, 20);
    radioService->SetCaption("&Start up Quorvani Service");
    radioCloseApp = exc_add<TRadioButton>(this, this, "radioCloseApp", 56, 154, 390, 20);
    radioCloseApp->SetCaption("S&hutdown");
    radioIgnore = exc_add<TRadioButton>(this, this, "radioIgnore", 56, 178, 390, 20);
    radioIgnore->SetCaption("Ignore the error and continue.");
    radioService->SetChecked(true);
    btnDetails = exc_add<TButton>(this, this, "btnDetails", 56, 206, 100, 24);
    btnDetails->SetCaption("&Details >>");
    btnDetails->OnClick = [this](dsk::TObject*) { BtnDetailsClick(); };
    lblMessage = exc_add<TLabel>(this, this, "lblMessage", 12, 236, 436, 18);
    lblMessage->SetVisible(false);
    memoMsg = exc_add<TMemo>(this, this, "memoMsg", 12, 256, 436, 90);
    memoMsg->SetVisible(false);
    pnlBottom = exc_add<TPanel>(this, this, "pnlBottom", 0, 354, 460, 46);
    btnOk = exc_add<TOkButton>(this, pnlBottom, "btnOk", 180, 10, 100, 26);
    btnOk->OnClick = [this](dsk::TObject*) { BtnOkClick(); };
    // FormCreate.
    m_fullHeight = Height();
    lblMessage->SetCaption(kCopyHint);
    lblError->SetCaption(kShortError);
    // The dialog stays open as long as ModalResult is mrNone.
    OnCloseQuery = [this](dsk::TObject*, bool& canClose) { canClose = ModalResult != mrNone; };
    OnClose = [this](dsk::TObject*, TCloseAction&) {
        if (ModalResult == mrCancel)
            ModalResult = mrIgnore;
    };
    OnKeyDown = [this](dsk::TObject*, int& key, TShiftState shift) {
        // Copying works only once Details has made the memo visible. It takes the whole text, and
        // zeroing the key marks the press as used.
        if (key == kVkC && (shift & ssCtrl) && memoMsg->Visible()) {
            SetClipboardText(memoMsg->Text());
            key = 0;
        }
    };
}

void TfrmException2::Prepare(const std::string& title, const std::string& text, bool hideIgnore)
{
    SetCaption(title);
    lblError->SetCaption(dsk::Format(kLongError, {title, title}));
    memoMsg->SetText(text);
    radioIgnore->SetVisible(!hideIgnore);
    SetActiveControl(radioService);
}

// Takes the memo's height plus 8 off the full height: 400 - (90 + 8) = 302. The panel then starts
// at 302 - 46 = 256, clear of the Details button, which ends at 230. Centring uses the reduced
// height.
void TfrmException2::DoShow()
{
    // The details out of sight, the bottom panel below the choices.
    const int cut = memoMsg->Height() + 8;
    SetBounds((kScreenWidth - Width()) / 2, (kScreenHeight - (m_fullHeight - cut)) / 2, Width(), m_fullHeight - cut);
    pnlBottom->SetBounds(0, Height() - pnlBottom->Height(), pnlBottom->Width(), pnlBottom->Height());
    TForm::DoShow();
}

// Restores the full height with the top left corner kept, so the panel returns to 400 - 46 = 354,
// below the memo's end at 346. The button hides itself, so this runs one way.
void TfrmException2::BtnDetailsClick()
{
    SetBounds(Left(), Top(), Width(), m_fullHeight);
    pnlBottom->SetBounds(0, Height() - pnlBottom->Height(), pnlBottom->Width(), pnlBottom->Height());
    lblMessage->SetVisible(true);
    memoMsg->SetVisible(true);
    btnDetails->SetVisible(false);
}

void TfrmException2::BtnOkClick()
{
    ModalResult = radioService->Checked() ? mrYes : radioCloseApp->Checked() ? mrNo : mrIgnore;
}

// Any result but mrYes and mrNo, mrCancel included, reads as Ignore.
TExceptionChoice TfrmException2::Choice() const
{
    return ModalResult == mrYes  ? TExceptionChoice::Service
           : ModalResult == mrNo ? TExceptionChoice::Shutdown
                                 : TExceptionChoice::Ignore;
}

void TfrmException2::PaintWindow(plat::Canvas& screen, const plat::PixRect& update)
{
    const plat::PixRect old = screen.Clip();
    // Painting is limited to the part of the form inside both the caller's clip and the update
    // area.
    screen.SetClip(plat::Intersect(old, plat::Intersect(ScreenRect(), update)));
    screen.BrushClear = false;
    screen.BrushColor = plat::clBtnFace;
    screen.FillRect(ScreenRect());
    screen.SetClip(old);
}

TExceptionChoice RunExceptionDialog(const std::string& title, const std::string& text, bool hideIgnore)
{
    auto* form = new TfrmException2(&Application());
    // Frees the form on every way out, exceptions included. The return value is computed first, so
    // Choice still reads a live form.
    struct Free {
        TfrmException2* f;
        ~Free() { f->Free(); }
    } guard{form};
    form->Prepare(title, text, hideIgnore);
    const int result = form->ShowModal();
    // Once the application is terminating, mrCancel means Shutdown, where Choice would give
    // Ignore.
    if (Application().Terminated() && result == mrCancel)
        return TExceptionChoice::Shutdown;
    return form->Choice();
}

} // namespace menu
