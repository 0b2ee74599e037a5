// Components, controls and windowed controls over Qt Widgets. Forms are in forms.cpp, the
// application, timers, the screen and message boxes in application.cpp, the simulated input
// in input.cpp.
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

// Name of the property that ties a Qt widget to its control. The TControl constructor stores the
// control's address under it, FromWidget reads it, and the destructor clears it before the widget
// is deleted.
const char* const kControlProperty = "dskControl";

// ---------------------------------------------------------------------------------------
// Components

TComponent::TComponent(TComponent* owner) : m_owner(owner)
{
    // Being in this list means being owned: the owner deletes what is in it. A component without
    // an owner must be deleted by whoever made it.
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
    // The newest goes first. The list is looked at afresh on each turn, since one destructor may
    // take other components out as well.
    while (!m_components.empty())
        delete m_components.back(); // takes itself out of the list
}

void TComponent::SetName(const std::string& name)
{
    m_name = name;
}

TComponent* TComponent::FindComponent(const std::string& name) const
{
    // Direct components are tried before any of them is searched deeper, so a name at this level
    // wins over the same name further down.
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
    // The flag is cleared first, so Loaded already runs with loading over.
    m_loading = false;
    Loaded();
}

// ---------------------------------------------------------------------------------------
// Controls

TControl::TControl(TComponent* owner, QWidget* widget) : TComponent(owner), m_widget(widget)
{
    m_widget->setProperty(kControlProperty, QVariant::fromValue(reinterpret_cast<qulonglong>(this)));
    m_font.name = "MS Sans Serif";
    // Turns 8 points into pixels: at 96 pixels per inch 8 * 96 / 72 is 10.67, rounded to 11. The
    // font is only recorded here; ApplyFont hands it to the widget.
    m_font.height = std::lround(8.0 * Screen().PixelsPerInch() / 72.0);
}

TControl::~TControl()
{
    // Owned components first, while the widget tree still stands.
    DestroyComponents();
    ForgetMouseControl(this);
    // Forms keep plain pointers to controls, so each form must forget this one or it would later
    // use a deleted object.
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
        // The TWinControl part is already destroyed here and a dynamic_cast to it would fail, so
        // the entries are compared as TControl. A graphic control is simply not found.
        tabs.erase(std::remove(tabs.begin(), tabs.end(), static_cast<TControl*>(this)), tabs.end());
    }
    // Events may still arrive while Qt takes the widget down; with the property gone FromWidget
    // gives null instead of a half destroyed control.
    m_widget->setProperty(kControlProperty, QVariant());
    // No signal of the widget reaches the control while it goes.
    QObject::disconnect(m_widget, nullptr, nullptr, nullptr);
    delete m_widget;
}

TWinControl::~TWinControl()
{
    // Done here as well as in the base, because owned children take themselves out of m_controls
    // and m_tabs, which no longer exist when ~TControl runs.
    DestroyComponents();
    // Children owned elsewhere leave this widget before it goes.
    for (TControl* c : std::vector<TControl*>(m_controls)) {
        // Qt deletes child widgets with their parent, and the child's control would then delete
        // its widget a second time. With m_parent cleared, the child's own destructor does not
        // reach for this object either.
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
    // Looks at w alone and not at its parents, so a widget without the property gives null.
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

// Moves the control between the parents' lists and its widget between their client widgets. The
// same parent again changes nothing, not even the order. Under a new parent a windowed control
// goes to the end of the tab order.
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
        // Qt's setParent hides the widget and moves it to the top left corner, so its place is
        // saved before and its visibility set again after.
        const QRect g = m_widget->geometry();
        m_widget->setParent(parent->ClientWidget());
        m_widget->setGeometry(g);
        m_widget->setVisible(m_visible);
        // Graphic controls lie below the windowed ones of the same parent and above the
        // graphic controls placed before them (a label over a picture shows).
        if (!self) {
            // Finds the first windowed control in the list and puts the new one right below it.
            // Widgets in another Qt parent are passed over, as stacking works between siblings
            // only.
            QWidget* lowestWindowed = nullptr;
            for (TControl* c : parent->m_controls)
                if (c != this && dynamic_cast<TWinControl*>(c) &&
                    c->m_widget->parentWidget() == m_widget->parentWidget()) {
                    lowestWindowed = c->m_widget;
                    break;
                }
            if (lowestWindowed)
                m_widget->stackUnder(lowestWindowed);
            else
                m_widget->raise();
        }
    } else {
        // A widget without a parent is a window of its own in Qt, so it must not stay visible.
        m_widget->hide();
        m_widget->setParent(nullptr);
    }
}

