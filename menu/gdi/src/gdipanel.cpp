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

} // namespace menu
