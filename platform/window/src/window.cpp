#include "plat/window.hpp"

#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

#include "plat/clock.hpp"
#include "plat/desktop_area.hpp"
#include "plat/msgbox.hpp"
#include "plat/process.hpp"
#include "plat/sdl_video.hpp"

namespace plat {

class Window {
public:
    WindowParams params;
    SDL_Window* sdl = nullptr;
    bool shown_once = false;
    bool visible = false;
    bool minimized = false;
    bool needs_paint = false;
    // Borderless over the desktop's usable area, as its plain form does not fit there.
    bool covering = false;
    SDL_Rect covered{}; // the usable area it covers
    // Its placements again over the area after a window manager moved it (see keep_covering),
    // and SDL's ticks at the last one.
    int placed_again = 0;
    std::uint32_t placed_again_ticks = 0;
    int x = 0, y = 0, w = 0, h = 0;
};

namespace {

WindowBackend g_backend = WindowBackend::Sdl;
// Never destroyed: what the program's exit handlers destroy (the display object the 2D layer
// keeps) still asks whether its window stands, also when the process ends by exit with its
// windows up (Xlib ends the program so when the server goes away).
std::vector<Window*>& g_windows = *new std::vector<Window*>;
std::deque<Msg> g_queue;
std::array<bool, 256> g_keys{};
// Each key's presses (its changes from up to down), and the presses get_async_key_state has
// not read yet: 0 none, 1 pressed since the queue was last emptied, 2 pressed before that.
std::array<std::uint32_t, 256> g_presses{};
std::array<std::uint8_t, 256> g_async_taps{};
bool g_cursor_visible = true;
bool g_sdl_video = false;
bool g_app_active = false;

// When SDL's events were last pumped (the clock in force), and the key checks since.
std::uint64_t g_last_pump_ms = 0;
int g_key_checks_since_pump = 0;

// A key check pumps SDL's events again once the clock has moved on by a keyboard's report
// interval (8 ms at 125 Hz), or after a run of checks on a clock that stands still (a loop
// waiting for a key under a manual clock): each pump polls SDL's devices with system calls,
// and a race frame checks dozens of keys.
constexpr std::uint64_t kKeyPumpIntervalMs = 8;
constexpr int kKeyChecksPerPump = 64;

// Xlib's handlers of a lost connection and of a server's error, and its display's name.
using XIoErrorHandler = int (*)(void* display);
using XErrorHandler = int (*)(void* display, void* event);
using SetXIoErrorHandler = XIoErrorHandler (*)(XIoErrorHandler);
using SetXErrorHandler = XErrorHandler (*)(XErrorHandler);
using XDisplayString = const char* (*)(void* display);
using XOpenDisplay = void* (*)(const char* name);
using XBell = int (*)(void* display, int percent);
using XFlush = int (*)(void* display);
struct Xlib {
    SetXIoErrorHandler set_io_error_handler = nullptr;
    SetXErrorHandler set_error_handler = nullptr;
    XDisplayString display_string = nullptr;
    XOpenDisplay open_display = nullptr;
    XBell bell = nullptr;
    XFlush flush = nullptr;
};

// The library SDL's X11 driver uses (already loaded when SDL links it; loaded here when SDL
// would load it).
const Xlib& xlib()
{
    static const Xlib x = [] {
        Xlib found;
        if (void* x11 = ::dlopen("libX11.so.6", RTLD_LAZY)) {
            found.set_io_error_handler = reinterpret_cast<SetXIoErrorHandler>(::dlsym(x11, "XSetIOErrorHandler"));
            found.set_error_handler = reinterpret_cast<SetXErrorHandler>(::dlsym(x11, "XSetErrorHandler"));
            found.display_string = reinterpret_cast<XDisplayString>(::dlsym(x11, "XDisplayString"));
            found.open_display = reinterpret_cast<XOpenDisplay>(::dlsym(x11, "XOpenDisplay"));
            found.bell = reinterpret_cast<XBell>(::dlsym(x11, "XBell"));
            found.flush = reinterpret_cast<XFlush>(::dlsym(x11, "XFlush"));
        }
        return found;
    }();
    return x;
}

void (*g_lost_display_hook)(const char* text) = nullptr;

// Xlib's handler of a lost connection to the server (the server ended, the display closed).
// Xlib's own calls exit, which ran the exit handlers and destructors of the program's
// statics while the program stood in the middle of a frame: objects were destroyed in an
// order the program never meant and used after their end. The program ends as its fatal
// path ends it instead: the text on stderr, the hook (the game logs it), the fatal exit (the
// log written out, no exit handler, no destructor). Xlib calls it on the thread whose call
// found the connection lost; it never returns (Xlib would end the process by exit then).
int end_on_lost_display(void* display)
{
    const char* name = display && xlib().display_string ? xlib().display_string(display) : std::getenv("DISPLAY");
    char text[200];
    std::snprintf(text, sizeof text, "X connection to %s lost: the display closed", name ? name : "");
    std::fprintf(stderr, "%s\n", text);
    if (g_lost_display_hook)
        g_lost_display_hook(text);
    fatal_exit(1);
}

// A request written to the display's connection after the server closed its end raises
// SIGPIPE, whose default action ended the program on the spot, without the text or its log:
// Xlib looks at the connection before each write, but the server can close it between the
// look and the write. Where the program leaves SIGPIPE at its default, it is caught by a
// handler that does nothing: the write fails as a broken pipe, and Xlib hands the lost
// connection to end_on_lost_display. A caught signal (unlike an ignored one) takes its
// default action again in a program started by exec.
void take_broken_pipe(int)
{
}

void catch_broken_pipes()
{
    struct sigaction current {};
    if (::sigaction(SIGPIPE, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) != 0 ||
        current.sa_handler != SIG_DFL)
        return;
    struct sigaction action {};
    action.sa_handler = take_broken_pipe;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGPIPE, &action, nullptr);
}

bool start_sdl_video()
{
    if (g_sdl_video)
        return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    g_sdl_video = true;
    // Set once SDL's X11 driver holds its connection (after any handler SDL sets of its own).
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::strcmp(driver, "x11") == 0 && xlib().set_io_error_handler) {
        xlib().set_io_error_handler(end_on_lost_display);
        catch_broken_pipes();
    }
    return true;
}

