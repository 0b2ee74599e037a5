// GDI-like text on surfaces: one fixed font (DejaVu Sans Mono at 16 pixels, loaded by
// path so the pixels are the same on every machine), drawn with FreeType in monochrome.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "plat/ddraw.hpp"

namespace plat {

inline constexpr const char* kDefaultFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
inline constexpr int kDefaultFontPixels = 16;

// The font's cell: every character advances by `width`; a line is `height` high with the
// baseline `ascent` below its top. All 0 when the font could not be loaded.
struct TextMetrics {
    int width = 0;
    int height = 0;
    int ascent = 0;
};
TextMetrics text_metrics();
// False when the font file could not be loaded (text then draws only its background).
bool text_font_loaded();

// TextOutA with an opaque background: the cells of the text are filled with
// `background` and the glyphs drawn in `foreground` (both COLORREF 0x00BBGGRR, converted
// to the surface's format; 8-bit surfaces take the nearest entry of their palette). Bytes
// are Latin-1. Clipped to the surface. Takes the surface's drawing context for the time
// of drawing; returns its failure (nothing drawn) or DD_OK.
DDResult text_out(DDSurface& surface, int x, int y, std::string_view text, std::uint32_t foreground,
                  std::uint32_t background);

// The pixel value of a COLORREF on a surface of this format (and palette, for 8 bits).
std::uint32_t colorref_to_pixel(std::uint32_t colorref, const DDPixelFormat& format, const DDPalette* palette);

} // namespace plat
