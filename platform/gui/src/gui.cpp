/*
 * Implements the component tree, the controls and forms built on it, and the application object
 * that drives them. Owners free their components and parents free their child controls, while size
 * changes travel between parent and child through Realign, ChildChanged and AdjustSize. ProcessOne
 * takes one piece of work at a time, and Dispatch routes input events to a form and then to a
 * control. Changes on screen only gather in one invalid rectangle, which PaintScreen later draws
 * and presents. Raw pointers to controls are kept in several places, so destructors report to the
 * application, which clears them.
 */
#include "plat/gui.hpp"

#include <algorithm>
#include <cctype>
#include <csignal>
#include <functional>

#include "plat/clock.hpp"
#include "plat/crt.hpp"
#include "plat/msgbox.hpp"
#include "plat/window.hpp"

namespace plat::gui {
namespace {

// Destructors and repaint code test this pointer directly, because calling Application() there
// would create a new application during teardown.
TApplication* g_app = nullptr;
volatile std::sig_atomic_t g_terminateSignal = 0;

// A signal handler may do very little, so it just sets a flag of the type the C standard permits.
// ProcessOne turns the flag into Terminate on the normal path.
void on_terminate_signal(int)
{
    g_terminateSignal = 1;
}

// Removes every copy of the pointer and compares addresses only, so it also works for an object
// that is already being destroyed.
template <typename T>
void erase_value(std::vector<T*>& v, const T* x)
{
    v.erase(std::remove(v.begin(), v.end(), x), v.end());
}

// Every windowed control below `w` that can take the focus, in tab order.
void collect_tab_stops(const TWinControl* w, std::vector<TWinControl*>& out);

// Searches depth first in child order: a control is tested before its own children, and those
// before its next sibling. The first match wins.
template <typename F>
TControl* find_descendant(const TWinControl* w, F pred)
{
    for (int i = 0; i < w->ControlCount(); ++i) {
        TControl* c = w->Controls(i);
        if (pred(c))
            return c;
        if (c->IsWindowed())
            if (TControl* r = find_descendant(static_cast<const TWinControl*>(c), pred))
                return r;
    }
    return nullptr;
}

} // namespace

// --- TComponent -------------------------------------------------------------------

TComponent::TComponent(TComponent* owner)
{
    if (owner)
        owner->Insert(this);
}

TComponent::~TComponent()
{
    m_destroying = true;
    while (!m_components.empty()) {
        // The component leaves the list and loses its owner before it is freed. Otherwise its
        // destructor would call Remove on this object while the loop is working on the same list.
        TComponent* c = m_components.back();
        m_components.pop_back();
        c->m_owner = nullptr;
        c->Free();
    }
    if (m_owner)
        m_owner->Remove(this);
}

void TComponent::Free()
{
    // Runs before delete, while the object is still complete, so OnDestroy handlers of forms can
    // still use the form and its children.
    BeforeDestruction();
    delete this;
}

void TComponent::Insert(TComponent* c)
{
    m_components.push_back(c);
    c->m_owner = this;
}

void TComponent::Remove(TComponent* c)
{
    erase_value(m_components, c);
    c->m_owner = nullptr;
}

void TComponent::SetName(const std::string& name)
{
    // Names are unique within one owner and compared without regard to case. An empty name skips
    // the check, so many components may be unnamed. On a clash the old name is kept, since the
    // exception leaves before the assignment.
    if (!name.empty() && m_owner) {
        TComponent* other = m_owner->FindComponent(name);
        if (other && other != this)
            throw dsk::Exception("A component named " + name + " already exists");
    }
    m_name = name;
}

TComponent* TComponent::FindComponent(const std::string& name) const
{
    if (name.empty())
        return nullptr;
    for (TComponent* c : m_components)
        if (plat::iequals(c->m_name, name))
            return c;
    return nullptr;
}

// --- TControl ---------------------------------------------------------------------

TControl::TControl(TComponent* owner) : TComponent(owner)
{
}

TControl::~TControl()
{
    // Comes first so that the application drops its capture, hover, pressed and hint pointers, and
    // the forms their active control, before the object goes.
    if (g_app)
        g_app->ControlGone(this);
    if (m_parent) {
        if (g_app && Showing())
            g_app->InvalidateScreen(ScreenRect());
        // Leaving the parent's list must come before ChildChanged, or the parent would still count
        // this control when it lays out or sizes itself.
        m_parent->RemoveChild(this);
        m_parent->ChildChanged(this);
    }
}

void TControl::BeforeDestruction()
{
    TComponent::BeforeDestruction();
}

// Moves the control from one parent's lists to the other's. ScreenRect depends on the parent
// chain, so the old place is invalidated before the link changes and the new place after it. Both
// parents are told at the end, when the lists are already right. A null parent just detaches the
// control.
void TControl::SetParent(TWinControl* parent)
{
    if (parent == m_parent)
        return;
    // The place it leaves repaints, and so does the one it comes to.
    if (m_parent && g_app && Showing())
        g_app->InvalidateScreen(ScreenRect());
    TWinControl* old = m_parent;
    if (m_parent)
        m_parent->RemoveChild(this);
    m_parent = parent;
    if (m_parent)
        m_parent->AddChild(this);
    if (m_parent && g_app && Showing())
        g_app->InvalidateScreen(ScreenRect());
    if (old)
        old->ChildChanged(this);
    if (m_parent)
        m_parent->ChildChanged(this);
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    // A negative width or height becomes zero: left 10 with width -5 gives right 10.
    const TRect bounds{left, top, left + std::max(0, width), top + std::max(0, height)};
    if (bounds.left == m_bounds.left && bounds.top == m_bounds.top && bounds.right == m_bounds.right &&
        bounds.bottom == m_bounds.bottom)
        return;
    // The old place and the new one both repaint.
    if (g_app && Showing())
        g_app->InvalidateScreen(ScreenRect());
    const bool resized = bounds.Width() != m_bounds.Width() || bounds.Height() != m_bounds.Height();
    m_bounds = bounds;
    if (g_app && Showing())
        g_app->InvalidateScreen(ScreenRect());
    BoundsChanged();
    // The children follow the new client area; an aligned control's new size moves its
    // neighbours along the parent's edges, and any change may resize an auto-sized parent.
    if (resized && IsWindowed())
        static_cast<TWinControl*>(this)->Realign();
    // An aligned control that merely moved does not notify its parent, because its position is the
    // parent's own layout result.
    if (m_parent && (resized || m_align == alNone))
        m_parent->ChildChanged(this);
    if (resized && OnResize)
        OnResize(this);
}

void TControl::SetAlign(TAlign a)
{
    if (a == m_align)
        return;
    m_align = a;
    if (m_parent)
        m_parent->Realign();
}

void TControl::SetAutoSize(bool v)
{
    m_autoSize = v;
    AdjustSize();
}

void TControl::AdjustSize()
{
    // Setting the size can lead through SetBounds and Realign back to this method; m_sizing stops
    // that second round.
    if (!m_autoSize || m_sizing)
        return;
    int w = Width(), h = Height();
    if (!CanAutoSize(w, h))
        return;
    // Alignment wins over the computed size: a control aligned to the top keeps the width its
    // parent gave it and adapts its height alone.
    if (m_align == alTop || m_align == alBottom || m_align == alClient)
        w = Width();
    if (m_align == alLeft || m_align == alRight || m_align == alClient)
        h = Height();
    m_sizing = true;
    SetBounds(Left(), Top(), w, h);
    m_sizing = false;
}

bool TControl::CanAutoSize(int& /*newWidth*/, int& /*newHeight*/)
{
    return false;
}

void TControl::ManualDock(TWinControl* site, int x, int y)
{
    dsk::Assert(site && site->DockSite, std::string(ClassName()) + ".ManualDock: the target is no dock site");
    // The coordinates are relative to the dock site, since DockDrop applies them as bounds after
    // making the site the parent.
    site->DockDrop(this, {x, y, x + Width(), y + Height()});
}

// Adds up the offsets from this control to the topmost one, whose own position counts too. Point
// (1, 1) in a control at (10, 20) on a form at (100, 50) becomes (111, 71).
TPoint TControl::ClientToScreen(TPoint p) const
{
    for (const TControl* c = this; c; c = c->m_parent) {
        p.x += c->Left();
        p.y += c->Top();
    }
    return p;
}

TPoint TControl::ScreenToClient(TPoint p) const
{
    const TPoint origin = ClientToScreen({0, 0});
    return {p.x - origin.x, p.y - origin.y};
}

void TControl::SetVisible(bool v)
{
    // The comparison uses Showing, not the flag, so toggling a control under a hidden parent
    // repaints nothing. The parent is still told, because its layout depends on the child's own
    // flag.
    const bool before = Showing();
    const bool changed = v != m_visible;
    m_visible = v;
    if (g_app && before != Showing())
        g_app->InvalidateScreen(ScreenRect());
    if (changed && m_parent)
        m_parent->ChildChanged(this);
}

void TControl::SetEnabled(bool e)
{
    m_enabled = e;
}

void TControl::Invalidate()
{
    if (g_app && Showing())
        g_app->InvalidateScreen(ScreenRect());
}

plat::PixRect TControl::ScreenRect() const
{
    const TPoint p = ClientToScreen({0, 0});
    return {p.x, p.y, p.x + Width(), p.y + Height()};
}

bool TControl::Showing() const
{
    for (const TControl* c = this; c; c = c->m_parent)
        if (!c->m_visible)
            return false;
    return true;
}

// The result tells find_in how to go on: a positive value accepts the point, 0 swallows it, and a
// negative value lets it through to the control beneath.
int TControl::HitTest(int x, int y)
{
    return ClientRect().Contains({x, y}) ? 1 : 0;
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (OnMouseDown)
        OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (OnMouseUp)
        OnMouseUp(this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, int x, int y)
{
    if (OnMouseMove)
        OnMouseMove(this, shift, x, y);
}

void TControl::MouseEnter()
{
    if (OnMouseEnter)
        OnMouseEnter(this);
}

void TControl::MouseLeave()
{
    if (OnMouseLeave)
        OnMouseLeave(this);
}

void TControl::Click()
{
    if (OnClick)
        OnClick(this);
}

// --- TWinControl ------------------------------------------------------------------

TWinControl::TWinControl(TComponent* owner) : TControl(owner)
{
}

TWinControl::~TWinControl()
{
    // Set first so that ChildChanged and Realign return at once while the children are being taken
    // away.
    m_winDestroying = true;
    // Child controls go with their parent, the top one first.
    while (!m_controls.empty()) {
        TControl* c = m_controls.back();
        // Detaching removes the child from m_controls, which is what moves the loop on. It also
        // keeps the child's destructor from calling back into this half-destroyed parent.
        c->SetParent(nullptr);
        c->Free();
    }
}

void TWinControl::AddChild(TControl* c)
{
    m_controls.push_back(c);
    // Windowed children are kept in a second list whose order is the tab order, so changing the
    // stacking order leaves tabbing as it was.
    if (c->IsWindowed())
        m_tabList.push_back(static_cast<TWinControl*>(c));
}

void TWinControl::RemoveChild(TControl* c)
{
    erase_value(m_controls, c);
    m_tabList.erase(std::remove_if(m_tabList.begin(), m_tabList.end(),
                                   [c](const TWinControl* w) { return static_cast<const TControl*>(w) == c; }),
                    m_tabList.end());
}

// Hands out the client area edge by edge, each aligned child taking its strip from what is left.
// In a 200 by 100 area, a top child 20 high gets the full width, a left child 50 wide gets (0, 20)
// with height 80, and a client child gets the remaining 150 by 80 at (50, 20).
void TWinControl::Realign()
{
    if (m_aligning || m_winDestroying)
        return;
    // SetBounds on the children below reports back through ChildChanged; the flag keeps those
    // calls from starting a second layout inside this one.
    m_aligning = true;
    TRect r = ClientRect();
    AdjustClientRect(r);
    // The order decides who owns the corners: top and bottom are placed first and span the full
    // width, left and right fit between them.
    for (const TAlign a : {alTop, alBottom, alLeft, alRight, alClient}) {
        std::vector<TControl*> edge;
        for (TControl* c : m_controls)
            if (c->Visible() && c->Align() == a)
                edge.push_back(c);
        // Along an edge, the one nearest to it first.
        std::stable_sort(edge.begin(), edge.end(), [a](const TControl* x, const TControl* y) {
            switch (a) {
            case alTop:
                return x->Top() < y->Top();
            case alBottom:
                return x->BoundsRect().bottom > y->BoundsRect().bottom;
            case alLeft:
                return x->Left() < y->Left();
            case alRight:
                return x->BoundsRect().right > y->BoundsRect().right;
            default:
                return false;
            }
        });
        for (TControl* c : edge) {
            // When the strips use up more than the area, the remaining size would turn negative
            // and is held at zero.
            const int w = std::max(0, r.Width()), h = std::max(0, r.Height());
            switch (a) {
            case alTop:
                c->SetBounds(r.left, r.top, w, c->Height());
                // The height is read again after SetBounds, since an auto-sizing child may have
                // changed it in answer to its new width.
                r.top += c->Height();
                break;
            case alBottom:
                c->SetBounds(r.left, r.bottom - c->Height(), w, c->Height());
                r.bottom -= c->Height();
                break;
            case alLeft:
                c->SetBounds(r.left, r.top, c->Width(), h);
                r.left += c->Width();
                break;
            case alRight:
                c->SetBounds(r.right - c->Width(), r.top, c->Width(), h);
                r.right -= c->Width();
                break;
            default:
                // The rectangle is not reduced here, so several client-aligned children receive
                // the same area and lie on top of each other.
                c->SetBounds(r.left, r.top, w, h);
                break;
            }
        }
    }
    m_aligning = false;
    // Comes after the flag is cleared, so that a resize by AdjustSize can lay the children out
    // again. That inner Realign ends because m_sizing blocks a further AdjustSize.
    AdjustSize();
}

void TWinControl::ChildChanged(const TControl* child)
{
    if (m_winDestroying || m_aligning)
        return;
    if (child->Align() != alNone)
        Realign();
    else
        AdjustSize();
}

// Finds the right and bottom ends of the visible children and adds the margin outside the client
// area. With a width of 200, a client right edge of 196 and the furthest child ending at 120, the
// new width is 120 + 4 = 124. Without visible children it returns false, and the control keeps its
// size.
bool TWinControl::CanAutoSize(int& newWidth, int& newHeight)
{
    TRect client = ClientRect();
    AdjustClientRect(client);
    int right = client.left, bottom = client.top;
    bool any = false;
    for (const TControl* c : m_controls) {
        if (!c->Visible())
            continue;
        any = true;
        right = std::max(right, c->BoundsRect().right);
        bottom = std::max(bottom, c->BoundsRect().bottom);
    }
    if (!any)
        return false;
    newWidth = right + (Width() - client.right);
    newHeight = bottom + (Height() - client.bottom);
    return true;
}

void TWinControl::DockDrop(TControl* client, const TRect& dockRect)
{
    client->SetParent(this);
    client->SetBounds(dockRect.left, dockRect.top, dockRect.Width(), dockRect.Height());
    if (OnDockDrop)
        OnDockDrop(this, client, dockRect.left, dockRect.top);
    // Runs after OnDockDrop, so changes the handler made to alignment or size enter the final
    // layout.
    Realign();
}

void TWinControl::SetChildOrder(TControl* child, int index)
{
    auto it = std::find(m_controls.begin(), m_controls.end(), child);
    if (it == m_controls.end())
        return;
    m_controls.erase(it);
    // The index is limited after the removal. With three children, SetZOrder asks for index 3, two
    // remain, and the child goes to index 2, the last place. The last place is the top one:
    // PaintTree draws it last and find_in tests it first.
    index = std::clamp(index, 0, static_cast<int>(m_controls.size()));
    m_controls.insert(m_controls.begin() + index, child);
}

void TWinControl::BringToFront(TControl* child)
{
    child->SetZOrder(true);
}

void TWinControl::SendToBack(TControl* child)
{
    child->SetZOrder(false);
}

void TControl::SetZOrder(bool topMost)
{
    if (m_parent)
        m_parent->SetChildOrder(this, topMost ? m_parent->ControlCount() : 0);
}

// The position among the parent's windowed children, or -1 without a parent.
int TWinControl::TabOrder() const
{
    if (!Parent())
        return -1;
    const auto& l = Parent()->m_tabList;
    const auto it = std::find(l.begin(), l.end(), this);
    return it == l.end() ? -1 : static_cast<int>(it - l.begin());
}

void TWinControl::SetTabOrder(int order)
{
    if (!Parent())
        return;
    auto& l = Parent()->m_tabList;
    // The new position counts in the list without this control: moving A to 1 in A, B, C gives B,
    // A, C.
    erase_value(l, static_cast<const TWinControl*>(this));
    order = std::clamp(order, 0, static_cast<int>(l.size()));
    l.insert(l.begin() + order, this);
}

// One hidden or disabled ancestor is enough to rule the control out.
bool TWinControl::CanFocus() const
{
    for (const TControl* c = this; c; c = c->Parent())
        if (!c->Visible() || !c->Enabled())
            return false;
    return true;
}

// Being the form's active control is not enough; the form itself must be the active one. Every
// form remembers its active control while another form is in front.
bool TWinControl::Focused() const
{
    TCustomForm* f = GetParentForm(this);
    return f && f->ActiveControl() == this && f->Active();
}

void TWinControl::SetFocus()
{
    // Does not test CanFocus; the mouse and accelerator code in the application does so before
    // calling. Without a form at the top of the parent chain nothing happens.
    if (TCustomForm* f = GetParentForm(this))
        f->SetActiveControl(this);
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

// The key is passed by reference so that a handler can set it to 0, which tells the dispatcher
// that the key is used up. KeyUp and KeyPress follow the same rule.
void TWinControl::KeyDown(int& key, TShiftState shift)
{
    if (OnKeyDown)
        OnKeyDown(this, key, shift);
}

void TWinControl::KeyUp(int& key, TShiftState shift)
{
    if (OnKeyUp)
        OnKeyUp(this, key, shift);
}

void TWinControl::KeyPress(char& key)
{
    if (OnKeyPress)
        OnKeyPress(this, key);
}

namespace {
// Walks the tree depth first, siblings in tab order. A hidden or disabled control drops its whole
// branch, whereas one that is merely no tab stop is still searched for stops inside it.
void collect_tab_stops(const TWinControl* w, std::vector<TWinControl*>& out)
{
    std::vector<TWinControl*> ordered;
    for (int i = 0; i < w->ControlCount(); ++i)
        if (w->Controls(i)->IsWindowed())
            ordered.push_back(static_cast<TWinControl*>(w->Controls(i)));
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const TWinControl* a, const TWinControl* b) { return a->TabOrder() < b->TabOrder(); });
    for (TWinControl* c : ordered) {
        if (!c->Visible() || !c->Enabled())
            continue;
        if (c->TabStop)
            out.push_back(c);
        collect_tab_stops(c, out);
    }
}
} // namespace

// --- TButtonControl ---------------------------------------------------------------

void TButtonControl::Click()
{
    TWinControl::Click();
    // Copied after OnClick has run, so a handler can still change the button's ModalResult. A
    // value other than mrNone is what ShowModal's loop is waiting for.
    if (ModalResult != mrNone)
        if (TCustomForm* f = GetParentForm(this))
            f->ModalResult = ModalResult;
}

void TButtonControl::KeyDown(int& key, TShiftState shift)
{
    TWinControl::KeyDown(key, shift);
    if (key == VK_RETURN || key == VK_SPACE) {
        // Cleared before Click, so Return on a focused button does not go on to press the form's
        // default button as well.
        key = 0;
        Click();
    }
}

// Goes up to the topmost control and returns it if it is a form. The result is null for a null
// argument or for controls not placed on a form.
TCustomForm* GetParentForm(const TControl* c)
{
    while (c && c->Parent())
        c = c->Parent();
    return c ? dynamic_cast<TCustomForm*>(const_cast<TControl*>(c)) : nullptr;
}

// Returns the upper-case character after a single ampersand, or 0 if there is none. A double
// ampersand stands for a literal one and is skipped: "Fish && &Chips" gives 'C', and "A && B"
// gives 0. An ampersand at the very end marks nothing.
char AcceleratorOf(const std::string& caption)
{
    for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&')
            continue;
        if (caption[i + 1] == '&') {
            ++i;
            continue;
        }
        return static_cast<char>(std::toupper(static_cast<unsigned char>(caption[i + 1])));
    }
    return 0;
}

