#pragma once
// A Direct3D-5-like immediate-mode device: the interface object, the device, its render,
// light and transform states, materials, viewports, textures and the z-buffer.
//
// Backends: a recording backend for tests (plat/d3d_recording.hpp) and an OpenGL 3.3
// core backend that renders offscreen into a framebuffer object (plat/d3d_gl.hpp).
// Every call returns a result code; 0 is success, refusals are 0x8876xxxx codes.
#include <plat/d3dtypes.hpp>

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plat {

using HRESULT = std::int32_t;
constexpr HRESULT D3D_OK = 0;
constexpr HRESULT make_d3d_result(int n)
{
    return static_cast<HRESULT>(0x88760000u + static_cast<std::uint32_t>(n));
}
constexpr bool d3d_failed(HRESULT r)
{
    return r < 0;
}

// Result codes of the 3D layer (the low 16 bits are the number `D3DErrorToString` knows).
enum : HRESULT {
    D3DERR_BADMAJORVERSION = make_d3d_result(700),
    D3DERR_BADMINORVERSION = make_d3d_result(701),
    D3DERR_INVALID_DEVICE = make_d3d_result(705),
    D3DERR_INITFAILED = make_d3d_result(706),
    D3DERR_DEVICEAGGREGATED = make_d3d_result(707),
    D3DERR_EXECUTE_FAILED = make_d3d_result(716),
    D3DERR_TEXTURE_NO_SUPPORT = make_d3d_result(720),
    D3DERR_TEXTURE_CREATE_FAILED = make_d3d_result(721),
    D3DERR_TEXTURE_LOAD_FAILED = make_d3d_result(725),
    D3DERR_TEXTURE_GETSURF_FAILED = make_d3d_result(729),
    D3DERR_SETVIEWPORTDATA_FAILED = make_d3d_result(734),
    D3DERR_INVALIDCURRENTVIEWPORT = make_d3d_result(735),
    D3DERR_INVALIDPRIMITIVETYPE = make_d3d_result(736),
    D3DERR_INVALIDVERTEXTYPE = make_d3d_result(737),
    D3DERR_TEXTURE_BADSIZE = make_d3d_result(738),
    D3DERR_MATERIAL_CREATE_FAILED = make_d3d_result(740),
    D3DERR_MATERIAL_SETDATA_FAILED = make_d3d_result(742),
    D3DERR_INVALIDPALETTE = make_d3d_result(744),
    D3DERR_ZBUFF_NEEDS_SYSTEMMEMORY = make_d3d_result(745),
    D3DERR_ZBUFF_NEEDS_VIDEOMEMORY = make_d3d_result(746),
    D3DERR_SURFACENOTINVIDMEM = make_d3d_result(747),
    D3DERR_LIGHT_SET_FAILED = make_d3d_result(750),
    D3DERR_SCENE_IN_SCENE = make_d3d_result(760),
    D3DERR_SCENE_NOT_IN_SCENE = make_d3d_result(761),
    D3DERR_SCENE_BEGIN_FAILED = make_d3d_result(762),
    D3DERR_SCENE_END_FAILED = make_d3d_result(763),
    D3DERR_INBEGIN = make_d3d_result(770),
    D3DERR_NOTINBEGIN = make_d3d_result(771),
    D3DERR_NOVIEWPORTS = make_d3d_result(772),
    D3DERR_VIEWPORTDATANOTSET = make_d3d_result(773),
    D3DERR_VIEWPORTHASNODEVICE = make_d3d_result(774),
    // Codes of the surface layer that the 3D layer gives back as well.
    D3DERR_GENERIC = static_cast<HRESULT>(0x80004005u),
    D3DERR_INVALIDPARAMS = static_cast<HRESULT>(0x80070057u),
    D3DERR_OUTOFVIDEOMEMORY = make_d3d_result(380),
    D3DERR_SURFACELOST = make_d3d_result(450),
};

// Render states (the numbers of the Direct3D 5 render-state enumeration).
enum D3DRenderState : int {
    D3DRENDERSTATE_TEXTUREHANDLE = 1,
    D3DRENDERSTATE_TEXTUREADDRESS = 3,
    D3DRENDERSTATE_TEXTUREPERSPECTIVE = 4,
    D3DRENDERSTATE_ZENABLE = 7,
    D3DRENDERSTATE_FILLMODE = 8,
    D3DRENDERSTATE_SHADEMODE = 9,
    D3DRENDERSTATE_ZWRITEENABLE = 14,
    D3DRENDERSTATE_TEXTUREMAG = 17,
    D3DRENDERSTATE_TEXTUREMIN = 18,
    D3DRENDERSTATE_SRCBLEND = 19,
    D3DRENDERSTATE_DESTBLEND = 20,
    D3DRENDERSTATE_TEXTUREMAPBLEND = 21,
    D3DRENDERSTATE_CULLMODE = 22,
    D3DRENDERSTATE_ZFUNC = 23,
    D3DRENDERSTATE_DITHERENABLE = 26,
    D3DRENDERSTATE_ALPHABLENDENABLE = 27,
    D3DRENDERSTATE_FOGENABLE = 28,
    D3DRENDERSTATE_SPECULARENABLE = 29,
    D3DRENDERSTATE_FOGCOLOR = 34,
    D3DRENDERSTATE_COLORKEYENABLE = 41,
    D3DRENDERSTATE_TEXTUREADDRESSU = 44,
    D3DRENDERSTATE_TEXTUREADDRESSV = 45,
    D3DRENDERSTATE_ZBIAS = 47,
};
constexpr int kRenderStateCount = 64;

enum D3DLightState : int {
    D3DLIGHTSTATE_MATERIAL = 1,
    D3DLIGHTSTATE_AMBIENT = 2,
    D3DLIGHTSTATE_COLORMODEL = 3,
    D3DLIGHTSTATE_FOGMODE = 4,
    D3DLIGHTSTATE_FOGSTART = 5,
    D3DLIGHTSTATE_FOGEND = 6,
    D3DLIGHTSTATE_FOGDENSITY = 7,
};

enum D3DTransformState : int {
    D3DTRANSFORMSTATE_WORLD = 1,
    D3DTRANSFORMSTATE_VIEW = 2,
    D3DTRANSFORMSTATE_PROJECTION = 3
};

enum : std::uint32_t { D3DFILL_POINT = 1, D3DFILL_WIREFRAME = 2, D3DFILL_SOLID = 3 };
enum : std::uint32_t { D3DSHADE_FLAT = 1, D3DSHADE_GOURAUD = 2, D3DSHADE_PHONG = 3 };
enum : std::uint32_t { D3DFOG_NONE = 0, D3DFOG_EXP = 1, D3DFOG_EXP2 = 2, D3DFOG_LINEAR = 3 };
enum : std::uint32_t { D3DCULL_NONE = 1, D3DCULL_CW = 2, D3DCULL_CCW = 3 };
enum : std::uint32_t {
    D3DCMP_NEVER = 1,
    D3DCMP_LESS = 2,
    D3DCMP_EQUAL = 3,
    D3DCMP_LESSEQUAL = 4,
    D3DCMP_GREATER = 5,
    D3DCMP_NOTEQUAL = 6,
    D3DCMP_GREATEREQUAL = 7,
    D3DCMP_ALWAYS = 8,
};
enum : std::uint32_t { D3DTADDRESS_WRAP = 1, D3DTADDRESS_MIRROR = 2, D3DTADDRESS_CLAMP = 3 };
enum : std::uint32_t {
    D3DFILTER_NEAREST = 1,
    D3DFILTER_LINEAR = 2,
    D3DFILTER_MIPNEAREST = 3,
    D3DFILTER_MIPLINEAR = 4,
    D3DFILTER_LINEARMIPNEAREST = 5,
    D3DFILTER_LINEARMIPLINEAR = 6,
};
enum : std::uint32_t {
    D3DTBLEND_DECAL = 1,
    D3DTBLEND_MODULATE = 2,
    D3DTBLEND_DECALALPHA = 3,
    D3DTBLEND_MODULATEALPHA = 4,
    D3DTBLEND_COPY = 7,
};
enum : std::uint32_t {
    D3DBLEND_ZERO = 1,
    D3DBLEND_ONE = 2,
    D3DBLEND_SRCCOLOR = 3,
    D3DBLEND_INVSRCCOLOR = 4,
    D3DBLEND_SRCALPHA = 5,
    D3DBLEND_INVSRCALPHA = 6,
    D3DBLEND_DESTALPHA = 7,
    D3DBLEND_INVDESTALPHA = 8,
    D3DBLEND_DESTCOLOR = 9,
    D3DBLEND_INVDESTCOLOR = 10,
    D3DBLEND_SRCALPHASAT = 11,
    D3DBLEND_BOTHSRCALPHA = 12,
    D3DBLEND_BOTHINVSRCALPHA = 13,
};

enum D3DPrimitiveType : int {
    D3DPT_POINTLIST = 1,
    D3DPT_LINELIST = 2,
    D3DPT_LINESTRIP = 3,
    D3DPT_TRIANGLELIST = 4,
    D3DPT_TRIANGLESTRIP = 5,
    D3DPT_TRIANGLEFAN = 6,
};
enum D3DVertexType : int { D3DVT_VERTEX = 1, D3DVT_LVERTEX = 2 };
enum : std::uint32_t { D3DDP_WAIT = 1, D3DDP_DONOTUPDATEEXTENTS = 0x20 };
enum : std::uint32_t { D3DCLEAR_TARGET = 1, D3DCLEAR_ZBUFFER = 2 };

// Vertices (32 bytes each, as the mesh files and the game's arrays lay them out).
struct D3DVERTEX {
    float x, y, z;
    float nx, ny, nz;
    float tu, tv;
};
struct D3DLVERTEX {
    float x, y, z;
    std::uint32_t reserved;
    D3DCOLOR color; // 0xAARRGGBB
    D3DCOLOR specular;
    float tu, tv;
};
static_assert(sizeof(D3DVERTEX) == 32 && sizeof(D3DLVERTEX) == 32);

struct D3DCOLORVALUE {
    float r = 0, g = 0, b = 0, a = 0;
};
struct D3DMATERIAL {
    std::uint32_t size = 80;
    D3DCOLORVALUE diffuse, ambient, specular, emissive;
    float power = 0;
    std::uint32_t texture_handle = 0;
    std::uint32_t ramp_size = 0;
};
struct D3DVIEWPORT2 {
    std::uint32_t size = 44;
    std::uint32_t x = 0, y = 0, width = 0, height = 0;
    float clip_x = 0, clip_y = 0, clip_width = 0, clip_height = 0;
    float min_z = 0, max_z = 1;
};
struct D3DRECT {
    int x1, y1, x2, y2;
};

// Device description (the fields of the Direct3D 5 device description the layer reads).
enum : std::uint32_t {
    D3DDD_COLORMODEL = 0x1,
    D3DDD_DEVCAPS = 0x2,
    D3DDD_TRANSFORMCAPS = 0x4,
    D3DDD_LIGHTINGCAPS = 0x8,
    D3DDD_BCLIPPING = 0x10,
    D3DDD_LINECAPS = 0x20,
    D3DDD_TRICAPS = 0x40,
    D3DDD_DEVICERENDERBITDEPTH = 0x80,
    D3DDD_DEVICEZBUFFERBITDEPTH = 0x100,
    D3DDD_MAXBUFFERSIZE = 0x200,
    D3DDD_MAXVERTEXCOUNT = 0x400,
};
enum : std::uint32_t { D3DCOLOR_MONO = 1, D3DCOLOR_RGB = 2 };
enum : std::uint32_t { D3DDEVCAPS_TEXTURESYSTEMMEMORY = 0x100, D3DDEVCAPS_TEXTUREVIDEOMEMORY = 0x200 };
enum : std::uint32_t { DDBD_8 = 0x800, DDBD_16 = 0x400, DDBD_24 = 0x200, DDBD_32 = 0x100 };
enum : std::uint32_t {
    D3DLIGHTCAPS_POINT = 1,
    D3DLIGHTCAPS_SPOT = 2,
    D3DLIGHTCAPS_DIRECTIONAL = 4,
    D3DLIGHTCAPS_PARALLELPOINT = 8,
};
// Blend capability bits (source and destination masks of the triangle caps).
enum : std::uint32_t {
    D3DPBLENDCAPS_ZERO = 0x1,
    D3DPBLENDCAPS_ONE = 0x2,
    D3DPBLENDCAPS_SRCCOLOR = 0x4,
    D3DPBLENDCAPS_INVSRCCOLOR = 0x8,
    D3DPBLENDCAPS_SRCALPHA = 0x10,
    D3DPBLENDCAPS_INVSRCALPHA = 0x20,
    D3DPBLENDCAPS_DESTALPHA = 0x40,
    D3DPBLENDCAPS_INVDESTALPHA = 0x80,
    D3DPBLENDCAPS_DESTCOLOR = 0x100,
    D3DPBLENDCAPS_INVDESTCOLOR = 0x200,
    D3DPBLENDCAPS_SRCALPHASAT = 0x400,
    D3DPBLENDCAPS_BOTHSRCALPHA = 0x800,
    D3DPBLENDCAPS_BOTHINVSRCALPHA = 0x1000,
};

struct D3DPRIMCAPS {
    std::uint32_t misc_caps = 0, raster_caps = 0, zcmp_caps = 0;
    std::uint32_t src_blend_caps = 0, dest_blend_caps = 0, alpha_cmp_caps = 0;
    std::uint32_t shade_caps = 0, texture_caps = 0, texture_filter_caps = 0;
    std::uint32_t texture_blend_caps = 0, texture_address_caps = 0;
};
struct D3DLIGHTINGCAPS {
    std::uint32_t caps = 0, lighting_model = 0, num_lights = 0;
};
struct D3DDEVICEDESC {
    std::uint32_t flags = 0;
    std::uint32_t color_model = 0;
    std::uint32_t dev_caps = 0;
    std::uint32_t clipping = 0;
    D3DLIGHTINGCAPS lighting_caps;
    D3DPRIMCAPS line_caps, tri_caps;
    std::uint32_t render_bit_depth = 0;
    std::uint32_t zbuffer_bit_depth = 0;
    std::uint32_t max_buffer_size = 0, max_vertex_count = 0;
    std::uint32_t min_texture_width = 0, min_texture_height = 0;
    std::uint32_t max_texture_width = 0, max_texture_height = 0;
};

// A class identifier of a device kind.
struct D3DGuid {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0, data3 = 0;
    std::array<std::uint8_t, 8> data4{};
    bool operator==(const D3DGuid&) const = default;
};
enum class D3DDeviceKind { hal, rgb, ramp };
const D3DGuid& d3d_device_guid(D3DDeviceKind kind);

// The pixel format of a texture or a surface.
enum : std::uint32_t {
    D3DPF_ALPHAPIXELS = 0x1,
    D3DPF_PALETTEINDEXED4 = 0x8,
    D3DPF_PALETTEINDEXED8 = 0x20,
    D3DPF_RGB = 0x40,
};
struct D3DPixelFormat {
    std::uint32_t flags = 0;
    int bits = 0;
    std::uint32_t r_mask = 0, g_mask = 0, b_mask = 0, a_mask = 0;
    bool operator==(const D3DPixelFormat&) const = default;
};
D3DPixelFormat pixel_format_565();
D3DPixelFormat pixel_format_555();
D3DPixelFormat pixel_format_1555();
D3DPixelFormat pixel_format_4444();
D3DPixelFormat pixel_format_pal8();
// One 16-bit pixel to 0xAARRGGBB (alpha 255 for a format without alpha) and back.
std::uint32_t pixel16_to_argb(std::uint16_t p, const D3DPixelFormat& f);
std::uint16_t argb_to_pixel16(std::uint32_t argb, const D3DPixelFormat& f);

// The same conversions for a whole picture: each channel's position, width and values
// worked out once per format instead of once per pixel (the same results as
// pixel16_to_argb and argb_to_pixel16).
class Pixel16Codec {
public:
    explicit Pixel16Codec(const D3DPixelFormat& f);
    std::uint32_t to_argb(std::uint16_t p) const
    {
        return (m_a.to8(p, 0xFF) << 24) | (m_r.to8(p, 0) << 16) | (m_g.to8(p, 0) << 8) | m_b.to8(p, 0);
    }
    std::uint16_t from_rgba(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) const
    {
        return static_cast<std::uint16_t>(m_r.from8[r] | m_g.from8[g] | m_b.from8[b] | m_a.from8[a]);
    }
    std::uint16_t from_argb(std::uint32_t argb) const
    {
        return from_rgba(static_cast<std::uint8_t>(argb >> 16), static_cast<std::uint8_t>(argb >> 8),
                         static_cast<std::uint8_t>(argb), static_cast<std::uint8_t>(argb >> 24));
    }

private:
    struct Channel {
        std::uint32_t mask = 0;
        int shift = 0;
        std::vector<std::uint8_t> up;           // the 8-bit value of each channel value
        std::array<std::uint16_t, 256> from8{}; // the channel's bits of each 8-bit value
        std::uint32_t to8(std::uint16_t p, std::uint32_t absent) const
        {
            return mask ? up[(p & mask) >> shift] : absent;
        }
    };
    static Channel channel(std::uint32_t mask);
    Channel m_r, m_g, m_b, m_a;
};

// A palette of 256 colours as 0xAARRGGBB.
using D3DPalette = std::array<std::uint32_t, 256>;

// CPU pixels of a surface (16 bits, or 8-bit palette indices): what a render target and a
// texture level are made of. An 8-bit view may carry its palette.
struct PixelView {
    std::uint8_t* data = nullptr;
    int pitch = 0; // bytes per row
    int width = 0, height = 0;
    D3DPixelFormat format;
    const D3DPalette* palette = nullptr;
    std::uint16_t& at(int x, int y) const { return reinterpret_cast<std::uint16_t*>(data + y * pitch)[x]; }
    std::uint8_t& at8(int x, int y) const { return data[y * pitch + x]; }
    bool indexed() const { return format.bits == 8; }
    // The colour of one pixel as 0xAARRGGBB (an index through the palette, grey without one).
    std::uint32_t argb(int x, int y) const;
};

// Maps colours to the indices of a palette: a colour that is an entry gives that entry (the
// lowest index of equal entries), any other the entry nearest by RGB distance. The answers
// are cached until the palette changes.
class PaletteMatcher {
public:
    // Takes the palette; a palette equal to the last one keeps the cache.
    void set_palette(const D3DPalette& palette);
    std::uint8_t index_of(std::uint8_t r, std::uint8_t g, std::uint8_t b);

private:
    D3DPalette m_palette{};
    bool m_set = false;
    std::vector<std::uint32_t> m_keys; // colour | 1 << 24 of each cached answer, 0 when empty
    std::vector<std::uint8_t> m_values;
};

// The surface a device renders into (the 2D layer's back screen, or a test surface).
class D3DDevice;
class D3DRenderTarget {
public:
    virtual ~D3DRenderTarget() = default;
    virtual PixelView pixels() = 0;
    // A device starts (non-null) or stops (null) rendering into this target.
    virtual void attach_device(D3DDevice* device) { (void)device; }
    // The palette of an 8-bit target; false when it has none.
    virtual bool palette(D3DPalette& out)
    {
        (void)out;
        return false;
    }
};

// A plain 16-bit or 8-bit palettised surface in memory: the render target of tests and tools.
class MemoryRenderTarget : public D3DRenderTarget {
public:
    MemoryRenderTarget(int width, int height, D3DPixelFormat format = pixel_format_565());
    PixelView pixels() override;
    bool palette(D3DPalette& out) override;
    void set_palette(const D3DPalette& palette) { m_palette = palette; }

private:
    int m_width, m_height;
    D3DPixelFormat m_format;
    std::vector<std::uint8_t> m_pixels;
    D3DPalette m_palette{};
};

struct D3DDeviceInfo {
    D3DGuid guid;
    std::string name, description;
    D3DDEVICEDESC hw, sw;
};

// A texture's creation: edge, mip levels (1 = no chain), format, video memory.
struct D3DTextureDesc {
    int width = 0, height = 0, levels = 1;
    D3DPixelFormat format;
    bool video_memory = false;
};

class D3DDevice {
public:
    virtual ~D3DDevice() = default;
    // True when the device draws pixels (the GL backend); the recording backend does not.
    virtual bool renders() const = 0;
    virtual HRESULT get_caps(D3DDEVICEDESC& hw, D3DDEVICEDESC& sw) = 0;
    virtual HRESULT enum_texture_formats(std::vector<D3DPixelFormat>& out) = 0;
    virtual HRESULT set_render_state(int state, std::uint32_t value) = 0;
    virtual HRESULT set_light_state(int state, std::uint32_t value) = 0;
    virtual HRESULT set_light_state_f(int state, float value) = 0;
    virtual HRESULT set_transform(int state, const D3DMATRIX& m) = 0;
    virtual HRESULT begin_scene() = 0;
    virtual HRESULT end_scene() = 0;
    virtual HRESULT draw_primitive(int prim, int vertex_type, const void* vertices, int count, std::uint32_t flags) = 0;
    virtual HRESULT draw_indexed_primitive(int prim, int vertex_type, const void* vertices, int vertex_count,
                                           const std::uint16_t* indices, int index_count, std::uint32_t flags) = 0;

    // Materials: created, given data, and named by a handle for light state 1.
    virtual HRESULT create_material(int& id) = 0;
    virtual HRESULT set_material(int id, const D3DMATERIAL& m) = 0;
    virtual HRESULT get_material_handle(int id, std::uint32_t& handle) = 0;
    virtual void release_material(int id) = 0;

    // Viewports: created, added to the device, given data, made current, cleared.
    virtual HRESULT create_viewport(int& id) = 0;
    virtual HRESULT add_viewport(int id) = 0;
    virtual HRESULT set_viewport(int id, const D3DVIEWPORT2& v) = 0;
    virtual HRESULT set_current_viewport(int id) = 0;
    virtual HRESULT set_background(int id, std::uint32_t material_handle) = 0;
    virtual HRESULT clear(int id, const D3DRECT& rect, std::uint32_t flags) = 0;
    virtual void release_viewport(int id) = 0;

    // Textures: a surface with its levels (CPU pixels), a colour key, a handle for render
    // state 1; load copies a memory texture into a video texture.
    virtual HRESULT create_texture(const D3DTextureDesc& desc, int& id) = 0;
    virtual PixelView texture_level(int id, int level) = 0;
    virtual HRESULT texture_changed(int id) = 0; // CPU pixels were written
    virtual HRESULT set_texture_color_key(int id, bool enabled, std::uint32_t key) = 0;
    // The palette an 8-bit palettised texture is sampled through.
    virtual HRESULT set_texture_palette(int id, const D3DPalette& palette) = 0;
    virtual HRESULT get_texture_handle(int id, std::uint32_t& handle) = 0;
    virtual HRESULT load_texture(int dst, int src) = 0;
    virtual bool texture_lost(int id) = 0;
    virtual HRESULT restore_texture(int id) = 0;
    virtual void release_texture(int id) = 0;

    // The render target: its CPU pixels brought up to date (read back), CPU pixels
    // written (upload), a 2D blit drawn onto it, a colour fill. On an 8-bit target the
    // pixels, the source key and the fill value are palette indices.
    virtual void read_back() = 0;
    virtual void upload(const D3DRECT* dirty) = 0;
    virtual HRESULT blit_onto(const D3DRECT& dst, const PixelView& src, const D3DRECT& src_rect, bool color_key,
                              std::uint16_t key) = 0;
    virtual HRESULT fill(const D3DRECT* rect, std::uint16_t pixel) = 0;
    // A copy of the target's picture kept on the device, which later drawing leaves alone:
    // the frame a screen shows, read only when its pixels are wanted. keep_picture replaces
    // the copy (false when the device keeps none: its CPU pixels are the picture);
    // read_kept fills a 16-bit view of the target's size with it, in the view's format.
    virtual bool keep_picture() { return false; }
    virtual void read_kept(const PixelView& out) { (void)out; }
};

// The interface object: device list, device creation, z-buffer, texture-memory probe.
class Direct3D {
public:
    virtual ~Direct3D() = default;
    virtual HRESULT enum_devices(std::vector<D3DDeviceInfo>& out) = 0;
    virtual HRESULT create_device(const D3DGuid& guid, D3DRenderTarget& target, std::unique_ptr<D3DDevice>& out) = 0;
    virtual HRESULT create_zbuffer(int depth, int width, int height, bool system_memory) = 0;
    virtual HRESULT attach_zbuffer(D3DRenderTarget& target) = 0;
    virtual bool zbuffer_lost() = 0;
    virtual HRESULT restore_zbuffer() = 0;
    virtual void release_zbuffer() = 0;
    // A texture surface in local video memory (the texture-memory probe).
    virtual HRESULT create_video_surface(int width, int height, int bits, int& id) = 0;
    virtual void release_video_surface(int id) = 0;
};

// How the 3D layer gets its interface object: the GL backend unless a test installs
// another factory.
using Direct3DFactory = std::function<HRESULT(std::unique_ptr<Direct3D>&)>;
void set_direct3d_factory(Direct3DFactory factory);
HRESULT create_direct3d(std::unique_ptr<Direct3D>& out);

// The texture-memory budget a backend offers (bytes); default 16 MB.
constexpr std::size_t kDefaultTextureBudget = 16u * 1024u * 1024u;

inline std::uint32_t float_bits(float f)
{
    std::uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

} // namespace plat
