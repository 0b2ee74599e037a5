// PCX pictures from the resource files, the PCX line encoder and the BMP screenshot.
#include <cstring>

#include "gfx_internal.hpp"
#include "plat/path.hpp"
#include "quorsupport/debuglog.hpp"
#include "quorsupport/resimage.hpp"
#include "vezaroz/fileio.hpp"
#include "vezaroz/gfx.hpp"
#include "vezaroz/picfile.hpp"

namespace {

// Pictures larger than this are not read (a 1600 x 1200 picture packs to far less).
constexpr int kMaxItemSize = 64 << 20;

// Reads a whole resource item; false when it is missing or unreadable.
bool read_item(const char* name, PictureItem& item)
{
    XvgaHandle h = xvga_src_fopen(name);
    if (!h)
        return false;
    const int len = xvga_src_filelength(h);
    // A negative length counts as failure and an empty item as a good read of no bytes. The limit,
    // 64 << 20 = 67,108,864 bytes, is tested before the buffer is allocated.
    bool ok = len >= 0 && len <= kMaxItemSize;
    if (ok) {
        item.data.assign(static_cast<std::size_t>(len), 0);
        ok = xvga_src_fseek(h, 0, 0) == RES_OK && (len == 0 || xvga_src_fread(h, item.data.data(), 1, len) == RES_OK);
    }
    // Reached on success and failure alike, so an opened handle is closed on either path.
    xvga_src_fclose(h);
    return ok;
}

int bytes_per_pixel(const plat::DDSurface& s)
{
    // Rounds bits up to whole bytes: 15 gives 22 / 8 = 2, 16 gives 23 / 8 = 2 and 24 gives 31 / 8
    // = 3.
    return (s.bits_per_pixel() + 7) / 8;
}

// Stores one decoded line by the colour mode.
void store_line(std::uint8_t* dst, const std::uint8_t* row, int width, int mode)
{
    switch (mode) {
    // Keeps the palette indices as they are, one byte for a pixel.
    case 0:
        std::memcpy(dst, row, static_cast<std::size_t>(width));
        break;
    // Looks each index up through convert_color and stores the 16-bit pixel low byte first: 0xF800
    // becomes the bytes 00 F8.
    case 1:
        for (int x = 0; x < width; ++x) {
            const std::uint32_t v = convert_color(row[x], 8);
            dst[2 * x] = static_cast<std::uint8_t>(v);
            dst[2 * x + 1] = static_cast<std::uint8_t>(v >> 8);
        }
        break;
    // Three bytes, low byte first. On a 24-bit screen convert_color puts red in bits 16 to 23, so
    // memory holds blue, green, red.
    case 2:
        for (int x = 0; x < width; ++x) {
            const std::uint32_t v = convert_color(row[x], 8);
            dst[3 * x] = static_cast<std::uint8_t>(v);
            dst[3 * x + 1] = static_cast<std::uint8_t>(v >> 8);
            dst[3 * x + 2] = static_cast<std::uint8_t>(v >> 16);
        }
        break;
    // Any other mode stores nothing. stored_size answers 0 for the same modes, and the two
    // switches have to stay in step, because the loader uses that size to decide whether a line
    // fits the surface.
    default:
        break;
    }
}

// How many bytes a pixel takes as colour mode `mode` stores it (0: nothing is stored).
int stored_size(int mode)
{
    switch (mode) {
    case 0:
        return 1;
    case 1:
        return 2;
    case 2:
        return 3;
    default:
        return 0;
    }
}

using SurfaceMaker = std::shared_ptr<plat::DDSurface> (*)(int w, int h, const void* ctx);

// Common loader behind load_pcx and load_pcx_texture; `make` and `ctx` decide what kind of surface
// is created. Each line is decoded to 8-bit indices in `row` and then converted into the locked
// surface by store_line. A missing item, a refused header or data that ends early gives null,
// while failed surface calls go to fatal_error.
std::shared_ptr<plat::DDSurface> load_pcx_with(const char* name, int* width, int* height, SurfaceMaker make,
                                               const void* ctx)
{
    PictureItem item;
    if (!read_item(name, item))
        return nullptr;
    // Outside mode 0 the indices are converted through the shared palette table, so the picture's
    // own colours must be in it before the first line is stored. They replace what the table held
    // and stay there after the load. As this runs ahead of the header check, an unreadable palette
    // ends in fatal_error and not in a null return.
    if (get_color_mode() != 0) {
        std::uint8_t palette[picfile::kPcxPaletteSize];
        read_pcx_palette(item, palette);
    }
    write_debug_log(" %s(%d)  : header read]\n", __FILE__, __LINE__);
    picfile::PcxHeader h;
    const picfile::PcxStatus st = picfile::pcx_read_header(item.data, h);
    if (st == picfile::PcxStatus::ShortHeader)
        return nullptr;
    write_debug_log(" %s(%d)  : no error header read]\n", __FILE__, __LINE__);
    if (st != picfile::PcxStatus::Ok) {
        // Not a version 5 PCX, or a size no surface can have.
        write_debug_log(" %s(%d)  : closing\n", __FILE__, __LINE__);
        return nullptr;
    }
    // Written as soon as the header is accepted, so both sizes are set even when the data then
    // ends early and the result is null.
    if (width)
        *width = h.width;
    if (height)
        *height = h.height;
    write_debug_log("creating surface %d,%d\n", h.width, h.height);
    std::shared_ptr<plat::DDSurface> surface = make(h.width, h.height, ctx);
    write_debug_log("creation succesfull\n");
    restore_surface(surface.get());
    int pitch = 0;
    auto* pixels = static_cast<std::uint8_t*>(lock_surface(surface.get(), &pitch));
    const int mode = get_color_mode();
    // A colour mode that stores wider pixels than the surface has would write past it.
    const bool fits = stored_size(mode) != 0 && stored_size(mode) <= bytes_per_pixel(*surface);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(h.width), 0);
    picfile::PcxLineDecoder dec(item.data, h);
    bool complete = true;
    // Lines are decoded even when `fits` is false, so data that ends early is still noticed; the
    // surface then keeps the contents it was created with. Mode 2 on a 16-bit surface is such a
    // case, as 3 bytes do not fit in 2.
    for (int y = 0; y < h.height; ++y) {
        if (!dec.next_line(row.data())) {
            complete = false;
            break;
        }
        // Rows are `pitch` bytes apart, which can be more than the width times the pixel size.
        if (fits)
            store_line(pixels + static_cast<std::ptrdiff_t>(y) * pitch, row.data(), h.width, mode);
    }
    // Comes before the test of `complete`, so the surface is unlocked on the failing path too,
    // before its reference is dropped.
    unlock_surface(surface.get(), pixels);
    write_debug_log(" %s(%d)  : closing\n", __FILE__, __LINE__);
    if (!complete) {
        write_debug_log(" %s(%d)  : %s: picture data ends early\n", __FILE__, __LINE__, name);
        return nullptr;
    }
    return surface;
}

