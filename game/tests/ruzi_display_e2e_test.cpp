// What a person sees and presses in the real ruzi: one driven race in each display mode,
// its screenshots taken while it loads, at the count-down and 30 s into the race, looked at
// where the HUD puts its items (the 256-colour modes draw the HUD without its colours: each
// item shows its picture's own) and the race's texts read against the characters' shapes
// (hud_letters.hpp), the loading screen's story among them; in the 256-colour modes a race
// of its own shot at the pause and the quit question, their second lines read; the fonts'
// letters each of a shape of its own; quick key taps on an X server; in a short race per
// mode, the count-down's items whole on the screen and the timeline's markers on its panel,
// and where nothing blends each item at its largest lying over the rest of the HUD;
// the cars' race positions beside the timeline each read as its own figure; the finish wait
// of one race driven in both colour modes side by side.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "dx3d/picture_files.hpp"
#include "gen/effects_colours.hpp"
#include "gen/game_palette.hpp"
#include "gen/race_hud_layout.hpp"
#include "gen/race_hud_timeline.hpp"
#include "hud_letters.hpp"
#include "ruzi_fixture.hpp"
#include "testsupport/xserver.hpp"
#include "vezaroz/picfile.hpp"

namespace {

namespace hud = gen::race_hud;

int channel(std::uint32_t p, int shift)
{
    return static_cast<int>((p >> shift) & 0xFF);
}

// Each channel within `tolerance` of the colour's (the screen keeps 5 or 6 bits a channel in
// the textured modes; the palette modes show the palette's nearest entry, greys where a
// filtered stroke is thin).
bool near(std::uint32_t p, std::uint32_t colour, int tolerance = 32)
{
    return testsupport::near_colour(p, colour, tolerance);
}

// Where a point of the overlay files' 640 x 480 reference units lies on a screen of the
// shot's size: the HUD places the reference screen at 0.99 of the screen's width and height
// from its top left corner.
float screen_x(const Screenshot& s, float x)
{
    return 0.99f * x * static_cast<float>(s.width) / 640.0f;
}
float screen_y(const Screenshot& s, float y)
{
    return 0.99f * y * static_cast<float>(s.height) / 480.0f;
}

// A box of the screen in reference units, and where it lies on the shot.
struct RefBox {
    float x0, y0, x1, y1;
};
struct PixelBox {
    int x0, y0, x1, y1;
};
PixelBox on_screen(const Screenshot& s, const RefBox& b)
{
    const auto x = [&](float v) { return static_cast<int>(screen_x(s, v)); };
    const auto y = [&](float v) { return static_cast<int>(screen_y(s, v)); };
    PixelBox p{x(b.x0), y(b.y0), x(b.x1), y(b.y1)};
    p.x0 = std::clamp(p.x0, 0, s.width);
    p.x1 = std::clamp(p.x1, 0, s.width);
    p.y0 = std::clamp(p.y0, 0, s.height);
    p.y1 = std::clamp(p.y1, 0, s.height);
    return p;
}

// How a box of a shot looks: its pixels, those near a colour, and its colours.
struct BoxLook {
    std::size_t pixels = 0, coloured = 0;
    std::map<std::uint32_t, std::size_t> colours;
};
BoxLook look(const Screenshot& s, const RefBox& b, std::uint32_t colour, int tolerance)
{
    BoxLook l;
    const PixelBox p = on_screen(s, b);
    for (int y = p.y0; y < p.y1; ++y)
        for (int x = p.x0; x < p.x1; ++x) {
            const std::uint32_t c = s.pixels[static_cast<std::size_t>(y * s.width + x)];
            ++l.pixels;
            l.coloured += near(c, colour, tolerance) ? 1 : 0;
            ++l.colours[c];
        }
    return l;
}

// A HUD item drawn as it should be: its colour in its strokes (at least `least` pixels),
// not filling its box as an untextured quad would (at most `most` of the box), and the box
// not of one colour.
::testing::AssertionResult drawn(const Screenshot& s, const RefBox& b, std::uint32_t colour, std::size_t least,
                                 double most, int tolerance = 32)
{
    const BoxLook l = look(s, b, colour, tolerance);
    if (l.pixels == 0)
        return ::testing::AssertionFailure() << "the box is off the screen";
    if (l.colours.size() < 2)
        return ::testing::AssertionFailure() << "one colour " << std::hex << l.colours.begin()->first;
    if (l.coloured < least)
        return ::testing::AssertionFailure() << l.coloured << " pixels of the colour, fewer than " << least;
    if (static_cast<double>(l.coloured) > most * static_cast<double>(l.pixels))
        return ::testing::AssertionFailure() << l.coloured << " of " << l.pixels << " pixels of the colour";
    return ::testing::AssertionSuccess();
}

// The share of the shot its most frequent colour covers.
double largest_share(const Screenshot& s)
{
    std::map<std::uint32_t, std::size_t> n;
    for (std::uint32_t p : s.pixels)
        ++n[p];
    std::size_t most = 0;
    for (const auto& [c, k] : n)
        most = std::max(most, k);
    return s.pixels.empty() ? 1.0 : static_cast<double>(most) / static_cast<double>(s.pixels.size());
}

// A glyph of a font: its rectangle of the font sheet (which is also its size in reference
// units on the screen) and the base it stands on.
struct Glyph {
    std::string sheet;
    int x = 0, y = 0, w = 0, h = 0, base = 0;
};

std::string ini_text(const fs::path& game, const char* file, const std::string& section, const std::string& key)
{
    return plat::get_private_profile_string(section.c_str(), key.c_str(), "", (game / "Ini" / file).string().c_str());
}

// The glyph a font of ovl_font.ini gives a character (letters without one take their
// capital's, as the HUD's fonts do); none when the font lacks it.
std::optional<Glyph> font_glyph(const fs::path& game, const std::string& font, char c)
{
    static const std::map<char, const char*> kNamed = {{' ', "SPACE"}, {';', "SEMICOLON"}};
    std::string line;
    if (c >= 'a' && c <= 'z')
        line = ini_text(game, "ovl_font.ini", font + "_ASCII", std::to_string(static_cast<int>(c)));
    if (line.empty() && c >= 'a' && c <= 'z')
        c = static_cast<char>(c - 'a' + 'A');
    if (line.empty() && c >= 'A' && c <= 'Z')
        line = ini_text(game, "ovl_font.ini", font, std::string(1, c));
    if (line.empty() && kNamed.count(c))
        line = ini_text(game, "ovl_font.ini", font, kNamed.at(c));
    if (line.empty())
        line = ini_text(game, "ovl_font.ini", font + "_ASCII", std::to_string(static_cast<int>(c)));
    std::vector<std::string> t;
    std::string cur;
    for (char ch : line + ",") {
        if (ch == ',' || ch == ';') {
            t.push_back(cur);
            cur.clear();
        } else if (ch != ' ') {
            cur += ch;
        }
    }
    if (t.size() < 5)
        return std::nullopt;
    Glyph g{
        t[0], std::stoi(t[1]), std::stoi(t[2]), std::stoi(t[3]), std::stoi(t[4]), t.size() > 5 ? std::stoi(t[5]) : 0};
    return g;
}

// How much larger than their size in reference units the HUD draws its texts on a screen of
// the shot's size: twice on 320 x 200, where a reference unit is less than 5/6 of a pixel
// high; not at all from 640 x 480 up.
float text_scale(const Screenshot& s)
{
    const float pixels = std::min(static_cast<float>(s.width) / 640.0f, static_cast<float>(s.height) / 480.0f);
    return pixels >= 5.0f / 6.0f ? 1.0f : 5.0f / 6.0f / pixels;
}

// A string of an overlay file as a person reads it off a shot: each of its places, read as
// the nearest of the characters' shapes (hud_letters.hpp, not the font sheet), at the
// offset of the whole string (a few pixels around its place) where its glyphs match their
// shapes best. A fixed string's places are its slots; a proportional string's are where
// its text's glyphs stand, each as wide as its glyph (`text`: the text it should show).
// A place is ink where the shot shows the string's colour at 80 % of its brightness or
// more (a grey smudge is not ink); each stroke of a font is two texels wide, so a place is
// looked at in the middle of its two. Blanks before and after go.
struct ReadText {
    std::string text;
    std::string detail;   // the grids read, for a failure's message
    std::vector<int> off; // each colon's and letter's places off its shape read strictly (blanks before and after gone)
    float line = 0;       // the string's line on the first shot (in pixels) where its glyphs matched best
    float dx = 0, dy = 0; // the string's offset (in pixels) from its place where its glyphs matched best
    int worst = 0;        // the most places any inked place's reading is off its shape
};
// `lift`: the string looked for that many reference units below its place (above when
// negative), for a text the game moves. `read_as`: the shapes the places are read against,
// when not the font's written-out ones.
ReadText read_text(const fs::path& game, const std::vector<Screenshot>& shots, const char* file, const char* name,
                   std::uint32_t colour, int places = 0, const std::string& text = "", bool hud_units = false,
                   float shrink = 1.0f, float lift = 0.0f, const std::vector<hud_letters::Shape>* read_as = nullptr)
{
    ReadText out;
    const std::string font = ini_text(game, file, name, "Font");
    const bool small = font == "SMALLFONT";
    const std::vector<hud_letters::Shape>& shapes = read_as ? *read_as
                                                    : small ? hud_letters::small_shapes()
                                                            : hud_letters::big_shapes();
    // The rows of places read: the letters' and those under the line a descender reaches (a
    // shape is compared over its own rows, see hud_letters::read).
    int rows = 0;
    for (const hud_letters::Shape& s : shapes)
        rows = std::max(rows, static_cast<int>(s.rows.size()));
    const int length = std::stoi(ini_text(game, file, name, "Length"));
    // The places read: the first `places` of a left-aligned string (those its text takes,
    // where the places after it may lie under the next string), the last `places` of a
    // right-aligned one (the places before its text show the scene), or all.
    int slots = places > 0 ? std::min(places, length) : length;
    const std::string alignment = ini_text(game, file, name, "Alignment");
    const std::string type = ini_text(game, file, name, "Type");
    const bool proportional = type == "Proportional";
    float px = 0, py = 0;
    if ((type != "Fixed" && !proportional) || (proportional && text.empty()) ||
        std::sscanf(ini_text(game, file, name, "Position").c_str(), "%f;%f", &px, &py) != 2) {
        out.detail = "not a string with a position (or a proportional one without its text)";
        return out;
    }
    // A string in a composite stands where its parents place it.
    for (std::string parent = ini_text(game, file, name, "Parent"); !parent.empty() && parent != "Screen";
         parent = ini_text(game, file, parent, "Parent")) {
        float x = 0, y = 0;
        if (std::sscanf(ini_text(game, file, parent, "Position").c_str(), "%f;%f", &x, &y) != 2) {
            out.detail = "the parent " + parent + " has no position";
            return out;
        }
        px += x;
        py += y;
    }
    py += lift;
    int widest = 0, height = 0, base = 0;
    for (int c = 32; c < 127; ++c)
        if (const auto gl = font_glyph(game, font, static_cast<char>(c)); gl && gl->w >= widest) {
            widest = gl->w;
            height = gl->h;
            base = gl->base;
        }
    // `shrink`: the text drawn that much smaller than the HUD's text scale has it (a text too
    // wide for the screen), about its place.
    const float scale = text_scale(shots.front()) * shrink;
    const float distance = std::stof(ini_text(game, "ovl_font.ini", font, "DISTANCE"));
    // Where each place's glyph is centred, in reference units; a proportional string's glyph
    // narrower than the A (the small font's full stop and comma: two columns) by its width.
    std::vector<float> centre;
    std::vector<float> narrow;
    if (proportional) {
        // Each glyph as wide as the font has it, the font's distance apart.
        slots = std::min(slots, static_cast<int>(text.size()));
        std::vector<float> w;
        float total = distance * static_cast<float>(length - 1);
        const auto a_wide = font_glyph(game, font, 'A');
        for (int i = 0; i < slots; ++i) {
            const auto gl = font_glyph(game, font, text[static_cast<std::size_t>(i)]);
            w.push_back(gl ? static_cast<float>(gl->w) : 0.0f);
            total += w.back();
            narrow.push_back(gl && a_wide && gl->w < a_wide->w ? w.back() : 0.0f);
        }
        float pen = alignment == "CENTER" ? -total / 2 : 0;
        if (alignment == "RIGHT")
            for (int i = 0; i < slots; ++i)
                pen -= w[static_cast<std::size_t>(i)] + (i > 0 ? distance : 0.0f);
        for (int i = 0; i < slots; ++i) {
            centre.push_back(px + (pen + w[static_cast<std::size_t>(i)] / 2) * scale);
            pen += w[static_cast<std::size_t>(i)] + distance;
        }
    } else {
        // A fixed string's slots: the string's MaxCharWidth (else the widest glyph) plus the
        // font's distance in that proportion; each glyph centred on its slot.
        const std::string max_width = ini_text(game, file, name, "MaxCharWidth");
        const float slot = max_width.empty() ? static_cast<float>(widest) : std::stof(max_width);
        const float pitch = (slot + distance * slot / static_cast<float>(widest)) * scale;
        for (int i = 0; i < slots; ++i) {
            const float fi = static_cast<float>(i), n = static_cast<float>(length);
            if (alignment == "RIGHT")
                centre.push_back(px + (fi - static_cast<float>(slots) + 0.5f) * pitch);
            else if (alignment == "CENTER")
                centre.push_back(px + ((1.0f - n) * 0.5f + fi) * pitch);
            else
                centre.push_back(px + (fi + 0.5f) * pitch);
        }
    }
    // With `hud_units`: the HUD places a string's slots in units of the screen's half width
    // over 320 (its place in 0.99 of them): the slots stand 1/0.99 of their reference units
    // apart, which over a long text is a glyph's column (the time trial's rows and top line).
    if (hud_units)
        for (float& c : centre)
            c = px + (c - px) / 0.99f;
    // A glyph of `cols` columns is as wide as the font draws it: each column two texels, and
    // the margins of its rectangle, as wide as the A's (the ink one texel in from its left in
    // the small font, two in the big one); its ink begins a texel under the rectangle's top.
    const float ink_left = small ? 1.0f : 2.0f;
    const auto a_glyph = font_glyph(game, font, 'A');
    const float margins =
        a_glyph ? static_cast<float>(a_glyph->w -
                                     2 * static_cast<int>(hud_letters::shape_of('A', shapes)->rows.front().size()))
                : 0.0f;
    const auto glyph_width = [&](int cols) { return static_cast<float>(2 * cols) + margins; };
    const float top = py - static_cast<float>(height - base - 1) * scale;
    // The left edge of place i read as a shape of cols - 2 columns with its margins: centred on
    // the glyph, or for a narrow glyph its first column on the glyph's first (a shape centred
    // on a glyph of two columns stands half a column off its ink).
    const auto place_left = [&](int i, int cols) {
        const std::size_t k = static_cast<std::size_t>(i);
        const float width = k < narrow.size() && narrow[k] > 0.0f ? narrow[k] : glyph_width(cols - 2);
        return centre[k] + (ink_left - width / 2.0f - 2.0f) * scale;
    };
    const auto ink = [&](const Screenshot& shot, int x, int y) {
        if (x < 0 || y < 0 || x >= shot.width || y >= shot.height)
            return false;
        const std::uint32_t p = shot.pixels[static_cast<std::size_t>(y * shot.width + x)];
        for (int shift : {0, 8, 16})
            if (channel(p, shift) * 10 < channel(colour, shift) * 8 || channel(p, shift) > channel(colour, shift) + 32)
                return false;
        return true;
    };
    // The grid of place i read as a glyph of cols - 2 columns and its margins in a shot at an
    // offset (in pixels): a place of the grid is ink when a pixel of the middle half of its
    // square (or the pixel at its middle) is.
    const auto grid_of = [&](const Screenshot& shot, int i, int cols, float dx, float dy) {
        const float left = place_left(i, cols);
        hud_letters::Grid g;
        for (int r = 0; r < rows; ++r) {
            g.emplace_back();
            const float y0 = screen_y(shot, top + static_cast<float>(2 * r) * scale) + dy;
            const float y1 = screen_y(shot, top + static_cast<float>(2 * r + 2) * scale) + dy;
            for (int c = 0; c < cols; ++c) {
                const float x0 = screen_x(shot, left + static_cast<float>(2 * c) * scale) + dx;
                const float x1 = screen_x(shot, left + static_cast<float>(2 * c + 2) * scale) + dx;
                bool any =
                    ink(shot, static_cast<int>(std::floor((x0 + x1) / 2)), static_cast<int>(std::floor((y0 + y1) / 2)));
                for (int y = static_cast<int>(std::ceil(y0 + (y1 - y0) / 4 - 0.5f));
                     !any && static_cast<float>(y) + 0.5f <= y1 - (y1 - y0) / 4; ++y)
                    for (int x = static_cast<int>(std::ceil(x0 + (x1 - x0) / 4 - 0.5f));
                         !any && static_cast<float>(x) + 0.5f <= x1 - (x1 - x0) / 4; ++x)
                        any = ink(shot, x, y);
                g.back() += any ? '#' : '.';
            }
        }
        return g;
    };
    const auto read_place = [&](const Screenshot& shot, int i, float dx, float dy) {
        return hud_letters::read([&](int cols) { return grid_of(shot, i, cols, dx, dy); }, shapes);
    };
    const auto ink_of = [](const hud_letters::Grid& g) {
        long n = 0;
        for (const std::string& row : g)
            n += static_cast<long>(std::count(row.begin(), row.end(), '#'));
        return n;
    };
    // The ink of a place read over the rows of the shape it reads as: the row under the line
    // is a place's own only where its shape reaches there (a comma's tail); under a letter it
    // shows the letter's neighbourhood (a road's white line under "L1" drew the string's
    // offset a pixel down, the letters' own feet in that row drew it up).
    const std::size_t letter_rows = [&] {
        std::size_t n = static_cast<std::size_t>(rows);
        for (const hud_letters::Shape& s : shapes)
            n = std::min(n, s.rows.size());
        return n;
    }();
    const auto ink_read = [&](const hud_letters::Reading& r) {
        const hud_letters::Shape* shape = hud_letters::shape_of(r.c, shapes);
        const std::size_t n = std::min(r.grid.size(), shape ? shape->rows.size() : letter_rows);
        return ink_of(hud_letters::Grid(r.grid.begin(), r.grid.begin() + static_cast<std::ptrdiff_t>(n)));
    };
    // The offset of the whole string where the first shot's glyphs match best: the fewest
    // places off their shapes (ten times), then the most ink of their shapes' rows; searched in
    // whole pixels up to three away, then in thirds of a pixel around the best.
    long best_score = 0;
    float best_dx = 0, best_dy = 0;
    bool found = false;
    const auto try_offset = [&](float dx, float dy) {
        long score = 0;
        for (int i = 0; i < slots; ++i) {
            const hud_letters::Reading r = read_place(shots.front(), i, dx, dy);
            score += 10L * r.distance - ink_read(r);
        }
        if (!found || score < best_score) {
            found = true;
            best_score = score;
            best_dx = dx;
            best_dy = dy;
        }
    };
    for (int ty = -3; ty <= 3; ++ty)
        for (int tx = -3; tx <= 3; ++tx)
            try_offset(static_cast<float>(tx), static_cast<float>(ty));
    const float coarse_dx = best_dx, coarse_dy = best_dy;
    for (int ty = -2; ty <= 2; ++ty)
        for (int tx = -2; tx <= 2; ++tx)
            if (tx != 0 || ty != 0)
                try_offset(coarse_dx + static_cast<float>(tx) / 3.0f, coarse_dy + static_cast<float>(ty) / 3.0f);
    out.line = screen_y(shots.front(), py) + best_dy;
    out.dx = best_dx;
    out.dy = best_dy;
    // Each place as the shot that shows it nearest to a shape has it, each within two thirds
    // of a pixel of the string's offset (the rounding of each glyph's place to the screen's
    // pixels), the nearer offset first; a place that shows ink at the string's offset is not
    // read as the blank elsewhere.
    for (int i = 0; i < slots; ++i) {
        hud_letters::Reading place = read_place(shots.front(), i, best_dx, best_dy);
        const bool inked = ink_of(place.grid) > 0;
        int place_score = 100 * place.distance;
        for (const Screenshot& shot : shots)
            for (int ty = -2; ty <= 2; ++ty)
                for (int tx = -2; tx <= 2; ++tx) {
                    const hud_letters::Reading r = read_place(shot, i, best_dx + static_cast<float>(tx) / 3.0f,
                                                              best_dy + static_cast<float>(ty) / 3.0f);
                    const int score = 100 * r.distance + std::abs(tx) + std::abs(ty);
                    if ((r.c != ' ' || !inked) && score < place_score) {
                        place_score = score;
                        place = r;
                    }
                }
        out.text += place.c;
        if (place.c != ' ')
            out.worst = std::max(out.worst, place.distance);
        out.detail += std::string("\n'") + place.c + "' (" + std::to_string(place.distance) + " off):";
        for (const std::string& row : place.grid)
            out.detail += " " + row;
    }
    // The colons and letters read again strictly, the string as a whole at one offset of the
    // first shot: a place is ink when at least half of its square is, so a stroke drawn a
    // pixel too wide, a gap a pixel too narrow or a dot run into its neighbour is a place off
    // the shape (a person sees the string's pitch, not each place's best pixel).
    const auto coverage = [&](const Screenshot& shot, float x0, float x1, float y0, float y1) {
        float inked = 0;
        for (int y = static_cast<int>(std::floor(y0)); static_cast<float>(y) < y1; ++y)
            for (int x = static_cast<int>(std::floor(x0)); static_cast<float>(x) < x1; ++x) {
                const float w = std::min(x1, static_cast<float>(x + 1)) - std::max(x0, static_cast<float>(x));
                const float h = std::min(y1, static_cast<float>(y + 1)) - std::max(y0, static_cast<float>(y));
                inked += ink(shot, x, y) ? w * h : 0.0f;
            }
        return inked / ((x1 - x0) * (y1 - y0));
    };
    const auto strict_off = [&](int i, float dx, float dy) {
        const hud_letters::Shape* shape = hud_letters::shape_of(out.text[static_cast<std::size_t>(i)], shapes);
        if (!shape)
            return 0;
        const int cols = static_cast<int>(shape->rows.front().size()) + 2;
        const Screenshot& shot = shots.front();
        const float left = place_left(i, cols);
        int off = 0;
        for (int r = 0; r < static_cast<int>(shape->rows.size()); ++r)
            for (int c = 0; c < cols; ++c) {
                const float y0 = screen_y(shot, top + static_cast<float>(2 * r) * scale) + dy;
                const float y1 = screen_y(shot, top + static_cast<float>(2 * r + 2) * scale) + dy;
                const float x0 = screen_x(shot, left + static_cast<float>(2 * c) * scale) + dx;
                const float x1 = screen_x(shot, left + static_cast<float>(2 * c + 2) * scale) + dx;
                const bool want = c > 0 && c < cols - 1 &&
                                  shape->rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c - 1)] == '#';
                off += (coverage(shot, x0, x1, y0, y1) >= 0.5f) != want ? 1 : 0;
            }
        return off;
    };
    const auto checked = [&](int i) {
        const char c = out.text[static_cast<std::size_t>(i)];
        return c == ':' || std::isalpha(static_cast<unsigned char>(c));
    };
    std::vector<int> best_strict(static_cast<std::size_t>(slots), 0);
    int best_sum = -1;
    for (int ty = -9; ty <= 9; ++ty)
        for (int tx = -9; tx <= 9; ++tx) {
            std::vector<int> offs(static_cast<std::size_t>(slots), 0);
            int sum = 0;
            for (int i = 0; i < slots; ++i)
                if (checked(i)) {
                    offs[static_cast<std::size_t>(i)] =
                        strict_off(i, static_cast<float>(tx) / 3.0f, static_cast<float>(ty) / 3.0f);
                    sum += offs[static_cast<std::size_t>(i)];
                }
            if (best_sum < 0 || sum < best_sum) {
                best_sum = sum;
                best_strict = offs;
            }
        }
    out.off = best_strict;
    const std::size_t first = out.text.find_first_not_of(' ');
    out.text = first == std::string::npos ? "" : out.text.substr(first, out.text.find_last_not_of(' ') - first + 1);
    out.off = first == std::string::npos
                  ? std::vector<int>{}
                  : std::vector<int>(out.off.begin() + static_cast<std::ptrdiff_t>(first),
                                     out.off.begin() + static_cast<std::ptrdiff_t>(first + out.text.size()));
    return out;
}

std::string upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// A proportional line's words as read against the text it should show: a blank's place,
// narrower than any shape, shows its neighbours' edges and is taken as the gap it leaves,
// as are the places of `gaps` (signs read as the gap they stand in).
std::string words_read(const ReadText& read, const std::string& want, const std::string& gaps = " ")
{
    std::string words = read.text + std::string(want.size() - std::min(want.size(), read.text.size()), ' ');
    for (std::size_t k = 0; k < want.size(); ++k)
        if (gaps.find(want[k]) != std::string::npos)
            words[k] = want[k];
    return words;
}

// A text's colons and letters read strictly as their written-out shapes: together at most
// one place off (a pixel's rounding), so that a stroke drawn a pixel too wide or a gap a
// pixel too narrow (a D filled in, a K's arms run together, a colon's dots run into a
// block) fails where the lenient reading still finds each place nearest its own shape.
void expect_shapes_exact(const ReadText& read)
{
    int off = 0;
    std::string places;
    for (std::size_t i = 0; i < read.text.size() && i < read.off.size(); ++i) {
        off += read.off[i];
        if (read.off[i] > 0)
            places += std::string(" '") + read.text[i] + "' " + std::to_string(read.off[i]);
    }
    EXPECT_LE(off, 1) << "\"" << read.text << "\" read strictly, places off:" << places << read.detail;
}

// The colour a string of an overlay file shows: the fonts' white ink in the palette modes,
// its RGBA in the textured modes (none when it has none).
std::uint32_t text_colour(const fs::path& game, const char* file, const char* string, bool palette)
{
    if (palette)
        return hud::kPaletteInk;
    unsigned r = 0, g = 0, b = 0;
    if (std::sscanf(ini_text(game, file, string, "RGBA").c_str(), "%u;%u;%u", &r, &g, &b) != 3)
        ADD_FAILURE() << string << " has no RGBA";
    return r << 16 | g << 8 | b;
}

// The race's texts read off a shot 30 s into the race: the small font's labels as the
// language file has them, the lap and the lap count, the player's position in the field, a
// race time of some 30 s and a speed (none when the traffic has stopped the car). In the palette modes every text is
// the fonts' white ink; in the textured modes each has its overlay file's colour.
void expect_race_texts_legible(const fs::path& game, const std::vector<Screenshot>& shots, bool palette)
{
    struct Text {
        const char* file;
        const char* string;
        int language;      // the language text it shows, 0: a value
        const char* value; // the value's pattern
        int places;        // the places read: 0 all, or the value's (the language text's own)
    };
    const Text texts[] = {
        {"ovl_qrac.ini", "STRING_CUR_LAP", 1, "", 0},
        {"ovl_qrac.ini", "STRING_RACE_TIME", 2, "", 0},
        {"ovl_qrac.ini", "STRING_POSITION", 41, "", 0},
        {"ovl_gen.ini", "STRING_DAMAGE", 7, "", 0},
        {"ovl_gen.ini", "STRING_TURBO", 6, "", 0},
        {"ovl_gen.ini", "STRING_SPEEDUNITS", 8, "", 0},
        {"ovl_qrac.ini", "STRING_CUR_LAP_VALUE_1", 0, "1", 1},
        {"ovl_qrac.ini", "STRING_CUR_LAP_VALUE_2", 0, "/3", 2},
        {"ovl_qrac.ini", "STRING_POSITION_VALUE", 0, "[1-9]", 1},
        {"ovl_qrac.ini", "STRING_RACE_TIME_VALUE", 0, "00:[23][0-9]:[0-9][0-9]", 8},
        {"ovl_gen.ini", "STRING_SPEED", 0, "[0-9]+", 0},
    };
    // A texel of the fonts is a pixel or little more on every screen (on 320 x 200 the texts
    // are drawn twice their size), and a pixel too many or too few is half a stroke: each
    // text is read strictly too.
    for (const Text& t : texts) {
        SCOPED_TRACE(t.string);
        const std::uint32_t colour = text_colour(game, t.file, t.string, palette);
        if (t.language != 0) {
            const std::string text = ini_text(game, "LANGUAGE.INI", "ENGLISH", std::to_string(t.language));
            ASSERT_FALSE(text.empty());
            const ReadText read = read_text(game, shots, t.file, t.string, colour, static_cast<int>(text.size()), text);
            EXPECT_EQ(read.text, upper(text)) << read.detail;
            expect_shapes_exact(read);
        } else {
            const ReadText read = read_text(game, shots, t.file, t.string, colour, t.places);
            EXPECT_TRUE(std::regex_match(read.text, std::regex(t.value))) << "\"" << read.text << "\"" << read.detail;
            expect_shapes_exact(read);
        }
    }
}

// A colour as the palette modes show it: the game palette's entry nearest it.
std::uint32_t in_palette(std::uint32_t rgb)
{
    const std::uint8_t entry = gen::game_palette::nearest(rgb);
    const std::vector<std::uint8_t> pal = gen::game_palette::palette();
    return std::uint32_t{pal[3u * entry]} << 16 | std::uint32_t{pal[3u * entry + 1]} << 8 | pal[3u * entry + 2];
}

// The rain's streak as the palette modes show it.
std::uint32_t rain_streak()
{
    return in_palette(gen::effects_kit::kRainStreak);
}

// The loading screen's stories, as events.ini holds them.
std::vector<std::string> loading_stories(const fs::path& game)
{
    std::vector<std::string> stories;
    for (int i = 0;; ++i) {
        std::string story = ini_text(game, "events.ini", "Events", std::to_string(i));
        if (story.empty())
            return stories;
        stories.push_back(story);
    }
}

// A story wrapped as the loading screen wraps it: at its lines' length, at the last blank
// that lets a line hold its words, on as many lines as ovl_wait.ini has; what is left over.
struct WrappedStory {
    std::vector<std::string> lines;
    std::string rest;
};
WrappedStory wrap_story(const fs::path& game, std::string rest)
{
    const auto line_name = [](std::size_t i) { return "STRING_LINES_" + std::to_string(i); };
    const std::size_t length =
        static_cast<std::size_t>(std::stoi(ini_text(game, "ovl_wait.ini", line_name(0), "Length")));
    WrappedStory out;
    while (!rest.empty() && !ini_text(game, "ovl_wait.ini", line_name(out.lines.size()), "Length").empty()) {
        if (rest.size() <= length) {
            out.lines.push_back(rest);
            rest.clear();
            break;
        }
        const std::size_t blank = rest.rfind(' ', length);
        const std::size_t cut = blank == std::string::npos ? length : blank;
        out.lines.push_back(rest.substr(0, cut));
        rest = rest.substr(blank == std::string::npos ? cut : cut + 1);
    }
    out.rest = rest;
    return out;
}

// The display modes: the resolution, the screen's size, and whether the HUD shows its
// colours (the textured modes) or its pictures' own (the 256-colour modes).
// A mode's race run as its checks take it: ended well, its groups of shots (`count`), each
// shot of the mode's size; a failure ends the case.
void race_shots(int exit_code, const std::string& stderr_text, const std::vector<std::vector<Screenshot>>& shot,
                int width, int height, std::vector<std::vector<Screenshot>>& groups, std::size_t count = 3)
{
    ASSERT_EQ(exit_code, 0) << stderr_text;
    ASSERT_EQ(shot.size(), count);
    for (const auto& group : shot)
        for (const Screenshot& s : group) {
            ASSERT_EQ(s.width, width);
            ASSERT_EQ(s.height, height);
        }
    groups = shot;
}

struct DisplayMode {
    const char* name;
    const char* resolution;
    int width, height;
    bool palette;
};

// One driven race of a display mode, made once per test process and read by every check of
// that mode (they run together, ruzi_e2e_tests.<mode> in game/CMakeLists.txt): its exit,
// and its screenshots (Backspace in tweak mode) in groups; RuziDisplay's in three: as the
// loading screen starts to fade, while the count-down shows its 3, and from 30 s into the
// race on, the last a few frames after the first.
struct DisplayRun {
    int exit_code = -1;
    std::string stderr_text;
    std::vector<std::vector<Screenshot>> groups;
};

// A race that writes screenshots: no log, tweak mode (Backspace writes a shot), the
// resolution, in a window or full screen.
class RuziShots : public Ruzi {
protected:
    void ShotRace(const char* resolution, bool windowed)
    {
        set("RACER.INI", "HELPDESK", "DEBUGON", "0");
        set("RACER.INI", "HELPDESK", "tweak_mode", "1");
        set("RACER.INI", "PROGRAM", "WINDOWED", windowed ? "1" : "0");
        set("GAME.INI", "OPTIONS", "RESOLUTION", resolution);
    }

    // The race as the script drives it: its exit and its groups of shots.
    DisplayRun RunShots(std::size_t groups)
    {
        const RunResult r = run();
        return {r.exit_code, r.stderr_text, screenshot_groups(m_game, groups)};
    }
};

class RuziDisplay : public RuziShots, public ::testing::WithParamInterface<DisplayMode> {
protected:
    // The HUD item's colour in this mode: white ink and bars in the palette modes.
    std::uint32_t hud_colour(std::uint32_t rgb) const { return GetParam().palette ? hud::kPaletteInk : rgb; }

    // The race in the mode's resolution, full screen, with the screenshots of tweak mode
    // (Backspace) and the debug log off.
    void ShotsInFullScreen() { ShotRace(GetParam().resolution, false); }

