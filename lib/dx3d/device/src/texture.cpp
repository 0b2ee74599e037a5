/*
 * Loads pictures as textures and keeps up to three stages of each: system memory surfaces, a
 * device memory texture and, on hardware, a video texture. Data moves through them in that order,
 * so a change painted into a surface is drawn only after d3d_reload_texture or the sync has passed
 * it on. Small pictures can instead be packed as tiles into texture 0, the accumulator page, which
 * has to be added first; a shared cursor walks over its cells. Tiles have no device texture of
 * their own, just the edges of their cell.
 */
#include "dx3d/texture.hpp"

#include <cmath>

#include <plat/d3d_ddraw.hpp>

#include <cstring>
#include <string>

#include "dx3d/d3d_error.hpp"
#include "dx3d/device.hpp"
#include "dx3d/material.hpp"
#include "dx3d/texture_format.hpp"
#include "dx3d_core/named_arrays.hpp"
#include "quorsupport/debuglog.hpp"
#include "vezaroz/gfx.hpp"

using namespace plat;

T_ARRAY<c_texture> _d3d_texture_ptr(named_arrays::d3d_texture_ptr);
// Selects the picture reader and file extension: 0 for .pcx, 1 for .tga.
int d3d_texture_source = 0;
// Number of tile cells along one edge of the accumulator page. d3d_init_textures derives
// d3d_tile_size from it, so a new value has no effect until that runs.
float d3d_texture_partition = 16.0f;
float d3d_tile_size = 1.0f / 16.0f;
// Upper left corner of the next free cell, as a fraction of the page.
float d3d_accumulator_u = 0.0f, d3d_accumulator_v = 0.0f;

namespace {

DDPixelFormat dd_format(const D3DPixelFormat& f)
{
    DDPixelFormat out;
    out.flags = f.flags;
    out.bit_count = static_cast<std::uint32_t>(f.bits);
    out.r_mask = f.r_mask;
    out.g_mask = f.g_mask;
    out.b_mask = f.b_mask;
    out.a_mask = f.a_mask;
    return out;
}

// Changes the pixel format of the 2D layer, which is shared state. Both loaders call this before
// they read a picture and finish with get_xvga_pixel_format.
void conversion_to_texture_format()
{
    const DDPixelFormat f = dd_format(d3d_texture_pixel_format());
    set_xvga_pixel_format(f.size, f.flags, f.fourcc, f.bit_count, f.r_mask, f.g_mask, f.b_mask, f.a_mask);
}

bool hardware()
{
    return d3d_device.description.is_hardware();
}

// The picture of the texture: the first 14 characters of the name cut at the first dot,
// with the source type's extension.
std::shared_ptr<DDSurface> read_picture(const char* name, int* w, int* h)
{
    std::string base(name);
    // The length is cut before the dot is looked for, so a long name loses its own extension as
    // well: "longtexturename.tga" becomes "longtexturenam" and then gets the extension of the
    // source type. Names alike in their first 14 characters read the same picture.
    if (base.size() > 14)
        base.resize(14);
    if (const auto dot = base.find('.'); dot != std::string::npos)
        base.resize(dot);
    const DDPixelFormat f = dd_format(d3d_texture_pixel_format());
    std::shared_ptr<DDSurface> s;
    std::string file;
    switch (d3d_texture_source) {
    case 0:
        file = base + ".pcx";
        s = load_pcx_texture(file.c_str(), w, h, DDSCAPS_SYSTEMMEMORY, f);
        break;
    case 1:
        file = base + ".tga";
        s = load_tga(file.c_str(), w, h, DDSCAPS_SYSTEMMEMORY, f);
        break;
    default:
        fatal_error("%s[%d] : Unknown texture source type (%d)\n", __FILE__, __LINE__, d3d_texture_source);
    }
    // Without a picture there is nothing to load: end here, naming it.
    if (!s)
        fatal_error("(%s):%d Could not read the picture %s of texture %s\n", __FILE__, __LINE__, file.c_str(), name);
    return s;
}

std::shared_ptr<DDSurface> new_surface(int edge)
{
    return create_format_surface(edge, edge, DDSCAPS_SYSTEMMEMORY, dd_format(d3d_texture_pixel_format()));
}

DDResult blit(DDSurface& dst, const DDRect& d, DDSurface& src, const DDRect& s)
{
    return dst.blt(&d, &src, &s, DDBLT_WAIT);
}

} // namespace