Window* window_of_sdl_id(std::uint32_t id)
{
    for (Window* w : g_windows)
        if (w->sdl && SDL_GetWindowID(w->sdl) == id)
            return w;
    return nullptr;
}

std::intptr_t key_lparam(int vk, bool down)
{
    const int scan = vk & 0xFF;
    std::uint32_t l = 1u | (static_cast<std::uint32_t>(scan) << 16);
    if (!down)
        l |= 0xC0000000u;
    return static_cast<std::intptr_t>(l);
}

void set_key(int vk, bool down)
{
    if (vk > 0 && vk < 256)
        g_keys[static_cast<std::size_t>(vk)] = down;
}

void key_event(Window* w, int vk, bool down)
{
    if (vk <= 0)
        return;
    // A press is counted once, not again for the repeats a held key sends.
    if (down && vk < 256 && !g_keys[static_cast<std::size_t>(vk)]) {
        ++g_presses[static_cast<std::size_t>(vk)];
        g_async_taps[static_cast<std::size_t>(vk)] = 1;
    }
    set_key(vk, down);
    int generic = 0;
    if (vk == VK_LSHIFT || vk == VK_RSHIFT)
        generic = VK_SHIFT;
    else if (vk == VK_LCONTROL || vk == VK_RCONTROL)
        generic = VK_CONTROL;
    else if (vk == VK_LMENU || vk == VK_RMENU)
        generic = VK_MENU;
    const int sent = generic ? generic : vk;
    g_queue.push_back({w, down ? WM_KEYDOWN : WM_KEYUP, static_cast<std::uintptr_t>(sent), key_lparam(sent, down)});
}

void keep_covering(Window* w);

