// The HUD's sample content: the container Game/HUD.IMG/.IND/.CHK (the two sheets of the
// fonts as TGA and PCX, the pre-lit meshes of the HUD's animations and their textures, the logo and
// the eleven speaker portraits), the font file Game/Ini/ovl_font.ini, the wait screen's
// overlay file Game/Ini/ovl_wait.ini and the loading screen's events (Game/Ini/ovl_events.ini, Game/Ini/events.ini).
// The HUD's animations are in ANIMGEN.INI (game_car_kit).
//
// Each picture comes as a TGA for the textured modes and a PCX in the game palette for the
// 256-colour modes, which draw the HUD without the overlay files' colours and squeeze every
// picture into one cell of 85 x 85 pixels of their texture page (a page holds 35 cells for
// the whole race) but for the two font sheets, which they load whole: there a picture shows
// its own colours (the bars' backgrounds their grey, the fade layers their black). The
// second sheet, HUDSHEET, holds the small font and, below it, the plain bands the lamps,
// bars, needle, arrows, fade layers and bars' backgrounds are drawn from.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dx3d/picture_files.hpp"
#include "gen/catalogue.hpp"
#include "gen/game_palette.hpp"
#include "gen/gen.hpp"
#include "gen/mesh_faces.hpp"
#include "gen/race_hud_layout.hpp"
#include "gen/race_hud_timeline_kit.hpp"
#include "respack/respack.hpp"
#include "vezaroz/picfile.hpp"

namespace {

using dx3d_files::MeshFile;
using dx3d_files::MeshVertex;

constexpr int kSheet = 128;                 // each font sheet's edge
constexpr std::uint32_t kKey = 0xFFFF007Fu; // the colour key colour: transparent in textures
constexpr std::uint32_t kInk = 0xFFFFFFFFu;
constexpr std::uint32_t kBlack = 0xFF000000u;

// 5 x 7 glyphs, one byte a row, bit 4 the left column. Any two letters, and any letter and
// figure, differ in at least a quarter of the ink of the one with less (C open, F with a
// short bar, P with a deep bowl, N with a long diagonal, G's bar a spur short of its stem
// under a top open like the C's (joined to the stem under a hooked top, its bowl closed
// into a 6: the count-down's "GO" read "60"), the 0 slashed apart from the O, the
// 8's upper loop narrower than its lower, pinched above its waist, apart from the B; crossed
// at the waist it was read as a 3), so that a person never takes one for another.
struct Glyph {
    char c;
    std::array<std::uint8_t, 7> rows;
};
constexpr Glyph kGlyphs[] = {
    {'0', {0x0E, 0x13, 0x13, 0x15, 0x19, 0x19, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x0A, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'A', {0x0E, 0x11, 0x11, 0x11, 0x1F, 0x11, 0x11}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0F, 0x10, 0x10, 0x10, 0x10, 0x10, 0x0F}}, {'D', {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'F', {0x1F, 0x10, 0x10, 0x1C, 0x10, 0x10, 0x10}},
    {'G', {0x0F, 0x10, 0x10, 0x13, 0x11, 0x11, 0x0E}}, {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}}, {'N', {0x11, 0x19, 0x19, 0x15, 0x13, 0x13, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'P', {0x1E, 0x11, 0x11, 0x11, 0x1E, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}}, {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04}}, {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}}, {',', {0x00, 0x00, 0x00, 0x00, 0x0C, 0x04, 0x08}},
    {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}}, {';', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x04, 0x08}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}}, {'!', {0x04, 0x04, 0x04, 0x04, 0x04, 0x00, 0x04}},
    {'?', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04}}, {'\'', {0x0C, 0x04, 0x08, 0x00, 0x00, 0x00, 0x00}},
    {'/', {0x00, 0x01, 0x02, 0x04, 0x08, 0x10, 0x00}}, {'%', {0x18, 0x19, 0x02, 0x04, 0x08, 0x13, 0x03}},
    {'(', {0x02, 0x04, 0x08, 0x08, 0x08, 0x04, 0x02}}, {')', {0x08, 0x04, 0x02, 0x02, 0x02, 0x04, 0x08}},
    {'+', {0x00, 0x04, 0x04, 0x1F, 0x04, 0x04, 0x00}}, {'=', {0x00, 0x00, 0x1F, 0x00, 0x1F, 0x00, 0x00}},
};

// The glyph of a character: lower-case letters draw their capital's shape.
const Glyph* glyph_of(char c)
{
    if (c >= 'a' && c <= 'z')
        c = static_cast<char>(c - 'a' + 'A');
    for (const Glyph& g : kGlyphs)
        if (g.c == c)
            return &g;
    return nullptr;
}