// --- TCustomForm ------------------------------------------------------------------

TCustomForm::TCustomForm(TComponent* owner) : TWinControl(owner)
{
    // Calls the base method by name, so the new form starts hidden without raising OnHide or
    // reaching the application.
    TControl::SetVisible(false);
    SetBounds(0, 0, kScreenWidth, kScreenHeight);
}

TCustomForm::~TCustomForm()
{
    if (g_app)
        g_app->FormGone(this);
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
        // OnShow runs before the form is moved to the top of the application's list, and before
        // Show activates it.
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
    // Needed for a form that is already visible: SetVisible returns early then, and this call
    // brings the form to the top.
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
    // Chooses the first tab stop unless the form still remembers an active control, so coming back
    // to a form keeps its focus. OnActivate then finds the focus settled.
    if (!m_activeControl)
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
    return g_app && g_app->ActiveForm() == this;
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
    // Sets the result and leaves the rest to ShowModal's loop, which asks CloseQuery and OnClose
    // itself. Asking here too would run the handlers twice.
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
    // Closing the main form ends the application instead of hiding the form. CloseQuery or an
    // action of caNone can still prevent that, since both are handled above.
    if (Application().MainForm() == this) {
        Application().Terminate();
        return;
    }
    if (action == caFree)
        Release();
    else
        Hide();
}

