#pragma once
// The three base classes of every menu page: TBaseFrmCaption (background, logo, title,
// content text, help and quit buttons, the dark cover laid over the screen while a dialog
// is open), TBaseFrmWizard (a full-screen page of a flow, with Next and Previous) and
// TBaseFrmPopUpWindow (a modal dialog with OK and Cancel that darkens its owner); and
// TfrmGameMenu, the black main window beneath every flow screen.
//
// Controls are made in code with their names, kinds, ZValues, definitions, captions and
// visibility; the form definitions (Forms.ini) then place them. Screens are made by class
// name through the application's form-class registry (RegisterScreenClasses).
#include <memory>
#include <string>

#include "menu/flowmatrix.hpp"
#include "menu/gdibutton.hpp"
#include "menu/gdigraphic.hpp"
#include "menu/gdilabel.hpp"
#include "menu/targa.hpp"

namespace menu {

// A shared definition of the data module by name (null without one).
TGDIButtonDefinition* LookUpDefinition(const std::string& name);

class TBaseFrmCaption : public TGDIForm {
public:
    explicit TBaseFrmCaption(plat::gui::TComponent* owner);
    ~TBaseFrmCaption() override;
    const char* ClassName() const override { return "TBaseFrmCaption"; }

    // The creation handler: pictures, the screen's size, key preview, the form
    // definitions, PrepareForm, the cover over the whole form, TranslateForm; then
    // OnCreate.
    void AfterConstruction() override;

    virtual void PrepareForm() {}
    // The logo at 8, 8; the quit button in the top right corner, help left of it.
    virtual void LayoutControls();
    virtual void TranslateForm() {}
    virtual int GetHelpId() const { return -1; }
    virtual void ShowCover();
    virtual void HideCover();

    // Loads the picture (graphics module) as the background and sizes the form to it.
    void SetBackground(const std::string& name);
    void SetLogo(const TDIB& picture);
    void SetLogoByName(const std::string& name);
    // The content text, keeping the label's size.
    void SetContentText(const std::string& text);
    void SetTitle(const std::string& text);
    void SetCenteredTitle(const std::string& text);
    void SetTitleAt(int left, int top, const std::string& text);

    TGDIGraphic* BgndImage = nullptr;
    TGDIGraphic* LogoImage = nullptr;
    TGDILabel* TxtContent = nullptr;
    TGDILabel* TxtTitle = nullptr;
    TGDIButton* BtnHelp = nullptr;
    TGDIButton* BtnQuit = nullptr;
    TGDIButton* BlackImage = nullptr;

protected:
    void DoShow() override;
    // The language text of an id (the id's name without a translation module).
    static std::string Text(int id);
    // A button of this form: name, ZValue, definition (shared), designed caption.
    template <class T = TGDIButton>
    T* MakeButton(const std::string& name, int z, const std::string& definition, const std::string& caption = {});
    TGDILabel* MakeLabel(const std::string& name, int z);
    TGDIGraphic* MakeGraphic(const std::string& name);
    virtual void BtnHelpClick();
    virtual void BtnQuitClick() {}
    // The button is visible and enabled: its handler may play its sound.
    static bool Active(const plat::gui::TControl* c) { return c && c->Visible() && c->Enabled(); }

private:
    std::unique_ptr<TTarga> m_background, m_logo;
};

class TBaseFrmWizard : public TBaseFrmCaption, public TWizardScreen {
public:
    explicit TBaseFrmWizard(plat::gui::TComponent* owner);
    ~TBaseFrmWizard() override;
    const char* ClassName() const override { return "TBaseFrmWizard"; }

    void AfterConstruction() override;
    void LayoutControls() override;
    // Called right after the screen was shown.
    virtual void WizardShown() {}
    virtual void GoPrevious();
    virtual void GoNext();
    // Frees what the screen made; the destructor's first step.
    virtual void Cleanup() {}
    virtual void Quit();
    virtual void HideWizard();
    // Shows the screen above the main window, then the shown-callback.
    void ShowWizard() override;
    // Result 2 (next) or 1 (previous), then close: the successor shows before this goes.
    void CloseNext();
    void ClosePrevious();
    void AskQuitFlow();
    int WizardResult() const { return m_result; }
    void SetWizardResult(int r) { m_result = r; }
    // The closing step: 1 GoPrevious, 2 GoNext, anything else an assertion; then freed.
    void FormClose();

    TGDIButton* BtnNext = nullptr;
    TGDIButton* BtnPrevious = nullptr;
    std::function<void(TBaseFrmWizard*)> OnWizardShown;

protected:
    void DoShow() override;
    void BeforeDestruction() override;
    void BtnQuitClick() override;
    void BtnHelpClick() override;
    virtual void BtnNextClick();
    virtual void BtnPreviousClick();

private:
    int m_result = 0;
};

class TBaseFrmPopUpWindow : public TBaseFrmCaption {
public:
    explicit TBaseFrmPopUpWindow(plat::gui::TComponent* owner);
    ~TBaseFrmPopUpWindow() override;
    const char* ClassName() const override { return "TBaseFrmPopUpWindow"; }

    void AfterConstruction() override;
    // Cancel in the bottom right corner and OK left of it; OK alone takes the corner.
    void LayoutControls() override;
    TBaseFrmCaption* OwnerScreen() const { return m_ownerScreen; }

    TGDIButton* BtnOk = nullptr;
    TGDIButton* BtnCancel = nullptr;

protected:
    void DoShow() override;
    void BeforeDestruction() override;
    virtual void BtnOkClick();
    virtual void BtnCancelClick();
    void BtnQuitClick() override;
    void BtnHelpClick() override;
    // Centred on the screen.
    void Centre();

private:
    TBaseFrmCaption* m_ownerScreen = nullptr;
};

// The black main window: on its first activation it shows the first screen of the flow.
class TfrmGameMenu : public plat::gui::TForm {
public:
    explicit TfrmGameMenu(plat::gui::TComponent* owner);
    const char* ClassName() const override { return "TfrmGameMenu"; }
    void PaintWindow(plat::Canvas& screen, const plat::PixRect& update) override;
    bool FirstActivation() const { return m_first; }

protected:
    void Activate() override;

private:
    bool m_first = true;
};

// Registers every screen and dialog class with the application's form-class registry
// (with a stand-in for the movie screen, whose movie is over at once).
void RegisterScreenClasses();

template <class T>
T* TBaseFrmCaption::MakeButton(const std::string& name, int z, const std::string& definition,
                               const std::string& caption)
{
    T* b = new T(this);
    b->SetName(name);
    b->SetParent(this);
    b->SetZValue(z);
    b->SetDefinition(LookUpDefinition(definition));
    b->SetCaption(caption);
    return b;
}

} // namespace menu