// The small font's glyphs, five rows high and three columns wide but for the letters
// whose diagonals or bowls need more (M, O, W and X five, B, D, K, N, P and U four), one byte a
// row, bit cols - 1 the left column: drawn twice their size, so every stroke is two texels
// wide and high and keeps a pixel at every size the HUD draws it. Lower-case letters draw
// their capital's shape; the narrow characters use the two left columns only. Any two
// letters, and any letter and figure, differ in at least a quarter of the ink of the one
// with less (M and W are no H with its bar moved, R has its leg under a bowl closed by a
// whole bar, U its round bottom; the 1 has its flag and the I is a bare stroke, the 4 its
// left arm alone in the top row, the 8 its waist), and still in a fifth of it as the
// smallest screen draws them, where a row is one or two pixels high and a glyph one or two
// columns narrower than another is read by its strokes, not by its width: V's point is two
// rows deep (a U's bottom is one), F's middle bar is whole, A's bar lies below H's, D's bars
// run past its stem (no 0, no B), and I has no cap (no T); N keeps its diagonal in its
// middle rows (started in the top corner it read as an M on the screen), so at 320x200 it
// stands nearer H and M than a fifth.
// Read at their real size, where the screens draw a place one pixel high beside places of
// two (320x200) or two beside three (800x600), a stroke that meets the rest only at a
// corner, or is thinner than the strokes beside it, fades from a person's sight. So each
// stroke that tells a letter from its look-alike is joined along an edge: P's bowl is four
// columns wide, whole bars square at the top, three rows deep and rounded into its stem of
// one (round, three columns wide, its right side of one place read as an F's bars, "POS"
// as "FOS"; of whole bars three columns wide it read as a D or an F); K's arms run two
// places across in the rows beside its stem's middle and on into the corners (arms of
// single places, corner to corner, read as an R's bowl and leg); the 2 is a top stroke into
// a rounded corner, down its right side to a whole middle bar and down its left side to its
// base (steps joined at corners read as a question mark's hook at 800x600, a top of one
// place at 320x200 and 640x480); the question mark is
// a round hook over its dot (a square one read as a 7 at 320x200); the O is round and five
// columns wide, wider than the figures (three columns wide, round, it read as a 0: "POS" as
// "P0S"; four wide, its inside filled at 320x200 where a row is one pixel high); the B's
// lower bowl is wider than its upper, under a whole middle bar (of two bowls alike, three
// columns wide, it differed from an R by its bottom row alone and read as one at 320x200:
// "BACK" as "RACK"); the S's spine runs into its lower right along an edge (steps meeting at
// corners only read as a 5 at every size). The figures are those a
// person knows in three columns by five rows (the 4 open at the top, the 6 with its top
// bent, the 7 with its stem straight down to the left, the 8 of two loops): at 320x200 a 4
// with a slant read as a "d", a 7 of a bar and a stem as a black block, a 7 whose stem
// stepped sideways halfway down as a question mark, an 8 of round bowls as a chequer. Some
// figures stand nearer each other than a fifth (0, 8 and 9 by the stroke that closes or
// opens a bowl). The comma is a dot on the line with a tail under it, down to the left (not
// the slash's stroke; standing up to the middle of the line it read as a semicolon or a ">",
// its head hooked against the letter before it: "YES," as "YES;"): the sixth row, under the
// line, is the descender that only the comma's tail reaches. The slash's steps overlap a place
// from corner to corner, so it reads as one stroke: steps meeting at their corners read at
// 320x200 as a stroke from half its height with a spur at its top ("KM/H" as "KM7H").
struct SmallGlyph {
    char c;
    int cols;
    std::array<std::uint8_t, 6> rows;
};
constexpr SmallGlyph kSmallGlyphs[] = {
    {'0', 3, {7, 5, 5, 5, 7}},
    {'1', 3, {2, 6, 2, 2, 7}},
    {'2', 3, {6, 1, 7, 4, 7}},
    {'3', 3, {7, 1, 3, 1, 7}},
    {'4', 3, {4, 5, 7, 1, 1}},
    {'5', 3, {7, 4, 7, 1, 7}},
    {'6', 3, {6, 4, 7, 5, 7}},
    {'7', 3, {7, 1, 2, 2, 4}},
    {'8', 3, {7, 5, 2, 5, 7}},
    {'9', 3, {7, 5, 7, 1, 7}},
    {'A', 3, {2, 5, 5, 7, 5}},
    {'B', 4, {12, 10, 15, 9, 14}},
    {'C', 3, {3, 4, 4, 4, 3}},
    {'D', 4, {14, 5, 5, 5, 14}},
    {'E', 3, {7, 4, 6, 4, 7}},
    {'F', 3, {7, 4, 7, 4, 4}},
    {'G', 3, {3, 4, 5, 5, 3}},
    {'H', 3, {5, 5, 7, 5, 5}},
    {'I', 3, {2, 2, 2, 2, 2}},
    {'J', 3, {1, 1, 1, 5, 2}},
    {'K', 4, {9, 11, 12, 11, 9}},
    {'L', 3, {4, 4, 4, 4, 7}},
    {'M', 5, {0x11, 0x1B, 0x15, 0x11, 0x11}},
    {'N', 4, {9, 13, 11, 9, 9}},
    {'O', 5, {14, 17, 17, 17, 14}},
    {'P', 4, {15, 9, 9, 14, 8}},
    {'Q', 3, {2, 5, 5, 6, 3}},
    {'R', 3, {6, 5, 7, 6, 5}},
    {'S', 3, {3, 4, 2, 3, 6}},
    {'T', 3, {7, 2, 2, 2, 2}},
    {'U', 4, {9, 9, 9, 9, 6}},
    {'V', 3, {5, 5, 5, 2, 2}},
    {'W', 5, {0x11, 0x11, 0x15, 0x1B, 0x11}},
    {'X', 5, {0x11, 0x0A, 0x04, 0x0A, 0x11}},
    {'Y', 3, {5, 5, 2, 2, 2}},
    {'Z', 3, {7, 1, 2, 4, 7}},
    {'.', 3, {0, 0, 0, 0, 2}},
    {',', 3, {0, 0, 0, 0, 6, 4}},
    {':', 3, {0, 2, 0, 2, 0}},
    {';', 3, {0, 2, 0, 2, 4}},
    {'-', 3, {0, 0, 7, 0, 0}},
    {'!', 3, {2, 2, 2, 0, 2}},
    {'?', 3, {2, 5, 3, 0, 2}},
    {'\'', 3, {2, 2, 0, 0, 0}},
    {'/', 3, {1, 3, 2, 6, 4}},
    {'%', 3, {5, 1, 2, 4, 5}},
    {'(', 3, {1, 2, 2, 2, 1}},
    {')', 3, {4, 2, 2, 2, 4}},
    {'+', 3, {0, 2, 7, 2, 0}},
    {'=', 3, {0, 7, 0, 7, 0}},
};
static_assert(std::size(kSmallGlyphs) == std::size(kGlyphs));

