#pragma once
// The moving sky of the palette modes: a wide sky picture blitted as a strip over the upper
// two thirds of the frame before the 3D scene, scrolled sideways as the camera turns; and
// the 2D surface of a render focus.
#include <memory>

#include "plat/ddraw.hpp"

struct MovingSky {
    std::shared_ptr<plat::DDSurface> surface; // the sky picture; null while the sky is off
    int width = 0, height = 0;                // the picture's size
    int screen_width = 0;                     // S
    int strip_height = 0;                     // H: screen height - screen height / 3
    int top = 0;                              // first picture row shown
    int offset = 0;                           // c: first picture column shown, 0 <= c < width
    bool on = false;
    bool split = false; // the window runs past the picture's right edge
    plat::DDRect src[2] = {}, dst[2] = {};
    float last_value = 0.0f; // the last heading value handed to update_moving_sky_position
};
const MovingSky& moving_sky();

// Loads the sky picture of the display mode: nothing in the textured modes or with
// GAME.INI [OPTIONS] BACKGROUND non-zero; mode 0 takes the stage's first sky picture,
// modes 1 to 3 the second, any other mode is fatal. A picture that cannot be loaded or
// is smaller than the strip leaves the sky off with a debug-log line naming it.
void init_moving_sky();
// h from -1 to 1 (the sine of the camera heading): the offset -(W/2) * (h + 1), wrapped
// into the picture, and the blit rectangles.
void update_moving_sky_position(float h);
// Blits the strip into the buffer screen of render focus 1 or 2; other foci draw nothing.
void draw_moving_sky();
void exit_moving_sky();

// The 2D layer's surface of a render focus: 0 the screen, 1 the buffer screen, 2 the second
// buffer screen; any other focus is fatal.
plat::DDSurface* get_surface_by_focus(int focus);
