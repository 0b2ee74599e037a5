#pragma once
// The windowless horizontal value slider: a track picture and a needle (a button drawn
// from a button definition) that the mouse drags along the track. `Position` lies between
// `Min` and `Max`; the needle's place is proportional to it. Holding the mouse on the
// track steps by `LargeChange`, first at once, again after `DelayTime`, then every
// `RepeatTime` until the needle is under the cursor; the keys step too.
#include <cstdint>

#include "menu/gdibutton.hpp"
#include "menu/gdicontrol.hpp"
#include "menu/linkedgraphic.hpp"
#include "menu/quortimer.hpp"

namespace menu {

class TCustomGDISlider;

// The slider's needle: owned by the slider's owner, a child of the slider's parent.
class TGDISliderNeedle : public TCustomGDIButton {
public:
    // The slider must be given (an assertion otherwise).
    TGDISliderNeedle(plat::gui::TComponent* owner, TCustomGDISlider* slider);
    const char* ClassName() const override { return "TGDISliderNeedle"; }
    TCustomGDISlider* Slider() const { return m_slider; }

    void MouseDown(plat::gui::TMouseButton button, plat::gui::TShiftState shift, int x, int y) override;
    void MouseMove(plat::gui::TShiftState shift, int x, int y) override;
    void KeyDown(int& key, plat::gui::TShiftState shift) override;
    void DoEnter() override;

protected:
    // A needle freed before its slider leaves it without one.
    void BeforeDestruction() override;

private:
    friend class TCustomGDISlider;
    TCustomGDISlider* m_slider;
    int m_pressX = 0;
};

class TCustomGDISlider : public TGDIControl, public IFormDefinable {
public:
    explicit TCustomGDISlider(plat::gui::TComponent* owner);
    ~TCustomGDISlider() override;
    const char* ClassName() const override { return "TCustomGDISlider"; }

    int Min() const { return m_min; }
    int Max() const { return m_max; }
    int Position() const { return m_position; }
    // Not below Min (Max) or above Max (Min); the needle is placed again, Position is kept.
    virtual void SetMax(int v);
    virtual void SetMin(int v);
    // Clamped to Max, then to Min; a change places the needle and fires Change.
    virtual void SetPosition(int v);
    int SmallChange() const { return m_small; }
    int LargeChange() const { return m_large; }
    virtual void SetSmallChange(int v) { m_small = v; }
    virtual void SetLargeChange(int v) { m_large = v; }
    std::uint32_t DelayTime = 250;
    std::uint32_t RepeatTime = 50;

    // The needle's look; the slider takes the definition's height.
    TGDIButtonDefinition* Definition() const { return m_definition; }
    virtual void SetDefinition(TGDIButtonDefinition* d);
    TGDISliderNeedle* Needle() const { return m_needle; }

    // The track picture; a non-empty one gives the slider its size.
    TQuorLinkedGraphic& LinkedGraphic() { return m_linked; }
    void SetLinkedGraphic(const TQuorLinkedGraphic& g);
    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool v);
    TDIB::TTransparentMode TransparentMode() const { return m_transparentMode; }
    void SetTransparentMode(TDIB::TTransparentMode m);
    std::uint32_t TransparentColor() const { return m_transparentColor; }
    void SetTransparentColor(std::uint32_t c);
    bool Translucent() const { return m_translucent; }
    void SetTranslucent(bool v);
    int TranslucencyFactor() const { return m_factor; }
    void SetTranslucencyFactor(int f);

    plat::gui::TNotifyEvent OnChange;
    // Fires OnChange with the slider as sender.
    virtual void Change();
    // Position to needle place, and needle place to Position (without Change).
    virtual void PlaceNeedle();
    virtual void TakeNeedlePosition();
    // The needle sits one above the slider.
    void Loaded();

    // The delay and repeat timers of a held track press.
    TQuorTimer& DelayTimer() { return *m_delay; }
    TQuorTimer& RepeatTimer() { return *m_repeat; }

    bool IsTransparent() const override { return m_transparent || m_translucent; }
    void SetParent(plat::gui::TWinControl* parent) override;
    void SetVisible(bool v) override;
    void SetEnabled(bool e) override;
    void BoundsChanged() override;
    void KeyDown(int& key, plat::gui::TShiftState shift) override;
    void MouseDown(plat::gui::TMouseButton button, plat::gui::TShiftState shift, int x, int y) override;
    void MouseUp(plat::gui::TMouseButton button, plat::gui::TShiftState shift, int x, int y) override;

    TFormDefKind FormDefKind() const override { return TFormDefKind::Slider; }

protected:
    void Paint() override;
    void BeforeDestruction() override;

private:
    friend class TGDISliderNeedle;
    // The slider's own key steps (after the inherited handling).
    void StepByKey(int key);
    // A press on the track at x (client coordinates): one page step, then the delay.
    void TrackPress(int x);
    void DelayTick();
    void RepeatTick();
    void FitSize();
    void NeedleVisibility();
    TDIB& TrackPicture();

    int m_min = 0, m_max = 100, m_position = 0;
    int m_small = 1, m_large = 5;
    TGDIButtonDefinition* m_definition = nullptr;
    TGDISliderNeedle* m_needle = nullptr;
    TQuorTimer* m_delay = nullptr;
    TQuorTimer* m_repeat = nullptr;
    TQuorLinkedGraphic m_linked;
    TDIB m_work;
    bool m_transparent = false;
    TDIB::TTransparentMode m_transparentMode = TDIB::tmAuto;
    std::uint32_t m_transparentColor = 0;
    bool m_translucent = false;
    int m_factor = 255;
    bool m_sizing = false;
};

class TGDISlider : public TCustomGDISlider {
public:
    using TCustomGDISlider::TCustomGDISlider;
    const char* ClassName() const override { return "TGDISlider"; }
};

} // namespace menu