// Counts the levels below the top one in a picture that holds its smaller levels in a strip on the
// right, which makes it one and a half times as wide as high; other shapes give 0. For 384*256
// with d = 256 and a minimum of 16, the sizes 256, 128, 64 and 32 are counted, giving 4. The chain
// then has five surfaces, 256 down to 16.
int d3d_mip_levels(int w, int h, int d, int minimum_size)
{
    if (w != h + h / 2)
        return 0;
    int n = 0;
    for (int e = h; e > 0; e /= 2) {
        if (e <= minimum_size)
            break;
        if (e <= d)
            ++n;
    }
    return n;
}

// Place of the level with edge s in a picture of height h. The top level fills the left square;
// the others stand in the strip beside it, one under the other. For h = 256, s = 128 gives 256,0
// to 384,128 and s = 64 gives 256,128 to 320,192.
DDRect d3d_mip_rect(int h, int s)
{
    if (s >= h)
        return {0, 0, h, h};
    return {h, h - 2 * s, h + s, h - s};
}

// ---- settings ------------------------------------------------------------------------------

void d3d_set_texture_source(int type)
{
    if (type != 0 && type != 1)
        fatal_error("%s[%d] : Unknown texture source type (%d)\n", __FILE__, __LINE__, type);
    d3d_texture_source = type;
}

void d3d_set_texture_partition(float p)
{
    // Written as a negated comparison so that a NaN is refused too. Values above 1 and up to 256
    // pass.
    if (!(p > 1.0f) || p > 256.0f)
        fatal_error(" %s(%d) : illegal texture partion %f\n", __FILE__, __LINE__, static_cast<double>(p));
    d3d_texture_partition = p;
}

void d3d_init_textures(int n)
{
    _d3d_texture_ptr.alloc(n);
    // The cursor starts again at the first cell, and the cell size is fixed here for the tiles
    // that follow.
    d3d_accumulator_u = d3d_accumulator_v = 0.0f;
    d3d_tile_size = 1.0f / d3d_texture_partition;
}

// ---- one texture -------------------------------------------------------------------------

d3d_device_texture::~d3d_device_texture()
{
    // Runs when the last record sharing this texture lets go of it. The device may be gone by
    // then, in which case there is nothing to release.
    if (D3DDevice* dev = d3d_device.device())
        dev->release_texture(m_id);
}

// Copies the surfaces into the device's memory texture, level by level. Both sides must have the
// same pixel format, as load arranges by using d3d_texture_pixel_format for each.
void c_texture::sync_memory_texture()
{
    D3DDevice& dev = d3d_checked_device();
    for (std::size_t l = 0; l < memory_surface.size(); ++l) {
        DDSurface& s = *memory_surface[l];
        const PixelView pv = dev.texture_level(memory_texture, static_cast<int>(l));
        if (!pv.data)
            break;
        // Copied row by row because the two sides may have different pitches; the smaller width
        // and height bound the copy.
        for (int y = 0; y < pv.height && y < s.height(); ++y)
            std::memcpy(pv.data + y * pv.pitch, s.pixels() + y * s.pitch(),
                        static_cast<std::size_t>(std::min(pv.width, s.width())) *
                            static_cast<std::size_t>(pv.format.bits / 8));
    }
    dev.texture_changed(memory_texture);
}

