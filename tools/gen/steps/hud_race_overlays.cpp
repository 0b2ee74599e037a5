// The race HUD's overlay files: Game/Ini/ovl_gen.ini (the count-down, the dashboard, the
// arrows, the requesters and the timeline) and the statistics files Game/Ini/ovl_qrac.ini, ovl_othr.ini and
// ovl_time.ini. Places and colours of what the tests look for are in gen/race_hud_layout.hpp;
// the meshes are in the HUD container (hud_content), the animations in ANIMGEN.INI
// (game_car_kit). Every item starts hidden: the overlay's elements show them.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "gen/gen.hpp"
#include "gen/race_hud_layout.hpp"
#include "gen/race_hud_timeline_kit.hpp"

namespace {

using gen::race_hud::Place;

std::string lines_of(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& s : lines)
        text += s + "\r\n";
    return text;
}

std::string number(float v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
}

std::string rgba(std::uint32_t rgb)
{
    return "RGBA=" + std::to_string(rgb >> 16 & 0xFF) + ";" + std::to_string(rgb >> 8 & 0xFF) + ";" +
           std::to_string(rgb & 0xFF) + ";255";
}

std::string position(float x, float y)
{
    return "Position=" + number(x) + ";" + number(y);
}

struct Element {
    std::string name, anim;
    float x, y;
    std::uint32_t rgb;
    std::string scale = ""; // its Scale line's value, when it has one
};

struct String {
    std::string name;
    int length;
    const char* font;
    const char* alignment;
    float x, y;
    std::uint32_t rgb;
    std::string text;
    bool numbers = false; // figures only: a fixed pitch, that of the small font's narrow glyphs
};

// The small font's strings are proportional, each letter as wide as its glyph (M and W
// wider than the rest), but for those of figures only, which keep one pitch: that of the
// three-column glyphs. The big font's values keep their fixed places.
std::vector<std::string> type_lines(const String& s)
{
    if (std::string_view(s.font) != "SMALLFONT")
        return {"Type=Fixed"};
    if (s.numbers)
        return {"Type=Fixed", "MaxCharWidth=" + std::to_string(gen::race_hud::kSmallNarrowWidth)};
    return {"Type=Proportional"};
}

// An overlay file of elements and strings, all on the screen composite, followed in each
// list by the extra part's items (its sections come last).
std::string overlay_file(const std::vector<Element>& elements, const std::vector<String>& strings,
                         const gen::race_hud_timeline::OverlayPart& extra = {})
{
    std::vector<std::string> l;
    if (!extra.composites.empty()) {
        l.insert(l.end(), {"[Composites]", "Count=" + std::to_string(extra.composites.size())});
        for (std::size_t i = 0; i < extra.composites.size(); ++i)
            l.push_back(std::to_string(i) + "=" + extra.composites[i]);
        l.emplace_back();
    }
    if (!elements.empty()) {
        l.insert(l.end(), {"[Elements]", "Count=" + std::to_string(elements.size() + extra.elements.size())});
        for (std::size_t i = 0; i < elements.size(); ++i)
            l.push_back(std::to_string(i) + "=" + elements[i].name);
        for (std::size_t i = 0; i < extra.elements.size(); ++i)
            l.push_back(std::to_string(elements.size() + i) + "=" + extra.elements[i]);
        l.emplace_back();
        for (const Element& e : elements) {
            l.insert(l.end(), {"[" + e.name + "]", "Parent=Screen", "Anim=" + e.anim, position(e.x, e.y)});
            if (!e.scale.empty())
                l.push_back("Scale=" + e.scale);
            l.insert(l.end(), {"Visible=false", rgba(e.rgb), ""});
        }
    }
    if (!strings.empty()) {
        l.insert(l.end(), {"[Strings]", "Count=" + std::to_string(strings.size() + extra.strings.size())});
        for (std::size_t i = 0; i < strings.size(); ++i)
            l.push_back(std::to_string(i) + "=" + strings[i].name);
        for (std::size_t i = 0; i < extra.strings.size(); ++i)
            l.push_back(std::to_string(strings.size() + i) + "=" + extra.strings[i]);
        l.emplace_back();
        for (const String& s : strings) {
            l.insert(l.end(), {"[" + s.name + "]", "Parent=Screen", "Length=" + std::to_string(s.length)});
            const std::vector<std::string> type = type_lines(s);
            l.insert(l.end(), type.begin(), type.end());
            l.insert(l.end(), {std::string("Font=") + s.font, std::string("Alignment=") + s.alignment,
                               position(s.x, s.y), rgba(s.rgb), "Text=" + s.text, ""});
        }
    }
    l.insert(l.end(), extra.sections.begin(), extra.sections.end());
    return lines_of(l);
}

