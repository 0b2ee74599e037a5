#pragma once
// Textures of the 3D layer.
#include <cstdint>

// The device handle of texture n (0 for -1, a tile, or a texture without a handle).
std::uint32_t d3d_texture_handle(int texture_number);
// Releases every texture's device surfaces (the library shuts down).
void d3d_release_textures();