// Builds the texture from a picture, using the level with edge d, where -1 stands for the full
// height. The surfaces are cut from the picture first, then copied to the memory texture, and that
// to video memory on hardware. Mode 4 on hardware stops at the memory texture and obtains no
// handle; d3d_share_video_texture can lend it one.
void c_texture::load(const char* a_name, int mode, int d)
{
    write_debug_log("Now load texture %s with dimension %d\n", a_name, d);
    name.assign(a_name);
    load_mode = mode;
    write_debug_log("Loading temp texture\n");
    conversion_to_texture_format();
    int w = 0, h = 0;
    std::shared_ptr<DDSurface> picture = read_picture(a_name, &w, &h);
    conversion_to_texture_format();
    write_debug_log("The source texture dimensions are %d*%d\n", w, h);
    write_debug_log("Check if load dimension is valid\n");
    // A size above the height falls back to the full height, with a log line and no error.
    if (d == -1 || d > h) {
        write_debug_log("Illegal dimension specified, corrected to %d\n", h);
        d = h;
    }
    // A square picture has no strip of smaller levels, so its full size is the only one it can
    // supply.
    if (w == h && d != h)
        fatal_error(
            "(%s):%d Could not load texture %s at given dimension (%d), when only\nthe dimension %d*%d are given",
            __FILE__, __LINE__, a_name, d, w, h);
    write_debug_log("Final load dimension %d\n", d);
    if (d < d3d_device.minimum_texture_size) {
        picture.reset();
        fatal_error("(%s):%d Requested texture dimension (%d*%d)is smaller then minimum texture size", __FILE__,
                    __LINE__, d, d);
    }
    // The layout has a level only at h divided by a power of two.
    bool on_layout = false;
    // Halves the height until it meets d: a height of 256 accepts 256, 128, 64 and so on, but not
    // 100.
    for (int e = h; e > 0 && !on_layout; e /= 2)
        on_layout = e == d;
    // A smaller level also needs the strip beside the top one, hence the test of the width. At
    // full height other widths pass, and the left square of the picture is used.
    if (!on_layout || (d < h && w != h + h / 2))
        fatal_error("(%s):%d Texture %s has no level of dimension %d", __FILE__, __LINE__, a_name, d);
    width = height = d;
    bits_per_pixel = d3d_texture_pixel_format().bits;

    write_debug_log("Now creating the memory texture chain\n");
    const DDRect loc = d3d_mip_rect(h, d);
    write_debug_log("Location of texture %d,%d,%d,%d\n", loc.left, loc.top, loc.right, loc.bottom);
    levels = d3d_mip_levels(w, h, d, d3d_device.minimum_texture_size);
    write_debug_log("Number of mipmap levels in this texture %d\n", levels);
    memory_surface.clear();
    if (d3d_device.mipmapping && levels >= 1) {
        // Runs up to and including levels, since that count leaves out the top level. The index in
        // memory_surface is the device's level number, which sync_memory_texture relies on.
        for (int l = 0, e = d; l <= levels; ++l, e /= 2) {
            auto temp = new_surface(e);
            DDResult r = blit(*temp, {0, 0, e, e}, *picture, d3d_mip_rect(h, e));
            if (r != DD_OK)
                fatal_error("(%s):%d Could not blit texture to temp surface\nDirectX Error: %s", __FILE__, __LINE__,
                            dd_error_string(r));
            auto level = new_surface(e);
            r = blit(*level, {0, 0, e, e}, *temp, {0, 0, e, e});
            if (r != DD_OK)
                fatal_error("(%s):%d Could not blit texture to temp surface\nDirectX Error: %s", __FILE__, __LINE__,
                            dd_error_string(r));
            memory_surface.push_back(level);
        }
    } else {
        write_debug_log("To load dimension %d\n", d);
        auto temp = new_surface(d);
        auto mem = new_surface(d);
        write_debug_log("Now blit the data into the temp texture\n");
        if (blit(*temp, {0, 0, d, d}, *picture, loc) != DD_OK)
            fatal_error("(%s):%d Could not blit texture to temp surface", __FILE__, __LINE__);
        write_debug_log("And blit the texture to the real texture\n");
        if (blit(*mem, {0, 0, d, d}, *temp, {0, 0, d, d}) != DD_OK)
            fatal_error("(%s):%d Could not blit texture from temp surface to real texture", __FILE__, __LINE__);
        memory_surface.push_back(mem);
    }
    picture.reset();

    D3DDevice& dev = d3d_checked_device();
    D3DTextureDesc desc;
    desc.width = desc.height = d;
    desc.levels = static_cast<int>(memory_surface.size());
    desc.format = d3d_texture_pixel_format();
    HRESULT r = dev.create_texture(desc, memory_texture);
    if (d3d_failed(r))
        fatal_error("(%s):%d Could not query texture interface because of %s", __FILE__, __LINE__, D3DErrorToString(r));
    // The wrapper takes over the release of the device texture, so its number must not be released
    // by hand.
    memory_ref = std::make_shared<d3d_device_texture>(memory_texture);
    // Has to come before the copy to video memory further down, which reads the memory texture.
    sync_memory_texture();

    const bool hal = hardware();
    if (hal && mode != 4) {
        write_debug_log("Now creating the video texture chain\n");
        desc.video_memory = true;
        r = dev.create_texture(desc, video_texture);
        if (d3d_failed(r))
            fatal_error("(%s):%d Could not query texture interface because of %s", __FILE__, __LINE__,
                        D3DErrorToString(r));
        video_ref = std::make_shared<d3d_device_texture>(video_texture);
    }
    write_debug_log("Now do the default 3D code\n");
    if (!hal) {
        write_debug_log("************** NO HAL **************\n");
        // Without hardware both numbers mean one texture and share one wrapper, so it is released
        // once. Later steps compare the two numbers to leave out a second colour key or an upload.
        video_texture = memory_texture;
        video_ref = memory_ref;
        if (d3d_texture_format_kind() == TXF_8BPP_RAMP) {
            write_debug_log("Setting texture palette\n");
            // Zeroed at the start, so a screen without a get_palette function leaves the texture
            // with a palette of zeros.
            plat::D3DPalette palette{};
            if (d3d_screen().get_palette)
                d3d_screen().get_palette(palette);
            r = dev.set_texture_palette(memory_texture, palette);
            if (d3d_failed(r))
                fatal_error(" %s(%d) : D3DError setting device texture palette : %s\n", __FILE__, __LINE__,
                            D3DErrorToString(r));
        }
    } else if (mode != 4) {
        r = dev.load_texture(video_texture, memory_texture);
        if (d3d_failed(r))
            fatal_error("(%s):%d Could not load memory texture to video memory", __FILE__, __LINE__);
        in_video_memory = 1;
    }

    const std::uint32_t key = convert_color(kTransparentIndex, 8);
    r = dev.set_texture_color_key(memory_texture, true, key);
    if (d3d_failed(r))
        fatal_error(" %s(%d) : failed to set memory color key(%s)\n", __FILE__, __LINE__,
                    dd_error_string(static_cast<DDResult>(r)));
    // The video texture needs the key of its own, unless it does not exist or is the memory
    // texture that has just been given it.
    if (mode != 4 && video_texture != memory_texture) {
        r = dev.set_texture_color_key(video_texture, true, key);
        if (d3d_failed(r))
            fatal_error(" %s(%d) : D3DError SetColorKey : %s \n", __FILE__, __LINE__,
                        dd_error_string(static_cast<DDResult>(r)));
    }

    // The handle comes from the texture that is drawn: the memory texture in software, the video
    // texture on hardware.
    if (!hal) {
        r = dev.get_texture_handle(memory_texture, handle);
        if (d3d_failed(r))
            fatal_error(" %s(%d) : D3DError get texturehandle : %s\n", __FILE__, __LINE__, D3DErrorToString(r));
    } else if (mode != 4) {
        r = dev.get_texture_handle(video_texture, handle);
        if (r == D3DERR_TEXTURE_BADSIZE) {
            // The video texture is let go before the fatal error, so the record does not keep a
            // number for a texture the device refused.
            video_ref.reset();
            video_texture = -1;
            fatal_error("(%s):%d Could not get texture handle", __FILE__, __LINE__);
        }
        if (d3d_failed(r))
            fatal_error(" %s(%d) : D3DError get texturehandle : %s\n", __FILE__, __LINE__, D3DErrorToString(r));
    }
    get_xvga_pixel_format();
}