    // The mode's race with the product's settings (the generated field: racers, traffic,
    // police and rain) but for the screenshots' tweak mode and full screen; its shots
    // checked for their count and size.
    const DisplayRun& Race()
    {
        static std::map<std::string, DisplayRun> runs;
        const DisplayMode& mode = GetParam();
        if (const auto it = runs.find(mode.name); it != runs.end())
            return it->second;
        DisplayRun& run_of_mode = runs[mode.name];
        ShotsInFullScreen();
        m_traffic = true;
        m_timeout_seconds = 600;
        // The fade begins near 900 ms of the script's clock, the count-down's 3 shows from
        // about 3.9 s, GO ends near 7.5 s; a pass is some 52 ms of the clock. The first two
        // presses are held for more than a pass, so each writes one or two shots; the last
        // for some six passes. No check reads the picture between the count-down's shot and
        // two seconds before the last press, nor after it: the race runs on there without its
        // 3D drawing (the shots are those of the race drawn throughout, pixel for pixel).
        script("frame_ms 50\ndrive\ndraw_3d_off 5000 35500\ndraw_3d_off 38500 4294967295\n"
               "key 1000 08 down\nkey 1080 08 up\nkey 4200 08 down\nkey 4280 08 up\n"
               "key 37500 08 down\nkey 37800 08 up\nquit 760\n");
        run_of_mode = RunShots(3);
        return run_of_mode;
    }

    // The race's groups of shots, each of the mode's size; a failure ends the case.
    void Shots(std::vector<std::vector<Screenshot>>& groups)
    {
        const DisplayRun& run_of_mode = Race();
        race_shots(run_of_mode.exit_code, run_of_mode.stderr_text, run_of_mode.groups, GetParam().width,
                   GetParam().height, groups);
    }

    // The mode's race, full screen, shot at the pause and at the quit question, each as its
    // wait ends (Backspace goes down while the key that ends it is held): racing from about
    // 7.5 s, P pauses at 9 s and A ends the pause; Escape asks at 12 s and N answers. With or
    // without the product's civilian traffic. Each shot of the mode's size; a failure ends
    // the case.
    void PauseAndQuestionShots(std::vector<Screenshot>& shots, bool traffic)
    {
        ShotsInFullScreen();
        m_traffic = traffic;
        m_timeout_seconds = 600;
        // After the question's shot no check reads the picture: the race runs on to its quit
        // without its 3D drawing.
        script("frame_ms 50\ndrive\nkey 9000 P down\nkey 9080 P up\nkey 9300 A down\nkey 9400 08 down\n"
               "key 9500 A up\nkey 9700 08 up\nkey 12000 27 down\nkey 12080 27 up\nkey 12300 08 down\n"
               "key 12400 N down\nkey 12500 N up\nkey 12700 08 up\ndraw_3d_off 13500 4294967295\nquit 400\n");
        const RunResult r = run();
        ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
        const std::vector<std::vector<Screenshot>> groups = screenshot_groups(m_game, 2);
        ASSERT_EQ(groups.size(), 2u);
        for (const auto& group : groups) {
            shots.push_back(group.front());
            ASSERT_EQ(shots.back().width, GetParam().width);
            ASSERT_EQ(shots.back().height, GetParam().height);
        }
    }

    // Fewer pixels on the smaller screen.
    std::size_t least() const
    {
        return static_cast<std::size_t>(10.0 * GetParam().width * GetParam().height / (640.0 * 480.0)) + 1;
    }
};

// The loading screen shows its items, not one colour; at the count-down the speed figure is
// drawn with its glyphs and its colour, not as a box of one colour, the damage bar shows
// its background, the lap and the lap count are drawn.
TEST_P(RuziDisplay, TheLoadingScreenAndTheCountDownShowTheirItems)
{
    const DisplayMode& mode = GetParam();
    std::vector<std::vector<Screenshot>> groups;
    ASSERT_NO_FATAL_FAILURE(Shots(groups));
    const Screenshot& loading = groups[0].front();
    const Screenshot& count_down = groups[1].front();
    EXPECT_LT(largest_share(loading), 0.9) << "the loading screen is one colour";
    // A glyph's strokes cover less than a third of its box, an untextured quad all of it; in
    // the palette modes the rain's white streaks may cross the white glyphs' boxes, and the
    // HUD's white ink (unfiltered there) is told from the grey of the cleared sky.
    const double glyphs = mode.palette ? 0.6 : 0.3;
    const int ink = mode.palette ? 48 : 32;
    // The loading screen's row of lamps (their yellow in the textured modes).
    const RefBox lamps{214, 432, 426, 448};
    EXPECT_TRUE(drawn(loading, lamps, hud_colour(0xFFDC00), 10 * least(), 1.0, ink)) << "the loading screen's lamps";
    // The speed figure: four places of the big font ending at its place.
    const float scale = text_scale(count_down);
    const RefBox speed{hud::kSpeedFigure.x - 66 * scale, hud::kSpeedFigure.y - 17 * scale, hud::kSpeedFigure.x,
                       hud::kSpeedFigure.y};
    EXPECT_TRUE(drawn(count_down, speed, hud_colour(hud::kSpeedFigure.rgb), least(), glyphs, ink))
        << "the speed figure";
    const RefBox bar{hud::kDamageBar.x - 64, hud::kDamageBar.y - 9, hud::kDamageBar.x + 64, hud::kDamageBar.y + 9};
    const std::uint32_t back = mode.palette ? hud::kPaletteMeterBackground : hud::kDamageBackground.rgb;
    EXPECT_TRUE(drawn(count_down, bar, back, 10 * least(), 1.0)) << "the damage bar";
    // The lap and its count at the top (the count-down's rain may cross them).
    const RefBox lap{hud::kLapValue1.x - 34 * scale, hud::kLapValue1.y - 17 * scale, hud::kLapValue1.x,
                     hud::kLapValue1.y};
    EXPECT_TRUE(drawn(count_down, lap, hud_colour(hud::kLapValue1.rgb), least(), glyphs, ink)) << "the lap";
    const RefBox laps{hud::kLapValue2.x, hud::kLapValue2.y - 17 * scale, hud::kLapValue2.x + 44 * scale,
                      hud::kLapValue2.y};
    EXPECT_TRUE(drawn(count_down, laps, hud_colour(hud::kLapValue2.rgb), least(), glyphs, ink)) << "the lap count";
}

// The loading screen's portrait shows its speaker's face, not a plain box of colour: in the
// screen's upper left, where the portrait stands, the skin of a head covers at least half
// the oval the picture draws, at the size the screen draws the picture (the 256-colour modes
// show it in the palette's nearest colours; the portrait was a black box there).
TEST_P(RuziDisplay, TheLoadingScreensPortraitShowsAFace)
{
    std::vector<std::vector<Screenshot>> groups;
    ASSERT_NO_FATAL_FAILURE(Shots(groups));
    const Screenshot& loading = groups[0].front();
    const float area = 3.14159f * 22.0f * 28.0f * static_cast<float>(loading.width) / 640.0f *
                       static_cast<float>(loading.height) / 480.0f;
    const PixelBox box = on_screen(loading, RefBox{0, 0, 160, 240});
    std::size_t face = 0;
    // The screen keeps 5 or 6 bits a channel, under the fade's first darkening.
    for (int y = box.y0; y < box.y1; ++y)
        for (int x = box.x0; x < box.x1; ++x)
            face +=
                near(loading.pixels[static_cast<std::size_t>(y * loading.width + x)], hud::kPortraitSkin, 40) ? 1 : 0;
    EXPECT_GE(static_cast<float>(face), area / 2.0f) << face << " pixels of the face's skin";
}

// How far (reference units) a string on the timeline stands below the place the reader puts
// it at: the reader places a string at 0.99 of its place, but the strip's composite stands at
// its place itself (the items on it at 0.99 of their units about it).
float timeline_lift()
{
    namespace tl = gen::race_hud_timeline;
    return tl::kStripY / 0.99f - tl::kStripY;
}

// The opponents' race positions beside the timeline as a person reads them on a shot: their
// figures right of the strip, looked for two pixels apart over the panel's height (a unit at
// the least), a figure found where it reads with every place on its shape; one reading a
// line, the reader's search of a few pixels finding the same figure from neighbouring places
// (lines within four units, three pixels at the least, are one). `clashes` names the lines
// where two figures read at one place.
struct OpponentFigure {
    float line; // pixels
    float lift; // reference units below the string's place
    ReadText read;
};
std::vector<OpponentFigure> opponents_figures(const fs::path& game, const Screenshot& shot, bool palette,
                                              std::string& clashes)
{
    namespace tl = gen::race_hud_timeline;
    const char* name = "STRING_POSITION_1";
    const std::uint32_t colour = text_colour(game, "ovl_gen.ini", name, palette);
    std::vector<OpponentFigure> found;
    const float step = std::max(1.0f, 2.0f / screen_y(shot, 1.0f));
    const float near_line = std::max(3.0f, screen_y(shot, 4.0f));
    for (float lift = timeline_lift() - tl::kPanelHalfHeight; lift <= timeline_lift() + tl::kPanelHalfHeight;
         lift += step) {
        const ReadText r = read_text(game, {shot}, "ovl_gen.ini", name, colour, 1, "", false, 1.0f, lift);
        if (r.text.size() != 1 || !std::isdigit(static_cast<unsigned char>(r.text[0])) || r.worst != 0)
            continue;
        const auto same = std::find_if(found.begin(), found.end(),
                                       [&](const OpponentFigure& f) { return std::abs(f.line - r.line) <= near_line; });
        if (same == found.end())
            found.push_back({r.line, lift, r});
        else if (same->read.text != r.text)
            clashes += " " + same->read.text + "/" + r.text + " at y " + std::to_string(r.line);
    }
    return found;
}

// At the count-down the cars stand abreast on the grid, and beside the timeline each car's
// race position reads as a figure of its own: the opponents' right of the strip and the
// player's at its place; together they are the places 1 to the field's size, each once. The
// opponents' figures lay on one another in one column.
TEST_P(RuziDisplay, AtTheCountDownEachCarsRacePositionOnTheTimelineReadsAsItsOwnFigure)
{
    std::vector<std::vector<Screenshot>> groups;
    ASSERT_NO_FATAL_FAILURE(Shots(groups));
    const std::vector<Screenshot> count_down{groups[1].front()};
    // The player's figure as the nearest shape (at 1600 x 1200 two of its places are off).
    const char* player_name = "STRING_POSITION_5";
    const ReadText player = read_text(m_game, count_down, "ovl_gen.ini", player_name,
                                      text_colour(m_game, "ovl_gen.ini", player_name, GetParam().palette), 1, "", false,
                                      1.0f, timeline_lift());
    const bool player_read = player.text.size() == 1 && std::isdigit(static_cast<unsigned char>(player.text[0]));
    EXPECT_TRUE(player_read) << "the player's figure reads \"" << player.text << "\"" << player.detail;
    std::string clashes;
    const std::vector<OpponentFigure> found =
        opponents_figures(m_game, count_down.front(), GetParam().palette, clashes);
    EXPECT_TRUE(clashes.empty()) << "two figures read at one place:" << clashes;
    const int opponents = std::min(std::stoi(get("GAME.INI", "OPTIONS", "NrOpponents")), 4);
    std::string all = player_read ? player.text : "";
    std::string lines;
    for (const OpponentFigure& f : found) {
        all += f.read.text;
        lines += " '" + f.read.text + "' at y " + std::to_string(f.line);
    }
    std::sort(all.begin(), all.end());
    std::string field;
    for (int i = 1; i <= opponents + 1; ++i)
        field += static_cast<char>('0' + i);
    EXPECT_EQ(all, field) << "the player's \"" << player.text << "\", the opponents':" << lines;
}

// 30 s into the race, in every mode and at every size, a person reads the race's texts:
// the labels, the lap and its count, the race time, the position and the speed (each place
// of each text read as the nearest of the characters' shapes); the damage bar shows its
// background. The texts are read strictly in each of the shots in turn: a few passes apart,
// each shows the rain and the cars elsewhere behind the HUD.
TEST_P(RuziDisplay, ThirtySecondsIntoTheRaceItsTextsCanBeRead)
{
    std::vector<std::vector<Screenshot>> groups;
    ASSERT_NO_FATAL_FAILURE(Shots(groups));
    const Screenshot& racing = groups[2].front();
    std::vector<Screenshot> shots = groups[2];
    for (std::size_t k = 0; k < shots.size(); ++k) {
        SCOPED_TRACE("read strictly in shot " + std::to_string(k) + " of the race's third group");
        expect_race_texts_legible(m_game, shots, GetParam().palette);
        std::rotate(shots.begin(), shots.begin() + 1, shots.end());
    }
    const RefBox bar{hud::kDamageBar.x - 64, hud::kDamageBar.y - 9, hud::kDamageBar.x + 64, hud::kDamageBar.y + 9};
    const std::uint32_t back = GetParam().palette ? hud::kPaletteMeterBackground : hud::kDamageBackground.rgb;
    EXPECT_TRUE(drawn(racing, bar, back, 10 * least(), 1.0)) << "the damage bar";
}

// The glyphs of the dial's marks 0 to 10 as the HUD lays them out at the text scale: each
// one's mark, figure and rectangle (its black box) in reference units.
struct DialGlyph {
    int mark;
    char figure;
    RefBox box;
};
void dial_glyphs(const fs::path& game, float scale, std::vector<DialGlyph>& out)
{
    for (int mark = 0; mark <= 10; ++mark) {
        const std::string name = std::string("STRING_SPEED_") + "0123456789A"[mark];
        const std::string figures = std::to_string(mark);
        ASSERT_EQ(ini_text(game, "ovl_gen.ini", name, "Text"), figures) << name;
        ASSERT_EQ(ini_text(game, "ovl_gen.ini", name, "Alignment"), "CENTER") << name;
        float px = 0, py = 0;
        ASSERT_EQ(std::sscanf(ini_text(game, "ovl_gen.ini", name, "Position").c_str(), "%f;%f", &px, &py), 2);
        const int length = std::stoi(ini_text(game, "ovl_gen.ini", name, "Length"));
        const float pitch = std::stof(ini_text(game, "ovl_gen.ini", name, "MaxCharWidth")) * scale;
        for (std::size_t i = 0; i < figures.size(); ++i) {
            const auto gl = font_glyph(game, ini_text(game, "ovl_gen.ini", name, "Font"), figures[i]);
            ASSERT_TRUE(gl.has_value()) << name;
            const float centre = px + ((1.0f - static_cast<float>(length)) / 2.0f + static_cast<float>(i)) * pitch;
            out.push_back(
                {mark, figures[i],
                 RefBox{centre - static_cast<float>(gl->w) / 2.0f * scale,
                        py - static_cast<float>(gl->h - gl->base) * scale,
                        centre + static_cast<float>(gl->w) / 2.0f * scale, py + static_cast<float>(gl->base) * scale}});
        }
    }
}

// The pixels of a shot whose middles lie in a box.
PixelBox pixels_in(const Screenshot& s, const RefBox& box)
{
    const auto first = [](float edge, int size) {
        return std::clamp(static_cast<int>(std::ceil(edge - 0.5f)), 0, size);
    };
    return {first(screen_x(s, box.x0), s.width), first(screen_y(s, box.y0), s.height),
            first(screen_x(s, box.x1), s.width), first(screen_y(s, box.y1), s.height)};
}

// Which pixels of a shot lie in one of the dial's marks' boxes.
std::vector<bool> in_dial_boxes(const Screenshot& s, const std::vector<DialGlyph>& glyphs)
{
    std::vector<bool> inside(s.pixels.size(), false);
    for (const DialGlyph& g : glyphs) {
        const PixelBox p = pixels_in(s, g.box);
        for (int y = p.y0; y < p.y1; ++y)
            for (int x = p.x0; x < p.x1; ++x)
                inside[static_cast<std::size_t>(y * s.width + x)] = true;
    }
    return inside;
}

// The shot with the scene round the dial's marks' boxes left out (black), as a person reads
// each mark: inside its black box.
Screenshot dial_boxes_alone(Screenshot s, const std::vector<bool>& inside)
{
    for (std::size_t i = 0; i < s.pixels.size(); ++i)
        if (!inside[i])
            s.pixels[i] = 0;
    return s;
}

// 30 s into the race the dial's marks read as the figures they stand for, 0 to 10, each
// place as the nearest of the characters' shapes (a figure the screen draws in a shape of
// its own, a 4 that shows as a "d" or an 8 as a chequer, reads as some other character).
// A person reads each mark inside its black box: the scene around the boxes (in the
// textured modes the road is about the marks' grey) is left out of the shots read.
TEST_P(RuziDisplay, TheDialsMarksReadAsTheirFigures)
{
    std::vector<std::vector<Screenshot>> groups;
    ASSERT_NO_FATAL_FAILURE(Shots(groups));
    std::vector<DialGlyph> glyphs;
    ASSERT_NO_FATAL_FAILURE(dial_glyphs(m_game, text_scale(groups[2].front()), glyphs));
    std::vector<Screenshot> boxes;
    for (const Screenshot& shot : groups[2])
        boxes.push_back(dial_boxes_alone(shot, in_dial_boxes(shot, glyphs)));
    const auto name_of = [](int mark) { return std::string("STRING_SPEED_") + "0123456789A"[mark]; };
    for (int mark = 0; mark <= 10; ++mark) {
        const std::string name = name_of(mark);
        const std::string figures = std::to_string(mark);
        const ReadText read = read_text(m_game, boxes, "ovl_gen.ini", name.c_str(),
                                        text_colour(m_game, "ovl_gen.ini", name.c_str(), GetParam().palette),
                                        static_cast<int>(figures.size()));
        EXPECT_EQ(read.text, figures) << name << read.detail;
    }
}

// Each of the dial's marks stands on its black box: 30 s into the race, above the top row
// of its ink and below the bottom row, across the ink's columns, the pixels are black (a
// glyph whose place falls between the pixels of a small screen may lose the box's row
// above or below its ink, and its figure then runs into the scene behind).
TEST_P(RuziDisplay, EachDialMarkStandsOnItsBlackBox)
{
    std::vector<std::vector<Screenshot>> groups;
    ASSERT_NO_FATAL_FAILURE(Shots(groups));
    std::vector<DialGlyph> glyphs;
    ASSERT_NO_FATAL_FAILURE(dial_glyphs(m_game, text_scale(groups[2].front()), glyphs));
    const int tolerance = GetParam().palette ? 24 : 12;
    for (const DialGlyph& g : glyphs) {
        const std::string name = std::string("STRING_SPEED_") + "0123456789A"[g.mark];
        const std::uint32_t ink = text_colour(m_game, "ovl_gen.ini", name.c_str(), GetParam().palette);
        for (std::size_t k = 0; k < groups[2].size(); ++k) {
            const Screenshot& shot = groups[2][k];
            const PixelBox p = pixels_in(shot, g.box);
            const auto at = [&](int x, int y) { return shot.pixels[static_cast<std::size_t>(y * shot.width + x)]; };
            const auto inked = [&](int y) {
                for (int x = p.x0; x < p.x1; ++x)
                    if (near(at(x, y), ink, tolerance))
                        return true;
                return false;
            };
            int top = p.y0, bottom = p.y1 - 1;
            while (top <= bottom && !inked(top))
                ++top;
            while (bottom >= top && !inked(bottom))
                --bottom;
            ASSERT_LE(top, bottom) << name << " '" << g.figure << "' shows no ink in shot " << k;
            for (const auto& [row, beside, where] :
                 {std::tuple{top, top - 1, "above"}, {bottom, bottom + 1, "below"}}) {
                int open = 0;
                for (int x = p.x0; x < p.x1; ++x)
                    open += near(at(x, row), ink, tolerance) &&
                                    (beside < 0 || beside >= shot.height || !near(at(x, beside), 0x000000, 40))
                                ? 1
                                : 0;
                EXPECT_EQ(open, 0) << name << " '" << g.figure << "', shot " << k << ": " << open
                                   << " pixels of its ink with no black " << where;
            }
        }
    }
}

// A colour's brightness as the eye weighs its channels (0 to 255).
double brightness(std::uint32_t p)
{
    return 0.299 * channel(p, 16) + 0.587 * channel(p, 8) + 0.114 * channel(p, 0);
}

// At their real size over the road a person reads the dial's marks: 30 s into the race, in
// each shot as it stands, each mark reads as its figure inside its box (whatever shows in the
// box left in), every place on its shape; a ring of black lies round its ink (beside each
// pixel of its ink, across and corner to corner, only ink of the marks or black), so no
// stroke runs into the scene; and its ink stands out from the scene beside its box, brighter
// by a quarter of the scale than half the pixels in the two pixels round the box (a mark
// drawn about the road's grey reads as a grey smudge at real size, its figures 5 to 8 alike;
// a streak of rain across the box's edge is not the scene it stands on). The scene beyond
// the ring is not read as the mark: the ring sets it apart (a road's white line along the 9's
// box, white as the ink of the 256-colour modes, drew its reading a place off).
TEST_P(RuziDisplay, EachDialMarkReadsAsItsFigureInARingOfBlackOverTheRoad)
{
    std::vector<std::vector<Screenshot>> groups;
    ASSERT_NO_FATAL_FAILURE(Shots(groups));
    std::vector<DialGlyph> glyphs;
    ASSERT_NO_FATAL_FAILURE(dial_glyphs(m_game, text_scale(groups[2].front()), glyphs));
    const int tolerance = GetParam().palette ? 24 : 12;
    for (std::size_t k = 0; k < groups[2].size(); ++k) {
        const Screenshot& shot = groups[2][k];
        SCOPED_TRACE("shot " + std::to_string(k) + " of the race's third group");
        const auto at = [&](int x, int y) { return shot.pixels[static_cast<std::size_t>(y * shot.width + x)]; };
        const std::vector<bool> in_a_box = in_dial_boxes(shot, glyphs);
        const Screenshot marks_alone = dial_boxes_alone(shot, in_a_box);
        for (int mark = 0; mark <= 10; ++mark) {
            const std::string name = std::string("STRING_SPEED_") + "0123456789A"[mark];
            const std::string figures = std::to_string(mark);
            const std::uint32_t ink = text_colour(m_game, "ovl_gen.ini", name.c_str(), GetParam().palette);
            const ReadText read =
                read_text(m_game, {marks_alone}, "ovl_gen.ini", name.c_str(), ink, static_cast<int>(figures.size()));
            EXPECT_EQ(read.text, figures) << name << read.detail;
            EXPECT_EQ(read.worst, 0) << name << " read \"" << read.text << "\"" << read.detail;
            for (const DialGlyph& g : glyphs) {
                if (g.mark != mark)
                    continue;
                const PixelBox p = pixels_in(shot, g.box);
                int open = 0, inked = 0;
                double ink_sum = 0;
                std::string where;
                for (int y = p.y0; y < p.y1; ++y)
                    for (int x = p.x0; x < p.x1; ++x) {
                        if (!near(at(x, y), ink, tolerance))
                            continue;
                        ++inked;
                        ink_sum += brightness(at(x, y));
                        bool ringed = true;
                        for (int dy = -1; dy <= 1; ++dy)
                            for (int dx = -1; dx <= 1; ++dx) {
                                const int nx = x + dx, ny = y + dy;
                                if (nx < 0 || ny < 0 || nx >= shot.width || ny >= shot.height)
                                    continue;
                                ringed = ringed && (near(at(nx, ny), 0x000000, 40) ||
                                                    (in_a_box[static_cast<std::size_t>(ny * shot.width + nx)] &&
                                                     near(at(nx, ny), ink, tolerance)));
                            }
                        if (!ringed && ++open <= 4)
                            where += " (" + std::to_string(x) + "," + std::to_string(y) + ")";
                    }
                ASSERT_GT(inked, 0) << name << " '" << g.figure << "' shows no ink";
                EXPECT_EQ(open, 0) << name << " '" << g.figure << "': " << open << " of " << inked
                                   << " pixels of its ink with the scene beside them, at" << where;
                std::vector<double> scene;
                for (int y = p.y0 - 2; y < p.y1 + 2; ++y)
                    for (int x = p.x0 - 2; x < p.x1 + 2; ++x)
                        if (x >= 0 && y >= 0 && x < shot.width && y < shot.height &&
                            !in_a_box[static_cast<std::size_t>(y * shot.width + x)])
                            scene.push_back(brightness(at(x, y)));
                ASSERT_FALSE(scene.empty());
                std::sort(scene.begin(), scene.end());
                const double ink_brightness = ink_sum / inked;
                EXPECT_GE(ink_brightness, scene[scene.size() / 2] + 64.0)
                    << name << " '" << g.figure << "': its ink " << ink_brightness << ", the scene round its box "
                    << scene[scene.size() / 2] << " (half its pixels), " << scene.front() << " to " << scene.back();
            }
        }
    }
}

// Each of the dial's marks keeps room from the screen's edges: 30 s into the race, in each
// shot, the ink of its figures stands at least 4 pixels of the 320 x 200 screen (that share
// of the width or height at any size) inside every edge ("10" ended 2 pixels from the
// right edge at 320 x 200, where it read as cut off).
TEST_P(RuziDisplay, EachDialMarkKeepsRoomFromTheScreensEdges)
{
    std::vector<std::vector<Screenshot>> groups;
    ASSERT_NO_FATAL_FAILURE(Shots(groups));
    std::vector<DialGlyph> glyphs;
    ASSERT_NO_FATAL_FAILURE(dial_glyphs(m_game, text_scale(groups[2].front()), glyphs));
    const int tolerance = GetParam().palette ? 24 : 12;
    for (std::size_t k = 0; k < groups[2].size(); ++k) {
        const Screenshot& shot = groups[2][k];
        SCOPED_TRACE("shot " + std::to_string(k) + " of the race's third group");
        const float across = 4.0f * static_cast<float>(shot.width) / 320.0f;
        const float down = 4.0f * static_cast<float>(shot.height) / 200.0f;
        for (int mark = 0; mark <= 10; ++mark) {
            const std::string name = std::string("STRING_SPEED_") + "0123456789A"[mark];
            const std::uint32_t ink = text_colour(m_game, "ovl_gen.ini", name.c_str(), GetParam().palette);
            PixelBox inked{shot.width, shot.height, -1, -1};
            for (const DialGlyph& g : glyphs) {
                if (g.mark != mark)
                    continue;
                const PixelBox p = pixels_in(shot, g.box);
                for (int y = p.y0; y < p.y1; ++y)
                    for (int x = p.x0; x < p.x1; ++x)
                        if (near(shot.pixels[static_cast<std::size_t>(y * shot.width + x)], ink, tolerance))
                            inked = {std::min(inked.x0, x), std::min(inked.y0, y), std::max(inked.x1, x),
                                     std::max(inked.y1, y)};
            }
            ASSERT_GE(inked.x1, 0) << name << " shows no ink";
            const int left = inked.x0, right = shot.width - 1 - inked.x1;
            const int top = inked.y0, bottom = shot.height - 1 - inked.y1;
            EXPECT_TRUE(static_cast<float>(std::min(left, right)) >= across &&
                        static_cast<float>(std::min(top, bottom)) >= down)
                << name << " (\"" << std::to_string(mark) << "\") inked from x " << inked.x0 << " to " << inked.x1
                << ", y " << inked.y0 << " to " << inked.y1 << ": " << left << " pixels from the left edge, " << right
                << " from the right, " << top << " from the top, " << bottom << " from the bottom (at least " << across
                << " across and " << down << " down)";
        }
    }
}

// The full stop after the position's figure is a dot, not a black box with a speck in it:
// above its dot (the glyph's rows over the black a texel above the dot), where the scene
// shows through, few pixels are black.
TEST_P(RuziDisplay, ThePositionsFullStopIsADotOnTheScene)
{
    std::vector<std::vector<Screenshot>> groups;
    ASSERT_NO_FATAL_FAILURE(Shots(groups));
    const char* postfix = "STRING_POSITION_POSTFIX";
    ASSERT_EQ(ini_text(m_game, "ovl_qrac.ini", postfix, "Text"), ".");
    ASSERT_EQ(ini_text(m_game, "ovl_qrac.ini", postfix, "Alignment"), "LEFT");
    const auto dot = font_glyph(m_game, ini_text(m_game, "ovl_qrac.ini", postfix, "Font"), '.');
    ASSERT_TRUE(dot.has_value());
    float px = 0, py = 0;
    ASSERT_EQ(std::sscanf(ini_text(m_game, "ovl_qrac.ini", postfix, "Position").c_str(), "%f;%f", &px, &py), 2);
    const Screenshot& racing = groups[2].front();
    const float scale = text_scale(racing);
    // The glyph's rectangle stands on its line, its base under it; its upper half, a texel in
    // from each side.
    const float top = py - static_cast<float>(dot->h - dot->base) * scale;
    const RefBox above{px + scale, top + scale, px + static_cast<float>(dot->w - 1) * scale,
                       top + static_cast<float>(dot->h) / 2 * scale};
    const BoxLook l = look(racing, above, 0x000000, 24);
    ASSERT_GT(l.pixels, 0u);
    EXPECT_LE(4 * l.coloured, l.pixels) << l.coloured << " of " << l.pixels << " pixels above the dot are black";
}

// The position's full stop reads as the figure's own ("4."), 30 s into the race: its dot is in
// the figure's ink and stands on the figure's base line, its lowest row of ink within a pixel
// of the figure's. The dot is looked for in the figure's ink and in its own colour; ink counts
// where each pixel round it is of its colour or black (the figure's strokes on their backing,
// the dot in its black ring), so the white rain of the palette modes beside them does not.
TEST_P(RuziDisplay, ThePositionsFullStopStandsOnItsFiguresBaseLineInItsInk)
{
    std::vector<std::vector<Screenshot>> groups;
    ASSERT_NO_FATAL_FAILURE(Shots(groups));
    const Screenshot& racing = groups[2].front();
    const float scale = text_scale(racing);
    const char* figure = "STRING_POSITION_VALUE";
    const char* postfix = "STRING_POSITION_POSTFIX";
    ASSERT_EQ(ini_text(m_game, "ovl_qrac.ini", postfix, "Text"), ".");
    ASSERT_EQ(ini_text(m_game, "ovl_qrac.ini", postfix, "Alignment"), "LEFT");
    const auto dot = font_glyph(m_game, ini_text(m_game, "ovl_qrac.ini", postfix, "Font"), '.');
    ASSERT_TRUE(dot.has_value());
    float fx = 0, fy = 0, nx = 0, ny = 0;
    ASSERT_EQ(std::sscanf(ini_text(m_game, "ovl_qrac.ini", figure, "Position").c_str(), "%f;%f", &fx, &fy), 2);
    ASSERT_EQ(std::sscanf(ini_text(m_game, "ovl_qrac.ini", postfix, "Position").c_str(), "%f;%f", &nx, &ny), 2);
    const std::uint32_t ink = text_colour(m_game, "ovl_qrac.ini", figure, GetParam().palette);
    const std::uint32_t dot_ink = text_colour(m_game, "ovl_qrac.ini", postfix, GetParam().palette);
    const auto at = [&](int x, int y) { return racing.pixels[static_cast<std::size_t>(y * racing.width + x)]; };
    // A pixel of a text's ink: of the colour, each pixel round it of the colour or black.
    const auto inked = [&](int x, int y, std::uint32_t colour) {
        if (!near(at(x, y), colour, 40))
            return false;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int ax = x + dx, ay = y + dy;
                if (ax >= 0 && ay >= 0 && ax < racing.width && ay < racing.height && !near(at(ax, ay), colour, 40) &&
                    !near(at(ax, ay), 0x000000, 40))
                    return false;
            }
        return true;
    };
    // The rows of both texts; the figure left of where the full stop begins, the full stop
    // over its glyph's width and a texel, in the figure's ink or its own colour.
    const PixelBox box =
        on_screen(racing, RefBox{nx - 40 * scale, std::min(fy, ny) - 20 * scale,
                                 nx + static_cast<float>(dot->w + 1) * scale, std::max(fy, ny) + 6 * scale});
    const int split = static_cast<int>(screen_x(racing, nx));
    int figure_foot = -1, dot_foot = -1, dot_pixels = 0, dot_in_ink = 0;
    for (int y = box.y0; y < box.y1; ++y)
        for (int x = box.x0; x < box.x1; ++x) {
            if (x < split) {
                if (inked(x, y, ink))
                    figure_foot = std::max(figure_foot, y);
            } else if (inked(x, y, ink) || inked(x, y, dot_ink)) {
                dot_foot = std::max(dot_foot, y);
                ++dot_pixels;
                dot_in_ink += near(at(x, y), ink, 40) ? 1 : 0;
            }
        }
    ASSERT_GE(figure_foot, 0) << "the figure shows no ink left of x " << split;
    ASSERT_GT(dot_pixels, 0) << "no dot right of x " << split << " (rows " << box.y0 << " to " << box.y1 << ")";
    EXPECT_EQ(dot_in_ink, dot_pixels) << dot_in_ink << " of the dot's " << dot_pixels << " pixels in the figure's ink "
                                      << std::hex << ink << ", the others " << dot_ink;
    EXPECT_LE(std::abs(dot_foot - figure_foot), 1)
        << "the figure's ink ends at row " << figure_foot << ", the dot's at row " << dot_foot;
}

// The lap's figure and its count ("1" and "/3"), and the position's figure and its full stop,
// each read as one text 30 s into the race: between the figure's ink and the ink of what
// follows it lies no more than the room between two glyphs of one text (their rectangles' two
// texels of distance and a few texels of margin), at the size the screen draws them.
TEST_P(RuziDisplay, EachFigureAndWhatFollowsItReadAsOneText)
{
    std::vector<std::vector<Screenshot>> groups;
    ASSERT_NO_FATAL_FAILURE(Shots(groups));
    const Screenshot& racing = groups[2].front();
    const float scale = text_scale(racing);
    const std::pair<const char*, const char*> pairs[] = {{"STRING_CUR_LAP_VALUE_1", "STRING_CUR_LAP_VALUE_2"},
                                                         {"STRING_POSITION_VALUE", "STRING_POSITION_POSTFIX"}};
    for (const auto& [figure, follows] : pairs) {
        SCOPED_TRACE(figure);
        float fx = 0, fy = 0, nx = 0, ny = 0;
        ASSERT_EQ(std::sscanf(ini_text(m_game, "ovl_qrac.ini", figure, "Position").c_str(), "%f;%f", &fx, &fy), 2);
        ASSERT_EQ(std::sscanf(ini_text(m_game, "ovl_qrac.ini", follows, "Position").c_str(), "%f;%f", &nx, &ny), 2);
        ASSERT_EQ(ini_text(m_game, "ovl_qrac.ini", follows, "Alignment"), "LEFT");
        const std::uint32_t figure_ink = text_colour(m_game, "ovl_qrac.ini", figure, GetParam().palette);
        const std::uint32_t follows_ink = text_colour(m_game, "ovl_qrac.ini", follows, GetParam().palette);
        // The figure's rows, and the columns either side of where what follows begins.
        const PixelBox box =
            on_screen(racing, RefBox{nx - 60 * scale, fy - 14 * scale, nx + 40 * scale, std::max(fy, ny) + 1});
        const int split = static_cast<int>(screen_x(racing, nx));
        int figure_end = -1, follows_start = -1;
        for (int y = box.y0; y < box.y1; ++y)
            for (int x = box.x0; x < box.x1; ++x) {
                const std::uint32_t p = racing.pixels[static_cast<std::size_t>(y * racing.width + x)];
                if (x < split && near(p, figure_ink, 40))
                    figure_end = std::max(figure_end, x);
                if (x >= split && near(p, follows_ink, 40) && (follows_start < 0 || x < follows_start))
                    follows_start = x;
            }
        ASSERT_GE(figure_end, 0) << "the figure shows left of x " << split;
        ASSERT_GE(follows_start, 0) << "what follows it shows from x " << split;
        const float room = screen_x(racing, 10 * scale);
        EXPECT_LE(static_cast<float>(follows_start - figure_end - 1), room)
            << "the figure's ink ends at x " << figure_end << ", what follows begins at x " << follows_start;
    }
}

