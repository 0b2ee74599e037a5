#pragma once
// Pixels of the menu's sample pictures, shared by the picture folder's step and the
// resource containers' step, and the menu's colours: every text of the menu is black on
// a light picture or white on a dark one, each pair at a contrast of 4.5:1 or more.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "menu/picfiles.hpp"

namespace gen::menupictures {

struct Pixel {
    std::uint8_t b, g, r, a;
};

// The relative luminance of a colour (sRGB) and the contrast of two, as readers of a
// screen measure them (1 to 21).
inline double luminance(Pixel p)
{
    const auto lin = [](std::uint8_t c8) {
        const double c = c8 / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(p.r) + 0.7152 * lin(p.g) + 0.0722 * lin(p.b);
}

inline double contrast(Pixel a, Pixel b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

inline constexpr Pixel kBlack{0, 0, 0, 255};
inline constexpr Pixel kWhite{255, 255, 255, 255};

// A light colour of its own for the n-th picture of a set (each channel 195 to 250, no
// two of the first thousands alike): black text reads on it at 12:1 or more, the dark
// grey of small print at 5:1 or more.
inline Pixel light_colour(int n)
{
    return {static_cast<std::uint8_t>(195 + (n * 29) % 56), static_cast<std::uint8_t>(195 + (n * 53) % 55),
            static_cast<std::uint8_t>(195 + (n * 37) % 53), 255};
}

// A dark colour of its own for the n-th picture of a set (each channel 20 to 70): white
// text reads on it at 9:1 or more.
inline Pixel dark_colour(int n)
{
    return {static_cast<std::uint8_t>(20 + (n * 29) % 51), static_cast<std::uint8_t>(20 + (n * 23) % 51),
            static_cast<std::uint8_t>(20 + (n * 37) % 51), 255};
}

// The colour scaled towards black (f below 1) or white (f above 1).
inline Pixel shade(Pixel p, double f)
{
    const auto s = [f](std::uint8_t c) {
        const double v = f <= 1 ? c * f : c + (255 - c) * (f - 1);
        return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0));
    };
    return {s(p.b), s(p.g), s(p.r), p.a};
}

// Fails the generator when a text colour would not read on a picture colour.
inline void require_readable(Pixel text, Pixel under, const std::string& what)
{
    if (contrast(text, under) < 4.5)
        throw std::runtime_error(what + ": text and picture have a contrast below 4.5:1");
}

// A screen's or dialog's background (24 bits, rows from the top): a band at the top (44
// pixels, where the title, quit and help sit) and one at the bottom (`footer` pixels, the
// buttons' shelf), both reaching the picture's edges in a slightly darker shade, and
// between them the page in the colour, a little darker downwards, framed in dark grey;
// the buttons the screens put into the corners sit on the bands, not over the frame.
inline std::vector<std::uint8_t> background_picture(int w, int h, Pixel colour, int footer = 36);
// The bottom band of a message box's picture ("WMe", the clubs' welcomes "Welc0".."Welc7"):
// its buttons stand 20 pixels above the picture's bottom (16 on the new player's name
// dialog, which shows "WMe" too), and the band holds them whole.
inline constexpr int kMessageBoxFooter = 60;

// Rows from the top, depth/8 bytes a pixel (blue, green, red, alpha).
inline std::vector<std::uint8_t> picture(int w, int h, int depth, const std::function<Pixel(int, int)>& at)
{
    const int ps = depth / 8;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) *
                                  static_cast<std::size_t>(ps));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Pixel p = at(x, y);
            std::uint8_t* q =
                out.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) *
                                 static_cast<std::size_t>(ps);
            q[0] = p.b;
            q[1] = p.g;
            q[2] = p.r;
            if (ps == 4)
                q[3] = p.a;
        }
    return out;
}

inline std::vector<std::uint8_t> background_picture(int w, int h, Pixel colour, int footer)
{
    const int header = 44;
    const Pixel band = shade(colour, 0.9), frame{90, 90, 90, 255};
    return picture(w, h, 24, [&](int x, int y) -> Pixel {
        if (y < header || y >= h - footer)
            return y == header - 1 || y == h - footer ? frame : band;
        if (x < 3 || x >= w - 3)
            return frame;
        return shade(colour, 1.0 - 0.08 * (y - header) / (h - header - footer));
    });
}

// The 16x16 logo: red in the picture folder, blue in the first container.
inline std::vector<std::uint8_t> logo(bool inContainer)
{
    return picture(16, 16, 24, [&](int, int) -> Pixel {
        return inContainer ? Pixel{255, 0, 0, 0} : Pixel{0, 0, 255, 0};
    });
}

