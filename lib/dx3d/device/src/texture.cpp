#include "dx3d/texture.hpp"

std::uint32_t d3d_texture_handle(int texture_number)
{
    (void)texture_number;
    return 0;
}

void d3d_release_textures()
{
}
