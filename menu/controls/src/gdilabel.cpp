/*
 * Draws a text label into its control image, with alignment, vertical layout, wrapping,
 * anti-aliasing and translucency. DoDrawText serves two purposes: with DT_CALCRECT it measures and
 * returns early, otherwise it fills the background and draws. AdjustBounds measures to fit the
 * label to its text, and Paint measures to place the text vertically. Changes to text or font pass
 * through both Redraw and AdjustBounds.
 */
#include "menu/gdilabel.hpp"

#include <algorithm>

#include "menu/gdiutils.hpp"

namespace menu {

TCustomGDILabel::TCustomGDILabel(plat::gui::TComponent* owner) : TGDIControl(owner)
{
    if (auto* form = dynamic_cast<plat::gui::TWinControl*>(owner))
        SetParent(form);
    // A label takes no focus, by the keyboard or the mouse.
    TabStop = false;
    Font.color = plat::clWindowText;
    SetBounds(Left(), Top(), 65, 17);
    AdjustBounds();
}

void TCustomGDILabel::SetAlignment(TAlignment a)
{
    if (a != m_alignment) {
        m_alignment = a;
        Redraw();
    }
}

void TCustomGDILabel::SetLayout(TTextLayout l)
{
    if (l != m_layout) {
        m_layout = l;
        Redraw();
    }
}

void TCustomGDILabel::SetWordWrap(bool v)
{
    if (v == m_wordWrap)
        return;
    m_wordWrap = v;
    AdjustBounds();
    Redraw();
}

void TCustomGDILabel::SetLabelAutoSize(bool v)
{
    if (v == m_autoSize)
        return;
    m_autoSize = v;
    // Switching auto size on fits the label now; switching it off leaves the bounds as they are,
    // since AdjustBounds then returns at once.
    AdjustBounds();
}

void TCustomGDILabel::SetShowAccelChar(bool v)
{
    if (v != m_showAccelChar) {
        m_showAccelChar = v;
        Redraw();
    }
}

void TCustomGDILabel::SetTransparent(bool v)
{
    if (v != m_transparent) {
        m_transparent = v;
        Redraw();
    }
}

void TCustomGDILabel::SetTranslucent(bool v)
{
    if (v != m_translucent) {
        m_translucent = v;
        Redraw();
    }
}

void TCustomGDILabel::SetTranslucencyFactor(int f)
{
    f = std::clamp(f, 0, 255);
    if (f != m_factor) {
        m_factor = f;
        Redraw();
    }
}

void TCustomGDILabel::SetAntiAliased(bool v)
{
    if (v != m_antiAliased) {
        m_antiAliased = v;
        Redraw();
    }
}

void TCustomGDILabel::SetFont(const plat::FontSpec& f)
{
    Font = f;
    Redraw();
    AdjustBounds();
}

void TCustomGDILabel::SetCaption(const std::string& c)
{
    if (c == Caption())
        return;
    TGDIControl::SetCaption(c);
    Redraw();
    AdjustBounds();
}

TFontDef TCustomGDILabel::DefFont() const
{
    // The colour leaves as plain RGB, so a system colour such as clWindowText does not come back
    // as a system colour through SetDefFont.
    return {Font.name, Font.height, plat::ColorToRGB(Font.color), Font.style};
}

void TCustomGDILabel::SetDefFont(const TFontDef& f)
{
    // Starts from the current font, so settings that TFontDef does not carry are kept.
    plat::FontSpec spec = Font;
    spec.name = f.Name;
    spec.height = f.Height;
    spec.color = f.Color;
    spec.style = f.Styles;
    SetFont(spec);
}

void TCustomGDILabel::KeyPress(char& key)
{
    TGDIControl::KeyPress(key);
}

void TCustomGDILabel::AdjustBounds()
{
    if (!m_autoSize)
        return;
    // Measured on a scratch canvas, as on the screen.
    plat::PixelBuffer scratch(1, 1);
    plat::Canvas canvas(scratch.View());
    // The current width goes in as the limit for wrapping, and the measured right and bottom come
    // back as the new size.
    plat::PixRect r{0, 0, Width(), Height()};
    DoDrawText(canvas, r, plat::DT_EXPANDTABS | plat::DT_CALCRECT | (m_wordWrap ? unsigned(plat::DT_WORDBREAK) : 0u));
    int left = Left();
    // A right-aligned label keeps its right edge and grows to the left: going from width 65 to 80
    // moves it 15 to the left.
    if (m_alignment == taRightJustify)
        left -= r.right - Width();
    // Bounds that already fit are not set again.
    if (left != Left() || r.right != Width() || r.bottom != Height())
        SetBounds(left, Top(), r.right, r.bottom);
}

bool TCustomGDILabel::TextLook(plat::gui::TTextLook& look) const
{
    const std::string text = GetLabelText();
    if (text.empty())
        return false;
    look = MeasureTextLook(Font, text,
                           plat::DT_EXPANDTABS | (m_wordWrap ? unsigned(plat::DT_WORDBREAK) : 0u) |
                               (m_showAccelChar ? 0u : unsigned(plat::DT_NOPREFIX)),
                           {0, 0, Width(), Height()});
    return true;
}

void TCustomGDILabel::DoDrawText(plat::Canvas& canvas, plat::PixRect& rect, unsigned flags)
{
    std::string text = GetLabelText();
    const bool measuring = (flags & plat::DT_CALCRECT) != 0;
    // Empty text, or a lone "&" read as an accelerator mark, would measure as nothing; the added
    // space gives the label the height of a line.
    if (measuring && (text.empty() || (m_showAccelChar && text == "&")))
        text += ' ';
    if (!m_showAccelChar)
        flags |= plat::DT_NOPREFIX;
    canvas.Font = Font;
    if (measuring) {
        canvas.DrawText(text, rect, flags);
        return;
    }
    // Fills the whole label and not rect, which Paint may have moved down. The brush is made clear
    // again afterwards, so the text does not paint its own background.
    if (!m_transparent) {
        canvas.BrushClear = false;
        canvas.BrushColor = Color;
        canvas.FillRect({0, 0, Width(), Height()});
    }
    canvas.BrushClear = true;
    if (m_translucent)
        DoDrawTranslucent(canvas, text, flags, rect);
    else if (m_antiAliased)
        DrawAntiAliasedText(canvas, text, flags, rect);
    else
        DrawEnabledText(canvas, text, flags, rect);
}

void TCustomGDILabel::DoDrawTranslucent(plat::Canvas& canvas, const std::string& text, unsigned flags,
                                        const plat::PixRect& rect)
{
    // Measuring needs no picture, and DoDrawText has returned before this point in that mode.
    dsk::Assert(!(flags & plat::DT_CALCRECT),
                "TCustomGDILabel.DoDrawTranslucent should not be called in calculation mode");
    // The text on a copy of what lies beneath, then blended over it: only the text shows
    // through by the factor.
    TDIB textPicture;
    textPicture.SetSize(Width(), Height(), 24);
    CopyDIBRect(textPicture, 0, 0, Image(), {0, 0, Width(), Height()});
    plat::Canvas tc(ViewOf(textPicture));
    tc.Font = canvas.Font;
    tc.BrushClear = true;
    if (m_antiAliased)
        DrawAntiAliasedText(tc, text, flags, rect);
    else
        DrawEnabledText(tc, text, flags, rect);
    DrawDIB(Image(), textPicture, true, m_factor);
}

void TCustomGDILabel::Paint()
{
    unsigned flags = plat::DT_EXPANDTABS;
    if (m_wordWrap)
        flags |= plat::DT_WORDBREAK;
    if (m_alignment == taRightJustify)
        flags |= plat::DT_RIGHT;
    else if (m_alignment == taCenter)
        flags |= plat::DT_CENTER;
    plat::PixRect rect{0, 0, Width(), Height()};
    plat::Canvas canvas = ImageCanvas();
    if (m_layout != tlTop) {
        // Measured on a copy, because DT_CALCRECT rewrites the rectangle it is given.
        plat::PixRect measured = rect;
        DoDrawText(canvas, measured, flags | plat::DT_CALCRECT);
        // With a height of 40 and text 16 high, room is 24: bottom layout moves the text down by
        // 24, centre by 12. Text taller than the label gives a negative room and starts above the
        // top edge.
        const int room = Height() - measured.bottom;
        rect = plat::Offset(rect, 0, m_layout == tlBottom ? room : room / 2);
    }
    DoDrawText(canvas, rect, flags);
}

} // namespace menu
