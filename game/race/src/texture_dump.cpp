// The developer's texture dump; see texture_dump.hpp.
#include "game/race/texture_dump.hpp"

#include <cstdio>

#include "dx3d/texture.hpp"
#include "game/race/game_display.hpp"
#include "plat/path.hpp"
#include "vezaroz/gfx.hpp"
#include "vezaroz/picfile.hpp"

namespace {

// The accumulator texture's picture as PICTURE.PCX: header, RLE rows, the byte 12 and the
// 2D layer's palette.
void dump_accumulator_picture()
{
    const c_texture* acc = d3d_get_texture(0);
    // Returns before a file is opened, so a missing texture leaves an earlier PICTURE.PCX as it
    // was.
    if (!acc || acc->memory_surface.empty())
        return;
    plat::DDSurface* surface = acc->memory_surface[0].get();
    // The file holds one palette index a pixel, so a surface of another depth has no rows that
    // could be written.
    if (surface->bits_per_pixel() != 8)
        return;
    std::FILE* f = plat::open_file("PICTURE.PCX", "wb");
    if (!f)
        return;
    // The lock fills in the distance in bytes between rows, which can be larger than the width;
    // the row writer needs both.
    int pitch = 0;
    auto* pixels = static_cast<const std::uint8_t*>(lock_surface(surface, &pitch));
    const int w = surface->width(), h = surface->height();
    const std::vector<std::uint8_t> header = picfile::pcx_header(w, h);
    std::fwrite(header.data(), 1, header.size(), f);
    if (pixels)
        write_pcx_lines(f, pixels, w, h, pitch);
    // PCX readers look for this marker 769 bytes before the end of the file, so exactly 256
    // entries of three bytes must follow it and nothing after them.
    std::fputc(12, f);
    // The screen's palette as it stands; the palette table when there is none.
    const auto pal = xvga_screen ? xvga_screen->palette() : nullptr;
    const plat::DDPaletteEntry* table = xvga_palette_table();
    for (int i = 0; i < 256; ++i) {
        const plat::DDPaletteEntry& e = pal ? pal->entry(i) : table[i];
        const std::uint8_t rgb[3] = {e.red, e.green, e.blue};
        std::fwrite(rgb, 1, 3, f);
    }
    std::fclose(f);
    unlock_surface(surface, const_cast<std::uint8_t*>(pixels));
}

} // namespace

void debug_dump_textures()
{
    if (!g_HiColourMode) {
        dump_accumulator_picture();
        return;
    }
    std::FILE* f = plat::open_file("TEXTURE.TXT", "w");
    if (!f)
        return;
    int count = 0;
    int total = 0;
    for (int i = 0; i < _d3d_texture_ptr.size(); ++i) {
        // Free slots lie between the used ones, so the index runs over the whole list and the
        // textures are counted apart.
        if (!_d3d_texture_ptr.get_used(i))
            continue;
        const c_texture& t = _d3d_texture_ptr[i];
        // Counts three bytes a pixel whatever the surface's real depth: a 256x256 texture is
        // listed with 196608 bytes.
        const int bytes = t.width * t.height * 3;
        std::fprintf(f, "%s\t\t(%ix%i)\t(%i bytes)\n", t.name.get(), t.width, t.height, bytes);
        ++count;
        total += bytes;
    }
    std::fprintf(f, "textures on device : \t%i\t\t(%i bytes)\n", count, total);
    std::fclose(f);
}