// Moves SDL's waiting events into the queue.
void pump_sdl()
{
    if (!g_sdl_video)
        return;
    g_last_pump_ms = clock().now_ms();
    g_key_checks_since_pump = 0;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_WINDOWEVENT: {
            Window* w = window_of_sdl_id(e.window.windowID);
            if (!w)
                break;
            switch (e.window.event) {
            case SDL_WINDOWEVENT_CLOSE:
                g_queue.push_back({w, WM_CLOSE, 0, 0});
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                g_app_active = true;
                g_queue.push_back({w, WM_ACTIVATEAPP, 1, 0});
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                g_app_active = false;
                g_queue.push_back({w, WM_ACTIVATEAPP, 0, 0});
                break;
            case SDL_WINDOWEVENT_EXPOSED:
                w->needs_paint = true;
                g_queue.push_back({w, WM_PAINT, 0, 0});
                break;
            case SDL_WINDOWEVENT_ENTER:
                g_queue.push_back({w, WM_SETCURSOR, 0, 0});
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
                w->minimized = true;
                break;
            case SDL_WINDOWEVENT_RESTORED:
                w->minimized = false;
                break;
            default:
                break;
            }
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            Window* w = window_of_sdl_id(e.key.windowID);
            key_event(w, vk_from_scancode(e.key.keysym.scancode), e.type == SDL_KEYDOWN);
            break;
        }
        case SDL_QUIT:
            // Each window already got its own close event.
            break;
        default:
            break;
        }
    }
    for (Window* w : g_windows)
        keep_covering(w);
}

void pump_sdl_for_key_check()
{
    if (!g_sdl_video)
        return;
    const std::uint64_t now = clock().now_ms();
    if (now < g_last_pump_ms || now - g_last_pump_ms >= kKeyPumpIntervalMs ||
        ++g_key_checks_since_pump >= kKeyChecksPerPump)
        pump_sdl();
}

// On X11, SDL shows a box from a child process it forks, which waits for the button and ends
// by _exit. The child is a copy of the program: it must end with it and never run its exit
// handlers. Left alone it outlived the program ended by a request to quit (the box stayed on
// the screen), took the program's own handlers of that request, and when the server went
// away Xlib's handler of a lost connection called exit, which ran the program's exit
// handlers and destructors in the child, on objects half torn down by the fatal path.
// While a box shows, the child of a fork by the thread that shows it is set up here: it is
// killed when the program ends, ends by the default action of a request to quit, and a lost
// connection or an error of the server ends it by _exit, as SDL ends it after the box.
std::atomic<bool> g_box_shows{false};
pthread_t g_box_thread{};
pid_t g_box_program = 0;

int end_box_child_on_lost_server(void*)
{
    ::_exit(1);
}

int end_box_child_on_server_error(void*, void*)
{
    ::_exit(1);
}

// In the child of every fork (pthread_atfork): only async-signal-safe calls.
void set_up_box_child()
{
    if (!g_box_shows.load() || !pthread_equal(pthread_self(), g_box_thread))
        return;
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != g_box_program)
        ::_exit(1); // the program ended before the line above
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT})
        ::sigaction(signal, &default_action, nullptr);
    if (xlib().set_io_error_handler)
        xlib().set_io_error_handler(end_box_child_on_lost_server);
    if (xlib().set_error_handler)
        xlib().set_error_handler(end_box_child_on_server_error);
}

// Readies set_up_box_child for the box about to show; false when a box already shows (a box
// asked for by another thread meanwhile is shown without it).
bool prepare_box_child()
{
    static const bool ready = [] {
        xlib(); // looked up here, before the fork
        return ::pthread_atfork(nullptr, nullptr, set_up_box_child) == 0;
    }();
    if (!ready || g_box_shows.load())
        return false;
    g_box_thread = pthread_self();
    g_box_program = ::getpid();
    g_box_shows.store(true);
    return true;
}

// SDL's box on X11 is as wide as its longest line: a fatal text with its source's path ran
// to 1010 pixels and off the screen. The text is wrapped to the desktop's usable width
// less the box's margins and the window manager's frame, measured at 10 pixels a
// character (the box's font averages some 7, its widest letters 11).
std::string wrapped_for_box(const std::string& text)
{
    constexpr int kPixelsPerCharacter = 10;
    constexpr int kMargins = 60;
    const SDL_Rect area = usable_area(0);
    if (area.w <= 0)
        return text;
    const int room = std::max(20 * kPixelsPerCharacter, area.w - kMargins);
    std::string out;
    for (const std::string& line : wrap_box_text(
             text, room, [](std::string_view l) { return static_cast<int>(l.size()) * kPixelsPerCharacter; })) {
        if (!out.empty())
            out += '\n';
        out += line;
    }
    return out;
}

