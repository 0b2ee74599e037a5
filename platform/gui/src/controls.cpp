// Components with owners and names, controls, windowed controls (children, alignment,
// docking, tab order, focus) and the button control.
#include "plat/gui.hpp"

#include <algorithm>
#include <cctype>

#include "plat/crt.hpp"
#include "plat/window.hpp"

#include "gui_internal.hpp"

namespace plat::gui {

using detail::erase_value;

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
        TComponent* c = m_components.back();
        m_components.pop_back();
        // The child is off the list and its owner pointer is cleared before Free, so its
        // destructor does not call Remove on an owner that is already being destroyed. The
        // components go in reverse order of insertion.
        c->m_owner = nullptr;
        c->Free();
    }
    if (m_owner)
        m_owner->Remove(this);
}

// BeforeDestruction runs while the object is still complete, so overrides can use their own
// members. A plain delete would skip it. The object must have been created with new.
void TComponent::Free()
{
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

// Non-empty names are unique among the components of one owner, ignoring case. The check comes
// before the assignment, so a refused name leaves the old one in place. A component may change
// just the case of its own name.
void TComponent::SetName(const std::string& name)
{
    if (!name.empty() && m_owner) {
        TComponent* other = m_owner->FindComponent(name);
        if (other && other != this)
            throw dsk::Exception("A component named " + name + " already exists");
    }
    m_name = name;
}

TComponent* TComponent::FindComponent(const std::string& name) const
{
    // Unnamed components are allowed in any number, so an empty name must not match one of them.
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
    // The application holds plain pointers to controls, such as those for hover and mouse capture,
    // so it has to hear that this one is going.
    if (TApplication* app = detail::existing_app())
        app->ControlGone(this);
    if (m_parent) {
        // The screen rectangle and visibility are worked out through the parents, so this must
        // come before the control leaves its parent.
        if (TApplication* app = detail::existing_app(); app && Showing())
            app->InvalidateScreen(ScreenRect());
        m_parent->RemoveChild(this);
        // Called after the removal, so the new layout no longer counts this control.
        m_parent->ChildChanged(this);
    }
}

void TControl::BeforeDestruction()
{
    TComponent::BeforeDestruction();
}

// Changes the parent and leaves the owner as it is. Null detaches the control.
void TControl::SetParent(TWinControl* parent)
{
    if (parent == m_parent)
        return;
    // The place it leaves repaints, and so does the one it comes to.
    if (TApplication* app = detail::existing_app(); app && m_parent && Showing())
        app->InvalidateScreen(ScreenRect());
    // Both parents are told only once the move is complete, so each lays out its children as they
    // finally stand.
    TWinControl* old = m_parent;
    if (m_parent)
        m_parent->RemoveChild(this);
    m_parent = parent;
    if (m_parent)
        m_parent->AddChild(this);
    if (TApplication* app = detail::existing_app(); app && m_parent && Showing())
        app->InvalidateScreen(ScreenRect());
    if (old)
        old->ChildChanged(this);
    if (m_parent)
        m_parent->ChildChanged(this);
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    // A negative width or height is stored as 0.
    const TRect bounds{left, top, left + std::max(0, width), top + std::max(0, height)};
    // Unchanged bounds stop here, which also keeps repeated layout passes from repainting or
    // calling OnResize for nothing.
    if (bounds.left == m_bounds.left && bounds.top == m_bounds.top && bounds.right == m_bounds.right &&
        bounds.bottom == m_bounds.bottom)
        return;
    // The old place and the new one both repaint.
    if (TApplication* app = detail::existing_app(); app && Showing())
        app->InvalidateScreen(ScreenRect());
    // Has to be compared before m_bounds is overwritten. A mere move does not count as a resize.
    const bool resized = bounds.Width() != m_bounds.Width() || bounds.Height() != m_bounds.Height();
    m_bounds = bounds;
    if (TApplication* app = detail::existing_app(); app && Showing())
        app->InvalidateScreen(ScreenRect());
    BoundsChanged();
    // The children follow the new client area; an aligned control's new size moves its
    // neighbours along the parent's edges, and any change may resize an auto-sized parent.
    if (resized && IsWindowed())
        static_cast<TWinControl*>(this)->Realign();
    if (m_parent && (resized || m_align == alNone))
        m_parent->ChildChanged(this);
    // The handler runs last, when the children and the parent have already been laid out for the
    // new size.
    if (resized && OnResize)
        OnResize(this);
}

void TControl::SetAlign(TAlign a)
{
    if (a == m_align)
        return;
    m_align = a;
    // The parent lays out again even when the new value is alNone, as the neighbours may then take
    // the space given up.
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
    // SetBounds below can lead through Realign back into this method; m_sizing ends that loop.
    if (!m_autoSize || m_sizing)
        return;
    int w = Width(), h = Height();
    if (!CanAutoSize(w, h))
        return;
    // A size dictated by the alignment is not the control's to choose: one aligned to the top
    // keeps the width its parent gave it and adjusts only its height.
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
    // A plain control has no content to measure, so auto-sizing does nothing until a class
    // overrides this.
    return false;
}

void TControl::ManualDock(TWinControl* site, int x, int y)
{
    dsk::Assert(site && site->DockSite, std::string(ClassName()) + ".ManualDock: the target is no dock site");
    // The position is in the site's client coordinates, as DockDrop makes the site the parent
    // before applying it.
    site->DockDrop(this, {x, y, x + Width(), y + Height()});
}

TPoint TControl::ClientToScreen(TPoint p) const
{
    // Adds up the offsets to the top, the form's own position included. A button at 10,20 in a
    // panel at 100,50 on a form at 300,200 has its origin at 410,270 on the screen.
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
    // Showing also depends on the parents, so under a hidden parent the flag changes without a
    // repaint.
    const bool before = Showing();
    const bool changed = v != m_visible;
    m_visible = v;
    if (TApplication* app = detail::existing_app(); app && before != Showing())
        app->InvalidateScreen(ScreenRect());
    // Layout skips hidden children, so the parent has to close the gap or make room again.
    if (changed && m_parent)
        m_parent->ChildChanged(this);
}

void TControl::SetEnabled(bool e)
{
    // Stores the flag without repainting; a control that looks different when disabled must
    // invalidate itself, as TComboBox does.
    m_enabled = e;
}

void TControl::Invalidate()
{
    if (TApplication* app = detail::existing_app(); app && Showing())
        app->InvalidateScreen(ScreenRect());
}

plat::PixRect TControl::ScreenRect() const
{
    const TPoint p = ClientToScreen({0, 0});
    return {p.x, p.y, p.x + Width(), p.y + Height()};
}

// One hidden ancestor is enough to hide the control. A visible control without a parent counts as
// showing.
bool TControl::Showing() const
{
    for (const TControl* c = this; c; c = c->m_parent)
        if (!c->m_visible)
            return false;
    return true;
}

// The mouse search reads the result in three ways: above 0 the control is hit, 0 stops the search
// with nothing hit, and below 0 the search goes on to what lies beneath.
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
    // Detaching a child calls ChildChanged on this control; the flag stops any layout during the
    // teardown.
    m_winDestroying = true;
    // Child controls go with their parent, the top one first.
    while (!m_controls.empty()) {
        TControl* c = m_controls.back();
        // This takes the child out of m_controls, which is what lets the loop end. The children
        // are freed here whoever owns them, and their destructors take them off their owner's
        // list.
        c->SetParent(nullptr);
        c->Free();
    }
}

