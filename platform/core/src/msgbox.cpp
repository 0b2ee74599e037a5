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

std::vector<MessageBoxButton> message_box_buttons(unsigned flags)
{
    switch (flags & 0xF) {
    case MB_OKCANCEL:
        return {{IDOK, "OK"}, {IDCANCEL, "Annuleren"}};
    case MB_ABORTRETRYIGNORE:
        return {{IDABORT, "Afbreken"}, {IDRETRY, "Opnieuw"}, {IDIGNORE, "Negeren"}};
    case MB_YESNOCANCEL:
        return {{IDYES, "Ja"}, {IDNO, "Nee"}, {IDCANCEL, "Annuleren"}};
    case MB_YESNO:
        return {{IDYES, "Ja"}, {IDNO, "Nee"}};
    case MB_RETRYCANCEL:
        return {{IDRETRY, "Opnieuw"}, {IDCANCEL, "Annuleren"}};
    default:
        return {{IDOK, "OK"}};
    }
}

std::size_t message_box_default(unsigned flags)
{
    const std::size_t wanted = (flags >> 8) & 0xF;
    return wanted < message_box_buttons(flags).size() ? wanted : 0;
}

int message_box(const std::string& caption, const std::string& text, unsigned flags)
{
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
    if (!headless() && g_backend)
        return g_backend(caption, text, flags);
    return message_box_buttons(flags)[message_box_default(flags)].result;
}

} // namespace plat