int sdl_message_box(const std::string& caption, const std::string& text, unsigned flags)
{
    // Over the program's window where one shows; a minimized one (the fatal path minimizes
    // the game's) gives the box no place: SDL centred it over the small window's place
    // (a box of 436 pixels at x 262 on a desktop 640 wide), so it is centred on the screen.
    SDL_Window* parent = nullptr;
    for (Window* w : g_windows)
        if (w->sdl && w->visible && !w->minimized)
            parent = w->sdl;
    const auto set = message_box_buttons(flags);
    const std::size_t def = message_box_default(flags);
    // Escape picks cancel, else no, else the only button.
    std::size_t escape = set.size() - 1;
    for (std::size_t i = 0; i < set.size(); ++i)
        if (set[i].result == IDCANCEL)
            escape = i;
    SDL_MessageBoxButtonData buttons[3];
    const int count = static_cast<int>(set.size());
    for (std::size_t i = 0; i < set.size(); ++i) {
        std::uint32_t f = 0;
        if (i == def)
            f |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (i == escape)
            f |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        buttons[i] = {f, set[i].result, set[i].label};
    }
    std::uint32_t kind = SDL_MESSAGEBOX_INFORMATION;
    if ((flags & 0xF0) == MB_ICONERROR)
        kind = SDL_MESSAGEBOX_ERROR;
    else if ((flags & 0xF0) == MB_ICONWARNING)
        kind = SDL_MESSAGEBOX_WARNING;
    const std::string shown_text = wrapped_for_box(text);
    const SDL_MessageBoxData data{kind, parent, caption.c_str(), shown_text.c_str(), count, buttons, nullptr};
    int pressed = 0;
    const bool child_set_up = prepare_box_child();
    const int shown = SDL_ShowMessageBox(&data, &pressed);
    if (child_set_up)
        g_box_shows.store(false);
    if (shown != 0 || pressed < 0)
        return set[escape].result;
    return pressed;
}

// A shown window with a frame whose plain form (its client area as large as the mode it
// shows, the window manager's frame round it) does not fit the desktop's usable area (a
// mode as large as the desktop or larger) would leave its bottom and right, and the
// picture there, off the screen: it is made borderless over the usable area instead, and
// what it shows is scaled into it (the presenter's logical size). Its client area stays the
// mode's.
void keep_on_desktop(Window* w)
{
    if (!w->sdl || (w->params.style & WS_POPUP) != 0 || w->covering || shown_window_fits(w->sdl, w->w, w->h))
        return;
    const SDL_Rect area = usable_area(SDL_GetWindowDisplayIndex(w->sdl));
    cover_area(w->sdl, area);
    // A window manager that took the frame away after placing the window keeps the place
    // its frame gave the window (the client 20 rows lower): it is placed once more, and again
    // by keep_covering wherever the manager, answering later, leaves it.
    SDL_PumpEvents();
    SDL_SetWindowPosition(w->sdl, area.x, area.y);
    w->covering = true;
    w->covered = area;
    w->placed_again = 0;
    w->placed_again_ticks = SDL_GetTicks();
}

// A window manager answers a window's changes in its own time: on a busy machine it takes the
// frame away after the window was placed, and the window, borderless now, stays where the
// frame's place put it (its bottom rows below the screen). Each pump puts a covering window
// that has moved off its area back on it; a manager that keeps moving it is answered a
// limited number of times, a quarter second apart, so the two never fight for good.
void keep_covering(Window* w)
{
    constexpr int kMostPlacements = 20;
    constexpr std::uint32_t kGapMs = 250;
    if (!w->sdl || !w->covering || w->minimized || w->placed_again >= kMostPlacements)
        return;
    const std::uint32_t now = SDL_GetTicks();
    if (now - w->placed_again_ticks < kGapMs)
        return;
    int x = 0, y = 0;
    SDL_GetWindowPosition(w->sdl, &x, &y);
    if (x == w->covered.x && y == w->covered.y)
        return;
    ++w->placed_again;
    w->placed_again_ticks = now;
    SDL_SetWindowPosition(w->sdl, w->covered.x, w->covered.y);
}

} // namespace

void set_window_backend(WindowBackend b)
{
    g_backend = b;
}

