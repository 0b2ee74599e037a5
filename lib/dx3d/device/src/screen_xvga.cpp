// The 3D layer's screen taken from the 2D layer: its size, depth and pixel format, and
// its three screen surfaces as render targets.
#include <plat/d3d_ddraw.hpp>

#include <memory>

#include "dx3d/device.hpp"
#include "vezaroz/gfx.hpp"

namespace {

std::unique_ptr<plat::DDSurfaceRenderTarget> g_targets[3];

void set_xvga_palette()
{
    if (const plat::DDPaletteEntry* table = xvga_palette_table())
        set_palette_entries(table, 0, 256);
}

bool get_xvga_palette(plat::D3DPalette& out)
{
    const auto pal = xvga_screen ? xvga_screen->palette() : nullptr;
    if (!pal)
        return false;
    for (int i = 0; i < 256; ++i) {
        const plat::DDPaletteEntry& e = pal->entry(i);
        out[static_cast<std::size_t>(i)] = 0xFF000000u | (static_cast<std::uint32_t>(e.red) << 16) |
                                           (static_cast<std::uint32_t>(e.green) << 8) | e.blue;
    }
    return true;
}

} // namespace

void d3d_use_xvga_screen()
{
    d3d_screen_info s;
    s.width = xvga_screen_width;
    s.height = xvga_screen_height;
    s.bits_per_pixel = xvga_screen_depth;
    s.pixel_format = plat::d3d_pixel_format(xvga_pixel_format);
    s.set_palette = &set_xvga_palette;
    s.get_palette = &get_xvga_palette;
    const std::shared_ptr<plat::DDSurface> surfaces[3] = {xvga_screen, xvga_back_screen, xvga_buffer_screen};
    for (int f = 0; f < 3; ++f) {
        if (g_targets[f] && (!surfaces[f] || &g_targets[f]->surface() != surfaces[f].get()))
            g_targets[f].reset();
        if (!surfaces[f])
            continue;
        // One target per surface: focus values that share a surface share its target.
        for (int g = 0; g < f; ++g)
            if (surfaces[g] == surfaces[f])
                s.surfaces[f] = s.surfaces[g];
        if (s.surfaces[f])
            continue;
        if (!g_targets[f])
            g_targets[f] = std::make_unique<plat::DDSurfaceRenderTarget>(surfaces[f]);
        s.surfaces[f] = g_targets[f].get();
    }
    d3d_set_screen(s);
}
