#pragma once
// The options pop-up and its sound dialog. Every control is bound to a field of the
// player database through an editor, so a change is stored the moment it is made; each
// dialog remembers the values it may change when it opens and writes them back on Cancel
// or quit.
#include <cstdint>
#include <memory>
#include <vector>

#include "menu/basescreens.hpp"
#include "menu/gdipanel.hpp"
#include "menu/gdislider.hpp"
#include "menu/menueditor.hpp"
#include "plat/combobox.hpp"

namespace menu {

class TFrmOptions : public TBaseFrmPopUpWindow {
public:
    explicit TFrmOptions(plat::gui::TComponent* owner);
    const char* ClassName() const override { return "TFrmOptions"; }
    void AfterConstruction() override;
    void TranslateForm() override { SetBackground("Popop"); }
    int GetHelpId() const override { return 4; }

    // The page buttons and their panels.
    TGDIRadioButton *btnControls = nullptr, *btnResolution = nullptr, *btnSound = nullptr, *btnGameSpeed = nullptr;
    TGDIPanel *pnlControls = nullptr, *pnlResolution = nullptr, *pnlSound = nullptr, *pnlGameSpeed = nullptr;
    // Control type 0..3 and its picture.
    TGDIRadioButton *btnKeyboard = nullptr, *btnGamePad = nullptr, *btnJoystick = nullptr, *btnSteeringWheel = nullptr;
    TGDIGraphic* imgControlType = nullptr;
    TGDICheckBox* chkShowControlsAtStartRace = nullptr;
    TGDIButton* btnControlSettings = nullptr;
    // Resolution 0..2 and its picture.
    TGDIRadioButton *btnLowRes = nullptr, *btnMedRes = nullptr, *btnHighRes = nullptr;
    TGDIGraphic* imgResolution = nullptr;
    TGDIButton* btnDisplaySettings = nullptr;
    // The three volumes.
    TGDISlider *sliMusicVolume = nullptr, *sliSoundEffects = nullptr, *sliVoices = nullptr;
    TGDIButton* btnSoundSettings = nullptr;
    // The speed settings.
    TGDICheckBox *chkHidePedestrians = nullptr, *chkHideParticles = nullptr;

    // ShowControls as the check box's 32-bit value.
    std::int32_t ShowControls = 0;

protected:
    void BeforeDestruction() override;
    void BtnOkClick() override;
    void BtnCancelClick() override;
    void BtnQuitClick() override;

private:
    TGDIRadioButton* Radio(const char* name, TGDIPanel* panel, const char* caption, int group);
    TGDICheckBox* Check(const char* name, TGDIPanel* panel, const char* labelCaption);
    TGDISlider* Slider(const char* name, TGDIPanel* panel, const char* caption);
    TGDILabel* Label(const char* name, TGDIPanel* panel, const char* caption);
    void Restore();
    void ControlSettingsClick();
    void DisplaySettingsClick();
    void SoundSettingsClick();

    struct Remembered {
        std::int32_t controlType = 0, resolution = 0, music = 0, effects = 0, police = 0;
        std::uint8_t showControls = 0;
        std::int32_t noPedestrians = 0, noParticles = 0;
    } m_saved;
    std::vector<TMenuEditor*> m_editors;
    std::vector<std::unique_ptr<TTarga>> m_pictures;
    std::unique_ptr<TTarga> m_track;
    std::vector<TGDILabel*> m_checkLabels;
};

class TfrmOptionsSound : public TBaseFrmPopUpWindow {
public:
    explicit TfrmOptionsSound(plat::gui::TComponent* owner);
    const char* ClassName() const override { return "TfrmOptionsSound"; }
    void AfterConstruction() override;
    void TranslateForm() override { SetBackground("BGGTab"); }
    int GetHelpId() const override { return 36; }

    TGDIRadioButton *btnTwoSpeakers = nullptr, *btnFourSpeakers = nullptr, *btnHeadphones = nullptr;
    TGDIRadioButton *btnNormal = nullptr, *btnEAX = nullptr, *btnA3D = nullptr;
    TGDIRadioButton *btnLow = nullptr, *btnMed = nullptr, *btnHigh = nullptr;
    TGDICheckBox* chkSoundEnabled = nullptr;

protected:
    void BeforeDestruction() override;
    void BtnOkClick() override;
    void BtnCancelClick() override;
    void BtnQuitClick() override;

private:
    void Restore();
    std::int32_t m_saved[4] = {};
    std::vector<TMenuEditor*> m_editors;
};

// A combo box the form definitions place.
class TFormComboBox : public plat::gui::TComboBox, public IFormDefinable {
public:
    using plat::gui::TComboBox::TComboBox;
    const char* ClassName() const override { return "TFormComboBox"; }
    TFormDefKind FormDefKind() const override { return TFormDefKind::ComboBox; }
};

// The advanced display settings: brightness, MIP mapping, texture detail and the video
// card on the general page; filtering, transparency and synchronisation on the problems
// page. Cancel and quit restore the seven values it opened with.
class TFrmOptionsDisplay : public TBaseFrmPopUpWindow {
public:
    explicit TFrmOptionsDisplay(plat::gui::TComponent* owner);
    const char* ClassName() const override { return "TFrmOptionsDisplay"; }
    void AfterConstruction() override;
    void TranslateForm() override;
    int GetHelpId() const override { return 35; }

    TGDIRadioButton *btnGeneral = nullptr, *btnProblems = nullptr;
    TGDIPanel *pnlGeneral = nullptr, *pnlProblems = nullptr;
    TGDIRadioButton *btnLight = nullptr, *btnDark = nullptr;
    TGDIRadioButton *btnMinimal = nullptr, *btnNormal = nullptr, *btnMaximal = nullptr;
    TGDICheckBox* chkMIPMapping = nullptr;
    TFormComboBox* cboVideoCard = nullptr;
    TGDICheckBox *chkBilinearFiltering = nullptr, *chkTransparancy = nullptr, *chkSynchronize = nullptr;

protected:
    void BeforeDestruction() override;
    void BtnOkClick() override;
    void BtnCancelClick() override;
    void BtnQuitClick() override;

private:
    TGDICheckBox* Check(const char* name, TGDIPanel* panel, const char* caption, const char* info);
    void Restore();
    std::int32_t m_saved[7] = {};
    std::vector<TMenuEditor*> m_editors;
    std::vector<TGDILabel*> m_checkLabels;
};

} // namespace menu
