#pragma once
// Where the race timeline's sample items sit and the colour of each (the bands of the
// timeline's texture, gen/race_hud_timeline_kit.hpp); the overlay's pixel tests look for
// these colours at these places.
#include <cstdint>

namespace gen::race_hud_timeline {

// The strip's centre in the overlay files' 640 x 480 units; the player's portrait sits left
// of it at its height, every other portrait right of it; a chunk is 0.022 composite units
// (5.28 units of 480) up for a car ahead. The panel behind it reaches kPanelHalfWidth and
// kPanelHalfHeight from its centre; its left edge stands right of the time trial's lap rows'
// labels at twice their size (x 12 to 44).
inline constexpr float kStripX = 88, kStripY = 240;
// The panel behind the strip, about its centre: ten chunks either way and a flag's half.
inline constexpr float kPanelHalfWidth = 36, kPanelHalfHeight = 62;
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
