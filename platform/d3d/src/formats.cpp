// Class identifiers of the device kinds, the pixel formats and the 16-bit pixel
// conversions, and the render target in memory.
#include <algorithm>

#include "base.hpp"
#include "plat/bitmask.hpp"

namespace plat {

// ---- class identifiers, pixel formats -------------------------------------------------

const D3DGuid& d3d_device_guid(D3DDeviceKind kind)
{
    static const D3DGuid hal{0x3D0D0001, 0x7A11, 0x0001, {0x52, 0x55, 0x5A, 0x49, 0x00, 0x00, 0x00, 0x01}};
    static const D3DGuid rgb{0x3D0D0003, 0x7A11, 0x0003, {0x52, 0x55, 0x5A, 0x49, 0x00, 0x00, 0x00, 0x03}};
    static const D3DGuid ramp{0x3D0D0004, 0x7A11, 0x0004, {0x52, 0x55, 0x5A, 0x49, 0x00, 0x00, 0x00, 0x04}};
    switch (kind) {
    case D3DDeviceKind::hal:
        return hal;
    case D3DDeviceKind::rgb:
        return rgb;
    case D3DDeviceKind::ramp:
        break;
    }
    return ramp;
}

D3DPixelFormat pixel_format_565()
{
    return {D3DPF_RGB, 16, 0xF800, 0x07E0, 0x001F, 0};
}
D3DPixelFormat pixel_format_555()
{
    return {D3DPF_RGB, 16, 0x7C00, 0x03E0, 0x001F, 0};
}
D3DPixelFormat pixel_format_1555()
{
    return {D3DPF_RGB | D3DPF_ALPHAPIXELS, 16, 0x7C00, 0x03E0, 0x001F, 0x8000};
}
D3DPixelFormat pixel_format_4444()
{
    return {D3DPF_RGB | D3DPF_ALPHAPIXELS, 16, 0x0F00, 0x00F0, 0x000F, 0xF000};
}
D3DPixelFormat pixel_format_pal8()
{
    return {D3DPF_RGB | D3DPF_PALETTEINDEXED8, 8, 0, 0, 0, 0};
}

namespace {

// A channel of `width` bits widened to 8 bits by repeating its top bits.
std::uint32_t expand(std::uint32_t v, int width)
{
    if (width <= 0)
        return 0;
    if (width >= 8)
        return v >> (width - 8);
    std::uint32_t out = 0;
    int filled = 0;
    while (filled < 8) {
        out = (out << width) | v;
        filled += width;
    }
    return (out >> (filled - 8)) & 0xFF;
}

std::uint32_t channel_in(std::uint16_t p, std::uint32_t mask)
{
    return expand((p & mask) >> mask_shift(mask), mask_bits(mask));
}

std::uint32_t channel_out(std::uint32_t v8, std::uint32_t mask)
{
    const int w = mask_bits(mask);
    if (w == 0)
        return 0;
    return ((v8 >> (8 - std::min(w, 8))) << mask_shift(mask)) & mask;
}

} // namespace

std::uint32_t pixel16_to_argb(std::uint16_t p, const D3DPixelFormat& f)
{
    const std::uint32_t a = f.a_mask ? channel_in(p, f.a_mask) : 0xFF;
    return (a << 24) | (channel_in(p, f.r_mask) << 16) | (channel_in(p, f.g_mask) << 8) | channel_in(p, f.b_mask);
}

std::uint16_t argb_to_pixel16(std::uint32_t argb, const D3DPixelFormat& f)
{
    return static_cast<std::uint16_t>(channel_out((argb >> 16) & 0xFF, f.r_mask) |
                                      channel_out((argb >> 8) & 0xFF, f.g_mask) | channel_out(argb & 0xFF, f.b_mask) |
                                      channel_out(argb >> 24, f.a_mask));
}

Pixel16Codec::Channel Pixel16Codec::channel(std::uint32_t mask)
{
    Channel c;
    c.mask = mask & 0xFFFF;
    if (c.mask == 0)
        return c;
    c.shift = mask_shift(c.mask);
    const int width = mask_bits(c.mask);
    c.up.resize(static_cast<std::size_t>(c.mask >> c.shift) + 1);
    for (std::uint32_t v = 0; v < c.up.size(); ++v)
        c.up[v] = static_cast<std::uint8_t>(expand(v, width));
    for (std::uint32_t v8 = 0; v8 < 256; ++v8)
        c.from8[v8] = static_cast<std::uint16_t>(channel_out(v8, c.mask));
    return c;
}

Pixel16Codec::Pixel16Codec(const D3DPixelFormat& f)
    : m_r(channel(f.r_mask)), m_g(channel(f.g_mask)), m_b(channel(f.b_mask)), m_a(channel(f.a_mask))
{
}

MemoryRenderTarget::MemoryRenderTarget(int width, int height, D3DPixelFormat format)
    : m_width(width), m_height(height), m_format(format),
      m_pixels(static_cast<std::size_t>(std::max(width, 0)) * static_cast<std::size_t>(std::max(height, 0)) *
               static_cast<std::size_t>(format.bits == 8 ? 1 : 2))
{
}

PixelView MemoryRenderTarget::pixels()
{
    PixelView v{m_pixels.data(), m_width * (m_format.bits == 8 ? 1 : 2), m_width, m_height, m_format};
    if (m_format.bits == 8)
        v.palette = &m_palette;
    return v;
}

bool MemoryRenderTarget::palette(D3DPalette& out)
{
    if (m_format.bits != 8)
        return false;
    out = m_palette;
    return true;
}

std::uint32_t PixelView::argb(int x, int y) const
{
    if (format.bits == 8) {
        const std::uint8_t i = at8(x, y);
        return palette ? ((*palette)[i] | 0xFF000000u) : (0xFF000000u | i * 0x010101u);
    }
    return pixel16_to_argb(at(x, y), format);
}

void PaletteMatcher::set_palette(const D3DPalette& palette)
{
    if (m_set && palette == m_palette)
        return;
    m_palette = palette;
    m_set = true;
    m_keys.assign(1u << 16, 0);
    m_values.assign(1u << 16, 0);
}

std::uint8_t PaletteMatcher::index_of(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    const std::uint32_t rgb = (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(g) << 8) | b;
    if (m_keys.empty())
        set_palette(m_palette);
    const std::uint32_t slot = ((rgb * 2654435761u) >> 16) & 0xFFFFu;
    if (m_keys[slot] == (rgb | 0x01000000u))
        return m_values[slot];
    int best = 0;
    long best_d = -1;
    for (int i = 0; i < 256; ++i) {
        const std::uint32_t e = m_palette[static_cast<std::size_t>(i)];
        const long dr = static_cast<long>((e >> 16) & 0xFF) - r, dg = static_cast<long>((e >> 8) & 0xFF) - g,
                   db = static_cast<long>(e & 0xFF) - b;
        const long d = dr * dr + dg * dg + db * db;
        if (best_d < 0 || d < best_d) {
            best_d = d;
            best = i;
            if (d == 0)
                break;
        }
    }
    m_keys[slot] = rgb | 0x01000000u;
    m_values[slot] = static_cast<std::uint8_t>(best);
    return static_cast<std::uint8_t>(best);
}

} // namespace plat