void TWinControl::AddChild(TControl* c)
{
    // The order of m_controls is the stacking order, with the front control last. Tab order is
    // kept separately in m_tabList, which holds only windowed children.
    m_controls.push_back(c);
    if (c->IsWindowed())
        m_tabList.push_back(static_cast<TWinControl*>(c));
}

void TWinControl::RemoveChild(TControl* c)
{
    erase_value(m_controls, c);
    // The list entries are cast to TControl rather than c to TWinControl, because c may not be
    // windowed, or may already be down to its TControl part when ~TControl calls this.
    m_tabList.erase(std::remove_if(m_tabList.begin(), m_tabList.end(),
                                   [c](const TWinControl* w) { return static_cast<const TControl*>(w) == c; }),
                    m_tabList.end());
}

void TWinControl::Realign()
{
    // Each SetBounds below reports back through ChildChanged, so m_aligning keeps the pass from
    // starting again inside itself.
    if (m_aligning || m_winDestroying)
        return;
    m_aligning = true;
    TRect r = ClientRect();
    AdjustClientRect(r);
    // The order decides who gets the corners. In a 400 by 300 area, a top control 30 high takes
    // the full width, a left one 100 wide then gets a height of 270, and a client control gets the
    // remaining 300 by 270.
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
            // When the edges use up more than there is, the remaining size would be negative, so
            // it is held at 0.
            const int w = std::max(0, r.Width()), h = std::max(0, r.Height());
            switch (a) {
            case alTop:
                c->SetBounds(r.left, r.top, w, c->Height());
                // The height is read again after SetBounds, since an auto-sized control may have
                // taken another one meanwhile.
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
                // The area is not reduced here, so several client-aligned controls all get the
                // same rectangle and lie on top of each other.
                c->SetBounds(r.left, r.top, w, h);
                break;
            }
        }
    }
    // Cleared before AdjustSize, because a new size for this control needs another full pass for
    // its children.
    m_aligning = false;
    AdjustSize();
}

