/*
 * Draws fixed-width text straight into a surface's pixels with FreeType glyphs. One shared Font,
 * built on first use, loads the face, keeps the cell metrics and renders a glyph the first time it
 * is asked for. text_out takes the surface's drawing context, turns both colours into pixel
 * values, then fills one background cell per byte of text and sets the glyph's pixels over it.
 * Without a loaded font the glyphs stay empty and text_out still returns DD_OK.
 */
#include "plat/text.hpp"

#include "plat/bitmask.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <vector>

namespace plat {

namespace {

struct Glyph {
    bool made = false;
    int left = 0, top = 0, width = 0, rows = 0;
    std::vector<std::uint8_t> bits; // one byte per pixel, 0 or 1
};

class Font {
public:
    Font()
    {
        if (FT_Init_FreeType(&m_lib) != 0)
            return;
        if (FT_New_Face(m_lib, kDefaultFontPath, 0, &m_face) != 0) {
            std::fprintf(stderr, "text: cannot load the font %s\n", kDefaultFontPath);
            m_face = nullptr;
            return;
        }
        FT_Set_Pixel_Sizes(m_face, 0, kDefaultFontPixels);
        const FT_Size_Metrics& m = m_face->size->metrics;
        // FreeType gives these in 1/64 pixel. Adding 63 rounds up, so 976 (15.25 pixels) becomes
        // 16; the width adds 32 to round to the nearest. The descender is negative, so subtracting
        // it adds the part below the baseline.
        m_metrics.ascent = static_cast<int>((m.ascender + 63) >> 6);
        m_metrics.height = static_cast<int>((m.ascender - m.descender + 63) >> 6);
        m_metrics.width = static_cast<int>((m.max_advance + 32) >> 6);
    }
    ~Font()
    {
        // The face goes first: FT_Done_FreeType also destroys the library's faces, which would
        // leave m_face dangling.
        if (m_face)
            FT_Done_Face(m_face);
        if (m_lib)
            FT_Done_FreeType(m_lib);
    }
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    bool loaded() const { return m_face != nullptr; }
    const TextMetrics& metrics() const { return m_metrics; }

    const Glyph& glyph(unsigned char c)
    {
        Glyph& g = m_glyphs[c];
        if (g.made || !m_face)
            return g;
        // Set before loading, so a character that fails to load stays an empty glyph and is not
        // tried again.
        g.made = true;
        if (FT_Load_Char(m_face, c, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) != 0)
            return g;
        const FT_Bitmap& bm = m_face->glyph->bitmap;
        g.left = m_face->glyph->bitmap_left;
        g.top = m_face->glyph->bitmap_top;
        g.width = static_cast<int>(bm.width);
        g.rows = static_cast<int>(bm.rows);
        g.bits.assign(static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.rows), 0);
        for (int y = 0; y < g.rows; ++y) {
            const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
            // Eight pixels share a byte, the leftmost in the high bit: x = 10 reads byte 1, bit 5.
            for (int x = 0; x < g.width; ++x)
                g.bits[static_cast<std::size_t>(y * g.width + x)] = (row[x >> 3] >> (7 - (x & 7))) & 1;
        }
        return g;
    }

private:
    FT_Library m_lib = nullptr;
    FT_Face m_face = nullptr;
    TextMetrics m_metrics;
    Glyph m_glyphs[256];
};

Font& font()
{
    static Font f;
    return f;
}

std::uint32_t scale_to_mask(std::uint32_t c8, std::uint32_t mask)
{
    if (!mask)
        return 0;
    const int shift = mask_shift(mask);
    const std::uint32_t max = mask >> shift;
    // Adding 127 rounds to the nearest: with mask 0xF800 max is 31, so 128 gives (3968 + 127) /
    // 255 = 16, placed as 0x8000.
    return ((c8 * max + 127) / 255) << shift;
}

// Writes the low bpp bytes of v, lowest first, without a bounds check; the caller must clip.
void put(std::uint8_t* pixels, int pitch, int bpp, int x, int y, std::uint32_t v)
{
    std::uint8_t* p = pixels + static_cast<std::ptrdiff_t>(y) * pitch + static_cast<std::ptrdiff_t>(x) * bpp;
    for (int i = 0; i < bpp; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

} // namespace

TextMetrics text_metrics()
{
    return font().metrics();
}

bool text_font_loaded()
{
    return font().loaded();
}

std::uint32_t colorref_to_pixel(std::uint32_t colorref, const DDPixelFormat& format, const DDPalette* palette)
{
    const std::uint32_t r = colorref & 0xFF, g = (colorref >> 8) & 0xFF, b = (colorref >> 16) & 0xFF;
    if (format.flags & DDPF_PALETTEINDEXED8) {
        if (!palette)
            return 0;
        return static_cast<std::uint32_t>(
            palette->nearest(static_cast<int>(r), static_cast<int>(g), static_cast<int>(b)));
    }
    return scale_to_mask(r, format.r_mask) | scale_to_mask(g, format.g_mask) | scale_to_mask(b, format.b_mask);
}

DDResult text_out(DDSurface& surface, int x, int y, std::string_view text, std::uint32_t foreground,
                  std::uint32_t background)
{
    DDSurfaceDesc d;
    if (DDResult r = surface.get_dc(d))
        return r;
    Font& f = font();
    const TextMetrics& m = f.metrics();
    const int bpp = (static_cast<int>(d.format.bit_count) + 7) / 8;
    auto* pixels = static_cast<std::uint8_t*>(d.surface);
    const DDPalette* pal = surface.palette().get();
    const std::uint32_t fg = colorref_to_pixel(foreground, d.format, pal);
    const std::uint32_t bg = colorref_to_pixel(background, d.format, pal);
    auto inside = [&](int px, int py) { return px >= 0 && py >= 0 && px < d.width && py < d.height; };

    const int cell_w = m.width;
    const int cell_h = m.height;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int cx = x + static_cast<int>(i) * cell_w;
        // This runs after the previous glyph was drawn, so whatever that glyph extends into this
        // cell is painted over.
        for (int yy = 0; yy < cell_h; ++yy)
            for (int xx = 0; xx < cell_w; ++xx)
                if (inside(cx + xx, y + yy))
                    put(pixels, d.pitch, bpp, cx + xx, y + yy, bg);
        const Glyph& g = f.glyph(static_cast<unsigned char>(text[i]));
        const int gx = cx + g.left;
        // g.top counts upwards from the baseline: with ascent 16 and top 12 the first row lies 4
        // pixels below y.
        const int gy = y + m.ascent - g.top;
        for (int yy = 0; yy < g.rows; ++yy)
            for (int xx = 0; xx < g.width; ++xx)
                if (g.bits[static_cast<std::size_t>(yy * g.width + xx)] && inside(gx + xx, gy + yy))
                    put(pixels, d.pitch, bpp, gx + xx, gy + yy, fg);
    }
    surface.release_dc();
    return DD_OK;
}

} // namespace plat
