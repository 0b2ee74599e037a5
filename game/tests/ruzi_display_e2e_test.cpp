// What a person sees and presses in the real ruzi: one driven race in each display mode,
// its screenshots taken while it loads, at the count-down and 30 s into the race, looked at
// where the HUD puts its items (the 256-colour modes draw the HUD without its colours: each
// item shows its picture's own); the small font's labels set against the same strings drawn
// from the font sheet; quick key taps on an X server.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "dx3d/picture_files.hpp"
#include "gen/effects_colours.hpp"
#include "gen/game_palette.hpp"
#include "gen/race_hud_layout.hpp"
#include "ruzi_fixture.hpp"
#include "testsupport/xserver.hpp"

namespace {

namespace hud = gen::race_hud;

int channel(std::uint32_t p, int shift)
{
    return static_cast<int>((p >> shift) & 0xFF);
}

// Each channel within `tolerance` of the colour's (the screen keeps 5 or 6 bits a channel in
// the textured modes; the palette modes show the palette's nearest entry, greys where a
// filtered stroke is thin).
bool near(std::uint32_t p, std::uint32_t colour, int tolerance = 32)
{
    return testsupport::near_colour(p, colour, tolerance);
}

// Where a point of the overlay files' 640 x 480 reference units lies on a screen of the
// shot's size: the HUD places the reference screen at 0.99 of the screen's width and height
// from its top left corner.
float screen_x(const Screenshot& s, float x)
{
    return 0.99f * x * static_cast<float>(s.width) / 640.0f;
}
float screen_y(const Screenshot& s, float y)
{
    return 0.99f * y * static_cast<float>(s.height) / 480.0f;
}

// A box of the screen in reference units, and where it lies on the shot.
struct RefBox {
    float x0, y0, x1, y1;
};
struct PixelBox {
    int x0, y0, x1, y1;
};
PixelBox on_screen(const Screenshot& s, const RefBox& b)
{
    const auto x = [&](float v) { return static_cast<int>(screen_x(s, v)); };
    const auto y = [&](float v) { return static_cast<int>(screen_y(s, v)); };
    PixelBox p{x(b.x0), y(b.y0), x(b.x1), y(b.y1)};
    p.x0 = std::clamp(p.x0, 0, s.width);
    p.x1 = std::clamp(p.x1, 0, s.width);
    p.y0 = std::clamp(p.y0, 0, s.height);
    p.y1 = std::clamp(p.y1, 0, s.height);
    return p;
}

// How a box of a shot looks: its pixels, those near a colour, and its colours.
struct BoxLook {
    std::size_t pixels = 0, coloured = 0;
    std::map<std::uint32_t, std::size_t> colours;
};
BoxLook look(const Screenshot& s, const RefBox& b, std::uint32_t colour, int tolerance)
{
    BoxLook l;
    const PixelBox p = on_screen(s, b);
    for (int y = p.y0; y < p.y1; ++y)
        for (int x = p.x0; x < p.x1; ++x) {
            const std::uint32_t c = s.pixels[static_cast<std::size_t>(y * s.width + x)];
            ++l.pixels;
            l.coloured += near(c, colour, tolerance) ? 1 : 0;
            ++l.colours[c];
        }
    return l;
}

// A HUD item drawn as it should be: its colour in its strokes (at least `least` pixels),
// not filling its box as an untextured quad would (at most `most` of the box), and the box
// not of one colour.
::testing::AssertionResult drawn(const Screenshot& s, const RefBox& b, std::uint32_t colour, std::size_t least,
                                 double most, int tolerance = 32)
{
    const BoxLook l = look(s, b, colour, tolerance);
    if (l.pixels == 0)
        return ::testing::AssertionFailure() << "the box is off the screen";
    if (l.colours.size() < 2)
        return ::testing::AssertionFailure() << "one colour " << std::hex << l.colours.begin()->first;
    if (l.coloured < least)
        return ::testing::AssertionFailure() << l.coloured << " pixels of the colour, fewer than " << least;
    if (static_cast<double>(l.coloured) > most * static_cast<double>(l.pixels))
        return ::testing::AssertionFailure() << l.coloured << " of " << l.pixels << " pixels of the colour";
    return ::testing::AssertionSuccess();
}

// The share of the shot its most frequent colour covers.
double largest_share(const Screenshot& s)
{
    std::map<std::uint32_t, std::size_t> n;
    for (std::uint32_t p : s.pixels)
        ++n[p];
    std::size_t most = 0;
    for (const auto& [c, k] : n)
        most = std::max(most, k);
    return s.pixels.empty() ? 1.0 : static_cast<double>(most) / static_cast<double>(s.pixels.size());
}

// A glyph of a font: its rectangle of the font sheet (which is also its size in reference
// units on the screen) and the base it stands on.
struct Glyph {
    std::string sheet;
    int x = 0, y = 0, w = 0, h = 0, base = 0;
};

std::string ini_text(const fs::path& game, const char* file, const std::string& section, const std::string& key)
{
    return plat::get_private_profile_string(section.c_str(), key.c_str(), "", (game / "Ini" / file).string().c_str());
}

// The glyph a font of ovl_font.ini gives a character (letters without one take their
// capital's, as the HUD's fonts do); none when the font lacks it.
std::optional<Glyph> font_glyph(const fs::path& game, const std::string& font, char c)
{
    static const std::map<char, const char*> kNamed = {{' ', "SPACE"}, {';', "SEMICOLON"}};
    std::string line;
    if (c >= 'a' && c <= 'z')
        line = ini_text(game, "ovl_font.ini", font + "_ASCII", std::to_string(static_cast<int>(c)));
    if (line.empty() && c >= 'a' && c <= 'z')
        c = static_cast<char>(c - 'a' + 'A');
    if (line.empty() && c >= 'A' && c <= 'Z')
        line = ini_text(game, "ovl_font.ini", font, std::string(1, c));
    if (line.empty() && kNamed.count(c))
        line = ini_text(game, "ovl_font.ini", font, kNamed.at(c));
    if (line.empty())
        line = ini_text(game, "ovl_font.ini", font + "_ASCII", std::to_string(static_cast<int>(c)));
    std::vector<std::string> t;
    std::string cur;
    for (char ch : line + ",") {
        if (ch == ',' || ch == ';') {
            t.push_back(cur);
            cur.clear();
        } else if (ch != ' ') {
            cur += ch;
        }
    }
    if (t.size() < 5)
        return std::nullopt;
    Glyph g{
        t[0], std::stoi(t[1]), std::stoi(t[2]), std::stoi(t[3]), std::stoi(t[4]), t.size() > 5 ? std::stoi(t[5]) : 0};
    return g;
}

// The small font's labels of the race against the same strings drawn from the font sheet
// one texel a pixel: each glyph's strokes (the sheet's opaque texels) must show in the
// label's colour at 80 % of its brightness or more, each within a pixel of where the
// string's layout puts that texel (the whole string searched over a few pixels around its
// place). A stroke one texel wide that the HUD's filter spreads over two pixels shows at
// about half; a glyph drawn as a box or not at all has no strokes of its own.
void expect_small_labels_legible(const fs::path& game, const Screenshot& shot)
{
    struct Label {
        const char* file;
        const char* string;
        int text; // the language text it shows
    };
    const Label labels[] = {
        {"ovl_qrac.ini", "STRING_CUR_LAP", 1},   {"ovl_qrac.ini", "STRING_RACE_TIME", 2},
        {"ovl_qrac.ini", "STRING_POSITION", 41}, {"ovl_gen.ini", "STRING_DAMAGE", 7},
        {"ovl_gen.ini", "STRING_TURBO", 6},      {"ovl_gen.ini", "STRING_SPEEDUNITS", 8},
    };
    std::map<std::string, dx3d_files::TgaImage> sheets;
    for (const Label& l : labels) {
        const std::string text = ini_text(game, "LANGUAGE.INI", "ENGLISH", std::to_string(l.text));
        SCOPED_TRACE(std::string(l.string) + " \"" + text + "\"");
        ASSERT_FALSE(text.empty());
        const std::string font = ini_text(game, l.file, l.string, "Font");
        ASSERT_EQ(ini_text(game, l.file, l.string, "Type"), "Fixed");
        ASSERT_EQ(ini_text(game, l.file, l.string, "Alignment"), "LEFT");
        float px = 0, py = 0;
        ASSERT_EQ(std::sscanf(ini_text(game, l.file, l.string, "Position").c_str(), "%f;%f", &px, &py), 2);
        unsigned r = 0, g = 0, b = 0;
        ASSERT_EQ(std::sscanf(ini_text(game, l.file, l.string, "RGBA").c_str(), "%u;%u;%u", &r, &g, &b), 3);
        const std::uint32_t colour = r << 16 | g << 8 | b;
        // A fixed string's slots: the widest glyph plus the font's distance apart.
        float widest = 0;
        for (int c = 32; c < 127; ++c)
            if (const auto gl = font_glyph(game, font, static_cast<char>(c)))
                widest = std::max(widest, static_cast<float>(gl->w));
        const float pitch = widest + std::stof(ini_text(game, "ovl_font.ini", font, "DISTANCE"));
        // Each stroke texel's centre in reference units.
        std::vector<std::vector<std::pair<float, float>>> strokes;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const auto gl = font_glyph(game, font, text[i]);
            ASSERT_TRUE(gl.has_value()) << text[i];
            if (!sheets.count(gl->sheet)) {
                const std::vector<std::uint8_t> bytes = container_item(game, "HUD.IMG", gl->sheet + ".TGA");
                ASSERT_EQ(dx3d_files::decode_tga(bytes, sheets[gl->sheet]), dx3d_files::TgaResult::ok) << gl->sheet;
            }
            const dx3d_files::TgaImage& sheet = sheets[gl->sheet];
            const float left = px + (static_cast<float>(i) + 0.5f) * pitch - static_cast<float>(gl->w) / 2.0f;
            const float top = py + static_cast<float>(gl->base) - static_cast<float>(gl->h);
            strokes.emplace_back();
            for (int ty = 0; ty < gl->h; ++ty)
                for (int tx = 0; tx < gl->w; ++tx) {
                    const std::uint32_t t =
                        sheet.pixels[static_cast<std::size_t>((gl->y + ty) * sheet.header.width + gl->x + tx)];
                    // The sheet's ink is white on its key colour.
                    if ((t & 0xFFFFFFu) == 0xFFFFFFu)
                        strokes.back().push_back(
                            {left + static_cast<float>(tx) + 0.5f, top + static_cast<float>(ty) + 0.5f});
                }
        }
        const auto bright = [&](int x, int y) {
            if (x < 0 || y < 0 || x >= shot.width || y >= shot.height)
                return false;
            const std::uint32_t p = shot.pixels[static_cast<std::size_t>(y * shot.width + x)];
            for (int shift : {0, 8, 16})
                if (channel(p, shift) * 10 < channel(colour, shift) * 8 ||
                    channel(p, shift) > channel(colour, shift) + 32)
                    return false;
            return true;
        };
        // The strokes found at a shift of the whole string (in pixels): per glyph.
        const auto found = [&](int dx, int dy) {
            std::vector<std::size_t> n;
            for (const auto& glyph : strokes) {
                n.push_back(0);
                for (const auto& [sx, sy] : glyph) {
                    const int x = static_cast<int>(std::floor(screen_x(shot, sx))) + dx;
                    const int y = static_cast<int>(std::floor(screen_y(shot, sy))) + dy;
                    bool any = false;
                    for (int oy = -1; oy <= 1 && !any; ++oy)
                        for (int ox = -1; ox <= 1 && !any; ++ox)
                            any = bright(x + ox, y + oy);
                    n.back() += any ? 1 : 0;
                }
            }
            return n;
        };
        std::vector<std::size_t> best;
        std::size_t best_sum = 0;
        for (int dy = -4; dy <= 4; ++dy)
            for (int dx = -4; dx <= 4; ++dx) {
                const std::vector<std::size_t> n = found(dx, dy);
                std::size_t sum = 0;
                for (std::size_t v : n)
                    sum += v;
                if (best.empty() || sum > best_sum) {
                    best = n;
                    best_sum = sum;
                }
            }
        for (std::size_t i = 0; i < strokes.size(); ++i)
            EXPECT_EQ(best[i], strokes[i].size())
                << "glyph '" << text[i] << "': " << best[i] << " of " << strokes[i].size() << " stroke texels bright";
    }
}

