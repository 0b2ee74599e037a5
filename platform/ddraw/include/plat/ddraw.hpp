// DirectDraw-like surfaces in system memory: the object, surfaces, palettes and
// clippers the 2D layer and the 3D device stand on.
//
// Everything is plain memory: 8-bit palettised, 16-bit 5:6:5 or 5:5:5 and 24-bit
// pixels. The primary surface reaches the window through one SDL streaming texture
// (see present()). Every call that can fail in DirectDraw returns a DDResult and can be
// made to fail on purpose through dd_inject_failure(), so every error path is testable.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "plat/ddraw_hook.hpp"

namespace plat {

class Window;

using DDResult = std::uint32_t;

constexpr DDResult DD_OK = 0;
constexpr DDResult dd_code(unsigned n)
{
    return 0x88760000u + n;
}
constexpr DDResult DDERR_UNSUPPORTED = 0x80004001u;
constexpr DDResult DDERR_GENERIC = 0x80004005u;
constexpr DDResult DDERR_OUTOFMEMORY = 0x8007000Eu;
constexpr DDResult DDERR_INVALIDPARAMS = 0x80070057u;
constexpr DDResult DDERR_INCOMPATIBLEPRIMARY = dd_code(95);
constexpr DDResult DDERR_INVALIDCAPS = dd_code(100);
constexpr DDResult DDERR_INVALIDMODE = dd_code(120);
constexpr DDResult DDERR_INVALIDOBJECT = dd_code(130);
constexpr DDResult DDERR_INVALIDPIXELFORMAT = dd_code(145);
constexpr DDResult DDERR_INVALIDRECT = dd_code(150);
constexpr DDResult DDERR_LOCKEDSURFACES = dd_code(160);
constexpr DDResult DDERR_NOALPHAHW = dd_code(180);
constexpr DDResult DDERR_NOCOOPERATIVELEVELSET = dd_code(212);
constexpr DDResult DDERR_NOEXCLUSIVEMODE = dd_code(225);
constexpr DDResult DDERR_NOFLIPHW = dd_code(230);
constexpr DDResult DDERR_NOT8BITCOLOR = dd_code(320);
constexpr DDResult DDERR_NOZBUFFERHW = dd_code(340);
constexpr DDResult DDERR_OUTOFCAPS = dd_code(360);
constexpr DDResult DDERR_OUTOFVIDEOMEMORY = dd_code(380);
constexpr DDResult DDERR_SURFACEBUSY = dd_code(430);
constexpr DDResult DDERR_SURFACELOST = dd_code(450);
constexpr DDResult DDERR_WASSTILLDRAWING = dd_code(540);
constexpr DDResult DDERR_INVALIDDIRECTDRAWGUID = dd_code(561);
constexpr DDResult DDERR_DIRECTDRAWALREADYCREATED = dd_code(562);
constexpr DDResult DDERR_NODIRECTDRAWHW = dd_code(563);
constexpr DDResult DDERR_PRIMARYSURFACEALREADYEXISTS = dd_code(564);
constexpr DDResult DDERR_NOEMULATION = dd_code(565);
constexpr DDResult DDERR_HWNDSUBCLASSED = dd_code(570);
constexpr DDResult DDERR_HWNDALREADYSET = dd_code(571);
constexpr DDResult DDERR_NOPALETTEATTACHED = dd_code(572);
constexpr DDResult DDERR_NOPALETTEHW = dd_code(573);
constexpr DDResult DDERR_EXCLUSIVEMODEALREADYSET = dd_code(581);
constexpr DDResult DDERR_WRONGMODE = dd_code(587);
constexpr DDResult DDERR_IMPLICITLYCREATED = dd_code(588);
constexpr DDResult DDERR_NOTPALETTIZED = dd_code(589);
constexpr DDResult DDERR_UNSUPPORTEDMODE = dd_code(590);
constexpr DDResult DDERR_NOMIPMAPHW = dd_code(591);
constexpr DDResult DDERR_INVALIDSURFACETYPE = dd_code(592);
constexpr DDResult DDERR_NOTLOCKED = dd_code(584);
constexpr DDResult DDERR_NOTFLIPPABLE = dd_code(582);
constexpr DDResult DDERR_NOTFOUND = dd_code(255);

// The symbolic name of a result code ("DDERR_SURFACELOST"); "DD_OK" for 0 and an empty
// text for a code this layer does not know.
const char* dd_result_name(DDResult code);

// Capability bits.
enum : std::uint32_t {
    DDSCAPS_BACKBUFFER = 0x4,
    DDSCAPS_COMPLEX = 0x8,
    DDSCAPS_FLIP = 0x10,
    DDSCAPS_FRONTBUFFER = 0x20,
    DDSCAPS_OFFSCREENPLAIN = 0x40,
    DDSCAPS_PALETTE = 0x100,
    DDSCAPS_PRIMARYSURFACE = 0x200,
    DDSCAPS_SYSTEMMEMORY = 0x800,
    DDSCAPS_TEXTURE = 0x1000,
    DDSCAPS_3DDEVICE = 0x2000,
    DDSCAPS_VIDEOMEMORY = 0x4000,
    DDSCAPS_ZBUFFER = 0x20000,
    DDSCAPS_MIPMAP = 0x400000,
};
// Surface description flags.
enum : std::uint32_t {
    DDSD_CAPS = 0x1,
    DDSD_HEIGHT = 0x2,
    DDSD_WIDTH = 0x4,
    DDSD_PITCH = 0x8,
    DDSD_BACKBUFFERCOUNT = 0x20,
    DDSD_PIXELFORMAT = 0x1000,
    DDSD_MIPMAPCOUNT = 0x20000,
};
// Pixel format flags.
enum : std::uint32_t {
    DDPF_ALPHAPIXELS = 0x1,
    DDPF_FOURCC = 0x4,
    DDPF_PALETTEINDEXED8 = 0x20,
    DDPF_RGB = 0x40,
};
// Cooperative level flags.
enum : std::uint32_t {
    DDSCL_FULLSCREEN = 0x1,
    DDSCL_NORMAL = 0x8,
    DDSCL_EXCLUSIVE = 0x10,
    DDSCL_ALLOWMODEX = 0x40,
};
// Blit, flip, lock, colour key and palette flags.
enum : std::uint32_t {
    DDBLT_COLORFILL = 0x400,
    DDBLT_KEYSRC = 0x8000,
    DDBLT_WAIT = 0x1000000,
    DDFLIP_WAIT = 0x1,
    DDLOCK_WAIT = 0x1,
    DDCKEY_SRCBLT = 0x8,
    DDPCAPS_8BIT = 0x4,
    DDPCAPS_ALLOW256 = 0x40,
};

// The 32-byte DirectDraw pixel format.
struct DDPixelFormat {
    std::uint32_t size = 32;
    std::uint32_t flags = 0;
    std::uint32_t fourcc = 0;
    std::uint32_t bit_count = 0;
    std::uint32_t r_mask = 0;
    std::uint32_t g_mask = 0;
    std::uint32_t b_mask = 0;
    std::uint32_t a_mask = 0;
};
bool operator==(const DDPixelFormat& a, const DDPixelFormat& b);

DDPixelFormat dd_format_8bit();
DDPixelFormat dd_format_565();
DDPixelFormat dd_format_555();
DDPixelFormat dd_format_888();

struct DDColorKey {
    std::uint32_t low = 0;
    std::uint32_t high = 0;
};

struct DDSurfaceDesc {
    std::uint32_t size = 108;
    std::uint32_t flags = 0;
    int width = 0;
    int height = 0;
    int pitch = 0;
    int back_buffer_count = 0;
    int mipmap_count = 0;
    std::uint32_t caps = 0;
    DDPixelFormat format;
    void* surface = nullptr; // the pixels, filled by a lock
};

struct DDGuid {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::uint8_t data4[8] = {};
};
bool operator==(const DDGuid& a, const DDGuid& b);
// The GUID in its text form with braces: "{6A3B1C20-8F0E-11D0-9C3B-00A0C90A43CB}".
std::string dd_guid_text(const DDGuid& g);

struct DDPaletteEntry {
    std::uint8_t red = 0, green = 0, blue = 0, flags = 0;
};

// The calls that tests can make fail.
enum class DDCall {
    DirectDrawCreate,
    DirectDrawEnumerate,
    CreateClipper,
    QueryInterface,
    SetCooperativeLevel,
    SetDisplayMode,
    EnumDisplayModes,
    CreateSurface,
    CreatePalette,
    GetAttachedSurface,
    Lock,
    Unlock,
    Blt,
    Flip,
    SetColorKey,
    SetPalette,
    SetClipper,
    SetHWnd,
    SetEntries,
    GetPixelFormat,
    GetSurfaceDesc,
    Restore,
    GetDC,
    Count
};
// The next `times` calls of that kind after `skip` successful ones fail with `code`.
void dd_inject_failure(DDCall call, DDResult code, int skip = 0, int times = 1);
void dd_clear_failures();

class DDPalette {
public:
    explicit DDPalette(const DDPaletteEntry* entries);
    DDResult set_entries(int first, int count, const DDPaletteEntry* entries);
    DDResult get_entries(int first, int count, DDPaletteEntry* out) const;
    const DDPaletteEntry& entry(int i) const { return m_entries[static_cast<std::size_t>(i & 255)]; }
    // The entry whose colour lies nearest to (red, green, blue) (the least sum of squared
    // differences; the lowest index of equals), never `skip`.
    int nearest(int red, int green, int blue, int skip = -1) const;

private:
    DDPaletteEntry m_entries[256];
};

class DDClipper {
public:
    DDResult set_hwnd(Window* w);
    Window* hwnd() const { return m_window; }

private:
    Window* m_window = nullptr;
};

class DirectDraw;

class DDSurface {
public:
    DDSurface(DirectDraw* owner, const DDSurfaceDesc& desc);
    ~DDSurface();
    DDSurface(const DDSurface&) = delete;
    DDSurface& operator=(const DDSurface&) = delete;

