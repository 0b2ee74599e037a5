// The developer's texture dump; see texture_dump.hpp.
#include "game/race/texture_dump.hpp"

#include <cstdio>

#include "dx3d/texture.hpp"
#include "game/race/game_display.hpp"
#include "game/race/stand_in_display.hpp"
#include "plat/path.hpp"

void debug_dump_textures()
{
    if (!g_HiColourMode) {
        seam_dump_accumulator_picture();
        return;
    }
    std::FILE* f = plat::open_file("TEXTURE.TXT", "w");
    if (!f)
        return;
    int count = 0;
    int total = 0;
    for (int i = 0; i < _d3d_texture_ptr.size(); ++i) {
        if (!_d3d_texture_ptr.get_used(i))
            continue;
        const c_texture& t = _d3d_texture_ptr[i];
        const int bytes = t.width * t.height * 3;
        std::fprintf(f, "%s\t\t(%ix%i)\t(%i bytes)\n", t.name.get(), t.width, t.height, bytes);
        ++count;
        total += bytes;
    }
    std::fprintf(f, "textures on device : \t%i\t\t(%i bytes)\n", count, total);
    std::fclose(f);
}