// The index of a character's glyph in the tables (lower-case letters take their capital's),
// -1 for none.
int glyph_index(char c)
{
    const Glyph* g = glyph_of(c);
    return g ? static_cast<int>(g - kGlyphs) : -1;
}
constexpr bool narrow(char c)
{
    return std::string_view(" .,:;!'").find(c) != std::string_view::npos;
}
constexpr int kSmallPitch = 14; // the small font's rows of cells
// Whether a small glyph reaches under the line (its sixth row).
bool descends(char c)
{
    const int i = glyph_index(c);
    return i >= 0 && kSmallGlyphs[i].rows[5] != 0;
}

// Two sheets of 128 x 128, each glyph once (a character without one, the blank, takes the
// cell after the last glyph). The big font (FONT): cells of 16 x 16, 8 a row, its 5 x 7
// glyphs drawn twice their size; the small font (HUDSHEET): cells two texels wider than the
// glyph's columns drawn twice, side by side in rows of the sheet's width 14 texels apart (a
// glyph's 12 and the two its descender reaches under them), in the sheet's rows 0 to 55.
struct Cell {
    int x, y;
};
Cell big_cell(char c)
{
    const int i = glyph_index(c) >= 0 ? glyph_index(c) : static_cast<int>(std::size(kGlyphs));
    return {i % 8 * 16, i / 8 * 16};
}
int small_columns(char c)
{
    const int i = glyph_index(c);
    return i >= 0 ? kSmallGlyphs[i].cols : 3;
}
Cell small_cell(char c)
{
    const int n = static_cast<int>(std::size(kSmallGlyphs));
    const int i = glyph_index(c) >= 0 ? glyph_index(c) : n;
    Cell at{0, 0};
    for (int k = 0;; ++k) {
        const int w = 2 * (k < n ? kSmallGlyphs[k].cols : 3) + 2;
        if (at.x + w > kSheet)
            at = {0, at.y + kSmallPitch};
        if (k == i)
            return at;
        at.x += w;
    }
}

// A small glyph's rectangle of HUDSHEET: its cell, whose ink lies a texel in from the left
// and the top; a narrow character's rectangle holds only its two left columns. A texel of
// black either side of the ink and above and below it: twelve rows, fourteen for a glyph
// whose tail reaches under the line, so its black backs the tail too.
struct SmallRect {
    int x, y, w, h;
};
SmallRect small_rect(char c)
{
    const Cell at = small_cell(c);
    return {at.x, at.y, narrow(c) ? 6 : 2 * small_columns(c) + 2, descends(c) ? 14 : 12};
}

std::vector<std::uint32_t> big_font_sheet()
{
    std::vector<std::uint32_t> px(kSheet * kSheet, kKey);
    for (const Glyph& g : kGlyphs) {
        const Cell b = big_cell(g.c);
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col)
                if (g.rows[static_cast<std::size_t>(row)] & (0x10 >> col))
                    for (int dy = 0; dy < 2; ++dy)
                        for (int dx = 0; dx < 2; ++dx)
                            px[static_cast<std::size_t>((b.y + 1 + row * 2 + dy) * kSheet + b.x + 3 + col * 2 + dx)] =
                                kInk;
    }
    // Each glyph's ink is backed by black: two texels either side (one above and below, all
    // the cells leave), so its gaps between strokes are black too and the values drawn with
    // it read as their colour on black over whatever passes behind them (rain, cars, the
    // sky's bright edge); the overlay's colours tint the ink and leave black black. The
    // cells' margins keep the backing inside each glyph's rectangle.
    std::vector<std::uint32_t> out = px;
    for (int y = 0; y < kSheet; ++y)
        for (int x = 0; x < kSheet; ++x) {
            if (px[static_cast<std::size_t>(y * kSheet + x)] != kKey)
                continue;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -2; dx <= 2; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx >= 0 && ny >= 0 && nx < kSheet && ny < kSheet &&
                        px[static_cast<std::size_t>(ny * kSheet + nx)] == kInk)
                        out[static_cast<std::size_t>(y * kSheet + x)] = kBlack;
                }
        }
    // A glyph's counters (the inside of an O or a D, the bowls of 6, 8 and 9) are black too
    // where they are wider than the outline closes: every texel with the glyph's ink on both
    // sides in its row and on both sides in its column. Grown large (the count-down's GO),
    // the scene showed through the O's middle and made it a squared 0; a rain streak there
    // reads as a stroke.
    const auto inked = [&px](int x, int y) { return px[static_cast<std::size_t>(y * kSheet + x)] == kInk; };
    for (const Glyph& g : kGlyphs) {
        const Cell b = big_cell(g.c);
        for (int y = b.y; y < b.y + 16; ++y)
            for (int x = b.x; x < b.x + 16; ++x) {
                int sides = 0;
                for (const auto& [dx, dy] : {std::pair{-1, 0}, std::pair{1, 0}, std::pair{0, -1}, std::pair{0, 1}}) {
                    int nx = x + dx, ny = y + dy;
                    while (nx >= b.x && nx < b.x + 16 && ny >= b.y && ny < b.y + 16 && !inked(nx, ny))
                        nx += dx, ny += dy;
                    sides += nx >= b.x && nx < b.x + 16 && ny >= b.y && ny < b.y + 16 ? 1 : 0;
                }
                if (sides == 4 && out[static_cast<std::size_t>(y * kSheet + x)] == kKey)
                    out[static_cast<std::size_t>(y * kSheet + x)] = kBlack;
            }
    }
    // The colon's two dots stand in a slot as wide as a figure's: backed by their outline
    // alone, the slot's open columns beside them showed the scene, where a rain streak or a
    // car's edge beside the race time's colon read as a stroke of it. The colon is black over
    // its whole rectangle; every other glyph keeps its ink's outline and counters alone, so
    // the scene shows beside a value's strokes (a square of black round each figure hid what
    // stood under the race time).
    const Cell colon = big_cell(':');
    for (int y = colon.y; y < colon.y + 16; ++y)
        for (int x = colon.x + 1; x < colon.x + 15; ++x)
            if (out[static_cast<std::size_t>(y * kSheet + x)] == kKey)
                out[static_cast<std::size_t>(y * kSheet + x)] = kBlack;
    return out;
}

