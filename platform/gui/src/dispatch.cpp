// Input to the controls: keys (accelerators, default and cancel buttons, tab), typed
// text, the mouse (hit testing, hover, capture, clicks) and the injections tests use.
#include "plat/gui.hpp"

#include <cctype>
#include <functional>

#include "plat/clock.hpp"
#include "plat/window.hpp"

#include "gui_internal.hpp"

namespace plat::gui {

using detail::find_descendant;

namespace {
int g_swallowedKey = 0; // see SwallowKeyPress: one key press at a time, on the loop's thread

// See DropTypeAhead, on the loop's thread: whether keys are dropped now, whether a form
// was shown since (and not yet drawn), whether the screen was drawn after it and how many
// of the events pending then are not yet handled, and the keys that went down while they
// were dropped and are not yet released.
bool g_dropping = false;
bool g_shownSinceDrop = false;
bool g_drawn = false;
std::size_t g_pendingAtDraw = 0;
std::vector<int> g_droppedHeld;
// The key that ended what came before, and when it was last pressed (or the next screen
// was ready): pressed again and again, each time within kBurstMs of the last, it still
// belongs to that end.
int g_burstKey = 0;
std::uint64_t g_burstLast = 0;
constexpr std::uint64_t kBurstMs = 600;

bool is_modifier(int vk)
{
    return vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU;
}

// Whether a key event is typed ahead (see DropTypeAhead); keeps the held keys.
bool drop_key(int vk, bool down)
{
    // A key whose press was dropped has its repeats and its release dropped too, even after
    // dropping has ended, so no control sees a release without its press.
    const auto held = std::find(g_droppedHeld.begin(), g_droppedHeld.end(), vk);
    if (held != g_droppedHeld.end()) {
        if (!down)
            g_droppedHeld.erase(held);
        return true;
    }
    if (down && vk == g_burstKey) {
        const std::uint64_t now = plat::clock().now_ms();
        // Each dropped press restarts the 600 ms. Once dropping has ended, a press 400 ms after
        // the last is still dropped, while one after 700 ms clears g_burstKey and goes through to
        // the controls.
        if (g_dropping || now - g_burstLast <= kBurstMs) {
            g_burstLast = now;
            g_droppedHeld.push_back(vk);
            return true;
        }
        g_burstKey = 0;
    }
    if (!g_dropping)
        return false;
    // A modifier's event is dropped as well, but the key is not noted as held, because
    // DispatchText ignores all text while a noted key is down.
    if (down && !is_modifier(vk))
        g_droppedHeld.push_back(vk);
    return true;
}

} // namespace

void detail::type_ahead_form_shown()
{
    if (!g_dropping)
        return;
    // The form shown must be drawn before the next screen counts as ready.
    g_shownSinceDrop = true;
    g_drawn = false;
    g_pendingAtDraw = 0;
}

bool detail::type_ahead_drawn()
{
    // True only for the first drawing after a form was shown during dropping; later drawings must
    // not restart the count.
    if (!g_dropping || !g_shownSinceDrop || g_drawn)
        return false;
    g_drawn = true;
    return true;
}

namespace {
void end_dropping()
{
    g_dropping = false;
    g_drawn = false;
    g_pendingAtDraw = 0;
    // The next screen is ready: the quick run of the ending key is measured from now.
    g_burstLast = plat::clock().now_ms();
}
} // namespace

void detail::type_ahead_pending(std::size_t count)
{
    g_pendingAtDraw = count;
    // With no events waiting there is nothing left to drop, so dropping ends at once.
    if (count == 0)
        end_dropping();
}

void detail::type_ahead_handled()
{
    // Keys pressed before the new screen was drawn are still in the queue and must be dropped.
    // With 3 events pending at the drawing, dropping ends when the third has been handled.
    if (g_dropping && g_drawn && g_pendingAtDraw > 0 && --g_pendingAtDraw == 0)
        end_dropping();
}

void detail::reset_key_presses()
{
    g_swallowedKey = 0;
    g_dropping = false;
    g_shownSinceDrop = false;
    g_drawn = false;
    g_pendingAtDraw = 0;
    g_droppedHeld.clear();
    g_burstKey = 0;
}

void TApplication::SwallowKeyPress(int vk)
{
    g_swallowedKey = vk;
}

void TApplication::EndDropTypeAhead()
{
    // Unlike end_dropping, this also forgets the ending key, so its next press counts at once.
    // g_droppedHeld is kept, so keys still down have their release dropped.
    g_dropping = false;
    g_drawn = false;
    g_pendingAtDraw = 0;
    g_burstKey = 0;
}

void TApplication::DropTypeAhead(int vk)
{
    // A modifier cannot be the ending key, so pressing it again is not held back once dropping has
    // ended.
    g_burstKey = is_modifier(vk) ? 0 : vk;
    g_burstLast = plat::clock().now_ms();
    g_dropping = true;
    // A form must be shown from now on before a drawing can end the dropping; earlier ones do not
    // count.
    g_shownSinceDrop = false;
    g_drawn = false;
    g_pendingAtDraw = 0;
}

void TApplication::Dispatch(const GuiEvent& e)
{
    switch (e.kind) {
    case GuiEvent::KeyDown:
    case GuiEvent::KeyUp:
        DispatchKey(e);
        break;
    case GuiEvent::Text:
        DispatchText(e);
        break;
    case GuiEvent::MouseDown:
    case GuiEvent::MouseUp:
    case GuiEvent::MouseMove:
        DispatchMouse(e);
        break;
    case GuiEvent::Close:
        if (m_mainForm)
            m_mainForm->Close();
        else
            Terminate();
        break;
    case GuiEvent::Leave:
        // During a capture the hover is left alone, since the captured control goes on receiving
        // the mouse.
        if (!m_capture && m_hover) {
            TControl* old = m_hover;
            // Cleared before the call, so the handler already sees the new state.
            m_hover = nullptr;
            old->MouseLeave();
        }
        CancelHint();
        break;
    case GuiEvent::Null:
        break;
    }
}

void TApplication::SetMousePos(TPoint p)
{
    m_mousePos = p;
    m_backend->WarpMouse(p.x, p.y);
}

void TApplication::DispatchKey(const GuiEvent& e)
{
    const bool down = e.kind == GuiEvent::KeyDown;
    const unsigned bit = e.key == VK_SHIFT     ? unsigned(ssShift)
                         : e.key == VK_CONTROL ? unsigned(ssCtrl)
                         : e.key == VK_MENU    ? unsigned(ssAlt)
                                               : 0u;
    // The modifier state is updated before any key is swallowed or dropped; otherwise a modifier
    // released during that time would seem to stay down.
    if (bit)
        m_shift = down ? (m_shift | bit) : (m_shift & ~bit);
    if (g_swallowedKey != 0) {
        // Repeats of the swallowed key are ignored up to and including its release. The press of
        // another key ends the swallowing early, and that press is handled normally.
        if (e.key == g_swallowedKey) {
            if (!down)
                g_swallowedKey = 0;
            return;
        }
        if (down)
            g_swallowedKey = 0;
    }
    if (drop_key(e.key, down))
        return;
    TCustomForm* form = InputForm();
    if (!form)
        return;
    // A copy that handlers may change; 0 means the key has been taken and ends the handling.
    int key = e.key;
    TWinControl* target = form->ActiveControl() ? form->ActiveControl() : form;
    // With KeyPreview the form sees the key before the active control. When the form is itself the
    // target this step is skipped, so it does not get the key twice.
    if (form->KeyPreview && target != form) {
        down ? form->KeyDown(key, m_shift) : form->KeyUp(key, m_shift);
        if (key == 0)
            return;
    }
    down ? target->KeyDown(key, m_shift) : target->KeyUp(key, m_shift);
    if (key == 0)
        return;
    // Releases stop here: buttons, dialog keys and tabbing react only to a press, and only if the
    // target does not claim the key.
    if (!down || target->WantsKey(key))
        return;
    if (key == VK_RETURN || key == VK_ESCAPE) {
        const bool wantDefault = key == VK_RETURN;
        TControl* b = find_descendant(form, [&](const TControl* c) {
            const auto* btn = dynamic_cast<const TButtonControl*>(c);
            return btn && btn->Showing() && btn->Enabled() && (wantDefault ? btn->Default : btn->Cancel);
        });
        if (b) {
            b->Click();
            return;
        }
        // Then every control of the form, in window order, until one takes it.
        std::function<bool(TWinControl*)> offer = [&](TWinControl* w) {
            for (int i = 0; i < w->ControlCount() && key != 0; ++i)
                if (auto* c = dynamic_cast<TWinControl*>(w->Controls(i)); c && c->Showing()) {
                    // A container is offered the key before its children, and the search stops as
                    // soon as one sets it to 0.
                    c->DialogKey(key, m_shift);
                    if (key != 0)
                        offer(c);
                }
            return key == 0;
        };
        offer(form);
    } else if (key == VK_TAB) {
        form->SelectNext((m_shift & ssShift) == 0);
    }
}

void TApplication::DispatchText(const GuiEvent& e)
{
    // Text events carry no key code, so text cannot be matched to its key. All of it is ignored
    // while a key is swallowed or a dropped key is still down.
    if (g_swallowedKey != 0 || g_dropping || !g_droppedHeld.empty())
        return;
    TCustomForm* form = InputForm();
    if (!form)
        return;
    for (char ch : e.text) {
        char c = ch;
        // Looked up again for each character, as an accelerator earlier in the same text may have
        // moved the focus.
        TWinControl* target = form->ActiveControl() ? form->ActiveControl() : form;
        if (form->KeyPreview && target != form) {
            form->KeyPress(c);
            if (c == 0)
                continue;
        }
        target->KeyPress(c);
        // A control that accepts typed text must set the character to 0, or it would also be tried
        // as an accelerator.
        if (c == 0)
            continue;
        // An accelerator: the control whose caption marks this character.
        const char up = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // A caption without a mark yields 0, which cannot match here because a character of 0 was
        // skipped above.
        TControl* hit = find_descendant(
            form, [&](const TControl* x) { return x->Showing() && x->Enabled() && AcceleratorOf(x->Caption()) == up; });
        if (hit) {
            if (hit->IsWindowed() && static_cast<TWinControl*>(hit)->CanFocus())
                static_cast<TWinControl*>(hit)->SetFocus();
            hit->Click();
        }
        // The click may have ended the application, in which case the rest of the text is
        // discarded.
        if (m_terminated)
            return;
    }
}

namespace {

// The control under a client point of `w`, or null; `dropped` when a control answered
// "nowhere" or is disabled.
TControl* find_in(TWinControl* w, TPoint local, bool& dropped)
{
    // Goes from the last child to the first, so the front one is found before those it covers.
    for (int i = w->ControlCount() - 1; i >= 0; --i) {
        TControl* c = w->Controls(i);
        if (!c->Visible() || !c->BoundsRect().Contains(local))
            continue;
        const TPoint cl{local.x - c->Left(), local.y - c->Top()};
        const int ht = c->HitTest(cl.x, cl.y);
        if (ht < 0)
            continue;
        // The area is blocked: the controls beneath must not get the mouse through a disabled
        // control, and the flag carries this out through the recursion.
        if (ht == 0 || !c->Enabled()) {
            dropped = true;
            return nullptr;
        }
        if (c->IsWindowed()) {
            TControl* inner = find_in(static_cast<TWinControl*>(c), cl, dropped);
            if (inner || dropped)
                return inner;
        }
        return c;
    }
    return nullptr;
}

} // namespace

TControl* TApplication::ControlAtScreen(TPoint p, TCustomForm** formOut)
{
    if (formOut)
        *formOut = nullptr;
    TCustomForm* modal = nullptr;
    // The last form in m_forms is the topmost. While a modal form is visible, only the topmost
    // such form can be hit.
    for (auto it = m_forms.rbegin(); it != m_forms.rend() && !modal; ++it)
        if ((*it)->Visible() && (*it)->IsModal())
            modal = *it;
    for (auto it = m_forms.rbegin(); it != m_forms.rend(); ++it) {
        TCustomForm* f = *it;
        if (!f->Visible() || (modal && f != modal) || !f->BoundsRect().Contains(p))
            continue;
        // Set even if no control is returned, so DispatchMouse can still activate the form when
        // the press lands on a disabled control.
        if (formOut)
            *formOut = f;
        if (!f->Enabled())
            return nullptr;
        bool dropped = false;
        TControl* c = find_in(f, {p.x - f->Left(), p.y - f->Top()}, dropped);
        if (dropped)
            return nullptr;
        return c ? c : f;
    }
    return nullptr;
}

void TApplication::DispatchMouse(const GuiEvent& e)
{
    const TPoint p{e.x, e.y};
    m_mousePos = p;
    const unsigned buttonBit = e.button == mbLeft ? ssLeft : e.button == mbRight ? ssRight : ssMiddle;
    if (e.kind == GuiEvent::MouseMove) {
        TControl* under = ControlAtScreen(p);
        // While a button is held the hover does not change; it catches up with the first move
        // after the release.
        if (!m_capture && under != m_hover) {
            TControl* old = m_hover;
            m_hover = under;
            if (old)
                old->MouseLeave();
            if (under)
                under->MouseEnter();
        }
        HintMouseMove(p);
        if (TControl* target = m_capture ? m_capture : under) {
            const TPoint cl = target->ScreenToClient(p);
            target->MouseMove(m_shift, cl.x, cl.y);
        }
        return;
    }
    if (e.kind == GuiEvent::MouseDown) {
        TCustomForm* form = nullptr;
        TControl* target = ControlAtScreen(p, &form);
        if (form && form != m_activeForm)
            ActivateForm(form);
        if (!target)
            return;
        // A press on the form's own background does not move the focus to the form.
        if (target->IsWindowed() && !dynamic_cast<TCustomForm*>(target) &&
            static_cast<TWinControl*>(target)->FocusOnMouseDown && static_cast<TWinControl*>(target)->CanFocus())
            static_cast<TWinControl*>(target)->SetFocus();
        m_shift |= buttonBit;
        // From here to the release, moves go to this control even when the mouse is outside it.
        m_capture = target;
        // Only the left button can lead to a click; other buttons clear any press remembered
        // before.
        m_pressed = e.button == mbLeft ? target : nullptr;
        const TPoint cl = target->ScreenToClient(p);
        target->MouseDown(e.button, m_shift, cl.x, cl.y);
        return;
    }
    // MouseUp
    TControl* target = m_capture ? m_capture : ControlAtScreen(p);
    // Capture and press are reset before the handlers are called, so input handled from within
    // them does not find the old capture.
    m_capture = nullptr;
    m_shift &= ~buttonBit;
    TControl* pressed = m_pressed;
    m_pressed = nullptr;
    if (!target)
        return;
    const TPoint cl = target->ScreenToClient(p);
    target->MouseUp(e.button, m_shift, cl.x, cl.y);
    // A click needs the release to be inside the same control that was pressed; dragging off
    // before letting go cancels it.
    if (e.button == mbLeft && pressed == target && target->ClientRect().Contains(cl))
        target->Click();
}

void TApplication::InjectKey(int vk, bool down)
{
    dsk::Assert(Headless() != nullptr, "TApplication.InjectKey: not headless");
    GuiEvent e;
    e.kind = down ? GuiEvent::KeyDown : GuiEvent::KeyUp;
    e.key = vk;
    // The event goes to the headless backend instead of being dispatched directly, so it has its
    // effect only when it is polled and handled.
    Headless()->Push(e);
}

void TApplication::InjectText(const std::string& text)
{
    dsk::Assert(Headless() != nullptr, "TApplication.InjectText: not headless");
    GuiEvent e;
    e.kind = GuiEvent::Text;
    e.text = text;
    Headless()->Push(e);
}

void TApplication::InjectMouse(GuiEvent::Kind kind, int x, int y, TMouseButton b)
{
    dsk::Assert(Headless() != nullptr, "TApplication.InjectMouse: not headless");
    GuiEvent e;
    e.kind = kind;
    e.x = x;
    e.y = y;
    e.button = b;
    Headless()->Push(e);
}

void TApplication::ClickControl(const TControl* c)
{
    // Aims at the centre: a control 75 by 25 is hit at 37,12 from its corner. The events pass
    // through normal hit testing, so a control lying over that point gets the click instead.
    const TPoint p = c->ClientToScreen({c->Width() / 2, c->Height() / 2});
    InjectMouse(GuiEvent::MouseDown, p.x, p.y);
    InjectMouse(GuiEvent::MouseUp, p.x, p.y);
}

} // namespace plat::gui