WindowBackend window_backend()
{
    return g_backend;
}

Window* create_window(const WindowParams& p)
{
    auto* w = new Window;
    w->params = p;
    w->x = p.x;
    w->y = p.y;
    w->w = p.width;
    w->h = p.height;
    if (g_backend == WindowBackend::Sdl) {
        if (!start_sdl_video()) {
            delete w;
            return nullptr;
        }
        std::uint32_t flags = SDL_WINDOW_HIDDEN;
        if ((p.style & WS_POPUP) != 0)
            flags |= SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS;
        w->sdl = SDL_CreateWindow(p.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, std::max(1, p.width),
                                  std::max(1, p.height), flags);
        if (!w->sdl) {
            delete w;
            return nullptr;
        }
        install_sdl_message_box();
    }
    g_windows.push_back(w);
    return w;
}

bool is_window(const Window* w)
{
    return w && std::find(g_windows.begin(), g_windows.end(), w) != g_windows.end();
}

bool destroy_window(Window* w)
{
    if (!is_window(w))
        return false;
    send_message(w, WM_DESTROY, 0, 0);
    g_windows.erase(std::find(g_windows.begin(), g_windows.end(), w));
    if (g_windows.empty())
        g_app_active = false;
    if (w->sdl) {
        plat::destroy_sdl_window(w->sdl);
        // The video subsystem goes with the last window (and starts again with the next).
        const bool any = std::any_of(g_windows.begin(), g_windows.end(), [](const Window* o) { return o->sdl; });
        if (!any && g_sdl_video) {
            plat::quit_sdl_video();
            g_sdl_video = false;
        }
    }
    // Messages still queued for it go with it (a WM_QUIT has no window and stays).
    g_queue.erase(std::remove_if(g_queue.begin(), g_queue.end(), [w](const Msg& m) { return m.hwnd == w; }),
                  g_queue.end());
    delete w;
    return true;
}

bool show_window(Window* w, int cmd)
{
    if (!is_window(w))
        return false;
    const bool was_visible = w->visible;
    if (cmd == SW_HIDE) {
        w->visible = false;
        if (w->sdl)
            SDL_HideWindow(w->sdl);
        return was_visible;
    }
    w->visible = true;
    if (cmd == SW_MINIMIZE || cmd == SW_SHOWMINIMIZED) {
        w->minimized = true;
        if (w->sdl) {
            SDL_ShowWindow(w->sdl);
            SDL_MinimizeWindow(w->sdl);
        }
    } else {
        w->minimized = false;
        if (w->sdl) {
            SDL_ShowWindow(w->sdl);
            if (cmd == SW_RESTORE)
                SDL_RestoreWindow(w->sdl);
            SDL_RaiseWindow(w->sdl);
            keep_on_desktop(w);
        }
    }
    if (!w->shown_once) {
        w->shown_once = true;
        // As Windows does: the application becomes active when its first window shows.
        g_app_active = true;
        g_queue.push_back({w, WM_ACTIVATEAPP, 1, 0});
        // The cursor is asked for as soon as the window lies under it.
        g_queue.push_back({w, WM_SETCURSOR, 0, 0});
        w->needs_paint = true;
    }
    return was_visible;
}

bool update_window(Window* w)
{
    if (!is_window(w))
        return false;
    if (w->needs_paint)
        send_message(w, WM_PAINT, 0, 0);
    return true;
}

bool move_window(Window* w, int x, int y, int width, int height, bool repaint)
{
    if (!is_window(w))
        return false;
    w->x = x;
    w->y = y;
    w->w = width;
    w->h = height;
    if (w->sdl && !w->covering &&
        (SDL_GetWindowFlags(w->sdl) & SDL_WINDOW_FULLSCREEN_DESKTOP) != SDL_WINDOW_FULLSCREEN_DESKTOP) {
        SDL_SetWindowSize(w->sdl, std::max(1, width), std::max(1, height));
        if (w->visible && !w->minimized)
            keep_on_desktop(w);
    }
    if (repaint)
        w->needs_paint = true;
    return true;
}

bool get_client_rect(const Window* w, Rect& r)
{
    if (!is_window(w))
        return false;
    r = {0, 0, w->w, w->h};
    return true;
}

