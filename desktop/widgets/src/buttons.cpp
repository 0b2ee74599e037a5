// Check box, radio button, push button and speed button.
#include <QAbstractItemView>
#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

#include "desktop/cp1252.hpp"
#include "desktop/stdctrls.hpp"
#include "desktop/utils.hpp"
#include "plat/msgbox.hpp"
#include "qtbridge.hpp"

namespace dsk {

// Check box, radio button, push button

namespace {

// A click moves unchecked to checked (or to grayed when grayed is allowed), checked to
// unchecked and grayed to checked; a grayed state set by code does not make the box
// cycle through grayed.
class LayerCheckBox : public QCheckBox {
public:
    // Read only when a click picks the next state; changing it leaves the present state alone.
    bool allowGrayed = false;

protected:
    // Qt calls this for a click. The override is needed because setting PartiallyChecked turns on
    // Qt's own three-state cycle, which would then offer grayed on later clicks too.
    void nextCheckState() override
    {
        switch (checkState()) {
        case Qt::Unchecked:
            setCheckState(allowGrayed ? Qt::PartiallyChecked : Qt::Checked);
            break;
        case Qt::Checked:
            setCheckState(Qt::Unchecked);
            break;
        default:
            setCheckState(Qt::Checked);
            break;
        }
    }
};

} // namespace

TCheckBox::TCheckBox(TComponent* owner) : TWinControl(owner, new LayerCheckBox)
{
    SetTabStop(true);
    SetBounds(0, 0, 97, 17);
    // stateChanged also fires when code changes the state, so SetState and SetChecked run Click as
    // well, but only if the state really differs.
    QObject::connect(Q<QCheckBox>(this), &QCheckBox::stateChanged,
                     [this](int) { Application().Guard([&] { Click(); }); });
}

// Grayed counts as not checked; use State to tell the two apart.
bool TCheckBox::Checked() const
{
    return Q<QCheckBox>(this)->checkState() == Qt::Checked;
}

void TCheckBox::SetChecked(bool v)
{
    SetState(v ? cbChecked : cbUnchecked);
}

TCheckBoxState TCheckBox::State() const
{
    switch (Q<QCheckBox>(this)->checkState()) {
    case Qt::Checked:
        return cbChecked;
    case Qt::PartiallyChecked:
        return cbGrayed;
    default:
        return cbUnchecked;
    }
}

void TCheckBox::SetState(TCheckBoxState s)
{
    Q<QCheckBox>(this)->setCheckState(s == cbChecked  ? Qt::Checked
                                      : s == cbGrayed ? Qt::PartiallyChecked
                                                      : Qt::Unchecked);
}

bool TCheckBox::AllowGrayed() const
{
    // The cast holds because the constructor creates a LayerCheckBox; another widget class there
    // would break it.
    return Q<LayerCheckBox>(this)->allowGrayed;
}

void TCheckBox::SetAllowGrayed(bool v)
{
    Q<LayerCheckBox>(this)->allowGrayed = v;
}

void TCheckBox::SetCaption(const std::string& text)
{
    m_caption = text;
    Q<QCheckBox>(this)->setText(ToQ(text));
}

TRadioButton::TRadioButton(TComponent* owner) : TWinControl(owner, new QRadioButton)
{
    SetTabStop(true);
    SetBounds(0, 0, 113, 17);
    // Qt reports both the button that goes on and the one it switches off in exchange. Only the
    // one going on clicks, whether a person or SetChecked caused it.
    QObject::connect(Q<QRadioButton>(this), &QRadioButton::toggled, [this](bool on) {
        if (on)
            Application().Guard([&] { Click(); });
    });
}

bool TRadioButton::Checked() const
{
    return Q<QRadioButton>(this)->isChecked();
}

void TRadioButton::SetChecked(bool v)
{
    Q<QRadioButton>(this)->setChecked(v);
}

void TRadioButton::SetCaption(const std::string& text)
{
    m_caption = text;
    Q<QRadioButton>(this)->setText(ToQ(text));
}

namespace {
// The push button's widget: an owner-drawn button paints its canvas instead of Qt's look.
class OwnerPushButton : public QPushButton {
protected:
    // The control is asked at each paint, so a switch to or from owner drawing shows at the next
    // repaint.
    void paintEvent(QPaintEvent* e) override
    {
        TControl* c = TControl::FromWidget(this);
        if (c && TLayer::OwnerDrawn(c))
            PaintOwnerDrawn(this, c);
        else
            QPushButton::paintEvent(e);
    }
};
} // namespace

TButton::TButton(TComponent* owner) : TWinControl(owner, new OwnerPushButton)
{
    SetTabStop(true);
    SetBounds(0, 0, 75, 25);
    auto* b = Q<QPushButton>(this);
    // In a dialog Qt would otherwise make a focused button the default by itself; here
    // SetActiveDefault decides that.
    b->setAutoDefault(false);
    QObject::connect(b, &QPushButton::clicked, [this] { Application().Guard([&] { Click(); }); });
}

void TButton::SetCaption(const std::string& text)
{
    // Compared before m_caption is overwritten, so that TextChanged runs only for a real change.
    const bool changed = text != m_caption;
    m_caption = text;
    Q<QPushButton>(this)->setText(ToQ(text));
    if (changed)
        TextChanged();
}

// Only records the wish and tells the form. The default look itself changes through
// SetActiveDefault. Without a form the flag is just stored.
void TButton::SetDefault(bool v)
{
    m_default = v;
    if (TCustomForm* f = Form())
        f->ButtonsChanged();
}

void TButton::Click()
{
    // The form gets its result before the base Click runs, so code called from there already finds
    // it set. With mrNone the form is left alone.
    if (ModalResult != mrNone)
        if (TCustomForm* f = Form())
            f->SetModalResult(ModalResult);
    TWinControl::Click();
}

bool TButton::Pressed() const
{
    return Q<QPushButton>(this)->isDown();
}

// Space is the only key the button claims for itself, whatever the modifiers.
bool TButton::WantsKey(int key, unsigned shift) const
{
    (void)shift;
    return key == VK_SPACE;
}

void TButton::SetActiveDefault(bool v)
{
    // Keeps ActiveDefaultChanged to real transitions.
    if (v == m_activeDefault)
        return;
    m_activeDefault = v;
    ActiveDefaultChanged(v);
}

void TButton::ActiveDefaultChanged(bool active)
{
    Q<QPushButton>(this)->setDefault(active);
}

// ---------------------------------------------------------------------------------------
// Speed button

TSpeedButton::TSpeedButton(TComponent* owner) : TGraphicControl(owner)
{
    SetBounds(0, 0, 23, 22);
}

// Putting a grouped button down releases the other speed buttons with the same GroupIndex on the
// same parent. The recursion stops after one level, because SetDown(false) skips the loop.
// GroupIndex 0 means no group.
void TSpeedButton::SetDown(bool v)
{
    if (v == m_down)
        return;
    m_down = v;
    if (v && GroupIndex != 0 && Parent())
        for (int i = 0; i < Parent()->ControlCount(); ++i)
            if (auto* other = dynamic_cast<TSpeedButton*>(Parent()->Control(i));
                other && other != this && other->GroupIndex == GroupIndex)
                other->SetDown(false);
    Invalidate();
}

// Paints the face and its one-pixel edges and returns the area left for the content. Right and
// bottom are exclusive: a 23 by 22 button returns {1, 1, 21, 20}. A flat button gets edges only
// while pressed or down.
plat::PixRect TSpeedButton::DrawFace(plat::Canvas& c)
{
    const plat::PixRect r{0, 0, Width(), Height()};
    c.BrushColor = plat::clBtnFace;
    c.FillRect(r);
    const bool sunken = m_pressed || m_down;
    if (!Flat || sunken) {
        c.BrushColor = sunken ? plat::clBtnShadow : plat::clBtnHighlight;
        c.FillRect({0, 0, r.right - 1, 1});
        c.FillRect({0, 0, 1, r.bottom - 1});
        c.BrushColor = sunken ? plat::clBtnHighlight : plat::cl3DDkShadow;
        c.FillRect({0, r.bottom - 1, r.right, r.bottom});
        c.FillRect({r.right - 1, 0, r.right, r.bottom});
        // A raised button has a second, lighter line inside the dark one, here row 20 and column
        // 21 of a 23 by 22 button. The returned area stops short of both.
        if (!sunken) {
            c.BrushColor = plat::clBtnShadow;
            c.FillRect({1, r.bottom - 2, r.right - 1, r.bottom - 1});
            c.FillRect({r.right - 2, 1, r.right - 1, r.bottom - 1});
        }
    }
    return {1, 1, r.right - 2, r.bottom - 2};
}

void TSpeedButton::Paint(plat::Canvas& c)
{
    plat::PixRect inner = DrawFace(c);
    // The caption moves one pixel right and down along with the sunken face.
    if (m_pressed || m_down)
        inner = plat::Offset(inner, 1, 1);
    c.Font.color = Enabled() ? plat::clBtnText : plat::clGrayText;
    c.DrawText(Caption(), inner, plat::DT_CENTER | plat::DT_VCENTER | plat::DT_SINGLELINE);
}

void TSpeedButton::MouseDown(int button, unsigned, int, int)
{
    if (button != 0 || !Enabled())
        return;
    m_pressed = true;
    Repaint();
}

// Completes a press begun in MouseDown; without one, a release does nothing. Qt keeps sending
// mouse events to the pressed widget, so the position may lie outside it, even below zero. Such a
// release only lifts the button.
void TSpeedButton::MouseUp(int button, unsigned, int x, int y)
{
    if (button != 0 || !m_pressed)
        return;
    m_pressed = false;
    const bool inside = x >= 0 && y >= 0 && x < Width() && y < Height();
    // With AllowAllUp a click toggles the button. Without it, clicking the button that is down
    // leaves it down, so the group keeps its choice.
    if (inside && GroupIndex != 0)
        SetDown(AllowAllUp ? !m_down : true);
    Repaint();
    // Comes last, so that code run by Click sees the new down state.
    if (inside)
        Click();
}

} // namespace dsk
