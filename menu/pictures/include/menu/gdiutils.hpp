#pragma once
// Pixel composition of the windowless controls on pictures: blending a 24- or 32-bit
// source over a 32-bit destination at its top-left corner, and the per-pixel test of
// the buttons' hit test.
#include <cstdint>

#include "menu/dib.hpp"

namespace menu {

// Translucent: a 32-bit source blends by its alpha (scaled by `factor` below 255), a
// 24-bit one by `factor`; otherwise pixels are copied (a 24-bit source sets alpha 255).
// A `Transparent` source skips pixels of its transparent colour, except a translucent
// 32-bit one. False, changing nothing, for a source of fewer than 24 bits or a
// destination of fewer than 32; a source larger than the destination is an assertion.
bool DrawDIB(TDIB& destination, const TDIB& source, bool translucent, int factor);

// Whether the pixel lets the mouse through: false for pictures of fewer than 24 bits
// and points outside; with `useAlpha` a 32-bit pixel of alpha 0 is transparent; a
// `Transparent` picture's pixels of its transparent colour are too.
bool IsTransparentPixel(const TDIB& picture, int x, int y, bool useAlpha);

} // namespace menu
