// Text printing on the screen surfaces and the key state with a Shift condition.
#include <cstdarg>

#include "plat/crt.hpp"
#include "plat/run_script.hpp"
#include "plat/text.hpp"
#include "quorsupport/debuglog.hpp"
#include "vezaroz/gfx.hpp"

namespace {

// The system colours of the text: yellow on blue (0x00BBGGRR).
constexpr std::uint32_t kTextColour = 0x00FFFF;
constexpr std::uint32_t kBackColour = 0xFF0000;

} // namespace

int print_text(int focus, int x, int y, const char* format, ...)
{
    // With focus 0 in windowed mode, x and y count from the client area, so its top left corner in
    // screen coordinates is added: a corner at (100, 50) turns (10, 20) into (110, 70).
    if (xvga_windowed() && focus == 0) {
        plat::Rect client;
        plat::get_client_rect(xvga_window, client);
        plat::Point corner{client.left, client.top};
        plat::client_to_screen(xvga_window, corner);
        x += corner.x;
        y += corner.y;
    }
    char line[401];
    va_list ap;
    va_start(ap, format);
    plat::vformat_bounded(line, sizeof line, format, ap);
    va_end(ap);
    if (focus < 0 || focus > 2)
        fatal_error(" %s(%d) : unidentified focus error.\n", __FILE__, __LINE__);
    plat::DDSurface* s = xvga_focus_surface(focus);
    if (!s)
        return 10001;
    restore_surface(s);
    plat::text_out(*s, x, y, line, kTextColour, kBackColour);
    return 0;
}

// The low byte of key_code is the virtual key and bit 0x100 asks for Shift, which must match
// exactly: 0x41 reports A only while Shift is up, 0x141 only while it is down. Returns -1 for a
// match, otherwise 0.
int get_key_state(int key_code)
{
    plat::run_script_key_poll();
    const bool shift = (plat::get_async_key_state(plat::VK_SHIFT) & 0x8000) != 0;
    const bool want_shift = (key_code & 0x100) != 0;
    if (want_shift != shift)
        return 0;
    return (plat::get_async_key_state(key_code & 0xFF) & 0x8000) ? -1 : 0;
}
