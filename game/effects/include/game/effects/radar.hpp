#pragma once
// The radar picture: at the start of a race the radar texture becomes a map of the stage.
// The road's extent (the chunks' entry points, made square) is scaled into the picture
// with a 5-pixel margin, and each chunk's entry point is painted as a dot: in the textured
// modes on "hiradar.pcx", cleared to palette colour 254 first, an 8 x 8 border of colour 0
// (never over road already painted) round a 4 x 4 dot of road colour 13; in the palette
// modes a 10 x 10 dot of colour 13 on the "loradar.pcx" tile of the texture page. The world
// z axis runs up the picture. Every pixel is clipped to the picture (its tile's rectangle
// in the page). The painted surface then goes to the device (d3d_reload_texture).
#include "plat/d3dtypes.hpp"

struct RadarPicture {
    int picture_texture = -1; // the radar picture's texture
    int paint_texture = -1;   // the texture painted: the picture, or the page (0) of its tile
    float min_x = 0, min_z = 0, max_x = 0, max_z = 0;
    bool box_set = false;
    D3DVECTOR box_centre{};
    D3DVECTOR picture_centre{}; // pixel position of the box centre in the painted surface
    int width = 0, height = 0;  // the picture's pixels
    int offset_x = 0, offset_y = 0;
    bool textured = false;
    bool with_opponents = false;
    bool set_up = false;
};

// Sets up the picture and paints the map (the textures come from the race's animation
// system, or the particle animations a test gives).
void init_radar(bool textured, bool with_opponents);
// Paints the road's dots (again) onto the painted surface; fatal before the box is known.
void paint_radar_road();
const RadarPicture& radar_picture();
