// The application: the one instance, its forms and timers, the terminate signals, the
// exception hook, the message loop and the screen's painting.
#include "plat/gui.hpp"

#include <algorithm>
#include <csignal>

#include "plat/clock.hpp"
#include "plat/crt.hpp"
#include "plat/msgbox.hpp"

#include "gui_internal.hpp"

namespace plat::gui {

using detail::erase_value;

namespace {

// Run loops over HandleMessage, which does one piece of work through ProcessOne and, only when
// there is none, calls the idle hook, repaints the invalid area and sleeps in the backend. The
// form list is also the stacking order, back to front: a shown form moves to the end, painting
// walks forward and searches for the top form walk backward. Forms, controls and timers are held
// as plain pointers, so the notifications that one is going must arrive while its address is still
// valid.
TApplication* g_app = nullptr;
// Set in signal context and polled by ProcessOne; a volatile sig_atomic_t is a type that a handler
// may portably write.
volatile std::sig_atomic_t g_terminateSignal = 0;

void on_terminate_signal(int)
{
    g_terminateSignal = 1;
}

} // namespace

// --- TApplication -----------------------------------------------------------------

TApplication::TApplication() : TComponent(nullptr), m_backend(std::make_unique<HeadlessBackend>())
{
    detail::reset_key_presses(); // a new application starts with no key press held back
}

// The loop ends only because Free takes a component out of the list; the count is read anew on
// each pass.
TApplication::~TApplication()
{
    // Forms and components go while the application is still whole.
    while (ComponentCount() > 0)
        Components(ComponentCount() - 1)->Free();
    // Walks a copy, since FormGone erases from m_released. A form already gone is no longer in
    // m_forms, so its stale pointer is compared but not followed.
    for (TCustomForm* f : std::vector<TCustomForm*>(m_released))
        if (std::find(m_forms.begin(), m_forms.end(), f) != m_forms.end())
            f->Free();
    m_released.clear();
}

TApplication& Application()
{
    // Made on first use; a call after FreeApplication makes a new one.
    if (!g_app)
        g_app = new TApplication();
    return *g_app;
}

bool HasApplication()
{
    return g_app != nullptr;
}

void FreeApplication()
{
    if (!g_app)
        return;
    g_app->Free();
    // Cleared only after Free returns, so destructors calling Application() reach the dying
    // instance instead of creating a second one.
    g_app = nullptr;
}

void TApplication::SetBackend(std::unique_ptr<Backend> b)
{
    // Null brings back the headless backend, so m_backend is never empty. The title is sent again
    // because the new backend has not received it.
    m_backend = b ? std::move(b) : std::make_unique<HeadlessBackend>();
    m_backend->SetTitle(m_title);
}

void TApplication::SetTitle(const std::string& t)
{
    m_title = t;
    m_backend->SetTitle(t);
}

void TApplication::RegisterFormClass(const std::string& name, FormFactory factory)
{
    // Upper-cased keys make the lookup ignore case; registering a name again replaces its factory.
    m_classes[plat::to_upper(name)] = std::move(factory);
}

TCustomForm* TApplication::CreateFormByClassName(const std::string& name, TComponent* owner)
{
    const auto it = m_classes.find(plat::to_upper(name));
    if (it == m_classes.end())
        throw dsk::Exception("Class " + name + " not found");
    TCustomForm* f = it->second(owner);
    FormCreated(f);
    return f;
}

void TApplication::FormCreated(TCustomForm* f)
{
    // A new form enters at the bottom of the stack and rises when shown; one already listed keeps
    // its place.
    if (std::find(m_forms.begin(), m_forms.end(), f) == m_forms.end())
        m_forms.insert(m_forms.begin(), f);
    // The first form owned by the application becomes the main form, before AfterConstruction
    // runs.
    if (!m_mainForm && f->Owner() == this)
        m_mainForm = f;
    f->AfterConstruction();
}

void TApplication::FormGone(TCustomForm* f)
{
    erase_value(m_forms, f);
    erase_value(m_released, f);
    if (m_mainForm == f)
        m_mainForm = nullptr;
    if (m_activeForm == f) {
        // Cleared first, so ActivateForm does not call Deactivate on the form that is going.
        m_activeForm = nullptr;
        for (auto it = m_forms.rbegin(); it != m_forms.rend(); ++it)
            if ((*it)->Visible()) {
                ActivateForm(*it);
                break;
            }
    }
    ControlGone(f);
}

void TApplication::ControlGone(TControl* c)
{
    if (m_capture == c)
        m_capture = nullptr;
    if (m_hover == c)
        m_hover = nullptr;
    if (m_pressed == c)
        m_pressed = nullptr;
    if (m_hintControl == c)
        CancelHint();
    if (m_hintWindow == c) {
        m_hintWindow = nullptr;
        m_hintWindowClass = nullptr;
    }
    // Each form drops its own references too. When called from FormGone, the dying form has
    // already left m_forms.
    for (TCustomForm* f : m_forms)
        f->ControlGone(c);
}

void TApplication::FormShown(TCustomForm* f)
{
    erase_value(m_forms, f);
    m_forms.push_back(f);
}

void TApplication::FormHidden(TCustomForm* f)
{
    if (m_activeForm != f)
        return;
    f->Deactivate();
    // Deactivate has run by now; clearing the pointer keeps ActivateForm from running it a second
    // time.
    m_activeForm = nullptr;
    for (auto it = m_forms.rbegin(); it != m_forms.rend(); ++it)
        if ((*it)->Visible() && *it != f) {
            ActivateForm(*it);
            break;
        }
}

void TApplication::ActivateForm(TCustomForm* f)
{
    if (m_activeForm == f)
        return;
    TCustomForm* old = m_activeForm;
    // Switched before the two calls, so their handlers already see the new active form.
    m_activeForm = f;
    if (old)
        old->Deactivate();
    if (f)
        f->Activate();
}

// Only queues the form, so a handler can release the form it runs in. A second request is ignored,
// which prevents a double free.
void TApplication::ReleaseForm(TCustomForm* f)
{
    if (std::find(m_released.begin(), m_released.end(), f) == m_released.end())
        m_released.push_back(f);
}

void TApplication::TimerChanged(TTimer* t)
{
    erase_value(m_timers, t);
    if (t->Enabled())
        m_timers.push_back(t);
}

void TApplication::InstallTerminateSignals()
{
    struct sigaction sa {};
    sa.sa_handler = on_terminate_signal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}

void TApplication::HandleException(std::exception_ptr e)
{
    if (OnException) {
        OnException(e);
        return;
    }
    std::string text = "Unknown exception";
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& x) {
        text = x.what();
    } catch (...) {
    }
    plat::message_box(m_title, text, plat::MB_ICONERROR);
}