    // Facts a 3D device needs.
    int width() const { return m_width; }
    int height() const { return m_height; }
    int pitch() const { return m_pitch; }
    int bits_per_pixel() const { return static_cast<int>(m_format.bit_count); }
    const DDPixelFormat& pixel_format() const { return m_format; }
    std::uint32_t caps() const { return m_caps; }
    // The CPU copy of the pixels (pitch bytes per row). Reading it directly skips the
    // render hook: call lock() when the GPU copy may be newer. A picture shown on this
    // surface and kept on a device (SurfaceRenderHook::keep_shown), or a whole picture
    // blitted onto it and not copied yet, is filled in first; the writable pointer also
    // gives a surface showing this one's picture uncopied its copy first.
    std::uint8_t* pixels()
    {
        before_write();
        fill_shown();
        return m_pixels.data();
    }
    const std::uint8_t* pixels() const
    {
        fill_shown();
        return m_pixels.data();
    }
    // A picture shown on this surface and kept on the device that drew it, or blitted onto
    // it whole and not copied yet: its pixels are filled in now (every CPU access does this
    // first).
    void fill_shown() const;
    bool has_color_key() const { return m_has_key; }
    const DDColorKey& color_key() const { return m_key; }
    std::shared_ptr<DDPalette> palette() const { return m_palette; }
    bool is_primary() const { return (m_caps & DDSCAPS_PRIMARYSURFACE) != 0; }

