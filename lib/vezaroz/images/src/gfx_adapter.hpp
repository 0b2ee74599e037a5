#pragma once
// The memory images' view of the rest of the 2D layer: surfaces and colour conversion.
#include <cstdint>
#include <memory>

namespace plat {
class DDSurface;
}

namespace memimage_gfx {

int color_mode();
std::uint32_t convert_color(std::uint32_t value, int kind);
void store_pixel(std::uint32_t value, int kind, void* address);

// A system-memory surface of the screen's format; fatal on failure.
std::shared_ptr<plat::DDSurface> create_plain_surface(int width, int height);
// Gives the surface the screen surfaces' source colour key; fatal on failure.
void set_source_color_key(plat::DDSurface& surface);
void* lock_surface(plat::DDSurface& surface, int* pitch);
void unlock_surface(plat::DDSurface& surface, void* pixels);
int surface_bits_per_pixel(const plat::DDSurface& surface);

} // namespace memimage_gfx
