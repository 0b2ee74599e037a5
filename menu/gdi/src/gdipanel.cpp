#include "menu/gdipanel.hpp"

#include <algorithm>

#include "menu/gdiutils.hpp"

namespace menu {
namespace {

// A 3D frame `width` pixels wide: `topLeft` on the top and left edges, `bottomRight` on
// the others; the rectangle shrinks by the width.
void frame3d(plat::Canvas& c, plat::PixRect& r, plat::TColor topLeft, plat::TColor bottomRight, int width)
{
    for (int i = 0; i < width && !r.Empty(); ++i) {
        c.BrushColor = topLeft;
        c.FillRect({r.left, r.top, r.right, r.top + 1});
        c.FillRect({r.left, r.top, r.left + 1, r.bottom});
        c.BrushColor = bottomRight;
        c.FillRect({r.left, r.bottom - 1, r.right, r.bottom});
        c.FillRect({r.right - 1, r.top, r.right, r.bottom});
        r = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    }
}

void bevel(plat::Canvas& c, plat::PixRect& r, TBevelCut cut, int width)
{
    if (cut == bvRaised)
        frame3d(c, r, plat::clBtnHighlight, plat::clBtnShadow, width);
    else if (cut == bvLowered)
        frame3d(c, r, plat::clBtnShadow, plat::clBtnHighlight, width);
}

constexpr plat::TColor kPaleYellow = 0xD0FFFF; // red 255, green 255, blue 208

} // namespace

TCustomGDIPanel::TCustomGDIPanel(plat::gui::TComponent* owner) : TGDIControl(owner)
{
    SetBounds(Left(), Top(), 185, 41);
}

void TCustomGDIPanel::SetAlignment(TAlignment a)
{
    if (a != m_alignment) {
        m_alignment = a;
        Redraw();
    }
}

void TCustomGDIPanel::SetBevelInner(TBevelCut b)
{
    if (b != m_bevelInner) {
        m_bevelInner = b;
        Redraw();
    }
}

void TCustomGDIPanel::SetBevelOuter(TBevelCut b)
{
    if (b != m_bevelOuter) {
        m_bevelOuter = b;
        Redraw();
    }
}

void TCustomGDIPanel::SetBevelWidth(int w)
{
    if (w != m_bevelWidth) {
        m_bevelWidth = w;
        Redraw();
    }
}

void TCustomGDIPanel::SetBorderWidth(int w)
{
    if (w != m_borderWidth) {
        m_borderWidth = w;
        Redraw();
    }
}

void TCustomGDIPanel::SetColor(plat::TColor c)
{
    if (c != m_color) {
        m_color = c;
        Redraw();
    }
}

void TCustomGDIPanel::SetCaption(const std::string& c)
{
    if (c == Caption())
        return;
    TGDIControl::SetCaption(c);
    Redraw();
}

TFontDef TCustomGDIPanel::DefFont() const
{
    return {Font.name, Font.height, plat::ColorToRGB(Font.color), Font.style};
}

void TCustomGDIPanel::SetDefFont(const TFontDef& f)
{
    Font.name = f.Name;
    Font.height = f.Height;
    Font.color = f.Color;
    Font.style = f.Styles;
    Redraw();
}

plat::PixRect TCustomGDIPanel::ChildArea() const
{
    int inset = m_borderWidth;
    if (m_bevelOuter != bvNone)
        inset += m_bevelWidth;
    if (m_bevelInner != bvNone)
        inset += m_bevelWidth;
    return {inset, inset, Width() - inset, Height() - inset};
}

void TCustomGDIPanel::Paint()
{
    plat::Canvas c = ImageCanvas();
    plat::PixRect r{0, 0, Width(), Height()};
    bevel(c, r, m_bevelOuter, m_bevelWidth);
    c.BrushColor = m_color;
    for (int i = 0; i < m_borderWidth && !r.Empty(); ++i) {
        c.FrameRect(r);
        r = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    }
    bevel(c, r, m_bevelInner, m_bevelWidth);
    c.BrushColor = m_color;
    c.FillRect(r);
    if (Caption().empty())
        return;
    c.Font = Font;
    const int h = c.TextHeight("W");
    plat::PixRect text{r.left, r.top + (r.Height() - h) / 2, r.right, r.top + (r.Height() - h) / 2 + h};
    const unsigned align = m_alignment == taCenter         ? unsigned(plat::DT_CENTER)
                           : m_alignment == taRightJustify ? unsigned(plat::DT_RIGHT)
                                                           : 0u;
    DrawEnabledText(c, Caption(), plat::DT_EXPANDTABS | plat::DT_SINGLELINE | align, text);
}

// ---------------------------------------------------------------------------------
TGDIHint::TGDIHint(TGDIForm* form) : TGDIControl(form)
{
    SetParent(form);
    SetZValue(65535);
}

void TGDIHint::SetDefinition(const IHintDefinition* definition)
{
    dsk::Assert(definition != nullptr, "TGDIHint.SetButton: the button has no definition");
    m_definition = definition;
    Redraw();
}

plat::PixRect TGDIHint::CalcHintRect(int maxWidth, const std::string& text)
{
    dsk::Assert(m_definition != nullptr, "TGDIHint.CalcHintRect: the button has no definition");
    const TDIB* picture = m_definition->HintPicture();
    plat::PixelBuffer scratch(1, 1, 4);
    plat::Canvas c(scratch.View());
    c.Font = Font;
    plat::PixRect r{0, 0, maxWidth, 0};
    if (picture && !picture->Empty()) {
        r.right = picture->Width();
        c.Font = m_definition->HintFont();
    }
    c.DrawText(text, r, plat::DT_CALCRECT | plat::DT_WORDBREAK | plat::DT_NOPREFIX);
    r.right += 6;
    r.bottom += 2;
    return r;
}

void TGDIHint::Place(const plat::PixRect& screenRect, const std::string& text)
{
    m_placing = true;
    const plat::PixRect formRect = Form()->ScreenRect();
    plat::PixRect r = plat::Offset(screenRect, -formRect.left, -formRect.top);
    SetCaption(text);
    r.bottom += 4;
    if (r.bottom > Form()->Height() - 20) {
        const int excess = r.bottom - (Form()->Height() - 20);
        r = plat::Offset(r, 0, -excess);
    }
    if (r.right > Form()->Width() - 20) {
        const int excess = r.right - (Form()->Width() - 20);
        r = plat::Offset(r, -excess, 0);
    }
    if (r.left < 0)
        r = plat::Offset(r, -r.left, 0);
    // The top edge stays on the form too, so a hint taller than the form keeps its top.
    if (r.top < 0)
        r = plat::Offset(r, 0, -r.top);
    SetBounds(r.left, r.top, r.Width(), r.Height());
    Redraw();
    m_placing = false;
}

void TGDIHint::SetCaption(const std::string& c)
{
    TGDIControl::SetCaption(c);
    if (m_placing)
        return;
    plat::PixelBuffer scratch(1, 1, 4);
    plat::Canvas canvas(scratch.View());
    canvas.Font = Font;
    SetBounds(Left(), Top(), canvas.TextWidth(c) + 6, canvas.TextHeight(c) + 4);
}

void TGDIHint::Paint()
{
    plat::Canvas c = ImageCanvas();
    const plat::PixRect text{2, 2, Width(), Height()};
    const TDIB* picture = m_definition ? m_definition->HintPicture() : nullptr;
    if (!picture || picture->Empty()) {
        c.PenColor = plat::clBlack;
        c.BrushColor = kPaleYellow;
        c.Rectangle(text);
    } else if (picture->Transparent() || m_definition->Translucent()) {
        TDIB work;
        work.SetSize(picture->Width(), picture->Height(), 32);
        const int w = std::min(picture->Width(), text.Width()), h = std::min(picture->Height(), text.Height());
        const plat::PixRect region{text.left, text.top, text.left + w, text.top + h};
        CopyDIBRect(work, region.left, region.top, Image(), region);
        if (!DrawDIB(work, *picture, m_definition->Translucent(), m_definition->TranslucencyFactor())) {
            plat::Canvas onWork(ViewOf(work));
            picture->Draw(onWork, {0, 0, picture->Width(), picture->Height()});
        }
        CopyDIBRect(Image(), region.left, region.top, work, region);
    } else {
        picture->Draw(c, {0, 0, picture->Width(), picture->Height()});
    }
    if (m_definition)
        c.Font = m_definition->HintFont();
    plat::PixRect r = text;
    c.DrawText(Caption(), r, plat::DT_WORDBREAK | plat::DT_NOPREFIX);
}

} // namespace menu