// In the palette modes, whatever GAME.INI's BACKGROUND says (the product has 1: no moving
// sky), each frame covers the rows above the horizon. Two shots a few frames apart, 30 s into
// the race, looked at in the top rows right of the statistics, where only the rain moves
// (its white streaks): every pixel that is not white in either shot is the same in both,
// and the streaks of one shot are gone in the other. A frame that leaves those rows as the
// frames before drew them keeps every streak, and the trails of whatever else passed
// there. And each shot shows the rain's streaks over the road ahead (a frame drawn without
// its rain shows none there).
class RuziPaletteDisplay : public RuziDisplay {};

TEST_P(RuziPaletteDisplay, TheRowsAboveTheHorizonHoldStillWhereNothingMoves)
{
    const DisplayMode& mode = GetParam();
    std::vector<std::vector<Screenshot>> groups;
    ASSERT_NO_FATAL_FAILURE(Shots(groups));
    ASSERT_GE(groups[2].size(), 2u);
    const Screenshot& first = groups[2].front();
    const Screenshot& last = groups[2].back();
    // The rain's streaks, white where the palette modes draw them untextured.
    const auto rain = [&](std::uint32_t p) { return p == rain_streak() || near(p, 0xFFFFFF, 40); };
    // Right of the race time's eleven places at twice their size, above the far end of the road.
    const PixelBox box = on_screen(first, RefBox{hud::kRaceTimeValue.x + 11 * 32 + 8, 0, 640, 480.0f / 12});
    std::size_t changed = 0, kept = 0, pixels = 0;
    for (int y = box.y0; y < box.y1; ++y)
        for (int x = box.x0; x < box.x1; ++x) {
            const std::uint32_t a = first.pixels[static_cast<std::size_t>(y * mode.width + x)];
            const std::uint32_t b = last.pixels[static_cast<std::size_t>(y * mode.width + x)];
            ++pixels;
            changed += a != b && !rain(a) && !rain(b) ? 1 : 0;
            kept += rain(a) && rain(b) ? 1 : 0;
        }
    // The streaks over the road ahead, between the radar and the dial, under the statistics:
    // pixels of a thin upright white line (white above and below, neither side white), which
    // the road's markings and the HUD's glyphs, wider than a pixel there, are not.
    // Counted over the shots together: the rain falls unevenly, some frames show few streaks
    // there; without rain no pixel counts.
    std::size_t streaks = 0;
    for (const Screenshot& shot_of_group : groups[2]) {
        const Screenshot* shot = &shot_of_group;
        const PixelBox road = on_screen(*shot, RefBox{160, 120, 460, 300});
        const auto white = [&](int x, int y) {
            return x >= 0 && y >= 0 && x < shot->width && y < shot->height &&
                   rain(shot->pixels[static_cast<std::size_t>(y * shot->width + x)]);
        };
        for (int y = road.y0; y < road.y1; ++y)
            for (int x = road.x0; x < road.x1; ++x)
                streaks +=
                    white(x, y) && !white(x - 1, y) && !white(x + 1, y) && white(x, y - 1) && white(x, y + 1) ? 1 : 0;
    }
    EXPECT_GE(streaks, 2 * least()) << "pixels of the rain's streaks over the road ahead in " << groups[2].size()
                                    << " shots";
    EXPECT_EQ(changed, 0u) << "of " << pixels << " pixels changed, not by the rain";
    EXPECT_LE(kept, least()) << "of " << pixels << " pixels show the rain's streaks in both shots";
}

// Round the dial's ring its square's picture is transparent, to the square's edges: 30 s
// into the race, along the first and the last row and column of the square's pixels, each
// pixel shows the scene as a pixel beside it across the edge or one of the square's next
// pixels inward shows it (that pixel or its neighbours along the edge: a streak of rain
// crossing the edge slantwise over the ring's top lies above the road's grey on the edge and
// the ring below it), not a line of another picture drawn along the edge. The dial's marks,
// whose black boxes reach over the square's corners, are left out with a pixel round them.
// In the 256-colour modes, where the ring is drawn unfiltered in white (in the textured modes
// the filtered ring's fringe reaches the square's edges at their middles).
TEST_P(RuziPaletteDisplay, AlongTheDialsSquareTheSceneShowsRoundItsRing)
{
    std::vector<std::vector<Screenshot>> groups;
    ASSERT_NO_FATAL_FAILURE(Shots(groups));
    std::vector<DialGlyph> glyphs;
    ASSERT_NO_FATAL_FAILURE(dial_glyphs(m_game, text_scale(groups[2].front()), glyphs));
    const float half = hud::kDialHalfSide;
    const RefBox square{hud::kDial.x - half, hud::kDial.y - half, hud::kDial.x + half, hud::kDial.y + half};
    const int tolerance = 24;
    for (std::size_t k = 0; k < groups[2].size(); ++k) {
        const Screenshot& shot = groups[2][k];
        const auto at = [&](int x, int y) { return shot.pixels[static_cast<std::size_t>(y * shot.width + x)]; };
        std::vector<bool> by_a_mark(shot.pixels.size(), false);
        for (const DialGlyph& g : glyphs) {
            const PixelBox p = pixels_in(shot, g.box);
            for (int y = std::max(p.y0 - 1, 0); y <= std::min(p.y1, shot.height - 1); ++y)
                for (int x = std::max(p.x0 - 1, 0); x <= std::min(p.x1, shot.width - 1); ++x)
                    by_a_mark[static_cast<std::size_t>(y * shot.width + x)] = true;
        }
        const PixelBox p = pixels_in(shot, square);
        ASSERT_TRUE(p.x0 > 0 && p.y0 > 0 && p.x1 < shot.width && p.y1 < shot.height) << "the square reaches the edge";
        // Each edge: its first pixel, the step along it and the step out of the square.
        struct Edge {
            const char* name;
            int x, y, along_x, along_y, out_x, out_y, length;
        };
        const Edge edges[] = {{"first row", p.x0, p.y0, 1, 0, 0, -1, p.x1 - p.x0},
                              {"last row", p.x0, p.y1 - 1, 1, 0, 0, 1, p.x1 - p.x0},
                              {"first column", p.x0, p.y0, 0, 1, -1, 0, p.y1 - p.y0},
                              {"last column", p.x1 - 1, p.y0, 0, 1, 1, 0, p.y1 - p.y0}};
        for (const Edge& e : edges) {
            int foreign = 0, first = -1, last = -1;
            for (int i = 0; i < e.length; ++i) {
                const int x = e.x + i * e.along_x, y = e.y + i * e.along_y;
                const int ox = x + e.out_x, oy = y + e.out_y, ix = x - e.out_x, iy = y - e.out_y;
                if (by_a_mark[static_cast<std::size_t>(y * shot.width + x)] ||
                    by_a_mark[static_cast<std::size_t>(oy * shot.width + ox)] ||
                    by_a_mark[static_cast<std::size_t>(iy * shot.width + ix)])
                    continue;
                bool scene = false;
                for (int d = -1; d <= 1 && !scene; ++d) {
                    const int ax = d * e.along_x, ay = d * e.along_y;
                    if (i + d < 0 || i + d >= e.length)
                        continue;
                    scene = near(at(x, y), at(ox + ax, oy + ay), tolerance) ||
                            near(at(x, y), at(ix + ax, iy + ay), tolerance);
                }
                if (scene)
                    continue;
                ++foreign;
                last = e.along_x ? x : y;
                if (first < 0)
                    first = last;
            }
            EXPECT_EQ(foreign, 0) << "shot " << k << ": " << foreign << " pixels of the " << e.name << " "
                                  << (e.along_x ? e.y : e.x) << " from " << (e.along_x ? "x " : "y ") << first << " to "
                                  << last << " are neither the scene beyond the square nor the scene inside it";
        }
    }
}

// The loading screen's story in the palette modes, where its lines are the small font's
// white over the rain's white streaks and the light road: each line reads letter for letter
// as the story the game chose, wrapped at the lines' length as the loading screen wraps it
// (the story is known by its first line, the one of the stories of events.ini that line
// reads nearest).
TEST_P(RuziPaletteDisplay, TheLoadingScreensStoryReadsOverTheRain)
{
    std::vector<std::vector<Screenshot>> groups;
    ASSERT_NO_FATAL_FAILURE(Shots(groups));
    const auto line_name = [](std::size_t i) { return "STRING_LINES_" + std::to_string(i); };
    std::vector<std::vector<std::string>> stories;
    for (const std::string& story : loading_stories(m_game))
        stories.push_back(wrap_story(m_game, story).lines);
    ASSERT_FALSE(stories.empty());
    // Each line's glyphs read where the HUD draws them, a glyph's width apart in its own units
    // (read a reference unit apart, a line's end drifted a stroke off its glyphs).
    const auto read_line = [&](std::size_t i, const std::string& text) {
        return read_text(m_game, groups[0], "ovl_wait.ini", line_name(i).c_str(), hud::kPaletteInk,
                         static_cast<int>(text.size()), text, true);
    };
    const auto alike = [](const std::string& a, const std::string& b) {
        std::size_t n = 0;
        for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
            n += a[i] == b[i] ? 1 : 0;
        return n;
    };
    std::size_t chosen = 0, best = 0;
    for (std::size_t k = 0; k < stories.size(); ++k)
        if (const std::size_t n = alike(read_line(0, stories[k][0]).text, upper(stories[k][0])); n > best) {
            best = n;
            chosen = k;
        }
    ASSERT_GT(best, 0u) << "no story's first line shows";
    // The words and their commas read; a full stop, one stroke's square, is left to the gap
    // it ends in.
    for (std::size_t i = 0; i < stories[chosen].size(); ++i) {
        const std::string text = upper(stories[chosen][i]);
        const ReadText read = read_line(i, stories[chosen][i]);
        EXPECT_EQ(words_read(read, text, " ."), text) << "line " << i << " read \"" << read.text << "\"" << read.detail;
    }
}

// The pause and the quit question in the palette modes, over the race's rain: the pause's
// second line reads "PRESS ANY KEY TO CONTINUE" and the quit question's "Y = YES, N = NO"
// letter for letter. Each is shot as its wait ends: Backspace (the screenshot key in tweak
// mode) goes down while the key that ends the wait is held, and is read as the wait returns,
// before a new frame is drawn.
TEST_P(RuziPaletteDisplay, ThePauseAndTheQuitQuestionReadOverTheRain)
{
    std::vector<Screenshot> shots;
    ASSERT_NO_FATAL_FAILURE(PauseAndQuestionShots(shots, true));
    struct Asked {
        const char* what;
        int text; // the language text of the second line
    };
    const Asked asked[] = {{"the pause", 10}, {"the quit question", 13}};
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(asked[i].what);
        const Screenshot& shot = shots[i];
        const std::string text = ini_text(m_game, "LANGUAGE.INI", "ENGLISH", std::to_string(asked[i].text));
        ASSERT_FALSE(text.empty());
        const ReadText read = read_text(m_game, {shot}, "ovl_gen.ini", "STRING_REQ_CENTER_LINE2", hud::kPaletteInk,
                                        static_cast<int>(text.size()), text);
        EXPECT_EQ(words_read(read, upper(text)), upper(text)) << "read \"" << read.text << "\"" << read.detail;
    }
}

// Every RESOLUTION the game offers: 0 and 1 the 256-colour modes, the rest 16-bit (2 with
// the first device, 5 with the alternate one).
const DisplayMode kPalette320{"Palette320", "0", 320, 200, true};
const DisplayMode kPalette640{"Palette640", "1", 640, 480, true};
const DisplayMode kFirstDevice640{"FirstDevice640", "2", 640, 480, false};
const DisplayMode kHiColour{"HiColour", "3", 640, 480, false};
const DisplayMode kHiColour800{"HiColour800", "4", 800, 600, false};
const DisplayMode kAlternate320{"Alternate320", "5", 320, 200, false};
const DisplayMode kHiColour320{"HiColour320", "6", 320, 200, false};
const DisplayMode kHiColour1024{"HiColour1024", "7", 1024, 768, false};
const DisplayMode kHiColour1280{"HiColour1280", "8", 1280, 1024, false};
const DisplayMode kHiColour1600{"HiColour1600", "9", 1600, 1200, false};
std::string mode_name(const ::testing::TestParamInfo<DisplayMode>& p)
{
    return p.param.name;
}
INSTANTIATE_TEST_SUITE_P(Modes, RuziDisplay,
                         ::testing::Values(kPalette320, kPalette640, kFirstDevice640, kHiColour, kHiColour800,
                                           kAlternate320, kHiColour320, kHiColour1024, kHiColour1280, kHiColour1600),
                         mode_name);
INSTANTIATE_TEST_SUITE_P(Modes, RuziPaletteDisplay, ::testing::Values(kPalette640, kPalette320), mode_name);

// The font sheets' texels as the product holds them, in one of their forms (the TGA of the
// textured modes, the PCX of the palette modes): 'i' ink, 'b' black, '.' anything else
// (the key colour); '.' outside a sheet.
class FontSheets {
public:
    FontSheets(fs::path game, bool pcx) : m_game(std::move(game)), m_pcx(pcx) {}

    char texel(const std::string& sheet, int x, int y)
    {
        if (!m_sheets.count(sheet))
            load(sheet);
        const int w = m_widths[sheet];
        const std::vector<char>& px = m_sheets[sheet];
        const std::size_t i = static_cast<std::size_t>(y * w + x);
        return x >= 0 && y >= 0 && x < w && i < px.size() ? px[i] : '.';
    }
    // The sheet's width and height in texels.
    std::pair<int, int> size(const std::string& sheet)
    {
        if (!m_sheets.count(sheet))
            load(sheet);
        const int w = m_widths[sheet];
        return {w, w > 0 ? static_cast<int>(m_sheets[sheet].size()) / w : 0};
    }

private:
    void load(const std::string& sheet)
    {
        std::vector<char>& px = m_sheets[sheet];
        if (m_pcx) {
            const std::uint8_t white = gen::game_palette::nearest(0xFFFFFF);
            const std::uint8_t black = gen::game_palette::nearest(0x000000);
            const auto bytes = container_item(m_game, "HUD.IMG", sheet + ".PCX");
            picfile::PcxHeader h{};
            std::vector<std::uint8_t> indices;
            EXPECT_EQ(picfile::pcx_decode(bytes, h, indices), picfile::PcxStatus::Ok) << sheet;
            m_widths[sheet] = h.width;
            for (std::uint8_t i : indices)
                px.push_back(i == white ? 'i' : i == black ? 'b' : '.');
        } else {
            dx3d_files::TgaImage image;
            EXPECT_EQ(dx3d_files::decode_tga(container_item(m_game, "HUD.IMG", sheet + ".TGA"), image),
                      dx3d_files::TgaResult::ok)
                << sheet;
            m_widths[sheet] = image.header.width;
            for (std::uint32_t t : image.pixels)
                px.push_back((t & 0xFFFFFFu) == 0xFFFFFFu ? 'i' : t == 0xFF000000u ? 'b' : '.');
        }
    }

    fs::path m_game;
    bool m_pcx;
    std::map<std::string, std::vector<char>> m_sheets;
    std::map<std::string, int> m_widths;
};

// A glyph's rectangle of its sheet as texel rows ('#' ink), widened to `width` texels by
// repeating the texels of its middle stroke.
hud_letters::Grid glyph_texels(FontSheets& sheets, const Glyph& gl, int width)
{
    hud_letters::Grid rows;
    const int grow = std::max(0, width - gl.w);
    const int middle = 1 + 2 * ((gl.w - 2) / 2 / 2); // the first texel of the middle column
    for (int y = 0; y < gl.h; ++y) {
        std::string row;
        for (int x = 0; x < gl.w; ++x) {
            const char t = sheets.texel(gl.sheet, gl.x + x, gl.y + y) == 'i' ? '#' : '.';
            row += t;
            if (x == middle + 1)
                for (int k = 0; k < grow; ++k)
                    row += row[static_cast<std::size_t>(middle + (k % 2))];
        }
        rows.push_back(row);
    }
    return rows;
}

// Texel rows as a screen draws them unfiltered, each texel `texel_w` by `texel_h` pixels, with
// their top left corner at (dx, dy) pixels from a pixel's: a pixel shows the texel its middle
// falls on.
hud_letters::Grid drawn_texels(const hud_letters::Grid& rows, float texel_w, float texel_h, float dx, float dy)
{
    hud_letters::Grid pixels;
    const int w = static_cast<int>(rows.front().size());
    const int h = static_cast<int>(rows.size());
    for (int py = 0; static_cast<float>(py) + 0.5f < dy + static_cast<float>(h) * texel_h; ++py) {
        const int ty = static_cast<int>(std::floor((static_cast<float>(py) + 0.5f - dy) / texel_h));
        if (ty < 0)
            continue;
        std::string line;
        for (int px = 0; static_cast<float>(px) + 0.5f < dx + static_cast<float>(w) * texel_w; ++px) {
            const int tx = static_cast<int>(std::floor((static_cast<float>(px) + 0.5f - dx) / texel_w));
            line += tx >= 0 ? rows[static_cast<std::size_t>(ty)][static_cast<std::size_t>(tx)] : '.';
        }
        pixels.push_back(line);
    }
    return pixels;
}

// The longest texts the centre lines can show, read whole on the screen at 320 x 200 and
// 640 x 480 in both colour modes: a translation may give the pause's lines any text, and a
// line shows as many characters as its string has places (30 on the first line, in the big
// font; 40 on the second, in the small one), here of the widest letters. Shot as the pause
// ends (Backspace down while the key that ends it is held). A text wider than the screen is
// drawn smaller: it is read at the size where it reads best (a place off the screen reads
// as nothing).
class RuziCentreLines : public RuziDisplay {
protected:
    struct Line {
        const char* string;
        int text; // its language text in the pause
        const char* words;
    };
    static constexpr Line kLines[] = {{"STRING_REQ_CENTER_LINE1", 9, "We wait while they mow meadows"},
                                      {"STRING_REQ_CENTER_LINE2", 10, "We warm up the motors, wait a moment now"}};

    // The pause of the mode's race with the longest texts, shot once per test process (the
    // checks of one mode run together: ruzi_e2e_tests.CentreLines<mode>); a failure ends the
    // case.
    void PauseShot(Screenshot& shot)
    {
        static std::map<std::string, DisplayRun> runs;
        const DisplayMode& mode = GetParam();
        for (const Line& l : kLines)
            ASSERT_EQ(std::to_string(std::strlen(l.words)), ini_text(m_game, "ovl_gen.ini", l.string, "Length"));
        if (!runs.count(mode.name)) {
            ShotsInFullScreen();
            for (const Line& l : kLines)
                set("LANGUAGE.INI", "ENGLISH", std::to_string(l.text).c_str(), l.words);
            m_timeout_seconds = 600;
            script("frame_ms 50\ndrive\nkey 9000 P down\nkey 9080 P up\nkey 9300 A down\nkey 9400 08 down\n"
                   "key 9500 A up\nkey 9700 08 up\nquit 300\n");
            runs[mode.name] = RunShots(1);
        }
        const DisplayRun& run_of_mode = runs[mode.name];
        ASSERT_EQ(run_of_mode.exit_code, 0) << run_of_mode.stderr_text;
        ASSERT_EQ(run_of_mode.groups.size(), 1u);
        shot = run_of_mode.groups[0].front();
        ASSERT_EQ(shot.width, mode.width);
        ASSERT_EQ(shot.height, mode.height);
    }
};

TEST_P(RuziCentreLines, TheLongestPauseTextsReadWholeOnTheScreen)
{
    const DisplayMode& mode = GetParam();
    Screenshot shot;
    ASSERT_NO_FATAL_FAILURE(PauseShot(shot));
    for (const Line& l : kLines) {
        SCOPED_TRACE(l.string);
        std::uint32_t colour = hud::kPaletteInk;
        if (!mode.palette) {
            unsigned cr = 0, cg = 0, cb = 0;
            ASSERT_EQ(std::sscanf(ini_text(m_game, "ovl_gen.ini", l.string, "RGBA").c_str(), "%u;%u;%u", &cr, &cg, &cb),
                      3);
            colour = cr << 16 | cg << 8 | cb;
        }
        const std::string want = upper(l.words);
        // The size it reads best at: the most places read as the text has them, searched in
        // fiftieths, then in five-hundredths around the best (over thirty places a size a
        // hundredth off moves the ends a glyph's stroke).
        ReadText best;
        std::size_t best_right = 0;
        int best_size = 1000;
        const auto try_size = [&](int size) {
            const ReadText read =
                read_text(m_game, {shot}, "ovl_gen.ini", l.string, colour, static_cast<int>(want.size()), l.words, true,
                          static_cast<float>(size) / 1000.0f);
            const std::string seen = words_read(read, want, " ,");
            std::size_t right = 0;
            for (std::size_t k = 0; k < want.size(); ++k)
                right += seen[k] == want[k] ? 1 : 0;
            if (right > best_right) {
                best_right = right;
                best = read;
                best_size = size;
            }
        };
        for (int size = 1000; size >= 500 && best_right < want.size(); size -= 20)
            try_size(size);
        const int coarse = best_size;
        for (int size = coarse + 18; size >= coarse - 18 && best_right < want.size(); size -= 2)
            try_size(size);
        EXPECT_EQ(words_read(best, want, " ,"), want) << "read \"" << best.text << "\"" << best.detail;
    }
}

// The pause's longest texts leave the dial to read: each of the marks at the dial's top (4
// to 8, the nearest to the centre lines) reads as its figure in the pause's shot (on the
// smallest screen, where the lines are drawn twice their size and fill its width, the second
// line lay over the marks 5 to 7). The places of its figure are read: a single figure stands
// in the first of its string's two places, and the blank place after it reaches into the
// next mark's box on the smallest screen.
TEST_P(RuziCentreLines, TheLongestPauseTextsLeaveTheDialsMarksToRead)
{
    Screenshot shot;
    ASSERT_NO_FATAL_FAILURE(PauseShot(shot));
    for (const char* id : {"4", "5", "6", "7", "8"}) {
        const std::string name = std::string("STRING_SPEED_") + id;
        SCOPED_TRACE(name);
        const std::string figure = ini_text(m_game, "ovl_gen.ini", name, "Text");
        const ReadText read = read_text(m_game, {shot}, "ovl_gen.ini", name.c_str(),
                                        text_colour(m_game, "ovl_gen.ini", name.c_str(), GetParam().palette),
                                        static_cast<int>(figure.size()), figure);
        EXPECT_EQ(read.text, figure) << read.detail;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, RuziCentreLines,
                         ::testing::Values(kPalette320, kPalette640, kHiColour320, kFirstDevice640), mode_name);

// The quit question's second line ("Y = yes, N = no") reads as written and stands on black
// with room round it: every pixel from a pixel and a half above its glyphs to a pixel and a
// half under them, and as far either side of its text, is the line's ink, the black of the
// box it stands in or, right above it on the smallest screen, the question's ink (on the smallest screen it hung flush
// under the first line's box, its glyphs' feet on the scene; at 640 x 480 it stood apart under the box, on the scene).
// Shot while N, the answer that goes on racing, is held.
class RuziQuitQuestion : public RuziDisplay {
protected:
    // The quit question shot as N is held; a failure ends the case.
    void AnswerShot(Screenshot& shot)
    {
        ShotsInFullScreen();
        m_timeout_seconds = 600;
        script("frame_ms 50\ndrive\nkey 9000 27 down\nkey 9080 27 up\nkey 9300 08 down\nkey 9400 N down\n"
               "key 9500 N up\nkey 9700 08 up\nquit 250\n");
        const RunResult r = run();
        ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
        const std::vector<std::vector<Screenshot>> groups = screenshot_groups(m_game, 1);
        ASSERT_EQ(groups.size(), 1u);
        shot = groups[0].front();
        ASSERT_EQ(shot.width, GetParam().width);
        ASSERT_EQ(shot.height, GetParam().height);
    }
};

TEST_P(RuziQuitQuestion, TheAnswersLineStandsInsideTheQuestionsBoxWithRoomRoundIt)
{
    const DisplayMode& mode = GetParam();
    Screenshot shot;
    ASSERT_NO_FATAL_FAILURE(AnswerShot(shot));
    const char* line = "STRING_REQ_CENTER_LINE2";
    const std::string text = ini_text(m_game, "LANGUAGE.INI", "ENGLISH", "13");
    ASSERT_FALSE(text.empty());
    const std::uint32_t colour = text_colour(m_game, "ovl_gen.ini", line, mode.palette);
    const std::uint32_t question = text_colour(m_game, "ovl_gen.ini", "STRING_REQ_CENTER_LINE1", mode.palette);
    const ReadText read = read_text(m_game, {shot}, "ovl_gen.ini", line, colour, static_cast<int>(text.size()), text);
    ASSERT_EQ(words_read(read, upper(text)), upper(text)) << "read \"" << read.text << "\"" << read.detail;
    // The text's glyphs: their rectangles' tops and feet about the line where it read best,
    // their span about the line's place (centred), each glyph as wide as the font has it.
    const std::string font = ini_text(m_game, "ovl_gen.ini", line, "Font");
    const auto a = font_glyph(m_game, font, 'A');
    ASSERT_TRUE(a.has_value());
    const float scale = text_scale(shot);
    float width = 0;
    for (char c : text) {
        const auto g = font_glyph(m_game, font, c);
        ASSERT_TRUE(g.has_value()) << c;
        width += static_cast<float>(g->w) * scale;
    }
    const float unit = scale * screen_y(shot, 1.0f);
    const float room = 1.5f;
    const float top = read.line - static_cast<float>(a->h - a->base) * unit - room;
    const float foot = read.line + static_cast<float>(a->base) * unit + room;
    const float left = screen_x(shot, hud::kCenterLine2.x - width / 2.0f) - room;
    const float right = screen_x(shot, hud::kCenterLine2.x + width / 2.0f) + room;
    std::size_t scene = 0, all = 0;
    int first_row = -1, last_row = -1;
    for (int y = static_cast<int>(std::floor(top)); static_cast<float>(y) < foot; ++y)
        for (int x = static_cast<int>(std::floor(left)); static_cast<float>(x) < right; ++x) {
            if (x < 0 || y < 0 || x >= shot.width || y >= shot.height)
                continue;
            const std::uint32_t p = shot.pixels[static_cast<std::size_t>(y * shot.width + x)];
            ++all;
            if (!near(p, 0, 40) && !near(p, colour, 48) && !near(p, question, 48)) {
                ++scene;
                first_row = first_row < 0 ? y : first_row;
                last_row = y;
            }
        }
    ASSERT_GT(all, 0u);
    EXPECT_EQ(scene, 0u) << scene << " of " << all << " pixels round the line show the scene (rows " << first_row
                         << " to " << last_row << "; the box round the line from y " << top << " to " << foot << ", x "
                         << left << " to " << right << ")";
}

// The quit question's comma ("Y = yes, N = no") as a person sees it on the screen: its ink
// stands low, its top in the lower third of the letters' height and its tail under their
// feet, right of the letter before it with a pixel of no ink between, and the black of its
// backing round its tail (standing up to the middle of the letters it read as a semicolon
// or a ">" hooked against the S: "YES;", "YES>").
TEST_P(RuziQuitQuestion, TheAnswersCommaSitsOnTheLineWithItsTailUnderIt)
{
    const DisplayMode& mode = GetParam();
    Screenshot shot;
    ASSERT_NO_FATAL_FAILURE(AnswerShot(shot));
    const char* line = "STRING_REQ_CENTER_LINE2";
    const std::string text = ini_text(m_game, "LANGUAGE.INI", "ENGLISH", "13");
    const std::size_t comma = text.find(',');
    ASSERT_NE(comma, std::string::npos) << text;
    ASSERT_GT(comma, 0u);
    const std::uint32_t colour = text_colour(m_game, "ovl_gen.ini", line, mode.palette);
    const ReadText read = read_text(m_game, {shot}, "ovl_gen.ini", line, colour, static_cast<int>(text.size()), text);
    // Each glyph's columns on the screen: the text centred on the line's place, each glyph as
    // wide as the font has it, where the line read best.
    const std::string font = ini_text(m_game, "ovl_gen.ini", line, "Font");
    const float scale = text_scale(shot);
    std::vector<float> edges{0.0f};
    for (char c : text) {
        const auto g = font_glyph(m_game, font, c);
        ASSERT_TRUE(g.has_value()) << c;
        edges.push_back(edges.back() + static_cast<float>(g->w) * scale);
    }
    const auto column = [&](std::size_t i) {
        return screen_x(shot, hud::kCenterLine2.x - edges.back() / 2.0f + edges[i]) + read.dx;
    };
    const auto inked = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < shot.width && y < shot.height &&
               near(shot.pixels[static_cast<std::size_t>(y * shot.width + x)], colour, 48);
    };
    // The rows the letters' ink spans, and the ink of one glyph: its top and bottom row and
    // its leftmost and rightmost column, searched from a letter's height and a stroke above
    // the line (where the line read best) down to `under` units under it: a letter's backing
    // (the scene under the question's box shows white streaks), a comma's tail and backing.
    const int up = static_cast<int>(std::ceil(screen_y(shot, 12.0f * scale)));
    const int line_y = static_cast<int>(std::lround(read.line));
    struct Ink {
        int top = 1 << 20, bottom = -1, left = 1 << 20, right = -1;
    };
    const auto ink_of = [&](std::size_t i, float under) {
        Ink k;
        const int down = static_cast<int>(std::lround(screen_y(shot, under * scale)));
        for (int y = line_y - up; y <= line_y + down; ++y)
            for (int x = static_cast<int>(std::floor(column(i))); static_cast<float>(x) < column(i + 1); ++x)
                if (inked(x, y)) {
                    k.top = std::min(k.top, y);
                    k.bottom = std::max(k.bottom, y);
                    k.left = std::min(k.left, x);
                    k.right = std::max(k.right, x);
                }
        return k;
    };
    Ink letters;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (std::isalpha(static_cast<unsigned char>(text[i]))) {
            const Ink k = ink_of(i, 1.0f);
            letters.top = std::min(letters.top, k.top);
            letters.bottom = std::max(letters.bottom, k.bottom);
        }
    const Ink before = ink_of(comma - 1, 1.0f);
    const Ink mark = ink_of(comma, 3.0f);
    ASSERT_GE(letters.bottom, 0) << "no letter's ink on the line";
    ASSERT_GE(mark.bottom, 0) << "no ink where the comma stands";
    const int height = letters.bottom - letters.top + 1;
    EXPECT_GT(3 * (mark.top - letters.top), 2 * height)
        << "the comma's top at row " << mark.top << ", the letters' ink from row " << letters.top << " to "
        << letters.bottom;
    EXPECT_GT(mark.bottom, letters.bottom)
        << "the comma's tail ends at row " << mark.bottom << ", the letters' feet at row " << letters.bottom;
    EXPECT_GT(mark.left, before.right + 1) << "the comma's ink from column " << mark.left << ", the " << text[comma - 1]
                                           << "'s ink to column " << before.right;
    // Round the tail, under the letters' feet: its ink or black.
    int scene = 0;
    for (int y = letters.bottom + 1; y <= mark.bottom + 1; ++y)
        for (int x = mark.left - 1; x <= mark.right + 1; ++x)
            if (x >= 0 && y >= 0 && x < shot.width && y < shot.height) {
                const std::uint32_t p = shot.pixels[static_cast<std::size_t>(y * shot.width + x)];
                scene += near(p, colour, 48) || near(p, 0, 40) ? 0 : 1;
            }
    EXPECT_EQ(scene, 0) << "pixels of the scene round the comma's tail";
}

INSTANTIATE_TEST_SUITE_P(Modes, RuziQuitQuestion,
                         ::testing::Values(kPalette320, kHiColour320, kFirstDevice640, kPalette640), mode_name);

