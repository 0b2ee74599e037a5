#pragma once
// The time spin edit: a masked edit for a time of day (hours and minutes) with a pair of
// small up and down buttons at its right edge that step the time by MinuteIncrement
// minutes; the buttons repeat while held (400 ms, then every 100 ms).
#include <functional>
#include <memory>

#include "desktop/datetime.hpp"
#include "desktop/stdctrls.hpp"

namespace dsk {

// A speed button that clicks at once when pressed and repeats the click while it is held
// (AutoRepeat), and draws a focus rectangle (ShowFocusRect).
class TTimerSpeedButton : public TSpeedButton {
public:
    explicit TTimerSpeedButton(TComponent* owner);
    const char* ClassName() const override { return "TTimerSpeedButton"; }
    bool AutoRepeat = false;
    bool ShowFocusRect() const { return m_showFocusRect; }
    void SetShowFocusRect(bool v);
    // Told first of a left press (the spin button moves the focus mark).
    std::function<void(TTimerSpeedButton*)> OnPress;
    // The glyph drawn in the middle (a 32-bit picture whose bottom-left colour is clear).
    const plat::PixelBuffer* Glyph = nullptr;

protected:
    void Paint(plat::Canvas& c) override;
    void MouseDown(int button, unsigned shift, int x, int y) override;
    void MouseUp(int button, unsigned shift, int x, int y) override;

private:
    void Tick();
    TTimer* m_timer = nullptr;
    bool m_showFocusRect = false;
};

// Two buttons in one control: up on the top half, down on the rest.
class TSpinButton : public TCustomControl {
public:
    explicit TSpinButton(TComponent* owner);
    const char* ClassName() const override { return "TSpinButton"; }
    TTimerSpeedButton* UpButton() const { return m_up; }
    TTimerSpeedButton* DownButton() const { return m_down; }
    TTimerSpeedButton* FocusedButton() const { return m_focused; }
    TWinControl* FocusControl = nullptr;
    TNotify OnUpClick, OnDownClick;
    // The buttons' pictures; null gives the default arrow (10 x 5).
    void SetUpGlyph(const plat::PixelBuffer* glyph);
    void SetDownGlyph(const plat::PixelBuffer* glyph);
    const plat::PixelBuffer* UpGlyph() const { return m_up->Glyph; }
    const plat::PixelBuffer* DownGlyph() const { return m_down->Glyph; }
    // The default arrows.
    static plat::PixelBuffer DefaultGlyph(bool up);
    bool WantsKey(int key, unsigned shift) const override;

protected:
    void Resized() override;
    void KeyDown(int& key, unsigned shift) override;
    void DoEnter() override;
    void DoExit() override;

private:
    void Pressed(TTimerSpeedButton* b);
    void SetFocusButton(TTimerSpeedButton* b);
    void Adjust();
    TTimerSpeedButton* m_up;
    TTimerSpeedButton* m_down;
    TTimerSpeedButton* m_focused;
    plat::PixelBuffer m_upArrow, m_downArrow;
};

enum TTimeFormat { tfTwentyFourHour, tfTwelveHour };

class TTimeSpinEdit : public TMaskEdit {
public:
    explicit TTimeSpinEdit(TComponent* owner);
    const char* ClassName() const override { return "TTimeSpinEdit"; }
    int MinuteIncrement = 30;
    TDateTime Time() const { return m_time; }
    void SetTime(TDateTime t);
    TTimeFormat TimeFormat() const { return m_timeFormat; }
    void SetTimeFormat(TTimeFormat f);
    const std::string& FormatString() const { return m_format; }
    TSpinButton* Button() const { return m_button; }
    // Reads Time from the text; an invalid time is shown in a warning box and the focus
    // comes back, Time keeping its value; an empty or blank text gives 0.
    void ParseTime();
    virtual void UpClick();
    virtual void DownClick();
    // The least height the control keeps.
    int MinHeight() const;
    bool WantsKey(int key, unsigned shift) const override;

protected:
    void Resized() override;
    void EnabledChanged() override;
    void KeyDown(int& key, unsigned shift) override;
    void DoExit() override;

private:
    void Step(int minutes);
    TSpinButton* m_button;
    TDateTime m_time = 0;
    TTimeFormat m_timeFormat = tfTwentyFourHour;
    char m_separator;
    std::string m_format;
};

} // namespace dsk