// Shows the form and pumps messages until a result is set and accepted. m_modal is set before Show
// because InputForm and ControlAtScreen use it to keep input away from other forms. A refused
// close resets ModalResult, so the loop waits for a new one.
int TCustomForm::ShowModal()
{
    TApplication& app = Application();
    ModalResult = mrNone;
    m_modal = true;
    Show();
    try {
        for (;;) {
            app.HandleMessage();
            // Termination skips CloseQuery and OnClose, so a handler cannot hold the application
            // open here.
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
            if (action == caFree)
                Release();
            break;
        }
    } catch (...) {
        m_modal = false;
        throw;
    }
    // Cleared before Hide, so the form activated next is not shut out by a modal form that is on
    // its way out.
    m_modal = false;
    Hide();
    return ModalResult;
}

void TCustomForm::Release()
{
    // Later calls do nothing. The application frees the form when it next processes messages, so a
    // form may release itself from its own event handler.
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
    // Assigned before DoExit, so the control losing focus already reports Focused as false when
    // its exit handler runs.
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
    // With no current stop, -1 or n stands just outside the list, so a step forward reaches the
    // first stop and a step backward the last.
    int i = it == stops.end() ? (forward ? -1 : n) : static_cast<int>(it - stops.begin());
    // Adding n before the second remainder keeps the index from going negative: with three stops,
    // backward from 0 gives -1, then 2.
    i = ((forward ? i + 1 : i - 1) % n + n) % n;
    SetActiveControl(stops[static_cast<std::size_t>(i)]);
}