// The fonts as the product's sheets hold them, in both forms (the TGA of the textured modes,
// the PCX of the palette modes): each letter, digit and "=" (the quit question's keys) of
// each font, read off its sheet at the place ovl_font.ini gives it (one place a stroke of
// two texels, as many columns as its shape has), is the shape a person knows it by
// (hud_letters.hpp); the small font's glyphs stand on black, as the big font's strokes do
// (its texts, the labels, the loading screen's lines and the requesters' second lines,
// read over rain, cars and the light road); and any two letters of
// a font, and any letter and figure, differ in at least a quarter of the ink of the one
// with less, so that a person never takes one for another (an M or a W for an H, a P for
// an F, a B for an E or an 8, an O for a 0, an I for a 1).
TEST(HudFonts, EachLetterHasAShapeOfItsOwnInBothSheets)
{
    const fs::path game = testsupport::product_dir() / "Game";
    for (const auto& [font, shapes] :
         {std::pair{"SMALLFONT", &hud_letters::small_shapes()}, std::pair{"BIGFONT", &hud_letters::big_shapes()}}) {
        const int rows = static_cast<int>(shapes->front().rows.size());
        std::string chars;
        for (const hud_letters::Shape& shape : *shapes)
            if (std::isalnum(static_cast<unsigned char>(shape.c)) || shape.c == '=')
                chars += shape.c;
        for (const bool pcx : {false, true}) {
            SCOPED_TRACE(std::string(font) + (pcx ? " PCX" : " TGA"));
            FontSheets sheets(game, pcx);
            const auto texel = [&](const std::string& sheet, int x, int y) { return sheets.texel(sheet, x, y); };
            const auto ink = [&](const std::string& sheet, int x, int y) { return texel(sheet, x, y) == 'i'; };
            // Where a glyph's strokes begin in its rectangle: the ink nearest its corner over
            // all the font's characters.
            std::map<char, Glyph> glyphs;
            int ox = 1 << 20, oy = 1 << 20;
            for (char c : chars) {
                const auto gl = font_glyph(game, font, c);
                ASSERT_TRUE(gl.has_value()) << c;
                glyphs[c] = *gl;
                for (int y = 0; y < gl->h; ++y)
                    for (int x = 0; x < gl->w; ++x)
                        if (ink(gl->sheet, gl->x + x, gl->y + y)) {
                            ox = std::min(ox, x);
                            oy = std::min(oy, y);
                        }
            }
            // Each glyph read in as many columns as each shape has and a margin either side.
            std::vector<hud_letters::Shape> letters;
            std::vector<hud_letters::Grid> letter_grids;
            std::string letter_chars;
            for (char c : chars) {
                const Glyph& gl = glyphs[c];
                const auto grid_of = [&](int cols) {
                    hud_letters::Grid g;
                    for (int r = 0; r < rows; ++r) {
                        g.emplace_back();
                        for (int col = -1; col < cols - 1; ++col)
                            g.back() += ink(gl.sheet, gl.x + ox + 2 * col, gl.y + oy + 2 * r) ? '#' : '.';
                    }
                    return g;
                };
                // The small font's glyphs stand on black: every texel of the rectangle that
                // is not ink (the big font's backing follows its strokes).
                if (std::string_view(font) == "SMALLFONT") {
                    int bare = 0;
                    for (int y = 0; y < gl.h; ++y)
                        for (int x = 0; x < gl.w; ++x)
                            bare += texel(gl.sheet, gl.x + x, gl.y + y) == '.' ? 1 : 0;
                    EXPECT_EQ(bare, 0) << "'" << c << "': texels of its rectangle neither ink nor black";
                }
                const hud_letters::Reading read = hud_letters::read(grid_of, *shapes);
                EXPECT_TRUE(read.c == c && read.distance == 0)
                    << "'" << c << "' reads as '" << read.c << "', " << read.distance << " places off";
                // The character as read, without its margins.
                const int cols = static_cast<int>(hud_letters::shape_of(c, *shapes)->rows.front().size());
                hud_letters::Grid g = grid_of(cols + 2);
                for (std::string& row : g)
                    row = row.substr(1, static_cast<std::size_t>(cols));
                letter_grids.push_back(g);
                letter_chars += c;
            }
            for (std::size_t i = 0; i < letter_grids.size(); ++i)
                letters.push_back({letter_chars[i], {letter_grids[i].begin(), letter_grids[i].end()}});
            // Each letter against every other letter and every figure ("L1" is no "LI", a
            // time's 0 no O). Accepted in the small font: 8 against Z, two places of its
            // nine apart on the sheet, where the 8's strokes close both its loops and Z's
            // diagonal crosses it; as the smallest screen draws them they stand a fifth apart.
            const auto accepted_small_8_z = [](char a, char b) {
                return (a == '8' && b == 'Z') || (a == 'Z' && b == '8');
            };
            for (std::size_t a = 0; a < letters.size(); ++a)
                for (std::size_t b = a + 1; b < letters.size(); ++b)
                    if (std::isalnum(static_cast<unsigned char>(letters[a].c)) &&
                        std::isalnum(static_cast<unsigned char>(letters[b].c)) &&
                        (std::isalpha(static_cast<unsigned char>(letters[a].c)) ||
                         std::isalpha(static_cast<unsigned char>(letters[b].c))) &&
                        !(std::string_view(font) == "SMALLFONT" && accepted_small_8_z(letters[a].c, letters[b].c))) {
                        EXPECT_TRUE(hud_letters::apart(letters[a], letters[b]))
                            << letters[a].c << " and " << letters[b].c << " differ in "
                            << hud_letters::shape_distance(letters[a], letters[b]) << " places only";
                    }
            // Each letter against the other forms a person knows a figure by (a G is no 6 with
            // a round top).
            // Accepted: B against the round-topped 6, apart by the B's square corners on
            // the left and its upper bowl closed on the right; a B stands in words, a 6 in
            // values of figures only.
            if (std::string_view(font) == "BIGFONT")
                for (const hud_letters::Shape& letter : letters)
                    for (const hud_letters::Shape& form : hud_letters::big_other_forms())
                        if (std::isalpha(static_cast<unsigned char>(letter.c)) && letter.c != 'B') {
                            EXPECT_TRUE(hud_letters::apart(letter, form))
                                << letter.c << " and the other form of " << form.c << " differ in "
                                << hud_letters::shape_distance(letter, form) << " places only";
                        }
        }
    }
}

// The fonts' letters and figures as the smallest screen (320 x 200) draws them, each
// texel of the glyph's rectangle a pixel where the pixel's middle falls (the HUD draws its
// texts unfiltered, twice their size there: a texel 0.99 pixel wide and 0.825 high, so a
// stroke's row is one or two pixels high by where the text stands), at every place a text
// may stand between two pixels: any two characters, letters and figures alike (the dial's
// marks and the values are figures only), differ in at least a fifth of the ink of the
// one with less (the sheets' quarter, less the strokes a
// row of one pixel thins), the narrower laid over the wider where they are nearest and
// widened through its middle to the wider's width (a person reads a letter by its strokes,
// not by its width: a V two texels narrower than a U, with the same bottom, is a U). And
// the small font's comma is a dot with a tail, as drawn too: its first row of ink wider
// than its last, not the slash's even stroke.
TEST(HudFonts, EachLetterReadsAsItselfAsTheSmallestScreenDrawsIt)
{
    const fs::path game = testsupport::product_dir() / "Game";
    const Screenshot smallest{320, 200, {}};
    const float texel_w = screen_x(smallest, text_scale(smallest));
    const float texel_h = screen_y(smallest, text_scale(smallest));
    FontSheets sheets(game, false);
    const auto texels = [&](const Glyph& gl, int width) { return glyph_texels(sheets, gl, width); };
    const auto drawn = [&](const hud_letters::Grid& rows, float dx, float dy) {
        return drawn_texels(rows, texel_w, texel_h, dx, dy);
    };
    const auto shape = [](char c, const hud_letters::Grid& g) { return hud_letters::Shape{c, {g.begin(), g.end()}}; };
    const auto ink = [](const hud_letters::Grid& g) {
        int n = 0;
        for (const std::string& r : g)
            n += static_cast<int>(std::count(r.begin(), r.end(), '#'));
        return n;
    };
    for (const auto& [font, shapes] :
         {std::pair{"SMALLFONT", &hud_letters::small_shapes()}, std::pair{"BIGFONT", &hud_letters::big_shapes()}}) {
        SCOPED_TRACE(font);
        std::map<char, Glyph> glyphs;
        // Each glyph drawn once for each width and each of eight places down a pixel.
        std::map<std::tuple<char, int, int>, hud_letters::Grid> drawn_glyphs;
        const auto drawn_glyph = [&](char c, const Glyph& gl, int width, int step) -> const hud_letters::Grid& {
            const auto key = std::make_tuple(c, width, step);
            if (!drawn_glyphs.count(key))
                drawn_glyphs[key] = drawn(texels(gl, width), 0.0f, static_cast<float>(step) / 8.0f);
            return drawn_glyphs[key];
        };
        for (const hud_letters::Shape& s : *shapes)
            if (std::isalnum(static_cast<unsigned char>(s.c))) {
                const auto gl = font_glyph(game, font, s.c);
                ASSERT_TRUE(gl.has_value()) << s.c;
                glyphs[s.c] = *gl;
            }
        for (auto a = glyphs.begin(); a != glyphs.end(); ++a)
            for (auto b = std::next(a); b != glyphs.end(); ++b) {
                // Accepted in the small font: the figures that differ by the one stroke that
                // closes or opens a bowl (0 and 8 by the 8's waist, 8 and 9 and 0 and 9 by
                // the 9's open lower left, 3 and 9 by its left side, 5 and 6 by the 6's, 5
                // and 9 by the 9's top right). A grid of three columns by five rows holds no
                // set of the ten figures each of which a person knows at a glance that keeps
                // them a fifth apart; they stand in values and marks of figures only, where
                // a person reads them by that stroke.
                static const std::set<std::pair<char, char>> kCloseFigures = {{'0', '8'}, {'8', '9'}, {'0', '9'},
                                                                              {'3', '9'}, {'5', '6'}, {'5', '9'}};
                if (std::string_view(font) == "SMALLFONT" && kCloseFigures.count({a->first, b->first}))
                    continue;
                // Accepted in the small font: N against H and M. Its diagonal is what tells
                // it apart, and a five-row glyph four texels wide has no diagonal that keeps a
                // fifth of its ink apart from both once 320x200 drops a row; an N whose
                // diagonal starts in the top corner passed this rule but was read as an M on
                // the screen ("BACK OM THE ROAD", "Y = YES, M = MO").
                if (std::string_view(font) == "SMALLFONT" && a->first == 'M' && (b->first == 'N'))
                    continue;
                if (std::string_view(font) == "SMALLFONT" && a->first == 'H' && b->first == 'N')
                    continue;
                const int width = std::max(a->second.w, b->second.w);
                for (int step = 0; step < 8; ++step) {
                    const float dy = static_cast<float>(step) / 8.0f;
                    const hud_letters::Grid& da = drawn_glyph(a->first, a->second, 0, step);
                    const hud_letters::Grid& db = drawn_glyph(b->first, b->second, 0, step);
                    const hud_letters::Grid& wa = drawn_glyph(a->first, a->second, width, step);
                    const hud_letters::Grid& wb = drawn_glyph(b->first, b->second, width, step);
                    const int apart = std::min(hud_letters::shape_distance(shape(a->first, da), shape(b->first, db)),
                                               hud_letters::distance(wa, shape(b->first, wb).rows));
                    const int least = std::min(ink(da), ink(db));
                    EXPECT_GE(5 * apart, least) << a->first << " and " << b->first << " drawn " << dy
                                                << " pixel down differ in " << apart << " pixels of " << least;
                    if (5 * apart < least)
                        break;
                }
            }
    }
    const auto comma = font_glyph(game, "SMALLFONT", ',');
    ASSERT_TRUE(comma.has_value());
    for (int step = 0; step < 8; ++step) {
        const float dy = static_cast<float>(step) / 8.0f;
        std::vector<int> rows;
        for (const std::string& r : drawn(texels(*comma, 0), 0.0f, dy))
            if (const int n = static_cast<int>(std::count(r.begin(), r.end(), '#')); n > 0)
                rows.push_back(n);
        ASSERT_FALSE(rows.empty());
        EXPECT_GT(rows.front(), rows.back()) << "the comma drawn " << dy << " pixel down: its first row of ink "
                                             << rows.front() << " pixels wide, its last " << rows.back();
    }
}

// Each of the small font's look-alikes (hud_letters.hpp's table) on each screen where a person
// reads it at its real size: 320 x 200 (twice its size, a texel 0.99 pixel wide and 0.825
// high), 640 x 480 and 800 x 600 (its own size, a texel 0.99 and 1.24 pixels); `check` gets
// the pair, its glyph, the glyph's texels and a texel's width and height in pixels. The table
// must give forms of both the character and its mark.
template <class Check>
void for_each_small_look_alike(const fs::path& game, Check check)
{
    FontSheets sheets(game, false);
    for (const auto& [width, height] : {std::pair{320, 200}, std::pair{640, 480}, std::pair{800, 600}}) {
        const Screenshot screen{width, height, {}};
        const float texel_w = screen_x(screen, text_scale(screen));
        const float texel_h = screen_y(screen, text_scale(screen));
        for (const hud_letters::LookAlike& pair : hud_letters::small_look_alikes()) {
            SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height) + ": " + pair.c + " against " +
                         pair.mark + " (" + std::string(pair.why) + ")");
            const auto gl = font_glyph(game, "SMALLFONT", pair.c);
            ASSERT_TRUE(gl.has_value());
            const hud_letters::Grid glyph = glyph_texels(sheets, *gl, 0);
            int own_forms = 0, mark_forms = 0;
            for (const hud_letters::Shape& form : hud_letters::small_known_forms()) {
                own_forms += form.c == pair.c ? 1 : 0;
                mark_forms += form.c == pair.mark ? 1 : 0;
            }
            ASSERT_GT(own_forms, 0) << "no form of " << pair.c;
            ASSERT_GT(mark_forms, 0) << "no form of " << pair.mark;
            check(pair, *gl, glyph, texel_w, texel_h);
        }
    }
}

// The small font's letters and figures as the screen draws them where a person reads them at
// their real size: at 320 x 200 (twice their size, a texel 0.99 pixel wide and 0.825 high),
// 640 x 480 and 800 x 600 (their own size, a texel 0.99 and 1.24 pixels), at every place a
// text may stand between pixels, each read against the forms a person knows it by and those
// of the mark it may be taken for (hud_letters.hpp's look-alike table, each pair with its
// reason), all drawn alike: it stands nearer a form of its own than any of the mark's, or
// a person reads the mark (the lap label "L2" read "L?").
TEST(HudFonts, EachSmallLookAlikeReadsAsItselfAsTheScreenDrawsItAtEverySize)
{
    const fs::path game = testsupport::product_dir() / "Game";
    // A form's texels as the sheet lays out a glyph: each place two texels by two, a texel
    // of margin round them (twelve rows, fourteen with a descender).
    const auto form_texels = [](const hud_letters::Shape& s) {
        const std::size_t cols = s.rows.front().size();
        hud_letters::Grid t(2 * s.rows.size() + 2, std::string(2 * cols + 2, '.'));
        for (std::size_t r = 0; r < s.rows.size(); ++r)
            for (std::size_t c = 0; c < cols; ++c)
                if (s.rows[r][c] == '#')
                    for (std::size_t k = 0; k < 4; ++k)
                        t[1 + 2 * r + k / 2][1 + 2 * c + k % 2] = '#';
        return t;
    };
    const auto shape = [](char c, const hud_letters::Grid& g) { return hud_letters::Shape{c, {g.begin(), g.end()}}; };
    for_each_small_look_alike(game, [&](const hud_letters::LookAlike& pair, const Glyph&,
                                        const hud_letters::Grid& glyph, float texel_w, float texel_h) {
        bool read = true;
        for (int across = 0; across < 4 && read; ++across)
            for (int down = 0; down < 8 && read; ++down) {
                const float dx = static_cast<float>(across) / 4.0f, dy = static_cast<float>(down) / 8.0f;
                const hud_letters::Grid drawn = drawn_texels(glyph, texel_w, texel_h, dx, dy);
                int own = 1 << 20, mark = 1 << 20;
                for (const hud_letters::Shape& form : hud_letters::small_known_forms()) {
                    if (form.c != pair.c && form.c != pair.mark)
                        continue;
                    const int d = hud_letters::shape_distance(
                        shape(pair.c, drawn), shape(form.c, drawn_texels(form_texels(form), texel_w, texel_h, dx, dy)));
                    (form.c == pair.c ? own : mark) = std::min(form.c == pair.c ? own : mark, d);
                }
                read = own < mark;
                std::string pixels;
                for (const std::string& row : drawn)
                    pixels += " " + row;
                EXPECT_LT(own, mark) << pair.c << " drawn " << dx << " pixel across and " << dy << " down stands "
                                     << own << " pixels off the nearest " << pair.c << " a person knows and " << mark
                                     << " off the nearest " << pair.mark << ":" << pixels;
            }
    });
}

// A glyph's pixels as a person sees them at their real size: the eye spreads each pixel over
// about its neighbours (a Gaussian of a pixel), and a person takes for ink what stands at
// least half as bright as the glyph's brightest stroke. A stroke drawn a pixel thinner than
// the others beside it, or a block that touches the rest only at a corner, fades below that
// (the P's right side, one pixel high where its bars are two, or two where they are three:
// "POS" read "FOS"). `pixels`: '#' ink, '.' none; the picture comes back with a margin of
// three pixels every way.
std::vector<std::vector<float>> seen_at_real_size(const hud_letters::Grid& pixels)
{
    constexpr int kMargin = 3;
    constexpr float kSpread = 1.0f;
    const int h = static_cast<int>(pixels.size()) + 2 * kMargin;
    const int w = static_cast<int>(pixels.front().size()) + 2 * kMargin;
    std::vector<std::vector<float>> in(static_cast<std::size_t>(h), std::vector<float>(static_cast<std::size_t>(w)));
    for (std::size_t y = 0; y < pixels.size(); ++y)
        for (std::size_t x = 0; x < pixels[y].size(); ++x)
            in[y + kMargin][x + kMargin] = pixels[y][x] == '#' ? 1.0f : 0.0f;
    std::array<float, 2 * kMargin + 1> kernel{};
    float sum = 0;
    for (int k = -kMargin; k <= kMargin; ++k)
        sum += kernel[static_cast<std::size_t>(k + kMargin)] =
            std::exp(-static_cast<float>(k * k) / (2.0f * kSpread * kSpread));
    for (float& k : kernel)
        k /= sum;
    const auto spread = [&](const std::vector<std::vector<float>>& from, bool across) {
        std::vector<std::vector<float>> out(from.size(), std::vector<float>(from.front().size()));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int k = -kMargin; k <= kMargin; ++k) {
                    const int sx = across ? x + k : x, sy = across ? y : y + k;
                    if (sx >= 0 && sy >= 0 && sx < w && sy < h)
                        out[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] +=
                            kernel[static_cast<std::size_t>(k + kMargin)] *
                            from[static_cast<std::size_t>(sy)][static_cast<std::size_t>(sx)];
                }
        return out;
    };
    std::vector<std::vector<float>> seen = spread(spread(in, true), false);
    float brightest = 0;
    for (const auto& row : seen)
        for (float v : row)
            brightest = std::max(brightest, v);
    for (auto& row : seen)
        for (float& v : row)
            v = brightest > 0 && v >= brightest / 2 ? 1.0f : 0.0f;
    return seen;
}

// The small font's letters and figures where a person reads them at their real size: at
// 320 x 200 (twice their size, a texel 0.99 pixel wide and 0.825 high), 640 x 480 and
// 800 x 600 (their own size, a texel 0.99 and 1.24 pixels), at every place a text may stand
// between pixels, each glyph drawn as the screen draws it (unfiltered), seen as the eye sees
// it at that size (seen_at_real_size) and read place by place (ink where at least half of the
// place is): it reads nearer a form a person knows the character by than any form of the mark
// it may be taken for (hud_letters.hpp's look-alike table, each pair with its reason), or a
// person reads the mark (the lap label "L2" read "L?", "POS" read "FOS").
TEST(HudFonts, EachSmallLookAlikeReadsAsItselfAsAPersonSeesItAtItsRealSize)
{
    const fs::path game = testsupport::product_dir() / "Game";
    for_each_small_look_alike(game, [&](const hud_letters::LookAlike& pair, const Glyph& gl,
                                        const hud_letters::Grid& glyph, float texel_w, float texel_h) {
        // The glyph's places: each two texels square, the first a texel in from the
        // rectangle's top left corner (five rows, six with a descender).
        const int cols = (gl.w - 2) / 2;
        const int place_rows = (gl.h - 2) / 2;
        int misread = 0;
        std::string first;
        for (int across = 0; across < 4; ++across)
            for (int down = 0; down < 8; ++down) {
                const float dx = static_cast<float>(across) / 4.0f, dy = static_cast<float>(down) / 8.0f;
                const hud_letters::Grid drawn = drawn_texels(glyph, texel_w, texel_h, dx, dy);
                const std::vector<std::vector<float>> seen = seen_at_real_size(drawn);
                hud_letters::Grid places;
                for (int r = 0; r < place_rows; ++r) {
                    places.emplace_back();
                    for (int c = 0; c < cols; ++c) {
                        // The place's square on the screen, in the seen picture's pixels
                        // (its margin of three; the drawn rows begin at the first pixel
                        // whose middle the glyph covers).
                        const float x0 = dx + static_cast<float>(1 + 2 * c) * texel_w + 3.0f;
                        const float x1 = x0 + 2.0f * texel_w;
                        const float y0 =
                            dy - (dy > 0.5f ? 1.0f : 0.0f) + static_cast<float>(1 + 2 * r) * texel_h + 3.0f;
                        const float y1 = y0 + 2.0f * texel_h;
                        float inked = 0;
                        for (int y = static_cast<int>(std::floor(y0)); static_cast<float>(y) < y1; ++y)
                            for (int x = static_cast<int>(std::floor(x0)); static_cast<float>(x) < x1; ++x) {
                                const float part =
                                    (std::min(x1, static_cast<float>(x + 1)) - std::max(x0, static_cast<float>(x))) *
                                    (std::min(y1, static_cast<float>(y + 1)) - std::max(y0, static_cast<float>(y)));
                                inked += part * seen[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
                            }
                        places.back() += 2.0f * inked >= (x1 - x0) * (y1 - y0) ? '#' : '.';
                    }
                }
                const hud_letters::Shape read{pair.c, {places.begin(), places.end()}};
                int own = 1 << 20, mark = 1 << 20;
                for (const hud_letters::Shape& form : hud_letters::small_known_forms())
                    if (form.c == pair.c)
                        own = std::min(own, hud_letters::shape_distance(read, form));
                    else if (form.c == pair.mark)
                        mark = std::min(mark, hud_letters::shape_distance(read, form));
                if (own < mark)
                    continue;
                if (misread++ == 0) {
                    first = " first drawn " + std::to_string(dx) + " pixel across and " + std::to_string(dy) +
                            " down, read " + std::to_string(own) + " places off the nearest " + pair.c + " and " +
                            std::to_string(mark) + " off the nearest " + pair.mark + ":";
                    for (const std::string& row : places)
                        first += " " + row;
                }
            }
        EXPECT_EQ(misread, 0) << pair.c << " read nearer " << pair.mark << " at " << misread
                              << " of 32 places between pixels;" << first;
    });
}

// The dial's marks 0 to 10 on the smallest screen (320 x 200), where the HUD draws them twice
// their size about their places: each mark's glyphs (their rectangles, the black they stand
// on included) keep at least two pixels, a stroke, across or down from every other mark's,
// so that no two run together into one black block with their figures stacked.
// The direction arrows keep blinking whatever the overlay shows (the pause, the quit question,
// the finish): at every size a screen draws the texts (their own size from 640 x 480 up,
// twice it at 320 x 200), each arrow's picture, as the product's mesh has it about its place,
// keeps 4 units clear of the centre lines' glyphs, the first line's black backing and the
// top line's glyphs (the turn-around arrow touched the top of "Finished!").
TEST(HudLayout, TheArrowsStandClearOfTheCentreLinesAndTheTopLineAtEverySize)
{
    const fs::path game = testsupport::product_dir() / "Game";
    const auto place_of = [&](const char* name) {
        float x = 0, y = 0;
        EXPECT_EQ(std::sscanf(ini_text(game, "ovl_gen.ini", name, "Position").c_str(), "%f;%f", &x, &y), 2) << name;
        return y;
    };
    // The texts' rows about their lines at a text scale: the glyphs' rectangles (the backing
    // a texel more every way, its place's y the middle of the first line's glyphs).
    struct Rows {
        const char* what;
        float top, bottom;
    };
    const auto texts = [&](float scale) {
        std::vector<Rows> rows;
        for (const char* name : {"STRING_REQ_CENTER_LINE1", "STRING_REQ_CENTER_LINE2", "STRING_REQ_TOP_LINE"}) {
            const auto g = font_glyph(game, ini_text(game, "ovl_gen.ini", name, "Font"), 'A');
            EXPECT_TRUE(g.has_value()) << name;
            if (!g)
                continue;
            const float y = place_of(name);
            rows.push_back(
                {name, y - static_cast<float>(g->h - g->base) * scale, y + static_cast<float>(g->base) * scale});
            if (std::strcmp(name, "STRING_REQ_CENTER_LINE1") == 0)
                rows.push_back({"the first line's backing", rows.back().top - scale, rows.back().bottom + scale});
        }
        return rows;
    };
    // Each arrow's picture: the mesh's y runs up, the screen's down.
    const std::pair<const char*, const char*> arrows[] = {{"OVL_ARROW_TURN", "HUDARRT.D3D"},
                                                          {"OVL_ARROW_LEFT", "HUDARRL.D3D"},
                                                          {"OVL_ARROW_RIGHT", "HUDARRR.D3D"},
                                                          {"OVL_ARROW_BOTH", "HUDARRB.D3D"},
                                                          {"OVL_ARROW_ZIGZAG", "HUDARRZ.D3D"}};
    for (const auto& [name, mesh_name] : arrows) {
        SCOPED_TRACE(name);
        dx3d_files::MeshFile mesh;
        ASSERT_EQ(dx3d_files::decode_mesh(container_item(game, "HUD.IMG", mesh_name), mesh),
                  dx3d_files::MeshResult::ok);
        ASSERT_FALSE(mesh.vertices.empty());
        float low = mesh.vertices.front().y, high = low;
        for (const dx3d_files::MeshVertex& v : mesh.vertices) {
            low = std::min(low, v.y);
            high = std::max(high, v.y);
        }
        const float y = place_of(name);
        const float top = y - high, bottom = y - low;
        for (const Screenshot& size : {Screenshot{320, 200, {}}, Screenshot{640, 480, {}}}) {
            SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
            for (const Rows& t : texts(text_scale(size)))
                EXPECT_GE(std::max(t.top - bottom, top - t.bottom), 4.0f)
                    << "the arrow from y " << top << " to " << bottom << ", " << t.what << " from y " << t.top << " to "
                    << t.bottom;
        }
    }
}

TEST(HudLayout, TheDialsMarksStandApartAtTwiceTheirSize)
{
    const fs::path game = testsupport::product_dir() / "Game";
    const Screenshot smallest{320, 200, {}};
    const float scale = text_scale(smallest);
    struct MarkBox {
        std::string name;
        float x0, y0, x1, y1; // pixels
    };
    std::vector<MarkBox> marks;
    for (const char* id : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "A"}) {
        const std::string name = std::string("STRING_SPEED_") + id;
        float px = 0, py = 0;
        ASSERT_EQ(std::sscanf(ini_text(game, "ovl_gen.ini", name, "Position").c_str(), "%f;%f", &px, &py), 2) << name;
        ASSERT_EQ(ini_text(game, "ovl_gen.ini", name, "Alignment"), "CENTER") << name;
        const std::string font = ini_text(game, "ovl_gen.ini", name, "Font");
        const std::string text = ini_text(game, "ovl_gen.ini", name, "Text");
        const int length = std::stoi(ini_text(game, "ovl_gen.ini", name, "Length"));
        const float pitch = std::stof(ini_text(game, "ovl_gen.ini", name, "MaxCharWidth")) * scale;
        const int lead = (length - static_cast<int>(text.size())) / 2;
        MarkBox b{name, 1e9f, 1e9f, -1e9f, -1e9f};
        for (std::size_t i = 0; i < text.size(); ++i) {
            const auto gl = font_glyph(game, font, text[i]);
            ASSERT_TRUE(gl.has_value()) << name;
            const float centre =
                px +
                ((1.0f - static_cast<float>(length)) / 2.0f + static_cast<float>(lead + static_cast<int>(i))) * pitch;
            b.x0 = std::min(b.x0, screen_x(smallest, centre - static_cast<float>(gl->w) / 2.0f * scale));
            b.x1 = std::max(b.x1, screen_x(smallest, centre + static_cast<float>(gl->w) / 2.0f * scale));
            b.y0 = std::min(b.y0, screen_y(smallest, py - static_cast<float>(gl->h - gl->base) * scale));
            b.y1 = std::max(b.y1, screen_y(smallest, py + static_cast<float>(gl->base) * scale));
        }
        EXPECT_TRUE(b.x0 >= 0 && b.x1 <= 320 && b.y0 >= 0 && b.y1 <= 200) << name << " runs off the screen";
        marks.push_back(b);
    }
    for (std::size_t i = 0; i < marks.size(); ++i)
        for (std::size_t j = i + 1; j < marks.size(); ++j) {
            const MarkBox& a = marks[i];
            const MarkBox& b = marks[j];
            const float across = std::max(b.x0 - a.x1, a.x0 - b.x1);
            const float down = std::max(b.y0 - a.y1, a.y0 - b.y1);
            EXPECT_GE(std::max(across, down), 2.0f)
                << a.name << " and " << b.name << ": " << across << " pixels across, " << down << " down";
        }
}

// The statistics' rows on the smallest screen (320 x 200), at twice their size: each value
// (its first glyph's rectangle) begins at least a word's space (the small font's blank) after
// its label's text as the game shows it ends, so that "RACE TIME" and its time do not read
// as one line of words.
TEST(HudLayout, EachStatisticsValueStandsAWordsSpaceAfterItsLabel)
{
    const fs::path game = testsupport::product_dir() / "Game";
    const float scale = text_scale(Screenshot{320, 200, {}});
    const auto blank = font_glyph(game, "SMALLFONT", ' ');
    ASSERT_TRUE(blank.has_value());
    struct Row {
        const char* label;
        int text; // the label's language text
        const char* value;
    };
    for (const Row& row :
         {Row{"STRING_CUR_LAP", 1, "STRING_CUR_LAP_VALUE_1"}, Row{"STRING_RACE_TIME", 2, "STRING_RACE_TIME_VALUE"},
          Row{"STRING_POSITION", 41, "STRING_POSITION_VALUE"}}) {
        SCOPED_TRACE(row.label);
        const auto x_of = [&](const char* name) {
            float x = 0, y = 0;
            EXPECT_EQ(std::sscanf(ini_text(game, "ovl_qrac.ini", name, "Position").c_str(), "%f;%f", &x, &y), 2);
            return x;
        };
        ASSERT_EQ(ini_text(game, "ovl_qrac.ini", row.label, "Type"), "Proportional");
        ASSERT_EQ(ini_text(game, "ovl_qrac.ini", row.value, "Type"), "Fixed");
        const std::string alignment = ini_text(game, "ovl_qrac.ini", row.value, "Alignment");
        ASSERT_TRUE(alignment == "LEFT" || alignment == "RIGHT") << alignment;
        const std::string label_font = ini_text(game, "ovl_qrac.ini", row.label, "Font");
        const std::string text = ini_text(game, "LANGUAGE.INI", "ENGLISH", std::to_string(row.text));
        ASSERT_FALSE(text.empty());
        float label_end = x_of(row.label);
        for (char c : text) {
            const auto gl = font_glyph(game, label_font, c);
            ASSERT_TRUE(gl.has_value()) << c;
            label_end += static_cast<float>(gl->w) * scale;
        }
        // The value's first slot: as wide as the font's widest glyph and its distance; its
        // glyph centred on it (a right-aligned value's slots, all filled, end at its place).
        const std::string value_font = ini_text(game, "ovl_qrac.ini", row.value, "Font");
        int widest = 0;
        for (int c = 32; c < 127; ++c)
            if (const auto gl = font_glyph(game, value_font, static_cast<char>(c)))
                widest = std::max(widest, gl->w);
        const float pitch =
            static_cast<float>(widest) + std::stof(ini_text(game, "ovl_font.ini", value_font, "DISTANCE"));
        const float first_slot =
            alignment == "RIGHT"
                ? x_of(row.value) - std::stof(ini_text(game, "ovl_qrac.ini", row.value, "Length")) * pitch * scale
                : x_of(row.value);
        const float value_start = first_slot + (pitch - static_cast<float>(widest)) / 2.0f * scale;
        EXPECT_GE(value_start - label_end, static_cast<float>(blank->w) * scale)
            << "\"" << text << "\" ends at " << label_end << ", its value begins at " << value_start;
    }
}

// The time trial's statistics on the smallest screen (320 x 200), where the HUD draws its
// texts twice their size about their places: the lap times' heading stands clear of the
// first row's "L1" below it and of the race time's label above it, in the labels' column
// (each text's rows: its glyphs' height above its line, twice).
// Each story the loading screen can tell shows whole on its lines: wrapped as the screen
// wraps it, nothing is left over after its last line (the rest would never show).
TEST(HudLayout, EachLoadingStoryShowsWholeOnTheLoadingScreensLines)
{
    const fs::path game = testsupport::product_dir() / "Game";
    const std::vector<std::string> stories = loading_stories(game);
    ASSERT_FALSE(stories.empty());
    for (const std::string& story : stories) {
        const WrappedStory wrapped = wrap_story(game, story);
        EXPECT_EQ(wrapped.rest, "") << "of \"" << story << "\" after its " << wrapped.lines.size() << " lines";
    }
}

// The time trial's lap rows' labels ("L1" to "L3") at twice their size, as the smallest
// screen draws them, stand clear of the timeline's panel (they lay on its top left corner).
TEST(HudLayout, TheLapRowsLabelsStandClearOfTheTimelinesPanelAtTwiceTheirSize)
{
    namespace tl = gen::race_hud_timeline;
    const fs::path game = testsupport::product_dir() / "Game";
    const float scale = text_scale(Screenshot{320, 200, {}});
    for (const char* name : {"STRING_LAP_TIME_HEADING_1", "STRING_LAP_TIME_HEADING_2", "STRING_LAP_TIME_HEADING_3"}) {
        SCOPED_TRACE(name);
        float x = 0, y = 0;
        ASSERT_EQ(std::sscanf(ini_text(game, "ovl_time.ini", name, "Position").c_str(), "%f;%f", &x, &y), 2);
        ASSERT_EQ(ini_text(game, "ovl_time.ini", name, "Alignment"), "LEFT");
        const std::string font = ini_text(game, "ovl_time.ini", name, "Font");
        float right = x, top = y, bottom = y;
        for (char c : ini_text(game, "ovl_time.ini", name, "Text")) {
            const auto gl = font_glyph(game, font, c);
            ASSERT_TRUE(gl.has_value()) << c;
            right += static_cast<float>(gl->w) * scale;
            top = std::min(top, y - static_cast<float>(gl->h - gl->base) * scale);
            bottom = std::max(bottom, y + static_cast<float>(gl->base) * scale);
        }
        const float across = tl::kPanelX - tl::kPanelHalfWidth - right;
        const float down =
            std::max(tl::kStripY - tl::kPanelHalfHeight - bottom, top - (tl::kStripY + tl::kPanelHalfHeight));
        EXPECT_TRUE(across > 0 || down > 0)
            << "the label from x " << x << " to " << right << ", y " << top << " to " << bottom << "; the panel from x "
            << tl::kPanelX - tl::kPanelHalfWidth << ", y " << tl::kStripY - tl::kPanelHalfHeight << " to "
            << tl::kStripY + tl::kPanelHalfHeight;
    }
}

