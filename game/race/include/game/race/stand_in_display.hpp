#pragma once
// Stand-in for the display's palette-mode parts (the accumulator texture of the 8-bit
// device, the colour-key buffer screen) and the vertical-blank wait: what the race calls of
// it until it is built. Each function does nothing yet or gives a neutral answer; a few
// keep what tests script or record what they were asked while a test has turned recording
// on (stand_ins.hpp). The code that builds it replaces this file and stand_in_display.cpp.

// init_game, one per step of a part not built yet (in the load's order)
// Palette mode: the picture loaded as the accumulator texture 0 (d3d_add_accumulator_texture),
// which waits for the 8-bit device.
void seam_add_accumulator_texture(const char* name);

// The palette-mode half of debug_dump_textures: PICTURE.PCX of the accumulator texture
// (its 8-bit surface, RLE rows and the 2D layer's palette), which needs the 8-bit device.
void seam_dump_accumulator_picture();