void TCustomForm::ControlGone(TControl* c)
{
    // The pointer is simply dropped; DoExit is not called, because the control is being destroyed.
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
    // With the flag off, TimerChanged removes the timer from the application's list and does not
    // add it again.
    m_enabled = false;
    if (g_app)
        g_app->TimerChanged(this);
}

void TTimer::SetEnabled(bool e)
{
    m_enabled = e;
    // Starts a full new interval even if the timer was already enabled. The list in the
    // application is left alone, since FireTimers skips disabled timers.
    Restart();
}

void TTimer::SetInterval(std::uint32_t ms)
{
    m_interval = ms;
    Restart();
}

void TTimer::Restart()
{
    // A due time of 0 means not scheduled. With the clock at 1000 and an interval of 250, the
    // timer is due at 1250.
    m_due = (m_enabled && m_interval > 0) ? plat::clock().now_ms() + m_interval : 0;
}

// --- RecordingDisplay ---------------------------------------------------------------

bool RecordingDisplay::EnumMode(int index, DisplayMode& mode)
{
    // False past the end of the list lets a caller count indexes up from 0 until no mode is left.
    if (index < 0 || static_cast<std::size_t>(index) >= modes.size())
        return false;
    mode = modes[static_cast<std::size_t>(index)];
    return true;
}

