// Application, components, controls, forms, timers and the screen over Qt Widgets.
#include <QCloseEvent>
#include <QFileDialog>
#include <QFocusEvent>
#include <QKeyEvent>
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
#include "desktop/quormessages.hpp"
#include "desktop/quorstack.hpp"
#include "desktop/stdctrls.hpp"
#include "desktop/utils.hpp"
#include "plat/clock.hpp"
#include "plat/msgbox.hpp"
#include "plat/spawn.hpp"
#include "qtbridge.hpp"

namespace dsk {

std::function<void()> g_scriptStep;
bool g_scriptActive = false;
std::function<void(const std::string&)> g_scriptFail;

namespace {

const char* const kControlProperty = "dskControl";
TApplication* g_app = nullptr;
std::function<void()> g_beep;
std::function<void(const std::string&)> g_transcript;
std::optional<std::string> g_boxAnswer;
bool g_fileAnswerSet = false;
std::optional<std::string> g_fileAnswer;
int g_ppi = 0;
TCursor g_cursor = crDefault;

bool SameText(const std::string& a, const std::string& b)
{
    return AnsiUpperCase(a) == AnsiUpperCase(b);
}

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
    void changeEvent(QEvent* e) override
    {
        if (e->type() == QEvent::ActivationChange)
            if (auto* f = dynamic_cast<TCustomForm*>(TControl::FromWidget(this)))
                TLayer::Activation(f, isActiveWindow());
        QWidget::changeEvent(e);
    }
};

// Focus moves, keys and resizes of every widget pass here first.
class LayerFilter : public QObject {
public:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (!o->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(o);
        switch (e->type()) {
        case QEvent::FocusIn:
            if (!w->isWindow())
                TLayer::FocusIn(w, static_cast<QFocusEvent*>(e)->reason());
            return false;
        case QEvent::KeyPress: {
            if (w != QApplication::focusWidget() && !(QApplication::focusWidget() == nullptr && w->isWindow()))
                return false;
            auto* k = static_cast<QKeyEvent*>(e);
            return TLayer::KeyPress(w, k->key(), k->modifiers(), k->text());
        }
        case QEvent::Resize:
            if (TControl* c = TControl::FromWidget(w)) {
                // The widget lays itself out first (a scroll area sizes its viewport), then
                // the control sees the new size.
                o->event(e);
                Application().Guard([&] { TLayer::Resized(c); });
                return true;
            }
            return false;
        default:
            return false;
        }
    }
};

LayerFilter* g_filter = nullptr;

int ShowBox(const std::string& caption, const std::string& text, unsigned flags)
{
    const std::vector<plat::MessageBoxButton> buttons = plat::message_box_buttons(flags);
    const std::size_t def = plat::message_box_default(flags);
    std::string labels;
    for (const auto& b : buttons)
        labels += (labels.empty() ? "" : "|") + std::string(b.label);
    int result = buttons[def].result;
    std::string answer = buttons[def].label;
    std::string wanted;
    if (TakeBoxAnswer(wanted)) {
        const auto it =
            std::find_if(buttons.begin(), buttons.end(), [&](const auto& b) { return SameText(b.label, wanted); });
        Transcribe("box \"" + caption + "\" \"" + text + "\" [" + labels + "] " +
                   (it == buttons.end() ? "?" : it->label));
        if (it == buttons.end()) {
            if (g_scriptFail)
                g_scriptFail("the box \"" + text + "\" has no button " + wanted);
            return result;
        }
        return it->result;
    }
    if (!g_scriptActive && !plat::headless()) {
        QMessageBox box;
        box.setWindowTitle(QString::fromStdString(caption));
        box.setText(QString::fromStdString(text));
        switch (flags & 0xF0) {
        case plat::MB_ICONERROR:
            box.setIcon(QMessageBox::Critical);
            break;
        case plat::MB_ICONQUESTION:
            box.setIcon(QMessageBox::Question);
            break;
        case plat::MB_ICONWARNING:
            box.setIcon(QMessageBox::Warning);
            break;
        case plat::MB_ICONINFORMATION:
            box.setIcon(QMessageBox::Information);
            break;
        default:
            break;
        }
        std::vector<QPushButton*> qb;
        for (const auto& b : buttons)
            qb.push_back(box.addButton(QString::fromStdString(b.label), QMessageBox::AcceptRole));
        box.setDefaultButton(qb[def]);
        box.exec();
        for (std::size_t i = 0; i < qb.size(); ++i)
            if (box.clickedButton() == qb[i]) {
                result = buttons[i].result;
                answer = buttons[i].label;
            }
    }
    Transcribe("box \"" + caption + "\" \"" + text + "\" [" + labels + "] " + answer);
    return result;
}

TCursor GetCursorQt()
{
    return g_cursor;
}

void SetCursorQt(TCursor c)
{
    g_cursor = c;
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    if (c == crHourGlass)
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

const TScreenCursorBackend kCursorBackend{&GetCursorQt, &SetCursorQt};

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

} // namespace

bool TakeBoxAnswer(std::string& label)
{
    if (!g_boxAnswer)
        return false;
    label = *g_boxAnswer;
    g_boxAnswer.reset();
    return true;
}

bool TakeFileAnswer(std::optional<std::string>& answer)
{
    if (!g_fileAnswerSet)
        return false;
    answer = g_fileAnswer;
    g_fileAnswerSet = false;
    return true;
}

void SetNextBoxAnswer(const std::string& label)
{
    g_boxAnswer = label;
}

void SetNextFileAnswer(std::optional<std::string> answer)
{
    g_fileAnswerSet = true;
    g_fileAnswer = std::move(answer);
}

void Beep()
{
    if (g_beep)
        g_beep();
    else if (QApplication::instance())
        QApplication::beep();
}

void SetBeepRecorder(std::function<void()> recorder)
{
    g_beep = std::move(recorder);
}

void SetTranscript(std::function<void(const std::string&)> sink)
{
    g_transcript = std::move(sink);
}

void Transcribe(const std::string& line)
{
    if (g_transcript)
        g_transcript(line);
}

std::vector<TCustomForm*>& AllForms()
{
    static std::vector<TCustomForm*> forms;
    return forms;
}

// ---------------------------------------------------------------------------------------
// Components

TComponent::TComponent(TComponent* owner) : m_owner(owner)
{
    if (owner)
        owner->m_components.push_back(this);
}

TComponent::~TComponent()
{
    DestroyComponents();
    if (m_owner) {
        auto& list = m_owner->m_components;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

void TComponent::DestroyComponents()
{
    while (!m_components.empty())
        delete m_components.back(); // takes itself out of the list
}

void TComponent::SetName(const std::string& name)
{
    m_name = name;
}

TComponent* TComponent::FindComponent(const std::string& name) const
{
    for (TComponent* c : m_components)
        if (SameText(c->Name(), name))
            return c;
    for (TComponent* c : m_components)
        if (TComponent* found = c->FindComponent(name))
            return found;
    return nullptr;
}

void TComponent::EndLoading()
{
    m_loading = false;
    Loaded();
}

// ---------------------------------------------------------------------------------------
// Controls

TControl::TControl(TComponent* owner, QWidget* widget) : TComponent(owner), m_widget(widget)
{
    m_widget->setProperty(kControlProperty, QVariant::fromValue(reinterpret_cast<qulonglong>(this)));
    m_font.name = "MS Sans Serif";
    m_font.height = std::lround(8.0 * Screen().PixelsPerInch() / 72.0);
}

TControl::~TControl()
{
    // Owned components first, while the widget tree still stands.
    DestroyComponents();
    ForgetMouseControl(this);
    for (TCustomForm* f : AllForms()) {
        if (f->m_activeControl == this)
            f->m_activeControl = nullptr;
        if (f->m_current == this)
            f->m_current = nullptr;
        if (static_cast<TControl*>(f->m_enterButton) == this)
            f->m_enterButton = nullptr;
    }
    if (m_parent) {
        auto& list = m_parent->m_controls;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        auto& tabs = m_parent->m_tabs;
        tabs.erase(std::remove(tabs.begin(), tabs.end(), static_cast<TControl*>(this)), tabs.end());
    }
    m_widget->setProperty(kControlProperty, QVariant());
    // No signal of the widget reaches the control while it goes.
    QObject::disconnect(m_widget, nullptr, nullptr, nullptr);
    delete m_widget;
}

TWinControl::~TWinControl()
{
    DestroyComponents();
    // Children owned elsewhere leave this widget before it goes.
    for (TControl* c : std::vector<TControl*>(m_controls)) {
        c->m_widget->hide();
        c->m_widget->setParent(nullptr);
        c->m_parent = nullptr;
    }
    m_controls.clear();
    m_tabs.clear();
}

TControl* TControl::FromWidget(const QWidget* w)
{
    if (!w)
        return nullptr;
    const QVariant v = w->property(kControlProperty);
    if (!v.isValid())
        return nullptr;
    return reinterpret_cast<TControl*>(v.toULongLong());
}

void TControl::SetName(const std::string& name)
{
    TComponent::SetName(name);
    m_widget->setObjectName(QString::fromStdString(name));
}

void TControl::SetParent(TWinControl* parent)
{
    if (parent == m_parent)
        return;
    auto* self = dynamic_cast<TWinControl*>(this);
    if (m_parent) {
        auto& list = m_parent->m_controls;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        if (self) {
            auto& tabs = m_parent->m_tabs;
            tabs.erase(std::remove(tabs.begin(), tabs.end(), self), tabs.end());
        }
    }
    m_parent = parent;
    if (parent) {
        parent->m_controls.push_back(this);
        if (self)
            parent->m_tabs.push_back(self);
        const QRect g = m_widget->geometry();
        m_widget->setParent(parent->ClientWidget());
        m_widget->setGeometry(g);
        m_widget->setVisible(m_visible);
        // Graphic controls lie below the windowed ones of the same parent.
        if (!self)
            m_widget->lower();
    } else {
        m_widget->hide();
        m_widget->setParent(nullptr);
    }
}

TCustomForm* TControl::Form() const
{
    const TControl* c = this;
    while (c->m_parent)
        c = c->m_parent;
    return const_cast<TCustomForm*>(dynamic_cast<const TCustomForm*>(c));
}

int TControl::Left() const
{
    return m_widget->x();
}
int TControl::Top() const
{
    return m_widget->y();
}
int TControl::Width() const
{
    return m_widget->width();
}
int TControl::Height() const
{
    return m_widget->height();
}
int TControl::ClientWidth() const
{
    return m_widget->width();
}
int TControl::ClientHeight() const
{
    return m_widget->height();
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    m_widget->setGeometry(left, top, std::max(width, 0), std::max(height, 0));
}

void TControl::Show()
{
    SetVisible(true);
    if (m_parent)
        m_parent->ShowChild(this);
}

void TControl::SetVisible(bool v)
{
    m_visible = v;
    if (m_parent)
        m_widget->setVisible(v);
}

bool TControl::Showing() const
{
    if (!m_visible)
        return false;
    if (m_parent)
        return m_parent->Showing();
    return dynamic_cast<const TCustomForm*>(this) != nullptr && m_widget->isVisible();
}

void TControl::SetEnabled(bool v)
{
    if (m_enabled == v)
        return;
    m_enabled = v;
    m_widget->setEnabled(v);
    EnabledChanged();
    Invalidate();
}

void TControl::SetHint(const std::string& hint)
{
    TComponent::SetHint(hint);
    m_widget->setToolTip(ToQ(hint));
}

void TControl::SetCaption(const std::string& text)
{
    if (m_caption == text)
        return;
    m_caption = text;
    TextChanged();
    Invalidate();
}

void TControl::SetColor(plat::TColor c)
{
    m_color = c;
    Invalidate();
}

void TControl::SetFont(const plat::FontSpec& f)
{
    m_font = f;
    ApplyFont();
    Invalidate();
    FontChanged();
}

void TControl::ApplyFont()
{
    QFont f = QApplication::font();
    f.setPixelSize(m_font.height);
    f.setBold((m_font.style & plat::fsBold) != 0);
    f.setItalic((m_font.style & plat::fsItalic) != 0);
    f.setUnderline((m_font.style & plat::fsUnderline) != 0);
    m_widget->setFont(f);
}

void TControl::Invalidate()
{
    m_widget->update();
}

void TControl::Repaint()
{
    m_widget->repaint();
}

TGrab TControl::Grab() const
{
    return GrabOf(m_widget->grab().toImage());
}

void TControl::Click()
{
    if (OnClick)
        OnClick(this);
}

void TControl::DblClick()
{
    if (OnDblClick)
        OnDblClick(this);
}

TGraphicControl::TGraphicControl(TComponent* owner) : TControl(owner, new PaintWidget(false))
{
}

plat::PixelBuffer TGraphicControl::PaintToBuffer()
{
    plat::PixelBuffer buffer(std::max(Width(), 1), std::max(Height(), 1), 4);
    plat::Canvas canvas(buffer.View());
    canvas.Font = Font();
    Paint(canvas);
    return buffer;
}

TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner, new PaintWidget(true))
{
}

plat::PixelBuffer TCustomControl::PaintToBuffer()
{
    plat::PixelBuffer buffer(std::max(Width(), 1), std::max(Height(), 1), 4);
    plat::Canvas canvas(buffer.View());
    canvas.Font = Font();
    canvas.BrushColor = Color();
    canvas.FillRect({0, 0, Width(), Height()});
    Paint(canvas);
    return buffer;
}

// ---------------------------------------------------------------------------------------
// Windowed controls

TWinControl::TWinControl(TComponent* owner, QWidget* widget) : TControl(owner, widget)
{
    widget->setFocusPolicy(Qt::StrongFocus);
}

int TWinControl::TabOrder() const
{
    if (!Parent())
        return -1;
    const auto& tabs = Parent()->m_tabs;
    return static_cast<int>(std::find(tabs.begin(), tabs.end(), this) - tabs.begin());
}

void TWinControl::SetTabOrder(int order)
{
    if (!Parent())
        return;
    auto& tabs = Parent()->m_tabs;
    tabs.erase(std::remove(tabs.begin(), tabs.end(), this), tabs.end());
    order = std::clamp(order, 0, static_cast<int>(tabs.size()));
    tabs.insert(tabs.begin() + order, this);
}

void TWinControl::SetTabStop(bool v)
{
    m_tabStop = v;
}

bool TWinControl::CanFocus() const
{
    for (const TControl* c = this; c; c = c->Parent())
        if (!c->Visible() || !c->Enabled())
            return false;
    const TCustomForm* f = Form();
    return f && f->Widget()->isVisible() && Widget()->isVisible();
}

bool TWinControl::Focused() const
{
    return FocusWidget()->hasFocus();
}

void TWinControl::ShowChild(TControl* child)
{
    (void)child;
    if (Parent())
        Parent()->ShowChild(this);
}

void TWinControl::SetFocus()
{
    if (Parent())
        Parent()->ShowChild(this);
    TCustomForm* f = Form();
    if (f && !f->Widget()->isVisible()) {
        f->SetActiveControl(this);
        return;
    }
    FocusWidget()->setFocus(Qt::OtherFocusReason);
}

std::vector<TWinControl*> TWinControl::TabList() const
{
    std::vector<TWinControl*> out;
    for (TWinControl* c : m_tabs) {
        out.push_back(c);
        const std::vector<TWinControl*> sub = c->TabList();
        out.insert(out.end(), sub.begin(), sub.end());
    }
    return out;
}

void TWinControl::Change()
{
    if (OnChange)
        OnChange(this);
}

void TWinControl::DoEnter()
{
    if (OnEnter)
        OnEnter(this);
}

void TWinControl::DoExit()
{
    if (OnExit)
        OnExit(this);
}

void TWinControl::KeyDown(int& key, unsigned shift)
{
    if (OnKeyDown)
        OnKeyDown(this, key, shift);
}

void TWinControl::KeyPress(char& key)
{
    if (OnKeyPress)
        OnKeyPress(this, key);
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
    SetBounds(Left(), Top(), width, height);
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
            Widget()->move(s.x() + (s.width() - Width()) / 2, s.y() + (s.height() - Height()) / 2);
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
    if (m_modal) {
        if (m_modalResult == mrNone)
            m_modalResult = mrCancel;
        return true;
    }
    SetVisible(false);
    if (g_app && g_app->m_mainForm == this)
        g_app->Terminate();
    return true;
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

// ---------------------------------------------------------------------------------------
// Timers

TTimer::TTimer(TComponent* owner) : TComponent(owner)
{
    Application().m_timers.push_back(this);
    Restart();
}

TTimer::~TTimer()
{
    if (g_app) {
        auto& list = g_app->m_timers;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

void TTimer::Restart()
{
    m_due = plat::clock().now_ms() + m_interval;
}

void TTimer::SetInterval(unsigned ms)
{
    if (ms == m_interval)
        return;
    m_interval = ms;
    Restart();
}

void TTimer::SetEnabled(bool v)
{
    if (v == m_enabled)
        return;
    m_enabled = v;
    if (v)
        Restart();
}

void TApplication::RunTimers()
{
    const std::uint64_t now = plat::clock().now_ms();
    for (TTimer* t : std::vector<TTimer*>(m_timers)) {
        if (std::find(m_timers.begin(), m_timers.end(), t) == m_timers.end())
            continue; // freed by an earlier timer
        if (!t->m_enabled || t->m_interval == 0 || now < t->m_due)
            continue;
        t->m_due = now + t->m_interval;
        Guard([&] {
            if (t->OnTimer)
                t->OnTimer(t);
        });
    }
}

// ---------------------------------------------------------------------------------------
// Screen and application

TScreen& Screen()
{
    static TScreen screen;
    return screen;
}

void SetPixelsPerInchForTests(int ppi)
{
    g_ppi = ppi;
}

int TScreen::PixelsPerInch() const
{
    if (g_ppi > 0)
        return g_ppi;
    if (QApplication::instance() && QApplication::primaryScreen())
        return static_cast<int>(std::lround(QApplication::primaryScreen()->logicalDotsPerInch()));
    return 96;
}

int TScreen::Width() const
{
    return QApplication::primaryScreen() ? QApplication::primaryScreen()->geometry().width() : 0;
}

int TScreen::Height() const
{
    return QApplication::primaryScreen() ? QApplication::primaryScreen()->geometry().height() : 0;
}

std::int16_t TScreen::Cursor() const
{
    return GetScreenCursor();
}

void TScreen::SetCursor(std::int16_t cursor)
{
    SetScreenCursor(cursor);
}

TCustomForm* TScreen::ActiveForm() const
{
    return dynamic_cast<TCustomForm*>(TControl::FromWidget(QApplication::activeWindow()));
}

std::vector<TCustomForm*> TScreen::Forms() const
{
    return AllForms();
}

TCustomForm* InputForm()
{
    for (auto it = AllForms().rbegin(); it != AllForms().rend(); ++it)
        if ((*it)->Modal() && (*it)->Widget()->isVisible())
            return *it;
    if (TCustomForm* f = Screen().ActiveForm())
        return f;
    for (auto it = AllForms().rbegin(); it != AllForms().rend(); ++it)
        if ((*it)->Widget()->isVisible())
            return *it;
    return nullptr;
}

TApplication::TApplication() : TComponent(nullptr)
{
}

TApplication::~TApplication()
{
    // Forms and components go while the application still answers.
    DestroyComponents();
}

void TApplication::Initialize()
{
    static int argc = 1;
    static char name[] = "desktop";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) {
        new QApplication(argc, argv);
        QApplication::setStyle(QStyleFactory::create("Fusion"));
        QApplication::setQuitOnLastWindowClosed(false);
    }
    QPalette p;
    const struct {
        QPalette::ColorRole role;
        plat::TColor color;
    } roles[] = {
        {QPalette::Window, plat::clBtnFace},
        {QPalette::WindowText, plat::clWindowText},
        {QPalette::Base, plat::clWindow},
        {QPalette::AlternateBase, plat::clBtnFace},
        {QPalette::Text, plat::clWindowText},
        {QPalette::Button, plat::clBtnFace},
        {QPalette::ButtonText, plat::clBtnText},
        {QPalette::Highlight, plat::clHighlight},
        {QPalette::HighlightedText, 0x8000000E},
        {QPalette::Light, plat::clBtnHighlight},
        {QPalette::Midlight, plat::cl3DLight},
        {QPalette::Mid, plat::clBtnShadow},
        {QPalette::Dark, plat::clBtnShadow},
        {QPalette::Shadow, plat::cl3DDkShadow},
        {QPalette::ToolTipBase, plat::clInfoBk},
        {QPalette::ToolTipText, plat::clInfoText},
        {QPalette::PlaceholderText, plat::clGrayText},
    };
    for (const auto& r : roles)
        p.setColor(r.role, ToQColor(r.color));
    p.setColor(QPalette::Disabled, QPalette::Text, ToQColor(plat::clGrayText));
    p.setColor(QPalette::Disabled, QPalette::WindowText, ToQColor(plat::clGrayText));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, ToQColor(plat::clGrayText));
    QApplication::setPalette(p);
    QFont font("Liberation Sans");
    font.setPixelSize(static_cast<int>(std::lround(8.0 * Screen().PixelsPerInch() / 72.0)));
    font.setHintingPreference(QFont::PreferFullHinting);
    font.setStyleStrategy(QFont::NoSubpixelAntialias);
    QApplication::setFont(font);
    if (!g_filter) {
        g_filter = new LayerFilter;
        QApplication::instance()->installEventFilter(g_filter);
    }
    SetQuorMessageShower(&ShowBox);
    SetScreenCursorBackend(&kCursorBackend);
}

const std::string& TApplication::Title() const
{
    return ApplicationTitle();
}

void TApplication::SetTitle(const std::string& title)
{
    SetApplicationTitle(title);
}

bool TApplication::HelpContext(int context)
{
    Transcribe("help " + std::to_string(context));
    if (HelpFile.empty())
        return false;
    return plat::show_help(HelpFile, context);
}

void TApplication::ProcessMessages()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    RunTimers();
    if (g_scriptStep)
        g_scriptStep();
}

void TApplication::Run(TCustomForm* mainForm)
{
    m_mainForm = mainForm;
    if (mainForm && !mainForm->Visible())
        mainForm->Show();
    QTimer wake;
    wake.setSingleShot(true);
    while (!m_terminated && m_mainForm && m_mainForm->Widget()->isVisible()) {
        ProcessMessages();
        if (g_scriptActive || m_terminated)
            continue;
        // Sleep until an event or the next timer.
        std::uint64_t next = UINT64_MAX;
        for (TTimer* t : m_timers)
            if (t->m_enabled && t->m_interval > 0)
                next = std::min(next, t->m_due);
        if (next != UINT64_MAX) {
            const std::uint64_t now = plat::clock().now_ms();
            wake.start(static_cast<int>(next > now ? std::min<std::uint64_t>(next - now, 1000) : 0));
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

void TApplication::HandleException(const std::exception_ptr& e)
{
    if (OnException) {
        OnException(e);
        return;
    }
    try {
        QuorMessageBox(TranslateQuorException(e), qmtError, qmbOK, qmdOK);
    } catch (...) {
        // A box that cannot be shown leaves the text on stderr only.
        std::fprintf(stderr, "%s\n", TranslateQuorException(e).c_str());
    }
}

TApplication& Application()
{
    if (!g_app) {
        g_app = new TApplication;
        g_app->Initialize();
    }
    return *g_app;
}

void FreeApplication()
{
    delete g_app;
    g_app = nullptr;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// ---------------------------------------------------------------------------------------
// Simulated input

namespace {
QWidget* KeyTarget()
{
    if (QWidget* w = QApplication::focusWidget())
        return w;
    if (TCustomForm* f = InputForm())
        return f->Widget();
    return nullptr;
}
} // namespace

void SendKey(int key, unsigned shift)
{
    QWidget* target = KeyTarget();
    if (!target)
        return;
    int qk = QtKey(key);
    if (key == VK_TAB && (shift & ssShift))
        qk = Qt::Key_Backtab;
    QString text;
    if (key >= 'A' && key <= 'Z' && !(shift & (ssCtrl | ssAlt)))
        text = QChar((shift & ssShift) ? key : key + 32);
    else if (key >= '0' && key <= '9' && !(shift & (ssCtrl | ssAlt)))
        text = QChar(key);
    else if (key == VK_RETURN)
        text = "\r";
    else if (key == VK_SPACE)
        text = " ";
    QKeyEvent press(QEvent::KeyPress, qk, ModsOf(shift), text);
    QApplication::sendEvent(target, &press);
    if (QWidget* after = KeyTarget()) {
        QKeyEvent release(QEvent::KeyRelease, qk, ModsOf(shift), text);
        QApplication::sendEvent(after, &release);
    }
}

void SendText(const std::string& text)
{
    const QString q = ToQ(text);
    for (QChar ch : q) {
        QWidget* target = KeyTarget();
        if (!target)
            return;
        int qk = 0;
        if (ch.isLetter() && ch.unicode() < 128)
            qk = ch.toUpper().unicode();
        else if (ch.isDigit() || ch == ' ' || ch == ':')
            qk = ch.unicode();
        QKeyEvent press(QEvent::KeyPress, qk, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, qk, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(target, &release);
    }
}

void SendMouseDown(TControl* control, int x, int y)
{
    QWidget* w = control->Widget();
    const QPointF local(x, y);
    QMouseEvent e(QEvent::MouseButtonPress, local, w->mapToGlobal(local), Qt::LeftButton, Qt::LeftButton,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void SendMouseUp(TControl* control, int x, int y)
{
    QWidget* w = control->Widget();
    const QPointF local(x, y);
    QMouseEvent e(QEvent::MouseButtonRelease, local, w->mapToGlobal(local), Qt::LeftButton, Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void SendMouseMove(TControl* control, int x, int y)
{
    QWidget* w = control->Widget();
    const QPointF local(x, y);
    QMouseEvent e(QEvent::MouseMove, local, w->mapToGlobal(local), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void SendWheel(TControl* control, int delta)
{
    QWidget* w = control->Widget();
    const QPointF local(w->width() / 2.0, w->height() / 2.0);
    QWheelEvent e(local, w->mapToGlobal(local), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

void SendMouseEnter(TControl* control)
{
    QWidget* w = control->Widget();
    const QPointF local(w->width() / 2.0, w->height() / 2.0);
    QEnterEvent e(local, local, w->mapToGlobal(local));
    QApplication::sendEvent(w, &e);
}

void SendMouseLeave(TControl* control)
{
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(control->Widget(), &e);
}

void PostCall(TControl* control, std::function<void()> call)
{
    QPointer<QWidget> alive(control->Widget());
    QMetaObject::invokeMethod(
        qApp,
        [alive, call = std::move(call)] {
            if (alive)
                Application().Guard([&] { call(); });
        },
        Qt::QueuedConnection);
}

void SendClick(TControl* control, bool doubleClick)
{
    QWidget* w = control->Widget();
    if (auto* wc = dynamic_cast<TWinControl*>(control))
        w = wc->FocusWidget() == w ? w : w;
    const int x = w->width() / 2, y = w->height() / 2;
    // A click focuses a windowed control that takes the focus by mouse.
    if (auto* wc = dynamic_cast<TWinControl*>(control);
        wc && wc->TabStop() && wc->CanFocus() && !wc->Focused() && (w->focusPolicy() & Qt::ClickFocus))
        wc->FocusWidget()->setFocus(Qt::MouseFocusReason);
    QWidget* target = w->childAt(x, y) ? w->childAt(x, y) : w;
    const QPointF local = target->mapFrom(w, QPointF(x, y));
    QMouseEvent press(QEvent::MouseButtonPress, local, target->mapToGlobal(local), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, target->mapToGlobal(local), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(target, &release);
    if (doubleClick) {
        QMouseEvent dbl(QEvent::MouseButtonDblClick, local, target->mapToGlobal(local), Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
        QApplication::sendEvent(target, &dbl);
        QApplication::sendEvent(target, &release);
        if (!dynamic_cast<TGraphicControl*>(control) && control->OnDblClick)
            Application().Guard([&] { control->OnDblClick(control); });
    }
}

void SendDeactivate()
{
    TCustomForm* f = InputForm();
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    QApplication::setActiveWindow(nullptr);
    QT_WARNING_POP
    QCoreApplication::processEvents();
    if (f)
        ActivateWindow(f->Widget());
    QCoreApplication::processEvents();
}

bool TCustomForm::Maximized() const
{
    return (Widget()->windowState() & Qt::WindowMaximized) != 0;
}

void TCustomForm::SetMaximized(bool v)
{
    QWidget* w = Widget();
    w->setWindowState(v ? (w->windowState() | Qt::WindowMaximized) : (w->windowState() & ~Qt::WindowMaximized));
}

} // namespace dsk
