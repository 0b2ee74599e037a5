// What the parts of the 2D layer share among themselves.
#pragma once

namespace gfx_internal {

void mark_mode_available(int width, int height, int depth);
void reset_drivers();
void reset_pixel_state();
void reset_palette_state();
void release_palette();
// Gives the memory images the layer's colour conversions.

} // namespace gfx_internal
