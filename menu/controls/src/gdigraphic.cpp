/*
 * Shows one linked picture on a GDI form and keeps the control exactly as large as that picture.
 * Changes of picture or transparency invalidate the control, and a new file also refits it.
 * PaintInto does the drawing into an image supplied by the caller, while HostChanged redraws the
 * panel or form beneath when the control appears or disappears. m_sizing tells the control's own
 * resizing apart from bounds set from outside.
 */
#include "menu/gdigraphic.hpp"

#include <algorithm>

#include "menu/gdipanel.hpp"
#include "menu/gdiutils.hpp"

namespace menu {

TCustomGDIGraphic::TCustomGDIGraphic(plat::gui::TComponent* owner) : plat::gui::TControl(owner)
{
    // The owner must be a TGDIForm. HostChanged uses m_form without testing it, so this check is
    // its guarantee.
    m_form = dynamic_cast<TGDIForm*>(owner);
    dsk::Assert(m_form != nullptr, std::string("CustomGDIGraphic [") + ClassName() +
                                       "] can only be used at GDIForms [" + (owner ? owner->ClassName() : "nil") + "]");
    m_linked.OnChangeFile = [this](TQuorLinkedGraphic*) {
        FitSize();
        Invalidate();
    };
    m_linked.SetOnChange([this](TQuorLinkedGraphic*) { Invalidate(); });
    FitSize();
}

TCustomGDIGraphic::~TCustomGDIGraphic()
{
    m_linked.OnChangeFile = nullptr;
    m_linked.SetOnChange(nullptr);
}

void TCustomGDIGraphic::SetLinkedGraphic(const TQuorLinkedGraphic& g)
{
    m_linked.Assign(g);
    Invalidate();
}

void TCustomGDIGraphic::SetTransparent(bool v)
{
    if (v != m_transparent) {
        m_transparent = v;
        Invalidate();
    }
}

void TCustomGDIGraphic::SetTransparentMode(TDIB::TTransparentMode m)
{
    if (m != m_transparentMode) {
        m_transparentMode = m;
        Invalidate();
    }
}

void TCustomGDIGraphic::SetTransparentColor(std::uint32_t c)
{
    if (c != m_transparentColor) {
        m_transparentColor = c;
        Invalidate();
    }
}

void TCustomGDIGraphic::SetTranslucent(bool v)
{
    if (v != m_translucent) {
        m_translucent = v;
        Invalidate();
    }
}

void TCustomGDIGraphic::SetTranslucencyFactor(int f)
{
    f = std::clamp(f, 0, 255);
    if (f == m_factor)
        return;
    m_factor = f;
    if (m_translucent)
        Invalidate();
}

// An empty picture gives 100 by 50. The flag keeps BoundsChanged from calling back in here while
// the new size is being set.
void TCustomGDIGraphic::FitSize()
{
    const TDIB& g = m_linked.Graphic();
    const int w = g.Empty() ? 100 : g.Width();
    const int h = g.Empty() ? 50 : g.Height();
    if (w != Width() || h != Height()) {
        m_sizing = true;
        SetBounds(Left(), Top(), w, h);
        m_sizing = false;
    }
}

void TCustomGDIGraphic::BoundsChanged()
{
    plat::gui::TControl::BoundsChanged();
    // A size set from outside is undone at once; a new position is kept.
    if (!m_sizing)
        FitSize();
}

void TCustomGDIGraphic::HostChanged()
{
    // Inside a GDI panel, redrawing the panel is enough. Directly on the form, the background is
    // renewed, and so is each see-through GDI control that overlaps this one, since it shows what
    // lies beneath.
    if (auto* panel = dynamic_cast<TGDIControl*>(Parent())) {
        panel->Redraw();
        return;
    }
    m_form->InvalidateBackground();
    const plat::PixRect mine{Left(), Top(), Left() + Width(), Top() + Height()};
    for (int i = 0; i < m_form->GDIControlCount(); ++i) {
        TGDIControl* c = m_form->GetControl(i);
        if (c->IsTransparent() && !plat::Intersect(c->GetFormBounds(), mine).Empty())
            c->Redraw();
    }
    m_form->Invalidate();
}

void TCustomGDIGraphic::SetVisible(bool v)
{
    // Read before the base call changes it, so setting the same value again redraws nothing.
    const bool changed = v != Visible();
    plat::gui::TControl::SetVisible(v);
    if (changed)
        HostChanged();
}

void TCustomGDIGraphic::PaintInto(TDIB& host, int x, int y)
{
    TDIB& picture = m_linked.Graphic();
    if (picture.Empty() || host.Empty())
        return;
    // The control's transparency goes to the picture without telling anyone.
    auto handler = picture.OnChange;
    picture.OnChange = nullptr;
    picture.SetTransparentMode(m_transparentMode);
    // The stored colour matters in fixed mode alone; in other modes the picture's colour is left
    // untouched.
    if (m_transparentMode == TDIB::tmFixed)
        picture.SetTransparentColor(m_transparentColor);
    picture.SetTransparent(m_transparent);
    picture.OnChange = handler;

    const plat::PixRect place{x, y, x + picture.Width(), y + picture.Height()};
    if (picture.Transparent() || m_translucent) {
        // Blending happens on a 32-bit copy of the area beneath, which is then copied back. If
        // DrawDIB returns false, the picture is drawn plainly on that copy, so the host still
        // receives a complete result.
        m_work.SetSize(picture.Width(), picture.Height(), 32);
        CopyDIBRect(m_work, 0, 0, host, place);
        if (!DrawDIB(m_work, picture, m_translucent, m_factor)) {
            plat::Canvas c(ViewOf(m_work));
            picture.Draw(c, {0, 0, picture.Width(), picture.Height()});
        }
        CopyDIBRect(host, x, y, m_work, {0, 0, m_work.Width(), m_work.Height()});
        return;
    }
    plat::Canvas c(ViewOf(host));
    picture.Draw(c, place);
}

} // namespace menu