TCustomForm* TControl::Form() const
{
    // Follows the parents, not the owners, to the top. The result is null if the topmost control
    // is not a form.
    const TControl* c = this;
    while (c->m_parent)
        c = c->m_parent;
    return const_cast<TCustomForm*>(dynamic_cast<const TCustomForm*>(c));
}

// A window's place is that of its inside, as SetBounds places it (Qt's x() and y() of a
// window give its frame's: a framed window put back where they said came back one title
// bar higher each time).
int TControl::Left() const
{
    return m_widget->isWindow() ? m_widget->geometry().x() : m_widget->x();
}
int TControl::Top() const
{
    return m_widget->isWindow() ? m_widget->geometry().y() : m_widget->y();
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
    const auto* wc = dynamic_cast<const TWinControl*>(this);
    return wc ? wc->ClientWidget()->width() : m_widget->width();
}
int TControl::ClientHeight() const
{
    const auto* wc = dynamic_cast<const TWinControl*>(this);
    return wc ? wc->ClientWidget()->height() : m_widget->height();
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    // A negative size is taken as 0.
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
    // Without a parent the wish is only recorded, since showing the widget would open it as a
    // window; SetParent applies it later.
    if (m_parent)
        m_widget->setVisible(v);
}

// Every control up the chain must be set visible, and the chain must end at a form whose window is
// on show. A control that is in no form is not showing.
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
    // The same text again causes neither TextChanged nor a redraw.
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
    // Starts from the application's font and takes only the size and style from m_font; its name
    // is not applied. The height must be above 0, as Qt refuses other pixel sizes.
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
    // Paints at once, where Invalidate leaves the painting to the event loop, which may merge
    // several requests.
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
    // At least one pixel each way, so a control of no size still gets a usable buffer. Nothing
    // fills the background here; that is left to Paint.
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
    // Unlike graphic controls, these get their background filled first, so Paint draws on the
    // control's colour.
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
    // The control is taken out before the place is bounded, so the largest valid place is the end
    // of the shortened list. In A, B, C, moving A to 5 gives place 2 and the order B, C, A.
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
    // One hidden or disabled parent is enough to rule the focus out.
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
    // A plain container has nothing to do for its child, but passes the request up with itself as
    // the child, so one further up can bring the right part into view.
    if (Parent())
        Parent()->ShowChild(this);
}

void TWinControl::SetFocus()
{
    // The parents bring the control into view first, as a hidden widget cannot take the focus.
    if (Parent())
        Parent()->ShowChild(this);
    TCustomForm* f = Form();
    if (f && !f->Widget()->isVisible()) {
        // While the form is hidden the control is only noted as its active one.
        f->SetActiveControl(this);
        return;
    }
    FocusWidget()->setFocus(Qt::OtherFocusReason);
}

// Lists each control followed by what it holds, in tab order: a panel with two edits, then a
// button, gives panel, edit, edit, button. Nothing is filtered, so hidden, disabled and
// non-tab-stop controls are in it too.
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
    // The handler gets the key by reference, so what it writes there reaches the caller.
    if (OnKeyPress)
        OnKeyPress(this, key);
}

} // namespace dsk
