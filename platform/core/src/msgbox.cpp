/*
 * Shows a message through a registered backend, or answers for the user when there is no screen or
 * no backend. The text goes to stderr first in both cases. The low bits of the flags pick the
 * button set and the bits above them the default button, and both the backend's caller and the
 * unattended path see the same result codes. Line wrapping stands apart from this: the caller
 * passes in the width function, so no font is needed here.
 */
#include "plat/msgbox.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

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
    // An empty value or exactly "0" does not force headless mode; the checks below still decide.
    if (h && *h && std::strcmp(h, "0") != 0)
        return true;
    const char* drv = std::getenv("SDL_VIDEODRIVER");
    if (drv && (std::strcmp(drv, "offscreen") == 0 || std::strcmp(drv, "dummy") == 0))
        return true;
    return !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY");
}

std::vector<MessageBoxButton> message_box_buttons(unsigned flags)
{
    // An unknown set number gets the single OK button, so the list is never empty and index 0 is
    // valid for message_box().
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

namespace {

// The longest start of `word` (at least one character) that fits `room`: up to and
// with the last '/' or '\' that fits, else as many characters as fit.
std::size_t fitting_part(std::string_view word, int room, const std::function<int(std::string_view)>& width)
{
    // Starting at one lets even a character wider than the room count as fitting, so each cut
    // shortens a non-empty word.
    std::size_t fit = 1;
    while (fit < word.size() && width(word.substr(0, fit + 1)) <= room)
        ++fit;
    if (fit >= word.size())
        return fit;
    // With room for five characters, "ab/cdef" is cut after "ab/". A slash at index 0 is passed
    // over, so "/abcdef" gives "/abcd" and not a lone "/".
    const std::size_t slash = word.substr(0, fit).find_last_of("/\\");
    return slash != std::string_view::npos && slash > 0 ? slash + 1 : fit;
}

} // namespace

std::vector<std::string> wrap_box_text(std::string_view text, int room,
                                       const std::function<int(std::string_view)>& width)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    // The <= gives text that ends in a newline its last empty line: "a\n" becomes "a" and "".
    // Empty text gives one empty line.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string_view paragraph = text.substr(start, end - start);
        if (!paragraph.empty() && paragraph.back() == '\r')
            paragraph.remove_suffix(1);
        std::string line;
        std::size_t at = 0;
        bool any = false;
        while (at < paragraph.size()) {
            const std::size_t space = std::min(paragraph.find(' ', at), paragraph.size());
            std::string_view word = paragraph.substr(at, space - at);
            at = space + 1;
            // Two spaces in a row yield an empty word, which keeps inner runs of spaces, while
            // spaces met on an empty line disappear.
            std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
            if (width(candidate) <= room) {
                line = std::move(candidate);
                continue;
            }
            if (!line.empty()) {
                lines.push_back(line);
                any = true;
                line.clear();
            }
            while (width(word) > room) {
                const std::size_t part = fitting_part(word, room, width);
                lines.emplace_back(word.substr(0, part));
                any = true;
                word.remove_prefix(part);
            }
            // The rest of a cut word stays open, so the words after it can still join its line.
            line = std::string(word);
        }
        // A blank paragraph keeps its line. With room for two characters, "ab " has already pushed
        // "ab" and must not add an empty line.
        if (!line.empty() || !any)
            lines.push_back(line);
        if (end >= text.size())
            break;
        start = end + 1;
    }
    return lines;
}

std::size_t message_box_default(unsigned flags)
{
    // Bits 8 to 11 hold a zero-based index: 0x200 asks for the third button and falls back to the
    // first in a set of two.
    const std::size_t wanted = (flags >> 8) & 0xF;
    return wanted < message_box_buttons(flags).size() ? wanted : 0;
}

int message_box(const std::string& caption, const std::string& text, unsigned flags)
{
    // Written and flushed before the backend runs, so the message is out even if that call does
    // not return.
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
    if (!headless() && g_backend)
        return g_backend(caption, text, flags);
    return message_box_buttons(flags)[message_box_default(flags)].result;
}

} // namespace plat