// HUDSHEET's plain bands below the small font, each 16 rows: white from row 56 (the lamps,
// bars, needle and arrows, which the overlay files' colours tint), black from row 72 (the fade
// layers), and from row 88 the backgrounds of the bars and of the loading screen's lamps
// (white, tinted by the overlay files' colours; in the PCX the grey the palette modes show
// without colours). A mesh takes the middle of its
// band, where filtering never reaches the neighbours.
struct Band {
    int row;
    std::uint32_t tga, pcx;
};
constexpr int kBandRows = 16;
constexpr Band kWhiteBand{56, kInk, kInk};
constexpr Band kBlackBand{72, kBlack, kBlack};
constexpr Band kBackgroundBand{88, kInk, 0xFF000000u | gen::race_hud::kPaletteMeterBackground};
std::vector<std::uint32_t> small_font_sheet(bool pcx)
{
    std::vector<std::uint32_t> px(kSheet * kSheet, kKey);
    for (const Band& b : {kWhiteBand, kBlackBand, kBackgroundBand})
        for (int y = 0; y < kBandRows; ++y)
            for (int x = 0; x < kSheet; ++x)
                px[static_cast<std::size_t>((b.row + y) * kSheet + x)] = pcx ? b.pcx : b.tga;
    for (const SmallGlyph& g : kSmallGlyphs) {
        const Cell s = small_cell(g.c);
        // The glyph's rectangle black behind its ink, a texel of it either side and above
        // and below: the texts drawn with the small font (the labels, the loading screen's
        // lines, the requesters' second line) read as their colour on black over rain, cars
        // and the light road. The rectangles of a string's glyphs lie side by side (the font
        // has no distance between them), so a word stands on one black band.
        // The full stop is black only a texel around its dot: it also stands alone after the
        // position's figure, where a whole rectangle of black reads as a box with a speck.
        const SmallRect r = small_rect(g.c);
        const int top = g.c == '.' ? s.y + 8 : r.y;
        for (int y = top; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x)
                px[static_cast<std::size_t>(y * kSheet + x)] = kBlack;
        for (int row = 0; row < 6; ++row)
            for (int col = 0; col < g.cols; ++col)
                if (g.rows[static_cast<std::size_t>(row)] & (1 << (g.cols - 1 - col)))
                    for (int dy = 0; dy < 2; ++dy)
                        for (int dx = 0; dx < 2; ++dx)
                            px[static_cast<std::size_t>((s.y + 1 + row * 2 + dy) * kSheet + s.x + 1 + col * 2 + dx)] =
                                kInk;
    }
    return px;
}

// The PCX form of a picture in the game palette: the key colour becomes the transparent
// index 254, every other colour the palette's nearest.
std::vector<std::uint8_t> palette_pcx(int w, int h, const std::vector<std::uint32_t>& argb)
{
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (std::size_t i = 0; i < px.size(); ++i)
        px[i] = argb[i] == kKey ? 254 : gen::game_palette::nearest(argb[i] & 0xFFFFFFu);
    return gen::game_palette::pcx(w, h, px);
}

using gen::hud_quad;

// A quad showing the text's big glyphs side by side, centred on the origin, each glyph
// cell `scale` units a pixel. Texts of one glyph only (a quad has one texture rectangle):
// longer words are a row of quads.
MeshFile glyph_quads(const std::string& text, float scale)
{
    MeshFile m;
    m.version = -1;
    const float cw = 16 * scale, total = cw * static_cast<float>(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const Cell c = big_cell(text[i]);
        const float x0 = -total / 2 + cw * static_cast<float>(i);
        MeshFile q =
            hud_quad(x0, -cw / 2, x0 + cw, cw / 2, static_cast<float>(c.x) / kSheet, static_cast<float>(c.y) / kSheet,
                     static_cast<float>(c.x + 16) / kSheet, static_cast<float>(c.y + 16) / kSheet);
        const auto base = static_cast<std::uint16_t>(m.vertices.size());
        m.vertices.insert(m.vertices.end(), q.vertices.begin(), q.vertices.end());
        for (auto t : q.triangles)
            m.triangles.push_back({static_cast<std::uint16_t>(base + t[0]), static_cast<std::uint16_t>(base + t[1]),
                                   static_cast<std::uint16_t>(base + t[2])});
    }
    return m;
}

