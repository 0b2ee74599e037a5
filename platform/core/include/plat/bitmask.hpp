#pragma once
// Colour channels of pixel formats given as bit masks.
#include <bit>
#include <cstdint>

namespace plat {

// The lowest set bit of a mask: how far its channel is shifted (0 for an empty mask).
constexpr int mask_shift(std::uint32_t mask)
{
    return mask ? std::countr_zero(mask) : 0;
}

// How many bits a mask sets.
constexpr int mask_bits(std::uint32_t mask)
{
    return std::popcount(mask);
}

// A channel as its mask gives it: the position of its lowest bit (32 for an empty mask,
// so that nothing is ever shifted by 32) and the width of the run of set bits from there.
struct MaskChannel {
    std::uint32_t mask;
    int position;
    int width;
};

constexpr MaskChannel mask_channel(std::uint32_t mask)
{
    const int position = mask ? std::countr_zero(mask) : 32;
    const int width = position < 32 ? std::countr_one(mask >> position) : 0;
    return {mask, position, width};
}

} // namespace plat
