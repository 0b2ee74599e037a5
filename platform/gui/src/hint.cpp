// Hints: the controls' hint properties, the plain hint window, application-events
// components and the application's hint timing on plat::clock().
#include <algorithm>

#include "plat/clock.hpp"
#include "plat/gui.hpp"

namespace plat::gui {
namespace {

// How far below the cursor's hot spot a hint starts (the height of the arrow cursor).
constexpr int kCursorHeight = 20;

// The control that answers for the hint at a control: itself or the nearest parent whose
// ShowHint holds (null when none).
TControl* hint_control_of(TControl* c)
{
    // The text is not looked at here: a control whose ShowHint holds but whose Hint is empty still
    // answers, so its parents' hints do not show over it.
    while (c && !c->ShowHint())
        c = c->Parent();
    return c;
}

} // namespace

// --- TControl -----------------------------------------------------------------------

bool TControl::ShowHint() const
{
    // While ParentShowHint holds, m_showHint is ignored and the question climbs until a control
    // decides for itself or has no parent.
    if (ParentShowHint && m_parent)
        return m_parent->ShowHint();
    return m_showHint;
}

void TControl::SetShowHint(bool v)
{
    // Setting a value, even the one already in force, detaches the control from its parent's
    // setting.
    m_showHint = v;
    ParentShowHint = false;
}

void TControl::HintShow(THintInfo& info, bool& canShow)
{
    if (OnHintShow)
        OnHintShow(this, info, canShow);
}

// --- THintWindow --------------------------------------------------------------------

THintWindow::THintWindow(TComponent* owner) : TWinControl(owner)
{
    TControl::SetVisible(false);
    TabStop = false;
}

TRect THintWindow::CalcHintRect(int maxWidth, const std::string& hint, dsk::TObject* /*data*/)
{
    // One pixel is enough, as DT_CALCRECT measures the text into r and draws nothing.
    plat::PixelBuffer scratch(1, 1, 4);
    plat::Canvas c(scratch.View());
    c.Font = Font;
    plat::PixRect r{0, 0, maxWidth, 0};
    c.DrawText(hint, r, plat::DT_CALCRECT | plat::DT_LEFT | plat::DT_WORDBREAK | plat::DT_NOPREFIX);
    // The extra room matches the insets in PaintWindow. Text of 100 by 13 gives 106 by 15 here;
    // ActivateHint adds 4 to the height, and the text then has 102 by 15 inside the frame.
    return {0, 0, r.right + 6, r.bottom + 2};
}

void THintWindow::ActivateHint(const TRect& rect, const std::string& hint)
{
    SetCaption(hint);
    const int w = rect.Width(), h = rect.Height() + 4;
    int left = rect.left, top = rect.top;
    if (top + h > kScreenHeight)
        top = kScreenHeight - h;
    if (left + w > kScreenWidth)
        left = kScreenWidth - w;
    // The zero limits come last, so a hint larger than the screen keeps its top left corner in
    // view.
    left = std::max(left, 0);
    top = std::max(top, 0);
    ShowNoActivate(left, top, w, h);
    Invalidate();
}

void THintWindow::ActivateHintData(const TRect& rect, const std::string& hint, dsk::TObject* /*data*/)
{
    ActivateHint(rect, hint);
}

bool THintWindow::IsHintMsg(const GuiEvent& msg)
{
    switch (msg.kind) {
    case GuiEvent::KeyDown:
    case GuiEvent::KeyUp:
    case GuiEvent::Text:
    case GuiEvent::MouseDown:
    case GuiEvent::MouseUp:
    case GuiEvent::Leave:
        return true;
    default:
        return false;
    }
}

void THintWindow::ReleaseHandle()
{
    SetVisible(false);
    m_handle = false;
}

void THintWindow::ShowNoActivate(int left, int top, int width, int height)
{
    // The handle is just a flag here, set on showing and cleared by ReleaseHandle.
    m_handle = true;
    SetBounds(left, top, width, height);
    SetVisible(true);
}

void THintWindow::PaintWindow(plat::Canvas& screen, const plat::PixRect& /*update*/)
{
    const plat::PixRect box = ScreenRect();
    screen.PenColor = plat::clBlack;
    screen.BrushColor = Color;
    screen.Rectangle(box);
    // Inside the frame, two pixels in.
    plat::PixRect text{box.left + 3, box.top + 3, box.right - 1, box.bottom - 1};
    screen.Font = Font;
    screen.DrawText(Caption(), text, plat::DT_LEFT | plat::DT_WORDBREAK | plat::DT_NOPREFIX);
}

// --- TApplicationEvents -------------------------------------------------------------

TApplicationEvents::TApplicationEvents(TComponent* owner) : TComponent(owner)
{
    // Components stand in creation order; DoShowHint walks them from the back, so the newest is
    // asked first.
    Application().m_appEvents.push_back(this);
}

TApplicationEvents::~TApplicationEvents()
{
    if (HasApplication()) {
        auto& v = Application().m_appEvents;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
}

void TApplicationEvents::CancelDispatch()
{
    // Stops the loop in DoShowHint once the current handler returns. The flag is cleared before
    // and after that loop, so a cancel does not carry over to the next hint.
    Application().m_cancelDispatch = true;
}

// --- TApplication: hints ------------------------------------------------------------

void TApplication::SetShowHint(bool v)
{
    if (v == m_showHint)
        return;
    m_showHint = v;
    if (!v) {
        // The hint is cancelled while the window still exists, and the pointer is cleared before
        // Free so that nothing run by it finds a dying window.
        CancelHint();
        if (m_hintWindow) {
            THintWindow* w = m_hintWindow;
            m_hintWindow = nullptr;
            m_hintWindowClass = nullptr;
            w->Free();
        }
    }
}

void TApplication::HideHint()
{
    // The window is hidden but kept, so ActivateHint can use it again when the class is the same.
    if (m_hintWindow && m_hintWindow->HandleAllocated() && m_hintWindow->Visible()) {
        m_hintWindow->SetVisible(false);
        GuiEvent null;
        null.kind = GuiEvent::Null;
        m_posted.push_back(null);
    }
}

void TApplication::CancelHint()
{
    if (!m_hintControl)
        return;
    HideHint();
    m_hintControl = nullptr;
    m_hintActive = false;
    m_hintDue = 0;
}

void TApplication::HintMouseMove(TPoint p)
{
    if (!m_showHint)
        return;
    TControl* c = hint_control_of(ControlAtScreen(p));
    if (!c) {
        CancelHint();
        return;
    }
    // Before the hint shows, this rectangle is the whole control; afterwards it is the CursorRect
    // the handlers left, so one control can give different hints for its regions.
    if (c == m_hintControl && m_hintCursorRect.Contains(p))
        return;
    // CancelHint clears m_hintActive, so it is saved first: going straight from one hint to
    // another control takes the short pause, while crossing a place without hints brings back the
    // full one.
    const bool wasActive = m_hintActive;
    CancelHint();
    m_hintActive = wasActive;
    m_hintControl = c;
    // Until the hint shows, the whole control counts as where the cursor may rest.
    const plat::PixRect r = c->ScreenRect();
    m_hintCursorRect = {r.left, r.top, r.right, r.bottom};
    m_hintDue = plat::clock().now_ms() + (wasActive ? HintShortPause : HintPause);
    m_hintTimerHides = false;
}

bool TApplication::HintTimerDue() const
{
    // Zero means that no timer is running.
    return m_hintDue != 0 && plat::clock().now_ms() >= m_hintDue;
}

void TApplication::HintTimerExpired()
{
    // Cleared first, because ActivateHint may set a new time for hiding.
    m_hintDue = 0;
    if (m_hintTimerHides)
        CancelHint();
    else
        ActivateHint();
}

void TApplication::DoShowHint(std::string& hint, bool& canShow, THintInfo& info)
{
    if (OnShowHint)
        OnShowHint(hint, canShow, info);
    m_cancelDispatch = false;
    // Handlers share the same hint, canShow and info, so each sees earlier changes. If the one at
    // index 2 of three frees two components, index 1 is skipped and index 0 still runs.
    for (std::size_t i = m_appEvents.size(); i-- > 0 && !m_cancelDispatch;) {
        if (i >= m_appEvents.size())
            continue; // a handler freed others
        TApplicationEvents* e = m_appEvents[i];
        if (e->OnShowHint)
            e->OnShowHint(hint, canShow, info);
    }
    m_cancelDispatch = false;
}

void TApplication::ActivateHint()
{
    TControl* c = m_hintControl;
    // The control still has to be the one under the cursor.
    if (!c || hint_control_of(ControlAtScreen(m_mousePos)) != c) {
        CancelHint();
        return;
    }
    THintInfo info;
    info.HintControl = c;
    info.HintWindowClass = HintWindowClass;
    info.HintPos = {m_mousePos.x, m_mousePos.y + kCursorHeight};
    info.HintMaxWidth = kScreenWidth;
    info.CursorPos = c->ScreenToClient(m_mousePos);
    info.CursorRect = c->ClientRect();
    info.HintStr = c->Hint;
    bool canShow = true;
    // A control that refuses here keeps the application's handlers from being asked.
    c->HintShow(info, canShow);
    if (canShow)
        DoShowHint(info.HintStr, canShow, info);
    if (m_hintControl != c)
        return; // a handler cancelled the hint or freed the control
    // With no hint to show, m_hintControl stays set, so moves inside its rectangle do not start
    // another wait.
    m_hintActive = canShow && !info.HintStr.empty();
    if (!m_hintActive) {
        HideHint();
        return;
    }
    const THintWindowClass cls = info.HintWindowClass ? info.HintWindowClass : HintWindowClassOf<THintWindow>();
    if (m_hintWindow && m_hintWindowClass != cls) {
        THintWindow* old = m_hintWindow;
        m_hintWindow = nullptr;
        old->Free();
    }
    if (!m_hintWindow) {
        m_hintWindow = cls->create(this);
        m_hintWindowClass = cls;
    }
    const TPoint origin = c->ClientToScreen({0, 0});
    // CursorRect is in client coordinates, but HintMouseMove compares screen points. With the
    // origin at (100, 50), {0, 0, 40, 20} becomes {100, 50, 140, 70}.
    m_hintCursorRect = {origin.x + info.CursorRect.left, origin.y + info.CursorRect.top,
                        origin.x + info.CursorRect.right, origin.y + info.CursorRect.bottom};
    TRect r = m_hintWindow->CalcHintRect(info.HintMaxWidth, info.HintStr, info.HintData);
    // The measured size moves to HintPos: with the cursor at (200, 100), a 106 by 15 hint becomes
    // {200, 120, 306, 135}.
    r = {r.left + info.HintPos.x, r.top + info.HintPos.y, r.right + info.HintPos.x, r.bottom + info.HintPos.y};
    // The same timer now counts towards hiding; m_hintTimerHides tells HintTimerExpired which of
    // the two is due.
    m_hintDue = plat::clock().now_ms() + HintHidePause;
    m_hintTimerHides = true;
    m_hintWindow->ActivateHintData(r, info.HintStr, info.HintData);
}

} // namespace plat::gui
