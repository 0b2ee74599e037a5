// The championship and adventure screens' pictures in the menu's picture folder: the
// screens' backgrounds, the club logos ("CBLogo0".."CBLogo7"), the clubs' pictures on the
// club screens ("cbimgcO0".."cbimgcO7"), the welcome pictures ("Welc0".."Welc7"), a
// landmark per track ("LMark%d"), the garage's items and the player's leader picture
// "Res1". Every picture has a light flat colour of its own (a dark grey frame around it),
// so a screen shot tells them apart.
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
Pixel series_colour(int n)
{
    return gen::menupictures::light_colour(300 + n);
}

} // namespace

RUZI_GEN_STEP(menu_series_pictures)
{
    struct Entry {
        std::string name;
        int w, h;
    };
    std::vector<Entry> entries;
    for (const char* bg : {"BgAdvC", "BgAdvT", "BgAdvS", "BgGar", "BGStdna", "BGRes", "BgCar"})
        entries.push_back({bg, 800, 600});
    for (int c = 0; c < 8; ++c) {
        entries.push_back({"CBLogo" + std::to_string(c), 96, 64});
        entries.push_back({"cbimgcO" + std::to_string(c), 200, 120});
        entries.push_back({"Welc" + std::to_string(c), 300, 200});
    }
    const int tracks = static_cast<int>(gen::sample_tracks().size());
    for (int t = 0; t < tracks; ++t)
        entries.push_back({"LMark" + std::to_string(t), 300, 200});
    for (const char* item : {"GNit50", "GNit10", "GPak1", "GPak2", "GPak3", "GPak4", "GRep10", "GRep50"})
        entries.push_back({item, 160, 100});
    entries.push_back({"Res1", 300, 200});

    const std::string dir = std::string(gen::kMenuDir) + "/Bitmaps/";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        const Pixel flat = series_colour(static_cast<int>(i));
        // Screens and dialogs get their bands (the corners' buttons sit on them); the
        // welcomes are message boxes.
        const bool welcome = e.name.rfind("Welc", 0) == 0;
        const bool page = e.w == 800 || welcome;
        const auto pixels = page ? gen::menupictures::background_picture(
                                       e.w, e.h, flat, welcome ? gen::menupictures::kMessageBoxFooter : 36)
                                 : picture(e.w, e.h, 24, [&](int x, int y) -> Pixel {
                                       const bool frame = e.w > 20 && (x < 2 || y < 2 || x >= e.w - 2 || y >= e.h - 2);
                                       return frame ? Pixel{90, 90, 90, 255} : flat;
                                   });
        ctx.write_bytes(dir + e.name + ".tga", menu::picfiles::targa_file(e.w, e.h, 24, pixels, true, false));
    }
}
