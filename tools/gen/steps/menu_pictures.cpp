// The menu's pictures in its picture folder (Menu/Bitmaps, [General] BitMap of menu.ini):
// the screens' and dialogs' backgrounds and every button set of the shared button
// definitions, as Targas of 24 and 32 bits in both row orders, one set run-length coded;
// "Logo" is also an item of the first resource container (with other pixels), so a test
// can tell which one loaded. Menu/Samples/Pictures holds bitmaps of every kind the reader
// takes and a few small Targas, for tests and fuzz seeds.
//
// The colours read: backgrounds are light (the screens' texts are black); a button's plate
// is light under a black caption and dark under a white one, in every state (the
// definitions give Ok, Cancel and the first kind of plain button white captions, every
// other caption black); the key buttons without a caption (the arrow keys, the
// joystick's directions) and the carousel's turn buttons show an arrow.
#include <string>
#include <vector>

#include "gen/gen.hpp"
#include "gen/menupictures.hpp"
#include "menu/picfiles.hpp"

namespace {

using gen::menupictures::dark_colour;
using gen::menupictures::light_colour;
using gen::menupictures::picture;
using gen::menupictures::Pixel;
using gen::menupictures::shade;

const std::string kBitmaps = std::string(gen::kMenuDir) + "/Bitmaps/";
const std::string kSamples = std::string(gen::kMenuDir) + "/Samples/Pictures/";

enum class Plate { Light, Dark };
enum class Mark { None, Left, Right, Up, Down };

// The plate's colour in a state (0 up, 1 down, 2 hovered, 3 disabled, 4 focused): down a
// little darker (lighter on a dark plate), hovered a little lighter (darker), disabled
// grey; the focused state keeps the up colour and gets a ring.
Pixel plate_colour(int set, Plate plate, int state)
{
    const bool light = plate == Plate::Light;
    const Pixel up = light ? light_colour(set) : dark_colour(set);
    switch (state) {
    case 1:
        return light ? shade(up, 0.85) : shade(up, 1.15);
    case 2:
        return light ? shade(up, 1.3) : shade(up, 0.7);
    case 3:
        return light ? Pixel{200, 200, 200, 255} : Pixel{100, 100, 100, 255};
    default:
        return up;
    }
}

// Whether x, y of a w x h plate lies on an arrow pointing that way (a filled triangle in
// the middle, a third of the plate's height).
bool on_arrow(Mark mark, int x, int y, int w, int h)
{
    if (mark == Mark::None)
        return false;
    const int size = std::max(4, h / 3);
    const int cx = w / 2, cy = h / 2;
    int along = 0, across = 0; // along the arrow from its tip, and off its axis
    switch (mark) {
    case Mark::Left:
        along = x - (cx - size / 2), across = y - cy;
        break;
    case Mark::Right:
        along = (cx + size / 2) - x, across = y - cy;
        break;
    case Mark::Up:
        along = y - (cy - size / 2), across = x - cx;
        break;
    default:
        along = (cy + size / 2) - y, across = x - cx;
        break;
    }
    return along >= 0 && along <= size && std::abs(across) * 2 <= along;
}

// A button state: a rounded plate; 32-bit plates are see-through (alpha 0) outside the
// rounding, 24-bit ones carry the key colour black there. The focused state has a ring
// in the caption's colour; an arrow in the caption's colour where the set has one.
std::vector<std::uint8_t> button(int w, int h, int depth, int set, Plate plate, Mark mark, int state)
{
    const Pixel face = plate_colour(set, plate, state);
    const Pixel ink = plate == Plate::Light ? Pixel{30, 30, 30, 255} : Pixel{255, 255, 255, 255};
    if (state != 3) // a disabled caption is embossed grey on purpose
        gen::menupictures::require_readable(ink, face, "button set " + std::to_string(set));
    return picture(w, h, depth, [&](int x, int y) -> Pixel {
        const int r = std::min({x, y, w - 1 - x, h - 1 - y});
        const bool corner = (x < 4 || x >= w - 4) && (y < 4 || y >= h - 4) && r < 2;
        if (corner)
            return {0, 0, 0, 0};
        if (on_arrow(mark, x, y, w, h) || (state == 4 && r >= 1 && r < 3))
            return {ink.b, ink.g, ink.r, 255};
        return {face.b, face.g, face.r, static_cast<std::uint8_t>(r < 1 ? 128 : 255)};
    });
}

// The dark cover laid over a screen while a dialog is open: black at alpha 160.
std::vector<std::uint8_t> cover(int state)
{
    return picture(800, 600, 32, [&](int, int) -> Pixel { return {0, 0, static_cast<std::uint8_t>(state), 160}; });
}

// A radio choice: a round mark in the first 35 pixels (a dark ring around a white disc,
// a dark blue dot while down, the ring blue while hovered or focused, grey when
// disabled), the rest see-through for the caption.
std::vector<std::uint8_t> radio(int w, int h, int state)
{
    return picture(w, h, 32, [&](int x, int y) -> Pixel {
        const int dx = x - 16, dy = y - h / 2;
        const int d2 = dx * dx + dy * dy;
        if (x >= 35 || d2 > 12 * 12)
            return {0, 0, 0, 0};
        if (d2 > 9 * 9) {
            if (state == 3)
                return {150, 150, 150, 255};
            return state == 2 || state == 4 ? Pixel{200, 80, 20, 255} : Pixel{60, 60, 60, 255};
        }
        if (state == 1 && d2 <= 6 * 6)
            return {150, 40, 20, 255}; // the checked dot
        return {255, 255, 255, 255};
    });
}

// A check box: a white box with a dark frame, a dark check mark while down.
std::vector<std::uint8_t> check_box(int w, int h, int state)
{
    return picture(w, h, 32, [&](int x, int y) -> Pixel {
        const int r = std::min({x, y, w - 1 - x, h - 1 - y});
        if (r < 2)
            return state == 3 ? Pixel{150, 150, 150, 255} : Pixel{40, 40, 40, 255};
        const int cx = x - 5, cy = y - 12;
        const bool tick = state == 1 && ((cx >= 0 && cx < 5 && std::abs(cy - cx) <= 1) ||
                                         (cx >= 4 && cx < 15 && std::abs(cy + (cx - 4)) <= 1));
        return tick ? Pixel{40, 40, 40, 255} : Pixel{255, 255, 255, 255};
    });
}

struct ButtonSet {
    const char* base;
    int states; // 5 or 2
    int width, height, depth;
    bool fromTop, rle;
    Plate plate;
    Mark mark;
};

} // namespace

