/*
 * Composes a form of overlapping controls from cached 32-bit images, so that painting the screen
 * comes down to copying rectangles. A paint enters at PaintWindow of the form or of a control, and
 * UpdateImage rebuilds an image only when it is invalid; a transparent control first pulls in the
 * background and the images of lower ZValue, which may rebuild those in turn. Changes travel the
 * other way: Redraw drops a control's image, and the form passes this on to the transparent
 * controls overlapping it from above. The downward walk stops at the first equal or higher ZValue,
 * so it relies on the form's list staying sorted.
 */
#include "menu/gdicontrol.hpp"

#include <algorithm>

namespace menu {
namespace {

// All three colour bytes are equal, so the value means the same whether red is the low or the high
// byte.
constexpr std::uint32_t kLightGrey = 0xC0C0C0;

void fill(TDIB& picture, std::uint32_t rgb)
{
    plat::Canvas c(ViewOf(picture));
    c.BrushColor = rgb;
    c.FillRect({0, 0, picture.Width(), picture.Height()});
}

} // namespace

plat::PixelView ViewOf(TDIB& picture)
{
    // The depth is checked before emptiness, so even an empty picture must be 24 or 32 bits deep.
    dsk::Assert(picture.BitCount() == 24 || picture.BitCount() == 32, "ViewOf: a 24- or 32-bit picture is needed");
    if (picture.Empty())
        return {};
    return {picture.ScanLine(0), picture.RowStep(), picture.Width(), picture.Height(), picture.BitCount() / 8};
}

void PaintNonWindowedChildren(plat::gui::TWinControl& host, TDIB& image)
{
    for (int i = 0; i < host.ControlCount(); ++i) {
        plat::gui::TControl* c = host.Controls(i);
        auto* painter = dynamic_cast<INonWindowedPainter*>(c);
        // Left and Top are relative to the host, whose top-left corner is the image's 0, 0, so
        // they serve unchanged as image coordinates.
        if (painter && !c->IsWindowed() && c->Visible())
            painter->PaintInto(image, c->Left(), c->Top());
    }
}

void CopyDIBRect(TDIB& target, int x, int y, const TDIB& source, const plat::PixRect& from)
{
    if (source.Empty() || target.Empty() || from.Empty())
        return;
    // This view only feeds the copy as its source; the cast is needed because a view holds a plain
    // pointer.
    const plat::PixelView src{const_cast<std::uint8_t*>(source.TopRow()), source.RowStep(), source.Width(),
                              source.Height(), source.BitCount() / 8};
    plat::Canvas c(ViewOf(target));
    c.CopyRect({x, y, x + from.Width(), y + from.Height()}, src, from);
}

// ---------------------------------------------------------------------------------
TGDIForm::TGDIForm(plat::gui::TComponent* owner) : plat::gui::TForm(owner)
{
    // A screen shows with nothing focused: Return then clicks its default button (if it
    // has one), never the first button of the tab order.
    FocusFirstOnActivate = false;
}

TGDIForm::~TGDIForm()
{
    // The controls go first, while the form is whole; each leaves the list (a panel takes
    // its children with it).
    m_destroying = true;
    // Each control's destructor calls RemoveControl, which is what ends this loop. With
    // m_destroying set, RepaintFrom returns at once, so no control is redrawn while its neighbours
    // disappear.
    while (!m_controls.empty())
        m_controls.back()->Free();
}

TGDIControl* TGDIForm::GetControl(int index) const
{
    dsk::Assert(index >= 0 && index < GDIControlCount(),
                "TGDIForm.GetControl: index " + std::to_string(index) + " out of bounds");
    return m_controls[static_cast<std::size_t>(index)];
}

bool TGDIForm::CompareControls(const TGDIControl* a, const TGDIControl* b)
{
    if (a->ZValue() != b->ZValue())
        return a->ZValue() < b->ZValue();
    return a->CreationNumber() < b->CreationNumber();
}

void TGDIForm::AddControl(TGDIControl* control)
{
    // Inserting after the last entry that does not sort higher keeps the list sorted without a
    // full sort. It changes only the list; the window order follows at the next ReorderControls.
    m_controls.insert(std::upper_bound(m_controls.begin(), m_controls.end(), control, CompareControls), control);
}

void TGDIForm::RemoveControl(TGDIControl* control)
{
    m_controls.erase(std::remove(m_controls.begin(), m_controls.end(), control), m_controls.end());
}

void TGDIForm::ReorderControls()
{
    std::stable_sort(m_controls.begin(), m_controls.end(), CompareControls);
    // Each call moves a control to the last place among its parent's children, so going from
    // lowest to highest leaves the highest on top.
    for (TGDIControl* c : m_controls)
        c->ApplyZOrder(this);
}

void TGDIForm::ZValueChanged(TGDIControl* control, int oldValue, int newValue)
{
    ReorderControls();
    // Starting at the lower of the two values covers the whole span crossed. A control raised from
    // 2 to 5 starts at 2, so overlapping transparent controls at 3 and 4, which had it in their
    // images, redraw, and so does the control itself if transparent.
    RepaintFrom(control, std::min(oldValue, newValue));
}

void TGDIForm::RepaintAbove(TGDIControl* control)
{
    RepaintFrom(control, control->ZValue());
}

void TGDIForm::RepaintFrom(TGDIControl* control, int z)
{
    if (m_destroying)
        return;
    const plat::PixRect bounds = control->GetFormBounds();
    // Redraw is virtual and leads back into this method, so the loop runs over a copy that stays
    // valid even if the list changes.
    const std::vector<TGDIControl*> controls = m_controls;
    for (TGDIControl* c : controls) {
        if (plat::Intersect(c->GetFormBounds(), bounds).Empty())
            continue;
        // Strictly above, matching PaintBackground, which leaves out controls of equal ZValue. As
        // every further step must go to a higher ZValue, the recursion ends.
        if (c->ZValue() > z && c->IsTransparent())
            c->Redraw();
        else
            c->Invalidate();
    }
}

TDIB& TGDIForm::Background()
{
    // Only the flag and the size are tested. Moving the form or changing its owner form does not
    // by itself rebuild the picture; that takes InvalidateBackground.
    if (m_backgroundValid && m_background.Width() == Width() && m_background.Height() == Height())
        return m_background;
    m_background.SetSize(std::max(1, Width()), std::max(1, Height()), 32);
    auto* parent = dynamic_cast<TGDIForm*>(Owner());
    // The offset puts the owner's picture where it lies on the screen: with the owner at 100, 50
    // and this form at 130, 70 it is drawn at -30, -20.
    if (parent && parent != this)
        parent->PaintFormTo(m_background, parent->Left() - Left(), parent->Top() - Top());
    else
        fill(m_background, kLightGrey);
    PaintNonWindowed(m_background);
    m_backgroundValid = true;
    return m_background;
}

void TGDIForm::PaintBackground(TGDIControl* control, TDIB& image)
{
    const plat::PixRect mine = control->GetFormBounds();
    CopyDIBRect(image, 0, 0, Background(), mine);
    for (TGDIControl* c : m_controls) {
        // The list is sorted, so nothing after this point can lie beneath the control.
        if (c->ZValue() >= control->ZValue())
            break;
        if (c == control || !c->ShowingOnForm())
            continue;
        const plat::PixRect theirs = c->GetFormBounds();
        const plat::PixRect both = plat::Intersect(theirs, mine);
        if (both.Empty())
            continue;
        // The overlap is given in the other control's coordinates and placed in this one's. With
        // mine 20, 20, 120, 60 and theirs 100, 10, 150, 50 the overlap is 100, 20, 120, 50: the
        // part 0, 10, 20, 40 of their image goes to 80, 0.
        c->PaintTo(image, plat::Offset(both, -theirs.left, -theirs.top), both.left - mine.left, both.top - mine.top);
    }
}

void TGDIForm::PaintGDIControls(TDIB& work, const plat::PixRect& update)
{
    // Takes the form's direct children in window order, which ReorderControls aligns with ZValue,
    // so higher images are copied over lower ones. Controls inside a panel are not reached here.
    for (int i = 0; i < ControlCount(); ++i) {
        auto* c = dynamic_cast<TGDIControl*>(Controls(i));
        if (!c || !c->ShowingOnForm())
            continue;
        const plat::PixRect bounds = c->GetFormBounds();
        const plat::PixRect both = plat::Intersect(bounds, update);
        if (!both.Empty())
            c->PaintTo(work, plat::Offset(both, -bounds.left, -bounds.top), both.left, both.top);
    }
}

void TGDIForm::PaintFormTo(TDIB& target, int dx, int dy)
{
    TDIB work;
    work.SetSize(std::max(1, Width()), std::max(1, Height()), 32);
    CopyDIBRect(work, 0, 0, Background(), {0, 0, Width(), Height()});
    PaintGDIControls(work, {0, 0, Width(), Height()});
    CopyDIBRect(target, dx, dy, work, {0, 0, Width(), Height()});
}

void TGDIForm::PaintWindow(plat::Canvas& screen, const plat::PixRect& update)
{
    const plat::PixRect own = ScreenRect();
    // The update arrives in screen coordinates. For a 200 by 150 form at 100, 100, an update of
    // 90, 120, 150, 300 becomes 0, 20, 50, 150 after the shift and the clipping.
    const plat::PixRect local = plat::Intersect(plat::Offset(update, -own.left, -own.top), {0, 0, Width(), Height()});
    if (local.Empty())
        return;
    TDIB work;
    work.SetSize(Width(), Height(), 32);
    CopyDIBRect(work, local.left, local.top, Background(), local);
    PaintGDIControls(work, local);
    const plat::PixelView view = ViewOf(work);
    screen.CopyRect(plat::Offset(local, own.left, own.top), view, local);
}

void TGDIForm::DoShow()
{
    // Constructing a control sorts it into the list but leaves the window order alone, so the two
    // are brought together before the form shows.
    ReorderControls();
    plat::gui::TForm::DoShow();
}

// ---------------------------------------------------------------------------------
TGDIControl::TGDIControl(plat::gui::TComponent* owner) : plat::gui::TWinControl(owner)
{
    m_form = dynamic_cast<TGDIForm*>(owner);
    dsk::Assert(m_form != nullptr, std::string("GDIControls [") + ClassName() + "] can only be used at GDIForms [" +
                                       (owner ? owner->ClassName() : "nil") + "]");
    // Equal ZValues stack in creation order: the addresses the heap hands out follow no
    // order (after a freed screen a later control could lie below an earlier one).
    static std::uint64_t created = 0;
    // Must be set before AddControl, whose sorted insertion compares it.
    m_creationNumber = ++created;
    m_form->AddControl(this);
    // Only input controls take the focus when pressed (the slider does); a press on a
    // label, a picture or a panel leaves it where it is.
    FocusOnMouseDown = false;
}

TGDIControl::~TGDIControl()
{
    if (m_form)
        m_form->RemoveControl(this);
}

void TGDIControl::BeforeDestruction()
{
    // From here on Redraw does nothing, so changes during teardown start no repainting.
    m_destroying = true;
    plat::gui::TWinControl::BeforeDestruction();
}

void TGDIControl::SetZValue(int value)
{
    if (value == m_zValue)
        return;
    const int old = m_zValue;
    // Stored before the form is told, because its sort reads ZValue().
    m_zValue = value;
    m_form->ZValueChanged(this, old, value);
}

void TGDIControl::ApplyZOrder(TGDIForm* caller)
{
    dsk::Assert(caller == m_form, "Do not use directly, use ZValue in stead");
    if (Parent())
        Parent()->SetChildOrder(this, Parent()->ControlCount() - 1);
}

void TGDIControl::SetZOrder(bool)
{
    throw dsk::EAssertionFailed("Do not use ZOrder of Windows (BringToFront or SendToBack), use ZValue in stead");
}

bool TGDIControl::ShowingOnForm() const
{
    if (!Visible())
        return false;
    // A control inside a hidden panel does not count as showing, even if it is itself visible. The
    // walk ends at the first parent that is not a GDI control, so the form's own visibility plays
    // no part.
    const auto* parent = dynamic_cast<const TGDIControl*>(Parent());
    return !parent || parent->ShowingOnForm();
}

plat::PixRect TGDIControl::GetFormBounds() const
{
    plat::PixRect r{Left(), Top(), Left() + Width(), Top() + Height()};
    if (const auto* parent = dynamic_cast<const TGDIControl*>(Parent())) {
        const plat::PixRect p = parent->GetFormBounds();
        // A control at 5, 5 in a panel at 10, 20 gets 15, 25.
        r = plat::Offset(r, p.left, p.top);
    }
    return r;
}

void TGDIControl::Redraw()
{
    if (m_destroying)
        return;
    if (m_imageValid) {
        // Cleared before the cascade, so further calls before the next paint only invalidate the
        // window.
        m_imageValid = false;
        ++RedrawCount;
        m_form->RepaintAbove(this);
    }
    Invalidate();
}

void TGDIControl::UpdateImage()
{
    if (m_imageValid)
        return;
    if (m_image.Width() != Width() || m_image.Height() != Height() || m_image.BitCount() != 32)
        m_image.SetSize(std::max(1, Width()), std::max(1, Height()), 32);
    // Either branch lays a fresh base, so nothing of the previous look shows through where Paint
    // draws nothing.
    if (IsTransparent())
        m_form->PaintBackground(this, m_image);
    else
        fill(m_image, kLightGrey);
    if (ControlCount() == 0) {
        ++PaintCount;
        Paint();
    } else {
        PaintNonWindowedChildren(*this, m_image);
    }
    m_imageValid = true;
}

void TGDIControl::PaintTo(TDIB& target, const plat::PixRect& from, int x, int y)
{
    UpdateImage();
    CopyDIBRect(target, x, y, m_image, from);
}

void TGDIControl::PaintWindow(plat::Canvas& screen, const plat::PixRect& update)
{
    const plat::PixRect own = ScreenRect();
    const plat::PixRect local = plat::Offset(plat::Intersect(update, own), -own.left, -own.top);
    if (local.Empty())
        return;
    UpdateImage();
    const plat::PixelView view = ViewOf(m_image);
    screen.CopyRect(plat::Offset(local, own.left, own.top), view, local);
}

void TGDIControl::SetVisible(bool v)
{
    const bool changed = v != Visible();
    plat::gui::TWinControl::SetVisible(v);
    if (changed)
        Redraw();
}

void TGDIControl::SetEnabled(bool e)
{
    const bool changed = e != Enabled();
    plat::gui::TWinControl::SetEnabled(e);
    if (changed)
        Redraw();
}

void TGDIControl::BoundsChanged()
{
    // UpdateImage compares sizes only once the image is invalid, so a resize has to drop it here;
    // after a move, what lies beneath has changed as well.
    Redraw();
}

void TGDIControl::DrawEnabledText(plat::Canvas& canvas, const std::string& text, unsigned flags, plat::PixRect rect)
{
    // The rectangle is passed by value, so a measured size would never reach the caller.
    dsk::Assert(!(flags & plat::DT_CALCRECT), "TGDIControl.DrawEnabledText should not be called in calculation mode");
    if (Enabled()) {
        canvas.DrawText(text, rect, flags);
        return;
    }
    const plat::TColor before = canvas.Font.color;
    canvas.Font.color = plat::clBtnHighlight;
    plat::PixRect moved = plat::Offset(rect, 1, 1);
    canvas.DrawText(text, moved, flags);
    // Drawn second, so the shadow text covers the highlight except along its lower right edges.
    canvas.Font.color = plat::clBtnShadow;
    canvas.DrawText(text, rect, flags);
    canvas.Font.color = before;
}

plat::gui::TTextLook TGDIControl::MeasureTextLook(const plat::FontSpec& font, const std::string& text, unsigned flags,
                                                  const plat::PixRect& room) const
{
    plat::gui::TTextLook look;
    look.color = Enabled() ? font.color : plat::clBtnShadow;
    look.room = room;
    plat::PixelBuffer scratch(1, 1);
    plat::Canvas canvas(scratch.View());
    canvas.Font = font;
    plat::PixRect r{0, 0, room.Width(), room.Height()};
    // Alignment flags are dropped so that only the text's extent is measured; DrawText writes it
    // into r, and the one-pixel canvas merely carries the font.
    canvas.DrawText(text, r,
                    (flags & ~unsigned(plat::DT_CENTER | plat::DT_RIGHT | plat::DT_VCENTER | plat::DT_BOTTOM)) |
                        plat::DT_CALCRECT);
    look.width = r.Width();
    look.height = r.Height();
    return look;
}

void TGDIControl::DrawAntiAliasedText(plat::Canvas& canvas, const std::string& text, unsigned flags, plat::PixRect rect)
{
    dsk::Assert(!(flags & plat::DT_CALCRECT),
                "TGDIControl.DrawAntiAliasedText should not be called in calculation mode");
    const plat::TFontQuality before = canvas.Font.quality;
    canvas.Font.quality = plat::fqAntialiased;
    // The quality set on the canvas holds for both passes of the embossed text, and the caller's
    // setting is put back afterwards.
    DrawEnabledText(canvas, text, flags, rect);
    canvas.Font.quality = before;
}

} // namespace menu