Element element(const char* name, const char* anim, const Place& p)
{
    return {name, anim, p.x, p.y, p.rgb};
}

// A small-font label's line: the 320 x 200 screen draws the label twice its size, a texel 0.825
// of a pixel high, the 640 x 480 screen at its size, a texel 0.99 of a pixel high; on either
// the single texel of black over the glyphs' ink, or the one under it, is drawn on no row of
// pixels where no pixel's middle falls inside it ("KM/H" lost the row over its letters at
// 320 x 200, their tops met the scene; "LAP", its line on half a pixel there, lost the row
// under it). From 800 x 600 up a texel is more than a pixel high. The line nearest `y` (in
// hundredths of a unit) where on both screens each of the two rows holds a pixel's middle at
// least 0.15 of a pixel inside it.
float label_line(double y)
{
    struct Screen {
        double pixels_per_unit, text_scale;
    };
    static constexpr Screen kScreens[] = {{0.99 * 200.0 / 480.0, 2.0}, {0.99, 1.0}};
    constexpr double kRoom = 0.15;
    // A glyph's rectangle stands 11 texels over its line, the row of black over its ink its top
    // one; the row of black under the ink is the texel under the line.
    constexpr double kOver = 11.0;
    const auto keeps_rows = [&](double line) {
        for (const Screen& s : kScreens) {
            const double texel = s.text_scale * s.pixels_per_unit;
            for (const double row : {(line - kOver * s.text_scale) * s.pixels_per_unit, line * s.pixels_per_unit}) {
                const double middle = std::ceil(row - 0.5) + 0.5;
                if (middle - row < kRoom || row + texel - middle < kRoom)
                    return false;
            }
        }
        return true;
    };
    for (int step = 0; step < 400; ++step)
        for (const int sign : {1, -1})
            if (keeps_rows(y + sign * step / 100.0))
                return static_cast<float>(y + sign * step / 100.0);
    return static_cast<float>(y);
}