bool RecordingDisplay::ChangeMode(const DisplayMode& mode)
{
    // Refused modes are recorded too. Once a listed mode has been accepted, full_screen stays set
    // even if a later try fails.
    tries.push_back(mode);
    const bool listed = std::find(modes.begin(), modes.end(), mode) != modes.end();
    full_screen = full_screen || listed;
    return listed;
}

// --- HeadlessBackend ----------------------------------------------------------------

bool HeadlessBackend::Poll(GuiEvent& e)
{
    if (m_queue.empty())
        return false;
    e = m_queue.front();
    m_queue.pop_front();
    return true;
}

void HeadlessBackend::Wait(std::uint64_t ms)
{
    // Queued events end the wait at once, as a real backend would wake up for them. Otherwise the
    // full time is counted in waited_ms and slept on the platform clock.
    if (!m_queue.empty() || ms == 0)
        return;
    waited_ms += ms;
    // The clock takes 32 bits, so a longer wait is cut to the largest value instead of wrapping to
    // a short one.
    plat::clock().sleep_ms(static_cast<std::uint32_t>(std::min<std::uint64_t>(ms, 0xFFFFFFFFu)));
}

// --- TApplication -----------------------------------------------------------------

TApplication::TApplication() : TComponent(nullptr), m_backend(std::make_unique<HeadlessBackend>())
{
}

