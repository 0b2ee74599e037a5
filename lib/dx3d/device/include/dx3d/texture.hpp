#pragma once
// Textures of the 3D layer: pictures (PCX or TGA) loaded into device textures in the
// selected texture format, with their mip levels, colour key and handle; tiles of the
// accumulator texture; the TGA reader.
#include <plat/ddraw.hpp>

#include <cstdint>
#include <memory>
#include <vector>

#include "dx3d/c_str.hpp"
#include "dx3d_core/t_array.hpp"

// A device texture held by one or more texture records: the last holder to go releases it
// on the device (when the device still exists).
class d3d_device_texture {
public:
    explicit d3d_device_texture(int id) : m_id(id) {}
    ~d3d_device_texture();
    d3d_device_texture(const d3d_device_texture&) = delete;
    d3d_device_texture& operator=(const d3d_device_texture&) = delete;
    int id() const { return m_id; }

private:
    int m_id;
};

class c_texture {
public:
    c_texture() = default;
    ~c_texture() { release(); }
    c_texture(const c_texture&) = delete;
    c_texture& operator=(const c_texture&) = delete;

    void load(const char* name, int mode, int dimension);
    void load_into_accumulator(const char* name, int mode);
    void release();

    std::uint32_t handle = 0;
    // The picture with its mip chain in system memory (one surface per level).
    std::vector<std::shared_ptr<plat::DDSurface>> memory_surface;
    int memory_texture = -1; // the device's texture made from the memory surface
    int video_texture = -1;  // the device's video-memory texture; the memory texture without hardware
    // The holds on those device textures; several records may hold one video texture.
    std::shared_ptr<d3d_device_texture> memory_ref, video_ref;
    c_str name;
    int width = 0, height = 0;
    int load_mode = 0;
    int in_video_memory = 0;
    float left = 0, top = 0, right = 0, bottom = 0;
    int tile = 0;
    int levels = 0;          // mip levels below the loaded edge
    int bits_per_pixel = 16; // of the texture format

    // Copies the memory surface's pixels into the device's memory texture.
    void sync_memory_texture();
};

extern T_ARRAY<c_texture> _d3d_texture_ptr;
extern int d3d_texture_source;      // 0 PCX, 1 TGA
extern float d3d_texture_partition; // the accumulator grid has p x p cells
extern float d3d_tile_size;
extern float d3d_accumulator_u, d3d_accumulator_v;

void d3d_set_texture_source(int type);
void d3d_set_texture_partition(float p);
void d3d_init_textures(int n);
int d3d_add_accumulator_texture(const char* name);
int d3d_add_texture(const char* name, int dimension);
int d3d_add_texture_mode4(const char* name, int dimension);
int d3d_add_texture_tiled(const char* name);
// Copies texture n's memory surface (its tile's page for a tile) into its device texture
// and, with a hardware device, on into the video texture.
void d3d_reload_texture(int n);
// Texture `member` draws with the video texture and handle of texture `owner` from now
// on, holding one more reference to it; its own video texture goes with its last holder.
void d3d_share_video_texture(int member, int owner);
void d3d_restore_textures();

// The device handle of texture n (0 for -1, a tile, or a texture without a handle).
std::uint32_t d3d_texture_handle(int texture_number);
// Moves texture coordinates of a tile's own picture (0 to 1, the sign dropped) into the
// tile's cell of its page.
void d3d_tile_coords(const c_texture& tile, float& u, float& v);
// The texture of number n, or null.
c_texture* d3d_get_texture(int texture_number);
// Releases every texture (the library shuts down).
void d3d_release_textures();

// Mip layout of a picture of width w and height h loaded at edge d: the number of levels
// below d (stopping at the minimum texture size) and the source rectangle of edge s.
int d3d_mip_levels(int w, int h, int d, int minimum_size);
plat::DDRect d3d_mip_rect(int h, int s);

// Reads a TGA item of the resource files into a new surface of that size with the given
// capabilities and pixel format; null (logged) for a depth other than 24 and 32 bits.
std::shared_ptr<plat::DDSurface> load_tga(const char* name, int* width, int* height, std::uint32_t caps,
                                          const plat::DDPixelFormat& format);
// The picture size in a TGA item's header, read through the resource files without its
// pixels; false when the item cannot be opened or is shorter than the header.
bool read_tga_size(const char* name, int* width, int* height);
