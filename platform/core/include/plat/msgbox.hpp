#pragma once
// Message boxes. The text always goes to stderr as "caption: text"; a backend (the
// window layer installs one over SDL) may also show it on screen when a display exists.
// Headless runs (RUZI_HEADLESS set, or no display) return at once.
#include <string>

namespace plat {

enum MessageBoxFlags : unsigned {
    MB_OK = 0x0,
    MB_YESNO = 0x4,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
    MB_SETFOREGROUND = 0x10000,
};

enum MessageBoxResult : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

// Screen backend: returns the button pressed. Installed by the window layer.
using MessageBoxBackend = int (*)(const std::string& caption, const std::string& text, unsigned flags);
void set_message_box_backend(MessageBoxBackend backend);

// True when boxes must not wait for a user (tests, CI, no display).
bool headless();

// Shows the box; headless, it only writes to stderr and returns IDOK (IDYES for a
// yes/no box).
int message_box(const std::string& caption, const std::string& text, unsigned flags);

} // namespace plat
