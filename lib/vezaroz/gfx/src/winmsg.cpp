// The window procedure and the three message pumps.
#include "plat/process.hpp"
#include "quorsupport/debuglog.hpp"
#include "vezaroz/gfx.hpp"

int xvga_app_active = 0;

// Messages answered here without the default procedure are those whose default handling would
// disturb the window's picture or cursor, plus the activation notices.
std::intptr_t xvga_window_proc(plat::Window* w, std::uint32_t msg, std::uintptr_t wparam, std::intptr_t lparam)
{
    switch (msg) {
    case plat::WM_DESTROY:
        write_debug_log(" %s(%d) : DESTROY MESSAGE\n", __FILE__, __LINE__);
        // Posting the quit message is what later makes handle_win_messages return 1.
        plat::post_quit_message(0);
        return plat::def_window_proc(w, msg, wparam, lparam);
    case plat::WM_ACTIVATE:
        return 0;
    case plat::WM_PAINT:
        if (plat::get_update_rect(w, nullptr, false)) {
            // The empty begin and end pair validates the update region; without it Windows would
            // keep sending WM_PAINT.
            plat::begin_paint(w);
            plat::end_paint(w);
        }
        return 0;
    case plat::WM_QUIT:
        write_debug_log(" %s(%d) : QUIT MESSAGE\n", __FILE__, __LINE__);
        return plat::def_window_proc(w, msg, wparam, lparam);
    case plat::WM_ERASEBKGND:
        // A nonzero answer claims the background is already erased.
        return 1;
    case plat::WM_ACTIVATEAPP:
        xvga_app_active = static_cast<int>(wparam & 0xFFFF);
        return 0;
    case plat::WM_SETCURSOR:
        plat::set_cursor(false);
        return 1;
    default:
        return plat::def_window_proc(w, msg, wparam, lparam);
    }
}

// Runs until the queue is empty and returns 0, or stops at WM_QUIT with 1, leaving the shutdown to
// the caller.
int handle_win_messages()
{
    plat::Msg m;
    while (plat::peek_message(m, true)) {
        if (m.message == plat::WM_QUIT)
            return 1;
        plat::translate_message(m);
        plat::dispatch_message(m);
    }
    return 0;
}

int flush_win_messages()
{
    return handle_win_messages();
}

// Handles at most one message per call and ends the process itself on WM_QUIT.
int drain_win_messages()
{
    plat::Msg m;
    if (plat::peek_message(m, true)) {
        if (m.message == plat::WM_QUIT)
            plat::quit(0);
        plat::translate_message(m);
        plat::dispatch_message(m);
    }
    return 0;
}
