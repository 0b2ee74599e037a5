#pragma once
// Where the race HUD's sample overlay files (ovl_gen.ini and the three statistics files)
// put the items a person looks for, and the colour of each: positions in the overlay files'
// 640 x 480 reference units (x to the right, y down; a string's position is the lower end of
// its left end, right end or centre by its alignment), colours as 0xRRGGBB, away from the
// stage's pure reds and greens (traffic lights), its oranges (cones) and the count-down's
// colours. The generator writes the files from these; the overlay's pixel tests look for the
// colours around these places. The places leave room for the texts at twice their size, as
// the HUD draws them on the smallest screen (320 x 200): a small-font character 16 units
// wide and 22 high, a big-font one 32 by 32.
#include <cstdint>

namespace gen::race_hud {

struct Place {
    float x, y;
    std::uint32_t rgb;
};

// The dashboard, lower right: the dial's ring (128 units across) with the needle pivoting at
// its centre (pointing up, 60 units long) and its marks 0 to 10 on a circle of
// kDialMarkRadius around it, the speed figure (right aligned, ending at x) under it with its
// unit after it; the two bars (120 units long, centred on their place) at the lower left,
// each with its label before it. The marks stand 20 degrees apart: on that circle each
// mark at twice its size keeps a few pixels of the 320 x 200 screen from the next (nearer
// they run together where the ring turns), and "10" keeps on the screen. The dashboard
// stands kDashboardDrop under y 360, two whole pixels of the smallest screen (a unit 0.99 *
// 200 / 480 of its pixels there), so that its pictures and marks stand on the pixels there
// as they did: the highest mark ("6", its top at y 249.5) then stands 2.7 pixels under the
// quit question's box, which a comma's tail in its answer takes down to y 243 (with the dial
// at y 360 the box came within a pixel of the "6").
inline constexpr float kDashboardDrop = 2.0f * 480.0f / (0.99f * 200.0f);
inline constexpr Place kDial{540, 360 + kDashboardDrop, 0x3070FF};
// Half the side of the dial's square, its ring's outer radius: the dial's picture covers
// kDial less this to kDial plus this each way, transparent outside the ring.
inline constexpr float kDialHalfSide = 64;
inline constexpr Place kNeedle{540, 360 + kDashboardDrop, 0xFF40A0};
inline constexpr float kDialMarkRadius = 90;
inline constexpr Place kSpeedFigure{540, 456 + kDashboardDrop, 0xA0FF00};
inline constexpr Place kDamageBar{200, 430, 0xFF5000};
inline constexpr Place kDamageBackground{200, 430, 0x404040};
inline constexpr Place kTurboBar{200, 458, 0xC0C000};
inline constexpr Place kTurboBackground{200, 458, 0x404040};
inline constexpr float kBarLength = 120;

// The 256-colour modes draw the HUD without the overlay files' colours: each item shows its
// picture's own, the white ink of the fonts and of the bars, and the grey of the bars'
// backgrounds (their pictures' palette-mode forms).
inline constexpr std::uint32_t kPaletteInk = 0xFFFFFF;
inline constexpr std::uint32_t kPaletteMeterBackground = 0x404040;

// The arrows (some 100 units across, from 30 units above their place to 36 below), centred
// across the screen low down: they keep blinking on the pause, the quit question and the
// finish, so they stand below the centre lines and the top line (and their black) at twice
// their size, under the time trial's lap rows (3 pixels of the smallest screen below the
// third), between the bars (8 units either side) and the speed figure with the dial's
// lowest marks.
inline constexpr Place kArrowTurn{320, 437, 0xFF40FF};
inline constexpr Place kArrowLeft{320, 437, 0x80FF80};
inline constexpr Place kArrowRight{320, 437, 0x8080FF};
inline constexpr Place kArrowBoth{320, 437, 0xFFC080};
inline constexpr Place kArrowZigzag{320, 437, 0xC0C0FF};

// The requesters: the two centre lines, centred on the screen, and the top line, centred on
// the screen above them, below the statistics of the race and championship files, in the
// small font (so that the longest message, near 40 characters, fits the screen's width at
// twice its size). At twice their size (line 1 in the big font 30 units above its place,
// the others 22, each 2 below) each keeps a few units from the next, the top line from the
// money's row above it, and the second line from the dial's highest marks below it (their
// tops at y 244), which a text as wide as the screen passes over. The black box the pause
// and the quit question stand in (two texels above the first line's glyphs and under the
// second's) keeps a pixel of the smallest screen from a top-line message at its full size
// above it (from y 204 the box's top reached into the message) and from those marks.
// Their place across is the screen's middle: the HUD places an item at 0.99 of its file's
// place, so x 320 stood 1.6 pixels left of the middle at 320 x 200 and 8 at 1600 x 1200.
inline constexpr float kScreenMiddleX = 320.0f / 0.99f;
inline constexpr Place kCenterLine1{kScreenMiddleX, 209, 0xFF80C0};
inline constexpr Place kCenterLine2{kScreenMiddleX, 233, 0xC0FFC0};
inline constexpr Place kTopLine{kScreenMiddleX, 170, 0xFFFFA0};

// The small font's width of its ordinary (three-column) glyphs in reference units, their
// backing's texel either side included: the pitch of its strings of figures, side by side.
inline constexpr int kSmallNarrowWidth = 8;

// The statistics, upper left, a row each 36 units: labels at x kStatisticsLabelX, values
// from x 172, so that a label of nine ordinary letters at twice their size ("Race time") ends
// a word's space before its value. The lap's figure and the position's figure end at
// kFigureEnd (right aligned) where what follows them (the lap count's "/laps", the
// position's full stop) begins (left aligned): both are drawn larger about their places, so
// the two read as one text, a glyph's spacing apart, at every size.
inline constexpr float kStatisticsLabelX = 12;
inline constexpr float kFigureEnd = 206;
inline constexpr Place kLapValue1{kFigureEnd, 36, 0x60FFA0};
inline constexpr Place kLapValue2{kFigureEnd, 36, 0x20C0FF};
inline constexpr Place kRaceTimeValue{172, 72, 0x00FFFF};
inline constexpr Place kPositionValue{kFigureEnd, 108, 0xE080FF};
inline constexpr Place kMoneyValue{172, 144, 0xFFC0E0};
// The time trial's lap rows under their heading (over the times' column), below the
// centre lines: the statistics stay on the screen at the pause and the quit question, whose
// lines are as wide as the times' column, so the heading's glyphs at twice their size begin
// 10 units (4 pixels of the smallest screen) under the black box round the lines, whose foot
// a comma's tail in the quit question's answer takes down to y 243 (at y 210 the heading
// lay under "Paused" and the second line over the first row; at y 262 the box's last row
// touched the heading's black, which read as a third line of it; at y 265 a single row of
// the scene parted the pause's box from the heading, which looked joined to it). Row i's
// time at y + i * kLapRowStep, its label ("L1" to "L3") on the same line (both fonts'
// glyphs stand one texel under it, so their feet line up at every size), the rows
// kLapRowStep apart so that at twice their size (the times 32 units high) a row keeps 8
// units clear of the next. A scroll moves each row to the place of the row above it. The
// rows stand under the top line's band too (its messages grow up from it). The times'
// column begins a word's space right of the timeline's panel (its right edge at x 146): a
// time at twice its size then ends some 20 units left of the dial's marks "0" to "2" beside
// the rows (from x 172 it ended 7 units from them and read as one text with the mark).
inline constexpr Place kLapRowValue{156, 315, 0xFFFFFF};
inline constexpr float kLapRowStep = 40;
inline constexpr float kLapHeadingY = 275;

// The loading screen's portraits (96 x 96 pictures, drawn from x 20, y 60 of the reference
// screen): a face on the speaker's colour, which is darker in the lower half; the head an
// oval of skin about (48, 46) of the picture, 22 across either side and 28 up and down, with
// two dark eyes and a mouth.
inline constexpr int kPortraitSize = 96;
inline constexpr std::uint32_t kPortraitSkin = 0xE0B090;

} // namespace gen::race_hud