// Flat triangles (x, y corner triples) as one mesh, each wound like the quads above so it
// faces the HUD camera.
MeshFile triangles(const std::vector<std::array<float, 6>>& list)
{
    MeshFile m;
    m.version = -1;
    for (const auto& t : list) {
        float p[3][2] = {{t[0], t[1]}, {t[2], t[3]}, {t[4], t[5]}};
        const float cross = (p[1][0] - p[0][0]) * (p[2][1] - p[0][1]) - (p[1][1] - p[0][1]) * (p[2][0] - p[0][0]);
        if (cross > 0)
            std::swap(p[1], p[2]);
        const auto base = static_cast<std::uint16_t>(m.vertices.size());
        for (const auto& c : p) {
            MeshVertex v;
            v.x = c[0];
            v.y = c[1];
            v.nz = -1;
            v.u = 0.5f;
            v.v = static_cast<float>(kWhiteBand.row + kBandRows / 2) / kSheet;
            m.vertices.push_back(v);
        }
        m.triangles.push_back({base, static_cast<std::uint16_t>(base + 1), static_cast<std::uint16_t>(base + 2)});
    }
    return m;
}
// A rectangle as two triangles for triangles().
void add_rect(std::vector<std::array<float, 6>>& list, float x0, float y0, float x1, float y1)
{
    list.push_back({x0, y0, x1, y0, x1, y1});
    list.push_back({x0, y0, x1, y1, x0, y1});
}

// The five direction arrows, about 100 units across, centred on the origin.
MeshFile arrow_mesh(int kind)
{
    std::vector<std::array<float, 6>> t;
    switch (kind) {
    case 0: // turn around: up on the left, across, down on the right into a head
        add_rect(t, -30, -10, -18, 30);
        add_rect(t, -30, 18, 30, 30);
        add_rect(t, 18, -10, 30, 30);
        t.push_back({8, -10, 40, -10, 24, -36});
        break;
    case 1: // left
        t.push_back({-48, 0, -16, 28, -16, -28});
        add_rect(t, -16, -10, 48, 10);
        break;
    case 2: // right
        t.push_back({48, 0, 16, 28, 16, -28});
        add_rect(t, -48, -10, 16, 10);
        break;
    case 3: // both ways
        t.push_back({-48, 0, -16, 28, -16, -28});
        t.push_back({48, 0, 16, 28, 16, -28});
        add_rect(t, -16, -10, 16, 10);
        break;
    default: // zigzag
        add_rect(t, -40, 20, 40, 32);
        add_rect(t, -40, -32, 40, -20);
        t.push_back({28, 20, 40, 20, -40, -20});
        t.push_back({40, 20, -28, -20, -40, -20});
        break;
    }
    return triangles(t);
}

// A quad whose texture coordinates take the middle of one of HUDSHEET's bands.
dx3d_files::MeshFile band_quad(float x0, float y0, float x1, float y1, const Band& band)
{
    const float v0 = static_cast<float>(band.row + kBandRows / 4) / kSheet;
    const float v1 = static_cast<float>(band.row + 3 * kBandRows / 4) / kSheet;
    return hud_quad(x0, y0, x1, y1, 0.25f, v0, 0.75f, v1);
}

// A square of 64 x 64 in one colour, or a ring (the dial's face) on the key colour.
std::vector<std::uint32_t> solid(int w, int h, std::uint32_t argb)
{
    return std::vector<std::uint32_t>(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), argb);
}
std::vector<std::uint32_t> ring()
{
    std::vector<std::uint32_t> px = solid(64, 64, kKey);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const int dx = 2 * x - 63, dy = 2 * y - 63, d2 = dx * dx + dy * dy;
            if (d2 <= 63 * 63 && d2 >= 50 * 50)
                px[static_cast<std::size_t>(y * 64 + x)] = kInk;
        }
    return px;
}

// The logo: 128 x 64, orange with a white frame of 4 pixels; a portrait: 96 x 96 in its
// speaker's colour with a darker lower half, a face on it.
std::vector<std::uint32_t> logo()
{
    std::vector<std::uint32_t> px = solid(128, 64, 0xFFF08020u);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 128; ++x)
            if (x < 4 || y < 4 || x >= 124 || y >= 60)
                px[static_cast<std::size_t>(y * 128 + x)] = 0xFFFFFFFFu;
    return px;
}
constexpr std::uint32_t kPortraitColours[11] = {0xFFE04040u, 0xFF40E040u, 0xFF4040E0u, 0xFFE0E040u,
                                                0xFFE040E0u, 0xFF40E0E0u, 0xFFA06030u, 0xFF3060A0u,
                                                0xFF60A030u, 0xFFA03060u, 0xFF808080u};