bool client_to_screen(const Window* w, Point& p)
{
    if (!is_window(w))
        return false;
    p.x += w->x;
    p.y += w->y;
    return true;
}

bool is_minimized(const Window* w)
{
    return is_window(w) && w->minimized;
}

bool is_visible(const Window* w)
{
    return is_window(w) && w->visible;
}

bool is_fullscreen(const Window* w)
{
    return is_window(w) && (w->params.style & WS_POPUP) != 0;
}

SDL_Window* sdl_window(const Window* w)
{
    return is_window(w) ? w->sdl : nullptr;
}

int screen_width()
{
    SDL_DisplayMode m;
    if (g_backend == WindowBackend::Sdl && start_sdl_video() && SDL_GetDesktopDisplayMode(0, &m) == 0)
        return m.w;
    return 640;
}

int screen_height()
{
    SDL_DisplayMode m;
    if (g_backend == WindowBackend::Sdl && start_sdl_video() && SDL_GetDesktopDisplayMode(0, &m) == 0)
        return m.h;
    return 480;
}

bool peek_message(Msg& m, bool remove)
{
    pump_sdl();
    if (g_queue.empty()) {
        // The queue emptied (the main loop's pump ends its pass): presses no key check read
        // since the pass before age and then go.
        for (std::uint8_t& t : g_async_taps)
            t = t == 1 ? 2 : 0;
        return false;
    }
    m = g_queue.front();
    if (remove)
        g_queue.pop_front();
    return true;
}

void post_message(Window* w, std::uint32_t msg, std::uintptr_t wparam, std::intptr_t lparam)
{
    // As PostMessage: a window that no longer exists gets nothing (its pointer may even
    // stand for a newer window by then); a null window posts to the thread.
    if (w && !is_window(w))
        return;
    g_queue.push_back({w, msg, wparam, lparam});
}

namespace {
volatile std::sig_atomic_t g_quit_signal = 0;
} // namespace

void note_quit_signal()
{
    g_quit_signal = 1;
}

bool quit_signal_noted()
{
    return g_quit_signal != 0;
}

void clear_quit_signal()
{
    g_quit_signal = 0;
}

void post_quit_message(int code)
{
    g_queue.push_back({nullptr, WM_QUIT, static_cast<std::uintptr_t>(code), 0});
}

std::intptr_t send_message(Window* w, std::uint32_t msg, std::uintptr_t wparam, std::intptr_t lparam)
{
    if (!is_window(w))
        return 0;
    if (w->params.proc)
        return w->params.proc(w, msg, wparam, lparam);
    return def_window_proc(w, msg, wparam, lparam);
}

bool translate_message(const Msg& m)
{
    if (m.message != WM_KEYDOWN)
        return false;
    const auto vk = static_cast<int>(m.wparam);
    int ch = 0;
    if ((vk >= '0' && vk <= '9') || vk == VK_SPACE || vk == VK_RETURN || vk == VK_BACK || vk == VK_ESCAPE)
        ch = vk;
    else if (vk >= 'A' && vk <= 'Z')
        ch = (get_async_key_state(VK_SHIFT) & 0x8000) ? vk : vk + ('a' - 'A');
    if (!ch)
        return false;
    g_queue.push_front({m.hwnd, WM_CHAR, static_cast<std::uintptr_t>(ch), m.lparam});
    return true;
}

std::intptr_t dispatch_message(const Msg& m)
{
    if (!m.hwnd)
        return 0;
    return send_message(m.hwnd, m.message, m.wparam, m.lparam);
}

std::intptr_t def_window_proc(Window* w, std::uint32_t msg, std::uintptr_t, std::intptr_t)
{
    switch (msg) {
    case WM_CLOSE:
        destroy_window(w);
        return 0;
    case WM_PAINT:
        if (is_window(w))
            w->needs_paint = false;
        return 0;
    case WM_ERASEBKGND:
        return 1;
    default:
        return 0;
    }
}

void wait_message()
{
    pump_sdl();
    if (!g_queue.empty() || !g_sdl_video)
        return;
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, 100) == 1)
        SDL_PushEvent(&e);
    pump_sdl();
}

int queued_messages()
{
    pump_sdl();
    return static_cast<int>(g_queue.size());
}

