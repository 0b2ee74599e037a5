#pragma once
// The game's palette of the 256-colour modes, carried by the accumulator picture
// "init.pcx": a 6 x 6 x 6 colour cube (index 36 r + 6 g + b for the levels 0, 51, ..., 255),
// a grey ramp of 38 steps (216-253), index 254 black (the transparent index) and 255 white.
// Every 8-bit picture the palette modes load is drawn in it.
#include <cstdint>
#include <vector>

#include "vezaroz/picfile.hpp"

namespace gen::game_palette {

inline constexpr int kGreyFirst = 216;
inline constexpr int kGreySteps = 38;

// The palette as a PCX file stores it (red, green, blue of each entry).
inline std::vector<std::uint8_t> palette()
{
    std::vector<std::uint8_t> p(picfile::kPcxPaletteSize, 0);
    for (int i = 0; i < 256; ++i) {
        int r = 0, g = 0, b = 0;
        if (i < kGreyFirst) {
            r = (i / 36) * 51;
            g = (i / 6 % 6) * 51;
            b = (i % 6) * 51;
        } else if (i < kGreyFirst + kGreySteps) {
            r = g = b = (i - kGreyFirst) * 255 / (kGreySteps - 1);
        } else if (i == 255) {
            r = g = b = 255;
        }
        p[static_cast<std::size_t>(3 * i)] = static_cast<std::uint8_t>(r);
        p[static_cast<std::size_t>(3 * i + 1)] = static_cast<std::uint8_t>(g);
        p[static_cast<std::size_t>(3 * i + 2)] = static_cast<std::uint8_t>(b);
    }
    return p;
}

// The cube's entry of the levels r, g, b (each 0 to 5).
constexpr std::uint8_t cube(int r, int g, int b)
{
    return static_cast<std::uint8_t>(36 * r + 6 * g + b);
}

// The opaque entry nearest to 0xRRGGBB (never the transparent 254).
inline std::uint8_t nearest(std::uint32_t rgb)
{
    static const std::vector<std::uint8_t> pal = palette();
    const int r = static_cast<int>((rgb >> 16) & 0xFF), g = static_cast<int>((rgb >> 8) & 0xFF),
              b = static_cast<int>(rgb & 0xFF);
    int best = 0, best_d = -1;
    for (int i = 0; i < 256; ++i) {
        if (i == picfile::kTransparentIndex)
            continue;
        const int dr = pal[static_cast<std::size_t>(3 * i)] - r, dg = pal[static_cast<std::size_t>(3 * i + 1)] - g,
                  db = pal[static_cast<std::size_t>(3 * i + 2)] - b;
        const int d = dr * dr + dg * dg + db * db;
        if (best_d < 0 || d < best_d) {
            best_d = d;
            best = i;
        }
    }
    return static_cast<std::uint8_t>(best);
}

// Indices to a PCX file in the game palette.
inline std::vector<std::uint8_t> pcx(int width, int height, const std::vector<std::uint8_t>& indices)
{
    return picfile::write_pcx(width, height, indices.data(), width, palette().data());
}

} // namespace gen::game_palette
