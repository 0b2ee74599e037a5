// The conversion format, colour modes, colour conversion, blits, clipping limits and the
// data-path lookup.
#include <cstdio>

#include "gfx_internal.hpp"
#include "plat/crt.hpp"
#include "plat/path.hpp"
#include "quorsupport/debuglog.hpp"
#include "vezaroz/gfx.hpp"

namespace {

// Alpha starts at position 32, which place reads as "no such channel", so rgba_to_pixel adds no
// alpha until set_xvga_pixel_format supplies a mask for it. The conversions further down also
// demand `known`, which get_xvga_pixel_format sets once the screen has given its format.
XvgaConversion make_conversion()
{
    XvgaConversion c{};
    c.alpha.position = 32;
    return c;
}
// Shared by the conversions below. get_xvga_pixel_format fills it from the screen and
// set_xvga_pixel_format from a format the caller gives, so the result of a conversion depends on
// which of them ran last.
XvgaConversion g_conv = make_conversion();
int g_color_mode = 0;
int g_squaring = 0;
XvgaClipLimits g_clip{};
std::string g_root_drive;
std::string g_root_dir;

void rgb_from_masks(const plat::DDPixelFormat& f)
{
    g_conv.red = gfx_internal::channel_of(f.r_mask);
    g_conv.green = gfx_internal::channel_of(f.g_mask);
    g_conv.blue = gfx_internal::channel_of(f.b_mask);
}

// `file` and `line` come from the calling conversion, so the message points at the function that
// was used too early.
void require_known(const char* file, int line)
{
    if (!g_conv.known)
        fatal_error(" %s(%d) : error please use get_xvga_pixel_format first\n", file, line);
}

// Brings an 8-bit component to the width of a channel. For 5 bits the shift is 3 and 200 becomes
// 25; with `square` set, 200 * 200 / 256 = 156 comes first and gives 19, which darkens middle
// tones while 255 hardly changes (254).
std::uint32_t reduce(std::uint32_t c, const XvgaChannel& ch, bool square)
{
    if (square)
        c = c * c / 256;
    // A channel wider than 8 bits takes the component as it is.
    return ch.shift >= 0 ? c >> ch.shift : c << -ch.shift;
}

// A channel whose mask has no set bit sits at position 32: it takes and gives nothing
// (and is never shifted by 32, which C++ leaves undefined).
std::uint32_t place(std::uint32_t v, const XvgaChannel& ch)
{
    return ch.position < 32 ? v << ch.position : 0;
}

std::uint32_t take(std::uint32_t value, const XvgaChannel& ch)
{
    return ch.position < 32 ? (value & ch.mask) >> ch.position : 0;
}

// Adding joins the channels without carries as long as their masks do not overlap. In a 5:6:5
// format r = 25, g = 50 and b = 25 give 51200 + 1600 + 25 = 0xCE59.
std::uint32_t pack(std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    return place(b, g_conv.blue) + place(g, g_conv.green) + place(r, g_conv.red);
}

// Writes byte by byte, low byte first, so the address needs no alignment; bits above the lowest 16
// are dropped.
void store16(void* address, std::uint32_t v)
{
    auto* p = static_cast<std::uint8_t*>(address);
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

} // namespace

namespace gfx_internal {
void reset_pixel_state()
{
    g_conv = make_conversion();
    g_color_mode = 0;
    g_squaring = 0;
    g_clip = {};
    g_root_drive.clear();
    g_root_dir.clear();
}
} // namespace gfx_internal

const XvgaConversion& xvga_conversion()
{
    return g_conv;
}

const XvgaClipLimits& xvga_clip_limits()
{
    return g_clip;
}

void get_xvga_pixel_format()
{
    restore_surface(xvga_screen.get());
    const plat::DDResult r = xvga_screen ? xvga_screen->get_pixel_format(g_conv.format) : plat::DDERR_INVALIDOBJECT;
    if (r != plat::DD_OK)
        fatal_error(" %s(%d) : unable to get pixelformat (%s).", __FILE__, __LINE__, dd_error_string(r));
    xvga_pixel_format = g_conv.format;
    // A palettised screen has no channel masks to read, so the old ones stay, and the colour mode
    // goes to 0, which stores bare indices. For other formats the colour mode stays as
    // set_color_mode left it.
    if (g_conv.format.flags & plat::DDPF_PALETTEINDEXED8) {
        g_conv.known = true;
        g_color_mode = 0;
        return;
    }
    rgb_from_masks(g_conv.format);
    g_conv.known = true;
}

void set_xvga_pixel_format(std::uint32_t size, std::uint32_t flags, std::uint32_t fourcc, std::uint32_t bit_count,
                           std::uint32_t r_mask, std::uint32_t g_mask, std::uint32_t b_mask, std::uint32_t a_mask)
{
    // A palettised format has no masks to pack by, so the conversion in force is kept.
    if (flags & plat::DDPF_PALETTEINDEXED8)
        return;
    // `known` is not set here, so this call does not replace the first get_xvga_pixel_format.
    g_conv.format = plat::DDPixelFormat{size, flags, fourcc, bit_count, r_mask, g_mask, b_mask, a_mask};
    rgb_from_masks(g_conv.format);
    if (flags & plat::DDPF_ALPHAPIXELS) {
        g_conv.alpha = gfx_internal::channel_of(a_mask);
        write_debug_log(" RGBA: %d:%d:%d:%d\n", g_conv.red.width, g_conv.green.width, g_conv.blue.width,
                        g_conv.alpha.width);
    } else {
        // Position 32 makes place return 0, so alpha adds nothing to a pixel.
        g_conv.alpha = XvgaChannel{0, 32, 0, 0};
        write_debug_log(" RGB: %d:%d:%d\n", g_conv.red.width, g_conv.green.width, g_conv.blue.width);
    }
}

void set_color_mode(int mode)
{
    g_color_mode = mode;
}

int get_color_mode()
{
    return g_color_mode;
}

void set_color_squaring(int flag)
{
    g_squaring = flag;
}

// Takes red from the low byte, green from the next and blue from the third, and packs them by the
// masks in force. The key colour becomes pixel 0, the value set_screen_key then gives the surfaces
// in colour mode 4. Depths other than 8, 16 and 24 get the colour back unchanged.
std::uint32_t rgb_to_pixel(std::uint32_t colour)
{
    require_known(__FILE__, __LINE__);
    if (xvga_screen_depth == 8)
        fatal_error("%s (%d): Translation from 24 bits to 8 bit palettized not supported.\n", __FILE__, __LINE__);
    if (xvga_screen_depth != 16 && xvga_screen_depth != 24)
        return colour;
    std::uint32_t r = 0, g = 0, b = 0;
    if (colour != xvga_color_key_rgb()) {
        r = reduce(colour & 0xFF, g_conv.red, g_squaring != 0);
        g = reduce((colour >> 8) & 0xFF, g_conv.green, g_squaring != 0);
        b = reduce((colour >> 16) & 0xFF, g_conv.blue, g_squaring != 0);
        // A colour that is not the key must not end up as 0, or a keyed blit would leave it out.
        // With 5 bits of red at position 11, 0x000007 reduces to 7 >> 3 = 0, is raised to r = 1
        // and becomes 0x0800.
        if (r == 0 && g == 0 && b == 0)
            r = 1;
    }
    return pack(r, g, b);
}

std::uint32_t rgba_to_pixel(std::uint32_t colour)
{
    require_known(__FILE__, __LINE__);
    if (xvga_screen_depth == 8)
        fatal_error("%s (%d): Translation from 24 bits to 8 bit palettized not supported.\n", __FILE__, __LINE__);
    if (xvga_screen_depth != 16 && xvga_screen_depth != 24)
        return colour;
    std::uint32_t r = 0, g = 0, b = 0, a = 0;
    // The alpha byte is left out of the comparison, so the key colour gives 0 whatever its alpha.
    if ((colour & 0xFFFFFF) != (xvga_color_key_rgb() & 0xFFFFFF)) {
        r = reduce(colour & 0xFF, g_conv.red, g_squaring != 0);
        g = reduce((colour >> 8) & 0xFF, g_conv.green, g_squaring != 0);
        b = reduce((colour >> 16) & 0xFF, g_conv.blue, g_squaring != 0);
        if (r == 0 && g == 0 && b == 0)
            r = 1;
        // Alpha is reduced without squaring, since it is not a brightness.
        a = reduce(colour >> 24, g_conv.alpha, false);
    }
    const std::uint32_t alpha = place(a, g_conv.alpha);
    return alpha + pack(r, g, b);
}

// `kind` tells what `value` is: 8 a palette index, 16 a pixel handed through unconverted, 24 and
// 32 colours for rgb_to_pixel and rgba_to_pixel. An unknown kind gives 0.
std::uint32_t convert_color(std::uint32_t value, int kind)
{
    require_known(__FILE__, __LINE__);
    switch (kind) {
    case 8: {
        const plat::DDPaletteEntry& e = xvga_palette_table()[value & 255];
        if (xvga_screen_depth == 8)
            return value;
        if (xvga_screen_depth == 16) {
            std::uint32_t r = reduce(e.red, g_conv.red, g_squaring != 0);
            const std::uint32_t g = reduce(e.green, g_conv.green, g_squaring != 0);
            const std::uint32_t b = reduce(e.blue, g_conv.blue, g_squaring != 0);
            // Keeps 0 for the transparent index: any other entry that reduces to black gets the
            // lowest red step. A colour of 3, 3, 3 in 5:6:5 reduces to 0, 0, 0 and becomes 0x0800.
            if (value != static_cast<std::uint32_t>(kTransparentIndex) && r == 0 && g == 0 && b == 0)
                r = 1;
            return pack(r, g, b);
        }
        // The byte order is fixed in this branch; neither the masks nor squaring play a part.
        if (xvga_screen_depth == 24)
            return (std::uint32_t{e.red} << 16) | (std::uint32_t{e.green} << 8) | e.blue;
        return 0;
    }
    case 16:
        if (xvga_screen_depth == 8)
            fatal_error("not yet supported\n");
        if (xvga_screen_depth == 16 || xvga_screen_depth == 24)
            return value;
        return 0;
    case 24:
        return rgb_to_pixel(value);
    case 32:
        return rgba_to_pixel(value);
    default:
        return 0;
    }
}

// Writes one pixel of 1, 2 or 3 bytes by the screen depth. For palette indices it differs from
// convert_color: no squaring is applied and black is not raised off 0, so the same index can give
// different 16-bit pixels in the two functions.
void store_pixel(std::uint32_t value, int kind, void* address)
{
    require_known(__FILE__, __LINE__);
    auto* p = static_cast<std::uint8_t*>(address);
    switch (kind) {
    case 8: {
        const plat::DDPaletteEntry& e = xvga_palette_table()[value & 255];
        if (xvga_screen_depth == 8) {
            p[0] = static_cast<std::uint8_t>(value);
        } else if (xvga_screen_depth == 16) {
            store16(p, pack(reduce(e.red, g_conv.red, false), reduce(e.green, g_conv.green, false),
                            reduce(e.blue, g_conv.blue, false)));
        } else if (xvga_screen_depth == 24) {
            p[0] = e.blue;
            p[1] = e.green;
            p[2] = e.red;
        }
        break;
    }
    case 16:
        if (xvga_screen_depth == 8)
            fatal_error("not yet supported\n");
        if (xvga_screen_depth == 16) {
            store16(p, value);
        } else if (xvga_screen_depth == 24) {
            // The masks in force must describe the 16-bit `value`, not the 24-bit destination. A
            // 5-bit channel has shift 3, so 31 is widened to 248.
            auto part = [value](const XvgaChannel& c) { return static_cast<std::uint8_t>(take(value, c) << c.shift); };
            p[0] = part(g_conv.blue);
            p[1] = part(g_conv.green);
            p[2] = part(g_conv.red);
        }
        break;
    case 24:
        // 24-bit colours are stored in 16-bit modes alone; there rgb_to_pixel applies the key
        // colour and squaring.
        if (xvga_screen_depth != 16)
            fatal_error("%s (%d): Translation from 24 bits to %d bits not supported.\n", __FILE__, __LINE__,
                        xvga_screen_depth);
        store16(p, rgb_to_pixel(value));
        break;
    default:
        break;
    }
}

// Copies between two of the three screen surfaces. The source rectangle is cut to the screen size,
// not to the limits of set_clip_limits, and the destination is passed on as given. When the cut
// makes the sizes differ the blit stretches: 0 to 700 on a 640 wide screen sends 640 columns to a
// destination still 700 wide.
void clip_blit(int src_focus, int dst_focus, int sl, int st, int sr, int sb, int dl, int dt, int dr, int db, int flags)
{
    if (sr < 0 || sl > xvga_screen_width || sb < 0 || st > xvga_screen_height)
        return;
    if (sl < 0)
        sl = 0;
    if (st < 0)
        st = 0;
    if (sr > xvga_screen_width)
        sr = xvga_screen_width;
    if (sb > xvga_screen_height)
        sb = xvga_screen_height;
    // Catches empty and inverted rectangles, such as sl = 640 on a 640 wide screen, which the
    // first test lets through.
    if (sl >= sr || st >= sb)
        return;
    std::uint32_t bf = plat::DDBLT_WAIT;
    if (flags & 8)
        bf |= plat::DDBLT_KEYSRC;
    if (dst_focus < 0 || dst_focus > 2)
        fatal_error(" %s(%d) : unidentified focus error (%d).\n", __FILE__, __LINE__, dst_focus);
    plat::DDSurface* dst = xvga_focus_surface(dst_focus);
    restore_surface(dst);
    // An unknown source draws nothing, whereas an unknown destination is an error.
    if (src_focus < 0 || src_focus > 2)
        return;
    plat::DDSurface* src = xvga_focus_surface(src_focus);
    if (src != dst)
        restore_surface(src);
    const plat::DDRect s{sl, st, sr, sb};
    const plat::DDRect d{dl, dt, dr, db};
    const plat::DDResult r = dst && src ? dst->blt(&d, src, &s, bf) : plat::DDERR_INVALIDOBJECT;
    if (r != plat::DD_OK)
        fatal_error(" %s(%d) : blitting error (%s).", __FILE__, __LINE__, dd_error_string(r));
}

// Cuts each rectangle to its own surface, independently of the other. A source of 0 to 100 drawn
// to -50 to 50 keeps its 100 columns while the destination shrinks to 0 to 50, so the picture is
// squeezed, not cropped. Rectangles that are empty or lie outside return 0 without drawing.
int blt_surf_2_surf(plat::DDSurface* src, plat::DDSurface* dst, int sl, int st, int sr, int sb, int dl, int dt, int dr,
                    int db, int flags)
{
    plat::DDSurfaceDesc sd, dd;
    plat::DDResult r = src ? src->get_surface_desc(sd) : plat::DDERR_INVALIDOBJECT;
    if (r != plat::DD_OK)
        fatal_error(" %s(%d) : DDError: blt_surf_2_surf : getting source surface desc (%s).", __FILE__, __LINE__,
                    dd_error_string(r));
    r = dst ? dst->get_surface_desc(dd) : plat::DDERR_INVALIDOBJECT;
    if (r != plat::DD_OK)
        fatal_error(" %s(%d) : DDError: blt_surf_2_surf : getting dest surface desc (%s).", __FILE__, __LINE__,
                    dd_error_string(r));
    std::uint32_t bf = plat::DDBLT_WAIT;
    if (flags & 8)
        bf |= plat::DDBLT_KEYSRC;
    sl = sl < 0 ? 0 : sl;
    st = st < 0 ? 0 : st;
    dl = dl < 0 ? 0 : dl;
    dt = dt < 0 ? 0 : dt;
    if (sr <= 0 || sb <= 0 || sl > sd.width || st > sd.height)
        return 0;
    if (dr <= 0 || db <= 0 || dl > dd.width || dt > dd.height)
        return 0;
    sr = sr > sd.width ? sd.width : sr;
    sb = sb > sd.height ? sd.height : sb;
    dr = dr > dd.width ? dd.width : dr;
    db = db > dd.height ? dd.height : db;
    // Empty (or, after the lowering above, inverted) rectangles draw nothing.
    if (sl >= sr || st >= sb || dl >= dr || dt >= db)
        return 0;
    const plat::DDRect s{sl, st, sr, sb};
    const plat::DDRect d{dl, dt, dr, db};
    r = dst->blt(&d, src, &s, bf);
    if (r != plat::DD_OK)
        fatal_error(" %s(%d) : blt_surf_2_surf blitting error (%s).", __FILE__, __LINE__, dd_error_string(r));
    return 0;
}

// Requires 0 <= left <= right <= screen width, and the same from top to bottom, so an empty range
// is accepted. The check uses the current screen size, and init_xvga_lib sets the limits to the
// whole screen.
void set_clip_limits(int left, int top, int right, int bottom)
{
    if (left < 0 || right < left)
        fatal_error(" %s(%d) : illegal clipping limit top x.", __FILE__, __LINE__);
    if (top < 0 || bottom < top)
        fatal_error(" %s(%d) : illegal clipping limit top y.", __FILE__, __LINE__);
    if (right > xvga_screen_width)
        fatal_error(" %s(%d) : illegal clipping limit bottom x.", __FILE__, __LINE__);
    if (bottom > xvga_screen_height)
        fatal_error(" %s(%d) : illegal clipping limit bottom y.", __FILE__, __LINE__);
    g_clip = {left, top, right, bottom, true};
}

void set_data_root(const char* drive, const char* folder)
{
    g_root_drive = drive ? drive : "";
    g_root_dir = folder ? folder : "";
}

// `out_path` must have room for 260 characters. Folders in `name` are dropped: "pics/a.pcx" is
// tried as "a.pcx" in the current folder first. If that cannot be opened, the path under the data
// root is returned without a test that it exists.
char* get_data_path(char* out_path, const char* name)
{
    const plat::SplitPath parts = plat::splitpath(name ? name : "");
    std::string path = parts.fname + parts.ext;
    plat::copy_bounded(out_path, 260, path);
    write_debug_log("path=%s\n", out_path);
    if (std::FILE* f = plat::open_file(out_path, "rb")) {
        std::fclose(f);
        return out_path;
    }
    // Drive and folder are joined as they are, with no separator added, so the folder given to
    // set_data_root has to end with one.
    path = g_root_drive + g_root_dir + parts.fname + parts.ext;
    plat::copy_bounded(out_path, 260, path);
    write_debug_log("failed goto path=%s\n", out_path);
    return out_path;
}