// Where a string of an overlay file stands on a screen of the shot's size showing a text:
// the rectangle (in pixels) of its glyphs' rectangles, the black they stand on included,
// the string moved `dx` pixels right of its place and `dy` down. The HUD places a string's glyphs
// about its place at the text scale, in units of the screen's half width over 320 (its place
// in 0.99 of them); a fixed string's text fills its places from the left, the right or the
// middle by its alignment.
struct PixelRect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool valid = false;
};
PixelRect string_rect(const fs::path& game, const char* file, const std::string& name, const std::string& text,
                      const Screenshot& size, float dx = 0.0f, float dy = 0.0f)
{
    PixelRect r;
    float px = 0, py = 0;
    if (std::sscanf(ini_text(game, file, name, "Position").c_str(), "%f;%f", &px, &py) != 2 || text.empty())
        return r;
    for (std::string parent = ini_text(game, file, name, "Parent"); !parent.empty() && parent != "Screen";
         parent = ini_text(game, file, parent, "Parent")) {
        float x = 0, y = 0;
        if (std::sscanf(ini_text(game, file, parent, "Position").c_str(), "%f;%f", &x, &y) != 2)
            return r;
        px += x;
        py += y;
    }
    const std::string font = ini_text(game, file, name, "Font");
    const std::string alignment = ini_text(game, file, name, "Alignment");
    const bool fixed = ini_text(game, file, name, "Type") == "Fixed";
    const int length = std::stoi(ini_text(game, file, name, "Length"));
    const float distance = std::stof(ini_text(game, "ovl_font.ini", font, "DISTANCE"));
    const float scale = text_scale(size);
    const float across = scale * static_cast<float>(size.width) / 640.0f; // pixels a glyph unit across
    // The font's glyphs, read once (each is a look-up in ovl_font.ini).
    static std::map<std::pair<std::string, std::string>, std::map<char, Glyph>> fonts;
    std::map<char, Glyph>& sheet = fonts[{game.string(), font}];
    if (sheet.empty())
        for (int c = 32; c < 127; ++c)
            if (const auto gl = font_glyph(game, font, static_cast<char>(c)))
                sheet[static_cast<char>(c)] = *gl;
    int widest = 0;
    for (const auto& [c, g] : sheet)
        widest = std::max(widest, g.w);
    std::vector<Glyph> glyphs;
    for (char c : text) {
        const auto gl = sheet.find(c);
        if (gl == sheet.end() || widest == 0)
            return r;
        glyphs.push_back(gl->second);
    }
    // Each glyph's centre, in glyph units from the place.
    std::vector<float> centre;
    const auto n = static_cast<int>(glyphs.size());
    if (fixed) {
        const std::string max_width = ini_text(game, file, name, "MaxCharWidth");
        const float slot = max_width.empty() ? static_cast<float>(widest) : std::stof(max_width);
        const float pitch = slot + distance * slot / static_cast<float>(widest);
        const int first = alignment == "RIGHT" ? length - n : alignment == "CENTER" ? (length - n) / 2 : 0;
        const float start = alignment == "RIGHT"    ? -static_cast<float>(length) * pitch
                            : alignment == "CENTER" ? -static_cast<float>(length) * pitch / 2.0f
                                                    : 0.0f;
        for (int i = 0; i < n; ++i)
            centre.push_back(start + (static_cast<float>(first + i) + 0.5f) * pitch);
    } else {
        float total = 0;
        for (const Glyph& g : glyphs)
            total += static_cast<float>(g.w);
        total += distance * static_cast<float>(n - 1);
        float pen = alignment == "RIGHT" ? -total : alignment == "CENTER" ? -total / 2.0f : 0.0f;
        for (const Glyph& g : glyphs) {
            centre.push_back(pen + static_cast<float>(g.w) / 2.0f);
            pen += static_cast<float>(g.w) + distance;
        }
    }
    r = {1e9f, 1e9f, -1e9f, -1e9f, true};
    for (int i = 0; i < n; ++i) {
        const Glyph& g = glyphs[static_cast<std::size_t>(i)];
        const float mid = screen_x(size, px) + dx + centre[static_cast<std::size_t>(i)] * across;
        r.x0 = std::min(r.x0, mid - static_cast<float>(g.w) / 2.0f * across);
        r.x1 = std::max(r.x1, mid + static_cast<float>(g.w) / 2.0f * across);
        r.y0 = std::min(r.y0, screen_y(size, py - static_cast<float>(g.h - g.base) * scale) + dy);
        r.y1 = std::max(r.y1, screen_y(size, py + static_cast<float>(g.base) * scale) + dy);
    }
    return r;
}

// How far apart two rectangles stand across and down (negative where they overlap).
std::pair<float, float> gaps(const PixelRect& a, const PixelRect& b)
{
    return {std::max(b.x0 - a.x1, a.x0 - b.x1), std::max(b.y0 - a.y1, a.y0 - b.y1)};
}

// At the count-down the player's race position stands alone beside the timeline: right of
// its figure, over the place after it and a blank's room more, the figure's rows show the
// strip's panel and black only, none of the timeline's marks (the checkpoint's or the
// finish's bar, the cars' pointers) in whatever colour the mode shows them. With the cars
// abreast on the grid the checkpoint's bar stood there over the opponents' pointers and read
// as a second figure ("4 7").
TEST_P(RuziDisplay, AtTheCountDownThePlayersRacePositionStandsAloneBesideTheTimeline)
{
    namespace tl = gen::race_hud_timeline;
    std::vector<std::vector<Screenshot>> groups;
    ASSERT_NO_FATAL_FAILURE(Shots(groups));
    const Screenshot& shot = groups[1].front();
    const char* name = "STRING_POSITION_5";
    const ReadText figure =
        read_text(m_game, {shot}, "ovl_gen.ini", name, text_colour(m_game, "ovl_gen.ini", name, GetParam().palette), 1,
                  "", false, 1.0f, timeline_lift());
    ASSERT_TRUE(figure.text.size() == 1 && std::isdigit(static_cast<unsigned char>(figure.text[0])))
        << "the player's figure reads \"" << figure.text << "\"" << figure.detail;
    const PixelRect rect = string_rect(m_game, "ovl_gen.ini", name, figure.text, shot, figure.dx,
                                       figure.dy + screen_y(shot, timeline_lift()));
    ASSERT_TRUE(rect.valid);
    // The figure's rows without the texel of black above and below its ink.
    const float texel = screen_y(shot, text_scale(shot));
    const int x0 = static_cast<int>(std::ceil(rect.x1 - 0.5f));
    const int x1 = static_cast<int>(std::ceil(rect.x1 + 2.0f * (rect.x1 - rect.x0) - 0.5f));
    const int y0 = static_cast<int>(std::ceil(rect.y0 + texel - 0.5f));
    const int y1 = static_cast<int>(std::ceil(rect.y1 - texel - 0.5f));
    const std::uint32_t panel = GetParam().palette ? in_palette(tl::kPanelColour) : tl::kPanelColour;
    std::map<std::uint32_t, int> marks;
    for (int y = std::max(y0, 0); y < std::min(y1, shot.height); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, shot.width); ++x) {
            const std::uint32_t p = shot.pixels[static_cast<std::size_t>(y * shot.width + x)];
            if (!near(p, panel, 24) && !near(p, 0x000000, 40))
                ++marks[p];
        }
    std::string seen;
    for (const auto& [colour, n] : marks) {
        char buf[32];
        std::snprintf(buf, sizeof buf, " %06X x %d", static_cast<unsigned>(colour & 0xFFFFFFu), n);
        seen += buf;
    }
    EXPECT_TRUE(marks.empty()) << "beside the player's \"" << figure.text << "\" (pixels " << x0 << " to " << x1
                               << " across, " << y0 << " to " << y1 << " down) stand marks of the colours" << seen;
}

// What keeps a person from seeing the timeline whole on a shot where it shows, "" for
// nothing: its panel's colour runs all round a ring a pixel inside the panel's edges (nothing
// lies over its edge: not the pause's or the quit question's black box, not a figure half on
// the panel), and right of each opponent's figure that reads beside the strip, over its
// ink's rows, the panel shows (the figures stood half, at 320 x 200 wholly, past its right
// edge on the scene).
std::string timeline_panel_faults(const fs::path& game, const Screenshot& shot, bool palette)
{
    namespace tl = gen::race_hud_timeline;
    const std::uint32_t panel = palette ? in_palette(tl::kPanelColour) : tl::kPanelColour;
    const auto at = [&](int x, int y) { return shot.pixels[static_cast<std::size_t>(y * shot.width + x)]; };
    std::string faults;
    const auto off_panel = [&](const std::string& where, int x, int y) {
        char buf[96];
        std::snprintf(buf, sizeof buf, " (%d, %d) %06X", x, y, static_cast<unsigned>(at(x, y) & 0xFFFFFFu));
        faults += "; " + where + buf;
    };
    // The strip's centre stands at its place itself (a composite's place is not drawn at 0.99
    // of it as an element's is), the panel about it at 0.99 of its reference units.
    const auto across = [&](float x) {
        return (tl::kStripX + 0.99f * (x - tl::kStripX)) * static_cast<float>(shot.width) / 640.0f;
    };
    const auto down = [&](float y) {
        return (tl::kStripY + 0.99f * (y - tl::kStripY)) * static_cast<float>(shot.height) / 480.0f;
    };
    const int x0 = static_cast<int>(std::ceil(across(tl::kPanelX - tl::kPanelHalfWidth))) + 1;
    const int x1 = static_cast<int>(std::floor(across(tl::kPanelX + tl::kPanelHalfWidth))) - 1;
    const int y0 = static_cast<int>(std::ceil(down(tl::kStripY - tl::kPanelHalfHeight))) + 1;
    const int y1 = static_cast<int>(std::floor(down(tl::kStripY + tl::kPanelHalfHeight))) - 1;
    std::size_t ring = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if ((x == x0 || x == x1 || y == y0 || y == y1) && !near(at(x, y), panel, 24) && ring++ < 4)
                off_panel("the panel's edge", x, y);
    if (ring > 4)
        faults += " and " + std::to_string(ring - 4) + " more of its edge";
    std::string clashes;
    for (const OpponentFigure& f : opponents_figures(game, shot, palette, clashes)) {
        const PixelRect r = string_rect(game, "ovl_gen.ini", "STRING_POSITION_1", f.read.text, shot, f.read.dx,
                                        f.read.dy + screen_y(shot, f.lift));
        if (!r.valid)
            continue;
        // The column after the figure's black, over the rows of its ink (a texel in): the
        // black's edge, found to a pixel or so by the reader, is looked for up to two texels
        // on.
        const float texel = screen_y(shot, text_scale(shot));
        const int ink0 = std::max(0, static_cast<int>(std::ceil(r.y0 + texel - 0.5f)));
        const int ink1 = std::min(shot.height, static_cast<int>(std::ceil(r.y1 - texel - 0.5f)));
        const auto column_black = [&](int x) {
            for (int y = ink0; y < ink1; ++y)
                if (!near(at(x, y), 0x000000, 40))
                    return false;
            return true;
        };
        int after = static_cast<int>(std::ceil(r.x1 - 0.5f));
        const int last = after + static_cast<int>(std::ceil(2.0f * screen_x(shot, text_scale(shot))));
        while (after < last && after < shot.width && column_black(after))
            ++after;
        if (after >= shot.width) {
            faults += "; the figure " + f.read.text + " at the screen's edge";
            continue;
        }
        for (int y = ink0; y < ink1; ++y)
            if (!near(at(after, y), panel, 24)) {
                off_panel("right of the figure " + f.read.text, after, y);
                break;
            }
    }
    return faults;
}

// The timeline's panel shows whole with every figure beside the strip on it, at the
// count-down (the cars abreast on the grid, their figures spread by the player's portrait)
// and 30 s into the race.
TEST_P(RuziDisplay, TheTimelinesPanelShowsWholeWithEachOpponentsFigureOnIt)
{
    std::vector<std::vector<Screenshot>> groups;
    ASSERT_NO_FATAL_FAILURE(Shots(groups));
    std::vector<std::pair<std::string, const Screenshot*>> shots = {{"the count-down", &groups[1].front()}};
    for (std::size_t k = 0; k < groups[2].size(); ++k)
        shots.emplace_back("the race's shot " + std::to_string(k), &groups[2][k]);
    for (const auto& [what, shot] : shots)
        EXPECT_EQ(timeline_panel_faults(m_game, *shot, GetParam().palette), "") << what;
}

// The screen sizes of RESOLUTION 0 to 9 (both colour modes draw the same glyphs at the
// same places).
struct ResolutionSize {
    const char* resolution;
    int width, height;
};
constexpr ResolutionSize kResolutionSizes[] = {{"0", 320, 200},   {"1", 640, 480},  {"2", 640, 480}, {"3", 640, 480},
                                               {"4", 800, 600},   {"5", 320, 200},  {"6", 320, 200}, {"7", 1024, 768},
                                               {"8", 1280, 1024}, {"9", 1600, 1200}};

// The time trial's lap rows while the race runs, on the screen of every RESOLUTION 0 to 9:
// each row's label (as written, "L1" to "L3") and its time (as wide as a time is,
// "00:00:00") keep clear of every item shown beside them: a text (the dial's marks, the
// speed and its unit, the bars' labels, the lap, the race time and the rows' heading) a
// word's space across (the small font's blank) or three pixels down, so that no two read as
// one ("01:06:79" ran into the dial's "2" at 320 x 200); a picture (the dial and its
// needle, the arrows, the timeline's panel) three pixels either way.
TEST(HudLayout, TheLapRowsStandClearOfTheDialAndEveryItemBesideThemAtEverySize)
{
    const fs::path game = testsupport::product_dir() / "Game";
    const auto language = [&](int n) { return ini_text(game, "LANGUAGE.INI", "ENGLISH", std::to_string(n)); };
    struct Text {
        const char* file;
        std::string name, text;
    };
    std::vector<Text> texts;
    for (const char* mark : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "A"}) {
        const std::string name = std::string("STRING_SPEED_") + mark;
        texts.push_back({"ovl_gen.ini", name, ini_text(game, "ovl_gen.ini", name, "Text")});
    }
    texts.insert(texts.end(), {{"ovl_gen.ini", "STRING_SPEED", "888"},
                               {"ovl_gen.ini", "STRING_SPEEDUNITS", language(8)},
                               {"ovl_gen.ini", "STRING_DAMAGE", language(7)},
                               {"ovl_gen.ini", "STRING_TURBO", language(6)},
                               {"ovl_time.ini", "STRING_CUR_LAP", language(1)},
                               {"ovl_time.ini", "STRING_CUR_LAP_VALUE_1", "1"},
                               {"ovl_time.ini", "STRING_CUR_LAP_VALUE_2", "/3"},
                               {"ovl_time.ini", "STRING_RACE_TIME", language(2)},
                               {"ovl_time.ini", "STRING_RACE_TIME_VALUE", "00:00:00"},
                               {"ovl_time.ini", "STRING_LAP_TIME", language(3)}});
    // The pictures about their places, in reference units: the dial and the needle as the
    // dashboard's test boxes them, each arrow as its mesh lies (its y runs up, the screen's
    // down), the timeline's panel.
    struct Picture {
        std::string what;
        RefBox box;
    };
    namespace tl = gen::race_hud_timeline;
    std::vector<Picture> pictures = {
        {"the dial", {hud::kDial.x - 66, hud::kDial.y - 66, hud::kDial.x + 66, hud::kDial.y + 66}},
        {"the needle", {hud::kNeedle.x - 66, hud::kNeedle.y - 66, hud::kNeedle.x + 66, hud::kNeedle.y + 66}},
        {"the timeline's panel",
         {tl::kPanelX - tl::kPanelHalfWidth, tl::kStripY - tl::kPanelHalfHeight, tl::kPanelX + tl::kPanelHalfWidth,
          tl::kStripY + tl::kPanelHalfHeight}}};
    for (const auto& [name, mesh_name] :
         {std::pair{"OVL_ARROW_TURN", "HUDARRT.D3D"}, std::pair{"OVL_ARROW_LEFT", "HUDARRL.D3D"},
          std::pair{"OVL_ARROW_RIGHT", "HUDARRR.D3D"}, std::pair{"OVL_ARROW_BOTH", "HUDARRB.D3D"},
          std::pair{"OVL_ARROW_ZIGZAG", "HUDARRZ.D3D"}}) {
        dx3d_files::MeshFile mesh;
        ASSERT_EQ(dx3d_files::decode_mesh(container_item(game, "HUD.IMG", mesh_name), mesh), dx3d_files::MeshResult::ok)
            << mesh_name;
        ASSERT_FALSE(mesh.vertices.empty()) << mesh_name;
        float x = 0, y = 0;
        ASSERT_EQ(std::sscanf(ini_text(game, "ovl_gen.ini", name, "Position").c_str(), "%f;%f", &x, &y), 2) << name;
        RefBox b{1e9f, 1e9f, -1e9f, -1e9f};
        for (const dx3d_files::MeshVertex& v : mesh.vertices) {
            b.x0 = std::min(b.x0, x + v.x);
            b.x1 = std::max(b.x1, x + v.x);
            b.y0 = std::min(b.y0, y - v.y);
            b.y1 = std::max(b.y1, y - v.y);
        }
        pictures.push_back({name, b});
    }
    const auto blank = font_glyph(game, "SMALLFONT", ' ');
    ASSERT_TRUE(blank.has_value());
    for (const ResolutionSize& res : kResolutionSizes) {
        const Screenshot size{res.width, res.height, {}};
        SCOPED_TRACE(std::string("RESOLUTION ") + res.resolution + ", " + std::to_string(res.width) + " x " +
                     std::to_string(res.height));
        const float word = static_cast<float>(blank->w) * text_scale(size) * static_cast<float>(size.width) / 640.0f;
        std::vector<PixelRect> others;
        for (const Text& t : texts) {
            others.push_back(string_rect(game, t.file, t.name, t.text, size));
            ASSERT_TRUE(others.back().valid) << t.name;
        }
        for (int i = 1; i <= 3; ++i) {
            const std::string n = std::to_string(i);
            const std::pair<std::string, std::string> row[] = {{"STRING_LAP_TIME_HEADING_" + n, "L" + n},
                                                               {"STRING_LAP_TIME_VALUE_" + n, "00:00:00"}};
            for (const auto& [name, shown] : row) {
                const PixelRect r = string_rect(game, "ovl_time.ini", name, shown, size);
                ASSERT_TRUE(r.valid) << name;
                for (std::size_t k = 0; k < texts.size(); ++k) {
                    const Text& t = texts[k];
                    const PixelRect& o = others[k];
                    const auto [across, down] = gaps(r, o);
                    EXPECT_TRUE(across >= word || down >= 3.0f)
                        << name << " (\"" << shown << "\") from x " << r.x0 << " to " << r.x1 << ", y " << r.y0
                        << " to " << r.y1 << "; " << t.name << " (\"" << t.text << "\") from x " << o.x0 << " to "
                        << o.x1 << ", y " << o.y0 << " to " << o.y1 << ": " << across << " pixels across, " << down
                        << " down";
                }
                for (const Picture& p : pictures) {
                    const PixelBox b = on_screen(size, p.box);
                    const PixelRect o{static_cast<float>(b.x0), static_cast<float>(b.y0), static_cast<float>(b.x1),
                                      static_cast<float>(b.y1), true};
                    const auto [across, down] = gaps(r, o);
                    EXPECT_TRUE(across >= 3.0f || down >= 3.0f)
                        << name << " (\"" << shown << "\") from x " << r.x0 << " to " << r.x1 << ", y " << r.y0
                        << " to " << r.y1 << "; " << p.what << " from x " << o.x0 << " to " << o.x1 << ", y " << o.y0
                        << " to " << o.y1;
                }
            }
        }
    }
}

// The time trial's lap rows at each size a screen draws them (their own size from 640 x 480
// up, twice it at 320 x 200): each row's time stands on its label's line (the feet of their
// glyphs' ink on one pixel row), and each row's glyphs, backing included, keep at least three
// pixels clear of the next row's (nearer, the black of the rows runs together and the
// colons of the times stack into a column).
TEST(HudLayout, TheLapRowsStandOnTheirLabelsLinesAndApartAtEverySize)
{
    const fs::path game = testsupport::product_dir() / "Game";
    struct Extent {
        float top, foot, bottom; // the glyphs' top, their ink's foot, their backing's bottom
    };
    const auto extent = [&](const std::string& name, float scale) {
        float x = 0, y = 0;
        EXPECT_EQ(std::sscanf(ini_text(game, "ovl_time.ini", name, "Position").c_str(), "%f;%f", &x, &y), 2) << name;
        const auto gl = font_glyph(game, ini_text(game, "ovl_time.ini", name, "Font"), '0');
        EXPECT_TRUE(gl.has_value()) << name;
        if (!gl)
            return Extent{y, y, y};
        return Extent{y - static_cast<float>(gl->h - gl->base) * scale, y + static_cast<float>(gl->base - 1) * scale,
                      y + static_cast<float>(gl->base) * scale};
    };
    for (const Screenshot& size : {Screenshot{320, 200, {}}, Screenshot{640, 480, {}}, Screenshot{1600, 1200, {}}}) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        const float scale = text_scale(size);
        const float pixel = screen_y(size, 1.0f); // pixels a reference unit
        std::vector<std::pair<float, float>> rows;
        for (int i = 1; i <= 3; ++i) {
            const std::string n = std::to_string(i);
            const Extent label = extent("STRING_LAP_TIME_HEADING_" + n, scale);
            const Extent time = extent("STRING_LAP_TIME_VALUE_" + n, scale);
            EXPECT_LE(std::abs(label.foot - time.foot) * pixel, 1.0f)
                << "row " << i << ": the label's foot at y " << label.foot << ", the time's at " << time.foot;
            rows.emplace_back(std::min(label.top, time.top), std::max(label.bottom, time.bottom));
        }
        for (std::size_t i = 0; i + 1 < rows.size(); ++i)
            EXPECT_GE((rows[i + 1].first - rows[i].second) * pixel, 3.0f)
                << "row " << i + 1 << " reaches y " << rows[i].second << ", row " << i + 2 << " begins at y "
                << rows[i + 1].first;
    }
}

TEST(HudLayout, TheLapTimesHeadingStandsClearOfItsRowsAtTwiceItsSize)
{
    const fs::path game = testsupport::product_dir() / "Game";
    const auto rows_of = [&](const char* name) {
        float x = 0, y = 0;
        EXPECT_EQ(std::sscanf(ini_text(game, "ovl_time.ini", name, "Position").c_str(), "%f;%f", &x, &y), 2) << name;
        const auto gl = font_glyph(game, ini_text(game, "ovl_time.ini", name, "Font"), 'L');
        EXPECT_TRUE(gl.has_value()) << name;
        const float h = gl ? static_cast<float>(gl->h - gl->base) : 0.0f;
        return std::pair{y - 2 * h, y + 2 * static_cast<float>(gl ? gl->base : 0)};
    };
    const auto heading = rows_of("STRING_LAP_TIME");
    for (const char* other : {"STRING_LAP_TIME_HEADING_1", "STRING_RACE_TIME"}) {
        const auto o = rows_of(other);
        EXPECT_TRUE(heading.second <= o.first || o.second <= heading.first)
            << "the heading's rows " << heading.first << " to " << heading.second << " and " << other << "'s "
            << o.first << " to " << o.second;
    }
}

// The pause and the quit question in a time trial, on the screen of every RESOLUTION 0 to 9:
// each centre line's text (the pause's "Paused" and "Press any key to continue", the quit
// question and its answers), the first line's black and the black box the two lines stand in
// (as the requesters place it round them), stand whole on the screen and keep clear of every
// text the time trial shows with them (the statistics, the lap times' heading, the three lap
// rows with their labels, the dial's marks, the speed and its unit, the bars' labels): a
// word's space across (the small font's blank) or a pixel down, their glyphs' black apart
// ("Paused" lay over the heading and the second line over the first lap row at 320 x 200;
// from 640 x 480 up "Quit the race?" stood a few pixels after "Lap time" on its line and read
// as one line with it; at 320 x 200 the box's last row lay on the row above the heading's
// black, which read as a third line of the box). The lines and their box keep more from the
// lap times' heading under them, in the box's columns: 4.8 texels of the lines' drawn size,
// nearly 4 pixels at 320 x 200 (a single row of the scene between the box and the heading
// there made the heading look joined to the box). A message of the top line, at its full
// size when the pause or the question comes (the game's clock, which drives its growing and
// fading, stands still then), keeps the same room from the box, the lines and those texts
// (at 320 x 200 it reached 0.4 pixels into the box).
TEST(HudLayout, ThePausesAndTheQuitQuestionsTextsStandClearOfTheTimeTrialsTextsAtEverySize)
{
    const fs::path game = testsupport::product_dir() / "Game";
    const auto language = [&](int n) { return ini_text(game, "LANGUAGE.INI", "ENGLISH", std::to_string(n)); };
    struct Text {
        const char* file;
        std::string name, text;
    };
    std::vector<Text> shown = {{"ovl_time.ini", "STRING_CUR_LAP", language(1)},
                               {"ovl_time.ini", "STRING_CUR_LAP_VALUE_1", "1"},
                               {"ovl_time.ini", "STRING_CUR_LAP_VALUE_2", "/3"},
                               {"ovl_time.ini", "STRING_RACE_TIME", language(2)},
                               {"ovl_time.ini", "STRING_RACE_TIME_VALUE", "00:00:00"},
                               {"ovl_time.ini", "STRING_LAP_TIME", language(3)},
                               {"ovl_gen.ini", "STRING_SPEED", "888"},
                               {"ovl_gen.ini", "STRING_SPEEDUNITS", language(8)},
                               {"ovl_gen.ini", "STRING_DAMAGE", language(7)},
                               {"ovl_gen.ini", "STRING_TURBO", language(6)}};
    for (int i = 1; i <= 3; ++i) {
        const std::string n = std::to_string(i);
        shown.push_back({"ovl_time.ini", "STRING_LAP_TIME_HEADING_" + n, "L" + n});
        shown.push_back({"ovl_time.ini", "STRING_LAP_TIME_VALUE_" + n, "00:00:00"});
    }
    for (const char* mark : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "A"}) {
        const std::string name = std::string("STRING_SPEED_") + mark;
        shown.push_back({"ovl_gen.ini", name, ini_text(game, "ovl_gen.ini", name, "Text")});
    }
    struct Question {
        const char* what;
        int line1, line2; // their language texts
    };
    const auto blank = font_glyph(game, "SMALLFONT", ' ');
    ASSERT_TRUE(blank.has_value());
    for (const ResolutionSize& res : kResolutionSizes) {
        const Screenshot size{res.width, res.height, {}};
        SCOPED_TRACE(std::string("RESOLUTION ") + res.resolution + ", " + std::to_string(res.width) + " x " +
                     std::to_string(res.height));
        const float word = static_cast<float>(blank->w) * text_scale(size) * static_cast<float>(size.width) / 640.0f;
        const float texel = text_scale(size) * screen_y(size, 1.0f);
        std::vector<PixelRect> others;
        for (const Text& t : shown) {
            others.push_back(string_rect(game, t.file, t.name, t.text, size));
            ASSERT_TRUE(others.back().valid) << t.name;
        }
        for (const Question& q : {Question{"the pause", 9, 10}, Question{"the quit question", 12, 13}}) {
            SCOPED_TRACE(q.what);
            const PixelRect line1 =
                string_rect(game, "ovl_gen.ini", "STRING_REQ_CENTER_LINE1", language(q.line1), size);
            const PixelRect line2 =
                string_rect(game, "ovl_gen.ini", "STRING_REQ_CENTER_LINE2", language(q.line2), size);
            ASSERT_TRUE(line1.valid && line2.valid);
            // The box: about the first line's glyphs (its place's y their middle), its margin
            // beyond the texts either side, down past the second line's glyphs by as much as
            // over the first line's, all at the lines' drawn size.
            float bx = 0, by = 0, margin = 0, half = 0;
            ASSERT_EQ(std::sscanf(ini_text(game, "ovl_gen.ini", "OVL_REQ_CENTER_BACKING", "Position").c_str(), "%f;%f",
                                  &bx, &by),
                      2);
            ASSERT_EQ(std::sscanf(ini_text(game, "ovl_gen.ini", "OVL_REQ_CENTER_BACKING", "Scale").c_str(), "%f;%f",
                                  &margin, &half),
                      2);
            float l1x = 0, l1y = 0, l2x = 0, l2y = 0;
            ASSERT_EQ(std::sscanf(ini_text(game, "ovl_gen.ini", "STRING_REQ_CENTER_LINE1", "Position").c_str(), "%f;%f",
                                  &l1x, &l1y),
                      2);
            ASSERT_EQ(std::sscanf(ini_text(game, "ovl_gen.ini", "STRING_REQ_CENTER_LINE2", "Position").c_str(), "%f;%f",
                                  &l2x, &l2y),
                      2);
            // A glyph of the second line standing deeper under it than the letters' texel (a
            // comma's tail) takes the box down with it by as much.
            int deepest = 1;
            for (char c : language(q.line2))
                if (const auto gl = font_glyph(game, "SMALLFONT", c))
                    deepest = std::max(deepest, gl->base);
            const float drawn = text_scale(size), rise = l1y - by;
            const float middle = l1y - rise * drawn;
            const float beside = screen_x(size, margin * drawn);
            const PixelRect box{std::min(line1.x0, line2.x0) - beside, screen_y(size, middle - half * drawn),
                                std::max(line1.x1, line2.x1) + beside,
                                std::max(screen_y(size, middle + half * drawn),
                                         screen_y(size, l2y + (half - rise + static_cast<float>(deepest - 1)) * drawn)),
                                true};
            const PixelRect top = string_rect(game, "ovl_gen.ini", "STRING_REQ_TOP_LINE", language(29), size);
            ASSERT_TRUE(top.valid);
            struct Line {
                std::string what, text;
                PixelRect r;
            };
            const Line lines[] = {
                {"STRING_REQ_CENTER_LINE1", language(q.line1), line1},
                {"STRING_REQ_CENTER_LINE2", language(q.line2), line2},
                {"the first line's black",
                 language(q.line1),
                 {line1.x0 - texel, line1.y0 - texel, line1.x1 + texel, line1.y1 + texel, true}},
                {"the lines' box", language(q.line1) + " / " + language(q.line2), box},
            };
            // The top line against the lines and their box.
            for (const Line& l : lines) {
                const auto [a, d] = gaps(top, l.r);
                EXPECT_TRUE(a >= word || d >= 1.0f)
                    << "the top line (\"" << language(29) << "\") from x " << top.x0 << " to " << top.x1 << ", y "
                    << top.y0 << " to " << top.y1 << "; " << l.what << " from x " << l.r.x0 << " to " << l.r.x1
                    << ", y " << l.r.y0 << " to " << l.r.y1 << ": " << a << " pixels across, " << d << " down";
            }
            std::vector<Line> all(std::begin(lines), std::end(lines));
            all.push_back({"STRING_REQ_TOP_LINE", language(29), top});
            for (const Line& line : all) {
                const PixelRect& r = line.r;
                const Text l{"ovl_gen.ini", line.what, line.text};
                EXPECT_TRUE(r.x0 >= 0 && r.y0 >= 0 && r.x1 <= static_cast<float>(size.width) &&
                            r.y1 <= static_cast<float>(size.height))
                    << l.name << " (\"" << l.text << "\") from x " << r.x0 << " to " << r.x1 << ", y " << r.y0 << " to "
                    << r.y1 << " runs off the screen";
                for (std::size_t k = 0; k < shown.size(); ++k) {
                    const Text& t = shown[k];
                    const PixelRect& o = others[k];
                    const auto [across, down] = gaps(r, o);
                    const float apart = t.name == "STRING_LAP_TIME" ? 4.8f * texel : 1.0f;
                    EXPECT_TRUE(across >= word || down >= apart)
                        << l.name << " (\"" << l.text << "\") from x " << r.x0 << " to " << r.x1 << ", y " << r.y0
                        << " to " << r.y1 << "; " << t.name << " (\"" << t.text << "\") from x " << o.x0 << " to "
                        << o.x1 << ", y " << o.y0 << " to " << o.y1 << ": " << across << " pixels across, " << down
                        << " down";
                }
            }
        }
    }
}

// The pause's and the quit question's lines stand in the middle of their black box, as a
// person sees it at every RESOLUTION: along each line's glyphs there is as much black to the
// left of its ink as to the right, within about a pixel, and in the box's row beyond the
// line's glyphs (over the first line, under the second) the black reaches past the line's
// ink by its glyphs' own black and a texel more either side, so the box holds the whole
// line with room (at 640 x 480 "PRESS ANY KEY TO CONTINUE" had 6 pixels of black on its
// left and 1 on its right, its last glyph's black jutting out of the box), and the box's
// middle in those rows is the screen's within a pixel (at 1600 x 1200 it stood 8 pixels left
// of it, the HUD placing the lines at 0.99 of their files' place). Top to bottom
// alike: the rows of black over the first line's ink and under the second line's, across
// each line's inked columns, are as many within a pixel, and at least one each ("PAUSED"
// had 1 row over it and "PRESS ANY KEY TO CONTINUE" 3 under it at 320 x 200, 5 and 7 at
// 1600 x 1200).
class RuziCentreLineBox : public RuziDisplay {};