void TApplication::FreeReleased()
{
    while (!m_released.empty()) {
        TCustomForm* f = m_released.front();
        // Taken off the queue before Free; forms released by a destructor are freed by the same
        // loop.
        m_released.erase(m_released.begin());
        f->Free();
    }
}

// Returns 0 when no timer is due: due times 1500, 0 and 1200 give 1200.
std::uint64_t TApplication::NextTimerDue() const
{
    std::uint64_t next = 0;
    for (const TTimer* t : m_timers)
        if (t->Enabled() && t->Due() && (next == 0 || t->Due() < next))
            next = t->Due();
    return next;
}

std::uint64_t TApplication::NextDue() const
{
    std::uint64_t next = NextTimerDue();
    if (m_hintDue && (next == 0 || m_hintDue < next))
        next = m_hintDue;
    return next;
}

bool TApplication::FireTimers()
{
    const std::uint64_t now = plat::clock().now_ms();
    bool fired = false;
    // A copy, because handlers may start, stop or free timers.
    for (TTimer* t : std::vector<TTimer*>(m_timers)) {
        if (std::find(m_timers.begin(), m_timers.end(), t) == m_timers.end())
            continue; // freed by an earlier timer's handler
        if (!t->Enabled() || !t->m_due || t->m_due > now)
            continue;
        // Rearmed before the handler, so the handler's own changes to the timer win. Missed ticks
        // are dropped: with interval 100, due 1000 and now 1350, it fires once and is next due at
        // 1450.
        t->m_due = now + t->Interval();
        if (!t->OnTimer)
            continue;
        fired = true;
        try {
            t->OnTimer(t);
        } catch (...) {
            HandleException(std::current_exception());
        }
        if (m_terminated)
            break;
    }
    return fired;
}

// Does at most one step, in order of priority: terminate signal, released forms, one event (posted
// before polled), the hint timer, then timers. False means nothing was done, which lets
// HandleMessage go idle.
bool TApplication::ProcessOne()
{
    if (g_terminateSignal) {
        g_terminateSignal = 0;
        Terminate();
        return true;
    }
    if (!m_released.empty()) {
        FreeReleased();
        return true;
    }
    GuiEvent e;
    bool got = !m_posted.empty();
    const bool posted = got;
    if (got) {
        e = m_posted.front();
        m_posted.pop_front();
    } else {
        got = m_backend->Poll(e);
    }
    if (got) {
        try {
            // The hint window sees every message first; some end the hint.
            if (m_hintWindow && m_hintWindow->IsHintMsg(e))
                CancelHint();
            Dispatch(e);
        } catch (...) {
            HandleException(std::current_exception());
        }
        // Reached even if the handler threw, so the count of pending type-ahead set in PaintScreen
        // still runs down.
        if (posted)
            detail::type_ahead_handled();
        return true;
    }
    if (HintTimerDue()) {
        try {
            HintTimerExpired();
        } catch (...) {
            HandleException(std::current_exception());
        }
        return true;
    }
    return FireTimers();
}

