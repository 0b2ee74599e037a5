#include "plat/msgbox.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace plat {
namespace {
MessageBoxBackend g_backend = nullptr;
}

void set_message_box_backend(MessageBoxBackend backend)
{
    g_backend = backend;
}

bool headless()
{
    const char* h = std::getenv("RUZI_HEADLESS");
    if (h && *h && std::strcmp(h, "0") != 0)
        return true;
    const char* drv = std::getenv("SDL_VIDEODRIVER");
    if (drv && (std::strcmp(drv, "offscreen") == 0 || std::strcmp(drv, "dummy") == 0))
        return true;
    return !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY");
}

int message_box(const std::string& caption, const std::string& text, unsigned flags)
{
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
    if (!headless() && g_backend)
        return g_backend(caption, text, flags);
    return (flags & 0xf) == MB_YESNO ? IDYES : IDOK;
}

} // namespace plat
