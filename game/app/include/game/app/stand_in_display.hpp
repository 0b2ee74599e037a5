#pragma once
// Stand-in for the display's palette-mode parts (the accumulator texture of the 8-bit
// device, the colour-key buffer screen) and the vertical-blank wait: what the program calls
// of it until it is built. Each function does nothing yet or gives a neutral answer; a few
// keep what tests script or record what they were asked while a test has turned recording
// on (stand_ins.hpp). The code that builds it replaces this file and stand_in_display.cpp.

void seam_init_color_key_bufferscreen();

// ---- render_game ----
// IDirectDraw::WaitForVerticalBlank (end of the blank) when [GFX OPTIONS] WaitVBL is on.
void seam_wait_for_vertical_blank();
