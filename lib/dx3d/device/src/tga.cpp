/*
 * Loads a TGA picture into a new surface of a requested pixel format, and can also read a
 * picture's size from its header alone. Loading first sets the shared colour conversion to the
 * requested format, then reads and decodes the whole item, converts it pixel by pixel into the
 * locked surface and calls get_xvga_pixel_format before returning. Since that conversion is shared
 * state, nothing else may change it while a picture is being converted. A small memo spares
 * repeated colours a second conversion.
 */
#include <plat/d3d_ddraw.hpp>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "dx3d/picture_files.hpp"
#include "dx3d/texture.hpp"
#include "quorsupport/debuglog.hpp"
#include "vezaroz/fileio.hpp"
#include "vezaroz/gfx.hpp"

using dx3d_files::TgaResult;

namespace {

void set_conversion(const plat::DDPixelFormat& f)
{
    set_xvga_pixel_format(f.size, f.flags, f.fourcc, f.bit_count, f.r_mask, f.g_mask, f.b_mask, f.a_mask);
}

// The whole item, read through the resource-file functions; false when it cannot be read.
bool read_item(XvgaHandle h, std::vector<std::uint8_t>& out)
{
    // A negative length counts as failure, while an empty item counts as read and leaves the
    // decoder to judge the empty buffer. xvga_src_fread reports success as 0, unlike the standard
    // fread, which returns a count.
    const int length = xvga_src_filelength(h);
    if (length < 0)
        return false;
    out.resize(static_cast<std::size_t>(length));
    return length == 0 || xvga_src_fread(h, out.data(), 1, length) == 0;
}

// The 16-bit pixels of the colours a picture has converted so far: a picture repeats its
// colours, and each conversion stands only on the colour and the conversion format, which
// stays the same while one picture converts.
class ColourMemo {
public:
    // Without this fill the keys would hold indeterminate values, and a chance match would return
    // a pixel that was never converted.
    ColourMemo() { m_keys.fill(kEmpty); }
    std::uint16_t convert(std::uint32_t colour, int kind)
    {
        return remember(colour, kind, [&] { return convert_color(colour, kind); });
    }
    // The value `make` gives for the colour of that kind, made once while it stays in memory.
    template <typename Make>
    std::uint16_t remember(std::uint32_t colour, int kind, Make make)
    {
        // The kind fills the upper 32 bits, so a 24-bit colour and a 32-bit colour with zero
        // alpha, which have the same lower half, do not share a value.
        const std::uint64_t key = std::uint64_t{static_cast<std::uint32_t>(kind)} << 32 | colour;
        // The product wraps at 32 bits and its top 10 bits are the slot, so it lies between 0 and
        // 1023; colour 1 lands in slot 632. Two colours may meet in one slot: the newer then
        // evicts the older, which costs another conversion but cannot give a wrong value, because
        // the full key is compared.
        const std::size_t slot = (colour * 2654435761u) >> (32 - kBits);
        if (m_keys[slot] != key) {
            m_keys[slot] = key;
            m_values[slot] = static_cast<std::uint16_t>(make());
        }
        return m_values[slot];
    }

private:
    static constexpr int kBits = 10;
    static constexpr std::uint64_t kEmpty = ~std::uint64_t{0}; // no kind reaches this key
    std::array<std::uint64_t, std::size_t{1} << kBits> m_keys;
    std::array<std::uint16_t, std::size_t{1} << kBits> m_values{};
};

} // namespace