    void set_render_hook(SurfaceRenderHook* hook)
    {
        // From now on the hook may change the pixels: deferred copies are made first.
        before_write();
        fill_shown();
        m_hook = hook;
    }
    SurfaceRenderHook* render_hook() const { return m_hook; }

    // Whole surface only (rect must be null); the pixels in desc.surface, pitch in desc.pitch.
    DDResult lock(const DDRect* rect, DDSurfaceDesc& desc, std::uint32_t flags);
    DDResult unlock(void* pointer);
    bool is_locked() const { return m_locked; }
    // dst_rect/src_rect null: the whole surface. With DDBLT_COLORFILL the source is
    // unused and fill_color is the raw pixel value. With DDBLT_KEYSRC source pixels equal
    // to the source's colour key (low value) are skipped. Sizes that differ stretch
    // (nearest pixel). Rectangles outside a surface fail with DDERR_INVALIDRECT, except
    // on a surface with a clipper, which clips the destination.
    DDResult blt(const DDRect* dst_rect, DDSurface* src, const DDRect* src_rect, std::uint32_t flags,
                 std::uint32_t fill_color = 0);
    // Flip of a primary with an attached back buffer; presents the result.
    DDResult flip(DDSurface* target, std::uint32_t flags);
    DDResult get_attached_surface(std::uint32_t caps, std::shared_ptr<DDSurface>& out);
    DDResult set_color_key(std::uint32_t flags, const DDColorKey* key);
    DDResult set_palette(std::shared_ptr<DDPalette> palette);
    DDResult set_clipper(std::shared_ptr<DDClipper> clipper);
    std::shared_ptr<DDClipper> clipper() const { return m_clipper; }
    DDResult get_pixel_format(DDPixelFormat& out);
    DDResult get_surface_desc(DDSurfaceDesc& out);
    // The second interface of DirectDraw's surfaces; here the same object.
    DDResult query_interface2(std::shared_ptr<DDSurface>& out);
    DDResult is_lost() const { return m_lost ? DDERR_SURFACELOST : DD_OK; }
    DDResult restore();
    // A drawing context for text: the pixels stay the CPU copy until release_dc.
    DDResult get_dc(DDSurfaceDesc& desc);
    DDResult release_dc();

