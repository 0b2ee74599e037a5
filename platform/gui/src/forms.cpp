// Forms (showing, activation, closing, modal loops, the active control) and timers.
#include "plat/gui.hpp"

#include <algorithm>

#include "plat/clock.hpp"
#include "plat/window.hpp"

#include "gui_internal.hpp"

namespace plat::gui {

using detail::collect_tab_stops;

// --- TCustomForm ------------------------------------------------------------------

TCustomForm::TCustomForm(TComponent* owner) : TWinControl(owner)
{
    // The qualified call goes past the form's own SetVisible, so a new form starts hidden without
    // raising OnHide or telling the application.
    TControl::SetVisible(false);
    SetBounds(0, 0, kScreenWidth, kScreenHeight);
}

TCustomForm::~TCustomForm()
{
    // The application may no longer exist when a form dies, hence the null test.
    if (TApplication* app = detail::existing_app())
        app->FormGone(this);
}

void TCustomForm::AfterConstruction()
{
    if (OnCreate)
        OnCreate(this);
}

void TCustomForm::BeforeDestruction()
{
    if (OnDestroy)
        OnDestroy(this);
    TWinControl::BeforeDestruction();
}

void TCustomForm::SetVisible(bool v)
{
    if (v == Visible())
        return;
    TControl::SetVisible(v);
    if (v) {
        detail::type_ahead_form_shown();
        DoShow();
        Application().FormShown(this);
    } else {
        DoHide();
        Application().FormHidden(this);
    }
}

void TCustomForm::Show()
{
    SetVisible(true);
    // SetVisible returns early for a form that is already visible, so this call is what still
    // reports such a form as shown.
    Application().FormShown(this);
    Application().ActivateForm(this);
}

void TCustomForm::Hide()
{
    SetVisible(false);
}

void TCustomForm::DoShow()
{
    if (OnShow)
        OnShow(this);
}

void TCustomForm::DoHide()
{
    if (OnHide)
        OnHide(this);
}

void TCustomForm::Activate()
{
    m_activatedOnce = true;
    // The first tab stop is chosen before OnActivate runs, so the handler can see or replace it.
    // With FocusFirstOnActivate off, the form may start with no active control.
    if (!m_activeControl && FocusFirstOnActivate)
        SelectNext(true);
    if (OnActivate)
        OnActivate(this);
}

void TCustomForm::Deactivate()
{
    if (OnDeactivate)
        OnDeactivate(this);
}

bool TCustomForm::Active() const
{
    const TApplication* app = detail::existing_app();
    return app && app->ActiveForm() == this;
}

bool TCustomForm::CloseQuery()
{
    bool can = true;
    if (OnCloseQuery)
        OnCloseQuery(this, can);
    return can;
}

void TCustomForm::Close()
{
    // A modal form is not closed here: setting the result makes ShowModal's loop wake up and ask
    // CloseQuery and OnClose itself, so they run once.
    if (m_modal) {
        ModalResult = mrCancel;
        return;
    }
    if (!CloseQuery())
        return;
    TCloseAction action = caHide;
    if (OnClose)
        OnClose(this, action);
    if (action == caNone)
        return;
    if (Application().MainForm() == this) {
        Application().Terminate();
        return;
    }
    if (action == caFree)
        Release();
    else
        Hide();
}

// Runs a nested message loop until ModalResult leaves mrNone and both CloseQuery and OnClose
// agree. A refusal puts the result back to mrNone, otherwise the loop would ask again after every
// message. Application termination ends the loop with mrCancel and without asking.
int TCustomForm::ShowModal()
{
    TApplication& app = Application();
    ModalResult = mrNone;
    m_modal = true;
    Show();
    try {
        for (;;) {
            app.HandleMessage();
            if (app.Terminated()) {
                ModalResult = mrCancel;
                break;
            }
            if (ModalResult == mrNone)
                continue;
            if (!CloseQuery()) {
                ModalResult = mrNone;
                continue;
            }
            TCloseAction action = caHide;
            if (OnClose)
                OnClose(this, action);
            if (action == caNone) {
                ModalResult = mrNone;
                continue;
            }
            // Release hands the form to the application and does not delete it here, so Hide and
            // the return below still have a live object.
            if (action == caFree)
                Release();
            break;
        }
    } catch (...) {
        m_modal = false;
        throw;
    }
    m_modal = false;
    Hide();
    return ModalResult;
}

void TCustomForm::Release()
{
    if (m_released)
        return;
    m_released = true;
    Application().ReleaseForm(this);
}

void TCustomForm::SetActiveControl(TWinControl* c)
{
    if (c == m_activeControl)
        return;
    TWinControl* old = m_activeControl;
    // The new control is recorded before the old one gets DoExit, so the old one no longer counts
    // as focused while its exit code runs.
    m_activeControl = c;
    if (old)
        old->DoExit();
    if (c)
        c->DoEnter();
}

void TCustomForm::SelectNext(bool forward)
{
    std::vector<TWinControl*> stops;
    collect_tab_stops(this, stops);
    if (stops.empty())
        return;
    const auto it = std::find(stops.begin(), stops.end(), m_activeControl);
    const int n = static_cast<int>(stops.size());
    // Without a current stop, -1 or n makes the step land on the first or last one. With three
    // stops, forward from 2 gives 3 % 3 = 0, and backward from 0 gives (-1 % 3 + 3) % 3 = 2.
    int i = it == stops.end() ? (forward ? -1 : n) : static_cast<int>(it - stops.begin());
    i = ((forward ? i + 1 : i - 1) % n + n) % n;
    SetActiveControl(stops[static_cast<std::size_t>(i)]);
}

void TCustomForm::ControlGone(TControl* c)
{
    if (m_activeControl == c)
        m_activeControl = nullptr;
}

// --- TTimer -----------------------------------------------------------------------

TTimer::TTimer(TComponent* owner) : TComponent(owner)
{
    Application().TimerChanged(this);
    Restart();
}

TTimer::~TTimer()
{
    m_enabled = false;
    if (TApplication* app = detail::existing_app())
        app->TimerChanged(this);
}

void TTimer::SetEnabled(bool e)
{
    m_enabled = e;
    Restart();
}

void TTimer::SetInterval(std::uint32_t ms)
{
    m_interval = ms;
    Restart();
}

void TTimer::Restart()
{
    // A due time of 0 means not scheduled. At clock 1000 an interval of 250 gives 1250; an
    // interval of 0 never becomes due.
    m_due = (m_enabled && m_interval > 0) ? plat::clock().now_ms() + m_interval : 0;
}

} // namespace plat::gui