std::vector<std::uint32_t> portrait(int n)
{
    constexpr int size = gen::race_hud::kPortraitSize;
    std::vector<std::uint32_t> px = solid(size, size, kPortraitColours[n]);
    for (std::size_t i = size * size / 2; i < px.size(); ++i)
        px[i] = (px[i] >> 1 & 0x7F7F7Fu) | 0xFF000000u;
    // The face: the head's oval, the eyes and the mouth.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = static_cast<float>(x - 48) / 22.0f, dy = static_cast<float>(y - 46) / 28.0f;
            std::uint32_t& p = px[static_cast<std::size_t>(y * size + x)];
            if (dx * dx + dy * dy <= 1.0f)
                p = 0xFF000000u | gen::race_hud::kPortraitSkin;
            if (y >= 36 && y < 41 && ((x >= 35 && x < 42) || (x >= 54 && x < 61)))
                p = 0xFF202020u;
            if (y >= 58 && y < 62 && x >= 39 && x < 57)
                p = 0xFF802020u;
        }
    return px;
}

void write_container(const gen::Context& ctx)
{

    const std::vector<std::uint32_t> dial = ring();
    std::vector<respack::Item> items = {
        {"FONT.TGA", dx3d_files::encode_tga(kSheet, kSheet, big_font_sheet(), true, true)},
        {"FONT.PCX", palette_pcx(kSheet, kSheet, big_font_sheet())},
        {"HUDSHEET.TGA", dx3d_files::encode_tga(kSheet, kSheet, small_font_sheet(false), true, true)},
        {"HUDSHEET.PCX", palette_pcx(kSheet, kSheet, small_font_sheet(true))},
        {"HUDDIAL.TGA", dx3d_files::encode_tga(64, 64, dial, true, true)},
        {"HUDDIAL.PCX", palette_pcx(64, 64, dial)},
        // The layer over the whole screen, the lamp, the bar (from its origin to the right), the
        // needle (pivoting at its origin, pointing up), the dial. The layer, placed at the
        // reference screen's middle, reaches half a reference screen past each of its edges: the
        // HUD lays the 640 x 480 reference out over 0.99 of the screen from its top left corner
        // (and down by the screen's shape), so a layer of the reference's size left the screen's
        // last columns and rows uncovered.
        {"HUDLAYER.D3D", dx3d_files::encode_mesh(band_quad(-640, -480, 640, 480, kBlackBand))},
        {"HUDLAMP.D3D", dx3d_files::encode_mesh(band_quad(-6, -6, 6, 6, kWhiteBand))},
        {"HUDBAR.D3D", dx3d_files::encode_mesh(band_quad(0, -8, 240, 8, kBackgroundBand))},
        {"HUDNEEDL.D3D", dx3d_files::encode_mesh(band_quad(-2, 0, 2, 60, kWhiteBand))},
        {"HUDDIAL.D3D", dx3d_files::encode_mesh(hud_quad(-gen::race_hud::kDialHalfSide, -gen::race_hud::kDialHalfSide,
                                                         gen::race_hud::kDialHalfSide, gen::race_hud::kDialHalfSide))},
        // The dashboard's bars, centred on their origin (a meter shrinks toward its left
        // edge by moving), and the direction arrows.
        {"HUDMETER.D3D", dx3d_files::encode_mesh(band_quad(-60, -6, 60, 6, kWhiteBand))},
        // The bars' backgrounds: the same shape on a mesh of their own (an element's colour is
        // written into its mesh, and the bars change theirs every frame).
        {"HUDMBACK.D3D", dx3d_files::encode_mesh(band_quad(-60, -6, 60, 6, kBackgroundBand))},
        // The black behind the centre lines: two units square about its origin, scaled by the
        // overlay to the lines' texts (on a mesh of its own, as the layer's alpha changes).
        {"HUDBACK.D3D", dx3d_files::encode_mesh(band_quad(-1, -1, 1, 1, kBlackBand))},
        {"HUDARRT.D3D", dx3d_files::encode_mesh(arrow_mesh(0))},
        {"HUDARRL.D3D", dx3d_files::encode_mesh(arrow_mesh(1))},
        {"HUDARRR.D3D", dx3d_files::encode_mesh(arrow_mesh(2))},
        {"HUDARRB.D3D", dx3d_files::encode_mesh(arrow_mesh(3))},
        {"HUDARRZ.D3D", dx3d_files::encode_mesh(arrow_mesh(4))},
        // The countdown's digits and word, each on its own mesh, from the font sheet.
        {"HUDDIG1.D3D", dx3d_files::encode_mesh(glyph_quads("1", 4))},
        {"HUDDIG2.D3D", dx3d_files::encode_mesh(glyph_quads("2", 4))},
        {"HUDDIG3.D3D", dx3d_files::encode_mesh(glyph_quads("3", 4))},
        {"HUDGO.D3D", dx3d_files::encode_mesh(glyph_quads("GO", 4))},
        {"LOGO.TGA", dx3d_files::encode_tga(128, 64, logo(), false, false)},
    };
    for (int n = 0; n < 11; ++n) {
        char name[24];
        std::snprintf(name, sizeof name, "PORTR%02d.TGA", n);
        items.push_back({name, dx3d_files::encode_tga(96, 96, portrait(n), false, true)});
    }
    for (respack::Item& item : gen::race_hud_timeline::items())
        items.push_back(std::move(item));
    const respack::Container c = respack::pack(items);
    ctx.write_bytes("Game/HUD.IMG", c.img);
    ctx.write_bytes("Game/HUD.IND", c.ind);
    ctx.write_bytes("Game/HUD.CHK", c.chk);
}