    // Test hook: what DirectDraw does to surfaces when the application loses the screen.
    void set_lost(bool lost) { m_lost = lost; }

    // Copies the pixels to 32-bit 0xAARRGGBB (8-bit through the attached palette, or
    // grey when none), reading back from the render hook first.
    std::vector<std::uint32_t> to_argb();
    // The same into a buffer the caller keeps between frames (resized to width x height).
    // The channel conversions are worked out once per call, not per pixel.
    void to_argb(std::vector<std::uint32_t>& out);

private:
    friend class DirectDraw;
    std::shared_ptr<DDSurface> attached_back() const { return m_back; }
    bool clip_rect(DDRect& r) const;
    void fill_rect(const DDRect& r, std::uint32_t color);
    std::uint32_t read_pixel(int x, int y) const;
    void write_pixel(int x, int y, std::uint32_t v);
    void present_if_primary();
    // The shared end of lock and get_dc: a lost or locked surface is refused; otherwise the
    // surface is locked for the CPU and described in `desc` with its pixels.
    DDResult lock_for_cpu(DDSurfaceDesc& desc);
    // The whole picture of `src` (which has a render hook) shown on this surface without a
    // hook, kept on the device instead of read back; false when the hook cannot keep it
    // (the caller copies the pixels).
    bool keep_shown_from(DDSurface& src);
    // A whole, unkeyed, unstretched blit from `src` between two surfaces without render
    // hooks: this surface shows src's picture without copying it now; the copy is made
    // when this surface's pixels are next read or written, or before src's pixels change
    // or src goes (a frame blitted onto a screen nobody reads costs no copy).
    void show_uncopied(DDSurface& src);
    // Makes the copy deferred by show_uncopied now.
    void take_copy() const;
    // Leaves a deferred copy unmade: this surface's whole picture is about to be replaced.
    void drop_copy();
    // This surface's pixels are about to change: a surface showing its picture uncopied
    // gets its copy first.
    void before_write()
    {
        if (m_copied_to)
            m_copied_to->take_copy();
    }

    DirectDraw* m_owner;
    int m_width, m_height, m_pitch;
    std::uint32_t m_caps;
    DDPixelFormat m_format;
    std::vector<std::uint8_t> m_pixels;
    // 16-bit formats: 0xAARRGGBB of every pixel value, made on the first conversion.
    std::vector<std::uint32_t> m_argb16;
    bool m_has_key = false;
    DDColorKey m_key;
    bool m_locked = false;
    bool m_lost = false;
    std::shared_ptr<DDPalette> m_palette;
    std::shared_ptr<DDClipper> m_clipper;
    std::shared_ptr<DDSurface> m_back;  // the attached back buffer of a flip chain
    DDSurface* m_front_owner = nullptr; // set on an attached back buffer
    SurfaceRenderHook* m_hook = nullptr;
    // The hook that keeps the picture this surface shows, until its pixels are read.
    mutable SurfaceRenderHook* m_shown_from = nullptr;
    // The surface whose picture this one shows without having copied it yet, and the other
    // way round: the surface showing this one's picture uncopied. A surface is never both.
    mutable DDSurface* m_copy_of = nullptr;
    DDSurface* m_copied_to = nullptr;
};

// A display driver as enumerated.
struct DDDriverInfo {
    bool has_guid = false;
    DDGuid guid;
    std::string description;
    std::string name;
};
// The drivers direct_draw_enumerate reports (default: the primary display driver only,
// "Primary Display Driver" / "display"). Tests install their own list.
void dd_set_drivers(std::vector<DDDriverInfo> drivers);
const std::vector<DDDriverInfo>& dd_drivers();
// Calls back for every driver (guid null for one without a GUID); stops when the
// callback returns false.
DDResult direct_draw_enumerate(
    const std::function<bool(const DDGuid* guid, const std::string& description, const std::string& name)>& cb);

// The display modes the driver reports (default: every size of the usual modes at 8,
// 16 and 24 bits) and the pixel format of its 16-bit modes (default 5:6:5).
struct DDDisplayMode {
    int width, height, bpp;
};
void dd_set_display_modes(std::vector<DDDisplayMode> modes);
void dd_set_16bit_format(const DDPixelFormat& format);
const std::vector<DDDisplayMode>& dd_display_modes();
const DDPixelFormat& dd_16bit_format();

// The DirectDraw object.
class DirectDraw {
public:
    DirectDraw();
    ~DirectDraw();
    DirectDraw(const DirectDraw&) = delete;
    DirectDraw& operator=(const DirectDraw&) = delete;

