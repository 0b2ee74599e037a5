// Forms over Qt Widgets: the window widget, showing (modal or not), closing, activation,
// focus moves inside a form, dialog keys, the menu bar.
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyleFactory>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "desktop/cp1252.hpp"
#include "desktop/exceptiontext.hpp"
#include "desktop/menus.hpp"
#include "desktop/quormessages.hpp"
#include "desktop/quorstack.hpp"
#include "desktop/stdctrls.hpp"
#include "desktop/utils.hpp"
#include "plat/clock.hpp"
#include "plat/msgbox.hpp"
#include "plat/spawn.hpp"
#include "qtbridge.hpp"

namespace dsk {

namespace {

// The window widget of a form.
class FormWidget : public QWidget {
public:
    FormWidget() { setAttribute(Qt::WA_DeleteOnClose, false); }

protected:
    void closeEvent(QCloseEvent* e) override
    {
        auto* f = dynamic_cast<TCustomForm*>(TControl::FromWidget(this));
        if (f && !TLayer::CloseRequested(f))
            e->ignore();
        else
            e->accept();
    }
    void resizeEvent(QResizeEvent* e) override
    {
        QWidget::resizeEvent(e);
        if (auto* f = dynamic_cast<TCustomForm*>(TControl::FromWidget(this)))
            TLayer::PlaceMenuBar(f);
    }
    void changeEvent(QEvent* e) override
    {
        if (e->type() == QEvent::ActivationChange)
            if (auto* f = dynamic_cast<TCustomForm*>(TControl::FromWidget(this)))
                TLayer::Activation(f, isActiveWindow());
        QWidget::changeEvent(e);
    }
};

} // namespace

void ActivateWindow(QWidget* w)
{
    if (QGuiApplication::platformName() != "offscreen")
        w->raise();
    w->activateWindow();
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    QApplication::setActiveWindow(w);
    QT_WARNING_POP
}

int ExecDialog(QDialog& dialog)
{
    QPointer<QWidget> over = dialog.parentWidget() ? dialog.parentWidget()->window() : QApplication::activeWindow();
    const int result = dialog.exec();
    if (over && over->isVisible())
        ActivateWindow(over);
    return result;
}

// ---------------------------------------------------------------------------------------
// Forms

TCustomForm::TCustomForm(TComponent* owner) : TWinControl(owner, new FormWidget)
{
    Widget()->setFocusPolicy(Qt::NoFocus);
    Widget()->resize(320, 240);
    ApplyFont();
    SetVisible(false);
    AllForms().push_back(this);
}

TCustomForm::~TCustomForm()
{
    // The window goes quietly: no activation or focus reaches the form from here on.
    Widget()->setProperty(kControlProperty, QVariant());
    Widget()->hide();
    if (!m_destroyed && OnDestroy) {
        m_destroyed = true;
        try {
            OnDestroy(this);
        } catch (...) {
            if (g_app)
                g_app->HandleException(std::current_exception());
        }
    }
    auto& forms = AllForms();
    forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
    if (g_app && g_app->m_mainForm == this)
        g_app->m_mainForm = nullptr;
}

void TCustomForm::BeforeDestroy()
{
    if (!m_destroyed && OnDestroy) {
        m_destroyed = true;
        OnDestroy(this);
    }
}

void TCustomForm::Created()
{
    if (OnCreate)
        OnCreate(this);
}

void TCustomForm::SetCaption(const std::string& text)
{
    m_caption = text;
    Widget()->setWindowTitle(ToQ(text));
}

void TCustomForm::SetClientSize(int width, int height)
{
    SetBounds(Left(), Top(), width, height + (m_menu ? m_menu->Bar()->sizeHint().height() : 0));
}

QWidget* TCustomForm::ClientWidget() const
{
    return m_client ? m_client : Widget();
}

void TCustomForm::SetMenu(TMainMenu* menu)
{
    if (m_menu)
        m_menu->Bar()->hide();
    m_menu = menu;
    if (menu && !m_client) {
        // The controls move into a client area below the bar.
        m_client = new QWidget(Widget());
        for (QObject* o : Widget()->children())
            if (auto* w = qobject_cast<QWidget*>(o); w && w != m_client && !w->isWindow())
                if (TControl::FromWidget(w)) {
                    const QRect g = w->geometry();
                    const bool shown = !w->isHidden();
                    w->setParent(m_client);
                    w->setGeometry(g);
                    w->setVisible(shown);
                }
        m_client->show();
    }
    if (menu) {
        menu->Bar()->setParent(Widget());
        menu->Bar()->show();
    }
    PlaceMenuBar();
}

void TCustomForm::PlaceMenuBar()
{
    if (!m_client)
        return;
    const int bar = m_menu ? m_menu->Bar()->sizeHint().height() : 0;
    if (m_menu)
        m_menu->Bar()->setGeometry(0, 0, Widget()->width(), bar);
    m_client->setGeometry(0, bar, Widget()->width(), std::max(0, Widget()->height() - bar));
}

void TLayer::ForgetMenu(TCustomForm* f, const TMainMenu* m)
{
    if (f->m_menu == m) {
        f->m_menu = nullptr;
        f->PlaceMenuBar();
    }
}

void TCustomForm::SetBounds(int left, int top, int width, int height)
{
    // A dialog or single border keeps its size against the user, not against the program.
    const bool fixed = m_borderStyle == bsDialog || m_borderStyle == bsSingle;
    Widget()->setMinimumSize(0, 0);
    Widget()->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    TWinControl::SetBounds(left, top, width, height);
    if (fixed)
        Widget()->setFixedSize(Widget()->size());
}

void TCustomForm::SetBorderStyle(TBorderStyle s)
{
    m_borderStyle = s;
    Qt::WindowFlags f = Qt::Window;
    if (s == bsDialog)
        f = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    else if (s == bsNone)
        f = Qt::Window | Qt::FramelessWindowHint;
    const bool shown = Widget()->isVisible();
    Widget()->setWindowFlags(f);
    SetBounds(Left(), Top(), Width(), Height());
    if (shown)
        Widget()->show();
}

void TCustomForm::SetVisible(bool v)
{
    if (v == Widget()->isVisible()) {
        TControl::SetVisible(v);
        return;
    }
    TControl::SetVisible(v);
    if (v) {
        DoShow();
        // The window's first focus, given before Qt picks one from its own chain.
        if (TWinControl* first = FirstFocus())
            first->FocusWidget()->setFocus(Qt::ActiveWindowFocusReason);
        if (Position == poScreenCenter) {
            const QRect s = QApplication::primaryScreen()->geometry();
            // Its inside centred: a window's place is that of its inside (Left, Top).
            Widget()->setGeometry(s.x() + (s.width() - Width()) / 2, s.y() + (s.height() - Height()) / 2, Width(),
                                  Height());
        }
        Widget()->show();
        WindowShown();
        Activate();
    } else {
        Widget()->hide();
        WindowHidden();
    }
}

void TCustomForm::DoShow()
{
    if (OnShow)
        OnShow(this);
}

void TCustomForm::KeyDown(int& key, unsigned shift)
{
    if (OnKeyDown)
        OnKeyDown(this, key, shift);
}

void TCustomForm::WindowShown()
{
    Transcribe("show " + std::string(ClassName()) + " \"" + Cp1252ToUtf8(Caption()) + "\"");
}

void TCustomForm::WindowHidden()
{
    Transcribe("close " + std::string(ClassName()));
    if (OnHide)
        OnHide(this);
    // Another shown form takes the input.
    for (auto it = AllForms().rbegin(); it != AllForms().rend(); ++it)
        if (*it != this && (*it)->Widget()->isVisible()) {
            (*it)->Activate();
            break;
        }
}

void TCustomForm::Activate()
{
    if (!Widget()->isVisible())
        return;
    ActivateWindow(Widget());
    UpdateDefaultButton();
}

TWinControl* TCustomForm::FirstFocus() const
{
    auto focusable = [this](const TWinControl* c) {
        if (!c || !c->TabStop())
            return false;
        for (const TControl* p = c; p && p != this; p = p->Parent())
            if (!p->Visible() || !p->Enabled())
                return false;
        return c->Widget()->isVisibleTo(Widget());
    };
    if (focusable(m_activeControl))
        return m_activeControl;
    for (TWinControl* c : TabList())
        if (focusable(c))
            return c;
    return nullptr;
}

bool TCustomForm::Active() const
{
    return Widget()->isActiveWindow();
}

void TCustomForm::SetActiveControl(TWinControl* c)
{
    m_activeControl = c;
    if (c && Widget()->isVisible() && c->CanFocus())
        c->SetFocus();
}

void TCustomForm::SelectNext(TWinControl* from, bool forward)
{
    std::vector<TWinControl*> list;
    for (TWinControl* c : TabList())
        if ((c->TabStop() && c->CanFocus()) || c == from)
            list.push_back(c);
    if (list.empty())
        return;
    auto it = std::find(list.begin(), list.end(), from);
    std::size_t i = it == list.end() ? (forward ? list.size() - 1 : 0) : static_cast<std::size_t>(it - list.begin());
    for (std::size_t n = 0; n < list.size(); ++n) {
        i = forward ? (i + 1) % list.size() : (i + list.size() - 1) % list.size();
        if (list[i] != from) {
            list[i]->SetFocus();
            return;
        }
    }
}

void TCustomForm::FocusMoved(TWinControl* to, bool byMouse)
{
    if (m_inExit || !to || to == m_current)
        return;
    TWinControl* from = m_current;
    if (from) {
        m_inExit = true;
        try {
            from->DoExit();
        } catch (...) {
            // The focus stays where it was, and the error is shown.
            from->FocusWidget()->setFocus(Qt::OtherFocusReason);
            m_inExit = false;
            Application().HandleException(std::current_exception());
            return;
        }
        m_inExit = false;
        // The exit handler put the focus back: the move did not happen.
        if (from->Focused())
            return;
    }
    m_current = to;
    m_activeControl = to;
    UpdateDefaultButton();
    m_focusByMouse = byMouse;
    Application().Guard([&] { to->DoEnter(); });
    m_focusByMouse = false;
}

TButton* TCustomForm::ActiveDefaultButton() const
{
    if (auto* b = dynamic_cast<TButton*>(m_current); b && b->Showing())
        return b;
    std::vector<TControl*> stack{const_cast<TCustomForm*>(this)};
    while (!stack.empty()) {
        TControl* c = stack.back();
        stack.pop_back();
        if (auto* b = dynamic_cast<TButton*>(c); b && b->Default() && b->Showing() && b->Enabled())
            return b;
        if (auto* w = dynamic_cast<TWinControl*>(c))
            for (int i = w->ControlCount() - 1; i >= 0; --i)
                stack.push_back(w->Control(i));
    }
    return nullptr;
}

void TCustomForm::UpdateDefaultButton()
{
    TButton* b = ActiveDefaultButton();
    if (b == m_enterButton)
        return;
    if (m_enterButton)
        m_enterButton->SetActiveDefault(false);
    m_enterButton = b;
    if (b)
        b->SetActiveDefault(true);
}

bool TCustomForm::DialogKey(int key, unsigned shift)
{
    if (shift & (ssAlt | ssCtrl))
        return false;
    if (key == VK_RETURN) {
        TButton* b = ActiveDefaultButton();
        if (b && b->Enabled()) {
            b->Click();
            return true;
        }
    }
    if (key == VK_ESCAPE) {
        std::vector<TControl*> stack{this};
        while (!stack.empty()) {
            TControl* c = stack.back();
            stack.pop_back();
            if (auto* b = dynamic_cast<TButton*>(c); b && b->Cancel && b->Showing() && b->Enabled()) {
                b->Click();
                return true;
            }
            if (auto* w = dynamic_cast<TWinControl*>(c))
                for (int i = w->ControlCount() - 1; i >= 0; --i)
                    stack.push_back(w->Control(i));
        }
    }
    if (key != VK_RETURN && key != VK_ESCAPE)
        return false;
    // No button took it: the other controls may (a speed button's Default and Cancel).
    std::vector<TControl*> stack{this};
    while (!stack.empty()) {
        TControl* c = stack.back();
        stack.pop_back();
        if (c != this && TLayer::DialogKey(c, key, shift))
            return true;
        if (auto* w = dynamic_cast<TWinControl*>(c))
            for (int i = w->ControlCount() - 1; i >= 0; --i)
                stack.push_back(w->Control(i));
    }
    return false;
}

bool TCustomForm::CloseRequested()
{
    // A modal form closed by its frame ends as Close ends it: its modal loop asks
    // OnCloseQuery and OnClose with the result Cancel and hides it when they agree.
    if (m_modal) {
        Application().Guard([&] { FrameClose(); });
        return false;
    }
    bool canClose = true;
    if (OnCloseQuery)
        OnCloseQuery(this, canClose);
    if (!canClose)
        return false;
    TCloseAction action = caHide;
    if (OnClose)
        OnClose(this, action);
    if (action == caNone)
        return false;
    SetVisible(false);
    if (g_app && g_app->m_mainForm == this)
        g_app->Terminate();
    return true;
}

void TCustomForm::FrameClose()
{
    Close();
}

void TCustomForm::Close()
{
    if (m_modal) {
        m_modalResult = mrCancel;
        return;
    }
    Application().Guard([&] { CloseRequested(); });
}

int TCustomForm::ShowModal()
{
    m_modal = true;
    m_modalResult = mrNone;
    Widget()->setWindowModality(Qt::ApplicationModal);
    SetVisible(true);
    TApplication& app = Application();
    ++app.m_loopDepth;
    for (;;) {
        if (m_modalResult != mrNone) {
            bool canClose = true;
            app.Guard([&] {
                if (OnCloseQuery)
                    OnCloseQuery(this, canClose);
            });
            if (canClose) {
                TCloseAction action = caHide;
                app.Guard([&] {
                    if (OnClose)
                        OnClose(this, action);
                });
                if (action != caNone)
                    break;
            }
            m_modalResult = mrNone;
        }
        if (app.Terminated()) {
            m_modalResult = mrCancel;
            break;
        }
        if (!Widget()->isVisible() && m_modalResult == mrNone)
            m_modalResult = mrCancel;
        app.ProcessMessages();
        if (m_modalResult == mrNone && !g_scriptActive && !app.Terminated())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    --app.m_loopDepth;
    const int result = m_modalResult;
    m_modal = false;
    SetVisible(false);
    Widget()->setWindowModality(Qt::NonModal);
    return result;
}

void TLayer::FocusIn(QWidget* w, Qt::FocusReason reason)
{
    // The form's own record of the control that was entered tells a return after a
    // deactivation (or a popup) from a move, whatever Qt's reason.
    TControl* c = ControlOf(w);
    auto* wc = dynamic_cast<TWinControl*>(c);
    while (c && !wc) {
        c = c->Parent();
        wc = dynamic_cast<TWinControl*>(c);
    }
    if (!wc || dynamic_cast<TCustomForm*>(wc))
        return;
    if (TCustomForm* f = wc->Form())
        f->FocusMoved(wc, reason == Qt::MouseFocusReason);
}

bool TLayer::KeyPress(QWidget* w, int qtKey, Qt::KeyboardModifiers mods, const QString& text)
{
    TControl* c = ControlOf(w);
    auto* ctl = dynamic_cast<TWinControl*>(c);
    TCustomForm* form = c ? c->Form() : nullptr;
    if (!form)
        return false;
    if (ctl == form)
        ctl = nullptr;
    int key = VirtualKey(qtKey);
    const unsigned shift = ShiftOf(mods);
    if (key == 0)
        return CharPress(ctl, text);
    bool consumed = false;
    Application().Guard([&] {
        if (DispatchMenuShortCut(form, ctl ? static_cast<TControl*>(ctl) : c, key, shift)) {
            consumed = true;
            return;
        }
        if (form->KeyPreview) {
            form->KeyDown(key, shift);
            if (key == 0) {
                consumed = true;
                return;
            }
        }
        if (key == VK_F1 && shift == 0) {
            // The help of the nearest control, parent or form that has one.
            for (TControl* x = ctl ? static_cast<TControl*>(ctl) : form; x; x = x->Parent())
                if (x->HelpContext != 0) {
                    Application().HelpContext(x->HelpContext);
                    consumed = true;
                    return;
                }
        }
        const bool wants = ctl && ctl->WantsKey(key, shift);
        if (!wants) {
            if (key == VK_TAB && !(shift & (ssCtrl | ssAlt))) {
                form->SelectNext(ctl, !(shift & ssShift));
                consumed = true;
                return;
            }
            if ((key == VK_RETURN || key == VK_ESCAPE) && form->DialogKey(key, shift)) {
                consumed = true;
                return;
            }
            if ((shift & ssAlt) && ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))) {
                std::vector<TControl*> stack{form};
                while (!stack.empty()) {
                    TControl* x = stack.back();
                    stack.pop_back();
                    if (auto* l = dynamic_cast<TLabel*>(x); l && l->Showing() && l->Accelerator() == key &&
                                                            l->FocusControl && l->FocusControl->CanFocus()) {
                        l->FocusControl->SetFocus();
                        consumed = true;
                        return;
                    }
                    if (x != form && x->DialogChar(key)) {
                        consumed = true;
                        return;
                    }
                    if (auto* p = dynamic_cast<TWinControl*>(x))
                        for (int i = 0; i < p->ControlCount(); ++i)
                            stack.push_back(p->Control(i));
                }
            }
        }
        if (ctl) {
            ctl->KeyDown(key, shift);
            if (key == 0)
                consumed = true;
        }
    });
    return consumed || CharPress(ctl, text);
}

bool TLayer::CharPress(TWinControl* ctl, const QString& text)
{
    // KeyPress sees a typed character; 0 drops it, another character replaces it.
    static bool replacing = false;
    if (!ctl || text.size() != 1 || !text[0].isPrint() || replacing)
        return false;
    const std::string typed = FromQ(text);
    char ch = typed.empty() ? '?' : typed[0];
    const char before = ch;
    bool consumed = false;
    Application().Guard([&] {
        ctl->KeyPress(ch);
        if (ch == before)
            return;
        consumed = true;
        if (ch != 0) {
            replacing = true;
            SendText(std::string(1, ch));
            replacing = false;
        }
    });
    return consumed;
}

void TLayer::Activation(TCustomForm* f, bool active)
{
    TApplication& app = Application();
    app.Guard([&] {
        if (active) {
            if (f->OnActivate)
                f->OnActivate(f);
            if (app.OnActivate)
                app.OnActivate(&app);
        } else {
            if (f->OnDeactivate)
                f->OnDeactivate(f);
            if (app.OnDeactivate && !QApplication::activeWindow())
                app.OnDeactivate(&app);
        }
    });
}

} // namespace dsk
