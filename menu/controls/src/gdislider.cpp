/*
 * Builds a slider from two sibling controls: a track that holds an integer position between two
 * limits, and a button, the needle, that rides on it. A value set by code, keys or track presses
 * runs through SetPosition, which clamps it, moves the needle and reports the change. Dragging
 * runs the other way: the needle moves first and TakeNeedlePosition works the value out from its
 * pixels. Two timers turn a held press on the track into repeated steps. Each control points at
 * the other, so whichever is destroyed first clears that link.
 */
#include "menu/gdislider.hpp"

#include <algorithm>

#include "desktop/quorobj.hpp"
#include "menu/gdiutils.hpp"

namespace menu {

namespace {

constexpr int kSliderPageUp = 33, kSliderPageDown = 34, kSliderEnd = 35, kSliderHome = 36, kSliderLeft = 37,
              kSliderUp = 38, kSliderRight = 39, kSliderDown = 40;

// Stops a timer, then starts it afresh with that interval.
void restart_slider_timer(TQuorTimer& t, std::uint32_t interval)
{
    t.SetEnabled(false);
    t.SetInterval(interval);
    t.SetEnabled(true);
}

} // namespace

// --- the needle -----------------------------------------------------------------------

TGDISliderNeedle::TGDISliderNeedle(plat::gui::TComponent* owner, TCustomGDISlider* slider)
    : TCustomGDIButton(owner), m_slider(slider)
{
    dsk::Assert(slider != nullptr, "TGDISliderNeedle.Create: the owner must be a slider");
    SetBounds(Left(), Top(), 20, 20);
}

void TGDISliderNeedle::MouseDown(plat::gui::TMouseButton button, plat::gui::TShiftState shift, int x, int y)
{
    TCustomGDIButton::MouseDown(button, shift, x, y);
    // A press on the needle gives the slider the focus, so the keys move it next.
    if (m_slider && m_slider->CanFocus() && !m_slider->Focused())
        m_slider->SetFocus();
    if (button == plat::gui::mbLeft)
        m_pressX = x; // the application holds the mouse for the pressed control
}

// x is relative to the needle, so x - m_pressX is how far the pointer has run ahead of it. Pressed
// at 8 and now at 13, a needle at 50 goes to 55, which brings the pointer back over 8 and the next
// difference back to zero.
void TGDISliderNeedle::MouseMove(plat::gui::TShiftState shift, int x, int y)
{
    TCustomGDIButton::MouseMove(shift, x, y);
    if ((shift & plat::gui::ssLeft) == 0 || x == m_pressX || !m_slider)
        return;
    const int lowest = m_slider->Left();
    const int highest = m_slider->Left() + m_slider->Width() - Width();
    // A slider at 100, 200 wide, with a 20 wide needle allows 100 to 280. If the needle is the
    // wider one, the outer max keeps it at the slider's left edge.
    const int left = std::max(lowest, std::min(highest, Left() + (x - m_pressX)));
    SetBounds(left, Top(), Width(), Height());
    // SetPosition would put the needle back on the pixel of the whole-number position and fight
    // the drag. TakeNeedlePosition just reads the needle but reports nothing, hence the call to
    // Change.
    m_slider->TakeNeedlePosition();
    m_slider->Change();
}

void TGDISliderNeedle::KeyDown(int& key, plat::gui::TShiftState shift)
{
    if (m_slider)
        m_slider->KeyDown(key, shift);
    TCustomGDIButton::KeyDown(key, shift);
}

void TGDISliderNeedle::DoEnter()
{
    TCustomGDIButton::DoEnter();
    if (m_slider && m_slider->CanFocus())
        m_slider->SetFocus();
}

// Runs when the needle goes before the slider, which must not use or free it afterwards. A slider
// that goes first has already set m_slider to null.
void TGDISliderNeedle::BeforeDestruction()
{
    if (m_slider)
        m_slider->m_needle = nullptr;
    m_slider = nullptr;
    TCustomGDIButton::BeforeDestruction();
}

// --- the slider -----------------------------------------------------------------------

TCustomGDISlider::TCustomGDISlider(plat::gui::TComponent* owner) : TGDIControl(owner)
{
    // An input control: a press takes the focus, so the keys move it next.
    FocusOnMouseDown = true;
    m_delay = new TQuorTimer(this);
    m_delay->SetEnabled(false);
    m_delay->SetOnTimer([this](dsk::TObject*) { DelayTick(); });
    m_repeat = new TQuorTimer(this);
    m_repeat->SetEnabled(false);
    m_repeat->SetOnTimer([this](dsk::TObject*) { RepeatTick(); });
    m_needle = new TGDISliderNeedle(owner, this);
    m_needle->TabStop = false;
    m_linked.OnChangeFile = [this](TQuorLinkedGraphic*) {
        FitSize();
        Invalidate();
    };
    m_linked.SetOnChange([this](TQuorLinkedGraphic*) { Invalidate(); });
    SetBounds(Left(), Top(), 200, m_needle->Height());
    Loaded();
}

TCustomGDISlider::~TCustomGDISlider()
{
    m_linked.OnChangeFile = nullptr;
    m_linked.SetOnChange(nullptr);
}

void TCustomGDISlider::BeforeDestruction()
{
    m_delay->SetEnabled(false);
    m_repeat->SetEnabled(false);
    if (m_needle) {
        // Both links are cut before Free, so the needle's own BeforeDestruction does not reach
        // back into this slider.
        TGDISliderNeedle* n = m_needle;
        m_needle = nullptr;
        n->m_slider = nullptr;
        n->Free();
    }
    TGDIControl::BeforeDestruction();
}

void TCustomGDISlider::Change()
{
    if (OnChange)
        OnChange(this);
}

void TCustomGDISlider::SetPosition(int v)
{
    if (v == m_position)
        return;
    // Clamping comes before the second comparison so that a step past the end is silent: at 10 in
    // a range of 0 to 10, a request for 13 becomes 10 and OnChange does not fire.
    v = std::max(m_min, std::min(m_max, v));
    if (v == m_position)
        return;
    m_position = v;
    PlaceNeedle();
    Change();
}

// Each limit stops at the other one, so order matters when both move. Going from 0..10 to 20..30,
// SetMin(20) first would be held at 10; call SetMax(30) first.
void TCustomGDISlider::SetMax(int v)
{
    m_max = std::max(v, m_min);
    PlaceNeedle();
}

void TCustomGDISlider::SetMin(int v)
{
    m_min = std::min(v, m_max);
    PlaceNeedle();
}

void TCustomGDISlider::SetDefinition(TGDIButtonDefinition* d)
{
    m_definition = d;
    if (m_needle)
        m_needle->SetDefinition(d);
    if (d)
        SetBounds(Left(), Top(), Width(), d->Height());
    PlaceNeedle();
}

// Turns the value into pixels: in a range of 0 to 10, a 200 wide slider with a 20 wide needle has
// 180 pixels of room, so position 3 lands 3 * 180 / 10 = 54 from the left. The product is taken in
// 64 bits because a wide range would overflow an int.
void TCustomGDISlider::PlaceNeedle()
{
    if (!m_needle)
        return;
    int left = Left();
    // An empty range would divide by zero; its single value becomes the position.
    if (m_max == m_min)
        m_position = m_min;
    else
        left += static_cast<int>(static_cast<long long>(m_position - m_min) * (Width() - m_needle->Width()) /
                                 (static_cast<long long>(m_max) - m_min));
    m_needle->SetBounds(left, Top(), m_needle->Width(), m_needle->Height());
    m_needle->Redraw();
}

// The inverse of PlaceNeedle, rounding down: 100 of 180 pixels in a range of 0 to 10 gives 5, and
// 10 is reached only at the full 180.
void TCustomGDISlider::TakeNeedlePosition()
{
    if (!m_needle)
        return;
    const int room = Width() - m_needle->Width();
    if (room == 0) {
        m_position = m_min;
        m_needle->SetBounds(Left(), Top(), m_needle->Width(), m_needle->Height());
    } else {
        m_position = static_cast<int>(m_min + static_cast<long long>(m_needle->Left() - Left()) *
                                                  (static_cast<long long>(m_max) - m_min) / room);
    }
    m_needle->Redraw();
}

void TCustomGDISlider::Loaded()
{
    if (m_needle)
        m_needle->SetZValue(ZValue() + 1);
}

void TCustomGDISlider::NeedleVisibility()
{
    if (m_needle)
        m_needle->SetVisible(Visible() && Enabled());
}

void TCustomGDISlider::SetVisible(bool v)
{
    TGDIControl::SetVisible(v);
    NeedleVisibility();
}

void TCustomGDISlider::SetEnabled(bool e)
{
    TGDIControl::SetEnabled(e);
    NeedleVisibility();
}

void TCustomGDISlider::SetParent(plat::gui::TWinControl* parent)
{
    TGDIControl::SetParent(parent);
    if (m_needle && parent) {
        m_needle->SetParent(parent);
        PlaceNeedle();
    }
}

void TCustomGDISlider::FitSize()
{
    const TDIB& track = m_linked.Graphic();
    if (!track.Empty() && (track.Width() != Width() || track.Height() != Height())) {
        // The picture dictates the size; m_sizing stops BoundsChanged from calling back into here
        // while SetBounds runs.
        m_sizing = true;
        SetBounds(Left(), Top(), track.Width(), track.Height());
        m_sizing = false;
    }
    m_work.SetSize(std::max(Width(), 1), std::max(Height(), 1), 32);
}

void TCustomGDISlider::BoundsChanged()
{
    TGDIControl::BoundsChanged();
    if (m_sizing)
        return;
    FitSize();
    PlaceNeedle();
}

void TCustomGDISlider::StepByKey(int key)
{
    switch (key) {
    case kSliderPageUp:
        SetPosition(m_position - m_large);
        break;
    case kSliderPageDown:
        SetPosition(m_position + m_large);
        break;
    case kSliderEnd:
        SetPosition(m_max);
        break;
    case kSliderHome:
        SetPosition(m_min);
        break;
    case kSliderLeft:
    case kSliderUp:
        SetPosition(m_position - m_small);
        break;
    case kSliderRight:
    case kSliderDown:
        SetPosition(m_position + m_small);
        break;
    default:
        break;
    }
}

void TCustomGDISlider::KeyDown(int& key, plat::gui::TShiftState shift)
{
    TGDIControl::KeyDown(key, shift);
    StepByKey(key);
}

// x counts from the slider's edge but the needle's Left from the parent's, so Left() is added.
// With the slider at 100, a press at 30 is 130; against a needle centre of 170 that steps down by
// m_large. Repeated steps also pass through here and restart the delay, so stopping means
// disabling both timers.
void TCustomGDISlider::TrackPress(int x)
{
    if (!m_needle)
        return;
    const int centre = m_needle->Left() + m_needle->Width() / 2;
    SetPosition(x + Left() < centre ? m_position - m_large : m_position + m_large);
    restart_slider_timer(*m_delay, DelayTime);
}

void TCustomGDISlider::MouseDown(plat::gui::TMouseButton button, plat::gui::TShiftState shift, int x, int y)
{
    TGDIControl::MouseDown(button, shift, x, y);
    if (button == plat::gui::mbLeft && m_needle)
        TrackPress(x);
}

void TCustomGDISlider::MouseUp(plat::gui::TMouseButton button, plat::gui::TShiftState shift, int x, int y)
{
    m_delay->SetEnabled(false);
    m_repeat->SetEnabled(false);
    TGDIControl::MouseUp(button, shift, x, y);
}

void TCustomGDISlider::DelayTick()
{
    // The delay's end is the first repeat: a step now, then one every RepeatTime.
    m_delay->SetEnabled(false);
    restart_slider_timer(*m_repeat, RepeatTime);
    RepeatTick();
}

// Reads the pointer afresh, since it and the needle may have moved since the last step. Once the
// needle's solid part is under the pointer, both timers stop until the next press.
void TCustomGDISlider::RepeatTick()
{
    if (!m_needle)
        return;
    const plat::gui::TPoint mouse = plat::gui::Application().MousePos();
    const plat::gui::TPoint atNeedle = m_needle->ScreenToClient(mouse);
    if (m_needle->ClientRect().Contains(atNeedle) && m_needle->HitTest(atNeedle.x, atNeedle.y) == 1) {
        m_delay->SetEnabled(false);
        m_repeat->SetEnabled(false);
        return;
    }
    TrackPress(ScreenToClient(mouse).x);
}

void TCustomGDISlider::SetLinkedGraphic(const TQuorLinkedGraphic& g)
{
    m_linked.Assign(g);
    Invalidate();
}

void TCustomGDISlider::SetTransparent(bool v)
{
    if (v != m_transparent) {
        m_transparent = v;
        Invalidate();
    }
}

void TCustomGDISlider::SetTransparentMode(TDIB::TTransparentMode m)
{
    if (m != m_transparentMode) {
        m_transparentMode = m;
        Invalidate();
    }
}

void TCustomGDISlider::SetTransparentColor(std::uint32_t c)
{
    if (c != m_transparentColor) {
        m_transparentColor = c;
        Invalidate();
    }
}

void TCustomGDISlider::SetTranslucent(bool v)
{
    if (v != m_translucent) {
        m_translucent = v;
        Invalidate();
    }
}

void TCustomGDISlider::SetTranslucencyFactor(int f)
{
    f = std::clamp(f, 0, 255);
    if (f != m_factor) {
        m_factor = f;
        Invalidate();
    }
}

TDIB& TCustomGDISlider::TrackPicture()
{
    TDIB& picture = m_linked.Graphic();
    // The slider's transparency goes to the picture without telling anyone.
    auto handler = picture.OnChange;
    // A notice here would travel through m_linked to Invalidate, and Paint, which calls this,
    // would ask for another paint every time.
    picture.OnChange = nullptr;
    picture.SetTransparentMode(m_transparentMode);
    if (m_transparentMode == TDIB::tmFixed)
        picture.SetTransparentColor(m_transparentColor);
    picture.SetTransparent(m_transparent);
    picture.OnChange = handler;
    return picture;
}

void TCustomGDISlider::Paint()
{
    TDIB& picture = TrackPicture();
    if (picture.Empty())
        return;
    const bool fits = picture.Width() <= Image().Width() && picture.Height() <= Image().Height();
    if ((picture.Transparent() || m_translucent) && fits) {
        m_work.SetSize(Image().Width(), Image().Height(), 32);
        // Blending needs what lies beneath, so the background is copied in first. If DrawDIB
        // declines, the plain draw below is used instead.
        CopyDIBRect(m_work, 0, 0, Image(), {0, 0, Image().Width(), Image().Height()});
        if (DrawDIB(m_work, picture, m_translucent, m_factor)) {
            CopyDIBRect(Image(), 0, 0, m_work, {0, 0, m_work.Width(), m_work.Height()});
            return;
        }
    }
    plat::Canvas c = ImageCanvas();
    picture.Draw(c, {0, 0, picture.Width(), picture.Height()});
}

} // namespace menu