    DDResult query_interface2(); // IDirectDraw2: the same object here
    DDResult set_cooperative_level(Window* window, std::uint32_t flags);
    DDResult set_display_mode(int width, int height, int bpp);
    // The depth of a window's surfaces under DDSCL_NORMAL (8, 16, 24 or 32; at first 16): the
    // window shows its primary through a texture that converts every format, 8-bit
    // palettised ones through their palette, so it may hold the program's own depth whatever
    // the desktop's is. DDERR_EXCLUSIVEMODEALREADYSET under an exclusive level (the display
    // mode says the depth there), DDERR_INVALIDMODE for another depth.
    DDResult set_window_depth(int bpp);
    DDResult enum_display_modes(const std::function<bool(const DDSurfaceDesc&)>& cb);
    DDResult create_surface(const DDSurfaceDesc& desc, std::shared_ptr<DDSurface>& out);
    DDResult create_palette(std::uint32_t caps, const DDPaletteEntry* entries, std::shared_ptr<DDPalette>& out);

    Window* window() const { return m_window; }
    std::uint32_t cooperative_flags() const { return m_coop; }
    // The current display format: the set display mode, or, windowed, the desktop's
    // (16 bits by default; dd_set_16bit_format picks 5:6:5 or 5:5:5).
    const DDPixelFormat& display_format() const { return m_display_format; }

    // Shows the primary surface in the window (one SDL streaming texture; 8-bit through
    // the primary's palette). Does nothing without an SDL window. A window nobody can see
    // (SDL's offscreen or dummy video driver, or no SDL window) gets the frame only when
    // something reads it (last_presented, read_window_pixels) or the primary goes: the
    // frame's conversion and copies are left out of every frame that nobody looks at.
    void present(DDSurface& primary);
    // Counts presentations (tests).
    int present_count() const { return m_present_count; }
    // Test hook: every surface of this object reports lost.
    void mark_all_lost();
    // The last frame presented, as 0xAARRGGBB (empty before the first one).
    const std::vector<std::uint32_t>& last_presented();
    // What the window shows, read back from SDL's renderer (false without one).
    bool read_window_pixels(std::vector<std::uint32_t>& argb, int& width, int& height);

private:
    friend class DDSurface;
    void forget(DDSurface* s);
    // The frame presented last and not yet shown, into m_last_frame and the window.
    void show_pending();
    struct Presenter;
    Window* m_window = nullptr;
    std::uint32_t m_coop = 0;
    int m_mode_w = 0, m_mode_h = 0;
    DDPixelFormat m_display_format;
    std::vector<DDSurface*> m_surfaces;
    std::unique_ptr<Presenter> m_presenter;
    std::vector<std::uint32_t> m_last_frame;
    int m_present_count = 0;
    DDSurface* m_pending = nullptr; // the primary whose frame is presented but not shown
    bool m_have_primary = false;
};

// DirectDrawCreate: guid null for the primary display driver. Fails with
// DDERR_INVALIDDIRECTDRAWGUID for a GUID no driver has.
DDResult direct_draw_create(const DDGuid* guid, std::unique_ptr<DirectDraw>& out);
DDResult direct_draw_create_clipper(std::shared_ptr<DDClipper>& out);

// Consults the injected failures for one call (used by the layer's own code).
DDResult dd_check(DDCall call);

} // namespace plat
