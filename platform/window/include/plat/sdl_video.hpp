#pragma once
// The end of SDL's windows and video subsystem, for every window and box of the programs.

struct SDL_Window;

namespace plat {

// SDL_DestroyWindow and SDL_QuitSubSystem(SDL_INIT_VIDEO). In the sanitizer builds every
// library loaded at that moment first stays loaded to the end of the process: SDL unloads
// the GL driver it loaded for a window (Mesa's libEGL, libglapi and DRI driver), which keeps
// allocations of its own; the leak check at exit would then meet them from code no longer
// mapped, which it can neither name nor match against its suppressions.
void destroy_sdl_window(SDL_Window* window);
void quit_sdl_video();

} // namespace plat
