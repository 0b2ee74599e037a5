// The menu's pictures in its picture folder (Menu/Bitmaps, [General] BitMap of menu.ini):
// two 800x600 backgrounds and every button set of the shared button definitions, as
// Targas of 24 and 32 bits in both row orders, one set run-length coded; "Logo" is also
// an item of the first resource container (with other pixels), so a test can tell which
// one loaded. Menu/Samples/Pictures holds bitmaps of every kind the reader takes and a few
// small Targas, for tests and fuzz seeds.
#include <string>
#include <vector>

#include "gen/gen.hpp"
#include "gen/menupictures.hpp"
#include "menu/picfiles.hpp"

namespace {

using gen::menupictures::picture;
using gen::menupictures::Pixel;

const std::string kBitmaps = std::string(gen::kMenuDir) + "/Bitmaps/";
const std::string kSamples = std::string(gen::kMenuDir) + "/Samples/Pictures/";

// A button state: a rounded plate in the state's colour; 32-bit plates are see-through
// (alpha 0) outside the rounding, 24-bit ones carry the key colour black there.
std::vector<std::uint8_t> button(int w, int h, int depth, int base, int state)
{
    return picture(w, h, depth, [&](int x, int y) -> Pixel {
        const int r = std::min({x, y, w - 1 - x, h - 1 - y});
        const bool corner = (x < 4 || x >= w - 4) && (y < 4 || y >= h - 4) && r < 2;
        if (corner)
            return {0, 0, 0, 0};
        const auto v = [&](int k) { return static_cast<std::uint8_t>((base * 37 + state * 50 + k * 70 + y) & 0xFF); };
        return {v(0), v(1), v(2), static_cast<std::uint8_t>(r < 3 ? 128 : 255)};
    });
}

// The dark cover laid over a screen while a dialog is open: black at alpha 160.
std::vector<std::uint8_t> cover(int state)
{
    return picture(800, 600, 32, [&](int, int) -> Pixel { return {0, 0, static_cast<std::uint8_t>(state), 160}; });
}

// A radio choice: a round mark in the first 35 pixels (filled while down, ringed while
// hovered or focused, grey when disabled), the rest see-through for the caption.
std::vector<std::uint8_t> radio(int w, int h, int state)
{
    return picture(w, h, 32, [&](int x, int y) -> Pixel {
        const int dx = x - 16, dy = y - h / 2;
        const int d2 = dx * dx + dy * dy;
        if (x >= 35 || d2 > 12 * 12)
            return {0, 0, 0, 0};
        if (d2 > 9 * 9) {
            const std::uint8_t ring = state == 4 ? 128 : state == 2 || state == 3 ? 255 : 200;
            return {ring, ring, state == 4 ? ring : std::uint8_t(60), 255};
        }
        if (state == 1 && d2 <= 6 * 6)
            return {20, 200, 255, 255}; // the checked dot
        return {40, 40, 40, 255};
    });
}

// A screen or dialog background: a gradient of its own hue with a lighter frame.
std::vector<std::uint8_t> background(int w, int h, int hue)
{
    return picture(w, h, 24, [&](int x, int y) -> Pixel {
        const bool frame = x < 4 || y < 4 || x >= w - 4 || y >= h - 4;
        const auto v = static_cast<std::uint8_t>(40 + y * 100 / h);
        if (frame)
            return {200, 200, 200, 255};
        return {static_cast<std::uint8_t>(hue == 0 ? v : 30), static_cast<std::uint8_t>(hue == 1 ? v : 30),
                static_cast<std::uint8_t>(hue == 2 ? v : 50), 255};
    });
}

struct ButtonSet {
    const char* base;
    int states; // 5 or 2
    int width, height, depth;
    bool fromTop, rle;
};

} // namespace

