#pragma once
// Where the race timeline's sample items sit and the colour of each (the bands of the
// timeline's texture, gen/race_hud_timeline_kit.hpp); the overlay's pixel tests look for
// these colours at these places.
#include <cstdint>

namespace gen::race_hud_timeline {

// The strip's centre in the overlay files' 640 x 480 units (a composite's place, drawn at
// that place itself; the items on it stand about it at 0.99 of their units); the player's
// portrait sits left of it at its height, every other portrait right of it; a chunk is 0.022
// composite units (5.28 units of 480 on a 4:3 screen) up for a car ahead. The strip stands
// low on the left, under the black box of the pause and the quit question: on the 320 x 200
// screen that box (its lines at twice their size) reaches across from x 97 to 536 and down
// to y 243, and with the strip at the screen's middle height it lay over the opponents'
// flags and figures (a figure's lower half stuck out under its edge).
inline constexpr float kStripX = 92, kStripY = 320;
// The panel behind the strip, about (kPanelX, kStripY): the visible range (ten chunks either
// way), the portraits on both sides, and right of the opponents' flags their race positions
// whole at twice their size, at the range's ends too (a figure from x 126 to 142, and from
// 18 units above its car's place to 6 under it), with a few pixels of that screen to spare;
// it reaches further right of the strip than left of it. Its top stands 10 units (4 pixels
// of that screen) under the box, its bottom over the bars' labels, its left edge right of
// the time trial's lap rows' labels at twice their size (x 12 to 44), the player's figure
// under its border 3 pixels of that screen inside it.
inline constexpr float kPanelX = 99, kPanelHalfWidth = 47, kPanelHalfHeight = 70;
inline constexpr float kPortraitOffsetX = 22;
// The player's race position under its portrait's border, about the portrait's middle (a
// figure stands in the first of its string's two places, half a place left of its centre),
// its ink three units under the border at twice its size. Above the border it stood on the
// line of the finish marker's bar at the count-down (the grid a few chunks short of the
// line), and the bar over the opponents' pointers read beside it as a second figure ("4 7").
inline constexpr float kPlayerFigureX = 4, kPlayerFigureY = 31;
inline constexpr float kUnitsPerChunk = 0.022f * 240.0f;

// The flags' frames: countries 0-7, cop kinds 0-2 and ghost groups 0-8 each pick a frame.
inline constexpr int kFlagFrames = 9;
inline constexpr std::uint32_t kFlagColours[kFlagFrames] = {0x3050E0, 0xF0E060, 0x20C0C0, 0xC040C0, 0x8040FF,
                                                            0xFF8080, 0x60A040, 0xA06030, 0x60E0FF};
inline constexpr std::uint32_t kPanelColour = 0x283040;
inline constexpr std::uint32_t kCheckpointColour = 0x40FFE0;
inline constexpr std::uint32_t kFinishColour = 0xFFFFFF;
inline constexpr std::uint32_t kPointerColour = 0xD0D0D0;
inline constexpr std::uint32_t kBorderColour = 0xFFB0FF;

} // namespace gen::race_hud_timeline