// Places the picture in the next free cell of texture 0 and moves the cursor on. The page must be
// loaded already. Width and height record the size of the picture, not that of the cell; the
// cell's edges go into left, top, right and bottom.
void c_texture::load_into_accumulator(const char* a_name, int mode)
{
    name.assign(a_name);
    load_mode = mode;
    conversion_to_texture_format();
    int w = 0, h = 0;
    std::shared_ptr<DDSurface> picture = read_picture(a_name, &w, &h);
    width = w;
    height = h;
    c_texture* acc = d3d_get_texture(0);
    if (!acc || acc->memory_surface.empty())
        fatal_error(" %s(%d) : no accumulator texture for tile <%s>\n", __FILE__, __LINE__, a_name);
    DDSurface& dst = *acc->memory_surface[0];
    const int aw = acc->width, ah = acc->height;
    const auto fw = static_cast<float>(aw), fh = static_cast<float>(ah);
    // The cell is a fraction of the page (a sixth of 512 texels is not a whole number): the
    // picture is copied into the whole texels the cell covers, and the tile's coordinates are
    // those texels' edges, so a mesh drawn with the tile samples its picture up to its last
    // row and column and never the next cell's first.
    const DDRect d{static_cast<int>(fw * d3d_accumulator_u), static_cast<int>(fh * d3d_accumulator_v),
                   static_cast<int>(fw * (d3d_accumulator_u + d3d_tile_size)),
                   static_cast<int>(fh * (d3d_accumulator_v + d3d_tile_size))};
    left = static_cast<float>(d.left) / fw;
    top = static_cast<float>(d.top) / fh;
    right = static_cast<float>(d.right) / fw;
    bottom = static_cast<float>(d.bottom) / fh;
    write_debug_log("dest %d,%d: %d,%d\n", d.left, d.top, d.right, d.bottom);
    write_debug_log("src %d,%d: %d,%d\n", 0, 0, w, h);
    const DDResult r = blit(dst, d, *picture, {0, 0, w, h});
    if (r != DD_OK)
        fatal_error(" %s(%d) : blt_surf_2_surf blitting error (%s).", __FILE__, __LINE__, dd_error_string(r));
    picture.reset();
    // Brings the page's device copy up to date, but not its video copy; on hardware the reload at
    // the end does that.
    acc->sync_memory_texture();
    tile = 1;
    // Cells are filled from left to right, then row by row downward. With 16 cells an edge, the
    // sixteenth tile brings u to 1, and the cursor goes to u = 0, v = 0.0625.
    d3d_accumulator_u += d3d_tile_size;
    if (d3d_accumulator_u >= 1.0f) {
        d3d_accumulator_v += d3d_tile_size;
        d3d_accumulator_u = 0.0f;
        if (d3d_accumulator_v >= 1.0f)
            fatal_error("%s[%d] : out of main texture space for software texture <%s>\n", __FILE__, __LINE__, a_name);
    }
    get_xvga_pixel_format();
    if (hardware())
        d3d_reload_texture(0);
}