TApplication::~TApplication()
{
    // Forms and components go while the application is still whole.
    while (ComponentCount() > 0)
        Components(ComponentCount() - 1)->Free();
    // Freeing a form changes m_released, so the loop uses a copy. The search in m_forms skips a
    // form that went away together with an earlier one.
    for (TCustomForm* f : std::vector<TCustomForm*>(m_released))
        if (std::find(m_forms.begin(), m_forms.end(), f) != m_forms.end())
            f->Free();
    m_released.clear();
}

// Creates the application on first use. Code that must not cause that asks HasApplication.
TApplication& Application()
{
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
    // The pointer is cleared after the call, because forms, controls and timers freed during it
    // still report to g_app.
    g_app->Free();
    g_app = nullptr;
}

void TApplication::SetBackend(std::unique_ptr<Backend> b)
{
    // A null argument brings back the headless backend, so m_backend is never empty. The title is
    // passed on again because the new backend has not seen it.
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
    // Names are stored in upper case, which makes the lookup below ignore case. Registering a name
    // again replaces its factory.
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

// The form goes to the front of m_forms, which is the bottom of the stack, as the back is the top.
// The first form owned by the application becomes the main form. AfterConstruction comes last, so
// OnCreate runs with the form registered.
void TApplication::FormCreated(TCustomForm* f)
{
    if (std::find(m_forms.begin(), m_forms.end(), f) == m_forms.end())
        m_forms.insert(m_forms.begin(), f);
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
        // Cleared before another form is activated; otherwise ActivateForm would call Deactivate
        // on the form being destroyed. The search goes from the top of the stack down and cannot
        // find this form, which has already left the list.
        m_activeForm = nullptr;
        for (auto it = m_forms.rbegin(); it != m_forms.rend(); ++it)
            if ((*it)->Visible()) {
                ActivateForm(*it);
                break;
            }
    }
    ControlGone(f);
}

// Clears the raw pointers the application and its forms keep to a control. A new member that
// remembers a control needs a line here, or it would point to freed memory.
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
    for (TCustomForm* f : m_forms)
        f->ControlGone(c);
}

// Moves the form to the end of the list, which is the top of the stack. Removing it first keeps
// the list free of duplicates, so calling this twice does no harm.
void TApplication::FormShown(TCustomForm* f)
{
    erase_value(m_forms, f);
    m_forms.push_back(f);
}

void TApplication::FormHidden(TCustomForm* f)
{
    // Hiding a form that is not active changes nothing here. For the active one, the topmost other
    // visible form takes over, or none if all are hidden.
    if (m_activeForm != f)
        return;
    f->Deactivate();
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
    // Set before both calls, so in OnDeactivate the old form already reports Active as false.
    m_activeForm = f;
    if (old)
        old->Deactivate();
    if (f)
        f->Activate();
}

void TApplication::ReleaseForm(TCustomForm* f)
{
    if (std::find(m_released.begin(), m_released.end(), f) == m_released.end())
        m_released.push_back(f);
}

void TApplication::TimerChanged(TTimer* t)
{
    // Removing before adding means a timer stands in the list at most once, however often it is
    // reported.
    erase_value(m_timers, t);
    if (t->Enabled())
        m_timers.push_back(t);
}

void TApplication::InstallTerminateSignals()
{
    // The braces zero the structure, so SA_RESTART is not set and a blocking system call is
    // interrupted by the signal instead of being resumed.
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
        // Throwing the stored exception again is the way to get at its type and message. Anything
        // not derived from std::exception keeps the general text.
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
        // Removed before Free, and the list is read afresh on every round, so a handler that
        // releases another form during destruction simply extends the loop.
        m_released.erase(m_released.begin());
        f->Free();
    }
}

// Returns the earliest due time among the enabled timers and the pending hint, or 0 if nothing is
// scheduled.
std::uint64_t TApplication::NextDue() const
{
    std::uint64_t next = 0;
    for (const TTimer* t : m_timers)
        if (t->Enabled() && t->Due() && (next == 0 || t->Due() < next))
            next = t->Due();
    if (m_hintDue && (next == 0 || m_hintDue < next))
        next = m_hintDue;
    return next;
}

