#pragma once
// What the HUD's characters should look like, written out here rather than taken from the
// font sheets the game draws from: the small font's shapes five rows high (three columns
// wide, B, D, K, N, P and U four, M, O, W and X five; the comma's sixth row its tail under
// the line, a row a shape without it leaves blank) and the big font's 5 x 7 shapes of the capitals,
// the digits and the few signs the race's and the requesters' texts show (a speed backward
// its minus; '#' ink, '.' none; the blank all none). A check reads a character off the screen (or a sheet) into a
// grid of a shape's width (and a blank column either side) and names the shape it is
// nearest to. Any two letters of a font, and any letter and figure, differ in at least a
// quarter of the ink of the one with less (apart(), the rule a person's eye accepts: an M
// that is an H with its bar moved is not a letter of its own, nor an I that is a 1
// without its flag).
#include <algorithm>
#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace hud_letters {

struct Shape {
    char c;
    std::vector<std::string_view> rows;
};

inline const std::vector<Shape>& small_shapes()
{
    static const std::vector<Shape> s = {
        {'A', {".#.", "#.#", "#.#", "###", "#.#"}},           {'B', {"##..", "#.#.", "####", "#..#", "###."}},
        {'C', {".##", "#..", "#..", "#..", ".##"}},           {'D', {"###.", ".#.#", ".#.#", ".#.#", "###."}},
        {'E', {"###", "#..", "##.", "#..", "###"}},           {'F', {"###", "#..", "###", "#..", "#.."}},
        {'G', {".##", "#..", "#.#", "#.#", ".##"}},           {'H', {"#.#", "#.#", "###", "#.#", "#.#"}},
        {'I', {".#.", ".#.", ".#.", ".#.", ".#."}},           {'J', {"..#", "..#", "..#", "#.#", ".#."}},
        {'K', {"#..#", "#.##", "##..", "#.##", "#..#"}},      {'L', {"#..", "#..", "#..", "#..", "###"}},
        {'M', {"#...#", "##.##", "#.#.#", "#...#", "#...#"}}, {'N', {"#..#", "##.#", "#.##", "#..#", "#..#"}},
        {'O', {".###.", "#...#", "#...#", "#...#", ".###."}}, {'P', {"####", "#..#", "#..#", "###.", "#..."}},
        {'Q', {".#.", "#.#", "#.#", "##.", ".##"}},           {'R', {"##.", "#.#", "###", "##.", "#.#"}},
        {'S', {".##", "#..", ".#.", ".##", "##."}},           {'T', {"###", ".#.", ".#.", ".#.", ".#."}},
        {'U', {"#..#", "#..#", "#..#", "#..#", ".##."}},      {'V', {"#.#", "#.#", "#.#", ".#.", ".#."}},
        {'W', {"#...#", "#...#", "#.#.#", "##.##", "#...#"}}, {'X', {"#...#", ".#.#.", "..#..", ".#.#.", "#...#"}},
        {'Y', {"#.#", "#.#", ".#.", ".#.", ".#."}},           {'Z', {"###", "..#", ".#.", "#..", "###"}},
        {'0', {"###", "#.#", "#.#", "#.#", "###"}},           {'1', {".#.", "##.", ".#.", ".#.", "###"}},
        {'2', {"##.", "..#", "###", "#..", "###"}},           {'3', {"###", "..#", ".##", "..#", "###"}},
        {'4', {"#..", "#.#", "###", "..#", "..#"}},           {'5', {"###", "#..", "###", "..#", "###"}},
        {'6', {"##.", "#..", "###", "#.#", "###"}},           {'7', {"###", "..#", ".#.", ".#.", "#.."}},
        {'8', {"###", "#.#", ".#.", "#.#", "###"}},           {'9', {"###", "#.#", "###", "..#", "###"}},
        {'/', {"..#", ".##", ".#.", "##.", "#.."}},           {':', {"...", ".#.", "...", ".#.", "..."}},
        {'=', {"...", "###", "...", "###", "..."}},           {'.', {"...", "...", "...", "...", ".#."}},
        {',', {"...", "...", "...", "...", "##.", "#.."}},    {' ', {"...", "...", "...", "...", "..."}},
        {'-', {"...", "...", "###", "...", "..."}},
    };
    return s;
}

