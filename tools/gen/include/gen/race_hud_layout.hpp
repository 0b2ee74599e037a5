#pragma once
// Where the race HUD's sample overlay files (ovl_gen.ini and the three statistics files)
// put the items a person looks for, and the colour of each: positions in the overlay files'
// 640 x 480 reference units (x to the right, y down; a string's position is the lower end of
// its left end, right end or centre by its alignment), colours as 0xRRGGBB, away from the
// stage's pure reds and greens (traffic lights), its oranges (cones) and the count-down's
// colours. The generator writes the files from these; the overlay's pixel tests look for the
// colours around these places.
#include <cstdint>

namespace gen::race_hud {

struct Place {
    float x, y;
    std::uint32_t rgb;
};

// The dashboard, lower right: the dial's ring (128 units across) with the needle pivoting at
// its centre (pointing up, 60 units long), the speed figure (right aligned, ending at x) under
// it; the two bars (120 units long, centred on their place) at the lower left.
inline constexpr Place kDial{540, 380, 0x3070FF};
inline constexpr Place kNeedle{540, 380, 0xFF40A0};
inline constexpr Place kSpeedFigure{580, 456, 0xA0FF00};
inline constexpr Place kDamageBar{160, 440, 0xFF5000};
inline constexpr Place kDamageBackground{160, 440, 0x404040};
inline constexpr Place kTurboBar{160, 462, 0xC0C000};
inline constexpr Place kTurboBackground{160, 462, 0x404040};
inline constexpr float kBarLength = 120;

// The 256-colour modes draw the HUD without the overlay files' colours: each item shows its
// picture's own, the white ink of the fonts and of the bars, and the grey of the bars'
// backgrounds (their pictures' palette-mode forms).
inline constexpr std::uint32_t kPaletteInk = 0xFFFFFF;
inline constexpr std::uint32_t kPaletteMeterBackground = 0x404040;

// The arrows, centred above the middle of the screen.
inline constexpr Place kArrowTurn{320, 140, 0xFF40FF};
inline constexpr Place kArrowLeft{320, 140, 0x80FF80};
inline constexpr Place kArrowRight{320, 140, 0x8080FF};
inline constexpr Place kArrowBoth{320, 140, 0xFFC080};
inline constexpr Place kArrowZigzag{320, 140, 0xC0C0FF};

// The requesters: the two centre lines and the top line, centred.
inline constexpr Place kCenterLine1{320, 220, 0xFF80C0};
inline constexpr Place kCenterLine2{320, 250, 0xC0FFC0};
inline constexpr Place kTopLine{320, 80, 0xFFFFA0};

// The statistics, upper left: values start at x 100 (the lap's second part at 130).
inline constexpr Place kLapValue1{100, 20, 0x60FFA0};
inline constexpr Place kLapValue2{130, 20, 0x20C0FF};
inline constexpr Place kRaceTimeValue{100, 44, 0x00FFFF};
inline constexpr Place kPositionValue{100, 68, 0xE080FF};
inline constexpr Place kMoneyValue{100, 92, 0xFFC0E0};
// The time trial's lap rows under their heading: row i at y + i * kLapRowStep (one row step
// is the 0.0625 HUD units a scroll moves a row).
inline constexpr Place kLapRowValue{100, 92, 0xFFFFFF};
inline constexpr float kLapRowStep = 0.0625f * 240.0f / 0.99f;

} // namespace gen::race_hud