// The display modes: the resolution, the screen's size, and whether the HUD shows its
// colours (the textured modes) or its pictures' own (the 256-colour modes).
struct DisplayMode {
    const char* name;
    const char* resolution;
    int width, height;
    bool palette;
};

class RuziDisplay : public Ruzi, public ::testing::WithParamInterface<DisplayMode> {
protected:
    // The HUD item's colour in this mode: white ink and bars in the palette modes.
    std::uint32_t hud_colour(std::uint32_t rgb) const { return GetParam().palette ? hud::kPaletteInk : rgb; }
};

// One driven race per display mode, its screenshots (Backspace in tweak mode) in three
// groups: as the loading screen starts to fade, while the count-down shows its 3, and 30 s
// into the race. The loading screen shows its items, not one colour; at the count-down and
// in the race the speed figure, the lap and its count, and the damage label with its bar are
// drawn with their glyphs and their colours, not as boxes of one colour; in the palette modes
// the stage's rain shows the streak of the effects texture (its particles are white).
TEST_P(RuziDisplay, TheLoadingScreenTheCountDownAndTheRaceShowTheirItems)
{
    const DisplayMode& mode = GetParam();
    set("RACER.INI", "HELPDESK", "DEBUGON", "0");
    set("RACER.INI", "HELPDESK", "tweak_mode", "1");
    set("RACER.INI", "PROGRAM", "WINDOWED", "0");
    set("GAME.INI", "OPTIONS", "RESOLUTION", mode.resolution);
    // The player alone on the road: nothing blocks or wrecks his car before the last shots.
    set("GAME.INI", "OPTIONS", "NrOpponents", "0");
    set("GAME.INI", "OPTIONS", "LocalCops", "0");
    m_timeout_seconds = 600;
    // The fade begins near 900 ms of the script's clock, the count-down's 3 shows from about
    // 3.9 s, GO ends near 7.5 s; a pass is some 52 ms of the clock. Each press is held for
    // more than a pass, so it writes one or two shots.
    script("frame_ms 50\ndrive\nkey 1000 08 down\nkey 1080 08 up\nkey 4200 08 down\nkey 4280 08 up\n"
           "key 37500 08 down\nkey 37580 08 up\nquit 760\n");
    const RunResult r = run();
    ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
    const auto groups = screenshot_groups(m_game, 3);
    ASSERT_EQ(groups.size(), 3u);
    const Screenshot& loading = groups[0].front();
    const Screenshot& count_down = groups[1].front();
    const Screenshot& racing = groups[2].front();
    for (const Screenshot* s : {&loading, &count_down, &racing}) {
        ASSERT_EQ(s->width, mode.width);
        ASSERT_EQ(s->height, mode.height);
    }

    EXPECT_LT(largest_share(loading), 0.9) << "the loading screen is one colour";

    // Fewer pixels on the smaller screen. A glyph's strokes cover less than a third of its
    // box, an untextured quad all of it; in the palette modes the rain's white streaks may
    // cross the white glyphs' boxes.
    const std::size_t least = static_cast<std::size_t>(10.0 * mode.width * mode.height / (640.0 * 480.0)) + 1;
    const double glyphs = mode.palette ? 0.6 : 0.3;
    const int ink = mode.palette ? 96 : 32;
    // The loading screen's row of lamps (their yellow in the textured modes).
    const RefBox lamps{214, 432, 426, 448};
    EXPECT_TRUE(drawn(loading, lamps, hud_colour(0xFFDC00), 10 * least, 1.0, ink)) << "the loading screen's lamps";
    for (const auto& [what, shot] : {std::pair{"count-down", &count_down}, std::pair{"racing", &racing}}) {
        SCOPED_TRACE(what);
        // The speed figure (four slots of the big font ending at its place), the damage
        // label, the damage bar's background; the lap and its count at the top.
        const RefBox speed{hud::kSpeedFigure.x - 66, hud::kSpeedFigure.y - 17, hud::kSpeedFigure.x,
                           hud::kSpeedFigure.y};
        EXPECT_TRUE(drawn(*shot, speed, hud_colour(hud::kSpeedFigure.rgb), least, glyphs, ink)) << "the speed figure";
        const RefBox label{20, hud::kDamageBar.y - 16, 84, hud::kDamageBar.y - 4};
        EXPECT_TRUE(drawn(*shot, label, hud_colour(0xE0E0E0), least, std::max(glyphs, 0.45), ink))
            << "the damage label";
        const RefBox bar{hud::kDamageBar.x - 64, hud::kDamageBar.y - 9, hud::kDamageBar.x + 64, hud::kDamageBar.y + 9};
        const std::uint32_t back = mode.palette ? hud::kPaletteMeterBackground : hud::kDamageBackground.rgb;
        EXPECT_TRUE(drawn(*shot, bar, back, 10 * least, 1.0)) << "the damage bar";
        // In the palette modes the race's top rows are not cleared between frames where the
        // sky strip does not reach (the rain's streaks pile up there): the lap is looked at
        // at the count-down only.
        if (mode.palette && shot == &racing)
            continue;
        const RefBox lap{hud::kLapValue1.x, hud::kLapValue1.y - 17, hud::kLapValue1.x + 28, hud::kLapValue1.y};
        EXPECT_TRUE(drawn(*shot, lap, hud_colour(hud::kLapValue1.rgb), least, glyphs, ink)) << "the lap";
        const RefBox laps{hud::kLapValue2.x, hud::kLapValue2.y - 17, hud::kLapValue2.x + 44, hud::kLapValue2.y};
        EXPECT_TRUE(drawn(*shot, laps, hud_colour(hud::kLapValue2.rgb), least, glyphs, ink)) << "the lap count";
    }
    if (mode.palette) {
        // The rain's streaks in the top rows at the count-down: in the streak's colour, as
        // the palette has it, where untextured they are white.
        const std::uint8_t entry = gen::game_palette::nearest(gen::effects_kit::kRainStreak);
        const std::vector<std::uint8_t> pal = gen::game_palette::palette();
        const std::uint32_t streak =
            std::uint32_t{pal[3u * entry]} << 16 | std::uint32_t{pal[3u * entry + 1]} << 8 | pal[3u * entry + 2];
        std::size_t streaks = 0;
        for (int y = 0; y < mode.height / 8; ++y)
            for (int x = 0; x < mode.width; ++x)
                streaks += count_down.pixels[static_cast<std::size_t>(y * mode.width + x)] == streak ? 1 : 0;
        EXPECT_GE(streaks, 4 * least) << "the rain's streaks";
    } else {
        expect_small_labels_legible(m_game, racing);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, RuziDisplay,
                         ::testing::Values(DisplayMode{"Palette640", "1", 640, 480, true},
                                           DisplayMode{"Palette320", "0", 320, 200, true},
                                           DisplayMode{"HiColour", "3", 640, 480, false}),
                         [](const ::testing::TestParamInfo<DisplayMode>& p) { return p.param.name; });

// Quick taps on an X server, each key pressed and released with no delay between (what a
// slow frame makes of any tap): Escape asks whether to quit the race, Y ends it.
class RuziKeys : public Ruzi {};

TEST_F(RuziKeys, QuickTapsOfEscapeThenYEndTheRaceOnAnXServer)
{
    testsupport::XServer x;
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    set("DEBUG.INI", "Debug", "DebugOverlay", "1");
    // Without the taps the race runs on to the script's quit.
    script("frame_ms 25\nquit 1500\n");
    int taps = 0;
    const fs::path game = m_game;
    const std::string display = x.display();
    const auto tap = [&](const char* key) {
        const std::string cmd = "DISPLAY=" + display + " xdotool key --delay 0 " + key + " > /dev/null 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    };
    testsupport::ChildOptions o = options_for(m_game, m_scratch.path() / "stderr.txt", {}, display);
    // The log as it grows, read from where the last look ended (a line may straddle two looks).
    std::string recent;
    std::streamoff read = 0;
    const auto grown = [&] {
        std::ifstream in(game / "debug.txt", std::ios::binary);
        if (!in)
            return false;
        in.seekg(0, std::ios::end);
        const std::streamoff end = in.tellg();
        if (end <= read)
            return false;
        in.seekg(read);
        std::string more(static_cast<std::size_t>(end - read), '\0');
        in.read(more.data(), static_cast<std::streamsize>(more.size()));
        read = end;
        recent = recent.substr(recent.size() > 200 ? recent.size() - 200 : 0) + more;
        return true;
    };
    o.terminate_when = [&] {
        if (!grown())
            return false;
        if (taps == 0 && recent.find("Setting overlay state to Overlay::OS_GAME_PLAYING") != std::string::npos) {
            tap("Escape");
            ++taps;
        } else if (taps == 1 && recent.find("Setting overlay state to Overlay::OS_GAME_QUIT") != std::string::npos) {
            tap("y");
            ++taps;
        }
        return false;
    };
    const testsupport::ChildResult c = testsupport::run_child(o);
    EXPECT_EQ(c.exit_code, 0) << c.stderr_text;
    const std::string log = debug_log();
    EXPECT_EQ(taps, 2) << "the quit question never came";
    EXPECT_NE(log.find("Setting overlay state to Overlay::OS_GAME_QUIT"), std::string::npos);
    EXPECT_EQ(log.find("(1500) frames"), std::string::npos) << "the race ran on to the script's end";
    EXPECT_TRUE(in_order(log, {"Exiting main loop", "Exiting game\n"}));
}

} // namespace
