// The game window and a Windows-like message queue over SDL2.
//
// One thread, one queue: SDL events become window messages (close -> WM_CLOSE, focus ->
// WM_ACTIVATEAPP, keys -> WM_KEYDOWN/WM_KEYUP with Windows virtual-key codes, expose ->
// WM_PAINT). Messages are dispatched to the window's procedure; def_window_proc gives
// the default handling (WM_CLOSE destroys the window, which sends WM_DESTROY).
//
// The null backend (set_window_backend(WindowBackend::Null)) makes windows without SDL;
// tests inject events with the inject_* calls. Positions are the layer's own: a window
// created at (0, 0) maps its client area to the screen coordinates (0, 0) onward.
#pragma once

#include <cstdint>
#include <string>

struct SDL_Window;

namespace plat {

class Window;

// Messages.
enum : std::uint32_t {
    WM_NULL = 0x0000,
    WM_CREATE = 0x0001,
    WM_DESTROY = 0x0002,
    WM_MOVE = 0x0003,
    WM_SIZE = 0x0005,
    WM_ACTIVATE = 0x0006,
    WM_SETFOCUS = 0x0007,
    WM_KILLFOCUS = 0x0008,
    WM_PAINT = 0x000F,
    WM_CLOSE = 0x0010,
    WM_QUIT = 0x0012,
    WM_ERASEBKGND = 0x0014,
    WM_SHOWWINDOW = 0x0018,
    WM_ACTIVATEAPP = 0x001C,
    WM_SETCURSOR = 0x0020,
    WM_DRAWITEM = 0x002B,
    WM_KEYDOWN = 0x0100,
    WM_KEYUP = 0x0101,
    WM_CHAR = 0x0102,
    WM_SYSKEYDOWN = 0x0104,
    WM_SYSKEYUP = 0x0105,
    WM_TIMER = 0x0113,
    WM_MOUSEMOVE = 0x0200,
    WM_DEVICECHANGE = 0x0219,
};

// Virtual-key codes used by the game.
enum : int {
    VK_BACK = 0x08,
    VK_TAB = 0x09,
    VK_RETURN = 0x0D,
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_MENU = 0x12,
    VK_PAUSE = 0x13,
    VK_CAPITAL = 0x14,
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_PRIOR = 0x21,
    VK_NEXT = 0x22,
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_SNAPSHOT = 0x2C,
    VK_INSERT = 0x2D,
    VK_DELETE = 0x2E,
    VK_LWIN = 0x5B,
    VK_RWIN = 0x5C,
    VK_APPS = 0x5D,
    VK_NUMPAD0 = 0x60,
    VK_MULTIPLY = 0x6A,
    VK_ADD = 0x6B,
    VK_SUBTRACT = 0x6D,
    VK_DECIMAL = 0x6E,
    VK_DIVIDE = 0x6F,
    VK_F1 = 0x70,
    VK_F4 = 0x73,
    VK_F12 = 0x7B,
    VK_F13 = 0x7C,
    VK_F14 = 0x7D,
    VK_F15 = 0x7E,
    VK_NUMLOCK = 0x90,
    VK_SCROLL = 0x91,
    VK_LSHIFT = 0xA0,
    VK_RSHIFT = 0xA1,
    VK_LCONTROL = 0xA2,
    VK_RCONTROL = 0xA3,
    VK_LMENU = 0xA4,
    VK_RMENU = 0xA5,
    VK_OEM_1 = 0xBA,
    VK_OEM_PLUS = 0xBB,
    VK_OEM_COMMA = 0xBC,
    VK_OEM_MINUS = 0xBD,
    VK_OEM_PERIOD = 0xBE,
    VK_OEM_2 = 0xBF,
    VK_OEM_3 = 0xC0,
    VK_OEM_4 = 0xDB,
    VK_OEM_5 = 0xDC,
    VK_OEM_6 = 0xDD,
    VK_OEM_7 = 0xDE,
};

// Show commands.
enum : int { SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_SHOWMINIMIZED = 2, SW_SHOW = 5, SW_MINIMIZE = 6, SW_RESTORE = 9 };

// Window styles (only what decides the window's kind).
enum : std::uint32_t {
    WS_POPUP = 0x80000000u,
    WS_CAPTION = 0x00C00000u,
    WS_EX_WINDOWEDGE = 0x100,
    WS_EX_CLIENTEDGE = 0x200,
    WS_EX_APPWINDOW = 0x40000,
};

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
};
struct Point {
    int x = 0, y = 0;
};

using WndProc = std::intptr_t (*)(Window* w, std::uint32_t msg, std::uintptr_t wparam, std::intptr_t lparam);

struct Msg {
    Window* hwnd = nullptr;
    std::uint32_t message = 0;
    std::uintptr_t wparam = 0;
    std::intptr_t lparam = 0;
};

enum class WindowBackend { Sdl, Null };
// Which backend new windows use (default Sdl). The SDL backend fails to make a window
// when SDL's video cannot start.
void set_window_backend(WindowBackend b);
WindowBackend window_backend();

