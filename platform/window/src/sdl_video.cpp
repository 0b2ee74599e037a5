/*
 * Destroys SDL windows and shuts down SDL's video subsystem; under AddressSanitizer both first pin
 * the loaded libraries, so a leak report can still resolve addresses in them.
 */
#include "plat/sdl_video.hpp"

#include <SDL2/SDL.h>

#if defined(__SANITIZE_ADDRESS__)
#define PLAT_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PLAT_LEAK_CHECKED 1
#endif
#endif

#ifdef PLAT_LEAK_CHECKED
#include <dlfcn.h>
#include <link.h>

#include <string>
#include <vector>
#endif

namespace plat {
namespace {

#ifdef PLAT_LEAK_CHECKED
// Every shared library loaded now stays loaded: each is opened once more, never to close.
void keep_loaded_libraries()
{
    std::vector<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* out) {
            // The main program comes with an empty name.
            if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0')
                static_cast<std::vector<std::string>*>(out)->emplace_back(info->dlpi_name);
            // Nonzero would end the walk here.
            return 0;
        },
        &names);
    // NOLOAD brings in nothing new; NODELETE outlasts later dlclose calls.
    for (const std::string& name : names)
        dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}
#else
void keep_loaded_libraries()
{
}
#endif

} // namespace

void destroy_sdl_window(SDL_Window* window)
{
    keep_loaded_libraries();
    SDL_DestroyWindow(window);
}

void quit_sdl_video()
{
    // Must come first: quitting can unload driver libraries.
    keep_loaded_libraries();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

} // namespace plat