RUZI_GEN_STEP(menu_pictures)
{
    const std::vector<ButtonSet> sets = {
        {"EXT", 5, 120, 40, 32, true, false},    {"HLP", 5, 40, 40, 32, true, false},
        {"zwart", 5, 800, 600, 32, true, false}, {"cbutnx", 5, 48, 48, 32, false, false},
        {"cbutp", 5, 48, 48, 32, false, false},  {"nxt", 5, 100, 32, 24, false, false},
        {"prv", 5, 100, 32, 24, true, false},    {"RBut", 5, 100, 30, 24, true, true},
        {"RadM", 5, 320, 32, 32, true, false},   {"RadD", 5, 320, 32, 32, true, false},
        {"RadL", 5, 320, 32, 32, true, false},   {"BTN", 5, 140, 36, 32, true, false},
        {"blbut", 5, 120, 36, 32, true, false},  {"blbutl", 5, 160, 36, 32, true, false},
        {"PrTab0", 5, 110, 40, 32, true, false}, {"OpTa0", 5, 110, 36, 32, true, false},
        {"tabb", 5, 110, 36, 32, true, false},   {"Rtab", 5, 110, 36, 32, true, false},
        {"OpSl", 5, 16, 40, 32, true, false},    {"CHBX", 5, 25, 25, 32, true, false},
        {"CoKeN", 2, 80, 30, 24, true, false},   {"CoKeL", 2, 80, 30, 24, true, false},
        {"CoKeR", 2, 80, 30, 24, true, false},   {"CoKeU", 2, 80, 30, 24, true, false},
        {"CoKeD", 2, 80, 30, 24, true, false},   {"CoJoN", 2, 80, 30, 24, false, false},
        {"CoJoL", 2, 80, 30, 24, false, false},  {"CoJoR", 2, 80, 30, 24, false, false},
        {"CoJoU", 2, 80, 30, 24, false, false},  {"CoJoD", 2, 80, 30, 24, false, false},
    };
    for (std::size_t i = 0; i < sets.size(); ++i) {
        const ButtonSet& s = sets[i];
        const std::string base = s.base;
        for (int state = 0; state < s.states; ++state) {
            std::vector<std::uint8_t> pixels;
            if (base == "zwart")
                pixels = cover(state);
            else if (base.rfind("Rad", 0) == 0)
                pixels = radio(s.width, s.height, state);
            else
                pixels = button(s.width, s.height, s.depth, static_cast<int>(i), state);
            ctx.write_bytes(kBitmaps + s.base + std::to_string(state) + ".tga",
                            menu::picfiles::targa_file(s.width, s.height, s.depth, pixels, s.fromTop, s.rle));
        }
    }

    const auto main = picture(800, 600, 24, [](int x, int y) -> Pixel {
        return {static_cast<std::uint8_t>(x * 255 / 799), static_cast<std::uint8_t>(y * 255 / 599), 128, 255};
    });
    ctx.write_bytes(kBitmaps + "MainBack.tga", menu::picfiles::targa_file(800, 600, 24, main, true, false));
    const auto options = picture(800, 600, 32, [](int x, int y) -> Pixel {
        const bool check = ((x / 40) + (y / 40)) % 2 == 0;
        return {static_cast<std::uint8_t>(check ? 40 : 90), 60, static_cast<std::uint8_t>(y * 255 / 599), 255};
    });
    ctx.write_bytes(kBitmaps + "OptionsBack.tga", menu::picfiles::targa_file(800, 600, 32, options, false, false));
    // The main screen's and the dialogs' backgrounds.
    const struct {
        const char* name;
        int w, h, hue;
    } backgrounds[] = {{"BgQR1", 800, 600, 0}, {"WMe", 500, 260, 1}, {"BgNe", 500, 300, 2}, {"PopPM", 600, 420, 1}};
    for (const auto& b : backgrounds)
        ctx.write_bytes(kBitmaps + b.name + ".tga",
                        menu::picfiles::targa_file(b.w, b.h, 24, background(b.w, b.h, b.hue), true, false));
    ctx.write_bytes(kBitmaps + "Logo.tga",
                    menu::picfiles::targa_file(16, 16, 24, gen::menupictures::logo(false), true, false, "loose"));

    // Small Targas of each storage, and bitmaps of every kind.
    const auto small24 = button(9, 5, 24, 3, 1);
    const auto small32 = button(9, 5, 32, 3, 2);
    ctx.write_bytes(kSamples + "top24.tga", menu::picfiles::targa_file(9, 5, 24, small24, true, false, "id"));
    ctx.write_bytes(kSamples + "bottom32.tga", menu::picfiles::targa_file(9, 5, 32, small32, false, false));
    ctx.write_bytes(kSamples + "rle24.tga", menu::picfiles::targa_file(9, 5, 24, small24, false, true));
    ctx.write_bytes(kSamples + "rle32.tga", menu::picfiles::targa_file(9, 5, 32, small32, true, true));
    for (const auto& [name, bytes] : gen::menupictures::sample_bitmaps())
        ctx.write_bytes(kSamples + name, bytes);
}