std::shared_ptr<plat::DDSurface> make_plain(int w, int h, const void*)
{
    return create_plain_surface(w, h);
}

// Carries the texture's caps and format through the untyped `ctx` of load_pcx_with. It lives on
// the caller's stack and is needed only during that call.
struct TextureRequest {
    std::uint32_t caps;
    plat::DDPixelFormat format;
};

std::shared_ptr<plat::DDSurface> make_texture(int w, int h, const void* ctx)
{
    const auto* t = static_cast<const TextureRequest*>(ctx);
    return create_format_surface(w, h, t->caps, t->format);
}

} // namespace

bool load_pcx_palette(const char* name)
{
    PictureItem item;
    std::uint8_t palette[picfile::kPcxPaletteSize];
    // The palette is tried here first because read_pcx_palette treats an unreadable one as fatal,
    // whereas this function answers false.
    if (!read_item(name, item) || !picfile::pcx_read_palette(item.data, palette))
        return false;
    read_pcx_palette(item, palette);
    return true;
}

// `buffer` must hold kPcxPaletteSize bytes and comes back as pcx_fix_palette left it. The same
// values go to the shared table; the DirectDraw palette is not touched.
void read_pcx_palette(PictureItem& item, std::uint8_t* buffer)
{
    if (!picfile::pcx_read_palette(item.data, buffer))
        fatal_error(" %s(%d) : error reading\n", __FILE__, __LINE__);
    plat::DDPaletteEntry* table = xvga_palette_table();
    picfile::pcx_fix_palette(buffer);
    for (int i = 0; i < 256; ++i) {
        // Colours lie in the buffer as triplets: entry 2 takes bytes 6, 7 and 8.
        table[i].red = buffer[3 * i];
        table[i].green = buffer[3 * i + 1];
        table[i].blue = buffer[3 * i + 2];
    }
}

std::shared_ptr<plat::DDSurface> load_pcx(const char* name, int* width, int* height)
{
    return load_pcx_with(name, width, height, &make_plain, nullptr);
}

std::shared_ptr<plat::DDSurface> load_pcx_texture(const char* name, int* width, int* height, std::uint32_t caps,
                                                  const plat::DDPixelFormat& format)
{
    // convert_color packs 16-bit pixels by the current masks, so the texture's masks must be in
    // force while the picture is decoded. A palettised format changes nothing here.
    set_xvga_pixel_format(format.size, format.flags, format.fourcc, format.bit_count, format.r_mask, format.g_mask,
                          format.b_mask, format.a_mask);
    const TextureRequest req{caps, format};
    std::shared_ptr<plat::DDSurface> s = load_pcx_with(name, width, height, &make_texture, &req);
    // Reads the format back from the screen, after a failed load as well, because later
    // conversions are meant for the screen and not for this texture.
    get_xvga_pixel_format();
    return s;
}

