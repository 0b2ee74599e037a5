#pragma once
// Stateless button drawing on a canvas: bevel frames, the embossed disabled picture of a
// glyph, glyphs drawn normally or disabled, and captions with an optional glyph.
#include <memory>
#include <string>

#include "desktop/bitmap.hpp"

namespace dsk {

// The frame styles (the canvas's bevel styles): colours by index into face, highlight,
// shadow, 3D light, 3D dark shadow.
enum TQuorFrameStyle : std::uint8_t {
    frSunken = 0,
    frShadowFrame = 1,
    frShadowFrameLit = 2,
    frSunkenDark = 3,
    frRaised = 4,
    frThinRaised = 5,
    frThinSunken = 6,
};
// Two rings and the face; the rectangle is the caller's and stays as it is.
void QuorDrawFrame(plat::Canvas& canvas, const plat::PixRect& rect, const plat::TColor (&colours)[5],
                   TQuorFrameStyle style);

// The embossed disabled picture of a transparent glyph: its black pixels in grey with a
// white copy one pixel down and right, on the glyph's transparent colour.
std::unique_ptr<TBitmap> CreateDisabledMask(const TBitmap& glyph);

// Paints the set pixels of the mask in the colour at x, y; other pixels stay.
void PaintMonoMask(plat::Canvas& canvas, int x, int y, const TMonoMask& mask, plat::TColor colour);

// Draws a transparent glyph at x, y; disabled shows its disabled picture with white in
// colours[1] and grey in colours[0]. With twoImages the right half is the disabled
// picture (the width must be even). Nothing is drawn when a check fails.
void QuorDrawGlyph(plat::Canvas& canvas, int x, int y, const TBitmap* glyph, bool disabled, bool twoImages,
                   const plat::TColor (&colours)[2]);

enum TQuorCaptionState { csNormal, csColoured, csEmbossed };
enum TQuorCaptionOption : unsigned {
    coEndEllipsis = 1,
    coPathEllipsis = 2,
    coNoPrefix = 4,
    coMultiLine = 8,
    coWordBreak = 16,
};
enum TQuorHAlign { haLeft, haCenter, haRight };
enum TQuorVAlign { vaTop, vaCenter, vaBottom };

// A two-image glyph at the left (when given) and the caption beside it: normal in the
// font colour, coloured in colours[0], embossed in colours[1] one pixel down and right
// and then in colours[0]. The font colour is kept.
void QuorDrawCaption(plat::Canvas& canvas, plat::PixRect rect, const std::string& caption, TQuorCaptionState state,
                     TQuorHAlign horizontal, TQuorVAlign vertical, const plat::TColor (&colours)[2],
                     const TBitmap* glyph, int spacing, unsigned options);

} // namespace dsk
