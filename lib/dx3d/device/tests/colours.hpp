#pragma once
// Colours read back from a rendered picture, compared channel by channel.
#include <cstdint>
#include <cstdlib>

namespace dx3d_test {

// Whether each channel of two 0xRRGGBB colours differs by at most `tolerance`.
inline bool near_colour(std::uint32_t got, std::uint32_t want, int tolerance = 12)
{
    for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((got >> shift) & 0xFF) - static_cast<int>((want >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

} // namespace dx3d_test
