// The high-score and internet dialogs' pictures in the menu's picture folder: the
// high-score dialog's background "PopHs", the series table's "Record" and the internet
// dialog's "WIntDlg", each a flat colour of its own inside a light frame.
#include <string>

#include "gen/gen.hpp"
#include "gen/menupictures.hpp"

RUZI_GEN_STEP(menu_highscore_pictures)
{
    using gen::menupictures::Pixel;
    struct Entry {
        const char* name;
        int w, h;
        Pixel flat;
    };
    const Entry entries[] = {{"PopHs", 680, 460, {40, 60, 120, 255}},
                             {"Record", 520, 260, {200, 190, 150, 255}},
                             {"WIntDlg", 500, 340, {60, 110, 70, 255}}};
    const std::string dir = std::string(gen::kMenuDir) + "/Bitmaps/";
    for (const Entry& e : entries) {
        const auto pixels = gen::menupictures::picture(e.w, e.h, 24, [&](int x, int y) -> Pixel {
            const bool frame = x < 2 || y < 2 || x >= e.w - 2 || y >= e.h - 2;
            return frame ? Pixel{230, 230, 230, 255} : e.flat;
        });
        ctx.write_bytes(dir + e.name + ".tga", menu::picfiles::targa_file(e.w, e.h, 24, pixels, true, false));
    }
}
