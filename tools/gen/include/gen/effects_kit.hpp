#pragma once
// The effects' sample content, packed into the car container by the car-kit step: the
// effects texture S_SFX (TGA and 8-bit PCX) with its fixed rectangles, the particle meshes
// and their shared picture, the radar pictures, and the particle and radar animations'
// sections of ANIMGEN.INI.
#include <cstdint>
#include <string>
#include <vector>

#include "gen/effects_colours.hpp"
#include "respack/respack.hpp"

namespace gen::effects_kit {

inline constexpr int kSfxSize = 256;
// The radar pictures of the textured and the palette modes (animation "RADAR").
inline constexpr int kHiRadarSize = 128;
inline constexpr int kLoRadarSize = 64;

// The container items: meshes, S_SFX.TGA/.PCX, PARTS.TGA/.PCX and the radar pictures
// HIRADAR and LORADAR (.TGA/.PCX).
std::vector<respack::Item> items();
// The animation names, in the order of the [CONFIG] list.
std::vector<std::string> animation_names();
// The sections of the animations, ready to append to ANIMGEN.INI's lines.
std::vector<std::string> animation_lines();
// The effects texture's pixels, 0xAARRGGBB, top row first (black: transparent).
std::vector<std::uint32_t> sfx_pixels();

} // namespace gen::effects_kit