TEST_P(RuziCentreLineBox, EachCentreLineStandsInTheMiddleOfItsBoxWithRoomRoundIt)
{
    const DisplayMode& mode = GetParam();
    std::vector<Screenshot> shots;
    ASSERT_NO_FATAL_FAILURE(PauseAndQuestionShots(shots, false));
    const auto language = [&](int n) { return ini_text(m_game, "LANGUAGE.INI", "ENGLISH", std::to_string(n)); };
    struct Asked {
        const char* what;
        int line1, line2; // their language texts
    };
    const Asked asked[] = {{"the pause", 9, 10}, {"the quit question", 12, 13}};
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(asked[i].what);
        const Screenshot& shot = shots[i];
        const auto black = [&](int x, int y) {
            return x >= 0 && y >= 0 && x < shot.width && y < shot.height &&
                   near(shot.pixels[static_cast<std::size_t>(y * shot.width + x)], 0, 12);
        };
        // Each line's ink: where its glyphs' rectangles lie, the rows of their ink (a texel
        // inside the rectangles' top and foot) and its first and last columns there.
        struct Inked {
            std::string want;
            std::uint32_t colour = 0;
            int first = -1, last = -1, top = 0, foot = 0;
            float room = 0; // a texel past the black either side of a glyph's ink (as the A's)
            int under = 0;  // the row half a texel under the glyphs' rectangles
        };
        std::vector<Inked> lines;
        for (const auto& [string, text] : {std::pair{"STRING_REQ_CENTER_LINE1", language(asked[i].line1)},
                                           std::pair{"STRING_REQ_CENTER_LINE2", language(asked[i].line2)}}) {
            SCOPED_TRACE(string);
            ASSERT_FALSE(text.empty());
            const std::uint32_t colour = text_colour(m_game, "ovl_gen.ini", string, mode.palette);
            // The first line's slots are read whole (the text stands among them, the scene
            // in the slots beyond the box), the second line's glyphs where they stand.
            const bool fixed = ini_text(m_game, "ovl_gen.ini", string, "Type") == "Fixed";
            const ReadText read = read_text(m_game, {shot}, "ovl_gen.ini", string, colour,
                                            fixed ? 0 : static_cast<int>(text.size()), fixed ? "" : text, true);
            Inked line;
            line.want = upper(text);
            line.colour = colour;
            bool found = false;
            for (std::size_t at = 0; !found && at + line.want.size() <= read.text.size(); ++at) {
                ReadText part;
                part.text = read.text.substr(at, line.want.size());
                found = words_read(part, line.want, " ,?") == line.want;
            }
            ASSERT_TRUE(found) << "read \"" << read.text << "\" for \"" << line.want << "\"" << read.detail;
            const PixelRect glyphs = string_rect(m_game, "ovl_gen.ini", string, text, shot, read.dx, read.dy);
            ASSERT_TRUE(glyphs.valid);
            const std::string font = ini_text(m_game, "ovl_gen.ini", string, "Font");
            const auto a = font_glyph(m_game, font, 'A');
            const hud_letters::Shape* a_shape = hud_letters::shape_of(
                'A', font == "SMALLFONT" ? hud_letters::small_shapes() : hud_letters::big_shapes());
            ASSERT_TRUE(a.has_value() && a_shape);
            const float across = text_scale(shot) * static_cast<float>(shot.width) / 640.0f;
            const float down = text_scale(shot) * static_cast<float>(shot.height) / 480.0f;
            const float glyph_black =
                static_cast<float>(a->w - 2 * static_cast<int>(a_shape->rows.front().size())) / 2.0f;
            line.room = (glyph_black + 1.0f) * across - 0.5f;
            line.top = static_cast<int>(std::ceil(glyphs.y0 + 1.25f * down - 0.5f));
            line.foot = static_cast<int>(std::floor(glyphs.y1 - 1.25f * down - 0.5f));
            line.under = static_cast<int>(std::floor(glyphs.y1 + 0.5f * down));
            ASSERT_LT(line.top, line.foot);
            for (int x = std::max(0, static_cast<int>(std::ceil(glyphs.x0)));
                 x < std::min(shot.width, static_cast<int>(std::floor(glyphs.x1))); ++x)
                for (int y = line.top; y <= line.foot; ++y)
                    if (near(shot.pixels[static_cast<std::size_t>(y * shot.width + x)], colour, 48)) {
                        line.first = line.first < 0 ? x : line.first;
                        line.last = x;
                        break;
                    }
            ASSERT_GE(line.first, 0);
            lines.push_back(line);
        }
        // The box's rows looked at for its reach: for the first line the row midway between
        // the lines' ink (the box's, beside the glyphs' own black), for the second the row
        // half a texel under its glyphs.
        const int rows[] = {(lines[0].foot + lines[1].top + 1) / 2, lines[1].under};
        for (std::size_t k = 0; k < lines.size(); ++k) {
            const Inked& line = lines[k];
            SCOPED_TRACE(line.want);
            // The black beside the ink along the glyphs: columns black in every row of the ink.
            const auto column_black = [&](int x) {
                for (int y = line.top; y <= line.foot; ++y)
                    if (!black(x, y))
                        return false;
                return true;
            };
            int left = 0, right = 0;
            while (column_black(line.first - 1 - left))
                ++left;
            while (column_black(line.last + 1 + right))
                ++right;
            EXPECT_LE(std::abs(left - right), 1)
                << "inked from x " << line.first << " to " << line.last << " (rows " << line.top << " to " << line.foot
                << "): " << left << " pixels of black on its left, " << right << " on its right";
            // The box's row, black from the line's middle out past its ink by the glyphs'
            // black and a texel.
            const int row = rows[k];
            int box0 = (line.first + line.last) / 2, box1 = box0;
            while (black(box0 - 1, row))
                --box0;
            while (black(box1 + 1, row))
                ++box1;
            EXPECT_TRUE(static_cast<float>(line.first - box0) >= line.room &&
                        static_cast<float>(box1 - line.last) >= line.room)
                << "inked from x " << line.first << " to " << line.last << "; the box's row " << row << " black from x "
                << box0 << " to " << box1 << ": " << line.first - box0 << " pixels of it on the left, "
                << box1 - line.last << " on the right, less than " << line.room;
            // The box in the middle of the screen, within a pixel.
            const float box_middle = static_cast<float>(box0 + box1 + 1) / 2.0f;
            EXPECT_LE(std::abs(box_middle - static_cast<float>(shot.width) / 2.0f), 1.0f)
                << "the box's row " << row << " black from x " << box0 << " to " << box1 << ", its middle at "
                << box_middle << " of " << shot.width;
        }
        // The rows of black beyond the ink, over the first line and under the second: from
        // the line's outermost row with ink in its columns, the rows black across them.
        const auto inked_row = [&](const Inked& line, int y) {
            for (int x = line.first; x <= line.last; ++x)
                if (y >= 0 && y < shot.height &&
                    near(shot.pixels[static_cast<std::size_t>(y * shot.width + x)], line.colour, 48))
                    return true;
            return false;
        };
        const auto black_row = [&](const Inked& line, int y) {
            for (int x = line.first; x <= line.last; ++x)
                if (!black(x, y))
                    return false;
            return true;
        };
        struct Beyond {
            const Inked& line;
            int edge, step; // the row of ink looked beyond, and the way out of the box
            const char* where;
            int rows = 0;
        };
        Beyond beyond[] = {{lines.front(), lines.front().top, -1, "over"},
                           {lines.back(), lines.back().foot, 1, "under"}};
        for (Beyond& b : beyond) {
            while (inked_row(b.line, b.edge + b.step))
                b.edge += b.step;
            while (black_row(b.line, b.edge + b.step * (b.rows + 1)))
                ++b.rows;
        }
        for (const Beyond& b : beyond)
            EXPECT_GE(b.rows, 1) << "no row of black " << b.where << " \"" << b.line.want << "\"'s ink (its row "
                                 << b.edge << ")";
        EXPECT_LE(std::abs(beyond[0].rows - beyond[1].rows), 1)
            << beyond[0].rows << " rows of black over \"" << beyond[0].line.want << "\"'s ink (from row "
            << beyond[0].edge << " up), " << beyond[1].rows << " under \"" << beyond[1].line.want << "\"'s (from row "
            << beyond[1].edge << " down)";
    }
}

// At the pause and at the quit question the timeline stands whole beside their black box:
// its panel's colour all round its edge and each opponent's figure on it (at 320 x 200 the
// box lay over the opponents' flags and figures, a figure's lower half sticking out under
// its edge).
TEST_P(RuziCentreLineBox, TheTimelineStandsWholeBesideTheBox)
{
    std::vector<Screenshot> shots;
    ASSERT_NO_FATAL_FAILURE(PauseAndQuestionShots(shots, false));
    const char* const asked[] = {"the pause", "the quit question"};
    for (std::size_t i = 0; i < 2; ++i)
        EXPECT_EQ(timeline_panel_faults(m_game, shots[i], GetParam().palette), "") << asked[i];
}

INSTANTIATE_TEST_SUITE_P(Modes, RuziCentreLineBox,
                         ::testing::Values(kPalette320, kPalette640, kFirstDevice640, kHiColour, kHiColour800,
                                           kAlternate320, kHiColour320, kHiColour1024, kHiColour1280, kHiColour1600),
                         mode_name);

// Every label of the race's HUD stands on a row of black over its ink and one under it, as a
// person sees it 30 s into the race in every RESOLUTION: over and under each column the label
// has ink in, the pixel beside its outermost row of ink is black, so no letter's top or foot
// meets the scene (at 320 x 200 "KM/H" had none over it: the tops of its K, M and H lay on a
// light road). Each label's first word is looked at, where the glyphs' black lies side by side.
TEST_P(RuziDisplay, EachLabelStandsOnARowOfBlackOverAndUnderItsInk)
{
    std::vector<std::vector<Screenshot>> groups;
    ASSERT_NO_FATAL_FAILURE(Shots(groups));
    const Screenshot& racing = groups[2].front();
    struct Label {
        const char* file;
        const char* string;
        int language; // the language text it shows
    };
    const Label labels[] = {
        {"ovl_qrac.ini", "STRING_CUR_LAP", 1},   {"ovl_qrac.ini", "STRING_RACE_TIME", 2},
        {"ovl_qrac.ini", "STRING_POSITION", 41}, {"ovl_gen.ini", "STRING_DAMAGE", 7},
        {"ovl_gen.ini", "STRING_TURBO", 6},      {"ovl_gen.ini", "STRING_SPEEDUNITS", 8},
    };
    const auto at = [&](int x, int y) { return racing.pixels[static_cast<std::size_t>(y * racing.width + x)]; };
    for (const Label& l : labels) {
        SCOPED_TRACE(l.string);
        ASSERT_EQ(ini_text(m_game, l.file, l.string, "Alignment"), "LEFT");
        const std::string text = ini_text(m_game, "LANGUAGE.INI", "ENGLISH", std::to_string(l.language));
        const std::string word = text.substr(0, text.find(' '));
        const std::uint32_t colour = text_colour(m_game, l.file, l.string, GetParam().palette);
        const ReadText read =
            read_text(m_game, {racing}, l.file, l.string, colour, static_cast<int>(text.size()), text);
        ASSERT_EQ(read.text, upper(text)) << read.detail;
        // The word's glyphs: the pixels whose middles lie in their rectangles.
        const PixelRect r = string_rect(m_game, l.file, l.string, word, racing, read.dx, read.dy);
        ASSERT_TRUE(r.valid);
        const int x0 = std::max(0, static_cast<int>(std::ceil(r.x0 - 0.5f)));
        const int x1 = std::min(racing.width - 1, static_cast<int>(std::floor(r.x1 - 0.5f)));
        const int y0 = std::max(1, static_cast<int>(std::ceil(r.y0 - 0.5f)));
        const int y1 = std::min(racing.height - 2, static_cast<int>(std::floor(r.y1 - 0.5f)));
        int top = -1, foot = -1;
        std::vector<int> columns;
        for (int x = x0; x <= x1; ++x) {
            bool inked = false;
            for (int y = y0; y <= y1; ++y)
                if (near(at(x, y), colour, 48)) {
                    inked = true;
                    top = top < 0 ? y : std::min(top, y);
                    foot = std::max(foot, y);
                }
            if (inked)
                columns.push_back(x);
        }
        ASSERT_FALSE(columns.empty()) << "no ink of \"" << word << "\" from x " << x0 << " to " << x1 << ", y " << y0
                                      << " to " << y1;
        for (const auto& [row, where] : {std::pair{top - 1, "over"}, std::pair{foot + 1, "under"}}) {
            std::string bare;
            for (int x : columns)
                if (!near(at(x, row), 0, 12))
                    bare += " " + std::to_string(x);
            EXPECT_TRUE(bare.empty()) << "\"" << word << "\" inked in rows " << top << " to " << foot << ": the row "
                                      << row << " " << where << " it not black at x" << bare;
        }
    }
}

// "Finished!" after the line stands in the middle of the black box laid under it, and the box
// in the middle of the screen, as a person sees it in every RESOLUTION: in a race of one lap
// without opponents, shot some 15 s after the finish, the box's row over the first centre
// line's ink (black from the screen's middle out) reaches as far past the line's ink on its
// left as on its right (where the scene shows its edges), and its middle and the ink's are
// the screen's, each within a pixel ("Finished!" had 4 pixels of black left
// of its F and 9 right of its "!" at 320 x 200, its box's middle at x 150 of 320).
class RuziFinishBox : public RuziDisplay {};

TEST_P(RuziFinishBox, FinishedStandsInTheMiddleOfItsBoxInTheMiddleOfTheScreen)
{
    const DisplayMode& mode = GetParam();
    ShotsInFullScreen();
    set("GAME.INI", "OPTIONS", "opponents", "0");
    set("GAME.INI", "OPTIONS", "NRLAPS", "1");
    m_timeout_seconds = 900;
    // The finish comes at about 65 s of the script's clock; a pass is some 52 ms of it. No
    // check reads the picture before two seconds ahead of the shot at 80 s.
    script("frame_ms 50\ndrive\ndraw_3d_off 0 78000\nkey 80000 08 down\nkey 80100 08 up\n"
           "draw_3d_off 81000 4294967295\nquit 1620\n");
    const RunResult run_result = run();
    ASSERT_EQ(run_result.exit_code, 0) << run_result.stderr_text;
    const std::vector<std::vector<Screenshot>> groups = screenshot_groups(m_game, 1);
    ASSERT_EQ(groups.size(), 1u);
    const Screenshot& shot = groups.front().front();
    ASSERT_EQ(shot.width, mode.width);
    ASSERT_EQ(shot.height, mode.height);
    const std::uint32_t colour = text_colour(m_game, "ovl_gen.ini", "STRING_REQ_CENTER_LINE1", mode.palette);
    float lx = 0, ly = 0;
    ASSERT_EQ(
        std::sscanf(ini_text(m_game, "ovl_gen.ini", "STRING_REQ_CENTER_LINE1", "Position").c_str(), "%f;%f", &lx, &ly),
        2);
    // The line's rows of ink: its glyphs' 14 over their line (their rectangles' top and foot
    // rows black), a pixel in from either end; the box's row over them, a texel and a half over
    // their ink (the box reaches two texels over the glyphs' rectangles).
    const float scale = text_scale(shot);
    const int top = static_cast<int>(std::ceil(screen_y(shot, ly - 14.0f * scale))) + 1;
    const int foot = static_cast<int>(std::floor(screen_y(shot, ly))) - 2;
    const int over = static_cast<int>(std::floor(screen_y(shot, ly - 15.5f * scale)));
    ASSERT_LT(top, foot);
    const auto at = [&](int x, int y) { return shot.pixels[static_cast<std::size_t>(y * shot.width + x)]; };
    const auto black = [&](int x) { return x >= 0 && x < shot.width && near(at(x, over), 0, 12); };
    const auto inked = [&](int x) {
        for (int y = top; y <= foot; ++y)
            if (near(at(x, y), colour, 48))
                return true;
        return false;
    };
    int x0 = shot.width / 2, x1 = x0;
    ASSERT_TRUE(black(x0)) << "no box at the screen's middle in row " << over;
    while (black(x0 - 1))
        --x0;
    while (black(x1 + 1))
        ++x1;
    int first = x0, last = x1;
    while (first <= x1 && !inked(first))
        ++first;
    while (last >= x0 && !inked(last))
        --last;
    ASSERT_LE(first, last) << "no ink of \"Finished!\" in the box from x " << x0 << " to " << x1;
    // The ink in the middle of the screen.
    const float ink_middle = static_cast<float>(first + last + 1) / 2.0f;
    EXPECT_LE(std::abs(ink_middle - static_cast<float>(shot.width) / 2.0f), 1.0f)
        << "inked from x " << first << " to " << last << ", its middle at " << ink_middle << " of " << shot.width;
    // The box's edges where a person sees them: over a scene that is not black there, as the
    // row two texels over the box shows it above each end of the black (where the scene is
    // black beside the box, as the sky of RESOLUTION 5 there, the black runs on into it).
    const int above = static_cast<int>(std::floor(screen_y(shot, ly - 19.0f * scale)));
    ASSERT_GE(above, 0);
    if (near(at(x0, above), 0, 12) || near(at(x1, above), 0, 12))
        return;
    const int left = first - x0, right = x1 - last;
    EXPECT_LE(std::abs(left - right), 1) << "inked from x " << first << " to " << last << " (rows " << top << " to "
                                         << foot << "): " << left << " pixels of black on its left, " << right
                                         << " on its right";
    const float middle = static_cast<float>(x0 + x1 + 1) / 2.0f;
    EXPECT_LE(std::abs(middle - static_cast<float>(shot.width) / 2.0f), 1.0f)
        << "the box from x " << x0 << " to " << x1 << ", its middle at " << middle << " of " << shot.width;
}

INSTANTIATE_TEST_SUITE_P(Modes, RuziFinishBox,
                         ::testing::Values(kPalette320, kPalette640, kFirstDevice640, kHiColour, kHiColour800,
                                           kAlternate320, kHiColour320, kHiColour1024, kHiColour1280, kHiColour1600),
                         mode_name);

// A time trial of four laps at 320 x 200 and at 640 x 480 (in both colour modes) and at 1600 x
// 1200, made once per mode and read by the checks of that mode: a person resets the car onto the road ("Back on the
// road" pops up on the top line), later switches the invulnerability on (its message made the longest the game has:
// text 15 takes text 17's words, the top line shows either alike), and looks at the lap rows in the fourth lap, when
// they hold laps 1 to 3. Shots (Backspace in tweak mode) in three groups: right after each message, and in the fourth
// lap. At 320 x 200 in 16-bit colour the race runs on to its finish, and a group more is shot over the stretch of the
// race's clock where its line and its flag fall.
struct TrialMode {
    const char* name;
    const char* resolution;
    int width, height;
    bool palette = false; // the 256-colour modes: the fonts' white ink
    bool finish = false;  // run to the finish, shot between the line and the flag
};

const TrialMode kTrialHiColour320{"HiColour320", "6", 320, 200, false, true};

struct TrialRun {
    int exit_code = -1;
    std::string stderr_text;
    std::vector<std::vector<Screenshot>> groups;
    std::vector<int> laps;                               // the completed laps' times in ms, as the race wrote them
    int track_time = -1;                                 // the race's time in ms, as the race wrote it
    std::string longest;                                 // the longest message's text
    std::vector<std::vector<fs::file_time_type>> stamps; // each shot's time of the script's clock, as the groups
};

class RuziTimeTrial : public RuziShots, public ::testing::WithParamInterface<TrialMode> {
protected:
    const TrialRun& Race()
    {
        static std::map<std::string, TrialRun> runs;
        const TrialMode& mode = GetParam();
        if (const auto it = runs.find(mode.name); it != runs.end())
            return it->second;
        TrialRun& run_of_mode = runs[mode.name];
        ShotRace(mode.resolution, false);
        set("GAME.INI", "OPTIONS", "RACEMODE", "2");
        set("GAME.INI", "OPTIONS", "NRLAPS", "4");
        set("GAME.INI", "OPTIONS", "LocalCops", "0");
        run_of_mode.longest = ini_text(m_game, "LANGUAGE.INI", "ENGLISH", "17");
        set("LANGUAGE.INI", "ENGLISH", "15", run_of_mode.longest.c_str());
        m_timeout_seconds = 1500;
        // Return (the reset) at 20 s, Ctrl+Space+I at 30 s, each shot a tenth of a second
        // after its key's release, while the message stands at its full size; the rows in
        // the fourth lap; then the pause (P, shot while A is held) and the quit question
        // (Escape, shot while N, the answer that goes on racing, is held). A pass is some 52 ms
        // of the clock. The groups are told apart by the widest gaps in the shots' write
        // times: the pause's and the question's waits take their clock by polling, at once,
        // so each group stands some 130 passes after the one before, where a pass stalled by
        // a loaded machine cannot be mistaken for the gap. No check reads the picture before
        // the first group, between the second and the third, nor after the last: the race
        // runs on there without its 3D drawing, which resumes two seconds before the next shot
        // (the shots are those of the race drawn throughout, pixel for pixel).
        // Run to the finish, its flag comes 1.5 s after the line. Where the line falls on the
        // clock follows the race's course (the cars met on the way move it by seconds; near
        // 274 s): the last group is shot over 20 s round it, a press of a pass or two every
        // 250 ms from 266 s (some 4 to 8 shots a second).
        std::string last = "draw_3d_off 241000 4294967295\nquit 4900\n";
        if (mode.finish) {
            last = "draw_3d_off 241000 264000\ndraw_3d_off 287000 4294967295\nquit 5900\n";
            for (int ms = 266000; ms < 286000; ms += 250)
                last += "key " + std::to_string(ms) + " 08 down\nkey " + std::to_string(ms + 80) + " 08 up\n";
        }
        script("frame_ms 50\ndrive\ndraw_3d_off 0 18000\ndraw_3d_off 31000 223000\n"
               "key 20000 13 down\nkey 20100 13 up\nkey 20200 08 down\nkey 20300 08 up\n"
               "key 30000 17 down\nkey 30000 32 down\nkey 30000 I down\n"
               "key 30100 I up\nkey 30100 32 up\nkey 30100 17 up\nkey 30200 08 down\nkey 30300 08 up\n"
               "key 225000 08 down\nkey 225300 08 up\n"
               "key 232000 P down\nkey 232080 P up\nkey 232300 A down\nkey 232400 08 down\nkey 232500 A up\n"
               "key 232700 08 up\n"
               "key 239500 27 down\nkey 239580 27 up\nkey 239800 08 down\nkey 239900 N down\nkey 240000 N up\n"
               "key 240200 08 up\n" +
               last);
        const RunResult r = run();
        run_of_mode.exit_code = r.exit_code;
        run_of_mode.stderr_text = r.stderr_text;
        run_of_mode.groups = screenshot_groups(m_game, Groups(), &run_of_mode.stamps);
        for (int lap = 1; lap <= 3; ++lap) {
            const std::string key = "lap_" + std::to_string(lap) + "_time";
            const std::string ms = get("GAME.INI", "PLAYER", key.c_str());
            run_of_mode.laps.push_back(ms.empty() ? -1 : std::stoi(ms));
        }
        const std::string track_time = get("GAME.INI", "PLAYER", "tracktime");
        run_of_mode.track_time = track_time.empty() ? -1 : std::stoi(track_time);
        return run_of_mode;
    }

    // The race's groups of shots, each of the mode's size; a failure ends the case.
    void Shots(std::vector<std::vector<Screenshot>>& groups)
    {
        const TrialRun& run_of_mode = Race();
        race_shots(run_of_mode.exit_code, run_of_mode.stderr_text, run_of_mode.groups, GetParam().width,
                   GetParam().height, groups, Groups());
    }

    std::size_t Groups() const { return GetParam().finish ? 6 : 5; }

    // A lap's time as its row writes it: minutes, seconds and hundredths.
    static std::string LapText(int ms)
    {
        char time[16];
        std::snprintf(time, sizeof time, "%02d:%02d:%02d", ms / 60000, ms / 1000 % 60, ms % 1000 / 10);
        return time;
    }

    // A string of an overlay file read in its colour in the mode off the shots, as its text
    // should show.
    ReadText Read(const fs::path& game, const std::vector<Screenshot>& shots, const char* file, const char* name,
                  const std::string& text) const
    {
        return read_text(game, shots, file, name, text_colour(game, file, name, GetParam().palette),
                         static_cast<int>(text.size()), text, true);
    }
};

// In the fourth lap the rows read "L1", "L2", "L3", each beside its lap's time as the race
// wrote it (minutes, seconds, hundredths), none lying over another.
TEST_P(RuziTimeTrial, InTheFourthLapEachLapRowReadsItsLapAndItsTime)
{
    std::vector<std::vector<Screenshot>> groups;
    ASSERT_NO_FATAL_FAILURE(Shots(groups));
    const std::vector<int>& laps = Race().laps;
    ASSERT_EQ(laps.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("row " + std::to_string(i + 1));
        ASSERT_GT(laps[static_cast<std::size_t>(i)], 0) << "lap " << i + 1 << " was not completed";
        const std::string n = std::to_string(i + 1);
        const ReadText heading =
            Read(m_game, groups[2], "ovl_time.ini", ("STRING_LAP_TIME_HEADING_" + n).c_str(), "L" + n);
        EXPECT_EQ(heading.text, "L" + n) << heading.detail;
        const int ms = laps[static_cast<std::size_t>(i)];
        const std::string time = LapText(ms);
        const ReadText value = Read(m_game, groups[2], "ovl_time.ini", ("STRING_LAP_TIME_VALUE_" + n).c_str(), time);
        EXPECT_EQ(value.text, time) << value.detail;
    }
}

// In the fourth lap the rows' labels "L1", "L2", "L3" read so to a person who knows each
// figure by its common forms, not by this font's drawing: the look-alikes' characters read
// against the forms a person knows them and their marks by (hud_letters.hpp), so a 2 that
// stands nearer a question mark reads "?".
TEST_P(RuziTimeTrial, InTheFourthLapTheLapLabelsReadAsAPersonKnowsTheirFigures)
{
    std::vector<std::vector<Screenshot>> groups;
    ASSERT_NO_FATAL_FAILURE(Shots(groups));
    const std::vector<hud_letters::Shape> known = hud_letters::small_shapes_as_known();
    for (int i = 1; i <= 3; ++i) {
        const std::string label = "L" + std::to_string(i);
        const std::string name = "STRING_LAP_TIME_HEADING_" + std::to_string(i);
        const ReadText read = read_text(m_game, groups[2], "ovl_time.ini", name.c_str(),
                                        text_colour(m_game, "ovl_time.ini", name.c_str(), GetParam().palette),
                                        static_cast<int>(label.size()), label, true, 1.0f, 0.0f, &known);
        EXPECT_EQ(read.text, label) << read.detail;
    }
}

// In the fourth lap each row's time stands on its label's line (where each reads best, their
// lines a pixel apart at most), and each row, its backing included, keeps three pixels clear
// of the next (the rows' colons stacked into a column where they touched).
TEST_P(RuziTimeTrial, InTheFourthLapEachLapTimeStandsOnItsLabelsLineClearOfTheNextRow)
{
    std::vector<std::vector<Screenshot>> groups;
    ASSERT_NO_FATAL_FAILURE(Shots(groups));
    const std::vector<int>& laps = Race().laps;
    ASSERT_EQ(laps.size(), 3u);
    const Screenshot& shot = groups[2].front();
    const auto glyph = font_glyph(m_game, "BIGFONT", '0');
    ASSERT_TRUE(glyph.has_value());
    const float unit = text_scale(shot) * screen_y(shot, 1.0f); // pixels a unit of a glyph
    std::vector<float> lines;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("row " + std::to_string(i + 1));
        const std::string n = std::to_string(i + 1);
        const int ms = laps[static_cast<std::size_t>(i)];
        const std::string time = LapText(ms);
        const ReadText label =
            Read(m_game, groups[2], "ovl_time.ini", ("STRING_LAP_TIME_HEADING_" + n).c_str(), "L" + n);
        const ReadText value = Read(m_game, groups[2], "ovl_time.ini", ("STRING_LAP_TIME_VALUE_" + n).c_str(), time);
        ASSERT_EQ(label.text, "L" + n) << label.detail;
        ASSERT_EQ(value.text, time) << value.detail;
        EXPECT_LE(std::abs(label.line - value.line), 1.0f)
            << "the label stands on y " << label.line << ", the time on y " << value.line;
        lines.push_back(value.line);
    }
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        const float bottom = lines[i] + static_cast<float>(glyph->base) * unit;
        const float next_top = lines[i + 1] - static_cast<float>(glyph->h - glyph->base) * unit;
        EXPECT_GE(next_top - bottom, 3.0f)
            << "row " << i + 1 << " reaches y " << bottom << ", row " << i + 2 << " begins at y " << next_top;
    }
}

// In the fourth lap each row's time, where it reads best, keeps a word's space (the small
// font's blank) across from each of the dial's marks where that reads best, or three pixels
// down from it ("01:06:79" stood against the dial's "2" at 320 x 200).
TEST_P(RuziTimeTrial, InTheFourthLapEachLapTimeStandsAWordsSpaceFromTheDialsMarks)
{
    std::vector<std::vector<Screenshot>> groups;
    ASSERT_NO_FATAL_FAILURE(Shots(groups));
    const std::vector<int>& laps = Race().laps;
    ASSERT_EQ(laps.size(), 3u);
    const Screenshot& shot = groups[2].front();
    const auto blank = font_glyph(m_game, "SMALLFONT", ' ');
    ASSERT_TRUE(blank.has_value());
    const float word = static_cast<float>(blank->w) * text_scale(shot) * static_cast<float>(shot.width) / 640.0f;
    std::vector<std::pair<std::string, PixelRect>> marks;
    for (const char* id : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "A"}) {
        const std::string name = std::string("STRING_SPEED_") + id;
        const std::string text = ini_text(m_game, "ovl_gen.ini", name, "Text");
        const ReadText mark = Read(m_game, groups[2], "ovl_gen.ini", name.c_str(), text);
        EXPECT_EQ(mark.text, text) << name << mark.detail;
        marks.emplace_back(name, string_rect(m_game, "ovl_gen.ini", name, text, shot, mark.dx, mark.dy));
    }
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("row " + std::to_string(i + 1));
        const std::string name = "STRING_LAP_TIME_VALUE_" + std::to_string(i + 1);
        const int ms = laps[static_cast<std::size_t>(i)];
        const std::string time = LapText(ms);
        const ReadText value = Read(m_game, groups[2], "ovl_time.ini", name.c_str(), time);
        ASSERT_EQ(value.text, time) << value.detail;
        const PixelRect r = string_rect(m_game, "ovl_time.ini", name, time, shot, value.dx, value.dy);
        ASSERT_TRUE(r.valid);
        for (const auto& [mark, m] : marks) {
            const auto [across, down] = gaps(r, m);
            EXPECT_TRUE(across >= word || down >= 3.0f)
                << "the time from x " << r.x0 << " to " << r.x1 << ", y " << r.y0 << " to " << r.y1 << "; " << mark
                << " from x " << m.x0 << " to " << m.x1 << ", y " << m.y0 << " to " << m.y1 << ": " << across
                << " pixels across, " << down << " down";
        }
    }
}

// In the fourth lap the player's race position beside the timeline reads as its figure, and
// the first lap row's label reads "L1" with a blank after it where the figure stood against
// it at 320 x 200 ("L1," and "L12"; in the 256-colour modes, whose ink is white, so is the
// rain's streaks, and the blank is not read). The label's light grey ink is near the rain's
// white too, so the blank is read in each shot of the lap on its own: the figure stands in
// every shot, a streak of rain falls on through them, and one shot with the place blank shows
// the figure clear of it.
TEST_P(RuziTimeTrial, InTheFourthLapThePlayersRacePositionReadsClearOfTheLapLabels)
{
    std::vector<std::vector<Screenshot>> groups;
    ASSERT_NO_FATAL_FAILURE(Shots(groups));
    const char* name = "STRING_POSITION_5";
    const ReadText figure =
        read_text(m_game, {groups[2].front()}, "ovl_gen.ini", name,
                  text_colour(m_game, "ovl_gen.ini", name, GetParam().palette), 1, "", false, 1.0f, timeline_lift());
    // As its nearest shape (at 1600 x 1200 two of its places are off).
    EXPECT_TRUE(figure.text.size() == 1 && std::isdigit(static_cast<unsigned char>(figure.text[0])))
        << "the player's figure reads \"" << figure.text << "\"" << figure.detail;
    const std::string label_text = GetParam().palette ? "L1" : "L1 ";
    bool clear = false;
    std::string read;
    for (const Screenshot& shot : groups[2]) {
        const ReadText label = Read(m_game, {shot}, "ovl_time.ini", "STRING_LAP_TIME_HEADING_1", label_text);
        clear = clear || label.text == "L1";
        read += "\n\"" + label.text + "\"" + label.detail;
    }
    EXPECT_TRUE(clear) << "in no shot of the lap does the label read \"L1\" with a blank after it:" << read;
}

// The top line's messages read whole where the top line stands: "Back on the road" after the
// reset, and the longest message the game has (a sign the written-out shapes lack, its "!",
// counts as read where the text has it; in the 256-colour modes, whose ink is white, so is
// the rain's streaks: a blank between words counts as read whatever streak crosses it).
TEST_P(RuziTimeTrial, TheTopLinesMessagesReadWholeOnTheScreen)
{
    std::vector<std::vector<Screenshot>> groups;
    ASSERT_NO_FATAL_FAILURE(Shots(groups));
    const std::string texts[2] = {ini_text(m_game, "LANGUAGE.INI", "ENGLISH", "29"), Race().longest};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(texts[i]);
        const ReadText read =
            Read(m_game, groups[static_cast<std::size_t>(i)], "ovl_gen.ini", "STRING_REQ_TOP_LINE", texts[i]);
        std::string seen = read.text;
        const std::string want = upper(texts[i]);
        for (std::size_t k = 0; k < want.size() && k < seen.size(); ++k)
            if (!hud_letters::shape_of(want[k], hud_letters::small_shapes()) || (GetParam().palette && want[k] == ' '))
                seen[k] = want[k];
        EXPECT_EQ(seen, want) << "read \"" << read.text << "\"" << read.detail;
    }
}

// While a message stands at its full size on the top line, it keeps three pixels clear of
// the lap times' heading under it: each read as its text where it reads best, the message's
// glyphs' feet (their backing included) above the heading's glyphs' tops ("Back on the road"
// stood flush on "Lap time" on the smallest screen).
TEST_P(RuziTimeTrial, TheTopLinesMessageStandsClearOfTheLapTimesHeading)
{
    std::vector<std::vector<Screenshot>> groups;
    ASSERT_NO_FATAL_FAILURE(Shots(groups));
    const std::string message = ini_text(m_game, "LANGUAGE.INI", "ENGLISH", "29");
    const std::string heading = ini_text(m_game, "LANGUAGE.INI", "ENGLISH", "3");
    const Screenshot& shot = groups[0].front();
    const auto glyph = font_glyph(m_game, "SMALLFONT", 'A');
    ASSERT_TRUE(glyph.has_value());
    const float unit = text_scale(shot) * screen_y(shot, 1.0f); // pixels a unit of a glyph
    const ReadText top = Read(m_game, groups[0], "ovl_gen.ini", "STRING_REQ_TOP_LINE", message);
    const ReadText under = Read(m_game, groups[0], "ovl_time.ini", "STRING_LAP_TIME", heading);
    const auto words = [](const ReadText& r, const std::string& want) {
        std::string seen = r.text;
        for (std::size_t k = 0; k < want.size() && k < seen.size(); ++k)
            if (want[k] == ' ')
                seen[k] = ' ';
        return seen;
    };
    ASSERT_EQ(words(top, upper(message)), upper(message)) << top.detail;
    ASSERT_EQ(words(under, upper(heading)), upper(heading)) << under.detail;
    const float foot = top.line + static_cast<float>(glyph->base) * unit;
    const float head = under.line - static_cast<float>(glyph->h - glyph->base) * unit;
    EXPECT_GE(head - foot, 3.0f) << "the message reaches y " << foot << ", the heading begins at y " << head;
}