void TWinControl::ChildChanged(const TControl* child)
{
    if (m_winDestroying || m_aligning)
        return;
    // An aligned child can shift its neighbours; one without alignment can affect only the
    // parent's automatic size.
    if (child->Align() != alNone)
        Realign();
    else
        AdjustSize();
}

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
    // With nothing visible to measure, the present size is kept instead of shrinking to nothing.
    if (!any)
        return false;
    // Adds back the margin outside the client area. With a width of 200, a client edge at 196 and
    // the furthest child ending at 120, the result is 120 + 4 = 124.
    newWidth = right + (Width() - client.right);
    newHeight = bottom + (Height() - client.bottom);
    return true;
}

void TWinControl::DockDrop(TControl* client, const TRect& dockRect)
{
    client->SetParent(this);
    client->SetBounds(dockRect.left, dockRect.top, dockRect.Width(), dockRect.Height());
    // The handler finds the control already in place and may still change its alignment, which the
    // Realign after it takes into account.
    if (OnDockDrop)
        OnDockDrop(this, client, dockRect.left, dockRect.top);
    Realign();
}

void TWinControl::SetChildOrder(TControl* child, int index)
{
    auto it = std::find(m_controls.begin(), m_controls.end(), child);
    if (it == m_controls.end())
        return;
    m_controls.erase(it);
    // Clamped after the child is taken out. Of 4 children, SetZOrder passes 4 for the front; 3 are
    // left, so the index becomes 3, the end of the list.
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
    // The order counts positions among the other children: with A, B, C, giving A the order 1
    // results in B, A, C.
    erase_value(l, static_cast<const TWinControl*>(this));
    order = std::clamp(order, 0, static_cast<int>(l.size()));
    l.insert(l.begin() + order, this);
}

bool TWinControl::CanFocus() const
{
    // Every ancestor up to the form must be visible and enabled, not just the control itself.
    for (const TControl* c = this; c; c = c->Parent())
        if (!c->Visible() || !c->Enabled())
            return false;
    return true;
}

bool TWinControl::Focused() const
{
    TCustomForm* f = GetParentForm(this);
    // The active control of a form that is not active does not count as focused.
    return f && f->ActiveControl() == this && f->Active();
}

void TWinControl::SetFocus()
{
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

// The key is passed by reference: a handler that sets it to 0 ends its further handling in
// DispatchKey.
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

namespace detail {

void collect_tab_stops(const TWinControl* w, std::vector<TWinControl*>& out)
{
    std::vector<TWinControl*> ordered;
    for (int i = 0; i < w->ControlCount(); ++i)
        if (w->Controls(i)->IsWindowed())
            ordered.push_back(static_cast<TWinControl*>(w->Controls(i)));
    // The children come in stacking order, so they are sorted into tab order first.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const TWinControl* a, const TWinControl* b) { return a->TabOrder() < b->TabOrder(); });
    for (TWinControl* c : ordered) {
        // A hidden or disabled container is skipped together with everything inside it. Otherwise
        // the stops inside a container follow directly after the container's own.
        if (!c->Visible() || !c->Enabled())
            continue;
        if (c->TabStop)
            out.push_back(c);
        collect_tab_stops(c, out);
    }
}

} // namespace detail

// --- TButtonControl ---------------------------------------------------------------

void TButtonControl::Click()
{
    TWinControl::Click();
    // Read after the OnClick handler has run, so a handler can still change the button's
    // ModalResult and so decide whether the form gets one.
    if (ModalResult != mrNone)
        if (TCustomForm* f = GetParentForm(this))
            f->ModalResult = ModalResult;
}

void TButtonControl::KeyDown(int& key, TShiftState shift)
{
    TWinControl::KeyDown(key, shift);
    if (key == VK_RETURN || key == VK_SPACE) {
        // Marks the key as taken, or DispatchKey would go on and click the form's default button
        // for the same Return.
        key = 0;
        Click();
    }
}

TCustomForm* GetParentForm(const TControl* c)
{
    // Only the topmost ancestor is considered. Null comes back when the chain does not end in a
    // form, as for a control not yet placed on one.
    while (c && c->Parent())
        c = c->Parent();
    return c ? dynamic_cast<TCustomForm*>(const_cast<TControl*>(c)) : nullptr;
}

char AcceleratorOf(const std::string& caption)
{
    for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&')
            continue;
        // A doubled ampersand stands for the character itself and is skipped as a pair: "Save &&
        // E&xit" gives X. A single one at the very end marks nothing.
        if (caption[i + 1] == '&') {
            ++i;
            continue;
        }
        // The cast is needed because toupper is undefined for negative char values.
        return static_cast<char>(std::toupper(static_cast<unsigned char>(caption[i + 1])));
    }
    return 0;
}

} // namespace plat::gui