// The count-down (the black fade-in layer over the whole screen, then the digits and the
// word, centred), the dashboard (bar backgrounds before their bars, the dial before its
// needle) and the five arrows.
void write_general_file(const gen::Context& ctx)
{
    namespace h = gen::race_hud;
    const std::vector<Element> elements = {
        {"OVL_FADE_IN", "HUD_LAYER", 320, 240, 0x000000},
        {"OVL_START_DIGIT_1", "HUD_DIGIT1", 320, 240, 0xFF5050},
        {"OVL_START_DIGIT_2", "HUD_DIGIT2", 320, 240, 0x50FF50},
        {"OVL_START_DIGIT_3", "HUD_DIGIT3", 320, 240, 0x50A0FF},
        {"OVL_START_GO", "HUD_GO", 320, 240, 0xFFFF00},
        element("OVL_DAMAGE_BACKGROUND", "HUD_METER_BACK", h::kDamageBackground),
        element("OVL_DAMAGE_METER", "HUD_METER", h::kDamageBar),
        element("OVL_TURBO_BACKGROUND", "HUD_METER_BACK", h::kTurboBackground),
        element("OVL_TURBO_METER", "HUD_METER", h::kTurboBar),
        element("OVL_SPEED_DIAL", "HUD_DIAL", h::kDial),
        element("OVL_SPEED_NEEDLE", "HUD_NEEDLE", h::kNeedle),
        element("OVL_ARROW_TURN", "HUD_ARROW_TURN", h::kArrowTurn),
        element("OVL_ARROW_LEFT", "HUD_ARROW_LEFT", h::kArrowLeft),
        element("OVL_ARROW_RIGHT", "HUD_ARROW_RIGHT", h::kArrowRight),
        element("OVL_ARROW_BOTH", "HUD_ARROW_BOTH", h::kArrowBoth),
        element("OVL_ARROW_ZIGZAG", "HUD_ARROW_ZIGZAG", h::kArrowZigzag),
        // The black the first centre line stands on, laid under its text by the overlay: its
        // place's y the middle of the big font's glyphs on the line (15 units above it, 1
        // below), its scale its half height and its margin either side of the text, a
        // texel more than the glyphs across and two up and down (the overlay reaches as far
        // under a second line's glyphs, so the lines stand in the middle of the box; with
        // one, "Paused" had a row of black over its ink at 320 x 200 and three under the
        // second line).
        {"OVL_REQ_CENTER_BACKING", "HUD_BACKING", h::kCenterLine1.x, h::kCenterLine1.y - 7, 0x000000, "3;10;1"},
    };
    // The dial's labels 0 to 10 (thousands of revolutions, "A" for ten) around its ring,
    // from -120 degrees to +80 degrees clockwise from the top, in the fonts' white ink as the
    // 256-colour modes draw every text (a grey label lay in the road's grey and read as a
    // smudge). Each stands on whole pixels of the 320 x 200 screen, where a texel of the
    // text is 0.825 of a pixel high and about one wide: a label placed between two pixels
    // loses the row of its black box above or below its figure (the 6 at the top lost both),
    // or its column beside it (the 7's right side ran into the road: its box's edge lay on a
    // pixel's middle). Its place across is snapped to a whole pixel of that screen (0.495 of
    // a pixel a unit there, 0.99 at 640 x 480, so a whole pixel there too): the box's edges,
    // a whole number of texels of one pixel across from the place, then fall between pixels
    // on both screens. A mark's ink keeps 4 pixels of that screen inside its right edge (the
    // "10", two figures wide on the ring's right, ended 2 pixels from it and read as cut
    // off): a mark nearer is drawn in along its row, under the marks above it.
    std::vector<String> strings;
    static constexpr const char* kLabelNames = "0123456789A";
    constexpr double kSmallScreenPixelsPerUnit = 0.99 * 200.0 / 480.0;
    constexpr double kSmallScreenPixelsAcross = 0.99 * 320.0 / 640.0;
    constexpr double kSmallScreenEdgeRoom = 4.0;
    for (int i = 0; i <= 10; ++i) {
        const double a = (-120.0 + 20.0 * i) * 3.14159265358979 / 180.0;
        const double across = h::kDial.x + h::kDialMarkRadius * std::sin(a);
        // Half the mark's ink in pixels of that screen: its figures' slots at twice their
        // size (a unit of them half a pixel there), less a texel of black at either end.
        const double figures = i == 10 ? 2.0 : 1.0;
        const double ink_half = (figures * h::kSmallNarrowWidth - 2.0) * 2.0 * 0.5 / 2.0;
        const double pixel =
            std::min(std::round(across * kSmallScreenPixelsAcross), 320.0 - kSmallScreenEdgeRoom - ink_half);
        const auto x = static_cast<float>(pixel / kSmallScreenPixelsAcross);
        const double ring = h::kDial.y - h::kDialMarkRadius * std::cos(a) - 4.0;
        const auto y = static_cast<float>(std::round(ring * kSmallScreenPixelsPerUnit) / kSmallScreenPixelsPerUnit);
        strings.push_back({std::string("STRING_SPEED_") + kLabelNames[i], 2, "SMALLFONT", "CENTER", x, y,
                           h::kPaletteInk, i == 10 ? "10" : std::to_string(i), true});
    }
    strings.insert(
        strings.end(),
        {
            {"STRING_SPEED", 4, "BIGFONT", "RIGHT", h::kSpeedFigure.x, h::kSpeedFigure.y, h::kSpeedFigure.rgb, "0"},
            {"STRING_SPEEDUNITS", 5, "SMALLFONT", "LEFT", h::kSpeedFigure.x + 6, label_line(h::kSpeedFigure.y + 4.0),
             0xE0E0E0, "km/h"},
            {"STRING_DAMAGE", 8, "SMALLFONT", "LEFT", 20, label_line(h::kDamageBar.y + 6.0), 0xE0E0E0, "Damage"},
            {"STRING_TURBO", 8, "SMALLFONT", "LEFT", 20, label_line(h::kTurboBar.y + 6.0), 0xE0E0E0, "Turbo"},
            {"STRING_REQ_CENTER_LINE1", 30, "BIGFONT", "CENTER", h::kCenterLine1.x, h::kCenterLine1.y,
             h::kCenterLine1.rgb, ""},
            {"STRING_REQ_CENTER_LINE2", 40, "SMALLFONT", "CENTER", h::kCenterLine2.x, h::kCenterLine2.y,
             h::kCenterLine2.rgb, ""},
            {"STRING_REQ_TOP_LINE", 48, "SMALLFONT", "CENTER", h::kTopLine.x, h::kTopLine.y, h::kTopLine.rgb, ""},
        });
    // The timeline's composites, elements and strings (gen/race_hud_timeline.hpp).
    ctx.write_text("Game/Ini/ovl_gen.ini", overlay_file(elements, strings, gen::race_hud_timeline::overlay_part()));
}

