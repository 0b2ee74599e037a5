/*
 * Builds a pop-up that lists fourteen game actions with the key bound to each, plus a checkbox for
 * a stored setting. The constructor lays the controls out from one table, and AfterConstruction
 * fills the buttons from the database and scan-code modules. A row's index in the table is also
 * its index in KeyButtons and the number passed to GetKeyBinding, so the table's order must match
 * the stored bindings. The checkbox edits a member of the form, which BtnOkClick writes back to
 * the database.
 */
#include "menu/showcontrols.hpp"

#include <tuple>

#include "menu/datamodule.hpp"
#include "menu/mdldatabase.hpp"
#include "menu/mdlscancodes.hpp"
#include "menu/menumanager.hpp"
#include "menu/soundcalls.hpp"

namespace menu {
namespace {

struct KeyRow {
    const char* button;
    const char* label;
    const char* caption;
};

// The actions in binding order: button, label, label text.
constexpr KeyRow kKeyRows[14] = {
    {"btnAccelerate", "lblAccelerate", "LT_ACCELERATE"},
    {"btnBrake", "lblBrake", "LT_BRAKE"},
    {"btnLeft", "lblLeft", "LT_LEFT"},
    {"btnRight", "lblRight", "LT_RIGHT"},
    {"btnHandBrake", "lblHandBrake", "LT_HANDBRAKE"},
    {"btnTurbo", "lblTurbo", "LT_TURBO"},
    {"btnClaxon", "lblClaxon", "LT_CLAXON"},
    {"btnReset", "lblReset", "LT_RESET"},
    {"btnEscape", "lblEscape", "LT_END_MENU"},
    {"btnCamClose", "lblCamClose", "LT_CAMCLOSE"},
    {"btnCamFar", "lblCamFar", "LT_CAMFAR"},
    {"btnCamDriver", "lblCamDriver", "LT_CAMDRIVER"},
    {"btnCamRear", "lblCamRear", "LT_CAMREAR"},
    {"btnOverlay", "lblOverlay", "LT_OVERLAY"},
};

} // namespace

TFrmShowControls::TFrmShowControls(plat::gui::TComponent* owner) : TBaseFrmPopUpWindow(owner)
{
    for (std::size_t i = 0; i < std::size(kKeyRows); ++i) {
        // The first nine rows fill the left column and the other five restart at the top of the
        // right one: i = 10 gives column 1, row 1, so its label sits at 410, 120.
        const int column = i < 9 ? 0 : 1, row = i < 9 ? static_cast<int>(i) : static_cast<int>(i) - 9;
        TGDILabel* l = MakeLabel(kKeyRows[i].label, -1);
        l->SetParent(this);
        l->SetCaption(kKeyRows[i].caption);
        l->SetBounds(20 + 390 * column, 80 + 40 * row, 200, 24);
        TGDIButton* b = MakeButton(kKeyRows[i].button, 1, "gdfBtnControlKeyNormal");
        b->SetBounds(230 + 390 * column, 76 + 40 * row, b->Width(), b->Height());
        KeyButtons[i] = b;
    }
    // The headings: the car's actions, the keys beside them (this dialog has no default
    // button for the keys' heading to stand over), the cameras.
    for (const auto& [name, caption, left, width] :
         {std::tuple{"lblCarControls", "LT_CARCONTROLS", 20, 200}, std::tuple{"lblCameras", "LT_CAMERAS", 410, 300},
          std::tuple{"lblDefaultControls", "LT_DEFAULTCONTROLS", 230, 170}}) {
        TGDILabel* l = MakeLabel(name, -1);
        l->SetParent(this);
        l->SetCaption(caption);
        l->SetBounds(left, 50, width, 24);
    }
    chkShowControlsAtStartup = MakeButton<TGDICheckBox>("chkShowControlsAtStartup", 1, "gdfCheckShowControls");
    lblShowControlsAtStartup = MakeLabel("lblShowControlsAtStartup", -1);
    lblShowControlsAtStartup->SetParent(this);
    BtnCancel->SetVisible(false);
}

void TFrmShowControls::AfterConstruction()
{
    TBaseFrmPopUpWindow::AfterConstruction();
    TDatabaseModule* db = GlobalMenuManager ? GlobalMenuManager->DatabaseModule() : nullptr;
    const TScanCodesModule* keys = GlobalMenuManager ? GlobalMenuManager->ScanCodesModule() : nullptr;
    // Without a database or scan-code module the loop stops at once and the buttons keep the look
    // the constructor gave them.
    for (std::size_t i = 0; i < KeyButtons.size(); ++i) {
        if (!db || !keys)
            break;
        // The keyboard's binding, whatever the player steers with.
        const auto command = static_cast<TInputCommand>(db->GetKeyBinding(0, static_cast<int>(i)));
        std::string name;
        keys->GetKeyName(command, name);
        TInputCommandInfo info;
        keys->GetCommandInfo(command, info);
        if (Data())
            KeyButtons[i]->SetDefinition(Data()->GetControlKeyDefinition(info.Picture));
        KeyButtons[i]->SetCaption(name);
    }
    // The editor is handed the address of this member, so the value has to live in the form and
    // not in a local variable.
    ShowControls = db && db->GetShowControls() ? 1 : 0;
    m_editor = NewEditor<TCheckBoxEditor>(&ShowControls, chkShowControlsAtStartup, lblShowControlsAtStartup);
}

void TFrmShowControls::BeforeDestruction()
{
    // The editor was given pointers to this form's field and controls, so it goes before the base
    // class tears down.
    if (m_editor)
        m_editor->Free();
    m_editor = nullptr;
    TBaseFrmPopUpWindow::BeforeDestruction();
}

void TFrmShowControls::BtnOkClick()
{
    TBaseFrmPopUpWindow::BtnOkClick();
    // GetShowControls gives a reference, so the assignment changes the stored setting. With no
    // database the choice is dropped and the dialog still ends with 1.
    if (TDatabaseModule* db = GlobalMenuManager ? GlobalMenuManager->DatabaseModule() : nullptr)
        db->GetShowControls() = ShowControls ? 1 : 0;
    ModalResult = 1;
}

// Writes nothing back itself, so a changed checkbox stays in the member; 2 lets the caller tell
// this from OK's 1.
void TFrmShowControls::BtnQuitClick()
{
    TBaseFrmPopUpWindow::BtnQuitClick();
    ModalResult = 2;
}

} // namespace menu