// Bitmaps of every kind the reader takes: 6 x 4 pictures of the core header, 1, 4, 8,
// 16 (5-5-5 and 5-6-5), 24 and 32 bits, run-length coded 4 and 8 bits, rows top-down.
inline std::vector<std::pair<std::string, std::vector<std::uint8_t>>> sample_bitmaps()
{
    using menu::picfiles::bmp_pitch;
    using menu::picfiles::BmpFields;
    constexpr int w = 6, h = 4;
    const auto index = [](int x, int y) { return (x + 2 * y) % 4; };
    const std::vector<std::array<std::uint8_t, 3>> palette = {{0, 0, 0}, {0, 0, 255}, {0, 255, 0}, {255, 255, 255}};
    auto make = [&](int bits, bool topDown, const std::function<void(std::uint8_t*, int, int)>& put) {
        BmpFields f;
        f.width = w;
        f.height = topDown ? -h : h;
        f.bitCount = bits;
        const int pitch = static_cast<int>(bmp_pitch(w, bits));
        f.data.assign(static_cast<std::size_t>(pitch) * h, 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                put(f.data.data() + (topDown ? y : h - 1 - y) * pitch, x, y);
        if (bits <= 8)
            f.colors = palette;
        return f;
    };
    auto rgb = [&](int bits, bool topDown) {
        return make(bits, topDown, [&](std::uint8_t* row, int x, int y) {
            std::uint8_t* p = row + x * (bits / 8);
            p[0] = static_cast<std::uint8_t>(x * 40);
            p[1] = static_cast<std::uint8_t>(y * 60);
            p[2] = static_cast<std::uint8_t>(200 - x * 20);
            if (bits == 32)
                p[3] = 255;
        });
    };
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> out;
    BmpFields core = rgb(24, false);
    core.headerSize = 12;
    out.emplace_back("core24.bmp", menu::picfiles::bmp_file(core));
    out.emplace_back("mono.bmp", menu::picfiles::bmp_file(make(1, false, [&](std::uint8_t* row, int x, int y) {
                         if (index(x, y) & 1)
                             row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
                     })));
    out.emplace_back("pal4.bmp", menu::picfiles::bmp_file(make(4, false, [&](std::uint8_t* row, int x, int y) {
                         row[x / 2] |= static_cast<std::uint8_t>(x % 2 ? index(x, y) : index(x, y) << 4);
                     })));
    out.emplace_back("pal8.bmp", menu::picfiles::bmp_file(make(8, false, [&](std::uint8_t* row, int x, int y) {
                         row[x] = static_cast<std::uint8_t>(index(x, y));
                     })));
    for (const bool six : {false, true}) {
        BmpFields f = make(16, false, [&](std::uint8_t* row, int x, int y) {
            const int v = (x * 5) << (six ? 11 : 10) | (y * 7) << 5 | x * 3;
            row[2 * x] = static_cast<std::uint8_t>(v);
            row[2 * x + 1] = static_cast<std::uint8_t>(v >> 8);
        });
        if (six) {
            f.compression = 3;
            f.masks = {0xF800, 0x7E0, 0x1F};
        }
        out.emplace_back(six ? "rgb565.bmp" : "rgb555.bmp", menu::picfiles::bmp_file(f));
    }
    out.emplace_back("rgb24.bmp", menu::picfiles::bmp_file(rgb(24, false)));
    out.emplace_back("rgb32.bmp", menu::picfiles::bmp_file(rgb(32, false)));
    out.emplace_back("topdown24.bmp", menu::picfiles::bmp_file(rgb(24, true)));
    BmpFields rle8 = make(8, false, [](std::uint8_t*, int, int) {});
    rle8.compression = 1;
    rle8.data.clear();
    BmpFields rle4 = make(4, false, [](std::uint8_t*, int, int) {});
    rle4.compression = 2;
    rle4.data.clear();
    for (int y = h - 1; y >= 0; --y) {
        // A run of two, then the rest as literals.
        rle8.data.insert(rle8.data.end(), {2, static_cast<std::uint8_t>(index(0, y)), 0, 4});
        for (int x = 2; x < w; ++x)
            rle8.data.push_back(static_cast<std::uint8_t>(index(x, y)));
        rle8.data.insert(rle8.data.end(), {0, 0});
        rle4.data.insert(rle4.data.end(), {6, static_cast<std::uint8_t>(index(0, y) << 4 | index(1, y)), 0, 0});
    }
    rle8.data.insert(rle8.data.end(), {0, 1});
    rle4.data.insert(rle4.data.end(), {0, 1});
    out.emplace_back("rle8.bmp", menu::picfiles::bmp_file(rle8));
    out.emplace_back("rle4.bmp", menu::picfiles::bmp_file(rle4));
    return out;
}

} // namespace gen::menupictures
