#pragma once
// The 3D library's start-up, the device object with its render-state cache, the z-buffer
// and the filter mode.
#include <plat/d3d.hpp>

#include <memory>

#include "dx3d/device_desc.hpp"

// What the 3D layer needs of the 2D layer's screen: its size and depth, its pixel format,
// and the surfaces by focus (0 screen, 1 back screen, 2 buffer screen).
struct d3d_screen_info {
    int width = 0, height = 0, bits_per_pixel = 16;
    plat::D3DPixelFormat pixel_format = plat::pixel_format_565();
    plat::D3DRenderTarget* surfaces[3] = {nullptr, nullptr, nullptr};
    void (*set_palette)() = nullptr; // all 256 entries from the palette table (8-bit modes)
    // The screen's palette as it stands (8-bit modes): what palettised textures draw in.
    bool (*get_palette)(plat::D3DPalette& out) = nullptr;
};
// A screen set here is used as it is (tests); without one (no surface for the focus),
// init_d3dlib takes the 2D layer's screen (d3d_use_xvga_screen).
void d3d_set_screen(const d3d_screen_info& screen);
const d3d_screen_info& d3d_screen();
void d3d_use_xvga_screen();

enum : int { D3D_DEVICE_HAL = 1, D3D_DEVICE_RGB = 3, D3D_DEVICE_RAMP = 4 };

class c_d3d_device {
public:
    c_d3d_device();

    int create(int focus);
    int create_type(int focus, int type);
    void apply_state();
    void release();

    // Transforms: the stored matrix is sent (the matrix forms store it first).
    void set_world_transform(const D3DMATRIX& m);
    void set_world_transform();
    void set_view_transform(const D3DMATRIX& m);
    void set_view_transform();
    void set_projection_transform(const D3DMATRIX& m);
    void set_projection_transform();

    // Fog: the value is stored, then sent.
    void set_fog_enable(int on);
    void set_fog_color(D3DCOLOR colour);
    void set_fog_density(float v);
    void set_fog_start(float v);
    void set_fog_end(float v);
    void set_fog_mode(int mode);

    // Cached states: no device call when the value is already current. A tile of the
    // accumulator binds its page (texture 0), and the drawing calls below then draw the
    // vertices they are given with their texture coordinates moved into the tile's cell.
    void set_texture(int texture_number);
    void set_zbuffer_enable(int on);
    void set_zwrite_enable(int on);
    void set_zbias(int bias);
    void set_material(int material_number);
    void set_shade_mode(int mode);
    void set_fill_mode(int mode);
    void set_texture_blend(int blend);
    void set_alpha_blending(int on);   // refusal ignored
    void set_blend(int src, int dest); // source and destination factors; refusals ignored

    // Uncached calls for the game's own drawing; the result goes back to the caller.
    plat::HRESULT set_render_state(int state, std::uint32_t value);
    plat::HRESULT begin_scene();
    plat::HRESULT end_scene();
    plat::HRESULT draw_primitive(int prim, int vertex_type, const void* vertices, int count, std::uint32_t flags);
    plat::HRESULT draw_indexed_primitive(int prim, int vertex_type, const void* vertices, int vertex_count,
                                         const std::uint16_t* indices, int index_count, std::uint32_t flags);
    plat::HRESULT get_caps(plat::D3DDEVICEDESC& hw, plat::D3DDEVICEDESC& sw);

    plat::D3DDevice* device() const { return m_device.get(); }

    c_d3d_device_desc description;
    D3DMATRIX projection, view, world;
    plat::D3DGuid device_guid;
    int focus = 0;
    int created = 0;
    int device_type = 0;
    int fog_enable = 0;
    D3DCOLOR fog_color = 0x00FFFFFF;
    int fog_mode = plat::D3DFOG_LINEAR;
    float fog_density = 0.8f;
    float fog_start = 3.25f;
    float fog_end = 50.0f;
    int current_texture = -1;
    int texture_perspective = 1;
    int minimum_texture_size = 64;
    unsigned char mipmapping = 1;
    int texture_memory = 0;
    int zbuffering = 1;
    int color_key = 1;
    int texture_blend = plat::D3DTBLEND_DECAL;
    int current_material = -1;
    int filtering = 0;
    int shade_mode = plat::D3DSHADE_GOURAUD;
    int fill_mode = plat::D3DFILL_SOLID;
    int alpha_blending = 0;
    // States beyond the listed cache that the engine and the effects set.
    int zwrite = 1;
    int zbias = 0;
    int src_blend = plat::D3DBLEND_ONE;
    int dest_blend = plat::D3DBLEND_ZERO;

private:
    int create_kind(plat::D3DRenderTarget& target, plat::D3DDeviceKind kind, int type);
    void finish_create();
    void send_transform(int state, const D3DMATRIX& m, int line);
    void send_fog_rs(int state, std::uint32_t value, int line);
    void send_fog_ls(int state, float value, int line);
    std::unique_ptr<plat::D3DDevice> m_device;
};

extern c_d3d_device d3d_device;

// The interface object (null before init_d3dlib and after exit_d3dlib).
plat::Direct3D* d3d_interface();
// The device, or the fatal "no 3D device" when there is none.
plat::D3DDevice& d3d_checked_device();

int init_d3dlib(int focus, int lights, int materials, int table_size);
void exit_d3dlib();
void d3d_use_alternate_device(int flag);
int d3d_create_zbuffer(int focus, int depth, int width, int height);
void d3d_restore_zbuffer();
void d3d_clear_viewport(std::uint32_t flags);
void d3d_set_filter_mode(int on);
extern int d3d_zbuffer_exists;

// Probe surfaces the texture-memory probe may hold at once.
inline constexpr int kTextureProbeListSize = 1024;