// A character line: the sheet, the glyph's rectangle and its base (the rows of the
// rectangle under the line: the backing's row under the ink, and the two a descender reaches).
// A letter's, a figure's and the colon's rectangle is the cell's 14 columns that its black can
// reach (the values' figures keep one width, the colon is black over the whole of it); a
// punctuation mark's holds only the columns its ink and the two texels of black either side
// take, as the small font's narrow characters do, so that a text measured by its glyphs'
// rectangles is measured by its ink ("Finished!" stood in the box laid under it with 4
// pixels of black left of the F and 9 right of the "!").
std::string big_line(int code)
{
    const char ch = static_cast<char>(code);
    const Cell c = big_cell(ch);
    int x = c.x + 1, w = 14;
    const Glyph* g = glyph_of(ch);
    if (g && !std::isalnum(static_cast<unsigned char>(ch)) && ch != ':') {
        int first = 5, last = -1;
        for (std::uint8_t row : g->rows)
            for (int col = 0; col < 5; ++col)
                if (row & (0x10 >> col)) {
                    first = std::min(first, col);
                    last = std::max(last, col);
                }
        if (last >= first) {
            x = c.x + 3 + 2 * first - 2;
            w = 2 * (last - first + 1) + 4;
        }
    }
    return "FONT," + std::to_string(x) + "," + std::to_string(c.y) + "," + std::to_string(w) + ",16,1";
}
std::string small_line(int code)
{
    const SmallRect r = small_rect(static_cast<char>(code));
    return "HUDSHEET;" + std::to_string(r.x) + ";" + std::to_string(r.y) + ";" + std::to_string(r.w) + ";" +
           std::to_string(r.h) + ";" + (descends(static_cast<char>(code)) ? "3" : "1");
}

// Capitals, SPACE and SEMICOLON in the font's section; digits, punctuation and lower-case
// letters by decimal code in its _ASCII section.
std::string font_sections(const std::string& name, const std::string& distance, std::string (*line)(int))
{
    std::string out = "[" + name + "]\r\nDISTANCE=" + distance + "\r\n";
    for (char c = 'A'; c <= 'Z'; ++c)
        out += std::string(1, c) + "=" + line(c) + "\r\n";
    out += "SPACE=" + line(' ') + "\r\nSEMICOLON=" + line(';') + "\r\n\r\n[" + name + "_ASCII]\r\n";
    for (int code = 33; code < 127; ++code) {
        const bool capital = code >= 'A' && code <= 'Z';
        if (capital || code == ';' || !glyph_of(static_cast<char>(code)))
            continue;
        out += std::to_string(code) + "=" + line(code) + "\r\n";
    }
    return out + "\r\n";
}

void write_font_file(const gen::Context& ctx)
{
    ctx.write_text("Game/Ini/ovl_font.ini", gen::crlf({"[Fonts]", "Count=2", "0=BIGFONT", "1=SMALLFONT", ""}) +
                                                font_sections("BIGFONT", "2", &big_line) +
                                                font_sections("SMALLFONT", "0", &small_line));
}

// Lines with CRLF ends.
std::string lines_text(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& s : lines)
        text += s + "\r\n";
    return text;
}

// The wait screen: the logo and the portrait; the progress row (the bar and eleven lamps)
// and the texts under composites; the fade layer last, over everything. Each item has its
// own colour (the lamps share one mesh, so they share one colour). All hidden: the wait
// screen shows them.
void write_wait_file(const gen::Context& ctx)
{
    std::vector<std::string> l = {"[Pictures]",
                                  "Count=2",
                                  "0=OVL_WAIT_LOGO",
                                  "1=OVL_WAIT_PORTAIT",
                                  "",
                                  "[OVL_WAIT_LOGO]",
                                  "Parent=Screen",
                                  "Position=480;10",
                                  "",
                                  "[OVL_WAIT_PORTAIT]",
                                  "Parent=Screen",
                                  "Position=20;60",
                                  "",
                                  "[Composites]",
                                  "Count=2",
                                  "0=WAIT_PROGRESS",
                                  "1=WAIT_TEXT",
                                  "",
                                  "[WAIT_PROGRESS]",
                                  "Parent=Screen",
                                  "Position=320;440",
                                  "",
                                  "[WAIT_TEXT]",
                                  "Parent=Screen",
                                  "Position=0;200",
                                  "",
                                  "[Elements]",
                                  "Count=13",
                                  "0=OVL_PROGRESS"};
    for (int i = 0; i <= 10; ++i)
        l.push_back(std::to_string(i + 1) + "=OVL_PROGRESS_" + std::to_string(i));
    l.insert(l.end(), {"12=OVL_FADE_OUT", "", "[OVL_PROGRESS]", "Parent=WAIT_PROGRESS", "Anim=HUD_BAR",
                       "Position=-120;0", "Visible=false", "RGBA=40;40;160;255", ""});
    for (int i = 0; i <= 10; ++i)
        l.insert(l.end(), {"[OVL_PROGRESS_" + std::to_string(i) + "]", "Parent=WAIT_PROGRESS", "Anim=HUD_LAMP",
                           "Position=" + std::to_string(-100 + 20 * i) + ";0", "RGBA=255;220;0;255", ""});
    l.insert(l.end(), {"[OVL_FADE_OUT]", "Parent=Screen", "Anim=HUD_LAYER", "Position=320;240", "RGBA=0;0;0;0", "",
                       "[Strings]", "Count=9"});
    for (int i = 0; i < 7; ++i)
        l.push_back(std::to_string(i) + "=STRING_LINES_" + std::to_string(i));
    l.insert(l.end(), {"7=STRING_TRACK", "8=STRING_RACETYPE", ""});
    // The text lines: proportional, 36 slots, each a shade of its own, empty until the
    // loading screen writes its event's text into them; like the two title lines, far enough
    // apart, and short enough, for the texts at twice their size (320 x 200): 28 units apart,
    // a glyph's 12 rows and a comma's tail under them at twice their size (24 apart, the
    // tail reaches into the next line's letters).
    static constexpr const char* kLineColours[7] = {"255;255;255;255", "200;255;200;255", "200;200;255;255",
                                                    "255;200;200;255", "255;255;160;255", "160;255;255;255",
                                                    "255;160;255;255"};
    for (int i = 0; i < 7; ++i)
        l.insert(l.end(), {"[STRING_LINES_" + std::to_string(i) + "]", "Parent=WAIT_TEXT", "Length=36",
                           "Type=Proportional", "Font=SMALLFONT", "Alignment=LEFT",
                           "Position=40;" + std::to_string(i * 28), std::string("RGBA=") + kLineColours[i], ""});
    l.insert(l.end(), {"[STRING_TRACK]", "Parent=Screen", "Length=20", "Type=Fixed", "Font=BIGFONT", "Alignment=CENTER",
                       "Position=320;100", "RGBA=0;255;128;255", "Text=TRACK", "", "[STRING_RACETYPE]", "Parent=Screen",
                       "Length=20", "Type=Fixed", "Font=BIGFONT", "Alignment=CENTER", "Position=320;140",
                       "RGBA=255;64;64;255", "Text=RACE"});
    ctx.write_text("Game/Ini/ovl_wait.ini", lines_text(l));
}

