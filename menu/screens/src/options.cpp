/*
 * Builds the options window with its four pages, and the two windows for advanced sound and
 * display settings. Each constructor creates the controls; AfterConstruction then remembers the
 * current settings and ties the controls to the database through editors that hold pointers to its
 * values. Choices therefore land in the database while the window is open: OK leaves them there,
 * and Cancel or Quit writes the remembered values back with Restore. BeforeDestruction frees the
 * editors ahead of the base class. Without a database the windows get no editors.
 */
#include "menu/options.hpp"

#include <cstdio>

#include "menu/joystickex.hpp"
#include "menu/mdldatabase.hpp"
#include "menu/mdlgraphics.hpp"
#include "menu/mdlplatform.hpp"
#include "menu/menumanager.hpp"
#include "menu/reqandmessages.hpp"
#include "menu/simpleeditors.hpp"
#include "menu/soundcalls.hpp"
#include "screenlookups.hpp"

namespace menu {
namespace {

// Keeps the database's one-byte ShowControls equal to the check box's 32-bit value.
class TShowControlsMirror : public TMenuEditor {
public:
    // Neither pointer is owned. The source is a member of the form and the target lies in the
    // database, and both have to outlive the editor.
    TShowControlsMirror(const std::int32_t* from, std::uint8_t* to) : m_from(from), m_to(to) {}
    const char* ClassName() const override { return "TShowControlsMirror"; }
    // Has no control to update and uses the refresh for the copy instead. Zero stays 0 and any
    // other value, such as 5, becomes 1.
    void UpdateControls() override { *m_to = *m_from != 0 ? 1 : 0; }

private:
    const std::int32_t* m_from;
    std::uint8_t* m_to;
};

// A picture of the graphics module by name (empty when it has none).
std::unique_ptr<TTarga> options_picture(const std::string& name)
{
    // The picture object is made even when there is no graphics module, so callers can use the
    // pointer without a null test.
    auto p = std::make_unique<TTarga>();
    if (GlobalMenuManager && GlobalMenuManager->GraphicsModule())
        GlobalMenuManager->GraphicsModule()->GetTargaFromFile(name, p.get());
    return p;
}

// Clearing the list drops the dangling pointers and makes a second call harmless.
void free_options_editors(std::vector<TMenuEditor*>& editors)
{
    for (TMenuEditor* e : editors)
        e->Free();
    editors.clear();
}

} // namespace

// --- TFrmOptions -----------------------------------------------------------------------

TGDILabel* TFrmOptions::Label(const char* name, TGDIPanel* panel, const char* caption)
{
    TGDILabel* l = MakeLabel(name, 2);
    l->SetParent(panel);
    l->SetCaption(caption);
    return l;
}

// The group number ties together the buttons that exclude one another. On this form 1 is for the
// tabs, 2 for the control types and 3 for the resolutions.
TGDIRadioButton* TFrmOptions::Radio(const char* name, TGDIPanel* panel, const char* caption, int group)
{
    auto* b = MakeButton<TGDIRadioButton>(name, 2, "gdfBtnRadioT1", caption);
    b->SetParent(panel);
    b->RadioGroupNumber = group;
    return b;
}

TGDICheckBox* TFrmOptions::Check(const char* name, TGDIPanel* panel, const char* labelCaption)
{
    auto* b = MakeButton<TGDICheckBox>(name, 2, "gdfCheckShowControls");
    b->SetParent(panel);
    // The label's name swaps the three-letter prefix, so chkHideParticles gets lblHideParticles; a
    // name must have at least those three letters. Labels are stored in the order of the calls,
    // and AfterConstruction picks them by index, so the calls must not change places without it.
    m_checkLabels.push_back(Label((std::string("lbl") + (name + 3)).c_str(), panel, labelCaption));
    return b;
}

// Makes a slider from 0 up to 100 together with three labels named after it: sliVoices gets
// lblVoices, lblVoicesMin and lblVoicesMax.
TGDISlider* TFrmOptions::Slider(const char* name, TGDIPanel* panel, const char* caption)
{
    auto* s = new TGDISlider(this);
    s->SetName(name);
    s->SetParent(panel);
    s->SetZValue(2);
    // Called by hand because the slider is made in code and not read from a form file, where the
    // VCL would make this call.
    s->Loaded();
    s->SetDefinition(LookUpDefinition("gdfOpNeedle"));
    s->SetMax(100);
    const std::string base = std::string("lbl") + (name + 3);
    Label(base.c_str(), panel, caption);
    Label((base + "Min").c_str(), panel, "-");
    Label((base + "Max").c_str(), panel, "+");
    return s;
}

TFrmOptions::TFrmOptions(plat::gui::TComponent* owner) : TBaseFrmPopUpWindow(owner)
{
    // Creates a tab and its panel and returns both through the reference parameters, so one call
    // fills two members. The four panels get the same bounds and lie on top of each other; the
    // page editor made in AfterConstruction pairs them with the tabs.
    auto page = [this](const char* button, const char* caption, const char* definition, const char* panelName,
                       TGDIRadioButton*& tab, TGDIPanel*& panel) {
        tab = MakeButton<TGDIRadioButton>(button, 1, definition, caption);
        tab->RadioGroupNumber = 1;
        panel = new TGDIPanel(this);
        panel->SetName(panelName);
        panel->SetParent(this);
        panel->SetBevelOuter(bvNone);
        panel->SetCaption("");
        panel->SetBounds(40, 120, 720, 380);
    };
    // The tabs share one font and size (the first kind of tab, smaller and word-wrapped,
    // would set one apart).
    page("btnControls", "LT_CONTROLS", "gdfTabT2", "pnlControls", btnControls, pnlControls);
    page("btnResolution", "LT_RESOLUTION", "gdfTabT2", "pnlResolution", btnResolution, pnlResolution);
    page("btnSound", "LT_SOUND", "gdfTabT3", "pnlSound", btnSound, pnlSound);
    page("btnGameSpeed", "LT_GAMESPEED", "gdfTabT4", "pnlGameSpeed", btnGameSpeed, pnlGameSpeed);

    btnKeyboard = Radio("btnKeyboard", pnlControls, "LT_OPT_KEYBOARD", 2);
    btnGamePad = Radio("btnGamePad", pnlControls, "LT_OPT_GAMEPAD", 2);
    btnJoystick = Radio("btnJoystick", pnlControls, "LT_OPT_JOYSTICK", 2);
    btnSteeringWheel = Radio("btnSteeringWheel", pnlControls, "LT_OPT_STEERINGWHEEL", 2);
    imgControlType = MakeGraphic("imgControlType");
    imgControlType->SetParent(pnlControls);
    // The first check box made, so its label is entry 0 of m_checkLabels.
    chkShowControlsAtStartRace = Check("chkShowControlsAtStartRace", pnlControls, "LT_OPT_SHOWCONTROLS");
    btnControlSettings = MakeButton("btnControlSettings", 2, "gdfButtonT1", "LT_SETTINGS");
    btnControlSettings->SetParent(pnlControls);
    btnControlSettings->OnClick = [this](dsk::TObject*) { ControlSettingsClick(); };

    btnLowRes = Radio("btnLowRes", pnlResolution, "LT_OPT_LOWRES", 3);
    btnMedRes = Radio("btnMedRes", pnlResolution, "LT_OPT_MEDRES", 3);
    btnHighRes = Radio("btnHighRes", pnlResolution, "LT_OPT_HIGHRES", 3);
    imgResolution = MakeGraphic("imgResolution");
    imgResolution->SetParent(pnlResolution);
    btnDisplaySettings = MakeButton("btnDisplaySettings", 2, "gdfButtonT1", "LT_ADVANCED");
    btnDisplaySettings->SetParent(pnlResolution);
    btnDisplaySettings->OnClick = [this](dsk::TObject*) { DisplaySettingsClick(); };

    sliMusicVolume = Slider("sliMusicVolume", pnlSound, "LT_SOUND_MUSIC");
    sliSoundEffects = Slider("sliSoundEffects", pnlSound, "LT_SOUND_FX");
    sliVoices = Slider("sliVoices", pnlSound, "LT_SOUND_VOICES");
    btnSoundSettings = MakeButton("btnSoundSettings", 2, "gdfButtonT1", "LT_ADVANCED");
    btnSoundSettings->SetParent(pnlSound);
    btnSoundSettings->OnClick = [this](dsk::TObject*) { SoundSettingsClick(); };

    // These two labels become entries 1 and 2 of m_checkLabels.
    chkHidePedestrians = Check("chkHidePedestrians", pnlGameSpeed, "LT_HIDE_PEDESTRAINS");
    chkHideParticles = Check("chkHideParticles", pnlGameSpeed, "LT_HIDE_PARTICLES");
    Label("lblGameSpeedInfo", pnlGameSpeed, "LT_GAMESPEED_INFO")->SetWordWrap(true);
}

void TFrmOptions::AfterConstruction()
{
    TBaseFrmPopUpWindow::AfterConstruction();
    TDatabaseModule* db = database_or_null();
    if (!db)
        return;
    // Taken before the joystick test below, which may set the control type to 0, so that Cancel
    // brings back the earlier type as well. The values must stand in the order of the fields of
    // m_saved.
    m_saved = {db->GetControlType(),  db->GetResolution(),   db->GetMusicVolume(),   db->GetEffectsVolume(),
               db->GetPoliceVolume(), db->GetShowControls(), db->GetNoPedestrians(), db->GetNoParticles()};
    // Without a joystick only the keyboard is offered.
    auto* joystick = new TJoystickex(this);
    // Used purely as a test: a joystick that can be opened is let go at once.
    if (joystick->StartCapture()) {
        joystick->StopCapture();
    } else {
        // Value 0 is the keyboard, the first button in the editor's list further down. It is set
        // before that editor is made, so the editor starts from a choice that is still enabled.
        db->GetControlType() = 0;
        for (TGDIRadioButton* b : {btnGamePad, btnJoystick, btnSteeringWheel})
            b->SetEnabled(false);
    }
    // Freed as soon as the test is over rather than left to the form, which owns it and would keep
    // it until it closes.
    joystick->Free();

    char name[16];
    // These plain pointers stay valid while m_pictures grows, because the vector moves its
    // unique_ptr entries and not the pictures they hold.
    std::vector<TTarga*> types, resolutions;
    for (int i = 0; i < 4; ++i) {
        // The number in the name is the setting's value, so opct2 is the picture for control type
        // 2.
        std::snprintf(name, sizeof name, "opct%d", i);
        m_pictures.push_back(options_picture(name));
        types.push_back(m_pictures.back().get());
    }
    for (int i = 0; i < 3; ++i) {
        std::snprintf(name, sizeof name, "OpRe%d", i);
        m_pictures.push_back(options_picture(name));
        resolutions.push_back(m_pictures.back().get());
    }
    m_track = options_picture("sld");
    for (TGDISlider* s : {sliMusicVolume, sliSoundEffects, sliVoices})
        s->LinkedGraphic().Assign(m_track.get());

    // The check box editor works on a 32-bit value while the database keeps one byte, so a member
    // of the form stands between them. The mirror editor below carries changes back to the
    // database.
    ShowControls = db->GetShowControls() ? 1 : 0;
    m_editors.push_back(
        NewEditor<TPageControlEditor>(std::vector<TGDIRadioButton*>{btnControls, btnResolution, btnSound, btnGameSpeed},
                                      std::vector<TGDIPanel*>{pnlControls, pnlResolution, pnlSound, pnlGameSpeed}));
    // The order of the buttons gives the stored number: the joystick is third and so has the value
    // 2, the same number ControlSettingsClick passes on.
    m_editors.push_back(NewEditor<TRadioButtonEditor>(
        &db->GetControlType(), std::vector<TGDIRadioButton*>{btnKeyboard, btnGamePad, btnJoystick, btnSteeringWheel}));
    // The value selects one of four pictures, so a stored number outside 0 to 3 gets no picture
    // editor at all. The resolution below is guarded in the same way for its three pictures.
    if (db->GetControlType() >= 0 && db->GetControlType() < 4)
        m_editors.push_back(NewEditor<TImageEditor>(&db->GetControlType(), types, imgControlType));
    m_editors.push_back(NewEditor<TCheckBoxEditor>(&ShowControls, chkShowControlsAtStartRace, m_checkLabels[0]));
    m_editors.push_back(NewEditor<TShowControlsMirror>(&ShowControls, &db->GetShowControls()));
    m_editors.push_back(NewEditor<TRadioButtonEditor>(&db->GetResolution(),
                                                      std::vector<TGDIRadioButton*>{btnLowRes, btnMedRes, btnHighRes}));
    if (db->GetResolution() >= 0 && db->GetResolution() < 3)
        m_editors.push_back(NewEditor<TImageEditor>(&db->GetResolution(), resolutions, imgResolution));
    auto* music = NewEditor<TSliderEditor>(&db->GetMusicVolume(), sliMusicVolume);
    // Of the three sliders only this one acts at once, so the playing music follows the needle.
    // The lambda keeps a copy of the database pointer, so the database must outlive the editor.
    music->OnChange = [db](dsk::TObject*) { sound::SetMusicVolume(db->GetMusicVolume()); };
    m_editors.push_back(music);
    m_editors.push_back(NewEditor<TSliderEditor>(&db->GetEffectsVolume(), sliSoundEffects));
    m_editors.push_back(NewEditor<TSliderEditor>(&db->GetPoliceVolume(), sliVoices));
    m_editors.push_back(NewEditor<TCheckBoxEditor>(&db->GetNoPedestrians(), chkHidePedestrians, m_checkLabels[1]));
    m_editors.push_back(NewEditor<TCheckBoxEditor>(&db->GetNoParticles(), chkHideParticles, m_checkLabels[2]));
}

// The editors refer to the controls and have to go while those still exist.
void TFrmOptions::BeforeDestruction()
{
    free_options_editors(m_editors);
    TBaseFrmPopUpWindow::BeforeDestruction();
}

// Writes through the references that the getters return, so the editors' pointers stay valid and
// no binding has to be renewed. A setting added to m_saved needs a line both here and in
// AfterConstruction.
void TFrmOptions::Restore()
{
    TDatabaseModule* db = database_or_null();
    if (!db)
        return;
    db->GetControlType() = m_saved.controlType;
    db->GetResolution() = m_saved.resolution;
    db->GetMusicVolume() = m_saved.music;
    db->GetEffectsVolume() = m_saved.effects;
    db->GetPoliceVolume() = m_saved.police;
    db->GetShowControls() = m_saved.showControls;
    db->GetNoPedestrians() = m_saved.noPedestrians;
    db->GetNoParticles() = m_saved.noParticles;
    // The playing music goes back to the remembered volume too.
    sound::SetMusicVolume(m_saved.music);
}

// Nothing has to be saved here, since the editors have already written the choices into the
// database. The result 1 tells the caller that they were accepted.
void TFrmOptions::BtnOkClick()
{
    TBaseFrmPopUpWindow::BtnOkClick();
    ModalResult = 1;
}

// The base handler runs first, then the settings go back, and the result 2 reports that the window
// was left without accepting.
void TFrmOptions::BtnCancelClick()
{
    TBaseFrmPopUpWindow::BtnCancelClick();
    Restore();
    ModalResult = 2;
}

// Quitting counts as cancelling, so the remembered settings return here too.
void TFrmOptions::BtnQuitClick()
{
    TBaseFrmPopUpWindow::BtnQuitClick();
    Restore();
    ModalResult = 2;
}

void TFrmOptions::ControlSettingsClick()
{
    sound::PlayPlayerEffect(SNDFX_OK);
    // No other button checked means the keyboard, type 0. The numbers are those stored as the
    // control type in the database.
    int type = 0;
    if (btnGamePad->Checked())
        type = 1;
    else if (btnJoystick->Checked())
        type = 2;
    else if (btnSteeringWheel->Checked())
        type = 3;
    ReqAndMessages::ShowControlOptions(this, type);
}

// This window's m_saved holds no gamma, texture or video card settings, so its own Restore leaves
// those untouched.
void TFrmOptions::DisplaySettingsClick()
{
    sound::PlayPlayerEffect(SNDFX_OK);
    ReqAndMessages::ShowDisplayOptions(this);
}

void TFrmOptions::SoundSettingsClick()
{
    sound::PlayPlayerEffect(SNDFX_OK);
    ReqAndMessages::ShowSoundOptions(this);
}

// --- TfrmOptionsSound ------------------------------------------------------------------

TfrmOptionsSound::TfrmOptionsSound(plat::gui::TComponent* owner) : TBaseFrmPopUpWindow(owner)
{
    // The groups are 1 for the speakers, 2 for the sound system and 3 for the quality, so one
    // choice can be made in each.
    auto radio = [this](const char* name, int group, const char* caption = "") {
        auto* b = MakeButton<TGDIRadioButton>(name, 1, "gdfBtnRadioT1", caption);
        b->RadioGroupNumber = group;
        return b;
    };
    btnTwoSpeakers = radio("btnTwoSpeakers", 1);
    btnFourSpeakers = radio("btnFourSpeakers", 1);
    btnHeadphones = radio("btnHeadphones", 1);
    btnNormal = radio("btnNormal", 2);
    btnEAX = radio("btnEAX", 2);
    btnA3D = radio("btnA3D", 2);
    btnLow = radio("btnLow", 3, "LT_LOW_QUALITY");
    btnMed = radio("btnMed", 3, "LT_MED_QUALITY");
    btnHigh = radio("btnHigh", 3, "LT_HIGH_QUALITY");
    chkSoundEnabled = MakeButton<TGDICheckBox>("chkSoundEnabled", 1, "gdfCheckShowControls");
    // The labels are not kept in members. AfterConstruction finds lblSoundEnabled again by its
    // name, so that name has to stay the same in both places.
    for (const auto& [name, caption] :
         {std::pair{"lblSoundHardware", ""}, std::pair{"lblSoundSystem", ""},
          std::pair{"lblSoundQuality", "LT_SOUND_QUALITY"}, std::pair{"lblSoundEnabled", "LT_SOUND_ENABLED"}}) {
        TGDILabel* l = MakeLabel(name, 1);
        l->SetParent(this);
        l->SetCaption(caption);
    }
}

void TfrmOptionsSound::AfterConstruction()
{
    TBaseFrmPopUpWindow::AfterConstruction();
    TDatabaseModule* db = database_or_null();
    if (!db)
        return;
    // Restore reads the slots in this same order: hardware, system, quality, sound on. A change in
    // one place needs the same change in the other.
    m_saved[0] = db->GetSoundHardware();
    m_saved[1] = db->GetSoundSystem();
    m_saved[2] = db->GetSoundQuality();
    m_saved[3] = db->GetSoundOn();
    // The position of a button in the list is the value it stands for, so headphones, the third
    // one, has the value 2.
    m_editors.push_back(NewEditor<TRadioButtonEditor>(
        &db->GetSoundHardware(), std::vector<TGDIRadioButton*>{btnTwoSpeakers, btnFourSpeakers, btnHeadphones}));
    m_editors.push_back(
        NewEditor<TRadioButtonEditor>(&db->GetSoundSystem(), std::vector<TGDIRadioButton*>{btnNormal, btnEAX, btnA3D}));
    m_editors.push_back(
        NewEditor<TRadioButtonEditor>(&db->GetSoundQuality(), std::vector<TGDIRadioButton*>{btnLow, btnMed, btnHigh}));
    // The cast gives null when no component has this name or when it is not a label.
    m_editors.push_back(NewEditor<TCheckBoxEditor>(&db->GetSoundOn(), chkSoundEnabled,
                                                   dynamic_cast<TGDILabel*>(FindComponent("lblSoundEnabled"))));
}

void TfrmOptionsSound::BeforeDestruction()
{
    free_options_editors(m_editors);
    TBaseFrmPopUpWindow::BeforeDestruction();
}

// Without a database AfterConstruction has saved nothing, so nothing is written back.
void TfrmOptionsSound::Restore()
{
    if (TDatabaseModule* db = database_or_null()) {
        db->GetSoundHardware() = m_saved[0];
        db->GetSoundSystem() = m_saved[1];
        db->GetSoundQuality() = m_saved[2];
        db->GetSoundOn() = m_saved[3];
    }
}

// The editors have already stored the choices, so only the result is set.
void TfrmOptionsSound::BtnOkClick()
{
    TBaseFrmPopUpWindow::BtnOkClick();
    ModalResult = 1;
}

void TfrmOptionsSound::BtnCancelClick()
{
    TBaseFrmPopUpWindow::BtnCancelClick();
    Restore();
    ModalResult = 2;
}

// Closing by Quit gives up the changes just as Cancel does.
void TfrmOptionsSound::BtnQuitClick()
{
    TBaseFrmPopUpWindow::BtnQuitClick();
    Restore();
    ModalResult = 2;
}

// --- TFrmOptionsDisplay ------------------------------------------------------------------

TGDICheckBox* TFrmOptionsDisplay::Check(const char* name, TGDIPanel* panel, const char* caption, const char* info)
{
    auto* b = MakeButton<TGDICheckBox>(name, 2, "gdfCheckShowControls");
    b->SetParent(panel);
    // The prefix is replaced as on the main options window: chkSynchronize gives lblSynchronize
    // and, with an info text, lblSynchronizeInfo.
    const std::string base = std::string("lbl") + (name + 3);
    TGDILabel* l = MakeLabel(base, 2);
    l->SetParent(panel);
    l->SetCaption(caption);
    // Only the caption label is stored, never the info label, so the index in m_checkLabels equals
    // the number of check boxes made before it: MIP mapping 0, bilinear filtering 1, transparency
    // 2, synchronizing 3.
    m_checkLabels.push_back(l);
    // A null info text means that the check box gets no explanation below its caption, as with MIP
    // mapping.
    if (info) {
        TGDILabel* i = MakeLabel(base + "Info", 2);
        i->SetParent(panel);
        i->SetCaption(info);
        i->SetWordWrap(true);
    }
    return b;
}

TFrmOptionsDisplay::TFrmOptionsDisplay(plat::gui::TComponent* owner) : TBaseFrmPopUpWindow(owner)
{
    // Both panels take up the same area, and the page editor joins each one to its tab.
    auto page = [this](const char* button, const char* caption, const char* definition, const char* panelName,
                       TGDIRadioButton*& tab, TGDIPanel*& panel) {
        tab = MakeButton<TGDIRadioButton>(button, 1, definition, caption);
        tab->RadioGroupNumber = 1;
        panel = new TGDIPanel(this);
        panel->SetName(panelName);
        panel->SetParent(this);
        panel->SetBevelOuter(bvNone);
        panel->SetCaption("");
        panel->SetBounds(20, 100, 600, 320);
    };
    page("btnGeneral", "LT_GENERAL", "gdfTabT2", "pnlGeneral", btnGeneral, pnlGeneral);
    page("btnProblems", "LT_PROBLEMS", "gdfTabT2", "pnlProblems", btnProblems, pnlProblems);
    // Puts its buttons on pnlGeneral, so it may be called only after the page calls above have
    // created that panel.
    auto radio = [this](const char* name, int group) {
        auto* b = MakeButton<TGDIRadioButton>(name, 2, "gdfBtnRadioT1");
        b->SetParent(pnlGeneral);
        b->RadioGroupNumber = group;
        return b;
    };
    auto heading = [this](const char* name, TGDIPanel* panel, const char* caption) {
        TGDILabel* l = MakeLabel(name, 2);
        l->SetParent(panel);
        l->SetCaption(caption);
        return l;
    };
    heading("lblBrightness", pnlGeneral, "LT_BRIGHTNESS");
    // Groups 2 and 3 keep brightness and texture detail apart from each other and from the tabs in
    // group 1.
    btnLight = radio("btnLight", 2);
    btnDark = radio("btnDark", 2);
    chkMIPMapping = Check("chkMIPMapping", pnlGeneral, "LT_MIPMAPPING", nullptr);
    heading("lblTextureDetail", pnlGeneral, "LT_TEXTURE_DETAIL");
    btnMinimal = radio("btnMinimal", 3);
    btnNormal = radio("btnNormal", 3);
    btnMaximal = radio("btnMaximal", 3);
    heading("lblVideoCard", pnlGeneral, "LT_VIDEOCARD");
    heading("lblVideoCardInfo", pnlGeneral, "LT_VIDEOCARDINFO")->SetWordWrap(true);
    // Created directly and not through one of the Make helpers, so its name, parent and bounds are
    // set by hand.
    cboVideoCard = new TFormComboBox(this);
    cboVideoCard->SetName("cboVideoCard");
    cboVideoCard->SetParent(pnlGeneral);
    cboVideoCard->SetBounds(10, 220, 300, 21);
    cboVideoCard->SetVisible(false); // shown once translated
    chkBilinearFiltering = Check("chkBilinearFiltering", pnlProblems, "LT_BILINEARFILTERING", "LT_BILINEARFILTERINFO");
    chkTransparancy = Check("chkTransparancy", pnlProblems, "LT_TRANSPARANTEFFECTS", "LT_TRANSPARANTINFO");
    chkSynchronize = Check("chkSynchronize", pnlProblems, "LT_SYNCHRONIZE", "LT_SYNCHRONIZEINFO");
}

void TFrmOptionsDisplay::TranslateForm()
{
    SetBackground("BGGTab");
    cboVideoCard->SetVisible(true);
}

void TFrmOptionsDisplay::AfterConstruction()
{
    TBaseFrmPopUpWindow::AfterConstruction();
    TDatabaseModule* db = database_or_null();
    if (!db)
        return;
    // The position in this array is the slot in m_saved, and Restore builds the same array again.
    // Both lists must keep the same order, or Cancel would write, say, the texture detail into the
    // gamma setting.
    std::int32_t* values[7] = {&db->GetGamma(),        &db->GetTextureDetail(), &db->GetMipmapping(),
                               &db->GetFiltering(),    &db->GetAlphaBlending(), &db->GetWaitVBL(),
                               &db->GetDisplayDevice()};
    for (int i = 0; i < 7; ++i)
        m_saved[i] = *values[i];
    if (const TDirectXInfoModule* dx = GlobalMenuManager->DirectXInfoModule()) {
        // The names go in by device number, so item 2 of the list is device 2. The list is filled
        // before the combo box editor is made, which then finds the entry for the stored device
        // already there.
        for (int i = 0; i < dx->DeviceCount(); ++i) {
            std::string name;
            dx->GetDeviceName(i, name);
            cboVideoCard->AddItem(name);
        }
    }
    m_editors.push_back(NewEditor<TPageControlEditor>(std::vector<TGDIRadioButton*>{btnGeneral, btnProblems},
                                                      std::vector<TGDIPanel*>{pnlGeneral, pnlProblems}));
    m_editors.push_back(
        NewEditor<TRadioButtonEditor>(&db->GetGamma(), std::vector<TGDIRadioButton*>{btnLight, btnDark}));
    m_editors.push_back(NewEditor<TCheckBoxEditor>(&db->GetMipmapping(), chkMIPMapping, m_checkLabels[0]));
    m_editors.push_back(NewEditor<TRadioButtonEditor>(
        &db->GetTextureDetail(), std::vector<TGDIRadioButton*>{btnMinimal, btnNormal, btnMaximal}));
    m_editors.push_back(NewEditor<TComboBoxEditor>(&db->GetDisplayDevice(), cboVideoCard));
    // The label indexes follow the order in which the constructor made the check boxes, not the
    // order of the editors here.
    m_editors.push_back(NewEditor<TCheckBoxEditor>(&db->GetFiltering(), chkBilinearFiltering, m_checkLabels[1]));
    m_editors.push_back(NewEditor<TCheckBoxEditor>(&db->GetAlphaBlending(), chkTransparancy, m_checkLabels[2]));
    m_editors.push_back(NewEditor<TCheckBoxEditor>(&db->GetWaitVBL(), chkSynchronize, m_checkLabels[3]));
}

// The page editor and the others let go of the tabs, panels and combo box before the base class
// continues.
void TFrmOptionsDisplay::BeforeDestruction()
{
    free_options_editors(m_editors);
    TBaseFrmPopUpWindow::BeforeDestruction();
}

void TFrmOptionsDisplay::Restore()
{
    TDatabaseModule* db = database_or_null();
    if (!db)
        return;
    // The pointers are fetched afresh from the database instead of being kept from
    // AfterConstruction, so only the seven values have to be stored in the form.
    std::int32_t* values[7] = {&db->GetGamma(),        &db->GetTextureDetail(), &db->GetMipmapping(),
                               &db->GetFiltering(),    &db->GetAlphaBlending(), &db->GetWaitVBL(),
                               &db->GetDisplayDevice()};
    for (int i = 0; i < 7; ++i)
        *values[i] = m_saved[i];
}

// Accepting leaves the database as the editors have set it; m_saved is simply not used.
void TFrmOptionsDisplay::BtnOkClick()
{
    TBaseFrmPopUpWindow::BtnOkClick();
    ModalResult = 1;
}

// All seven settings go back together, on whichever page they were changed.
void TFrmOptionsDisplay::BtnCancelClick()
{
    TBaseFrmPopUpWindow::BtnCancelClick();
    Restore();
    ModalResult = 2;
}

// Leaves with the same result as Cancel, so the caller cannot tell the two apart.
void TFrmOptionsDisplay::BtnQuitClick()
{
    TBaseFrmPopUpWindow::BtnQuitClick();
    Restore();
    ModalResult = 2;
}

} // namespace menu
