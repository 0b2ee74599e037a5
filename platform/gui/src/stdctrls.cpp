#include "plat/gui_stdctrls.hpp"

#include <SDL.h>

#include <algorithm>

namespace plat::gui {
namespace {

std::string g_clipboard;

// A raised face with a frame, clipped to the update rectangle; returns the old clip.
plat::PixRect begin_paint(plat::Canvas& screen, const plat::PixRect& r, const plat::PixRect& update)
{
    const plat::PixRect old = screen.Clip();
    screen.SetClip(plat::Intersect(old, plat::Intersect(r, update)));
    return old;
}

void draw_caption(plat::Canvas& screen, const std::string& text, plat::PixRect r, const plat::FontSpec& font,
                  unsigned flags)
{
    screen.Font = font;
    screen.BrushClear = true;
    screen.DrawText(text, r, flags);
}

} // namespace

TLabel::TLabel(TComponent* owner) : TWinControl(owner)
{
    TabStop = false;
}

void TLabel::PaintWindow(plat::Canvas& screen, const plat::PixRect& update)
{
    const plat::PixRect r = ScreenRect();
    const plat::PixRect old = begin_paint(screen, r, update);
    plat::PixRect text = r;
    draw_caption(screen, Caption(), text, Font,
                 plat::DT_LEFT | plat::DT_NOPREFIX | (WordWrap ? plat::DT_WORDBREAK : plat::DT_SINGLELINE));
    screen.SetClip(old);
}

TImage::TImage(TComponent* owner) : TWinControl(owner)
{
    TabStop = false;
}

void TImage::PaintWindow(plat::Canvas& screen, const plat::PixRect& update)
{
    const plat::PixRect r = ScreenRect();
    const plat::PixRect old = begin_paint(screen, r, update);
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    const int radius = std::min(r.right - r.left, r.bottom - r.top) / 2 - 1;
    screen.BrushClear = false;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            const int dx = x - cx, dy = y - cy;
            if (dx * dx + dy * dy > radius * radius)
                continue;
            const bool cross =
                (dx == dy || dx == -dy || dx == dy + 1 || dx == -dy + 1) && dx * dx + dy * dy < (radius * radius) / 3;
            screen.BrushColor = cross ? plat::clWhite : plat::clRed;
            screen.FillRect({x, y, x + 1, y + 1});
        }
    screen.SetClip(old);
}

TRadioButton::TRadioButton(TComponent* owner) : TButtonControl(owner)
{
}

void TRadioButton::SetChecked(bool c)
{
    if (m_checked == c)
        return;
    m_checked = c;
    if (c && Parent())
        for (int i = 0; i < Parent()->ControlCount(); ++i)
            if (auto* other = dynamic_cast<TRadioButton*>(Parent()->Controls(i)); other && other != this)
                other->SetChecked(false);
    Invalidate();
}

void TRadioButton::Click()
{
    SetChecked(true);
    TButtonControl::Click();
}

void TRadioButton::PaintWindow(plat::Canvas& screen, const plat::PixRect& update)
{
    const plat::PixRect r = ScreenRect();
    const plat::PixRect old = begin_paint(screen, r, update);
    const int top = (r.top + r.bottom) / 2 - 6;
    screen.BrushClear = false;
    screen.BrushColor = plat::clBtnShadow;
    screen.FillRect({r.left, top, r.left + 12, top + 12});
    screen.BrushColor = plat::clWindow;
    screen.FillRect({r.left + 1, top + 1, r.left + 11, top + 11});
    if (m_checked) {
        screen.BrushColor = plat::clWindowText;
        screen.FillRect({r.left + 4, top + 4, r.left + 8, top + 8});
    }
    draw_caption(screen, Caption(), {r.left + 17, r.top, r.right, r.bottom}, Font,
                 plat::DT_LEFT | plat::DT_VCENTER | plat::DT_SINGLELINE);
    screen.SetClip(old);
}

TMemo::TMemo(TComponent* owner) : TWinControl(owner)
{
}

void TMemo::SetText(const std::string& t)
{
    m_text = t;
    Invalidate();
}

void TMemo::PaintWindow(plat::Canvas& screen, const plat::PixRect& update)
{
    const plat::PixRect r = ScreenRect();
    const plat::PixRect old = begin_paint(screen, r, update);
    screen.BrushClear = false;
    screen.BrushColor = plat::clBtnShadow;
    screen.FillRect(r);
    screen.BrushColor = plat::clWindow;
    screen.FillRect({r.left + 1, r.top + 1, r.right - 1, r.bottom - 1});
    draw_caption(screen, m_text, {r.left + 3, r.top + 2, r.right - 3, r.bottom - 2}, Font,
                 plat::DT_LEFT | plat::DT_WORDBREAK | plat::DT_NOPREFIX);
    screen.SetClip(old);
}

TPanel::TPanel(TComponent* owner) : TWinControl(owner)
{
    TabStop = false;
}

void TPanel::PaintWindow(plat::Canvas& screen, const plat::PixRect& update)
{
    const plat::PixRect r = ScreenRect();
    const plat::PixRect old = begin_paint(screen, r, update);
    screen.BrushClear = false;
    screen.BrushColor = plat::clBtnFace;
    screen.FillRect(r);
    screen.SetClip(old);
}

TOkButton::TOkButton(TComponent* owner) : TButtonControl(owner)
{
    SetCaption("OK");
    Default = true;
    ModalResult = mrOk;
}

void TOkButton::Click()
{
    // The click handler may choose the result; OK only when it chose none.
    TWinControl::Click();
    if (TCustomForm* f = GetParentForm(this); f && f->ModalResult == mrNone)
        f->ModalResult = ModalResult;
}

void TOkButton::PaintWindow(plat::Canvas& screen, const plat::PixRect& update)
{
    const plat::PixRect r = ScreenRect();
    const plat::PixRect old = begin_paint(screen, r, update);
    screen.BrushClear = false;
    screen.BrushColor = plat::clWindowText; // the default button's dark frame
    screen.FillRect(r);
    screen.BrushColor = plat::clBtnFace;
    screen.FillRect({r.left + 1, r.top + 1, r.right - 1, r.bottom - 1});
    // The yellow check mark left of the caption.
    const int gx = r.left + 8, gy = (r.top + r.bottom) / 2;
    screen.BrushColor = 0x00FFFF; // yellow
    for (int i = 0; i < 4; ++i)
        screen.FillRect({gx + i, gy + i - 2, gx + i + 2, gy + i + 1});
    for (int i = 0; i < 8; ++i)
        screen.FillRect({gx + 4 + i, gy + 1 - i, gx + 6 + i, gy + 4 - i});
    draw_caption(screen, Caption(), {gx + 16, r.top, r.right - 4, r.bottom}, Font,
                 plat::DT_CENTER | plat::DT_VCENTER | plat::DT_SINGLELINE);
    screen.SetClip(old);
}

void SetClipboardText(const std::string& text)
{
    g_clipboard = text;
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
        SDL_SetClipboardText(text.c_str());
}

std::string ClipboardText()
{
    return g_clipboard;
}

} // namespace plat::gui