// Encodes row `line` of the image that starts at `pixels`. The result is the width in pixels, not
// the number of bytes the packed line took.
int write_pcx_line(std::FILE* file, const std::uint8_t* pixels, int line, int width, int pitch)
{
    write_debug_log("y = %d , xsize = %d , pitch = %d\n", line, width, pitch);
    std::vector<std::uint8_t> out;
    picfile::pcx_encode_line(pixels + static_cast<std::ptrdiff_t>(line) * pitch, width, out);
    if (!out.empty())
        std::fwrite(out.data(), 1, out.size(), file);
    return width;
}

int write_pcx_lines(std::FILE* file, const std::uint8_t* pixels, int width, int count, int pitch)
{
    for (int y = 0; y < count; ++y)
        write_pcx_line(file, pixels, y, width, pitch);
    return 0;
}

void save_bmp(const char* file_name)
{
    std::FILE* f = plat::open_file(file_name, "wb");
    if (!f)
        fatal_error(" %s(%d) : (save_bmp) can't create file %s.", __FILE__, __LINE__, file_name);
    const int w = xvga_screen_width;
    const int h = xvga_screen_height;
    const std::vector<std::uint8_t> header = picfile::bmp_header(w, h);
    std::fwrite(header.data(), 1, header.size(), f);

    get_xvga_pixel_format();
    plat::DDSurface* screen = xvga_screen.get();
    int pitch = 0;
    const auto* pixels = static_cast<const std::uint8_t*>(lock_surface(screen, &pitch));
    // Convert by what the screen really holds; rows or columns the surface does not have
    // are written black.
    const plat::DDPixelFormat& f_fmt = screen->pixel_format();
    const int bpp = bytes_per_pixel(*screen);
    const bool palettised = (f_fmt.flags & plat::DDPF_PALETTEINDEXED8) != 0;
    const std::shared_ptr<plat::DDPalette> palette = screen->palette();
    const XvgaChannel chan[3] = {gfx_internal::channel_of(f_fmt.r_mask), gfx_internal::channel_of(f_fmt.g_mask),
                                 gfx_internal::channel_of(f_fmt.b_mask)};
    // Isolates a channel and brings it to 8 bits. With a red mask of 0xF800 the position is 11 and
    // the shift 3, so pixel 0xF800 gives 31 and then 31 << 3 = 248. A channel wider than 8 bits
    // has a negative shift and is narrowed.
    auto expand = [](std::uint32_t p, const XvgaChannel& c) {
        const std::uint32_t v = (p & c.mask) >> c.position;
        return static_cast<std::uint8_t>(c.shift >= 0 ? v << c.shift : v >> -c.shift);
    };
    const std::size_t row_size = picfile::bmp_row_size(w);
    std::vector<std::uint8_t> row(row_size, 0);
    // Goes from the last row to the first, the usual row order of a BMP.
    for (int y = h - 1; y >= 0; --y) {
        std::fill(row.begin(), row.end(), 0);
        if (y < screen->height()) {
            const std::uint8_t* src = pixels + static_cast<std::ptrdiff_t>(y) * pitch;
            const int n = w < screen->width() ? w : screen->width();
            for (int x = 0; x < n; ++x) {
                const std::uint8_t* p = src + x * bpp;
                std::uint32_t v = 0;
                // Joins the bytes of a pixel low byte first: 34 12 gives 0x1234.
                for (int i = 0; i < bpp; ++i)
                    v |= static_cast<std::uint32_t>(p[i]) << (8 * i);
                std::uint8_t r, g, b;
                if (palettised) {
                    // The palette attached to the screen has the colours really shown; the shared
                    // table stands in when the surface has none.
                    const plat::DDPaletteEntry e =
                        palette ? palette->entry(static_cast<int>(v)) : xvga_palette_table()[v & 255];
                    r = e.red;
                    g = e.green;
                    b = e.blue;
                } else {
                    r = expand(v, chan[0]);
                    g = expand(v, chan[1]);
                    b = expand(v, chan[2]);
                }
                // BMP pixels are stored blue, green, red.
                row[static_cast<std::size_t>(3 * x)] = b;
                row[static_cast<std::size_t>(3 * x + 1)] = g;
                row[static_cast<std::size_t>(3 * x + 2)] = r;
            }
        }
        std::fwrite(row.data(), 1, row.size(), f);
    }
    // The cast is there to match unlock_surface's parameter; the pixels are only read here.
    unlock_surface(screen, const_cast<std::uint8_t*>(pixels));
    std::fclose(f);
}