void c_texture::release()
{
    // A device texture goes with its last holder: a video texture shared through the
    // texture cache stays while another record draws with it.
    video_ref.reset();
    memory_ref.reset();
    memory_surface.clear();
    // The value -1 means no device texture; d3d_reload_texture and d3d_restore_textures test for
    // it before they use the number.
    memory_texture = video_texture = -1;
    handle = 0;
    width = height = 0;
    load_mode = 0;
    in_video_memory = 0;
}

// ---- the texture table ---------------------------------------------------------------------

int d3d_add_accumulator_texture(const char* name)
{
    const int n = _d3d_texture_ptr.get_new();
    // Tiles, reloading and mesh drawing refer to the page by the fixed number 0, so it cannot live
    // in another slot.
    if (n != 0)
        fatal_error(" %s(%d) : main accummulator texture is not index 0 (must be the first texture added)\n", __FILE__,
                    __LINE__);
    c_texture& t = _d3d_texture_ptr[n];
    t.load(name, 0, -1);
    t.left = t.top = 0;
    t.right = t.bottom = 1;
    t.tile = 0;
    // The current material and the device's render state each hold a texture handle of their own,
    // so both are pointed at the new page.
    if (c_material* m = d3d_current_material()) {
        m->SetTexture(0, t.handle);
        m->changed = 1;
        m->Commit();
    }
    if (d3d_device.current_texture != 0) {
        d3d_device.current_texture = 0;
        const HRESULT r = d3d_checked_device().set_render_state(D3DRENDERSTATE_TEXTUREHANDLE, t.handle);
        if (d3d_failed(r))
            fatal_error(" %s(%d) : *TEXTURE* error setting render state <%s>\n", __FILE__, __LINE__,
                        D3DErrorToString(r));
    }
    return 0;
}

namespace {
int add_texture(const char* name, int dimension, int mode)
{
    const int n = _d3d_texture_ptr.get_new();
    c_texture& t = _d3d_texture_ptr[n];
    t.load(name, mode, dimension);
    // The full range from 0 to 1 lets d3d_tile_coords leave coordinates between 0 and 1 as they
    // are.
    t.left = t.top = 0;
    t.right = t.bottom = 1;
    t.tile = 0;
    return n;
}
} // namespace