bool TApplication::FireTimers()
{
    const std::uint64_t now = plat::clock().now_ms();
    bool fired = false;
    // Handlers may create or free timers, so the loop runs over a copy and looks each timer up in
    // the real list before touching it.
    for (TTimer* t : std::vector<TTimer*>(m_timers)) {
        if (std::find(m_timers.begin(), m_timers.end(), t) == m_timers.end())
            continue; // freed by an earlier timer's handler
        if (!t->Enabled() || !t->m_due || t->m_due > now)
            continue;
        // The next due time is set before the handler runs, so a nested message loop inside it
        // does not fire the same timer at once. Missed periods are not made up for: with interval
        // 100, due at 1000 and now 1350, there is one call and the next is due at 1450.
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

// Does at most one kind of work and reports whether there was any. The order is terminate signal,
// released forms, posted events, backend events, hint and then timers, so timers wait until the
// event queues are empty. Exceptions from handlers end in HandleException and do not break the
// loop.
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
    // Stops at termination, which may leave released forms behind; they are freed below before the
    // screen is painted.
    while (!m_terminated && ProcessOne()) {
    }
    if (!m_released.empty())
        FreeReleased();
    PaintScreen();
}

void TApplication::InvalidateScreen(const plat::PixRect& r)
{
    const plat::PixRect c = plat::Intersect(r, {0, 0, kScreenWidth, kScreenHeight});
    if (c.Empty())
        return;
    // Keeps one rectangle around everything that changed. Adding (100, 100, 110, 110) to (0, 0,
    // 10, 10) gives (0, 0, 110, 110), including the unchanged space between. Empty areas are
    // dropped above, so they cannot stretch it.
    m_invalid = m_invalid.Empty()
                    ? c
                    : plat::PixRect{std::min(m_invalid.left, c.left), std::min(m_invalid.top, c.top),
                                    std::max(m_invalid.right, c.right), std::max(m_invalid.bottom, c.bottom)};
}

// Paints a control, then its windowed children over it in list order, so later ones lie on top.
// The clip narrows at each level and keeps a child from drawing outside its parent. A control that
// throws while painting is reported, and the rest is still painted.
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
    // Cleared before painting, so areas invalidated by the paint code itself are kept for the next
    // round.
    m_invalid = {};
    plat::Canvas canvas(m_screen.View());
    // From the bottom of the stack to the top, so upper forms cover lower ones.
    for (TCustomForm* f : m_forms)
        if (f->Visible())
            PaintTree(f, canvas, update);
    // The hint window lies above every form.
    if (m_hintWindow && m_hintWindow->HandleAllocated())
        PaintTree(m_hintWindow, canvas, update);
    m_backend->Present(m_screen.View(), update);
}

void TApplication::HandleMessage()
{
    if (ProcessOne())
        return;
    // Painting and sleeping happen only when no work was found. An OnIdle handler that sets done
    // to false skips both, and the caller's loop comes straight back for more idle calls.
    bool done = true;
    if (OnIdle) {
        try {
            OnIdle(done);
        } catch (...) {
            HandleException(std::current_exception());
        }
    }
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

// Chooses the form that receives keys: the topmost visible modal form, else the active form, else
// the topmost visible one. The modal form comes first, so it gets the keys even if another form is
// active.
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
        // The window's close request goes through the main form's Close, so its handlers can
        // refuse it. Without a main form there is nobody to ask.
        if (m_mainForm)
            m_mainForm->Close();
        else
            Terminate();
        break;
    case GuiEvent::Leave:
        if (!m_capture && m_hover) {
            TControl* old = m_hover;
            // Cleared before the call, so the handler does not find the old control still recorded
            // as hovered. During a capture the hover state is left alone.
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
    // Stored right away, without waiting for the backend to report the move.
    m_mousePos = p;
    m_backend->WarpMouse(p.x, p.y);
}

// Offers the key in steps until somebody sets it to 0: the form if KeyPreview is on, the active
// control, then the dialog keys. Modifier state is updated first, even when no form can take the
// key.
void TApplication::DispatchKey(const GuiEvent& e)
{
    const bool down = e.kind == GuiEvent::KeyDown;
    const unsigned bit = e.key == VK_SHIFT     ? unsigned(ssShift)
                         : e.key == VK_CONTROL ? unsigned(ssCtrl)
                         : e.key == VK_MENU    ? unsigned(ssAlt)
                                               : 0u;
    if (bit)
        m_shift = down ? (m_shift | bit) : (m_shift & ~bit);
    TCustomForm* form = InputForm();
    if (!form)
        return;
    int key = e.key;
    TWinControl* target = form->ActiveControl() ? form->ActiveControl() : form;
    if (form->KeyPreview && target != form) {
        down ? form->KeyDown(key, m_shift) : form->KeyUp(key, m_shift);
        if (key == 0)
            return;
    }
    down ? target->KeyDown(key, m_shift) : target->KeyUp(key, m_shift);
    if (key == 0)
        return;
    // Dialog handling is for key presses alone. A control that needs Return, Escape or Tab for
    // itself claims it through WantsKey.
    if (!down || target->WantsKey(key))
        return;
    if (key == VK_RETURN || key == VK_ESCAPE) {
        const bool wantDefault = key == VK_RETURN;
        // Return looks for a button marked Default, Escape for one marked Cancel. Hidden and
        // disabled buttons are passed over, and the first match in child order is clicked.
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
                    c->DialogKey(key, m_shift);
                    if (key != 0)
                        offer(c);
                }
            return key == 0;
        };
        offer(form);
    } else if (key == VK_TAB) {
        // Shift reverses the direction.
        form->SelectNext((m_shift & ssShift) == 0);
    }
}

