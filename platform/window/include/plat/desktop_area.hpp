// Keeping an SDL window's picture wholly on the desktop: a window whose plain form (its
// canvas with the window manager's frame round it) does not fit the desktop's usable area
// is made borderless over that area instead, and its renderer's logical size scales the
// canvas into it.
#pragma once

struct SDL_Rect;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Window;

namespace plat {

// The usable area of a display (the desktop less a window manager's panels), the whole
// desktop where the display tells none.
SDL_Rect usable_area(int display);
// Whether a canvas of width x height with a frame of those sizes round it fits the area.
bool fits_area(const SDL_Rect& area, int width, int height, int top, int left, int bottom, int right);
// The window borderless over the area.
void cover_area(SDL_Window* w, const SDL_Rect& area);
// Whether the shown window of a canvas of width x height, with the frame a window manager
// put round it (known once the window is mapped), fits its display's usable area.
bool shown_window_fits(SDL_Window* w, int width, int height);
// The texture's scaling as its renderer draws it at the output's size: the linear filter
// where the output is smaller than the canvas of width x height (the nearest pixel would
// leave out whole rows and columns, and with them the letters' one-pixel strokes), the
// nearest pixel at its size or larger (the pixels stay sharp).
void choose_scale_mode(SDL_Renderer* r, SDL_Texture* t, int width, int height);

} // namespace plat