void reset_message_queue()
{
    pump_sdl();
    g_queue.clear();
    g_keys.fill(false);
    g_async_taps.fill(0);
}

bool get_update_rect(Window* w, Rect* r, bool)
{
    if (!is_window(w) || !w->needs_paint)
        return false;
    if (r)
        *r = {0, 0, w->w, w->h};
    return true;
}

void begin_paint(Window* w)
{
    if (is_window(w))
        w->needs_paint = false;
}

void end_paint(Window*)
{
}

void invalidate(Window* w)
{
    if (is_window(w))
        w->needs_paint = true;
}

void set_cursor(bool visible)
{
    g_cursor_visible = visible;
    if (g_sdl_video)
        SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

bool cursor_visible()
{
    return g_cursor_visible;
}

std::int16_t get_async_key_state(int vk)
{
    pump_sdl_for_key_check();
    // A press since the last check of the key counts as down once, also when the key went
    // up again before this check (a quick tap, or any tap during a slow frame).
    bool tapped = false;
    const auto take = [&tapped](int k) {
        if (k > 0 && k < 256 && g_async_taps[static_cast<std::size_t>(k)] != 0) {
            tapped = true;
            g_async_taps[static_cast<std::size_t>(k)] = 0;
        }
    };
    take(vk);
    if (vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU) {
        const int left = vk == VK_SHIFT ? VK_LSHIFT : (vk == VK_CONTROL ? VK_LCONTROL : VK_LMENU);
        take(left);
        take(left + 1); // the right-hand key
    }
    return key_down(vk) || tapped ? static_cast<std::int16_t>(0x8000) : 0;
}

bool app_active()
{
    return g_app_active;
}

std::uint32_t key_press_count(int vk)
{
    const auto count = [](int k) { return k > 0 && k < 256 ? g_presses[static_cast<std::size_t>(k)] : 0u; };
    if (vk == VK_SHIFT)
        return count(VK_LSHIFT) + count(VK_RSHIFT) + count(VK_SHIFT);
    if (vk == VK_CONTROL)
        return count(VK_LCONTROL) + count(VK_RCONTROL) + count(VK_CONTROL);
    if (vk == VK_MENU)
        return count(VK_LMENU) + count(VK_RMENU) + count(VK_MENU);
    return count(vk);
}

bool key_down(int vk)
{
    bool down = false;
    if (vk == VK_SHIFT)
        down = g_keys[VK_LSHIFT] || g_keys[VK_RSHIFT] || g_keys[VK_SHIFT];
    else if (vk == VK_CONTROL)
        down = g_keys[VK_LCONTROL] || g_keys[VK_RCONTROL] || g_keys[VK_CONTROL];
    else if (vk == VK_MENU)
        down = g_keys[VK_LMENU] || g_keys[VK_RMENU] || g_keys[VK_MENU];
    else if (vk > 0 && vk < 256)
        down = g_keys[static_cast<std::size_t>(vk)];
    return down;
}

int vk_from_scancode(int sc)
{
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
        return 'A' + (sc - SDL_SCANCODE_A);
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
        return '1' + (sc - SDL_SCANCODE_1);
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
        return VK_F1 + (sc - SDL_SCANCODE_F1);
    if (sc >= SDL_SCANCODE_F13 && sc <= SDL_SCANCODE_F15)
        return VK_F13 + (sc - SDL_SCANCODE_F13);
    if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9)
        return VK_NUMPAD0 + 1 + (sc - SDL_SCANCODE_KP_1);
    switch (sc) {
    case SDL_SCANCODE_0:
        return '0';
    case SDL_SCANCODE_KP_0:
        return VK_NUMPAD0;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
        return VK_RETURN;
    case SDL_SCANCODE_ESCAPE:
        return VK_ESCAPE;
    case SDL_SCANCODE_BACKSPACE:
        return VK_BACK;
    case SDL_SCANCODE_TAB:
        return VK_TAB;
    case SDL_SCANCODE_SPACE:
        return VK_SPACE;
    case SDL_SCANCODE_MINUS:
        return VK_OEM_MINUS;
    case SDL_SCANCODE_EQUALS:
        return VK_OEM_PLUS;
    case SDL_SCANCODE_LEFTBRACKET:
        return VK_OEM_4;
    case SDL_SCANCODE_RIGHTBRACKET:
        return VK_OEM_6;
    case SDL_SCANCODE_BACKSLASH:
        return VK_OEM_5;
    case SDL_SCANCODE_SEMICOLON:
        return VK_OEM_1;
    case SDL_SCANCODE_APOSTROPHE:
        return VK_OEM_7;
    case SDL_SCANCODE_GRAVE:
        return VK_OEM_3;
    case SDL_SCANCODE_COMMA:
        return VK_OEM_COMMA;
    case SDL_SCANCODE_PERIOD:
        return VK_OEM_PERIOD;
    case SDL_SCANCODE_SLASH:
        return VK_OEM_2;
    case SDL_SCANCODE_CAPSLOCK:
        return VK_CAPITAL;
    case SDL_SCANCODE_PRINTSCREEN:
        return VK_SNAPSHOT;
    case SDL_SCANCODE_SCROLLLOCK:
        return VK_SCROLL;
    case SDL_SCANCODE_PAUSE:
        return VK_PAUSE;
    case SDL_SCANCODE_INSERT:
        return VK_INSERT;
    case SDL_SCANCODE_HOME:
        return VK_HOME;
    case SDL_SCANCODE_PAGEUP:
        return VK_PRIOR;
    case SDL_SCANCODE_DELETE:
        return VK_DELETE;
    case SDL_SCANCODE_END:
        return VK_END;
    case SDL_SCANCODE_PAGEDOWN:
        return VK_NEXT;
    case SDL_SCANCODE_RIGHT:
        return VK_RIGHT;
    case SDL_SCANCODE_LEFT:
        return VK_LEFT;
    case SDL_SCANCODE_DOWN:
        return VK_DOWN;
    case SDL_SCANCODE_UP:
        return VK_UP;
    case SDL_SCANCODE_NUMLOCKCLEAR:
        return VK_NUMLOCK;
    case SDL_SCANCODE_KP_DIVIDE:
        return VK_DIVIDE;
    case SDL_SCANCODE_KP_MULTIPLY:
        return VK_MULTIPLY;
    case SDL_SCANCODE_KP_MINUS:
        return VK_SUBTRACT;
    case SDL_SCANCODE_KP_PLUS:
        return VK_ADD;
    case SDL_SCANCODE_KP_PERIOD:
        return VK_DECIMAL;
    case SDL_SCANCODE_LCTRL:
        return VK_LCONTROL;
    case SDL_SCANCODE_RCTRL:
        return VK_RCONTROL;
    case SDL_SCANCODE_LSHIFT:
        return VK_LSHIFT;
    case SDL_SCANCODE_RSHIFT:
        return VK_RSHIFT;
    case SDL_SCANCODE_LALT:
        return VK_LMENU;
    case SDL_SCANCODE_RALT:
        return VK_RMENU;
    case SDL_SCANCODE_LGUI:
        return VK_LWIN;
    case SDL_SCANCODE_RGUI:
        return VK_RWIN;
    case SDL_SCANCODE_APPLICATION:
        return VK_APPS;
    default:
        return 0;
    }
}

void inject_key(Window* w, int vk, bool down)
{
    key_event(w, vk, down);
}

void inject_activation(Window* w, bool active)
{
    g_app_active = active;
    g_queue.push_back({w, WM_ACTIVATEAPP, active ? 1u : 0u, 0});
}

void set_key_state(int vk, bool down)
{
    set_key(vk, down);
}

void inject_close(Window* w)
{
    g_queue.push_back({w, WM_CLOSE, 0, 0});
}

void inject_expose(Window* w)
{
    if (is_window(w))
        w->needs_paint = true;
    g_queue.push_back({w, WM_PAINT, 0, 0});
}

void install_sdl_message_box()
{
    set_message_box_backend(&sdl_message_box);
}

void ring_bell()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0 || !xlib().open_display || !xlib().bell || !xlib().flush)
        return;
    // A connection of its own to the display SDL's driver opened (kept for the run).
    static void* const display = xlib().open_display(nullptr);
    if (!display)
        return;
    xlib().bell(display, 0);
    xlib().flush(display);
}

void set_lost_display_hook(void (*hook)(const char* text))
{
    g_lost_display_hook = hook;
}

} // namespace plat