struct WindowParams {
    std::string class_name;
    std::string title;
    WndProc proc = nullptr;
    std::uint32_t style = WS_POPUP;
    std::uint32_t ex_style = 0;
    int x = 0, y = 0, width = 640, height = 480;
};

// CreateWindowEx: null on failure. The window is hidden until show_window.
Window* create_window(const WindowParams& p);
// Sends WM_DESTROY to the window's procedure and forgets the window.
bool destroy_window(Window* w);
bool is_window(const Window* w);
// ShowWindow: the first show of a window also posts WM_ACTIVATEAPP(1) (the application
// becomes active) and WM_SETCURSOR, and marks it for painting; SW_MINIMIZE/SW_SHOWMINIMIZED minimize it.
bool show_window(Window* w, int cmd);
bool update_window(Window* w);
// Places the window; the client area is the whole window here (no frame).
bool move_window(Window* w, int x, int y, int width, int height, bool repaint);
bool get_client_rect(const Window* w, Rect& r);
bool client_to_screen(const Window* w, Point& p);
bool is_minimized(const Window* w);
bool is_visible(const Window* w);
bool is_fullscreen(const Window* w);
// The SDL window behind it (null with the null backend or after destruction).
SDL_Window* sdl_window(const Window* w);
// The desktop size (GetSystemMetrics SM_CXSCREEN / SM_CYSCREEN): SDL's desktop mode,
// 640 x 480 with the null backend.
int screen_width();
int screen_height();

// The queue.
bool peek_message(Msg& m, bool remove);
// Posting to a window that was destroyed does nothing (null posts to the thread).
void post_message(Window* w, std::uint32_t msg, std::uintptr_t wparam, std::intptr_t lparam);
void post_quit_message(int code);
// A quit asked for from outside (SIGTERM, SIGINT): the signal handler only notes it
// (async-signal safe); the main loop turns it into WM_QUIT, and loops that wait for a key
// read it so that a waiting program still ends.
void note_quit_signal();
bool quit_signal_noted();
void clear_quit_signal();
std::intptr_t send_message(Window* w, std::uint32_t msg, std::uintptr_t wparam, std::intptr_t lparam);
// Adds WM_CHAR for printable key-downs; true when it did.
bool translate_message(const Msg& m);
std::intptr_t dispatch_message(const Msg& m);
std::intptr_t def_window_proc(Window* w, std::uint32_t msg, std::uintptr_t wparam, std::intptr_t lparam);
// Blocks until a message waits (the null backend returns at once).
void wait_message();
// Number of messages queued (SDL events pumped first).
int queued_messages();
// Empties the queue and the key state (tests).
void reset_message_queue();

// Painting: whether the window has a region to repaint, and BeginPaint/EndPaint, which
// validate it.
bool get_update_rect(Window* w, Rect* r, bool erase);
void begin_paint(Window* w);
void end_paint(Window* w);
void invalidate(Window* w);

// Cursor: set_cursor(false) hides it over the window (SetCursor(NULL)).
void set_cursor(bool visible);
bool cursor_visible();

// GetAsyncKeyState: bit 0x8000 while the key is down, and once for a press since the last
// check of that key that ended before this check (a press no check reads goes once the
// message queue has been emptied twice: a pass of the main loop later). VK_SHIFT,
// VK_CONTROL and VK_MENU report either side. SDL's events are pumped first once the clock
// has moved 8 ms since the last pump, or at the 64th check in a row on a clock that stands
// still.
std::int16_t get_async_key_state(int vk);
// The state as a flag, without pumping SDL's events first (the input layer reads every key
// once a frame, after the frame's pump).
bool key_down(int vk);
// The key's presses so far (its changes from up to down in SDL's events and inject_key; a
// held key's repeats are not presses; VK_SHIFT, VK_CONTROL and VK_MENU count both sides). A
// reader that keeps the count of its last read sees a press that ended before this read.
std::uint32_t key_press_count(int vk);
// Whether the application is active: set when a window first shows (with either
// backend), then by focus changes (and inject_activation); cleared when the last window
// goes. The input layer acquires devices only while it is set.
bool app_active();
// The virtual-key code of an SDL scancode (0 for a key without one).
int vk_from_scancode(int sdl_scancode);

// Test hooks: what SDL would report.
void inject_key(Window* w, int vk, bool down);
void inject_activation(Window* w, bool active);
void inject_close(Window* w);
// Sets a key's state without a message and without counting a press (the run script's key
// lines, which hold a key for as long as they say).
void set_key_state(int vk, bool down);
void inject_expose(Window* w);

// Installs the on-screen message box over SDL (plat::set_message_box_backend).
void install_sdl_message_box();

// The desktop's bell, the sign of a refused key, on the display the program's windows
// show on (X11's bell at the desktop's volume); nothing on a video driver without one.
void ring_bell();

// The display going away (its X server ended, the connection lost) ends the program as the
// fatal path does: "X connection to <display> lost: the display closed" on stderr, then the
// hook with that text, then fatal_exit(1) (no exit handler, no destructor of a static).
// Null: none.
void set_lost_display_hook(void (*hook)(const char* text));

} // namespace plat