// The loading screen's events. Types: one for every race, one for chases only, one that
// refuses time trials, one the player would speak (which no event passes). Eleven speakers
// with the portraits of the container, eight clubs, one track per map line. Events 0 and 1
// pass every race the catalogue sets up (their speakers 9 and 10 are never checked for
// taking part, their track, club and subject names are in no list); event 1's text fills
// the seven lines, and every text shows whole on them.
void write_event_files(const gen::Context& ctx)
{
    static constexpr const char* kSpeakers[11] = {"Ardo",  "Belin", "Corra", "Dessa", "Emmet", "Farol",
                                                  "Galen", "Hiske", "Ivor",  "Jorna", "Kesti"};
    static constexpr const char* kClubs[8] = {"Westwind",  "Redline", "Ironhill", "Bluecoast",
                                              "Northgate", "Sunmark", "Greyport", "Oakridge"};
    std::vector<std::string> l = {
        "[Types]",    "Count=4",          "0=General", "1=Chase",    "2=Circuit",           "3=Personal",
        "",           "[General]",        "",          "[Chase]",    "onlyInChaseTrack=1",  "",
        "[Circuit]",  "allowTimeTrial=0", "",          "[Personal]", "speakerIsYourself=1", "",
        "[Speakers]", "Count=11"};
    for (int i = 0; i < 11; ++i)
        l.push_back(std::to_string(i) + "=" + kSpeakers[i]);
    l.insert(l.end(), {"", "[Pictures]", "Count=11"});
    for (int i = 0; i < 11; ++i) {
        char name[24];
        std::snprintf(name, sizeof name, "PORTR%02d.TGA", i);
        l.push_back(std::to_string(i) + "=" + name);
    }
    l.insert(l.end(), {"", "[Clubs]", "Count=8"});
    for (int i = 0; i < 8; ++i)
        l.push_back(std::to_string(i) + "=" + kClubs[i]);
    const auto tracks = gen::sample_tracks();
    l.insert(l.end(), {"", "[Tracks]", "Count=" + std::to_string(tracks.size())});
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "Stage%02d", static_cast<int>(i));
        l.push_back(std::to_string(i) + "=" + name);
    }
    l.insert(l.end(), {"", "[Events]", "Count=6", "0=General,Jorna,anywhere,anyclub,nobody",
                       "1=general, Kesti, anywhere, anyclub, nobody", "2=Chase,Ivor,anywhere,anyclub,nobody",
                       "3=Circuit,Corra,Stage00,anyclub,Ardo", "4=General,Farol,anywhere,Westwind,nobody",
                       "5=Personal,Ivor,anywhere,anyclub,nobody"});
    ctx.write_text("Game/Ini/ovl_events.ini", lines_text(l));
    ctx.write_text(
        "Game/Ini/events.ini",
        lines_text({"[Events]", "0=Jorna says: the road is wet after the night rain, so brake early.",
                    "1=Kesti reports that the organisers have checked every corner of the course twice "
                    "this morning, that the marshals stand at their posts along the whole lap, and that "
                    "the weather should hold until the last car has crossed the line.",
                    "2=Ivor: the police wait behind the bridge.", "3=Corra wants revenge on Ardo on this very stage.",
                    "4=Farol greets the members of Westwind.", "5=This line is never shown."}));
}

} // namespace

RUZI_GEN_STEP(hud_content)
{
    write_container(ctx);
    write_font_file(ctx);
    write_wait_file(ctx);
    write_event_files(ctx);
}
