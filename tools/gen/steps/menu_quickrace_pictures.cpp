// The quick race's pictures in the menu's picture folder: the screens' backgrounds, a
// picture per car ("car%.2da") and per track ("trk%.2dA"), the empty carousel place
// "PolE", the clubs' racers and the chief of police ("cbimgdo0".."cbimgdo8"), the
// difficulties, the property bar's cells and plate (room for all seven properties), and
// the winners' pictures. Every picture has a light flat colour of its own (a dark grey
// frame around it), so a screen shot tells them apart.
#include <cstdio>
#include <string>
#include <vector>

#include "gen/catalogue.hpp"
#include "gen/gen.hpp"
#include "gen/menupictures.hpp"

namespace {

using gen::menupictures::picture;
using gen::menupictures::Pixel;

// The flat colour of the n-th picture of this step: light (the screens' texts are black
// over the pictures), each its own.
Pixel quick_race_colour(int n)
{
    return gen::menupictures::light_colour(100 + n);
}

} // namespace

RUZI_GEN_STEP(menu_quickrace_pictures)
{
    struct Entry {
        std::string name;
        int w, h;
    };
    std::vector<Entry> entries;
    for (const char* bg : {"BgE", "BgQRC", "BgQR2", "BgQRC2", "BgQual", "BGQRR", "BgSet"})
        entries.push_back({bg, 800, 600});
    char name[16];
    for (int id = 0; id < gen::kMenuCarCount; ++id) {
        std::snprintf(name, sizeof name, "car%.2da", id);
        entries.push_back({name, 160, 100});
    }
    const int tracks = static_cast<int>(gen::sample_tracks().size());
    for (int t = 0; t < tracks; ++t) {
        std::snprintf(name, sizeof name, "trk%.2dA", t);
        entries.push_back({name, 160, 100});
    }
    entries.push_back({"PolE", 160, 100});
    for (int c = 0; c <= 8; ++c)
        entries.push_back({"cbimgdo" + std::to_string(c), 160, 100});
    for (int d = 0; d < 3; ++d)
        entries.push_back({"dfimg" + std::to_string(d), 200, 150});
    entries.push_back({"Stats0", 10, 10});
    entries.push_back({"Stats1", 10, 10});
    entries.push_back({"MensMal", 380, 200});
    entries.push_back({"Chaw8", 300, 200});
    entries.push_back({"Chaw9", 300, 200});
    for (int c = 0; c < 8; ++c)
        entries.push_back({"ChaW" + std::to_string(c), 300, 200});

    const std::string dir = std::string(gen::kMenuDir) + "/Bitmaps/";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        // The property bar's cells: a dark cell on, a light grey one off.
        const Pixel flat = e.name == "Stats1"   ? gen::menupictures::dark_colour(7)
                           : e.name == "Stats0" ? Pixel{200, 200, 200, 255}
                                                : quick_race_colour(static_cast<int>(i));
        // Screens and dialogs get their bands (the corners' buttons sit on them).
        const bool page = e.w == 800 || e.name.rfind("Welc", 0) == 0;
        const auto pixels = page ? gen::menupictures::background_picture(e.w, e.h, flat)
                                 : picture(e.w, e.h, 24, [&](int x, int y) -> Pixel {
                                       const bool frame = e.w > 20 && (x < 2 || y < 2 || x >= e.w - 2 || y >= e.h - 2);
                                       return frame ? Pixel{90, 90, 90, 255} : flat;
                                   });
        ctx.write_bytes(dir + e.name + ".tga", menu::picfiles::targa_file(e.w, e.h, 24, pixels, true, false));
    }
}
