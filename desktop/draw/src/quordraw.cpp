/*
 * Draws the frame, glyph and caption of a button onto a canvas. QuorDrawCaption places an optional
 * glyph, passes it to QuorDrawGlyph and writes the text in the space that remains. QuorDrawGlyph
 * builds one picture in a scratch buffer and lays it on the canvas without its key colour. For a
 * disabled glyph with a single picture it first gets an embossed one from CreateDisabledMask.
 * White and grey serve as markers in disabled pictures and are exchanged for the caller's two
 * colours just before drawing.
 */
#include "desktop/quordraw.hpp"

#include "desktop/quorobj.hpp"

namespace dsk {
namespace {

// The embossing writes these two values and QuorDrawGlyph looks for exactly them, so both sides
// must keep using the same constants.
constexpr std::uint32_t kWhiteRGB = 0xFFFFFF;
constexpr std::uint32_t kGreyRGB = 0x808080;

} // namespace

// The style is passed on as it is, so its numbering must agree with that of DrawBevelFrame.
void QuorDrawFrame(plat::Canvas& canvas, const plat::PixRect& rect, const plat::TColor (&colours)[5],
                   TQuorFrameStyle style)
{
    plat::DrawBevelFrame(canvas, rect, colours, style);
}

void PaintMonoMask(plat::Canvas& canvas, int x, int y, const TMonoMask& mask, plat::TColor colour)
{
    // The colour where a bit is set, the destination elsewhere.
    for (int my = 0; my < mask.Height; ++my)
        for (int mx = 0; mx < mask.Width; ++mx)
            if (mask.At(mx, my))
                canvas.SetPixel(x + mx, y + my, colour);
}

std::unique_ptr<TBitmap> CreateDisabledMask(const TBitmap& glyph)
{
    DSK_ASSERT(glyph.Transparent(), "CreateDisabledMask: The source bitmap must be transparent");
    auto result = std::make_unique<TBitmap>(glyph.Width(), glyph.Height());
    const std::uint32_t key = glyph.TransparentColor();
    plat::Canvas c = result->Canvas();
    // Everything starts as the key colour, so pixels that neither stamp reaches stay transparent.
    c.BrushColor = key;
    c.FillRect({0, 0, glyph.Width(), glyph.Height()});
    const TMonoMask mask = MaskOfColor(glyph, 0x000000, {0, 0, glyph.Width(), glyph.Height()});
    // The order matters: grey must come last to cover the white. Black at (1,1) and (2,2) gives
    // white at (2,2) and (3,3), then grey at (1,1) and (2,2), leaving white only at (3,3).
    PaintMonoMask(c, 1, 1, mask, kWhiteRGB);
    PaintMonoMask(c, 0, 0, mask, kGreyRGB);
    // The key stays the glyph's colour even where the shadow reaches the bottom-left pixel.
    result->SetTransparentColor(key);
    result->SetTransparent(true);
    return result;
}

void QuorDrawGlyph(plat::Canvas& canvas, int x, int y, const TBitmap* glyph, bool disabled, bool twoImages,
                   const plat::TColor (&colours)[2])
{
    // The checks come before any drawing, so a refused glyph leaves the canvas untouched.
    DSK_ASSERT(glyph != nullptr, "QuorDrawGlyph: aGlyph not assigned.");
    DSK_ASSERT(glyph->Transparent(), "QuorDrawGlyph: aGlyph must be transparent.");
    int w = glyph->Width();
    const int h = glyph->Height();
    if (twoImages) {
        DSK_ASSERT(w % 2 == 0, "QuorDrawGlyph: aGlyph does not have a correct size.");
        // From here w is the width of one picture, for example 18 for a glyph of 36 x 18.
        w /= 2;
    }
    plat::PixelBuffer t(w, h, 4);
    plat::Canvas tc(t.View());
    // The key is the glyph's transparent colour (the bottom-left pixel of the picture
    // would hide a colour of a picture that reaches that corner).
    std::uint32_t key = glyph->TransparentColor();
    if (disabled) {
        std::unique_ptr<TBitmap> d;
        if (twoImages) {
            d = std::make_unique<TBitmap>(w, h);
            plat::Canvas dc = d->Canvas();
            // Takes the right-hand picture, columns w up to 2 * w. The cast only gives access to
            // the pixel view; the glyph is the source and is not written.
            dc.CopyRect({0, 0, w, h}, const_cast<TBitmap*>(glyph)->Pixels().View(), {w, 0, 2 * w, h});
            d->SetTransparentColor(glyph->TransparentColor());
        } else {
            d = CreateDisabledMask(*glyph);
        }
        key = d->TransparentColor();
        tc.BrushColor = key;
        tc.FillRect({0, 0, w, h});
        tc.CopyRect({0, 0, w, h}, d->Pixels().View(), {0, 0, w, h});
        // White first into a marker-free copy: both replacements read the disabled picture.
        for (int py = 0; py < h; ++py)
            for (int px = 0; px < w; ++px) {
                // Only exact matches are exchanged; other colours in a second picture stay as
                // copied above.
                const std::uint32_t p = d->Pixel(px, py);
                if (p == kWhiteRGB)
                    tc.SetPixel(px, py, colours[1]);
                else if (p == kGreyRGB)
                    tc.SetPixel(px, py, colours[0]);
            }
    } else {
        // With two pictures w is already halved, so this takes the left one; otherwise it takes
        // the whole glyph.
        tc.CopyRect({0, 0, w, h}, const_cast<TBitmap*>(glyph)->Pixels().View(), {0, 0, w, h});
    }
    canvas.DrawKeyed(x, y, t.View(), key);
}

// The rectangle comes by value, so moving its left edge past the glyph does not reach the caller.
void QuorDrawCaption(plat::Canvas& canvas, plat::PixRect rect, const std::string& caption, TQuorCaptionState state,
                     TQuorHAlign horizontal, TQuorVAlign vertical, const plat::TColor (&colours)[2],
                     const TBitmap* glyph, int spacing, unsigned options)
{
    if (glyph) {
        int top = rect.top;
        if (vertical == vaCenter)
            top = (rect.top + rect.bottom - glyph->Height()) / 2;
        else if (vertical == vaBottom)
            top = rect.bottom - glyph->Height();
        // The glyph is treated as a pair, so its width must be even. It stays at the left edge
        // whatever the horizontal alignment, which applies to the text only.
        QuorDrawGlyph(canvas, rect.left, top, glyph, state == csEmbossed, true, colours);
        // Half the bitmap is one picture: with left 4, a glyph 36 wide and spacing 4, the text
        // starts at 4 + 18 + 4 = 26.
        rect.left += glyph->Width() / 2 + spacing;
    }
    unsigned flags = (options & coMultiLine) ? 0u : plat::DT_SINGLELINE;
    if (options & coEndEllipsis)
        flags |= plat::DT_END_ELLIPSIS;
    if (options & coPathEllipsis)
        flags |= plat::DT_PATH_ELLIPSIS;
    if (options & coNoPrefix)
        flags |= plat::DT_NOPREFIX;
    if (options & coWordBreak)
        flags |= plat::DT_WORDBREAK;
    flags |= horizontal == haCenter ? plat::DT_CENTER : horizontal == haRight ? plat::DT_RIGHT : plat::DT_LEFT;
    flags |= vertical == vaCenter ? plat::DT_VCENTER : vertical == vaBottom ? plat::DT_BOTTOM : 0u;
    // The font colour comes back whatever happens while drawing.
    struct KeepColour {
        // A reference to the canvas with a copy of the colour taken before the switch changes it.
        // The object needs its name: a temporary would restore the colour at once.
        plat::Canvas& c;
        plat::TColor colour;
        ~KeepColour() { c.Font.color = colour; }
    } keep{canvas, canvas.Font.color};
    switch (state) {
    case csNormal:
        canvas.DrawText(caption, rect, flags);
        break;
    case csColoured:
        canvas.Font.color = colours[0];
        canvas.DrawText(caption, rect, flags);
        break;
    case csEmbossed: {
        // A shifted copy, so that rect keeps its place for the second pass, which must come last
        // to lie on top.
        plat::PixRect moved = plat::Offset(rect, 1, 1);
        canvas.Font.color = colours[1];
        canvas.DrawText(caption, moved, flags);
        canvas.Font.color = colours[0];
        canvas.DrawText(caption, rect, flags);
        break;
    }
    }
}

} // namespace dsk