RUZI_GEN_STEP(menu_pictures)
{
    const Plate L = Plate::Light, D = Plate::Dark;
    const std::vector<ButtonSet> sets = {
        {"EXT", 5, 120, 40, 32, true, false, L, Mark::None},    {"HLP", 5, 40, 40, 32, true, false, L, Mark::None},
        {"zwart", 5, 800, 600, 32, true, false, L, Mark::None}, {"cbutnx", 5, 48, 48, 32, false, false, L, Mark::Right},
        {"cbutp", 5, 48, 48, 32, false, false, L, Mark::Left},  {"nxt", 5, 100, 32, 24, false, false, L, Mark::None},
        {"prv", 5, 100, 32, 24, true, false, L, Mark::None},    {"RBut", 5, 100, 30, 24, true, true, D, Mark::None},
        {"RadM", 5, 320, 36, 32, true, false, L, Mark::None},   {"RadD", 5, 320, 36, 32, true, false, L, Mark::None},
        {"RadL", 5, 320, 36, 32, true, false, L, Mark::None},   {"BTN", 5, 140, 36, 32, true, false, D, Mark::None},
        {"blbut", 5, 120, 36, 32, true, false, L, Mark::None},  {"blbutl", 5, 160, 36, 32, true, false, L, Mark::None},
        {"PrTab0", 5, 110, 40, 32, true, false, L, Mark::None}, {"OpTa0", 5, 130, 36, 32, true, false, L, Mark::None},
        {"tabb", 5, 130, 36, 32, true, false, L, Mark::None},   {"Rtab", 5, 130, 36, 32, true, false, L, Mark::None},
        {"OpSl", 5, 16, 40, 32, true, false, D, Mark::None},    {"CHBX", 5, 25, 25, 32, true, false, L, Mark::None},
        {"CoKeN", 2, 80, 30, 24, true, false, L, Mark::None},   {"CoKeL", 2, 80, 30, 24, true, false, L, Mark::Left},
        {"CoKeR", 2, 80, 30, 24, true, false, L, Mark::Right},  {"CoKeU", 2, 80, 30, 24, true, false, L, Mark::Up},
        {"CoKeD", 2, 80, 30, 24, true, false, L, Mark::Down},   {"CoJoN", 2, 80, 30, 24, false, false, L, Mark::None},
        {"CoJoL", 2, 80, 30, 24, false, false, L, Mark::Left},  {"CoJoR", 2, 80, 30, 24, false, false, L, Mark::Right},
        {"CoJoU", 2, 80, 30, 24, false, false, L, Mark::Up},    {"CoJoD", 2, 80, 30, 24, false, false, L, Mark::Down},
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
            else if (base == "CHBX")
                pixels = check_box(s.width, s.height, state);
            else
                pixels = button(s.width, s.height, s.depth, static_cast<int>(i), s.plate, s.mark, state);
            ctx.write_bytes(kBitmaps + s.base + std::to_string(state) + ".tga",
                            menu::picfiles::targa_file(s.width, s.height, s.depth, pixels, s.fromTop, s.rle));
        }
    }

    // Two test pictures of 800x600 (no screen shows them): a colour gradient and a
    // checker pattern.
    const auto main = picture(800, 600, 24, [](int x, int y) -> Pixel {
        return {static_cast<std::uint8_t>(x * 255 / 799), static_cast<std::uint8_t>(y * 255 / 599), 128, 255};
    });
    ctx.write_bytes(kBitmaps + "MainBack.tga", menu::picfiles::targa_file(800, 600, 24, main, true, false));
    const auto options = picture(800, 600, 32, [](int x, int y) -> Pixel {
        const bool check = ((x / 40) + (y / 40)) % 2 == 0;
        return {static_cast<std::uint8_t>(check ? 40 : 90), 60, static_cast<std::uint8_t>(y * 255 / 599), 255};
    });
    ctx.write_bytes(kBitmaps + "OptionsBack.tga", menu::picfiles::targa_file(800, 600, 32, options, false, false));
    // The main screen's and the dialogs' backgrounds (the message boxes' with the deeper
    // bottom band their buttons stand on).
    const struct {
        const char* name;
        int w, h, n, footer;
    } backgrounds[] = {{"BgQR1", 800, 600, 0, 36},
                       {"WMe", 500, 260, 1, gen::menupictures::kMessageBoxFooter},
                       {"BgNe", 500, 300, 2, 36},
                       {"PopPM", 600, 420, 3, 36}};
    for (const auto& b : backgrounds)
        ctx.write_bytes(kBitmaps + b.name + ".tga",
                        menu::picfiles::targa_file(
                            b.w, b.h, 24, gen::menupictures::background_picture(b.w, b.h, light_colour(b.n), b.footer),
                            true, false));
    ctx.write_bytes(kBitmaps + "Logo.tga",
                    menu::picfiles::targa_file(16, 16, 24, gen::menupictures::logo(false), true, false, "loose"));

    // Small Targas of each storage, and bitmaps of every kind.
    const auto small24 = button(9, 5, 24, 3, Plate::Light, Mark::None, 1);
    const auto small32 = button(9, 5, 32, 3, Plate::Light, Mark::None, 2);
    ctx.write_bytes(kSamples + "top24.tga", menu::picfiles::targa_file(9, 5, 24, small24, true, false, "id"));
    ctx.write_bytes(kSamples + "bottom32.tga", menu::picfiles::targa_file(9, 5, 32, small32, false, false));
    ctx.write_bytes(kSamples + "rle24.tga", menu::picfiles::targa_file(9, 5, 24, small24, false, true));
    ctx.write_bytes(kSamples + "rle32.tga", menu::picfiles::targa_file(9, 5, 32, small32, true, true));
    for (const auto& [name, bytes] : gen::menupictures::sample_bitmaps())
        ctx.write_bytes(kSamples + name, bytes);
}
