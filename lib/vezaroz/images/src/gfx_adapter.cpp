#include "gfx_adapter.hpp"

#include "plat/ddraw.hpp"
#include "quorsupport/debuglog.hpp"
#include "vezaroz/gfx.hpp"
#include "vezaroz/memimages.hpp"

namespace {

MemImageColourOps g_ops;

// The palette index whose colour is the source colour key of the screen surfaces.
constexpr std::uint32_t kColorKeyIndex = 255;

} // namespace

void set_mem_image_colour_ops(const MemImageColourOps& ops)
{
    g_ops = ops;
}

namespace memimage_gfx {

int color_mode()
{
    return g_ops.color_mode ? g_ops.color_mode() : get_color_mode();
}

std::uint32_t convert_color(std::uint32_t value, int kind)
{
    return g_ops.convert_color ? g_ops.convert_color(value, kind) : ::convert_color(value, kind);
}

void store_pixel(std::uint32_t value, int kind, void* address)
{
    if (g_ops.store_pixel)
        g_ops.store_pixel(value, kind, address);
    else
        ::store_pixel(value, kind, address);
}

std::shared_ptr<plat::DDSurface> create_plain_surface(int width, int height)
{
    return ::create_plain_surface(width, height);
}

// The source colour key of the screen surfaces, by the colour mode: the colour-key palette
// index itself (colour mode 0), the RGB colour key converted (colour mode 4) or the palette
// index converted.
void set_source_color_key(plat::DDSurface& surface)
{
    std::uint32_t v = 0;
    switch (color_mode()) {
    case 0:
        v = kColorKeyIndex;
        break;
    case 4:
        v = convert_color(xvga_color_key_rgb(), 24);
        break;
    default:
        v = convert_color(kColorKeyIndex, 8);
        break;
    }
    const plat::DDColorKey key{v, v};
    const plat::DDResult r = surface.set_color_key(plat::DDCKEY_SRCBLT, &key);
    if (r != plat::DD_OK)
        fatal_error(" %s(%d) : failed to set color key(%s)\n", __FILE__, __LINE__, dd_error_string(r));
}

void* lock_surface(plat::DDSurface& surface, int* pitch)
{
    return ::lock_surface(&surface, pitch);
}

void unlock_surface(plat::DDSurface& surface, void* pixels)
{
    ::unlock_surface(&surface, pixels);
}

int surface_bits_per_pixel(const plat::DDSurface& surface)
{
    return surface.bits_per_pixel();
}

} // namespace memimage_gfx
