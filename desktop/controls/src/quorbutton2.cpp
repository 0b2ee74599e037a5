/*
 * Draws two push buttons, one with a centred caption and one with a glyph and caption from the
 * left, and holds the table of named kinds that the second can take its look from. Paint works out
 * the draw state once, PaintFrame draws the border and shrinks the rectangle, and PaintCaption
 * fills what is left. SetKind finds a name in the kind resource and copies that entry's glyph,
 * caption and hint. The resource is one shared object, built by GetKindResource when there is none
 * and deleted by FreeKindResource, so references to it must not outlive that call.
 */
#include "desktop/quorbutton2.hpp"

#include <cmath>

#include "desktop/buttonkinds.hpp"
#include "desktop/finalize.hpp"
#include "desktop/quordraw.hpp"

namespace dsk {
namespace {

plat::PixRect inset2(const plat::PixRect& r, int dx, int dy)
{
    return {r.left + dx, r.top + dy, r.right - dx, r.bottom - dy};
}

TQuorKindResource* g_kindResource = nullptr;
bool g_kindResourceMissing = false;

} // namespace

// ---------------------------------------------------------------------------------------
// TQuorButton2

TQuorButton2::TQuorButton2(TComponent* owner) : TButton(owner), m_colors(this)
{
    plat::FontSpec f = Font();
    f.color = plat::clBtnText;
    // Eight points in pixels at the screen's resolution: at 96 pixels per inch 8 * 96 / 72 =
    // 10.67, rounded to 11.
    f.height = static_cast<int>(std::lround(8.0 * Screen().PixelsPerInch() / 72.0));
    SetFont(f);
    SetBounds(Left(), Top(), 104, 24);
}

void TQuorButton2::SetFocusStyle(TQuorButtonFocusStyle s)
{
    if (s != m_focusStyle) {
        m_focusStyle = s;
        Invalidate();
    }
}

// The first match wins: disabled, pressed, focused, default. A focused or pressed default button
// therefore does not report b2Default, which is why PaintFrame looks at m_defaultLook besides the
// state.
TQuorButton2DrawState TQuorButton2::DrawState() const
{
    if (!Enabled())
        return b2Disabled;
    if (Pressed())
        return b2Pressed;
    if (Focused())
        return b2Focused;
    return m_defaultLook ? b2Default : b2Normal;
}

void TQuorButton2::ActiveDefaultChanged(bool active)
{
    if (active == m_defaultLook)
        return;
    m_defaultLook = active;
    Repaint();
}

void TQuorButton2::Paint(plat::Canvas& canvas)
{
    plat::PixRect r{0, 0, Width(), Height()};
    const TQuorButton2DrawState state = DrawState();
    PaintFrame(canvas, r, state);
    PaintCaption(canvas, r, state);
}

// Shrinks the caller's r to the area left for the caption. For FS_WINDOWS and FS_QUORVANI alike
// the insets made here add up to two pixels a side, marked or not, so the caption stays put when
// the focus or default mark comes and goes.
void TQuorButton2::PaintFrame(plat::Canvas& canvas, plat::PixRect& r, TQuorButton2DrawState state)
{
    plat::TColor colours[5];
    m_colors.FrameColors(colours);
    const bool marked = state == b2Focused || m_defaultLook;
    const TQuorFrameStyle style = state == b2Pressed ? frShadowFrame : frRaised;
    if (m_focusStyle == FS_WINDOWS && marked) {
        canvas.BrushClear = false;
        canvas.BrushColor = m_colors.Btn3DDkShadow();
        canvas.FrameRect(r);
        r = inset2(r, 1, 1);
    }
    QuorDrawFrame(canvas, r, colours, style);
    if (m_focusStyle == FS_WINDOWS && !marked)
        r = inset2(r, 1, 1);
    if (m_focusStyle == FS_QUORVANI) {
        r = inset2(r, 1, 1);
        if (marked && state != b2Pressed) {
            canvas.PenColor = m_colors.BtnHighlight();
            canvas.MoveTo(r.left, r.top);
            canvas.LineTo(r.left, r.bottom);
            canvas.PenColor = m_colors.BtnShadow();
            canvas.MoveTo(r.right - 2, r.top);
            canvas.LineTo(r.right - 2, r.bottom);
        }
    }
    r = inset2(r, 1, 1);
}

void TQuorButton2::PaintFocusRect(plat::Canvas& canvas)
{
    if (!Focused())
        return;
    canvas.PenColor = plat::clWindowFrame;
    canvas.BrushColor = plat::clBtnFace;
    canvas.DrawFocusRect(inset2({0, 0, Width(), Height()}, 4, 4));
}

// r comes by value, so the one-pixel shift of a pressed button moves the caption only; the focus
// rectangle is measured from the whole control and does not move.
void TQuorButton2::PaintCaption(plat::Canvas& canvas, plat::PixRect r, TQuorButton2DrawState state)
{
    canvas.Font = Font();
    if (state == b2Pressed)
        r = plat::Offset(r, 1, 1);
    const plat::TColor colours[2] = {m_colors.BtnShadow(), m_colors.BtnHighlight()};
    QuorDrawCaption(canvas, r, Caption(), Enabled() ? csNormal : csEmbossed, haCenter, vaCenter, colours, nullptr, 0,
                    0);
    PaintFocusRect(canvas);
}

// Runs the ordinary Paint on a picture in memory, over a background in the control's own colour.
// Each side of the buffer is at least 1 pixel, even for a button without width or height.
plat::PixelBuffer TQuorButton2::PaintToBuffer()
{
    plat::PixelBuffer buffer(std::max(Width(), 1), std::max(Height(), 1), 4);
    plat::Canvas canvas(buffer.View());
    canvas.BrushColor = Color();
    canvas.FillRect({0, 0, Width(), Height()});
    Paint(canvas);
    return buffer;
}

// ---------------------------------------------------------------------------------------
// TQuorGlyphButton2

TQuorGlyphButton2::TQuorGlyphButton2(TComponent* owner) : TQuorButton2(owner)
{
}

void TQuorGlyphButton2::SetKind(const std::string& name)
{
    if (name == m_kind)
        return;
    if (name != "QK_CUSTOM") {
        const int index = GetKindResource().IndexOfKind(name);
        if (index >= 0) {
            LoadPropertiesFromKind(index);
            // Has to follow the load: SetGlyph, called from there, puts the kind back to
            // QK_CUSTOM, as TextChanged does for a new caption.
            m_kind = name;
            return;
        }
    }
    // Reached for QK_CUSTOM and for a name the resource lacks; glyph, caption and hint stay as
    // they were.
    m_kind = "QK_CUSTOM";
}

void TQuorGlyphButton2::SetGlyph(const TBitmap& bitmap)
{
    m_glyph.Assign(bitmap);
    m_glyph.SetTransparent(true);
    m_kind = "QK_CUSTOM";
}

void TQuorGlyphButton2::SetMargin(int m)
{
    if (m != m_margin) {
        m_margin = m;
        Invalidate();
    }
}

void TQuorGlyphButton2::SetSpacing(int s)
{
    if (s != m_spacing) {
        m_spacing = s;
        Invalidate();
    }
}

void TQuorGlyphButton2::LoadPropertiesFromKind(int index)
{
    const TQuorKindResource& kinds = GetKindResource();
    Assert(index >= 0 && index < kinds.Count(),
           std::string(ClassName()) + ".LoadPropertiesFromKind: Index out of range.");
    const TQuorKind& kind = kinds.Kind(index);
    SetGlyph(kind.Glyph);
    SetCaption(kind.Caption);
    SetHint(kind.Hint);
    Invalidate();
}

void TQuorGlyphButton2::TextChanged()
{
    TQuorButton2::TextChanged();
    m_kind = "QK_CUSTOM";
}

// A help button opens the nearest help context, its own first and then its parents' going
// outwards, and leaves out the inherited click. If none of them has a context it clicks as an
// ordinary button does.
void TQuorGlyphButton2::Click()
{
    if (m_kind == "QK_HELP") {
        for (TControl* c = this; c; c = c->Parent())
            if (c->HelpContext != 0) {
                Application().HelpContext(c->HelpContext);
                return;
            }
    }
    TQuorButton2::Click();
}

void TQuorGlyphButton2::PaintCaption(plat::Canvas& canvas, plat::PixRect r, TQuorButton2DrawState state)
{
    canvas.Font = Font();
    // The margin is kept free on both sides, though glyph and caption start at the left one.
    r = inset2(r, m_margin, 0);
    if (state == b2Pressed)
        r = plat::Offset(r, 1, 1);
    if (!m_glyph.Transparent())
        m_glyph.SetTransparent(true);
    const plat::TColor colours[2] = {QuorColors().BtnShadow(), QuorColors().BtnHighlight()};
    QuorDrawCaption(canvas, r, Caption(), Enabled() ? csNormal : csEmbossed, haLeft, vaCenter, colours,
                    m_glyph.Empty() ? nullptr : &m_glyph, m_spacing, 0);
    PaintFocusRect(canvas);
}

// ---------------------------------------------------------------------------------------
// The kind resource

void TQuorKind::Assign(const TQuorKind& other)
{
    Caption = other.Caption;
    QuorKind = other.QuorKind;
    Glyph.Assign(other.Glyph);
    Hint = other.Hint;
}

// Each entry is allocated on its own, so the returned reference stays good while later additions
// make the vector grow. Loading from the resource replaces the entries and ends it.
TQuorKind& TQuorKindResource::Add()
{
    m_kinds.push_back(std::make_unique<TQuorKind>());
    return *m_kinds.back();
}

int TQuorKindResource::IndexOfKind(const std::string& name) const
{
    for (std::size_t i = 0; i < m_kinds.size(); ++i)
        if (m_kinds[i]->QuorKind == name)
            return static_cast<int>(i);
    return -1;
}

// Builds the list aside and moves it in at the end, so a glyph that fails to load throws and
// leaves the present entries untouched. The loop starts at 1, which puts button kind k at index k
// - 1: kind 1 is entry 0.
void TQuorKindResource::LoadFromResource()
{
    const std::string resource = "TQUORKINDRESOURCE";
    if (g_kindResourceMissing)
        throw EResNotFound(resource);
    // The named kinds are the button kinds after the custom one, in the same order.
    std::vector<std::unique_ptr<TQuorKind>> read;
    for (int k = 1; k < kButtonKindCount; ++k) {
        const TQuorKindInfo& info = KindInfo(static_cast<TQuorButtonKind>(k));
        auto kind = std::make_unique<TQuorKind>();
        kind->Caption = info.Caption;
        kind->QuorKind = info.Named;
        kind->Hint = info.Hint;
        if (!LoadGlyphResource(info.Resource, kind->Glyph))
            throw EResNotFound(resource);
        read.push_back(std::move(kind));
    }
    m_kinds = std::move(read);
}

TQuorKindResource& GetKindResource()
{
    if (!g_kindResource) {
        TFinalizationList& registry = TFinalizationList::Instance();
        if (!registry.IsRegistered(&FreeKindResource))
            registry.RegisterFinalizeProcedure(&FreeKindResource);
        g_kindResource = new TQuorKindResource(nullptr);
        g_kindResource->LoadFromResource();
        registry.AddFinalizeProcedure(&FreeKindResource);
    }
    return *g_kindResource;
}

// Deleting null does nothing, so a second call is harmless, as when the tests call it after the
// finalization list. The cleared pointer makes the next GetKindResource build a new resource.
void FreeKindResource()
{
    delete g_kindResource;
    g_kindResource = nullptr;
}

// Takes effect at the next load only; a resource already built goes on serving until it is freed.
void SetKindResourceMissingForTests(bool missing)
{
    g_kindResourceMissing = missing;
}

void ResetKindResourceForTests()
{
    TFinalizationList::Finalize();
    FreeKindResource();
}

} // namespace dsk