int d3d_add_texture(const char* name, int dimension)
{
    return add_texture(name, dimension, 0);
}

int d3d_add_texture_mode4(const char* name, int dimension)
{
    return add_texture(name, dimension, 4);
}

int d3d_add_texture_tiled(const char* name)
{
    // The record gets a number of its own though its texels lie in texture 0; drawing a mesh with
    // this number selects the page.
    const int n = _d3d_texture_ptr.get_new();
    _d3d_texture_ptr[n].load_into_accumulator(name, 0);
    return n;
}

void d3d_reload_texture(int n)
{
    if (n < 0 || n >= _d3d_texture_ptr.size())
        fatal_error(" %s(%d) : Illegal texturenumber (%d) to reload\n", __FILE__, __LINE__, n);
    // A tile has no surface or device texture to reload, so its number stands for the page.
    c_texture& t = _d3d_texture_ptr[_d3d_texture_ptr[n].tile ? 0 : n];
    // The memory surface and the device's memory texture are separate copies: whatever was
    // painted into the surface reaches the device first (on every device, the software
    // ones included).
    if (t.memory_texture >= 0 && !t.memory_surface.empty())
        t.sync_memory_texture();
    if (!hardware())
        return;
    // Nothing to upload: either there is no video texture, as with mode 4, or it is the memory
    // texture itself.
    if (t.video_texture < 0 || t.video_texture == t.memory_texture)
        return;
    const HRESULT r = d3d_checked_device().load_texture(t.video_texture, t.memory_texture);
    if (d3d_failed(r))
        fatal_error(" %s(%d) : D3DError get texturehandle : %s\n", __FILE__, __LINE__, D3DErrorToString(r));
}

// Lets the member draw with the owner's video texture. Holding the same wrapper keeps that texture
// alive until both have let go, and the member's former video texture is released if no other
// record holds it. Memory surfaces and tile edges of the member stay its own.
void d3d_share_video_texture(int member, int owner)
{
    c_texture* m = d3d_get_texture(member);
    const c_texture* o = d3d_get_texture(owner);
    if (m == nullptr || o == nullptr)
        fatal_error(" %s(%d) : Illegal texturenumber (%d, %d) to share\n", __FILE__, __LINE__, member, owner);
    if (m == o)
        return;
    m->video_ref = o->video_ref;
    m->video_texture = o->video_texture;
    m->handle = o->handle;
}

// Brings back video textures the device has lost. Restoring comes first, since the upload in
// d3d_reload_texture needs a usable target; the picture itself comes from the memory copies.
void d3d_restore_textures()
{
    if (_d3d_texture_ptr.status() == 0 || !d3d_device.device())
        return;
    D3DDevice& dev = *d3d_device.device();
    for (int i = 0; i < _d3d_texture_ptr.size(); ++i) {
        if (!_d3d_texture_ptr.get_used(i))
            continue;
        c_texture& t = _d3d_texture_ptr[i];
        if (t.video_texture >= 0 && dev.texture_lost(t.video_texture)) {
            dev.restore_texture(t.video_texture);
            d3d_reload_texture(i);
        }
    }
}

// Returns null for a number out of range, an unused slot or a table not yet allocated, so callers
// can pass -1 and test the result.
c_texture* d3d_get_texture(int n)
{
    if (n < 0 || _d3d_texture_ptr.status() == 0 || n >= _d3d_texture_ptr.size() || !_d3d_texture_ptr.get_used(n))
        return nullptr;
    return &_d3d_texture_ptr[n];
}

// Maps coordinates of a whole picture into the tile's cell, with the sign dropped. For a cell from
// 0.25 to 0.5, u = -0.5 gives 0.375. Sizes above 1 leave the cell: u = 2 gives 0.75, so a tile
// cannot be repeated across a surface.
void d3d_tile_coords(const c_texture& tile, float& u, float& v)
{
    u = tile.left + (tile.right - tile.left) * std::fabs(u);
    v = tile.top + (tile.bottom - tile.top) * std::fabs(v);
}

std::uint32_t d3d_texture_handle(int n)
{
    const c_texture* t = d3d_get_texture(n);
    // An unknown number gives handle 0, the same value release leaves behind.
    return t ? t->handle : 0;
}

void d3d_release_textures()
{
    _d3d_texture_ptr.destroy();
}
