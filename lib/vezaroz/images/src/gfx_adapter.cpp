#include "gfx_adapter.hpp"

#include "quorsupport/debuglog.hpp"
#include "vezaroz/memimages.hpp"

namespace {

MemImageColourOps g_ops;

} // namespace

void set_mem_image_colour_ops(const MemImageColourOps& ops)
{
    g_ops = ops;
}

namespace memimage_gfx {

int color_mode()
{
    return g_ops.color_mode ? g_ops.color_mode() : 0;
}

std::uint32_t convert_color(std::uint32_t value, int kind)
{
    if (!g_ops.convert_color)
        fatal_error(" %s(%d) : error please use get_xvga_pixel_format first\n", __FILE__, __LINE__);
    return g_ops.convert_color(value, kind);
}

void store_pixel(std::uint32_t value, int kind, void* address)
{
    if (!g_ops.store_pixel)
        fatal_error(" %s(%d) : error please use get_xvga_pixel_format first\n", __FILE__, __LINE__);
    g_ops.store_pixel(value, kind, address);
}

std::shared_ptr<plat::DDSurface> create_plain_surface(int, int)
{
    fatal_error(" %s(%d) : could not create surface (%s)\n", __FILE__, __LINE__, "no 2D layer");
}

void set_source_color_key(plat::DDSurface&)
{
}

void* lock_surface(plat::DDSurface&, int*)
{
    fatal_error(" %s(%d) : could not lock surface (%s)\n", __FILE__, __LINE__, "no 2D layer");
}

void unlock_surface(plat::DDSurface&, void*)
{
}

int surface_bits_per_pixel(const plat::DDSurface&)
{
    return 0;
}

} // namespace memimage_gfx
