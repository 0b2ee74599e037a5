// What the parts of the 2D layer share among themselves.
#pragma once
#include <cstdint>

#include "plat/bitmask.hpp"
#include "vezaroz/gfx.hpp"

namespace gfx_internal {

// A colour channel of the screen's format from its mask; `shift` takes an 8-bit component
// to the channel's width.
inline XvgaChannel channel_of(std::uint32_t mask)
{
    const plat::MaskChannel c = plat::mask_channel(mask);
    return {c.mask, c.position, c.width, 8 - c.width};
}

void mark_mode_available(int width, int height, int depth);
void reset_drivers();
void reset_pixel_state();
void reset_palette_state();
void release_palette();

} // namespace gfx_internal