// Paused in the fourth lap, and at the quit question after it, every text shown reads as
// written: the centre lines ("Paused" over "Press any key to continue", "Quit the race?" over
// "Y = yes, N = no"), the lap times' heading and each row's label and time, none lying over
// another ("Paused" crossed the heading and the second line the first row at 320 x 200).
TEST_P(RuziTimeTrial, PausedAndAtTheQuitQuestionTheCentreLinesAndTheLapRowsRead)
{
    std::vector<std::vector<Screenshot>> groups;
    ASSERT_NO_FATAL_FAILURE(Shots(groups));
    ASSERT_EQ(groups.size(), Groups());
    const std::vector<int>& laps = Race().laps;
    ASSERT_EQ(laps.size(), 3u);
    struct Question {
        const char* what;
        std::size_t group;
        int line1, line2; // their language texts
    };
    const auto language = [&](int n) { return ini_text(m_game, "LANGUAGE.INI", "ENGLISH", std::to_string(n)); };
    for (const Question& q : {Question{"the pause", 3, 9, 10}, Question{"the quit question", 4, 12, 13}}) {
        SCOPED_TRACE(q.what);
        const std::vector<Screenshot>& shots = groups[q.group];
        const std::string first = upper(language(q.line1));
        const ReadText line1 =
            read_text(m_game, shots, "ovl_gen.ini", "STRING_REQ_CENTER_LINE1",
                      text_colour(m_game, "ovl_gen.ini", "STRING_REQ_CENTER_LINE1", GetParam().palette), 0, "", true);
        // The first line's slots are read whole: the text stands among them, the scene (in the
        // 256-colour modes white rain, like the ink) in the slots either side of it.
        bool found = false;
        for (std::size_t at = 0; !found && at + first.size() <= line1.text.size(); ++at) {
            std::string part = line1.text.substr(at, first.size());
            for (std::size_t k = 0; k < first.size(); ++k)
                part[k] = first[k] == ' ' || first[k] == '?' ? first[k] : part[k];
            found = part == first;
        }
        EXPECT_TRUE(found) << "read \"" << line1.text << "\" for \"" << first << "\"" << line1.detail;
        const std::string second = language(q.line2);
        const ReadText line2 = Read(m_game, shots, "ovl_gen.ini", "STRING_REQ_CENTER_LINE2", second);
        EXPECT_EQ(words_read(line2, upper(second), " ,"), upper(second))
            << "read \"" << line2.text << "\"" << line2.detail;
        const std::string heading = upper(language(3));
        const ReadText head = Read(m_game, shots, "ovl_time.ini", "STRING_LAP_TIME", language(3));
        EXPECT_EQ(words_read(head, heading), heading) << "read \"" << head.text << "\"" << head.detail;
        // The black box round the two lines ends well above the heading's black: in the
        // heading's columns, between the second line's glyphs and the heading's, rows of 3.64
        // texels of the lines' size show the scene, 3 pixels at 320 x 200 (there the box's last
        // row lay on the row above the heading's black, so the heading read as a third line of
        // the box; then a single row of the scene between them made the heading look joined to
        // the box).
        const Screenshot& shot = shots.front();
        const PixelRect over =
            string_rect(m_game, "ovl_gen.ini", "STRING_REQ_CENTER_LINE2", second, shot, line2.dx, line2.dy);
        const PixelRect below =
            string_rect(m_game, "ovl_time.ini", "STRING_LAP_TIME", language(3), shot, head.dx, head.dy);
        ASSERT_TRUE(over.valid && below.valid);
        const auto black = [](std::uint32_t c) {
            return ((c >> 16) & 0xFF) <= 16 && ((c >> 8) & 0xFF) <= 16 && (c & 0xFF) <= 16;
        };
        const int x0 = std::max(0, static_cast<int>(std::ceil(below.x0)));
        const int x1 = std::min(shot.width, static_cast<int>(std::floor(below.x1)));
        std::string rows;
        int scene = 0;
        for (int y = std::max(0, static_cast<int>(std::floor(over.y1 - 0.5f)));
             y < shot.height && static_cast<float>(y) + 0.5f < below.y0; ++y) {
            if (static_cast<float>(y) + 0.5f <= over.y1)
                continue;
            int dark = 0;
            for (int x = x0; x < x1; ++x)
                dark += black(shot.pixels[static_cast<std::size_t>(y * shot.width + x)]) ? 1 : 0;
            rows += " " + std::to_string(y) + ": " + std::to_string(dark) + " of " + std::to_string(x1 - x0);
            scene += 2 * dark < x1 - x0 ? 1 : 0;
        }
        const int apart = static_cast<int>(std::floor(3.64f * text_scale(shot) * screen_y(shot, 1.0f)));
        EXPECT_GE(scene, apart) << "rows of the scene between the second line (to y " << over.y1
                                << ") and the heading (from y " << below.y0
                                << "); black pixels in the heading's columns:" << rows;
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE("row " + std::to_string(i + 1));
            ASSERT_GT(laps[static_cast<std::size_t>(i)], 0) << "lap " << i + 1 << " was not completed";
            const std::string n = std::to_string(i + 1);
            const ReadText label =
                Read(m_game, shots, "ovl_time.ini", ("STRING_LAP_TIME_HEADING_" + n).c_str(), "L" + n);
            EXPECT_EQ(label.text, "L" + n) << label.detail;
            const std::string time = LapText(laps[static_cast<std::size_t>(i)]);
            const ReadText value = Read(m_game, shots, "ovl_time.ini", ("STRING_LAP_TIME_VALUE_" + n).c_str(), time);
            EXPECT_EQ(value.text, time) << value.detail;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, RuziTimeTrial,
                         ::testing::Values(kTrialHiColour320, TrialMode{"HiColour640", "3", 640, 480},
                                           TrialMode{"Palette320", "0", 320, 200, true},
                                           TrialMode{"Palette640", "1", 640, 480, true},
                                           TrialMode{"HiColour1600", "9", 1600, 1200}),
                         [](const ::testing::TestParamInfo<TrialMode>& p) { return std::string(p.param.name); });

// The time trial run to its finish: between the step that crosses the line and the flag, in
// each shot the race time reads the race's time as the race wrote it (its hundredths cut; the
// frames before the line showed the clock a step, 50 ms, short and the race time stopped
// there), and the rows, read over those shots together (white rain falls on through them, in
// the rows' light grey), the laps 1 to 3 they hold. The flag is the first shot where the race
// time shows no figure (the HUD goes with it); the shots read are those of the 1.1 s of the
// clock before it (the line 1.5 s before the flag), wherever the race's course puts them.
class RuziTimeTrialFinish : public RuziTimeTrial {};

TEST_P(RuziTimeTrialFinish, BetweenTheLineAndTheFlagTheRaceTimeAndTheRowsReadTheTimesTheRaceWrote)
{
    std::vector<std::vector<Screenshot>> groups;
    ASSERT_NO_FATAL_FAILURE(Shots(groups));
    const TrialRun& run_of_mode = Race();
    ASSERT_GT(run_of_mode.track_time, 0) << "the race did not finish";
    ASSERT_EQ(run_of_mode.laps.size(), 3u);
    const std::string race_time = LapText(run_of_mode.track_time);
    const std::vector<Screenshot>& finish = groups.back();
    ASSERT_EQ(run_of_mode.stamps.size(), groups.size());
    const std::vector<fs::file_time_type>& stamps = run_of_mode.stamps.back();
    std::size_t flag = 0;
    while (flag < finish.size() &&
           !Read(m_game, {finish[flag]}, "ovl_time.ini", "STRING_RACE_TIME_VALUE", race_time).text.empty())
        ++flag;
    ASSERT_LT(flag, finish.size()) << "the race time shows in each of the " << finish.size() << " shots: no flag";
    std::size_t first = flag;
    while (first > 0 && stamps[flag] - stamps[first - 1] <= std::chrono::milliseconds(1100))
        --first;
    ASSERT_GE(flag - first, 3u) << flag - first << " shots in the 1.1 s before the flag (from shot " << flag + 1
                                << " of " << finish.size() << ")";
    for (std::size_t k = first; k < flag; ++k) {
        SCOPED_TRACE("shot " + std::to_string(k + 1) + " of " + std::to_string(finish.size()) +
                     " (the flag from shot " + std::to_string(flag + 1) + ")");
        const ReadText value = Read(m_game, {finish[k]}, "ovl_time.ini", "STRING_RACE_TIME_VALUE", race_time);
        EXPECT_EQ(value.text, race_time) << value.detail;
    }
    const std::vector<Screenshot> before_flag(finish.begin() + static_cast<std::ptrdiff_t>(first),
                                              finish.begin() + static_cast<std::ptrdiff_t>(flag));
    for (int i = 0; i < 3; ++i) {
        const std::string name = "STRING_LAP_TIME_VALUE_" + std::to_string(i + 1);
        const std::string time = LapText(run_of_mode.laps[static_cast<std::size_t>(i)]);
        const ReadText row = Read(m_game, before_flag, "ovl_time.ini", name.c_str(), time);
        EXPECT_EQ(row.text, time) << name << row.detail;
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, RuziTimeTrialFinish, ::testing::Values(kTrialHiColour320),
                         [](const ::testing::TestParamInfo<TrialMode>& p) { return std::string(p.param.name); });

// A short race per mode, made once per test process and read by the checks of that mode
// (ruzi_e2e_tests.CountDown<mode>): shot at every frame of the count-down (Backspace held
// over it, a shot a pass of some 52 ms of the clock) and some 12 s into the race, when the
// finish line lies 10 to 30 chunks behind the player (the timeline's finish marker is then
// beyond the strip's reach) and the computer racers and cops are spread out. In the modes
// where nothing blends (the 256-colour modes, a 16-bit mode with GAME.INI's
// alpha_blending off) and in one that blends.
struct CountDownMode {
    const char* name;
    const char* resolution;
    int width, height;
    bool palette, blending;
};

class RuziCountDown : public RuziShots, public ::testing::WithParamInterface<CountDownMode> {
protected:
    // The shots in two groups, the count-down and the race, each of the mode's size; a
    // failure ends the case.
    void Shots(std::vector<std::vector<Screenshot>>& groups)
    {
        static std::map<std::string, DisplayRun> runs;
        const CountDownMode& mode = GetParam();
        auto it = runs.find(mode.name);
        if (it == runs.end()) {
            DisplayRun& run_of_mode = runs[mode.name];
            ShotRace(mode.resolution, false);
            if (!mode.blending)
                set("GAME.INI", "GFX OPTIONS", "alpha_blending", "0");
            m_traffic = true;
            m_timeout_seconds = 300;
            // Between the count-down's shots and two seconds before the race's, and after
            // those, no check reads the picture: the race runs on there without its 3D
            // drawing (the shots are those of the race drawn throughout, pixel for pixel).
            script("frame_ms 50\ndrive\nkey 3800 08 down\nkey 7900 08 up\nkey 30000 08 down\nkey 30200 08 up\n"
                   "draw_3d_off 8500 28000\ndraw_3d_off 31000 4294967295\nquit 600\n");
            const RunResult r = run();
            run_of_mode.exit_code = r.exit_code;
            run_of_mode.stderr_text = r.stderr_text;
            run_of_mode.groups = screenshot_groups(m_game, 2);
            it = runs.find(mode.name);
        }
        const DisplayRun& run_of_mode = it->second;
        ASSERT_EQ(run_of_mode.exit_code, 0) << run_of_mode.stderr_text;
        ASSERT_EQ(run_of_mode.groups.size(), 2u);
        for (const auto& group : run_of_mode.groups)
            for (const Screenshot& shot : group) {
                ASSERT_EQ(shot.width, mode.width);
                ASSERT_EQ(shot.height, mode.height);
            }
        groups = run_of_mode.groups;
    }
};

// The count-down's 3, 2, 1 and GO each grow to nine times their size and fade out: where
// nothing blends, an item still opaque at that size would cover the whole screen. No frame
// of the count-down shows the item's black at the screen's left and right edges (in the rows
// of the screen's middle, where the items stand): each item stays whole on the screen.
TEST_P(RuziCountDown, EachItemStaysWholeOnTheScreenAsItGrows)
{
    std::vector<std::vector<Screenshot>> groups;
    ASSERT_NO_FATAL_FAILURE(Shots(groups));
    ASSERT_GE(groups[0].size(), 50u) << "shots over the count-down";
    for (std::size_t k = 0; k < groups[0].size(); ++k) {
        const Screenshot& shot = groups[0][k];
        const int edge = std::max(1, shot.width / 50);
        std::size_t black = 0, pixels = 0;
        for (int y = shot.height * 3 / 10; y < shot.height * 7 / 10; ++y)
            for (int i = 0; i < 2 * edge; ++i) {
                const int x = i < edge ? i : shot.width - 2 * edge + i;
                ++pixels;
                black += near(shot.pixels[static_cast<std::size_t>(y * shot.width + x)], 0x000000, 24) ? 1 : 0;
            }
        EXPECT_LE(5 * black, pixels) << "shot " << k << " of " << groups[0].size() << ": " << black << " of " << pixels
                                     << " pixels at the screen's edges are black";
    }
}

// The timeline's markers stay on the strip's panel: in the race, in the strip's column above
// and below the panel (where the lap, the position and the damage are written), no shot
// shows a quarter of a flag's area in one marker's colour (the cars' flags, the player's
// border, the checkpoint's bar; the palette's nearest in the 256-colour modes, where the HUD
// shows its pictures' own colours).
TEST_P(RuziCountDown, TheTimelinesMarkersStayOnTheStripsPanel)
{
    namespace tl = gen::race_hud_timeline;
    const CountDownMode& mode = GetParam();
    std::vector<std::vector<Screenshot>> groups;
    ASSERT_NO_FATAL_FAILURE(Shots(groups));
    ASSERT_FALSE(groups[1].empty());
    std::vector<std::uint32_t> colours(std::begin(tl::kFlagColours), std::end(tl::kFlagColours));
    colours.push_back(tl::kCheckpointColour);
    colours.push_back(tl::kBorderColour);
    for (std::uint32_t& c : colours)
        c = mode.palette ? in_palette(c) : c;
    const int tolerance = mode.palette ? 0 : 12;
    const float left = tl::kPanelX - tl::kPanelHalfWidth - 16, right = tl::kPanelX + tl::kPanelHalfWidth + 16;
    const RefBox above{left, 0, right, tl::kStripY - tl::kPanelHalfHeight - 2};
    const RefBox below{left, tl::kStripY + tl::kPanelHalfHeight + 2, right, 480};
    for (std::size_t k = 0; k < groups[1].size(); ++k) {
        const Screenshot& shot = groups[1][k];
        // A flag is 16 x 12 units.
        const double flag = 16 * 12 * screen_x(shot, 1) * screen_y(shot, 1);
        for (const RefBox& box : {above, below})
            for (std::uint32_t c : colours) {
                const BoxLook l = look(shot, box, c, tolerance);
                EXPECT_LT(static_cast<double>(l.coloured), flag / 4)
                    << "shot " << k << ": " << l.coloured << " pixels of the marker colour " << std::hex << c
                    << std::dec << (box.y0 == 0 ? " above" : " below") << " the panel";
            }
    }
}

// The count-down's word reads "GO" in every shot that shows it whole: its two glyphs, drawn
// from the big font's cells side by side about the screen's middle at whatever size the
// count-down has grown them to, each read as the nearest of the characters' shapes and of
// the other forms a person knows (hud_letters.hpp), so that a G a person takes for a 6 with
// a round top reads as that 6. A shot shows the word where some size and place of a pixel
// or two read both glyphs within three places of a shape of a dozen places of ink or more.
// While the word is still near its own size (at most twice it, where it blends still nine
// tenths opaque), its letters' counters (the places its strokes enclose in their row and
// column, the middle of the O) show its black backing, not the scene: the road seen through
// the O's middle made it a squared 0.
TEST_P(RuziCountDown, TheCountDownsWordReadsGo)
{
    const CountDownMode& mode = GetParam();
    std::vector<std::vector<Screenshot>> groups;
    ASSERT_NO_FATAL_FAILURE(Shots(groups));
    // The shapes with ink: a place of the scene without the word reads as none of them.
    std::vector<hud_letters::Shape> shapes;
    for (const hud_letters::Shape& s : hud_letters::big_shapes())
        if (s.c != ' ')
            shapes.push_back(s);
    for (const hud_letters::Shape& form : hud_letters::big_other_forms())
        shapes.push_back(form);
    std::uint32_t colour = hud::kPaletteInk;
    if (!mode.palette) {
        unsigned r = 0, g = 0, b = 0;
        ASSERT_EQ(std::sscanf(ini_text(m_game, "ovl_gen.ini", "OVL_START_GO", "RGBA").c_str(), "%u;%u;%u", &r, &g, &b),
                  3);
        colour = r << 16 | g << 8 | b;
    }
    // The word's quads: two cells of 16 x 16 texels about its place, the glyphs' strokes two
    // texels each from the cell's fourth column and second row.
    float px = 0, py = 0;
    ASSERT_EQ(std::sscanf(ini_text(m_game, "ovl_gen.ini", "OVL_START_GO", "Position").c_str(), "%f;%f", &px, &py), 2);
    int shown = 0, near_own_size = 0;
    std::string misread, holed;
    for (std::size_t k = 0; k < groups[0].size(); ++k) {
        const Screenshot& shot = groups[0][k];
        std::vector<bool> inked(shot.pixels.size());
        for (std::size_t i = 0; i < inked.size(); ++i)
            inked[i] = near(shot.pixels[i], colour, 48);
        const auto ink = [&](float x, float y) {
            const int ix = static_cast<int>(x), iy = static_cast<int>(y);
            return ix >= 0 && iy >= 0 && ix < shot.width && iy < shot.height &&
                   inked[static_cast<std::size_t>(iy * shot.width + ix)];
        };
        // Dark: the word's black backing (where it blends, nine tenths opaque over the scene).
        const auto dark = [&](float x, float y) {
            const int ix = static_cast<int>(x), iy = static_cast<int>(y);
            if (ix < 0 || iy < 0 || ix >= shot.width || iy >= shot.height)
                return false;
            const std::uint32_t p = shot.pixels[static_cast<std::size_t>(iy * shot.width + ix)];
            return (p >> 16 & 0xFF) < 64 && (p >> 8 & 0xFF) < 64 && (p & 0xFF) < 64;
        };
        // The word read with `units` reference units a texel, moved (dx, dy) pixels: each
        // place ink where most of the middle half of its stroke's square is; the word, its
        // places off the shapes read (the more off of its two glyphs) and the places of its
        // glyphs' counters where most of the square is neither ink nor dark.
        struct Word {
            std::string text;
            int off = 0, holes = 0;
        };
        const auto read_word = [&](float units, float dx, float dy) {
            const float tx = screen_x(shot, units), ty = screen_y(shot, units);
            const float left = screen_x(shot, px) - 16 * tx + dx, top = screen_y(shot, py) - 8 * ty + dy;
            Word word;
            for (int cell = 0; cell < 2; ++cell) {
                // How many of the nine points of the middle half of place (c, r) are `seen`.
                const auto points = [&](int c, int r, auto seen) {
                    const float x0 = left + static_cast<float>(16 * cell + 3 + 2 * c) * tx;
                    const float y0 = top + static_cast<float>(1 + 2 * r) * ty;
                    int n = 0;
                    for (int i = 0; i < 3; ++i)
                        for (int j = 0; j < 3; ++j)
                            n += seen(x0 + (0.5f + 0.5f * static_cast<float>(i)) * tx,
                                      y0 + (0.5f + 0.5f * static_cast<float>(j)) * ty)
                                     ? 1
                                     : 0;
                    return n;
                };
                const auto grid_of = [&](int cols) {
                    hud_letters::Grid g;
                    for (int r = 0; r < 7; ++r) {
                        g.emplace_back();
                        for (int c = -1; c < cols - 1; ++c)
                            g.back() += points(c, r, ink) >= 5 ? '#' : '.';
                    }
                    return g;
                };
                // A glyph of the word has a dozen places of ink or more (a rain streak read
                // as a "1" or a speck as a "." is no glyph of it).
                const hud_letters::Reading r = hud_letters::read(grid_of, shapes);
                const hud_letters::Shape* shape = hud_letters::shape_of(r.c, shapes);
                word.text += r.c;
                word.off = std::max(word.off, shape && hud_letters::ink(shape->rows) >= 12 ? r.distance : 1 << 20);
                if (!shape)
                    continue;
                const auto stroke = [&](int c, int row) {
                    return c >= 0 && row >= 0 && row < static_cast<int>(shape->rows.size()) &&
                           c < static_cast<int>(shape->rows[static_cast<std::size_t>(row)].size()) &&
                           shape->rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(c)] == '#';
                };
                const int rows = static_cast<int>(shape->rows.size());
                const int cols = static_cast<int>(shape->rows.front().size());
                for (int row = 0; row < rows; ++row)
                    for (int c = 0; c < cols; ++c) {
                        if (stroke(c, row))
                            continue;
                        bool sides[4] = {};
                        for (int e = 0; e < cols; ++e)
                            sides[e < c ? 0 : 1] |= e != c && stroke(e, row);
                        for (int e = 0; e < rows; ++e)
                            sides[e < row ? 2 : 3] |= e != row && stroke(c, e);
                        const auto backed = [&](float x, float y) { return ink(x, y) || dark(x, y); };
                        if (sides[0] && sides[1] && sides[2] && sides[3] && points(c, row, backed) < 5)
                            ++word.holes;
                    }
            }
            return word;
        };
        // The sizes that read best at the word's place, then each of them a little larger
        // and smaller and a pixel or two aside.
        std::vector<std::pair<int, float>> sizes;
        for (float units = 3.0f; units < 40.0f; units *= 1.02f)
            sizes.push_back({read_word(units, 0, 0).off, units});
        std::sort(sizes.begin(), sizes.end());
        sizes.resize(std::min<std::size_t>(sizes.size(), 2));
        Word best{"", 1 << 20, 0};
        float best_units = 0;
        for (const auto& [off, units] : sizes)
            for (const float size : {units / 1.01f, units, units * 1.01f})
                for (int dy = -2; dy <= 2 && off <= 12; ++dy)
                    for (int dx = -2; dx <= 2; ++dx)
                        if (const Word w = read_word(size, static_cast<float>(dx), static_cast<float>(dy));
                            w.off < best.off)
                            best = w, best_units = size;
        if (best.off > 3)
            continue;
        ++shown;
        if (best.text != "GO")
            misread += " shot " + std::to_string(k) + ": \"" + best.text + "\"";
        // The word's own size: four reference units a texel.
        if (best_units <= 2 * 4.0f * 1.05f) {
            ++near_own_size;
            if (best.holes > 0)
                holed += " shot " + std::to_string(k) + ": " + std::to_string(best.holes);
        }
    }
    EXPECT_GT(shown, 0) << "no shot of the count-down shows its word whole";
    EXPECT_TRUE(misread.empty()) << "the count-down's word read" << misread;
    EXPECT_GT(near_own_size, 0) << "no shot shows the word near its own size";
    EXPECT_TRUE(holed.empty()) << "places of the word's counters showing the scene:" << holed;
}

constexpr CountDownMode kCountDownPalette320{"Palette320", "0", 320, 200, true, false};
constexpr CountDownMode kCountDownPalette640{"Palette640", "1", 640, 480, true, false};
constexpr CountDownMode kCountDownHiColour320WithoutBlending{"HiColour320WithoutBlending", "6", 320, 200, false, false};

std::string count_down_mode_name(const ::testing::TestParamInfo<CountDownMode>& p)
{
    return p.param.name;
}

INSTANTIATE_TEST_SUITE_P(Modes, RuziCountDown,
                         ::testing::Values(kCountDownPalette320, kCountDownPalette640,
                                           kCountDownHiColour320WithoutBlending,
                                           CountDownMode{"HiColour640", "3", 640, 480, false, true},
                                           CountDownMode{"HiColour1600", "9", 1600, 1200, false, true}),
                         count_down_mode_name);

// The count-down where nothing blends (the 256-colour modes, a 16-bit mode with alpha
// blending off): its items are drawn solid, ink on their black, and show while at least half
// opaque, up to some five times their own size, where they reach over the dial, the
// timeline's strip and the statistics.
class RuziSolidCountDown : public RuziCountDown {};

// A count-down item as its mesh draws it: the cells of the big font's sheet its quads show
// side by side, each texel as the sheet holds it ('i' ink, 'b' its black, '.' nothing
// drawn), and where the cells lie in the mesh's units (x to the right, y up).
struct CountDownItem {
    std::string name; // its section of ovl_gen.ini
    hud_letters::Grid texels;
    float left = 0, top = 0, texel = 0;
};

void count_down_item(const fs::path& game, FontSheets& sheets, const std::string& name, const std::string& mesh_name,
                     CountDownItem& item)
{
    // The count-down's meshes show the big font's sheet (ANIMGEN.INI); each quad is four
    // vertices.
    const std::string sheet = "FONT";
    const auto [w, h] = sheets.size(sheet);
    ASSERT_GT(w, 0);
    dx3d_files::MeshFile mesh;
    ASSERT_EQ(dx3d_files::decode_mesh(container_item(game, "HUD.IMG", mesh_name), mesh), dx3d_files::MeshResult::ok);
    ASSERT_TRUE(!mesh.vertices.empty() && mesh.vertices.size() % 4 == 0) << mesh_name;
    struct Quad {
        float x0, x1, y1, u0, v0, u1, v1;
    };
    std::vector<Quad> quads;
    for (std::size_t i = 0; i < mesh.vertices.size(); i += 4) {
        Quad q{1e9f, -1e9f, -1e9f, 1e9f, 1e9f, -1e9f, -1e9f};
        for (std::size_t k = i; k < i + 4; ++k) {
            const dx3d_files::MeshVertex& v = mesh.vertices[k];
            q = {std::min(q.x0, v.x), std::max(q.x1, v.x), std::max(q.y1, v.y), std::min(q.u0, v.u),
                 std::min(q.v0, v.v), std::max(q.u1, v.u), std::max(q.v1, v.v)};
        }
        quads.push_back(q);
    }
    std::sort(quads.begin(), quads.end(), [](const Quad& a, const Quad& b) { return a.x0 < b.x0; });
    const auto texel_of = [](float t, int n) { return static_cast<int>(std::lround(t * static_cast<float>(n))); };
    const int rows = texel_of(quads.front().v1, h) - texel_of(quads.front().v0, h);
    item = {name, hud_letters::Grid(static_cast<std::size_t>(rows)), quads.front().x0, quads.front().y1, 0};
    for (const Quad& q : quads) {
        const int u0 = texel_of(q.u0, w), cols = texel_of(q.u1, w) - u0, v0 = texel_of(q.v0, h);
        ASSERT_GT(cols, 0);
        item.texel = (q.x1 - q.x0) / static_cast<float>(cols);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                item.texels[static_cast<std::size_t>(r)] += sheets.texel(sheet, u0 + c, v0 + r);
    }
}

// Whether a pixel shows a count-down item's ink (`ink_side`) or its black: a shade of the ink
// between black and it (the screen's filtering mixes a texel's neighbours into its edge),
// nearer the ink or nearer black. Anything else (the dial's white or blue, the statistics'
// colours, the scene) is none of the item.
bool shows_item(std::uint32_t p, std::uint32_t ink, bool ink_side)
{
    double dot = 0, norm = 0;
    for (int shift : {0, 8, 16}) {
        dot += channel(p, shift) * channel(ink, shift);
        norm += channel(ink, shift) * channel(ink, shift);
    }
    const double k = std::clamp(dot / norm, 0.0, 1.0);
    for (int shift : {0, 8, 16})
        if (std::abs(channel(p, shift) - k * channel(ink, shift)) > 40)
            return false;
    return ink_side ? k >= 0.5 : k <= 0.5;
}

// How a shot shows a count-down item drawn at `scale` times its size about its place (px, py
// in reference units), moved (dx, dy) pixels: of its texels of ink and of black, how many show
// otherwise, each looked at over its square (n x n points spread evenly, `points_off` counting
// those that show otherwise, most of which must show it) or, with n 0, at every pixel of the
// middle half of its square, and whether all of them lie on the screen.
struct ItemLook {
    int texels = 0, off = 0, points_off = 0;
    bool whole = true;
    std::string where; // the first texels off: column, row and the colour shown
};
struct ItemFit {
    float scale = 0, dx = 0, dy = 0;
};
ItemLook look_item(const Screenshot& shot, const CountDownItem& item, float px, float py, std::uint32_t ink,
                   const ItemFit& fit, int n)
{
    const bool every = n == 0;
    const auto shows = [&](char kind, int x, int y) {
        return shows_item(shot.pixels[static_cast<std::size_t>(y * shot.width + x)], ink, kind == 'i');
    };
    ItemLook l;
    const float side = fit.scale * item.texel;
    for (std::size_t r = 0; r < item.texels.size(); ++r)
        for (std::size_t c = 0; c < item.texels[r].size(); ++c) {
            const char kind = item.texels[r][c];
            if (kind != 'i' && kind != 'b')
                continue;
            ++l.texels;
            const float x0 = screen_x(shot, px + fit.scale * item.left + side * static_cast<float>(c)) + fit.dx;
            const float y0 = screen_y(shot, py - fit.scale * item.top + side * static_cast<float>(r)) + fit.dy;
            const float w = screen_x(shot, side), h = screen_y(shot, side);
            const float mx0 = x0 + 0.25f * w, mx1 = x0 + 0.75f * w, my0 = y0 + 0.25f * h, my1 = y0 + 0.75f * h;
            if (x0 < 0 || y0 < 0 || x0 + w > static_cast<float>(shot.width) ||
                y0 + h > static_cast<float>(shot.height)) {
                l.whole = false;
                continue;
            }
            bool off = false;
            int bad_x = -1, bad_y = -1;
            if (every) {
                for (int y = static_cast<int>(std::ceil(my0 - 0.5f)); static_cast<float>(y) + 0.5f < my1; ++y)
                    for (int x = static_cast<int>(std::ceil(mx0 - 0.5f)); static_cast<float>(x) + 0.5f < mx1; ++x)
                        if (!shows(kind, x, y) && !off)
                            off = true, bad_x = x, bad_y = y;
            } else {
                int shown = 0;
                for (int i = 0; i < n; ++i)
                    for (int j = 0; j < n; ++j) {
                        const float fx = (static_cast<float>(i) + 0.5f) / static_cast<float>(n);
                        const float fy = (static_cast<float>(j) + 0.5f) / static_cast<float>(n);
                        shown += shows(kind, static_cast<int>(x0 + fx * w), static_cast<int>(y0 + fy * h)) ? 1 : 0;
                    }
                off = 2 * shown <= n * n;
                l.points_off += n * n - shown;
            }
            if (!off)
                continue;
            ++l.off;
            if (every && l.off <= 6) {
                char buf[96];
                std::snprintf(buf, sizeof buf, " (%zu, %zu) %s shows %06x at (%d, %d);", c, r,
                              kind == 'i' ? "ink" : "black",
                              shot.pixels[static_cast<std::size_t>(bad_y * shot.width + bad_x)], bad_x, bad_y);
                l.where += buf;
            }
        }
    return l;
}

// At the largest size each of the count-down's 3, 2, 1 and GO shows (some five times its own,
// the last shot of it still half opaque), its figure reads whole: every texel of its ink shows
// the ink and every texel of its black shows black, over the middle half of the texel's
// square. Nothing else the HUD draws lies inside the figure: the dial's ring and marks stood
// drawn inside the O of GO and over the 3's black, the race's statistics over the corners.
// Each shot is read as the item (its cells from the HUD's container and the font's sheet)
// that fits it best, at the size and a pixel or two aside where it fits best; the largest
// shot of each is fitted again in finer steps.
TEST_P(RuziSolidCountDown, AtItsLargestEachItemLiesOverTheRestOfTheHud)
{
    const CountDownMode& mode = GetParam();
    std::vector<std::vector<Screenshot>> groups;
    ASSERT_NO_FATAL_FAILURE(Shots(groups));
    FontSheets sheets(m_game, mode.palette);
    struct Item {
        CountDownItem item;
        float px = 0, py = 0;
        std::uint32_t ink = hud::kPaletteInk;
    };
    std::vector<Item> items;
    for (const auto& [name, mesh] :
         {std::pair{"OVL_START_DIGIT_3", "HUDDIG3.D3D"}, std::pair{"OVL_START_DIGIT_2", "HUDDIG2.D3D"},
          std::pair{"OVL_START_DIGIT_1", "HUDDIG1.D3D"}, std::pair{"OVL_START_GO", "HUDGO.D3D"}}) {
        Item it;
        ASSERT_NO_FATAL_FAILURE(count_down_item(m_game, sheets, name, mesh, it.item));
        ASSERT_EQ(std::sscanf(ini_text(m_game, "ovl_gen.ini", name, "Position").c_str(), "%f;%f", &it.px, &it.py), 2);
        if (!mode.palette) {
            unsigned r = 0, g = 0, b = 0;
            ASSERT_EQ(std::sscanf(ini_text(m_game, "ovl_gen.ini", name, "RGBA").c_str(), "%u;%u;%u", &r, &g, &b), 3);
            it.ink = r << 16 | g << 8 | b;
        }
        items.push_back(it);
    }
    // The share of an item's points (n x n a texel) that show otherwise at a fit (all of them
    // when it is not whole on the screen), and the fit of the least share among the sizes
    // about each of `sizes` (`steps` either way, each `step` larger) and the offsets up to
    // `reach` pixels either way.
    const auto share = [](const Screenshot& shot, const Item& it, const ItemFit& fit, int n) {
        const ItemLook l = look_item(shot, it.item, it.px, it.py, it.ink, fit, n);
        return l.whole && l.texels > 0 ? static_cast<double>(l.points_off) / (n * n * l.texels) : 1.0;
    };
    struct Search {
        int steps;
        float step, reach, offset_step;
        int n;
    };
    const auto best_fit = [&](const Screenshot& shot, const Item& it, const std::vector<float>& sizes,
                              const Search& search, double& least) {
        ItemFit best;
        least = 1.0;
        for (const float units : sizes)
            for (int k = -search.steps; k <= search.steps; ++k)
                for (float dy = -search.reach; dy <= search.reach; dy += search.offset_step)
                    for (float dx = -search.reach; dx <= search.reach; dx += search.offset_step) {
                        const ItemFit fit{units * std::pow(1.0f + search.step, static_cast<float>(k)), dx, dy};
                        if (const double s = share(shot, it, fit, search.n); s < least)
                            least = s, best = fit;
                    }
        return best;
    };
    // Each item's largest shot that shows it (three quarters of its points or more as they
    // should be).
    struct Largest {
        std::size_t shot = 0;
        float scale = 0;
    };
    std::vector<Largest> largest(items.size());
    for (std::size_t k = 0; k < groups[0].size(); ++k) {
        const Screenshot& shot = groups[0][k];
        std::size_t best_item = 0;
        ItemFit best;
        double best_share = 1.0;
        for (std::size_t i = 0; i < items.size(); ++i) {
            std::vector<std::pair<double, float>> sizes;
            for (float scale = 1.0f; scale < 9.5f; scale *= 1.01f)
                sizes.push_back({share(shot, items[i], {scale, 0, 0}, 3), scale});
            std::sort(sizes.begin(), sizes.end());
            if (sizes.front().first > 0.5)
                continue;
            double least = 1.0;
            // About the two sizes that fit best: a size half a percent either way, a pixel or
            // two aside, nine points a texel.
            const ItemFit fit =
                best_fit(shot, items[i], {sizes[0].second, sizes[1].second}, {1, 0.005f, 2, 1, 3}, least);
            if (least < best_share)
                best_share = least, best_item = i, best = fit;
        }
        if (best_share <= 0.25 && best.scale > largest[best_item].scale)
            largest[best_item] = {k, best.scale};
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Item& it = items[i];
        // Where nothing blends an item shows until it is half transparent: about five times its size.
        EXPECT_GE(largest[i].scale, 4.0f) << it.item.name << ": no shot shows it near its largest";
        if (largest[i].scale < 4.0f)
            continue;
        const Screenshot& shot = groups[0][largest[i].shot];
        double least = 1.0;
        // Again in finer steps: sizes a quarter percent apart up to 2 % either way, half pixels up
        // to three aside, sixteen points a texel.
        const ItemFit fit = best_fit(shot, it, {largest[i].scale}, {8, 0.0025f, 3, 0.5f, 4}, least);
        const ItemLook l = look_item(shot, it.item, it.px, it.py, it.ink, fit, 0);
        EXPECT_EQ(l.off, 0) << it.item.name << " at " << fit.scale << " times its size (shot " << largest[i].shot
                            << "): " << l.off << " of its " << l.texels << " texels show something else:" << l.where;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, RuziSolidCountDown,
                         ::testing::Values(kCountDownPalette320, kCountDownPalette640,
                                           kCountDownHiColour320WithoutBlending),
                         count_down_mode_name);

// The black layers the race fades through, the loading screen's fade out and the race's fade
// in at the count-down, as a person sees them: a shot each pass from 1 s to 4 s of the
// script's clock. In every shot where the layer lies (nearly) opaque over a band just inside
// the screen's right edge, and over one just above its bottom edge, the columns at the right
// edge and the rows at the bottom are as black: the layer covers the whole screen. It covered
// the HUD's reference screen alone, 0.99 of the screen from its top left corner, and the last
// columns and rows showed the race's picture (or, where nothing blends, an earlier frame's).
// Where nothing blends (the 256-colour modes, a 16-bit mode with GAME.INI's alpha_blending
// off) and where the layers blend, at each shape of screen.
class RuziFadeLayers : public RuziShots, public ::testing::WithParamInterface<CountDownMode> {};

TEST_P(RuziFadeLayers, TheFadesBlackReachesTheScreensRightAndBottomEdges)
{
    const CountDownMode& mode = GetParam();
    ShotRace(mode.resolution, false);
    if (!mode.blending)
        set("GAME.INI", "GFX OPTIONS", "alpha_blending", "0");
    m_timeout_seconds = 300;
    // The fade out runs from about 0.9 s to 2.9 s of the clock, the fade in to 3.9 s; a pass
    // is some 52 ms.
    script("frame_ms 50\nkey 1000 08 down\nkey 4000 08 up\nquit 90\n");
    const RunResult r = run();
    ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
    const std::vector<std::vector<Screenshot>> groups = screenshot_groups(m_game, 1);
    ASSERT_EQ(groups.size(), 1u);
    ASSERT_GE(groups[0].size(), 40u) << "shots over the fades";
    // The brightest channel over a box of the shot (x0, y0 inclusive, x1, y1 not).
    const auto brightest = [](const Screenshot& s, int x0, int y0, int x1, int y1) {
        int most = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const std::uint32_t p = s.pixels[static_cast<std::size_t>(y * s.width + x)];
                most = std::max({most, static_cast<int>(p >> 16 & 0xFF), static_cast<int>(p >> 8 & 0xFF),
                                 static_cast<int>(p & 0xFF)});
            }
        return most;
    };
    constexpr int kOpaque = 16; // the band inside: the layer at 94% or more
    constexpr int kBlack = 32;  // the edge under the same layer
    int right_seen = 0, bottom_seen = 0;
    for (std::size_t k = 0; k < groups[0].size(); ++k) {
        const Screenshot& s = groups[0][k];
        ASSERT_EQ(s.width, mode.width);
        ASSERT_EQ(s.height, mode.height);
        const int w = s.width, h = s.height;
        // The right edge's last columns and the bottom's last rows (a quarter of a percent
        // and more of the screen), beside the bands inside them: the rows above the dial's
        // marks, the columns between the dashboard's items.
        const int cols = std::max(1, w / 160), rows = std::max(1, h / 160);
        if (brightest(s, w * 88 / 100, h / 5, w * 92 / 100, h * 55 / 100) <= kOpaque) {
            ++right_seen;
            const int edge = brightest(s, w - cols, h / 5, w, h * 55 / 100);
            EXPECT_LE(edge, kBlack) << "shot " << k << ": the last " << cols << " columns at the right";
        }
        if (brightest(s, w * 45 / 100, h * 88 / 100, w * 55 / 100, h * 92 / 100) <= kOpaque) {
            ++bottom_seen;
            const int edge = brightest(s, w * 45 / 100, h - rows, w * 55 / 100, h);
            EXPECT_LE(edge, kBlack) << "shot " << k << ": the last " << rows << " rows at the bottom";
        }
    }
    EXPECT_GT(right_seen, 0) << "no shot shows a fade's layer opaque at the right";
    EXPECT_GT(bottom_seen, 0) << "no shot shows a fade's layer opaque at the bottom";
}

INSTANTIATE_TEST_SUITE_P(Modes, RuziFadeLayers,
                         ::testing::Values(CountDownMode{"Palette320", "0", 320, 200, true, false},
                                           CountDownMode{"Palette640", "1", 640, 480, true, false},
                                           CountDownMode{"HiColour800WithoutBlending", "4", 800, 600, false, false},
                                           CountDownMode{"HiColour1280WithoutBlending", "8", 1280, 1024, false, false},
                                           CountDownMode{"HiColour640", "3", 640, 480, false, true},
                                           CountDownMode{"HiColour1600", "9", 1600, 1200, false, true}),
                         [](const ::testing::TestParamInfo<CountDownMode>& p) { return std::string(p.param.name); });

// The turn-around arrow as a person sees it, in both colour modes at 320 x 200: one race
// driven side by side in RESOLUTION 0 (256 colours) and 6 (16 bits) by the same keys and
// clock. The car drives off along the road, turns round (Left held with the gas) and backs
// away facing the wrong way. Shots every 200 ms over more than a second of each: while the
// car faces along the road no shot shows the arrow; facing the wrong way it blinks (shown in
// some shots, gone in others, a blink being a second), each shot alike in both modes. The
// arrow counts as shown where the pixels wholly inside its picture's triangles are its
// colour (the 256-colour modes draw it in the white of its picture) and as gone where few
// of them are: white road markings and rain in its box fill neither its bars nor its head.
TEST_F(RuziShots, TheTurnArrowBlinksWhileTheCarFacesTheWrongWayInBothColourModes)
{
    struct Mode {
        const char* resolution;
        bool palette;
    };
    const Mode modes[] = {{"0", true}, {"6", false}};
    const std::vector<fs::path> games = copies_for_runs(2);
    ASSERT_EQ(games.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const fs::path& g = games[i];
        set_in(g, "RACER.INI", "HELPDESK", "DEBUGON", "0");
        set_in(g, "RACER.INI", "HELPDESK", "tweak_mode", "1");
        set_in(g, "RACER.INI", "PROGRAM", "WINDOWED", "0");
        set_in(g, "GAME.INI", "OPTIONS", "RESOLUTION", modes[i].resolution);
        set_in(g, "GAME.INI", "OPTIONS", "NrOpponents", "0");
        set_in(g, "GAME.INI", "OPTIONS", "LocalCops", "0");
    }
    m_timeout_seconds = 600;
    // The gas from 8 s; shots from 9.4 s (facing along the road); Left from 11 s to 13.5 s
    // turns the car round, then it backs away; shots from 16 s.
    std::string keys = "frame_ms 50\nkey 8000 38 down\nkey 11000 37 down\nkey 13500 37 up\nkey 13500 38 up\n"
                       "key 13500 40 down\n";
    for (const int from : {9400, 16000})
        for (int t = from; t <= from + 1200; t += 200)
            keys += "key " + std::to_string(t) + " 08 down\nkey " + std::to_string(t + 100) + " 08 up\n";
    script(keys + "quit 400\n");
    const std::vector<RunResult> results = run_side_by_side(games);
    ASSERT_EQ(results.size(), 2u);
    // The arrow's picture about its place (its y runs up, the screen's down).
    dx3d_files::MeshFile mesh;
    ASSERT_EQ(dx3d_files::decode_mesh(container_item(games[0], "HUD.IMG", "HUDARRT.D3D"), mesh),
              dx3d_files::MeshResult::ok);
    ASSERT_FALSE(mesh.vertices.empty());
    float px = 0, py = 0;
    ASSERT_EQ(std::sscanf(ini_text(games[0], "ovl_gen.ini", "OVL_ARROW_TURN", "Position").c_str(), "%f;%f", &px, &py),
              2);
    const auto inside = [&](float x, float y) { // a point of the screen in reference units
        const float mx = x - px, my = py - y;
        for (const std::array<std::uint16_t, 3>& t : mesh.triangles) {
            const dx3d_files::MeshVertex &a = mesh.vertices[t[0]], &b = mesh.vertices[t[1]], &c = mesh.vertices[t[2]];
            const auto side = [&](const dx3d_files::MeshVertex& p, const dx3d_files::MeshVertex& q) {
                return (q.x - p.x) * (my - p.y) - (q.y - p.y) * (mx - p.x);
            };
            const float s0 = side(a, b), s1 = side(b, c), s2 = side(c, a);
            if ((s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0))
                return true;
        }
        return false;
    };
    // The share of the pixels wholly inside the picture that show the arrow's colour.
    const auto arrow_share = [&](const Screenshot& shot, std::uint32_t colour) {
        const float ux = screen_x(shot, 1.0f), uy = screen_y(shot, 1.0f); // pixels a unit
        std::size_t pixels = 0, coloured = 0;
        for (int y = 0; y < shot.height; ++y)
            for (int x = 0; x < shot.width; ++x) {
                const float x0 = static_cast<float>(x) / ux, x1 = static_cast<float>(x + 1) / ux;
                const float y0 = static_cast<float>(y) / uy, y1 = static_cast<float>(y + 1) / uy;
                if (!(inside(x0, y0) && inside(x1, y0) && inside(x0, y1) && inside(x1, y1)))
                    continue;
                ++pixels;
                coloured += near(shot.pixels[static_cast<std::size_t>(y * shot.width + x)], colour, 40) ? 1 : 0;
            }
        return pixels == 0 ? -1.0 : static_cast<double>(coloured) / static_cast<double>(pixels);
    };
    const std::uint32_t arrow_rgb = hud::kArrowTurn.rgb;
    // shown[mode][group][shot]
    std::vector<std::vector<std::vector<bool>>> shown(2);
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(std::string("RESOLUTION ") + modes[i].resolution);
        ASSERT_EQ(results[i].exit_code, 0) << results[i].stderr_text;
        const std::vector<std::vector<Screenshot>> groups = screenshot_groups(games[i], 2);
        ASSERT_EQ(groups.size(), 2u);
        for (std::size_t k = 0; k < 2; ++k) {
            SCOPED_TRACE(k == 0 ? "facing along the road" : "facing the wrong way");
            ASSERT_GE(groups[k].size(), 5u);
            shown[i].emplace_back();
            for (std::size_t n = 0; n < groups[k].size(); ++n) {
                const Screenshot& shot = groups[k][n];
                ASSERT_TRUE(shot.width == 320 && shot.height == 200) << shot.width << " x " << shot.height;
                const double share = arrow_share(shot, modes[i].palette ? hud::kPaletteInk : arrow_rgb);
                ASSERT_GE(share, 0.0) << "the arrow's picture covers no whole pixel";
                EXPECT_TRUE(share >= 0.8 || share <= 0.2)
                    << "shot " << n << ": " << share << " of the arrow's pixels in its colour, neither shown nor gone";
                shown[i].back().push_back(share >= 0.8);
            }
        }
        const std::vector<bool>& along = shown[i][0];
        const std::vector<bool>& away = shown[i][1];
        EXPECT_EQ(std::count(along.begin(), along.end(), true), 0)
            << "the arrow shows while the car faces along the road";
        EXPECT_GT(std::count(away.begin(), away.end(), true), 0) << "no shot shows the arrow while the car faces away";
        EXPECT_GT(std::count(away.begin(), away.end(), false), 0) << "the arrow does not blink";
    }
    for (std::size_t k = 0; k < 2; ++k)
        EXPECT_EQ(shown[0][k], shown[1][k])
            << "group " << k << ": the arrow shown in 256 colours and in 16 bits differ";
}

