/*
 * Lets the player rebind fourteen game actions for one control type; a derived form adds force
 * feedback and steering sensitivity. After construction, SetControlType has to run: it picks the
 * type, saves the present values and fills the buttons. A click on a button starts a wait, and the
 * next key, joystick button or stick move goes through HandleInput, which writes the new command
 * straight into the database. OK therefore has nothing left to store here, while Cancel and Quit
 * write the saved values back. m_waiting and m_action carry the state between these steps.
 */
#include "menu/optionsbindings.hpp"

#include <tuple>

#include "menu/datamodule.hpp"
#include "menu/mdldatabase.hpp"
#include "menu/mdlgraphics.hpp"
#include "menu/mdlscancodes.hpp"
#include "menu/menumanager.hpp"
#include "menu/reqandmessages.hpp"
#include "menu/simpleeditors.hpp"
#include "menu/soundcalls.hpp"
#include "screenlookups.hpp"

namespace menu {
namespace {

struct BindingRow {
    const char* button;
    const char* label;
    const char* caption;
};

// The actions in binding order: button, label, label text.
constexpr BindingRow kBindingRows[14] = {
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

constexpr int kBindEscape = 27, kBindLeft = 37, kBindUp = 38, kBindRight = 39, kBindDown = 40;
// Joystick input shares one number range with the keyboard codes, so HandleInput can take both. A
// joystick button is added to kJoyButton1: button value 2 arrives as 306.
constexpr int kStickLeft = 300, kStickRight = 301, kStickUp = 302, kStickDown = 303, kJoyButton1 = 304;

} // namespace

// Rows below firstAction get no label and no button, so their slots in BindingButtons are not
// filled here. Loops over the buttons must start at m_firstAction.
TFrmOptionsBindings::TFrmOptionsBindings(plat::gui::TComponent* owner, int firstAction)
    : TBaseFrmPopUpWindow(owner), m_firstAction(firstAction)
{
    for (int i = firstAction; i < 14; ++i) {
        const BindingRow& row = kBindingRows[i];
        const int column = i < 9 ? 0 : 1, line = i < 9 ? i : i - 9;
        TGDILabel* l = MakeLabel(row.label, 1);
        l->SetParent(this);
        l->SetCaption(row.caption);
        l->SetBounds(20 + 390 * column, 80 + 40 * line, 200, 24);
        TGDIButton* b = MakeButton(row.button, 1, "gdfBtnControlKeyNormal");
        b->SetBounds(230 + 390 * column, 76 + 40 * line, b->Width(), b->Height());
        b->OnClick = [this, i](dsk::TObject*) { ControlClick(i); };
        // Hovering moves the focus, except during a wait, when ControlClick has cleared the active
        // control on purpose.
        b->OnMouseEnter = [this, b](dsk::TObject*) {
            if (!m_waiting && b->CanFocus())
                b->SetFocus();
        };
        BindingButtons[static_cast<std::size_t>(i)] = b;
    }
    for (const auto& [name, caption] :
         {std::pair{"lblCarControls", "LT_CARCONTROLS"}, std::pair{"lblCameras", "LT_CAMERAS"},
          std::pair{"lblDefaultControls", "LT_DEFAULTCONTROLS"}}) {
        TGDILabel* l = MakeLabel(name, 1);
        l->SetParent(this);
        l->SetCaption(caption);
    }
    btnDefaultValues = MakeButton("btnDefaultValues", 1, "gdfButtonT1", "LT_DEFAULT_VALUES");
    btnDefaultValues->OnClick = [this](dsk::TObject*) { DefaultValuesClick(); };
}

// Stores the type even without a database, but then leaves the buttons and the saved values
// untouched. The values must be saved before the player can change anything, as Restore relies on
// them.
void TFrmOptionsBindings::SetControlType(int type)
{
    m_type = type;
    TDatabaseModule* db = database_or_null();
    if (!db)
        return;
    // All fourteen bindings are saved, also those without a button on this form, because Restore
    // writes all fourteen back.
    for (int a = 0; a < 14; ++a)
        m_savedBindings[static_cast<std::size_t>(a)] = db->GetKeyBinding(type, a);
    m_savedShowControls = db->GetShowControls();
    for (int a = m_firstAction; a < 14; ++a)
        RefreshButton(a);
    // Type 0 gets no joystick. The m_joystick test keeps a second call from making another one.
    if (type != 0 && !m_joystick) {
        m_joystick = new TJoystickex(this);
        m_joystick->OnButton = [this](dsk::TObject*, int button, bool pressed) {
            if (pressed && m_waiting)
                HandleInput(kJoyButton1 + button);
        };
        m_joystick->OnAxis = [this](dsk::TObject*, int x, int y) {
            // The centred position is no input. For a slanted move the x axis wins: x = -5, y = 7
            // gives kStickLeft, and y counts only when x is 0.
            if (!m_waiting || (x == 0 && y == 0))
                return;
            HandleInput(x < 0 ? kStickLeft : x > 0 ? kStickRight : y < 0 ? kStickUp : kStickDown);
        };
        m_joystick->StartCapture(); // without a joystick nothing arrives
    }
}

// Reads the binding back from the database and shows it as key picture and key name. It does
// nothing if the button, the database or the scan code module is missing, so it can be called
// early.
void TFrmOptionsBindings::RefreshButton(int action)
{
    TGDIButton* b = BindingButtons[static_cast<std::size_t>(action)];
    TDatabaseModule* db = database_or_null();
    const TScanCodesModule* keys = GlobalMenuManager ? GlobalMenuManager->ScanCodesModule() : nullptr;
    if (!b || !db || !keys)
        return;
    const auto command = static_cast<TInputCommand>(db->GetKeyBinding(m_type, action));
    std::string name;
    keys->GetKeyName(command, name);
    TInputCommandInfo info;
    keys->GetCommandInfo(command, info);
    if (Data())
        b->SetDefinition(Data()->GetControlKeyDefinition(info.Picture));
    b->SetCaption(name);
}

// Leaves the waiting state and shows the hidden button again. Calling it when no wait is on does
// nothing, so the other handlers call it without asking first.
void TFrmOptionsBindings::EndWait(bool focus)
{
    if (!m_waiting)
        return;
    m_waiting = false;
    TGDIButton* b = BindingButtons[static_cast<std::size_t>(m_action)];
    b->SetVisible(true);
    if (focus && b->CanFocus())
        b->SetFocus();
}

void TFrmOptionsBindings::ControlClick(int action)
{
    sound::PlayPlayerEffect(SNDFX_OK);
    // An earlier wait has to end before m_action changes; otherwise the button hidden for the
    // former action would stay hidden.
    EndWait(false);
    m_waiting = true;
    m_action = action;
    BindingButtons[static_cast<std::size_t>(action)]->SetVisible(false);
    SetActiveControl(nullptr);
}

// Handles one input for the waiting action. An unknown code leaves the wait on, a command already
// in use ends it with the old binding kept, and a free one is stored.
void TFrmOptionsBindings::HandleInput(int code)
{
    TDatabaseModule* db = database_or_null();
    const TScanCodesModule* keys = GlobalMenuManager ? GlobalMenuManager->ScanCodesModule() : nullptr;
    if (!m_waiting || !db || !keys)
        return;
    const TInputCommand command = keys->CommandByScanCode(code);
    if (command == KB_NOVALID)
        return; // a key outside the table: still waiting
    // The search covers all fourteen actions, including those this form does not show. The action
    // itself is left out, so pressing its present key again is accepted rather than reported as a
    // conflict.
    for (int a = 0; a < 14; ++a)
        if (a != m_action && db->GetKeyBinding(m_type, a) == static_cast<std::int32_t>(command)) {
            // The wait ends before the message appears, so joystick input arriving meanwhile is
            // not taken as a binding.
            EndWait(true);
            ReqAndMessages::ShowControlError(this);
            return;
        }
    // GetKeyBinding returns a reference, so this assignment changes the database at once.
    db->GetKeyBinding(m_type, m_action) = static_cast<std::int32_t>(command);
    RefreshButton(m_action);
    EndWait(true);
}

void TFrmOptionsBindings::KeyDown(int& key, plat::gui::TShiftState shift)
{
    // During a wait each key belongs to the binding, Escape and the arrows too. The code is copied
    // first because key is zeroed to mark it as used, and the base class does not see it.
    if (m_waiting) {
        const int code = key;
        key = 0;
        HandleInput(code);
        return;
    }
    // With no control focused, left or up enters the list at the last action, and right or down at
    // the first one shown. Escape drops the focus but keeps its key value, so the base class still
    // receives it.
    const bool nothingFocused = ActiveControl() == nullptr;
    if (key == kBindEscape) {
        SetActiveControl(nullptr);
    } else if ((key == kBindLeft || key == kBindUp) && nothingFocused) {
        BindingButtons[13]->SetFocus();
        key = 0;
    } else if ((key == kBindRight || key == kBindDown) && nothingFocused) {
        BindingButtons[static_cast<std::size_t>(m_firstAction)]->SetFocus();
        key = 0;
    }
    TBaseFrmPopUpWindow::KeyDown(key, shift);
}

void TFrmOptionsBindings::DefaultValuesClick()
{
    sound::PlayPlayerEffect(SNDFX_OK);
    // An open wait is ended first, so no button stays hidden. The saved values are not touched,
    // and Cancel can still undo the reset.
    EndWait(false);
    SetActiveControl(nullptr);
    if (TDatabaseModule* db = database_or_null())
        db->ResetKeyBindings(m_type);
    for (int a = m_firstAction; a < 14; ++a)
        RefreshButton(a);
}

void TFrmOptionsBindings::Restore()
{
    TDatabaseModule* db = database_or_null();
    if (!db)
        return;
    for (int a = 0; a < 14; ++a)
        db->GetKeyBinding(m_type, a) = m_savedBindings[static_cast<std::size_t>(a)];
    db->GetShowControls() = m_savedShowControls;
}

void TFrmOptionsBindings::BeforeDestruction()
{
    if (m_joystick)
        m_joystick->StopCapture();
    // The editors are freed by hand here, and the list is emptied so that no pointer to a freed
    // editor remains.
    for (TMenuEditor* e : m_editors)
        e->Free();
    m_editors.clear();
    TBaseFrmPopUpWindow::BeforeDestruction();
}

void TFrmOptionsBindings::BtnOkClick()
{
    // The bindings are already in the database, so only an open wait is closed. The result is 1
    // here and 2 for Cancel and Quit.
    TBaseFrmPopUpWindow::BtnOkClick();
    EndWait(false);
    ModalResult = 1;
}

void TFrmOptionsBindings::BtnCancelClick()
{
    TBaseFrmPopUpWindow::BtnCancelClick();
    EndWait(false);
    Restore();
    ModalResult = 2;
}

void TFrmOptionsBindings::BtnQuitClick()
{
    TBaseFrmPopUpWindow::BtnQuitClick();
    EndWait(false);
    Restore();
    ModalResult = 2;
}

// --- TFrmOptionsSteer -------------------------------------------------------------------

TFrmOptionsSteer::TFrmOptionsSteer(plat::gui::TComponent* owner) : TFrmOptionsBindings(owner, 4)
{
    // The base was given 4 as first action, so accelerate, brake, left and right have no button on
    // this form. The three arrays below belong together by index.
    const char* names[] = {"btnForceOff", "btnForceMin", "btnForceMed", "btnForceMax"};
    const char* captions[] = {"LT_FF_OFF", "LT_FF_MIN", "LT_FF_MED", "LT_FF_MAX"};
    TGDIRadioButton** buttons[] = {&btnForceOff, &btnForceMin, &btnForceMed, &btnForceMax};
    for (int i = 0; i < 4; ++i) {
        *buttons[i] = MakeButton<TGDIRadioButton>(names[i], 1, "gdfBtnRadioT1", captions[i]);
        (*buttons[i])->RadioGroupNumber = 1;
    }
    for (const auto& [name, caption] : {std::pair{"lblForceFeedback", "LT_FORCEFEEDBACK"},
                                        std::pair{"lblSteeringSensitivity", "LT_STEERINGSENSITIVITY"}}) {
        TGDILabel* l = MakeLabel(name, 1);
        l->SetParent(this);
        l->SetCaption(caption);
    }
    sliSteerSensitivity = new TGDISlider(this);
    sliSteerSensitivity->SetName("sliSteerSensitivity");
    sliSteerSensitivity->SetParent(this);
    sliSteerSensitivity->Loaded();
    sliSteerSensitivity->SetDefinition(LookUpDefinition("gdfOpNeedle"));
    sliSteerSensitivity->SetMax(100);
}

void TFrmOptionsSteer::SetControlType(int type)
{
    TFrmOptionsBindings::SetControlType(type);
    TDatabaseModule* db = database_or_null();
    if (!db)
        return;
    // The saved copies are taken before the editors receive pointers to these same database values
    // and can change them.
    m_savedForce = db->GetForceFeedbackLevel(type);
    m_savedSensitivity = db->GetSensitivity(type);
    m_track = std::make_unique<TTarga>();
    if (GlobalMenuManager->GraphicsModule())
        GlobalMenuManager->GraphicsModule()->GetTargaFromFile("sldFF", m_track.get());
    sliSteerSensitivity->LinkedGraphic().Assign(m_track.get());
    m_editors.push_back(NewEditor<TRadioButtonEditor>(
        &db->GetForceFeedbackLevel(type),
        std::vector<TGDIRadioButton*>{btnForceOff, btnForceMin, btnForceMed, btnForceMax}));
    m_editors.push_back(NewEditor<TSliderEditor>(&db->GetSensitivity(type), sliSteerSensitivity));
}

void TFrmOptionsSteer::Restore()
{
    // The base restores the bindings and the show-controls value; the two settings that exist only
    // on this form follow.
    TFrmOptionsBindings::Restore();
    if (TDatabaseModule* db = database_or_null()) {
        db->GetForceFeedbackLevel(ControlType()) = m_savedForce;
        db->GetSensitivity(ControlType()) = m_savedSensitivity;
    }
}

void TFrmOptionsSteer::DefaultValuesClick()
{
    TFrmOptionsBindings::DefaultValuesClick();
    // The base refreshes only the binding buttons; the radio buttons and the slider are served by
    // editors, which need their own refresh.
    TMenuEditor::RefreshAll();
}

} // namespace menu