void TApplication::DispatchText(const GuiEvent& e)
{
    TCustomForm* form = InputForm();
    if (!form)
        return;
    for (char ch : e.text) {
        char c = ch;
        // Looked up again for every character, because handling the previous one may have moved
        // the focus.
        TWinControl* target = form->ActiveControl() ? form->ActiveControl() : form;
        if (form->KeyPreview && target != form) {
            form->KeyPress(c);
            if (c == 0)
                continue;
        }
        target->KeyPress(c);
        if (c == 0)
            continue;
        // An accelerator: the control whose caption marks this character.
        const char up = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // Reached when nobody used up the character, so typing into an edit field does not trigger
        // accelerators. An unused "s" becomes 'S' and matches the caption "&Save".
        TControl* hit = find_descendant(
            form, [&](const TControl* x) { return x->Showing() && x->Enabled() && AcceleratorOf(x->Caption()) == up; });
        if (hit) {
            if (hit->IsWindowed() && static_cast<TWinControl*>(hit)->CanFocus())
                static_cast<TWinControl*>(hit)->SetFocus();
            hit->Click();
        }
        if (m_terminated)
            return;
    }
}

namespace {

// The control under a client point of `w`, or null; `dropped` when a control answered
// "nowhere" or is disabled.
TControl* find_in(TWinControl* w, TPoint local, bool& dropped)
{
    // Goes from the last child to the first, so the topmost control at the point is found.
    for (int i = w->ControlCount() - 1; i >= 0; --i) {
        TControl* c = w->Controls(i);
        if (!c->Visible() || !c->BoundsRect().Contains(local))
            continue;
        const TPoint cl{local.x - c->Left(), local.y - c->Top()};
        const int ht = c->HitTest(cl.x, cl.y);
        if (ht < 0)
            continue;
        if (ht == 0 || !c->Enabled()) {
            // Ends the whole search, not just this level: a disabled control swallows the point
            // and does not pass it to what lies below.
            dropped = true;
            return nullptr;
        }
        if (c->IsWindowed()) {
            // Coordinates are made relative to each level on the way down. If no inner control
            // takes the point, the windowed control itself is the result.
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
    // While a modal form is visible, the topmost one is the only form the mouse can reach.
    for (auto it = m_forms.rbegin(); it != m_forms.rend() && !modal; ++it)
        if ((*it)->Visible() && (*it)->IsModal())
            modal = *it;
    for (auto it = m_forms.rbegin(); it != m_forms.rend(); ++it) {
        TCustomForm* f = *it;
        if (!f->Visible() || (modal && f != modal) || !f->BoundsRect().Contains(p))
            continue;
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
        // Hover does not change while a button holds the capture, so dragging across other
        // controls gives them no enter or leave calls.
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
        // Clicking the form's own surface does not take the focus away from its active control.
        if (target->IsWindowed() && !dynamic_cast<TCustomForm*>(target) &&
            static_cast<TWinControl*>(target)->FocusOnMouseDown && static_cast<TWinControl*>(target)->CanFocus())
            static_cast<TWinControl*>(target)->SetFocus();
        m_shift |= buttonBit;
        // The capture sends later moves and the release to this control, even if the pointer
        // leaves it.
        m_capture = target;
        m_pressed = e.button == mbLeft ? target : nullptr;
        const TPoint cl = target->ScreenToClient(p);
        target->MouseDown(e.button, m_shift, cl.x, cl.y);
        return;
    }
    // MouseUp
    TControl* target = m_capture ? m_capture : ControlAtScreen(p);
    // Capture and pressed state are cleared before the handlers run, so a handler that opens a
    // modal form does not leave the mouse tied to this control.
    m_capture = nullptr;
    m_shift &= ~buttonBit;
    TControl* pressed = m_pressed;
    m_pressed = nullptr;
    if (!target)
        return;
    const TPoint cl = target->ScreenToClient(p);
    target->MouseUp(e.button, m_shift, cl.x, cl.y);
    // A click needs the left button to go down and up on the same control, with the release inside
    // its client area. Dragging off before letting go cancels it. MouseUp is delivered before
    // Click.
    if (e.button == mbLeft && pressed == target && target->ClientRect().Contains(cl))
        target->Click();
}

void TApplication::InjectKey(int vk, bool down)
{
    dsk::Assert(Headless() != nullptr, "TApplication.InjectKey: not headless");
    GuiEvent e;
    e.kind = down ? GuiEvent::KeyDown : GuiEvent::KeyUp;
    e.key = vk;
    // The event is merely queued; it takes effect when the application next processes messages, on
    // the same path as real input.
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
    // Aims at the middle, for example (60, 10) within a control of 121 by 21. The events go
    // through normal hit testing, so a control lying on top or an open modal form receives or
    // blocks them.
    const TPoint p = c->ClientToScreen({c->Width() / 2, c->Height() / 2});
    InjectMouse(GuiEvent::MouseDown, p.x, p.y);
    InjectMouse(GuiEvent::MouseUp, p.x, p.y);
}

} // namespace plat::gui
