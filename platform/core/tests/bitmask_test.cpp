#include <gtest/gtest.h>

#include "plat/bitmask.hpp"

// Shift, bit count and the channel of each mask; a channel's width is the run of set bits
// from its lowest one, and an empty mask sits at position 32 so nothing shifts by 32.
TEST(BitMask, ChannelsOfMasks)
{
    const struct {
        std::uint32_t mask;
        int shift, bits, position, width;
    } cases[] = {
        {0xF800, 11, 5, 11, 5},     {0x07E0, 5, 6, 5, 6},       {0x001F, 0, 5, 0, 5},
        {0x8000, 15, 1, 15, 1},     {0xFF000000, 24, 8, 24, 8}, {0x80000000, 31, 1, 31, 1},
        {0xFFFFFFFF, 0, 32, 0, 32}, {0, 0, 0, 32, 0},           {0x0F0F, 0, 8, 0, 4}, // a gap ends the run
    };
    for (const auto& c : cases) {
        EXPECT_EQ(plat::mask_shift(c.mask), c.shift) << std::hex << c.mask;
        EXPECT_EQ(plat::mask_bits(c.mask), c.bits) << std::hex << c.mask;
        const plat::MaskChannel ch = plat::mask_channel(c.mask);
        EXPECT_EQ(ch.mask, c.mask);
        EXPECT_EQ(ch.position, c.position) << std::hex << c.mask;
        EXPECT_EQ(ch.width, c.width) << std::hex << c.mask;
    }
}