void TApplication::ProcessMessages()
{
    while (!m_terminated && ProcessOne()) {
    }
    // Termination can stop the loop with forms still queued.
    if (!m_released.empty())
        FreeReleased();
    PaintScreen();
}

void TApplication::InvalidateScreen(const plat::PixRect& r)
{
    const plat::PixRect c = plat::Intersect(r, {0, 0, kScreenWidth, kScreenHeight});
    if (c.Empty())
        return;
    // Keeps one bounding box: {10,10,20,20} and {100,50,110,60} become {10,10,110,60}.
    m_invalid = m_invalid.Empty()
                    ? c
                    : plat::PixRect{std::min(m_invalid.left, c.left), std::min(m_invalid.top, c.top),
                                    std::max(m_invalid.right, c.right), std::max(m_invalid.bottom, c.bottom)};
}

// The clip narrows at each level, so a child cannot draw outside its parents. A control that
// throws is reported and its children are still painted.
void TApplication::PaintTree(TWinControl* w, plat::Canvas& canvas, const plat::PixRect& clip)
{
    const plat::PixRect mine = plat::Intersect(w->ScreenRect(), clip);
    if (mine.Empty() || !w->Visible())
        return;
    canvas.SetClip(mine);
    try {
        w->PaintWindow(canvas, mine);
    } catch (...) {
        HandleException(std::current_exception());
    }
    for (int i = 0; i < w->ControlCount(); ++i)
        if (auto* child = dynamic_cast<TWinControl*>(w->Controls(i)))
            PaintTree(child, canvas, mine);
}

void TApplication::PaintScreen()
{
    if (m_invalid.Empty())
        return;
    const plat::PixRect update = m_invalid;
    // Reset before painting, so areas invalidated meanwhile are kept for the next call.
    m_invalid = {};
    m_painting = true;
    // Resets the flag even when an exception leaves the function.
    struct PaintEnd {
        bool& painting;
        ~PaintEnd() { painting = false; }
    } paintEnd{m_painting};
    plat::Canvas canvas(m_screen.View());
    for (TCustomForm* f : m_forms)
        if (f->Visible())
            PaintTree(f, canvas, update);
    // The hint window lies above every form.
    if (m_hintWindow && m_hintWindow->HandleAllocated())
        PaintTree(m_hintWindow, canvas, update);
    m_backend->Present(m_screen.View(), update);
    // The screen after dropped type-ahead is drawn: what was pressed before is pending now.
    // It joins the posted events, and the keys among it are still dropped.
    if (detail::type_ahead_drawn()) {
        GuiEvent e;
        while (m_backend->Poll(e))
            m_posted.push_back(e);
        detail::type_ahead_pending(m_posted.size());
    }
}

// Returns the milliseconds until the next call is wanted, at most 100: 50 for a timer due in 50, 0
// for an overdue one. While painting it touches nothing, which prevents nested painting.
int TApplication::ServeTimersAndScreen()
{
    if (m_painting)
        return 100;
    FireTimers();
    PaintScreen();
    const std::uint64_t next = NextTimerDue();
    const std::uint64_t now = plat::clock().now_ms();
    return next == 0 ? 100 : next > now ? static_cast<int>(std::min<std::uint64_t>(next - now, 100)) : 0;
}

void TApplication::HandleMessage()
{
    if (ProcessOne())
        return;
    bool done = true;
    if (OnIdle) {
        try {
            OnIdle(done);
        } catch (...) {
            HandleException(std::current_exception());
        }
    }
    // A hook that sets done to false is called again without a repaint or sleep in between,
    // provided no other work turns up.
    if (!done || m_terminated)
        return;
    PaintScreen();
    // Sleep until an event or the next due timer (at most 100 ms, so a terminate
    // signal is seen soon).
    const std::uint64_t next = NextDue();
    const std::uint64_t now = plat::clock().now_ms();
    std::uint64_t wait = 100;
    if (next)
        wait = next > now ? std::min<std::uint64_t>(next - now, 100) : 0;
    m_backend->Wait(wait);
}

void TApplication::Run()
{
    // What showing the main form raises goes to the exception handler, as a handler's
    // would inside the loop.
    if (m_mainForm && !m_mainForm->Visible()) {
        try {
            m_mainForm->Show();
        } catch (...) {
            HandleException(std::current_exception());
        }
    }
    while (!m_terminated)
        HandleMessage();
}

// The topmost visible modal form wins even over the active form; null means no form is visible.
TCustomForm* TApplication::InputForm() const
{
    for (auto it = m_forms.rbegin(); it != m_forms.rend(); ++it)
        if ((*it)->Visible() && (*it)->IsModal())
            return *it;
    if (m_activeForm && m_activeForm->Visible())
        return m_activeForm;
    for (auto it = m_forms.rbegin(); it != m_forms.rend(); ++it)
        if ((*it)->Visible())
            return *it;
    return nullptr;
}

} // namespace plat::gui
