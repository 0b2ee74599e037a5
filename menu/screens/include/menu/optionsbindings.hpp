#pragma once
// The control-binding dialogs of the options: a button per action showing its key (name
// and look from the scan-code table). A click on a button waits for a key (or, for the
// gamepad, joystick and wheel, a joystick button or stick direction); a key another
// action of the same control type uses brings the control-error requester and keeps the
// binding, a key outside the table is ignored. Cancel and quit restore what the dialog
// opened with.
#include <array>
#include <cstdint>
#include <vector>

#include "menu/basescreens.hpp"
#include "menu/gdislider.hpp"
#include "menu/joystickex.hpp"
#include "menu/menueditor.hpp"

namespace menu {

class TFrmOptionsBindings : public TBaseFrmPopUpWindow {
public:
    // Shows the actions from `firstAction` on.
    TFrmOptionsBindings(plat::gui::TComponent* owner, int firstAction);
    const char* ClassName() const override { return "TFrmOptionsBindings"; }

    // The control type edited: remembers its values, shows its bindings and, for the
    // types with a joystick, starts the joystick capture.
    virtual void SetControlType(int type);
    int ControlType() const { return m_type; }
    // The binding buttons by action (null for actions the dialog does not show).
    std::array<TGDIButton*, 14> BindingButtons{};
    TGDIButton* btnDefaultValues = nullptr;
    bool Waiting() const { return m_waiting; }
    int WaitingAction() const { return m_action; }
    TJoystickex* Joystick() const { return m_joystick; }

    // A key or joystick code while waiting: 300..303 the stick, 304 + b button b.
    void HandleInput(int code);
    void KeyDown(int& key, plat::gui::TShiftState shift) override;

protected:
    void BeforeDestruction() override;
    void BtnOkClick() override;
    void BtnCancelClick() override;
    void BtnQuitClick() override;
    virtual void Restore();
    virtual void DefaultValuesClick();
    void RefreshButton(int action);
    void EndWait(bool focus);

    std::vector<TMenuEditor*> m_editors;

private:
    void ControlClick(int action);
    int m_firstAction;
    int m_type = 0;
    bool m_waiting = false;
    int m_action = -1;
    std::array<std::int32_t, 14> m_savedBindings{};
    std::uint8_t m_savedShowControls = 0;
    TJoystickex* m_joystick = nullptr;
};

class TFrmOptionsKeyboard : public TFrmOptionsBindings {
public:
    explicit TFrmOptionsKeyboard(plat::gui::TComponent* owner) : TFrmOptionsBindings(owner, 0) {}
    const char* ClassName() const override { return "TFrmOptionsKeyboard"; }
    void TranslateForm() override { SetBackground("BgSet"); }
    int GetHelpId() const override { return ControlType() == 1 ? 43 : 27; }
};

class TFrmOptionsSteer : public TFrmOptionsBindings {
public:
    explicit TFrmOptionsSteer(plat::gui::TComponent* owner);
    const char* ClassName() const override { return "TFrmOptionsSteer"; }
    void TranslateForm() override { SetBackground("BgXSet"); }
    int GetHelpId() const override { return ControlType() == 3 ? 30 : 29; }
    void SetControlType(int type) override;

    TGDIRadioButton *btnForceOff = nullptr, *btnForceMin = nullptr, *btnForceMed = nullptr, *btnForceMax = nullptr;
    TGDISlider* sliSteerSensitivity = nullptr;

protected:
    void Restore() override;
    void DefaultValuesClick() override;

private:
    std::int32_t m_savedForce = 0, m_savedSensitivity = 0;
    std::unique_ptr<TTarga> m_track;
};

} // namespace menu
