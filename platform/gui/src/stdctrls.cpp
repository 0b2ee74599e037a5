/*
 * Paints and drives a set of simple controls: label, image, radio button, memo, panel and two push
 * buttons, plus the program's clipboard text. A PaintWindow here narrows the canvas clip with
 * begin_paint, draws in screen coordinates over ScreenRect, and puts the old clip back at the end.
 * Captions go through draw_caption, while TextLook reports their colour, room and measured size in
 * client coordinates, so the two must use the same margins and wrapping flags. State changes that
 * alter the picture end in Invalidate, which leads back to PaintWindow later.
 */
#include "plat/gui_stdctrls.hpp"

#include <SDL.h>

#include <algorithm>

#include "gui_internal.hpp"

namespace plat::gui {
namespace {

// The text that ClipboardText returns. SetClipboardText writes it whether or not SDL video is
// running, so copy and paste inside the program work on a headless run too.
std::string g_clipboard;

// A raised face with a frame, clipped to the update rectangle; returns the old clip.
plat::PixRect begin_paint(plat::Canvas& screen, const plat::PixRect& r, const plat::PixRect& update)
{
    // Nothing is drawn here; the clip in force is kept so that the painter can hand it back to
    // SetClip when it is done.
    const plat::PixRect old = screen.Clip();
    // Intersecting with the old clip as well means a painter can narrow the area it was given but
    // not widen it. A control spanning 10 to 110 with an update of 50 to 200 draws in 50 to 110.
    screen.SetClip(plat::Intersect(old, plat::Intersect(r, update)));
    return old;
}

// Leaves Font and BrushClear changed on the canvas, so a painter that fills areas sets BrushClear
// back to false first.
void draw_caption(plat::Canvas& screen, const std::string& text, plat::PixRect r, const plat::FontSpec& font,
                  unsigned flags)
{
    screen.Font = font;
    screen.BrushClear = true;
    screen.DrawText(text, r, flags);
}

// The look of a caption drawn with `font` and `flags` into `room` (client coordinates).
TTextLook measure(const std::string& text, const plat::FontSpec& font, unsigned flags, const plat::PixRect& room)
{
    TTextLook look;
    look.color = font.color;
    look.room = room;
    // One pixel is enough: DT_CALCRECT measures without drawing, and the canvas needs some buffer
    // to stand on.
    plat::PixelBuffer scratch(1, 1);
    plat::Canvas canvas(scratch.View());
    canvas.Font = font;
    // Moved to the origin with the room's size; with DT_WORDBREAK the width is the limit at which
    // lines wrap.
    plat::PixRect r{0, 0, room.Width(), room.Height()};
    // The alignment flags are taken out because the size alone is wanted; DrawText then writes the
    // text's extent back into r.
    canvas.DrawText(text, r,
                    (flags & ~unsigned(plat::DT_CENTER | plat::DT_RIGHT | plat::DT_VCENTER)) | plat::DT_CALCRECT);
    look.width = r.Width();
    look.height = r.Height();
    return look;
}

// A filled disc of the given radius around cx, cy (pixel centres at +0.5).
void fill_disc(plat::Canvas& screen, int cx, int cy, int radius, plat::TColor colour)
{
    for (int y = -radius; y < radius; ++y)
        for (int x = -radius; x < radius; ++x) {
            // Doubling the offsets keeps the half-pixel centres in whole numbers, so the limit
            // doubles too, to (2 * radius) squared. For radius 2 the limit is 16: offsets 3 and 1
            // give 10 and are filled, 3 and 3 give 18 and are not, which leaves a 4 by 4 square
            // without its corners.
            const int dx = 2 * x + 1, dy = 2 * y + 1;
            if (dx * dx + dy * dy <= 4 * radius * radius)
                screen.SetPixel(cx + x, cy + y, colour);
        }
}

} // namespace

TLabel::TLabel(TComponent* owner) : TWinControl(owner)
{
    // A label takes the focus neither from the Tab key nor from a mouse press.
    TabStop = false;
    FocusOnMouseDown = false;
}

void TLabel::PaintWindow(plat::Canvas& screen, const plat::PixRect& update)
{
    const plat::PixRect r = ScreenRect();
    const plat::PixRect old = begin_paint(screen, r, update);
    plat::PixRect text = r;
    // DT_NOPREFIX draws an ampersand as it stands. TextLook has to choose between wrapping and a
    // single line by the same test, or the reported size would not match the picture.
    draw_caption(screen, Caption(), text, Font,
                 plat::DT_LEFT | plat::DT_NOPREFIX | (WordWrap ? plat::DT_WORDBREAK : plat::DT_SINGLELINE));
    screen.SetClip(old);
}

bool TLabel::TextLook(TTextLook& look) const
{
    // With an empty caption the answer is false and look keeps whatever the caller had in it.
    if (Caption().empty())
        return false;
    look = measure(Caption(), Font, plat::DT_NOPREFIX | (WordWrap ? plat::DT_WORDBREAK : plat::DT_SINGLELINE),
                   {0, 0, Width(), Height()});
    return true;
}

TImage::TImage(TComponent* owner) : TWinControl(owner)
{
    TabStop = false;
    FocusOnMouseDown = false;
}

void TImage::PaintWindow(plat::Canvas& screen, const plat::PixRect& update)
{
    const plat::PixRect r = ScreenRect();
    const plat::PixRect old = begin_paint(screen, r, update);
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    // Half the shorter side less one, so the disc stays inside the control. A 32 by 32 control
    // gets radius 15.
    const int radius = std::min(r.right - r.left, r.bottom - r.top) / 2 - 1;
    screen.BrushClear = false;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            const int dx = x - cx, dy = y - cy;
            if (dx * dx + dy * dy > radius * radius)
                continue;
            // Both diagonals, each with one neighbouring pixel for thickness, cut off at a third
            // of the squared radius. With radius 15 that limit is 75, so the main diagonals reach
            // an offset of 6 (36 + 36 = 72).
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

// Checking one button unchecks the other radio buttons directly under the same parent; unchecking
// touches no sibling, so a group may end up with none checked. The early return spares a repaint
// when nothing changes, and the nested calls pass false, so they do not search the siblings again.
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
    // Checked before the base click runs, so that whatever the click sets off already sees the new
    // choice.
    SetChecked(true);
    TButtonControl::Click();
}

// A round mark: a sunken ring (shadow above, highlight below) around a white disc with
// a dark dot while checked; the caption right of it.
void TRadioButton::PaintWindow(plat::Canvas& screen, const plat::PixRect& update)
{
    const plat::PixRect r = ScreenRect();
    const plat::PixRect old = begin_paint(screen, r, update);
    const int cx = r.left + 6, cy = (r.top + r.bottom) / 2;
    screen.BrushClear = false;
    // The order makes the ring: the shadow disc sits one pixel higher and leaves a highlight
    // crescent below, then the smaller window-coloured disc covers the middle of both.
    fill_disc(screen, cx, cy, 6, plat::clBtnHighlight);
    fill_disc(screen, cx, cy - 1, 6, plat::clBtnShadow);
    fill_disc(screen, cx, cy, 5, plat::clWindow);
    if (m_checked)
        fill_disc(screen, cx, cy, 2, plat::clWindowText);
    draw_caption(screen, Caption(), {r.left + 17, r.top, r.right, r.bottom}, Font,
                 plat::DT_LEFT | plat::DT_VCENTER | plat::DT_SINGLELINE);
    if (Focused()) {
        plat::PixRect text{r.left + 17, r.top, r.right, r.bottom};
        screen.Font = Font;
        plat::PixRect measured = text;
        screen.DrawText(Caption(), measured, plat::DT_SINGLELINE | plat::DT_CALCRECT);
        // The frame is centred by hand around the measured height. In a control from 0 to 20 with
        // text 13 high it runs from 2 to 17, and its right edge is held inside the control.
        const int h = measured.Height();
        screen.DrawFocusRect({text.left - 1, (r.top + r.bottom - h) / 2 - 1,
                              std::min(text.left + measured.Width() + 1, r.right), (r.top + r.bottom + h) / 2 + 1});
    }
    screen.SetClip(old);
}

bool TRadioButton::TextLook(TTextLook& look) const
{
    if (Caption().empty())
        return false;
    // The room starts at 17, where PaintWindow puts the caption, right of the 12-pixel mark.
    look = measure(Caption(), Font, plat::DT_SINGLELINE, {17, 0, Width(), Height()});
    return true;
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
    // The whole area is filled with the shadow colour and then covered except for one pixel all
    // round, which leaves the border.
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
    FocusOnMouseDown = false;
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

TButton::TButton(TComponent* owner) : TButtonControl(owner)
{
}

void TButton::DoEnter()
{
    // The focus frame is drawn while the button is focused, so gaining the focus needs a repaint,
    // as does losing it in DoExit.
    TButtonControl::DoEnter();
    Invalidate();
}

void TButton::DoExit()
{
    TButtonControl::DoExit();
    Invalidate();
}

// Client coordinates, shared by PaintWindow and TextLook so that the reported room is the one
// painted in. An 80 by 25 button gives 4, 2, 76, 23.
plat::PixRect TButton::CaptionRoom() const
{
    return {4, 2, Width() - 4, Height() - 2};
}

// The classic raised face: a dark frame around the default button, then highlight on
// the top and left edges and shadows on the bottom and right ones, the face, the caption
// centred, and the dotted focus frame inside while the button has the focus.
void detail::draw_push_button(plat::Canvas& screen, plat::PixRect& r, bool isDefault)
{
    screen.BrushClear = false;
    if (isDefault) {
        screen.BrushColor = plat::cl3DDkShadow;
        screen.FrameRect(r);
        // The caller's r shrinks as well, so the glyph and the focus frame drawn afterwards lie
        // within the default frame.
        r = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    }
    // Each fill covers all but an edge of the one before, so the order matters. For a face from 0
    // to 20 across, column 0 stays highlight, 1 to 17 are face, 18 is shadow and 19 is dark.
    screen.BrushColor = plat::cl3DDkShadow;
    screen.FillRect(r);
    screen.BrushColor = plat::clBtnHighlight;
    screen.FillRect({r.left, r.top, r.right - 1, r.bottom - 1});
    screen.BrushColor = plat::clBtnShadow;
    screen.FillRect({r.left + 1, r.top + 1, r.right - 1, r.bottom - 1});
    screen.BrushColor = plat::clBtnFace;
    screen.FillRect({r.left + 1, r.top + 1, r.right - 2, r.bottom - 2});
}

void TButton::PaintWindow(plat::Canvas& screen, const plat::PixRect& update)
{
    plat::PixRect r = ScreenRect();
    const plat::PixRect old = begin_paint(screen, r, update);
    detail::draw_push_button(screen, r, Default);
    PaintGlyph(screen, r);
    // Taken from ScreenRect again and not from r, which may have shrunk; the caption therefore
    // stays put when Default changes.
    const plat::PixRect room = plat::Offset(CaptionRoom(), ScreenRect().left, ScreenRect().top);
    draw_caption(screen, Caption(), room, Font, plat::DT_CENTER | plat::DT_VCENTER | plat::DT_SINGLELINE);
    if (Focused())
        screen.DrawFocusRect({r.left + 3, r.top + 3, r.right - 4, r.bottom - 4});
    screen.SetClip(old);
}

bool TButton::TextLook(TTextLook& look) const
{
    if (Caption().empty())
        return false;
    look = measure(Caption(), Font, plat::DT_SINGLELINE, CaptionRoom());
    return true;
}

TOkButton::TOkButton(TComponent* owner) : TButton(owner)
{
    SetCaption("OK");
    Default = true;
    ModalResult = mrOk;
}

// Goes straight to TWinControl::Click, passing over the button classes between, and sets the
// form's result itself afterwards. Without a parent form there is nothing to set.
void TOkButton::Click()
{
    // The click handler may choose the result; OK only when it chose none.
    TWinControl::Click();
    if (TCustomForm* f = GetParentForm(this); f && f->ModalResult == mrNone)
        f->ModalResult = ModalResult;
}

plat::PixRect TOkButton::CaptionRoom() const
{
    // The wide left margin keeps the caption clear of the glyph, which ends 21 pixels from the
    // face's left edge, or 22 from the button's when the default frame is drawn.
    return {24, 2, Width() - 4, Height() - 2};
}

void TOkButton::PaintGlyph(plat::Canvas& screen, const plat::PixRect& face)
{
    const int gx = face.left + 8, gy = (face.top + face.bottom) / 2;
    screen.BrushColor = 0x00FFFF; // yellow
    // The short stroke steps down to the right; the long one below starts in the next column at
    // the same height and climbs, which together make a tick. The fills rely on BrushClear being
    // false, as draw_push_button left it.
    for (int i = 0; i < 4; ++i)
        screen.FillRect({gx + i, gy + i - 2, gx + i + 2, gy + i + 1});
    for (int i = 0; i < 8; ++i)
        screen.FillRect({gx + 4 + i, gy + 1 - i, gx + 6 + i, gy + 4 - i});
}

void SetClipboardText(const std::string& text)
{
    g_clipboard = text;
    // SDL's clipboard belongs to its video subsystem, so the system clipboard is set just when
    // that is running.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
        SDL_SetClipboardText(text.c_str());
}

std::string ClipboardText()
{
    return g_clipboard;
}

} // namespace plat::gui