// The strings every statistics file has: the lap (value and "/laps") and the race time.
std::vector<String> base_statistics()
{
    namespace h = gen::race_hud;
    return {
        {"STRING_CUR_LAP", 6, "SMALLFONT", "LEFT", h::kStatisticsLabelX, label_line(h::kLapValue1.y + 4.0), 0xE0E0E0,
         "Lap"},
        {"STRING_CUR_LAP_VALUE_1", 2, "BIGFONT", "RIGHT", h::kLapValue1.x, h::kLapValue1.y, h::kLapValue1.rgb, "1"},
        {"STRING_CUR_LAP_VALUE_2", 3, "BIGFONT", "LEFT", h::kLapValue2.x, h::kLapValue2.y, h::kLapValue2.rgb, "/1"},
        {"STRING_RACE_TIME", 10, "SMALLFONT", "LEFT", h::kStatisticsLabelX, label_line(h::kRaceTimeValue.y + 4.0),
         0xE0E0E0, "Time"},
        {"STRING_RACE_TIME_VALUE", 11, "BIGFONT", "LEFT", h::kRaceTimeValue.x, h::kRaceTimeValue.y,
         h::kRaceTimeValue.rgb, "00:00:00"},
    };
}

std::vector<String> position_strings()
{
    namespace h = gen::race_hud;
    return {
        {"STRING_POSITION", 6, "SMALLFONT", "LEFT", h::kStatisticsLabelX, label_line(h::kPositionValue.y + 4.0),
         0xE0E0E0, "Pos"},
        {"STRING_POSITION_VALUE", 2, "BIGFONT", "RIGHT", h::kPositionValue.x, h::kPositionValue.y,
         h::kPositionValue.rgb, "1"},
        // The figure's full stop ("4."): on the figure's line and in its ink, so that it reads
        // as part of the figure, not as a grey speck below it.
        {"STRING_POSITION_POSTFIX", 3, "SMALLFONT", "LEFT", h::kPositionValue.x, h::kPositionValue.y,
         h::kPositionValue.rgb, "."},
    };
}

void write_statistics_files(const gen::Context& ctx)
{
    namespace h = gen::race_hud;
    std::vector<String> quick = base_statistics();
    for (const String& s : position_strings())
        quick.push_back(s);
    ctx.write_text("Game/Ini/ovl_qrac.ini", overlay_file({}, quick));

    std::vector<String> other = quick;
    other.push_back({"STRING_EURO", 6, "SMALLFONT", "LEFT", h::kStatisticsLabelX, label_line(h::kMoneyValue.y + 4.0),
                     0xE0E0E0, "Euro"});
    other.push_back(
        {"STRING_EURO_VALUE", 7, "BIGFONT", "LEFT", h::kMoneyValue.x, h::kMoneyValue.y, h::kMoneyValue.rgb, "0"});
    ctx.write_text("Game/Ini/ovl_othr.ini", overlay_file({}, other));

    // The rows' headings hold "L1".."L3" until they first scroll; the rows' heading stands
    // over the times' column.
    std::vector<String> trial = base_statistics();
    trial.push_back({"STRING_LAP_TIME", 10, "SMALLFONT", "LEFT", h::kLapRowValue.x, h::kLapHeadingY, 0xE0E0E0, "Laps"});
    for (int i = 0; i < 3; ++i) {
        const float y = h::kLapRowValue.y + static_cast<float>(i) * h::kLapRowStep;
        const std::string n = std::to_string(i + 1);
        trial.push_back(
            {"STRING_LAP_TIME_HEADING_" + n, 3, "SMALLFONT", "LEFT", h::kStatisticsLabelX, y, 0xE0E0E0, "L" + n});
        trial.push_back(
            {"STRING_LAP_TIME_VALUE_" + n, 11, "BIGFONT", "LEFT", h::kLapRowValue.x, y, h::kLapRowValue.rgb, ""});
    }
    ctx.write_text("Game/Ini/ovl_time.ini", overlay_file({}, trial));
}

} // namespace

RUZI_GEN_STEP(hud_race_overlays)
{
    write_general_file(ctx);
    write_statistics_files(ctx);
}