std::shared_ptr<plat::DDSurface> load_tga(const char* name, int* width, int* height, std::uint32_t caps,
                                          const plat::DDPixelFormat& format)
{
    const XvgaConversion& conv = xvga_conversion();
    write_debug_log("Rshift: %d, Rpos: %d\n", conv.red.shift, conv.red.position);
    write_debug_log("Gshift: %d, Gpos: %d\n", conv.green.shift, conv.green.position);
    write_debug_log("Bshift: %d, Bpos: %d\n", conv.blue.shift, conv.blue.position);
    set_conversion(format);
    XvgaHandle h = xvga_src_fopen(name);
    if (!h)
        fatal_error("%s[%d] : Cannot open file %s\n", __FILE__, __LINE__, name);
    write_debug_log("Reading TGA file\n");
    std::vector<std::uint8_t> bytes;
    const bool read = read_item(h, bytes);
    // Closed before the result is judged, so that the handle is released on the failing paths too.
    xvga_src_fclose(h);
    dx3d_files::TgaImage image;
    // An item that could not be read takes the same fatal path as one that is cut short.
    const TgaResult r = read ? dx3d_files::decode_tga(bytes, image) : TgaResult::truncated_header;
    switch (r) {
    case TgaResult::ok:
        break;
    case TgaResult::colour_mapped:
        fatal_error("%s[%d] : TGA cannot be colormapped\n", __FILE__, __LINE__);
    case TgaResult::not_rgb:
        fatal_error("%s[%d] : No RGB uncompressed TGA!(%d)\n", __FILE__, __LINE__, image.header.image_type);
    case TgaResult::unsupported_depth:
        write_debug_log("ERROR: load_tga - not a 32 or 24 - bit TGA file(%d)\n", image.header.bits);
        // This path returns to the caller, so it makes the same closing call as a successful load.
        // The caller gets a null surface, and *width and *height are left untouched.
        get_xvga_pixel_format();
        return nullptr;
    case TgaResult::truncated_header:
    case TgaResult::truncated_pixels:
        // A picture cut short is never read beyond its end.
        fatal_error("%s[%d] : Error reading TGA file %s\n", __FILE__, __LINE__, name);
    }
    *width = image.header.width;
    *height = image.header.height;
    write_debug_log("creating surface %d,%d\n", *width, *height);
    std::shared_ptr<plat::DDSurface> s = create_format_surface(*width, *height, caps, format);
    int pitch = 0;
    auto* pixels = static_cast<std::uint8_t*>(lock_surface(s.get(), &pitch));
    const bool alpha_target = (format.flags & plat::DDPF_ALPHAPIXELS) != 0;
    ColourMemo memo;
    // On an 8-bit display each pixel takes the palette table's entry nearest to its colour
    // (never the transparent index), so the picture shows in the screen's palette.
    std::unique_ptr<plat::DDPalette> palette;
    if (xvga_screen_depth == 8)
        palette = std::make_unique<plat::DDPalette>(xvga_palette_table());
    for (int y = 0; y < *height; ++y)
        for (int x = 0; x < *width; ++x) {
            const std::uint32_t argb = image.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(*width) +
                                                    static_cast<std::size_t>(x)];
            const std::uint32_t a = argb >> 24, red = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
            std::uint16_t value = 0;
            if (xvga_screen_depth == 16) {
                // Alpha is used when both the file and the surface have it; otherwise the pixel
                // converts as 24-bit. The conversion takes red in the lowest byte, so ARGB
                // 0x80FF4020 is passed as 0x802040FF.
                if (image.header.bits == 32 && alpha_target)
                    value = memo.convert(a << 24 | b << 16 | g << 8 | red, 32);
                else
                    value = memo.convert(b << 16 | g << 8 | red, 24);
            } else if (xvga_screen_depth == 8) {
                // The key leaves alpha out, so pixels that differ in alpha alone share one palette
                // search. The lambda runs on a miss only.
                if (s->bits_per_pixel() == 8)
                    pixels[static_cast<std::ptrdiff_t>(y) * pitch + x] =
                        static_cast<std::uint8_t>(memo.remember(argb & 0xFFFFFFu, 8, [&] {
                            return palette->nearest(static_cast<int>(red), static_cast<int>(g), static_cast<int>(b),
                                                    kTransparentIndex);
                        }));
                continue;
            } else {
                continue; // read, not stored
            }
            if (s->bits_per_pixel() != 16)
                continue;
            // Rows are pitch bytes apart, which may be more than 2 * width: with a pitch of 1024,
            // pixel (3, 2) starts at byte 2054. Copying bytes avoids any demand on alignment.
            std::memcpy(pixels + static_cast<std::ptrdiff_t>(y) * pitch + 2 * x, &value, 2);
        }
    unlock_surface(s.get(), pixels);
    get_xvga_pixel_format();
    return s;
}

bool read_tga_size(const char* name, int* width, int* height)
{
    XvgaHandle h = xvga_src_fopen(name);
    if (!h)
        return false;
    std::uint8_t bytes[dx3d_files::kTgaHeaderSize] = {};
    const int length = xvga_src_filelength(h);
    // The length is tested first, so an item shorter than a header is not read at all. The outputs
    // are written on success only.
    const bool read = length >= static_cast<int>(sizeof bytes) && xvga_src_fread(h, bytes, 1, sizeof bytes) == 0;
    xvga_src_fclose(h);
    dx3d_files::TgaHeader header;
    if (!read || dx3d_files::decode_tga_header(bytes, header) != TgaResult::ok)
        return false;
    *width = header.width;
    *height = header.height;
    return true;
}
