// The high-score and internet dialogs' pictures in the menu's picture folder: the
// high-score dialog's background "PopHs", the series table's "Record" and the internet
// dialog's "WIntDlg", each a light flat colour of its own inside a dark grey frame.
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
    const Entry entries[] = {{"PopHs", 680, 460, gen::menupictures::light_colour(500)},
                             {"Record", 520, 260, gen::menupictures::light_colour(501)},
                             {"WIntDlg", 500, 340, gen::menupictures::light_colour(502)}};
    const std::string dir = std::string(gen::kMenuDir) + "/Bitmaps/";
    for (const Entry& e : entries) {
        // The dialogs get their bands (the corners' buttons sit on them); the table a frame.
        const auto pixels = std::string(e.name) != "Record"
                                ? gen::menupictures::background_picture(e.w, e.h, e.flat)
                                : gen::menupictures::picture(e.w, e.h, 24, [&](int x, int y) -> Pixel {
                                      const bool frame = x < 2 || y < 2 || x >= e.w - 2 || y >= e.h - 2;
                                      return frame ? Pixel{90, 90, 90, 255} : e.flat;
                                  });
        ctx.write_bytes(dir + e.name + ".tga", menu::picfiles::targa_file(e.w, e.h, 24, pixels, true, false));
    }
}
