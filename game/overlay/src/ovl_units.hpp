#pragma once
// A place of the HUD's tree in the units the HUD draws in (a glyph's texel, a mesh's unit:
// 640 across the screen, 480 down) and back. The overlay files' reader sets the places of
// composites, strings and elements alike: x 0 to 2 across the screen, y up, in steps of the
// screen's shape (a unit of y is 240 units down on a 4:3 screen, more on a wider one, less
// on a narrower one), so that a distance down the screen given in units stands as long on
// every screen shape.
#include "vezaroz/gfx.hpp"

namespace game_overlay_detail {

inline float screen_aspect()
{
    return xvga_screen_width > 0 && xvga_screen_height > 0
               ? static_cast<float>(xvga_screen_width) / static_cast<float>(xvga_screen_height)
               : 4.0f / 3.0f;
}
inline float place_x_to_units(float x)
{
    return 320.0f * x;
}
inline float place_y_to_units(float y)
{
    return -180.0f * screen_aspect() * y;
}
inline float units_to_place_x(float x)
{
    return x / 320.0f;
}
inline float units_to_place_y(float y)
{
    return -y / (180.0f * screen_aspect());
}

} // namespace game_overlay_detail
