/*
 * Finds the rectangle a display leaves for windows and compares a canvas with it, bare first and
 * then framed; the tests only answer, and cover_area alone changes the window.
 */
#include "plat/desktop_area.hpp"

#include <SDL2/SDL.h>

namespace plat {

SDL_Rect usable_area(int display)
{
    SDL_Rect area{};
    // A negative index, SDL's answer on failure, means display 0; if both queries fail the area
    // stays 0 x 0 and fits no canvas.
    if (SDL_GetDisplayUsableBounds(display < 0 ? 0 : display, &area) != 0 || area.w <= 0 || area.h <= 0) {
        SDL_DisplayMode mode{};
        if (SDL_GetDesktopDisplayMode(display < 0 ? 0 : display, &mode) == 0)
            area = {0, 0, mode.w, mode.h};
    }
    return area;
}

bool fits_area(const SDL_Rect& area, int width, int height, int top, int left, int bottom, int right)
{
    return width + left + right <= area.w && height + top + bottom <= area.h;
}

void cover_area(SDL_Window* w, const SDL_Rect& area)
{
    SDL_SetWindowBordered(w, SDL_FALSE);
    SDL_SetWindowPosition(w, area.x, area.y);
    SDL_SetWindowSize(w, area.w, area.h);
}

bool shown_window_fits(SDL_Window* w, int width, int height)
{
    const SDL_Rect area = usable_area(SDL_GetWindowDisplayIndex(w));
    if (!fits_area(area, width, height, 0, 0, 0, 0))
        return false;
    SDL_PumpEvents();
    int top = 0, left = 0, bottom = 0, right = 0;
    // Nonzero means the frame is unknown; the bare canvas already fits, so that counts as fitting.
    return SDL_GetWindowBordersSize(w, &top, &left, &bottom, &right) != 0 ||
           fits_area(area, width, height, top, left, bottom, right);
}

void choose_scale_mode(SDL_Renderer* r, SDL_Texture* t, int width, int height)
{
    int w = 0, h = 0;
    // A failed size query chooses the nearest pixel.
    const bool smaller = SDL_GetRendererOutputSize(r, &w, &h) == 0 && (w < width || h < height);
    SDL_SetTextureScaleMode(t, smaller ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
}

} // namespace plat