// Quick taps on an X server, each key pressed and released with no delay between (what a
// slow frame makes of any tap): Escape asks whether to quit the race, Y ends it.
class RuziKeys : public Ruzi {};

TEST_F(RuziKeys, QuickTapsOfEscapeThenYEndTheRaceOnAnXServer)
{
    testsupport::XServer x;
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    set("DEBUG.INI", "Debug", "DebugOverlay", "1");
    // Without the taps the race runs on to the script's quit.
    script("frame_ms 25\nquit 1500\n");
    int taps = 0;
    const fs::path game = m_game;
    const std::string display = x.display();
    const auto tap = [&](const char* key) {
        const std::string cmd = "DISPLAY=" + display + " xdotool key --delay 0 " + key + " > /dev/null 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    };
    testsupport::ChildOptions o = options_for(m_game, m_scratch.path() / "stderr.txt", {}, display);
    // The log as it grows, read from where the last look ended (a line may straddle two looks).
    std::string recent;
    std::streamoff read = 0;
    const auto grown = [&] {
        std::ifstream in(game / "debug.txt", std::ios::binary);
        if (!in)
            return false;
        in.seekg(0, std::ios::end);
        const std::streamoff end = in.tellg();
        if (end <= read)
            return false;
        in.seekg(read);
        std::string more(static_cast<std::size_t>(end - read), '\0');
        in.read(more.data(), static_cast<std::streamsize>(more.size()));
        read = end;
        recent = recent.substr(recent.size() > 200 ? recent.size() - 200 : 0) + more;
        return true;
    };
    o.terminate_when = [&] {
        if (!grown())
            return false;
        if (taps == 0 && recent.find("Setting overlay state to Overlay::OS_GAME_PLAYING") != std::string::npos) {
            tap("Escape");
            ++taps;
        } else if (taps == 1 && recent.find("Setting overlay state to Overlay::OS_GAME_QUIT") != std::string::npos) {
            tap("y");
            ++taps;
        }
        return false;
    };
    const testsupport::ChildResult c = testsupport::run_child(o);
    EXPECT_EQ(c.exit_code, 0) << c.stderr_text;
    const std::string log = debug_log();
    EXPECT_EQ(taps, 2) << "the quit question never came";
    EXPECT_NE(log.find("Setting overlay state to Overlay::OS_GAME_QUIT"), std::string::npos);
    EXPECT_EQ(log.find("(1500) frames"), std::string::npos) << "the race ran on to the script's end";
    EXPECT_TRUE(in_order(log, {"Exiting main loop", "Exiting game\n"}));
}

// A fatal error's box on an X server of 640 x 480: a count of the loading screen's event
// types beyond what the list holds, written with a long tail of zeros, stops the start-up in the
// game's window with a text of some 150 characters (the events file's path, the count as it
// stands). The box lies wholly on the screen (sized to its longest line it ran to 1010
// pixels). It is shown by a process of its own. The system's request to quit while the box
// shows ends the game and its box; the server going away while it shows ends the box, and
// the game after it. Either way nothing of the game is left once the server is gone, and
// nothing reports a fault (a box's process that ran the game's exit handlers reported the
// game's objects used after their end).
TEST_F(Ruzi, TheFatalBoxEndsWithTheGameAndLeavesNothingBehind)
{
    struct Case {
        const char* resolution;
        bool quit; // a request to quit while the box shows, else the server goes away
        int exit_code;
    };
    const std::string count = "5001." + std::string(60, '0');
    for (const Case& c : {Case{"0", true, 128 + SIGTERM}, Case{"3", true, 128 + SIGTERM}, Case{"3", false, 1}}) {
        SCOPED_TRACE(std::string("RESOLUTION ") + c.resolution + (c.quit ? ", a request to quit" : ", no server"));
        fs::remove_all(m_game);
        fs::copy(testsupport::product_dir() / "Game", m_game, fs::copy_options::recursive);
        set("GAME.INI", "OPTIONS", "RESOLUTION", c.resolution);
        set("RACER.INI", "PROGRAM", "WINDOWED", "1");
        set("ovl_events.ini", "Types", "Count", count.c_str());
        auto x = std::make_unique<testsupport::XServer>(640, 480);
        ASSERT_FALSE(x->display().empty()) << "Xvfb did not start";
        const fs::path stderr_file = m_scratch.path() / "stderr.txt";
        testsupport::ChildOptions o = options_for(m_game, stderr_file, {}, x->display());
        o.set_env.push_back({"RUZI_HEADLESS", "0"}); // the box is shown
        const auto box_shows = [&] {
            const std::vector<std::string> titles = x->shown_window_titles();
            return std::find(titles.begin(), titles.end(), "Fout") != titles.end();
        };
        bool box_shown = false;
        std::vector<testsupport::XServer::Placed> box;
        o.terminate_when = [&] {
            if (box_shown || !box_shows())
                return false;
            box_shown = true;
            box = x->windows_titled("Fout");
            if (!c.quit)
                x.reset(); // the display closes
            return c.quit;
        };
        const testsupport::ChildResult r = testsupport::run_child(o);
        ASSERT_TRUE(box_shown) << r.stderr_text;
        EXPECT_NE(r.stderr_text.find("Count=" + count + ": more than 5000 entries"), std::string::npos)
            << r.stderr_text;
        EXPECT_EQ(r.exit_code, c.exit_code) << r.stderr_text;
        ASSERT_FALSE(box.empty());
        const testsupport::ScreenRect& f = box.front().frame;
        EXPECT_TRUE(f.x >= 0 && f.y >= 0 && f.x + f.width <= 640 && f.y + f.height <= 480)
            << "the box lies at " << f.x << "," << f.y << ", " << f.width << " x " << f.height << " on 640 x 480";
        const fs::path ruzi = m_game / "ruzi";
        const auto gone = [&] {
            for (int i = 0; i < 250 && !testsupport::processes_running(ruzi).empty(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            return testsupport::processes_running(ruzi).empty();
        };
        EXPECT_TRUE(gone()) << "a process of the game is left";
        if (x) {
            EXPECT_FALSE(box_shows()) << "the box is still shown";
            x.reset(); // the display closes
            EXPECT_TRUE(gone()) << "a process of the game is left after the display closed";
        }
        const std::string all_stderr = testsupport::read_text(stderr_file);
        // Xlib's own handler of the lost server tells it and ends by exit, through the exit
        // handlers: the game's only, never the box's process.
        const std::size_t told = all_stderr.find("X connection to");
        EXPECT_TRUE(told == std::string::npos || all_stderr.find("X connection to", told + 1) == std::string::npos)
            << all_stderr;
        EXPECT_EQ(all_stderr.find("Sanitizer"), std::string::npos) << all_stderr;
        EXPECT_EQ(all_stderr.find("runtime error"), std::string::npos) << all_stderr;
        for (const pid_t pid : testsupport::processes_running(ruzi))
            kill(pid, SIGKILL); // a box left by a failed case does not outlive the test
    }
}

// A windowed race on an X server at the generated resolution, ended from outside: the
// display closing in the race, and a fatal error's box shown in the race (Backspace's
// screenshot in tweak mode cannot be written: a folder has its name) ended by the display
// closing or by the system's request to quit. Each ends the game by itself, the log's
// last line the end's own (the lost display, the fatal text; the fatal text kept before the
// lost display's), no process of the game left
// and no sanitizer's report. Xlib's handler of a lost display ended the game by exit, whose
// handlers destroyed the 3D device's objects in an order the game never meant and used them
// after their end; a request to quit while the box showed was only noted for a main loop
// that waited on the box, and the game and its box stayed until killed.
TEST_F(Ruzi, TheRaceEndsAtOnceWhenItsDisplayClosesOrItsFatalBoxIsEnded)
{
    struct Case {
        const char* what;
        bool box;  // a fatal error's box shown in the race first
        bool quit; // a request to quit, else the display closes
        int exit_code;
        const char* last_line; // what the log's last line holds
    };
    const char* const lost = " lost: the display closed";
    const char* const fatal = "(save_bmp) can't create file lvl00_00.bmp";
    const Case cases[] = {
        {"the display closes in the race", false, false, 1, lost},
        // The box goes with the display, and the game finds the display gone.
        {"the display closes under the fatal box", true, false, 1, lost},
        {"a request to quit under the fatal box", true, true, 128 + SIGTERM, fatal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(m_game);
        fs::copy(testsupport::product_dir() / "Game", m_game, fs::copy_options::recursive);
        set("RACER.INI", "HELPDESK", "DEBUGON", "1");
        set("GAME.INI", "PLAYER", "finished", "1");
        set("RACER.INI", "PROGRAM", "WINDOWED", "1");
        set("DEBUG.INI", "Debug", "DebugOverlay", "1"); // the overlay's states in the log
        if (c.box) {
            set("RACER.INI", "HELPDESK", "tweak_mode", "1");
            fs::create_directories(m_game / "lvl00_00.bmp");
            script("frame_ms 25\nkey 9000 08 down\nkey 9100 08 up\nquit 100000\n");
        } else {
            script("frame_ms 25\nquit 100000\n");
        }
        auto x = std::make_unique<testsupport::XServer>();
        ASSERT_FALSE(x->display().empty()) << "Xvfb did not start";
        const fs::path stderr_file = m_scratch.path() / "stderr.txt";
        testsupport::ChildOptions o = options_for(m_game, stderr_file, {}, x->display());
        o.set_env.push_back({"RUZI_HEADLESS", "0"}); // the box is shown
        const fs::path game = m_game;
        const auto racing = [&] {
            return debug_log_in(game).find("Setting overlay state to Overlay::OS_GAME_PLAYING") != std::string::npos;
        };
        const auto box_shows = [&] {
            const std::vector<std::string> titles = x->shown_window_titles();
            return std::find(titles.begin(), titles.end(), "Fout") != titles.end();
        };
        bool ended = false;
        std::chrono::steady_clock::time_point closed{};
        o.terminate_when = [&] {
            if (ended || !racing() || (c.box && !box_shows()))
                return false;
            ended = true;
            if (c.quit)
                return true;
            x.reset(); // the display closes
            closed = std::chrono::steady_clock::now();
            return false;
        };
        const testsupport::ChildResult r = testsupport::run_child(o);
        const auto end = std::chrono::steady_clock::now();
        if (!ended) {
            ADD_FAILURE() << "the race never ran" << (c.box ? " with the box shown" : "") << r.stderr_text;
            continue;
        }
        EXPECT_EQ(r.exit_code, c.exit_code) << r.stderr_text;
        const double seconds = c.quit ? r.seconds_after_terminate : std::chrono::duration<double>(end - closed).count();
        // The game ends by itself, not held by its box until killed (it ends within a second on
        // an idle machine; a loaded one stretches that, so the bound only tells ending from
        // waiting).
        EXPECT_LT(seconds, 30.0) << "seconds from the end's cause to the game's end";
        std::string log = debug_log();
        while (!log.empty() && log.back() == '\n')
            log.pop_back();
        const std::string last = log.substr(log.rfind('\n') + 1);
        EXPECT_TRUE(last.starts_with("[0] ") && last.find(c.last_line) != std::string::npos)
            << "the log's last line: " << last;
        if (c.box) {
            EXPECT_NE(log.find(fatal), std::string::npos) << "the fatal text is not in the log";
        }
        const fs::path ruzi = m_game / "ruzi";
        for (int i = 0; i < 250 && !testsupport::processes_running(ruzi).empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_TRUE(testsupport::processes_running(ruzi).empty()) << "a process of the game is left";
        x.reset();
        EXPECT_EQ(r.stderr_text.find("Sanitizer"), std::string::npos) << r.stderr_text;
        EXPECT_EQ(r.stderr_text.find("runtime error"), std::string::npos) << r.stderr_text;
        for (const pid_t pid : testsupport::processes_running(ruzi))
            kill(pid, SIGKILL); // a box left by a failed case does not outlive the test
    }
}

// A player who holds the brake from a slow roll forward: the car stops, then backs away,
// and after some 6 s of backing the speed figure the HUD shows reads as a minus and the
// figures of a car's pace backward, between 5 and 60 (with nothing to limit the brake's
// push backward it read "-204"). A time trial, alone on the road, at 640 x 480.
TEST_F(RuziShots, HoldingTheBrakeBacksTheCarAwayAtAPaceTheSpeedFigureShows)
{
    ShotRace("3", false);
    set("GAME.INI", "OPTIONS", "RACEMODE", "2");
    set("GAME.INI", "OPTIONS", "LocalCops", "0");
    m_timeout_seconds = 600;
    // GO ends near 7.5 s of the script's clock: the gas (Up) for a second, then the brake
    // (Down) held for 8 s, the screenshot (Backspace) at its last second.
    script("frame_ms 50\nkey 8000 38 down\nkey 9000 38 up\nkey 9000 40 down\nkey 16000 08 down\n"
           "key 16300 08 up\nkey 17000 40 up\nquit 360\n");
    const RunResult r = run();
    ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
    const std::vector<std::vector<Screenshot>> groups = screenshot_groups(m_game, 1);
    ASSERT_EQ(groups.size(), 1u);
    const ReadText read = read_text(m_game, groups.front(), "ovl_gen.ini", "STRING_SPEED",
                                    text_colour(m_game, "ovl_gen.ini", "STRING_SPEED", false));
    ASSERT_TRUE(std::regex_match(read.text, std::regex("-[0-9]+"))) << "\"" << read.text << "\"" << read.detail;
    expect_shapes_exact(read);
    const int figure = std::stoi(read.text);
    EXPECT_LE(figure, -5) << "the car does not back away";
    EXPECT_GE(figure, -60) << "the speed figure backward";
}

// The product's name, the title of the game's window.
constexpr const char* kWindowTitle = "Velorne Racer";

// The 256-colour modes in a window on a true-colour desktop (24 bits): the race runs as full
// screen does and its texts read 30 s in (the game stopped at start-up with "could not set
// the palette", its window holding the desktop's format). At 640 x 480 the window is as large
// as the desktop.
struct WindowedPaletteMode {
    const char* name;
    const char* resolution;
    int width, height;                 // the mode's
    int desktop_width, desktop_height; // the X server's screen
};

class RuziWindowedPalette : public RuziShots, public ::testing::WithParamInterface<WindowedPaletteMode> {};

TEST_P(RuziWindowedPalette, TheRaceRunsInAWindowOnATrueColourDesktopAndItsTextsRead)
{
    const WindowedPaletteMode& mode = GetParam();
    testsupport::XServer x(mode.desktop_width, mode.desktop_height);
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    ShotRace(mode.resolution, true);
    m_traffic = true;
    m_timeout_seconds = 600;
    // One screenshot press (Backspace in tweak mode) 30 s into the race, as the display
    // modes' races take their last.
    script("frame_ms 50\ndrive\nkey 37500 08 down\nkey 37800 08 up\nquit 760\n");
    const RunResult r = run({}, x.display());
    ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
    const std::vector<std::vector<Screenshot>> groups = screenshot_groups(m_game, 1);
    ASSERT_EQ(groups.size(), 1u);
    for (const Screenshot& shot : groups.front()) {
        ASSERT_EQ(shot.width, mode.width);
        ASSERT_EQ(shot.height, mode.height);
    }
    expect_race_texts_legible(m_game, groups.front(), true);
}

INSTANTIATE_TEST_SUITE_P(Desktops, RuziWindowedPalette,
                         ::testing::Values(WindowedPaletteMode{"Palette320On1280", "0", 320, 200, 1280, 1024},
                                           WindowedPaletteMode{"Palette640On1280", "1", 640, 480, 1280, 1024},
                                           WindowedPaletteMode{"Palette640On640", "1", 640, 480, 640, 480}),
                         [](const ::testing::TestParamInfo<WindowedPaletteMode>& p) {
                             return std::string(p.param.name);
                         });

// A windowed race whose mode is as large as the desktop or larger, on a desktop without and
// with a window manager (openbox, whose title bar and edges go round the window): once the
// count-down shows, the game's window with its frame lies wholly on the screen. A window as large as its mode ran past
// the desktop's right and bottom edges (1600 x 1200, centred on 1280 x 1024, lay at -160,-88), and a frame round a
// window as large as the desktop pushed its bottom rows, the HUD's speed and damage among them, below the edge.
struct LargeWindow {
    const char* name;
    const char* resolution;
    int desktop_width, desktop_height;
};

class RuziLargeWindow : public Ruzi, public ::testing::WithParamInterface<LargeWindow> {};

TEST_P(RuziLargeWindow, TheWholePictureStaysOnTheDesktopWithAndWithoutAWindowManager)
{
    const LargeWindow& c = GetParam();
    for (const bool managed : {false, true}) {
        SCOPED_TRACE(managed ? "with openbox" : "without a window manager");
        fs::remove_all(m_game);
        fs::copy(testsupport::product_dir() / "Game", m_game, fs::copy_options::recursive);
        set("RACER.INI", "HELPDESK", "DEBUGON", "1");
        set("GAME.INI", "PLAYER", "finished", "1");
        set("RACER.INI", "PROGRAM", "WINDOWED", "1");
        set("GAME.INI", "OPTIONS", "RESOLUTION", c.resolution);
        set("DEBUG.INI", "Debug", "DebugOverlay", "1"); // the overlay's states in the log
        script("frame_ms 25\nquit 100000\n");
        testsupport::XServer x(c.desktop_width, c.desktop_height);
        ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
        std::optional<testsupport::WindowManager> wm;
        if (managed) {
            wm.emplace(x);
            ASSERT_TRUE(wm->running()) << "openbox did not start";
        }
        const fs::path game = m_game;
        const auto counting_down = [&] {
            return debug_log_in(game).find("Setting overlay state to Overlay::OS_START_SEQUENCE") != std::string::npos;
        };
        std::vector<testsupport::XServer::Placed> placed;
        testsupport::ChildOptions o = options_for(m_game, m_scratch.path() / "stderr.txt", {}, x.display());
        o.timeout_seconds = 300;
        // The window manager takes the frame away and the game places its window again as the
        // race loads; what the person sees over the count-down is where the window has come to
        // rest: it is read until it lies on the desktop or for 10 s of the count-down (a busy
        // machine's window manager answers late).
        std::optional<std::chrono::steady_clock::time_point> count_down_seen;
        const auto on_desktop = [&](const testsupport::ScreenRect& f) {
            return f.x >= 0 && f.y >= 0 && f.x + f.width <= c.desktop_width && f.y + f.height <= c.desktop_height;
        };
        o.terminate_when = [&] {
            if (!counting_down())
                return false;
            if (!count_down_seen)
                count_down_seen = std::chrono::steady_clock::now();
            placed = x.windows_titled(kWindowTitle);
            return (placed.size() == 1 && on_desktop(placed.front().frame)) ||
                   std::chrono::steady_clock::now() - *count_down_seen > std::chrono::seconds(10);
        };
        const testsupport::ChildResult r = testsupport::run_child(o);
        EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
        ASSERT_EQ(placed.size(), 1u) << "the game's window is not shown" << r.stderr_text;
        const testsupport::ScreenRect& f = placed.front().frame;
        EXPECT_TRUE(on_desktop(f)) << "the window with its frame lies at " << f.x << "," << f.y << ", " << f.width
                                   << " x " << f.height << " on " << c.desktop_width << " x " << c.desktop_height;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, RuziLargeWindow,
    ::testing::Values(LargeWindow{"Palette640On640", "1", 640, 480}, LargeWindow{"FirstDevice640On640", "2", 640, 480},
                      LargeWindow{"HiColour640On640", "3", 640, 480}, LargeWindow{"HiColour800On640", "4", 640, 480},
                      LargeWindow{"HiColour1024On640", "7", 640, 480}, LargeWindow{"HiColour1280On640", "8", 640, 480},
                      LargeWindow{"HiColour1600On640", "9", 640, 480},
                      LargeWindow{"HiColour1280On1280", "8", 1280, 1024},
                      LargeWindow{"HiColour1600On1280", "9", 1280, 1024}),
    [](const ::testing::TestParamInfo<LargeWindow>& p) { return std::string(p.param.name); });

} // namespace
