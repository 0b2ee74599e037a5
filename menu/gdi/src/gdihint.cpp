#include "menu/gdihint.hpp"

#include <algorithm>

#include "menu/gdiutils.hpp"

namespace menu {
namespace {

constexpr plat::TColor kPaleYellow = 0xD0FFFF; // red 255, green 255, blue 208

} // namespace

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
