/*
 * Draws a panel as nested frames around a filled face with a one-line caption, and keeps aligned
 * children inside those frames. Paint works inwards: edge, outer bevel, border, inner bevel, face.
 * ChildArea adds up the same widths, so the two must change together or children would cover a
 * frame. Setters that alter a frame go through FrameChanged, which moves the children as well as
 * redrawing; colour, caption and font setters only redraw.
 */
#include "menu/gdipanel.hpp"

#include <algorithm>

#include "menu/gdiutils.hpp"

namespace menu {
namespace {

// A 3D frame `width` pixels wide: `topLeft` on the top and left edges, `bottomRight` on
// the others; the rectangle shrinks by the width.
void frame3d(plat::Canvas& c, plat::PixRect& r, plat::TColor topLeft, plat::TColor bottomRight, int width)
{
    // Bottom and right are filled last, so the top-right and bottom-left corners take bottomRight.
    // A 3 by 3 rectangle holds two rings before Empty() ends the loop.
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

// bvNone draws nothing and leaves the rectangle unshrunk, just as ChildArea adds no width for it.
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
        FrameChanged();
    }
}

void TCustomGDIPanel::SetBevelOuter(TBevelCut b)
{
    if (b != m_bevelOuter) {
        m_bevelOuter = b;
        FrameChanged();
    }
}

void TCustomGDIPanel::SetBevelWidth(int w)
{
    if (w != m_bevelWidth) {
        m_bevelWidth = w;
        FrameChanged();
    }
}

void TCustomGDIPanel::SetBorderWidth(int w)
{
    if (w != m_borderWidth) {
        m_borderWidth = w;
        FrameChanged();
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

void TCustomGDIPanel::FrameChanged()
{
    Realign();
    Redraw();
}

void TCustomGDIPanel::SetBorderStyle(TBorderStyle b)
{
    if (b != m_borderStyle) {
        m_borderStyle = b;
        FrameChanged();
    }
}

void TCustomGDIPanel::SetCtl3D(bool v)
{
    if (v == m_ctl3D)
        return;
    m_ctl3D = v;
    // Without the single border EdgeWidth() is 0 whatever m_ctl3D says, so nothing would move.
    if (m_borderStyle == bsSingle)
        FrameChanged();
}

int TCustomGDIPanel::EdgeWidth() const
{
    if (m_borderStyle == bsNone)
        return 0;
    return m_ctl3D ? 2 : 1;
}

void TCustomGDIPanel::AdjustClientRect(plat::gui::TRect& rect) const
{
    const plat::PixRect a = ChildArea();
    rect = {a.left, a.top, a.right, a.bottom};
}

void TCustomGDIPanel::DockDrop(plat::gui::TControl* client, const plat::gui::TRect& dockRect)
{
    using namespace plat::gui;
    if (!AutoSize()) {
        TGDIControl::DockDrop(client, dockRect);
        return;
    }
    // Holds m_dockSizing until the function is left, by an exception too. CanAutoSize refuses
    // meanwhile; otherwise the automatic size would add the frame's margin to the room given here.
    struct Hold {
        bool& flag;
        explicit Hold(bool& f) : flag(f) { flag = true; }
        ~Hold() { flag = false; }
    } hold(m_dockSizing);
    const int w = dockRect.Width(), h = dockRect.Height();
    switch (Align()) {
    case alLeft:
        if (Width() == 0)
            SetWidth(w);
        break;
    case alRight:
        // The right edge has to stay put, so the left edge moves by the same amount: on a form 300
        // wide, left 300 and width 0 become left 260 and width 40. The bottom case does this with
        // the top edge.
        if (Width() == 0)
            SetBounds(Left() - w, Top(), w, Height());
        break;
    case alTop:
        if (Height() == 0)
            SetHeight(h);
        break;
    case alBottom:
        if (Height() == 0)
            SetBounds(Left(), Top() - h, Width(), h);
        break;
    default:
        break;
    }
    // The base class docks the control only after the panel has its room, with automatic sizing
    // still held off.
    TGDIControl::DockDrop(client, dockRect);
}

bool TCustomGDIPanel::CanAutoSize(int& newWidth, int& newHeight)
{
    return !m_dockSizing && TGDIControl::CanAutoSize(newWidth, newHeight);
}

plat::PixRect TCustomGDIPanel::ChildArea() const
{
    // A sunken edge of 2, a border of 3 and two bevels of 2 give 9, so a 120 by 60 panel leaves
    // {9, 9, 111, 51}.
    int inset = EdgeWidth() + m_borderWidth;
    if (m_bevelOuter != bvNone)
        inset += m_bevelWidth;
    if (m_bevelInner != bvNone)
        inset += m_bevelWidth;
    return {inset, inset, Width() - inset, Height() - inset};
}

bool TCustomGDIPanel::TextLook(plat::gui::TTextLook& look) const
{
    if (Caption().empty())
        return false;
    look = MeasureTextLook(Font, Caption(), plat::DT_EXPANDTABS | plat::DT_SINGLELINE, ChildArea());
    return true;
}

void TCustomGDIPanel::Paint()
{
    plat::Canvas c = ImageCanvas();
    plat::PixRect r{0, 0, Width(), Height()};
    if (m_borderStyle == bsSingle && m_ctl3D) {
        frame3d(c, r, plat::clBtnShadow, plat::clBtnHighlight, 1);
        frame3d(c, r, plat::cl3DDkShadow, plat::cl3DLight, 1);
    } else if (m_borderStyle == bsSingle) {
        frame3d(c, r, plat::clWindowFrame, plat::clWindowFrame, 1);
    }
    bevel(c, r, m_bevelOuter, m_bevelWidth);
    c.BrushColor = m_color;
    // The border has the face's colour, so it shows only as a gap between the bevels.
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
    // The flags ask for no vertical centring, so it is worked out from one line's height: with 39
    // rows left and a line of 15, the text starts 12 rows down.
    const int h = c.TextHeight("W");
    plat::PixRect text{r.left, r.top + (r.Height() - h) / 2, r.right, r.top + (r.Height() - h) / 2 + h};
    const unsigned align = m_alignment == taCenter         ? unsigned(plat::DT_CENTER)
                           : m_alignment == taRightJustify ? unsigned(plat::DT_RIGHT)
                                                           : 0u;
    DrawEnabledText(c, Caption(), plat::DT_EXPANDTABS | plat::DT_SINGLELINE | align, text);
}

} // namespace menu