inline const std::vector<Shape>& big_shapes()
{
    static const std::vector<Shape> s = {
        {'A', {".###.", "#...#", "#...#", "#...#", "#####", "#...#", "#...#"}},
        {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
        {'C', {".####", "#....", "#....", "#....", "#....", "#....", ".####"}},
        {'D', {"###..", "#..#.", "#...#", "#...#", "#...#", "#..#.", "###.."}},
        {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
        {'F', {"#####", "#....", "#....", "###..", "#....", "#....", "#...."}},
        {'G', {".####", "#....", "#....", "#..##", "#...#", "#...#", ".###."}},
        {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
        {'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
        {'J', {"..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."}},
        {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
        {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
        {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
        {'N', {"#...#", "##..#", "##..#", "#.#.#", "#..##", "#..##", "#...#"}},
        {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
        {'P', {"####.", "#...#", "#...#", "#...#", "####.", "#....", "#...."}},
        {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
        {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
        {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
        {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
        {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
        {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
        {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."}},
        {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
        {'Y', {"#...#", "#...#", "#...#", ".#.#.", "..#..", "..#..", "..#.."}},
        {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
        {'0', {".###.", "#..##", "#..##", "#.#.#", "##..#", "##..#", ".###."}},
        {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
        {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
        {'3', {"#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###."}},
        {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
        {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
        {'6', {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}},
        {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
        {'8', {".###.", "#...#", ".#.#.", ".###.", "#...#", "#...#", ".###."}},
        {'9', {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}},
        {'/', {".....", "....#", "...#.", "..#..", ".#...", "#....", "....."}},
        {':', {".....", ".##..", ".##..", ".....", ".##..", ".##..", "....."}},
        {'=', {".....", ".....", "#####", ".....", "#####", ".....", "....."}},
        {'.', {".....", ".....", ".....", ".....", ".....", ".##..", ".##.."}},
        {' ', {".....", ".....", ".....", ".....", ".....", ".....", "....."}},
        {'-', {".....", ".....", ".....", "#####", ".....", ".....", "....."}},
    };
    return s;
}

// Other forms of the big font's characters that a person also knows them by, though the font
// draws them otherwise: a letter must stand apart from these as well, or it is read as the
// character they are a form of (a G whose bowl closes under a hooked top is a 6 with a round
// top: the count-down's "GO" read "60").
inline const std::vector<Shape>& big_other_forms()
{
    static const std::vector<Shape> s = {
        {'6', {".###.", "#...#", "#....", "####.", "#...#", "#...#", ".###."}},
    };
    return s;
}

// The forms a person knows some of the small font's characters by, written here apart from
// how the font draws them (several forms a character), and the marks each is taken for when
// drawn otherwise: the font's glyph of the character, as the screen draws it, must stand
// nearer a form of its own than any form of the mark, or a person reads the mark.
inline const std::vector<Shape>& small_known_forms()
{
    static const std::vector<Shape> s = {
        // A 2 is known by its top stroke running across into its right side and on down to
        // the left: square, or a diagonal from a rounded corner.
        {'2', {"###", "..#", "###", "#..", "###"}},
        {'2', {"##.", "..#", ".#.", "#..", "###"}},
        // A question mark: a hook from a rounded or a square top down to a stem over its dot.
        {'?', {".#.", "#.#", "..#", ".#.", ".#."}},
        {'?', {"###", "..#", ".##", "...", ".#."}},
        // A K: its arms out from its stem's middle, straight or diagonal.
        {'K', {"#.#", "#.#", "##.", "#.#", "#.#"}},
        {'K', {"#..#", "#.#.", "##..", "#.#.", "#..#"}},
        // An R: a closed bowl over a leg.
        {'R', {"##.", "#.#", "##.", "#.#", "#.#"}},
        {'R', {"###", "#.#", "##.", "#.#", "#.#"}},
        // A P: a closed bowl, round or square, three or four columns wide, over its stem.
        {'P', {"##.", "#.#", "##.", "#..", "#.."}},
        {'P', {"###", "#.#", "###", "#..", "#.."}},
        {'P', {"###.", "#..#", "###.", "#...", "#..."}},
        {'P', {"####", "#..#", "####", "#...", "#..."}},
        // An F: two bars out from its stem, the lower short or whole.
        {'F', {"###", "#..", "##.", "#..", "#.."}},
        {'F', {"###", "#..", "###", "#..", "#.."}},
        // A 7: a bar, whole or short, over a stem that runs straight down to the left, or
        // leans and then falls straight (a stem that steps sideways halfway down is a question
        // mark's hook over its dot).
        {'7', {"###", "..#", ".#.", ".#.", "#.."}},
        {'7', {"###", "..#", ".#.", ".#.", ".#."}},
        {'7', {".##", "..#", ".#.", "#..", "#.."}},
        // A slash: one stroke from the bottom left corner to the top right, each step
        // overlapping the next.
        {'/', {"..#", ".##", ".#.", "##.", "#.."}},
        // A D: a stem and a round side, the bars running past the stem or not.
        {'D', {"##.", "#.#", "#.#", "#.#", "##."}},
        {'D', {"###.", ".#.#", ".#.#", ".#.#", "###."}},
        // An O: round and wider than a figure, four or five columns.
        {'O', {".##.", "#..#", "#..#", "#..#", ".##."}},
        {'O', {".###.", "#...#", "#...#", "#...#", ".###."}},
        // A 0: as narrow as the other figures, a box or an oval.
        {'0', {"###", "#.#", "#.#", "#.#", "###"}},
        {'0', {".#.", "#.#", "#.#", "#.#", ".#."}},
        // An S: from its top right round to its bottom left, by steps or through a whole
        // middle bar, its corners round, three or four columns wide.
        {'S', {".##", "#..", ".#.", "..#", "##."}},
        {'S', {".##", "#..", "###", "..#", "##."}},
        {'S', {".###", "#...", ".##.", "...#", "###."}},
        // A B: a stem with two closed bowls, round or square, the lower as wide as the upper
        // or wider.
        {'B', {"##.", "#.#", "##.", "#.#", "##."}},
        {'B', {"###", "#.#", "##.", "#.#", "###"}},
        {'B', {"##.", "#.#", "###", "#.#", "##."}},
        {'B', {"###.", "#..#", "###.", "#..#", "###."}},
        // A 5: a square corner of top bar and stem over its bowl, square or round.
        {'5', {"###", "#..", "###", "..#", "###"}},
        {'5', {"###", "#..", "##.", "..#", "##."}},
        // A comma: a dot on the line with its tail under the line, down to the left.
        {',', {"...", "...", "...", "...", ".#.", "#.."}},
        {',', {"...", "...", "...", "...", "##.", "#.."}},
        {',', {"...", "...", "...", "...", "##.", ".#."}},
        // A "greater than": two strokes that meet in a point on the right, as tall as a
        // letter or in its lower part.
        {'>', {"#..", ".#.", "..#", ".#.", "#.."}},
        {'>', {"...", "#..", ".#.", "#..", "..."}},
        {'>', {"...", "...", "#..", ".#.", "#.."}},
        {'>', {"...", "...", "##.", ".#.", "#.."}},
        // A semicolon: a dot above a comma.
        {';', {"...", ".#.", "...", ".#.", "#.."}},
        {';', {".#.", "...", "...", ".#.", "#.."}},
        {';', {"...", ".#.", "...", "##.", "#.."}},
    };
    return s;
}

// Which mark a character is taken for where its glyph comes near the mark's forms, and why.
struct LookAlike {
    char c, mark;
    std::string_view why;
};
inline const std::vector<LookAlike>& small_look_alikes()
{
    static const std::vector<LookAlike> s = {
        {'2', '?',
         "a 2 whose top is a point over its sides reads as a question mark's hook (the lap label \"L2\" "
         "read \"L?\")"},
        {'K', 'R', "a K whose arms close towards its stem reads as an R's bowl and leg"},
        {'P', 'F', "a P whose bowl shows open at its right reads as an F's bars"},
        {'P', 'D', "a P whose bowl runs down to a stem of one row reads as a D"},
        {'?', '7', "a question mark whose hook runs down into its dot reads as a 7's bar and leg"},
        {'7', '?',
         "a 7 whose stem steps sideways halfway down reads as a question mark's hook over its dot (the dial's "
         "\"7\" at 320 x 200)"},
        {'O', '0', "an O as narrow as a figure reads as a 0 (\"POS\" read \"P0S\")"},
        {'0', 'O', "a 0 as round and wide as a letter reads as an O"},
        {'5', 'S', "a 5 with round corners reads as an S"},
        {'S', '5', "an S whose steps meet only at their corners reads as a 5 (\"POS\" read \"PO5\")"},
        {'B', 'R',
         "a B of two bowls alike differs from an R by its bottom row alone and reads as one at 320x200 "
         "(\"BACK ON THE ROAD\" read \"RACK ON THE ROAD\")"},
        {'/', '7',
         "a slash whose steps meet only at their corners reads as a stroke from half its height with a spur "
         "at its top, a 7's bar over its leg (\"KM/H\" read \"KM7H\")"},
        {',', ';',
         "a comma that stands up to the middle of the line reads as a semicolon (\"YES, N\" read \"YES; N\")"},
        {',', '>',
         "a comma whose head stands above the line hooks against the letter before it (\"YES,\" read \"YES>\")"},
    };
    return s;
}

// The shapes a person reads the small font's characters by: the font's written-out shapes,
// but for the characters of the look-alike table and their marks, which are read by the
// forms a person knows them by.
inline std::vector<Shape> small_shapes_as_known()
{
    std::vector<Shape> out;
    const auto known = [](char c) {
        for (const LookAlike& l : small_look_alikes())
            if (l.c == c || l.mark == c)
                return true;
        return false;
    };
    for (const Shape& s : small_shapes())
        if (!known(s.c))
            out.push_back(s);
    for (const Shape& s : small_known_forms())
        out.push_back(s);
    return out;
}

// A grid read off a picture: rows of '#' and '.'.
using Grid = std::vector<std::string>;

// How many places two grids of one size differ in; the rows under the shorter one (under
// the line, where only a descender reaches) count the longer one's ink.
inline int distance(const Grid& a, const std::vector<std::string_view>& b)
{
    int d = 0;
    for (std::size_t y = 0; y < a.size() && y < b.size(); ++y)
        for (std::size_t x = 0; x < a[y].size() && x < b[y].size(); ++x)
            d += a[y][x] != b[y][x] ? 1 : 0;
    for (std::size_t y = b.size(); y < a.size(); ++y)
        d += static_cast<int>(std::count(a[y].begin(), a[y].end(), '#'));
    for (std::size_t y = a.size(); y < b.size(); ++y)
        d += static_cast<int>(std::count(b[y].begin(), b[y].end(), '#'));
    return d;
}

inline int ink(const std::vector<std::string_view>& rows)
{
    int n = 0;
    for (std::string_view r : rows)
        for (char c : r)
            n += c == '#' ? 1 : 0;
    return n;
}

// How many places two shapes differ in, the narrower laid over the wider where they are
// nearest.
inline int shape_distance(const Shape& a, const Shape& b)
{
    const Shape& narrow = a.rows.front().size() <= b.rows.front().size() ? a : b;
    const Shape& wide = &narrow == &a ? b : a;
    const std::size_t extra = wide.rows.front().size() - narrow.rows.front().size();
    int best = 1 << 20;
    for (std::size_t off = 0; off <= extra; ++off) {
        Grid padded;
        for (std::string_view r : narrow.rows)
            padded.push_back(std::string(off, '.') + std::string(r) + std::string(extra - off, '.'));
        best = std::min(best, distance(padded, wide.rows));
    }
    return best;
}

// Whether two shapes are apart enough for a person to tell them at a glance: they differ
// in at least a quarter of the ink of the one with less.
inline bool apart(const Shape& a, const Shape& b)
{
    return 4 * shape_distance(a, b) >= std::min(ink(a.rows), ink(b.rows));
}

// The character whose shape a place is nearest to, and how near; '?' when shapes of two
// characters are equally near. `grid_of(cols)` reads the place as a glyph of cols - 2 columns with a blank
// column either side (its margins, where a wider glyph would have ink), centred where such
// a glyph is; each shape is compared with its margins. The grid read for the nearest shape
// comes with it.
struct Reading {
    char c = '?';
    int distance = 0;
    Grid grid;
};
template <class GridOf>
Reading read(GridOf grid_of, const std::vector<Shape>& shapes)
{
    std::map<std::size_t, Grid> grids;
    Reading best{'?', 1 << 20, {}};
    bool tie = false;
    for (const Shape& s : shapes) {
        const std::size_t cols = s.rows.front().size() + 2;
        if (!grids.count(cols))
            grids[cols] = grid_of(static_cast<int>(cols));
        // The grid against the shape with a blank margin either side.
        const Grid& g = grids[cols];
        int d = 0;
        for (std::size_t y = 0; y < g.size() && y < s.rows.size(); ++y)
            for (std::size_t x = 0; x < g[y].size() && x < cols; ++x)
                d += g[y][x] != (x == 0 || x == cols - 1 ? '.' : s.rows[y][x - 1]) ? 1 : 0;
        if (d < best.distance) {
            best = {s.c, d, grids[cols]};
            tie = false;
        } else if (d == best.distance && s.c != best.c) {
            tie = true;
        }
    }
    if (tie)
        best.c = '?';
    return best;
}

// The shape of a character; none when the font has none.
inline const Shape* shape_of(char c, const std::vector<Shape>& shapes)
{
    for (const Shape& s : shapes)
        if (s.c == c)
            return &s;
    return nullptr;
}

} // namespace hud_letters
