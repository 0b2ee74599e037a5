#pragma once
// What the HUD's characters should look like, written out here rather than taken from the
// font sheets the game draws from: the small font's shapes five rows high (three columns
// wide, D, K, N and U four, M, W and X five) and the big font's 5 x 7 shapes of the capitals,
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
        {'A', {".#.", "#.#", "#.#", "###", "#.#"}},           {'B', {"##.", "#.#", "##.", "#.#", "##."}},
        {'C', {".##", "#..", "#..", "#..", ".##"}},           {'D', {"###.", ".#.#", ".#.#", ".#.#", "###."}},
        {'E', {"###", "#..", "##.", "#..", "###"}},           {'F', {"###", "#..", "###", "#..", "#.."}},
        {'G', {".##", "#..", "#.#", "#.#", ".##"}},           {'H', {"#.#", "#.#", "###", "#.#", "#.#"}},
        {'I', {".#.", ".#.", ".#.", ".#.", ".#."}},           {'J', {"..#", "..#", "..#", "#.#", ".#."}},
        {'K', {"#..#", "#.#.", "##..", "#.#.", "#..#"}},      {'L', {"#..", "#..", "#..", "#..", "###"}},
        {'M', {"#...#", "##.##", "#.#.#", "#...#", "#...#"}}, {'N', {"#..#", "##.#", "#.##", "#..#", "#..#"}},
        {'O', {".#.", "#.#", "#.#", "#.#", ".#."}},           {'P', {"##.", "#.#", "##.", "#..", "#.."}},
        {'Q', {".#.", "#.#", "#.#", "##.", ".##"}},           {'R', {"##.", "#.#", "###", "##.", "#.#"}},
        {'S', {".##", "#..", ".#.", "..#", "##."}},           {'T', {"###", ".#.", ".#.", ".#.", ".#."}},
        {'U', {"#..#", "#..#", "#..#", "#..#", ".##."}},      {'V', {"#.#", "#.#", "#.#", ".#.", ".#."}},
        {'W', {"#...#", "#...#", "#.#.#", "##.##", "#...#"}}, {'X', {"#...#", ".#.#.", "..#..", ".#.#.", "#...#"}},
        {'Y', {"#.#", "#.#", ".#.", ".#.", ".#."}},           {'Z', {"###", "..#", ".#.", "#..", "###"}},
        {'0', {"###", "#.#", "#.#", "#.#", "###"}},           {'1', {".#.", "##.", ".#.", ".#.", "###"}},
        {'2', {".#.", "#.#", "..#", ".##", "###"}},           {'3', {"###", "..#", ".##", "..#", "###"}},
        {'4', {"#..", "#.#", "###", "..#", "..#"}},           {'5', {"###", "#..", "###", "..#", "###"}},
        {'6', {"##.", "#..", "###", "#.#", "###"}},           {'7', {"###", "..#", "..#", ".#.", ".#."}},
        {'8', {"###", "#.#", ".#.", "#.#", "###"}},           {'9', {"###", "#.#", "###", "..#", "###"}},
        {'/', {"..#", "..#", ".#.", "#..", "#.."}},           {':', {"...", ".#.", "...", ".#.", "..."}},
        {'=', {"...", "###", "...", "###", "..."}},           {'.', {"...", "...", "...", "...", ".#."}},
        {',', {"...", "...", "##.", ".#.", "#.."}},           {' ', {"...", "...", "...", "...", "..."}},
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

// A grid read off a picture: rows of '#' and '.'.
using Grid = std::vector<std::string>;

// How many places two grids of one size differ in.
inline int distance(const Grid& a, const std::vector<std::string_view>& b)
{
    int d = 0;
    for (std::size_t y = 0; y < a.size() && y < b.size(); ++y)
        for (std::size_t x = 0; x < a[y].size() && x < b[y].size(); ++x)
            d += a[y][x] != b[y][x] ? 1 : 0;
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

// The character whose shape a place is nearest to, and how near; '?' when two shapes are
// equally near. `grid_of(cols)` reads the place as a glyph of cols - 2 columns with a blank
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
        } else if (d == best.distance) {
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
