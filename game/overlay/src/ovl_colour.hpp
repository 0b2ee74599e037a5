#pragma once
// A colour with its alpha replaced (0..255; higher bits of alpha are dropped).
#include "plat/d3dtypes.hpp"

namespace game_overlay_detail {

inline D3DCOLOR with_alpha(D3DCOLOR colour, int alpha)
{
    return (colour & 0x00FFFFFFu) | (static_cast<D3DCOLOR>(alpha & 0xFF) << 24);
}

} // namespace game_overlay_detail
