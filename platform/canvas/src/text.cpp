// Fonts by substitution, FreeType glyphs in a cache, and DrawText's layout.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <memory>
#include <tuple>

#include "plat/canvas.hpp"

namespace plat {
namespace {

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/";
constexpr const char* kLiberation = "/usr/share/fonts/truetype/liberation2/";

std::string lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Windows-1252's characters 0x80..0x9F; the rest of the bytes are Latin-1.
char32_t to_unicode(unsigned char c)
{
    // 0x80 becomes 0x20AC, the euro sign. The five bytes that the code page leaves unassigned,
    // such as 0x81, map to themselves.
    static const char32_t high[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                      0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
    return c >= 0x80 && c < 0xA0 ? high[c - 0x80] : c;
}

// A rendered character. left and top place the bitmap against the pen position and the baseline,
// top counting upward; cover holds width * rows values without padding. A glyph that failed to
// load keeps the zeros, so it draws nothing and takes no room.
struct Glyph {
    int left = 0, top = 0, width = 0, rows = 0, advance = 0;
    std::vector<std::uint8_t> cover; // 0..255 per pixel
};

struct Face {
    FT_Face face = nullptr;
    // The glyph cache of this face and size: monochrome, then anti-aliased, by byte.
    std::array<std::unique_ptr<Glyph>, 512> glyphs;
    // ascent runs from the top of a line to its baseline; height is the step from one line to the
    // next.
    int ascent = 0, height = 0;
    int underline = 1; // rows below the baseline
};

// Opens a font file once per pixel size and renders characters on first use. Faces are never
// dropped before the cache itself goes, so a Face pointer stays good, while a Glyph reference
// lasts only until ClearGlyphs.
class FontCache {
public:
    ~FontCache()
    {
        // Faces go before the library, as FT_Done_FreeType would free them itself and leave these
        // handles dangling.
        for (auto& [key, f] : m_faces)
            if (f.face)
                FT_Done_Face(f.face);
        if (m_lib)
            FT_Done_FreeType(m_lib);
    }
    static FontCache& Instance()
    {
        static FontCache cache;
        return cache;
    }
    Face* FaceFor(const std::string& file, int pixels)
    {
        const auto key = std::make_pair(file, pixels);
        auto it = m_faces.find(key);
        // An entry with a null face records a failed open, so a missing file isn't tried again.
        if (it != m_faces.end())
            return it->second.face ? &it->second : nullptr;
        Face f;
        // The library starts with the first new font; if that fails, the next new key tries again.
        if (!m_lib && FT_Init_FreeType(&m_lib) != 0)
            m_lib = nullptr;
        if (m_lib && FT_New_Face(m_lib, file.c_str(), 0, &f.face) == 0) {
            FT_Set_Pixel_Sizes(f.face, 0, static_cast<FT_UInt>(std::max(1, pixels)));
            const FT_Size_Metrics& m = f.face->size->metrics;
            // FreeType's metrics are in 1/64 pixel. Adding 63 rounds up, so 833 (13 and 1/64)
            // gives 14. The descender is negative, so subtracting it adds the part under the
            // baseline.
            f.ascent = static_cast<int>((m.ascender + 63) >> 6);
            f.height = static_cast<int>((m.ascender - m.descender + 63) >> 6);
            if (f.face->units_per_EM > 0)
                f.underline =
                    std::max(1, static_cast<int>((-f.face->underline_position * pixels + f.face->units_per_EM / 2) /
                                                 f.face->units_per_EM) +
                                    1);
        } else {
            f.face = nullptr;
        }
        // Stored even when the open failed. std::map keeps its nodes in place, so &slot survives
        // later insertions.
        Face& slot = m_faces[key];
        slot.face = f.face;
        slot.ascent = f.ascent;
        slot.height = f.height;
        slot.underline = f.underline;
        return slot.face ? &slot : nullptr;
    }
    const Glyph& GlyphFor(Face& face, bool antialiased, unsigned char c)
    {
        std::unique_ptr<Glyph>& slot = face.glyphs[(antialiased ? 256u : 0u) + c];
        if (slot)
            return *slot;
        auto g = std::make_unique<Glyph>();
        const FT_Int32 flags =
            FT_LOAD_RENDER | (antialiased ? FT_LOAD_TARGET_NORMAL : (FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME));
        // A failed load still stores the empty glyph, so it isn't retried until the glyphs are
        // cleared.
        if (FT_Load_Char(face.face, to_unicode(c), flags) == 0) {
            const FT_GlyphSlot s = face.face->glyph;
            const FT_Bitmap& bm = s->bitmap;
            g->left = s->bitmap_left;
            g->top = s->bitmap_top;
            g->width = static_cast<int>(bm.width);
            g->rows = static_cast<int>(bm.rows);
            // Rounds to the nearest pixel: 544 / 64 = 8.5 gives 9.
            g->advance = static_cast<int>((s->advance.x + 32) >> 6);
            g->cover.resize(static_cast<std::size_t>(g->width) * static_cast<std::size_t>(g->rows));
            for (int y = 0; y < g->rows; ++y) {
                const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
                for (int x = 0; x < g->width; ++x)
                    g->cover[static_cast<std::size_t>(y * g->width + x)] =
                        bm.pixel_mode == FT_PIXEL_MODE_MONO ? (((row[x / 8] >> (7 - x % 8)) & 1) ? 255 : 0) : row[x];
            }
        }
        slot = std::move(g);
        return *slot;
    }
    // Frees the glyphs but keeps the faces open, so a Face pointer held by a Layout stays valid.
    void ClearGlyphs()
    {
        for (auto& [key, f] : m_faces)
            for (auto& g : f.glyphs)
                g.reset();
    }
    std::size_t GlyphCount() const
    {
        std::size_t n = 0;
        for (const auto& [key, f] : m_faces)
            for (const auto& g : f.glyphs)
                n += g != nullptr;
        return n;
    }

private:
    FT_Library m_lib = nullptr;
    std::map<std::pair<std::string, int>, Face> m_faces;
};

// One line of text: the characters and, per character, whether it is underlined (the
// "&" prefix).
struct Line {
    std::string text;
    // Kept as long as text, since DrawText reads both by the same index.
    std::vector<bool> marked;
};

struct Layout {
    Face* face = nullptr;
    std::string file;
    int pixels = 0;
    bool antialiased = false;

    int Advance(unsigned char c) { return face ? FontCache::Instance().GlyphFor(*face, antialiased, c).advance : 0; }
    // Sums rounded advances without kerning, so the width of a text is the sum of its parts'
    // widths.
    int Width(const std::string& s)
    {
        int w = 0;
        for (const char c : s)
            w += Advance(static_cast<unsigned char>(c));
        return w;
    }
};

// Splits the text into lines: prefixes, tabs, line ends and word breaks.
std::vector<Line> lay_out(std::string_view text, unsigned flags, int width, Layout& layout)
{
    // First pass: prefixes and tabs are resolved over the whole text, before line ends and word
    // breaks are looked for.
    Line all;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        bool mark = false;
        // A lone "&" at the very end has nothing to mark and stays as text.
        if (!(flags & DT_NOPREFIX) && c == '&' && i + 1 < text.size()) {
            c = text[++i];
            mark = c != '&';
        }
        if (c == '\t' && (flags & DT_EXPANDTABS)) {
            // With 3 characters before it a tab becomes 5 blanks; with 8 it becomes another 8.
            const int spaces = 8 - static_cast<int>(all.text.size() % 8);
            all.text.append(static_cast<std::size_t>(spaces), ' ');
            all.marked.insert(all.marked.end(), static_cast<std::size_t>(spaces), false);
            continue;
        }
        all.text += c;
        all.marked.push_back(mark);
    }
    std::vector<Line> lines;
    Line cur;
    const auto push = [&] {
        lines.push_back(cur);
        cur = Line{};
    };
    for (std::size_t i = 0; i < all.text.size(); ++i) {
        const char c = all.text[i];
        if (!(flags & DT_SINGLELINE) && (c == '\r' || c == '\n')) {
            if (c == '\r' && i + 1 < all.text.size() && all.text[i + 1] == '\n')
                ++i;
            push();
            continue;
        }
        cur.text += c;
        cur.marked.push_back(all.marked[i]);
    }
    // Runs even for an empty text, so at least one line comes back and the height is that of one
    // line.
    push();
    if (!(flags & DT_WORDBREAK) || (flags & DT_SINGLELINE))
        return lines;
    // Word breaks: a line is cut at the last blank that keeps it within the width; a
    // word wider than the width stands alone on its line.
    std::vector<Line> broken;
    for (Line& line : lines) {
        while (layout.Width(line.text) > width) {
            std::size_t cut = std::string::npos;
            // Starts at 1 so that a fitting cut leaves a non-empty head. The last blank that fits
            // wins, and the blank itself isn't measured.
            for (std::size_t i = 1; i < line.text.size(); ++i)
                if (line.text[i] == ' ' && layout.Width(line.text.substr(0, i)) <= width)
                    cut = i;
            if (cut == std::string::npos) {
                cut = line.text.find(' ');
                if (cut == std::string::npos)
                    break;
            }
            Line head{line.text.substr(0, cut),
                      std::vector<bool>(line.marked.begin(), line.marked.begin() + static_cast<std::ptrdiff_t>(cut))};
            std::size_t rest = cut;
            // The blanks at the break belong to neither line. At least one is removed each time,
            // so the loop ends.
            while (rest < line.text.size() && line.text[rest] == ' ')
                ++rest;
            line.text.erase(0, rest);
            line.marked.erase(line.marked.begin(), line.marked.begin() + static_cast<std::ptrdiff_t>(rest));
            broken.push_back(std::move(head));
        }
        broken.push_back(std::move(line));
    }
    return broken;
}

// Shortens a line wider than the width: DT_END_ELLIPSIS cuts its end and adds "...";
// DT_PATH_ELLIPSIS keeps the part after the last "\\" or "/" and cuts before it (the end
// when even that is too wide).
void fit_ellipsis(Line& line, unsigned flags, int width, Layout& layout)
{
    if (!(flags & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS)) || layout.Width(line.text) <= width)
        return;
    const std::string dots = "...";
    std::string head = line.text, tail;
    if (flags & DT_PATH_ELLIPSIS) {
        const std::size_t sep = line.text.find_last_of("\\/");
        // "C:\a\b.txt" splits into "C:\a" and "\b.txt". A separator at position 0 leaves no head
        // to shorten, so the end is cut instead.
        if (sep != std::string::npos && sep > 0) {
            head = line.text.substr(0, sep);
            tail = line.text.substr(sep);
            if (layout.Width(dots + tail) > width) {
                head = line.text;
                tail.clear();
            }
        }
    }
    // Once the head is used up the dots and tail remain, even if they are still too wide.
    while (!head.empty() && layout.Width(head + dots + tail) > width)
        head.pop_back();
    std::vector<bool> marked(line.marked.begin(), line.marked.begin() + static_cast<std::ptrdiff_t>(
                                                                            std::min(head.size(), line.marked.size())));
    line.text = head + dots + tail;
    marked.resize(line.text.size(), false);
    line.marked = std::move(marked);
}

Layout layout_for(const FontSpec& font)
{
    Layout l;
    l.file = FontFile(font.name, font.style);
    // The same floor as in IsTrueTypeFont, so both look up the same cache entry.
    l.pixels = std::max(1, font.height);
    l.antialiased = font.quality == fqAntialiased;
    l.face = FontCache::Instance().FaceFor(l.file, l.pixels);
    return l;
}

} // namespace

