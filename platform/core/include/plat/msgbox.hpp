#pragma once
// Message boxes. The text always goes to stderr as "caption: text"; a backend (the
// window layer installs one over SDL) may also show it on screen when a display exists.
// Headless runs (RUZI_HEADLESS set, or no display) return at once.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

enum MessageBoxFlags : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_ABORTRETRYIGNORE = 0x2,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_RETRYCANCEL = 0x5,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
    MB_DEFBUTTON1 = 0x0,
    MB_DEFBUTTON2 = 0x100,
    MB_DEFBUTTON3 = 0x200,
    MB_SETFOREGROUND = 0x10000,
};

enum MessageBoxResult : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

// The buttons of a box's button set (flags & 0xF), left to right, with their results and
// labels; an unknown set shows OK.
struct MessageBoxButton {
    int result;
    const char* label;
};
std::vector<MessageBoxButton> message_box_buttons(unsigned flags);
// Index of the default button (MB_DEFBUTTON1..3; the first when the set has fewer).
std::size_t message_box_default(unsigned flags);

// A box's text broken into lines no wider than `room` as `width` measures a line: at its
// line breaks, between words, and a word wider than the room (a path) on lines of its own,
// broken after a folder's slash where one fits.
std::vector<std::string> wrap_box_text(std::string_view text, int room,
                                       const std::function<int(std::string_view)>& width);

// Screen backend: returns the button pressed. Installed by the window layer.
using MessageBoxBackend = int (*)(const std::string& caption, const std::string& text, unsigned flags);
void set_message_box_backend(MessageBoxBackend backend);

// True when boxes must not wait for a user (tests, CI, no display).
bool headless();

// Shows the box; headless, it only writes to stderr and returns the result of the
// default button.
int message_box(const std::string& caption, const std::string& text, unsigned flags);

} // namespace plat