std::string FontFile(const std::string& name, unsigned style)
{
    const std::string n = lower(name);
    const bool bold = style & fsBold, italic = style & fsItalic;
    if (n == "arial" || n == "ms sans serif") {
        const char* s = bold && italic ? "BoldItalic" : bold ? "Bold" : italic ? "Italic" : "Regular";
        return std::string(kLiberation) + "LiberationSans-" + s + ".ttf";
    }
    const std::string family = n == "tandrel" ? "DejaVuSansCondensed" : "DejaVuSans";
    const char* s = bold && italic ? "-BoldOblique" : bold ? "-Bold" : italic ? "-Oblique" : "";
    return std::string(kDejaVu) + family + s + ".ttf";
}

// Opens the face through the cache, so a later DrawText with this font finds it loaded; false
// means that it could not be opened.
bool IsTrueTypeFont(const FontSpec& font)
{
    return FontCache::Instance().FaceFor(FontFile(font.name, font.style), std::max(1, font.height)) != nullptr;
}

void ClearGlyphCache()
{
    FontCache::Instance().ClearGlyphs();
}

std::size_t GlyphCacheSize()
{
    return FontCache::Instance().GlyphCount();
}

int Canvas::TextWidth(std::string_view text)
{
    PixRect r{0, 0, 0, 0};
    DrawText(text, r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    return r.Width();
}

// With one line the result is the font's line height whatever the text, or 0 when the font has no
// face.
int Canvas::TextHeight(std::string_view text)
{
    PixRect r{0, 0, 0, 0};
    return DrawText(text, r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
}

// Lays the text out, then either measures or draws. DT_CALCRECT changes only r's right and bottom;
// without it r stays as it was. Both ways return the height of all lines.
int Canvas::DrawText(std::string_view text, PixRect& r, unsigned flags)
{
    Layout layout = layout_for(Font);
    // r's width is the wrapping width even when only measuring, so DT_WORDBREAK needs it set
    // beforehand.
    std::vector<Line> lines = lay_out(text, flags, r.Width(), layout);
    if (!(flags & DT_CALCRECT))
        for (Line& line : lines)
            fit_ellipsis(line, flags, r.Width(), layout);
    const int lineHeight = layout.face ? layout.face->height : 0;
    const int height = lineHeight * static_cast<int>(lines.size());
    if (flags & DT_CALCRECT) {
        int widest = 0;
        for (const Line& l : lines)
            widest = std::max(widest, layout.Width(l.text));
        r.right = r.left + widest;
        r.bottom = r.top + height;
        return height;
    }
    ++m_drawCount;
    if (!layout.face)
        return height;
    int y = r.top;
    if (flags & DT_SINGLELINE) {
        if (flags & DT_VCENTER)
            y = r.top + (r.Height() - lineHeight) / 2;
        else if (flags & DT_BOTTOM)
            y = r.bottom - lineHeight;
    }
    // From here to the restore at the end there is no early return; one added between would leave
    // the clip narrowed.
    const PixRect saved = m_clip;
    if (!(flags & DT_NOCLIP))
        m_clip = Intersect(m_clip, r);
    const std::uint32_t rgb = ColorToRGB(Font.color);
    const int fr = rgb & 0xFF, fg = (rgb >> 8) & 0xFF, fb = (rgb >> 16) & 0xFF;
    // A cover of 0 leaves the pixel and 255 replaces it; black at 128 over white gives 255 - 128 =
    // 127. The bytes lie blue, green, red, whereas the colour has red lowest. The clip test is the
    // only bound before At, so m_clip must lie within the view.
    const auto blend = [&](int px, int py, int cover) {
        if (cover == 0 || px < m_clip.left || px >= m_clip.right || py < m_clip.top || py >= m_clip.bottom)
            return;
        std::uint8_t* d = m_view.At(px, py);
        d[0] = static_cast<std::uint8_t>(d[0] + (fb - d[0]) * cover / 255);
        d[1] = static_cast<std::uint8_t>(d[1] + (fg - d[1]) * cover / 255);
        d[2] = static_cast<std::uint8_t>(d[2] + (fr - d[2]) * cover / 255);
        if (m_view.bytesPerPixel == 4)
            d[3] = 255;
    };
    const int ascent = layout.face->ascent;
    for (const Line& line : lines) {
        const int w = layout.Width(line.text);
        int x = r.left;
        if (flags & DT_CENTER)
            x = r.left + (r.Width() - w) / 2;
        else if (flags & DT_RIGHT)
            x = r.right - w;
        const int baseline = y + ascent;
        for (std::size_t i = 0; i < line.text.size(); ++i) {
            const auto c = static_cast<unsigned char>(line.text[i]);
            const Glyph& g = FontCache::Instance().GlyphFor(*layout.face, layout.antialiased, c);
            for (int gy = 0; gy < g.rows; ++gy)
                for (int gx = 0; gx < g.width; ++gx)
                    blend(x + g.left + gx, baseline - g.top + gy, g.cover[static_cast<std::size_t>(gy * g.width + gx)]);
            const bool under = (Font.style & fsUnderline) || line.marked[i];
            // The lines span the advance rather than the ink, so they run unbroken under blanks
            // and between letters.
            for (int k = 0; k < g.advance; ++k) {
                if (under)
                    blend(x + k, baseline + layout.face->underline, 255);
                if (Font.style & fsStrikeOut)
                    blend(x + k, baseline - ascent / 3, 255);
            }
            x += g.advance;
        }
        y += lineHeight;
    }
    m_clip = saved;
    return height;
}

} // namespace plat
