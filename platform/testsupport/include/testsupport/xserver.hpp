#pragma once
// A virtual X server (Xvfb) for one test, without a window manager unless a test starts
// one (WindowManager).
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

namespace testsupport {

// A rectangle of the screen.
struct ScreenRect {
    int x = 0, y = 0, width = 0, height = 0;
};

// Pixels grabbed from the screen: rows from the top, each 0x00RRGGBB.
struct ScreenImage {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// A cursor's image as the screen shows it: its size, hot spot and pixels (0xAARRGGBB, rows
// from the top).
struct CursorImage {
    int width = 0, height = 0, xhot = 0, yhot = 0;
    std::vector<std::uint32_t> pixels;
    bool operator==(const CursorImage&) const = default;
};

// Starts Xvfb with one screen of the given size (24 bits). Several tests may start one at
// the same moment, so each tries display numbers of its own (from its process id) and
// takes the first that Xvfb reports ready on. display() is empty when none started.
class XServer {
public:
    explicit XServer(int width = 1024, int height = 768);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    // ":N", or empty when the server did not start.
    const std::string& display() const { return m_display; }

    // The places of the top-level windows shown now, from the bottom of the stack up.
    std::vector<ScreenRect> shown_windows() const;
    // Their titles (the window name a program set, empty when none), in the same order.
    std::vector<std::string> shown_window_titles() const;
    // The shown windows whose titles start with `title`, top-level ones or ones a window
    // manager's frame holds, the largest first: each one's place on the screen, and the
    // place of what holds it there (its frame, or the window itself without one).
    struct Placed {
        ScreenRect window, frame;
    };
    std::vector<Placed> windows_titled(const std::string& title) const;
    // Asks the shown top-level window of that title to close, as a window manager's
    // close button does (WM_DELETE_WINDOW); false when no such window is shown.
    bool close_window(const std::string& title) const;
    // What the screen shows in `r`, read from the server; empty when `r` does not lie
    // on the screen or the server does not answer.
    ScreenImage grab(const ScreenRect& r) const;
    // The cursor the screen shows now at the pointer; empty when the server does not answer.
    CursorImage cursor() const;
    // The images of a cursor of the X cursor font ("X11/cursorfont.h": XC_watch, ...) as
    // the screen shows it at the pointer over a window of its own that covers the screen,
    // read for a while: each visible image once, in the order first seen. A cursor theme
    // draws some shapes animated (the watch turns, a frame every few milliseconds), and a
    // program's window shows whichever frame is due, so a look at it is compared with every
    // frame; empty when the server does not answer.
    std::vector<CursorImage> font_cursor(unsigned shape) const;

    // A person's input on this server, through xdotool (the X test extension): the
    // pointer moved to (x, y) and the left button clicked `count` times; keys pressed
    // together as xdotool names them ("Return", "ctrl+p", "alt+F4"); text typed character
    // by character (UTF-8; the accented letters é æ ø å ë ï ö ü and their capitals have keys
    // of their own from the start). False when xdotool failed.
    bool click(int x, int y, int count = 1) const;
    bool move(int x, int y) const; // the pointer alone
    bool key(const std::string& keys) const;
    // Keys pressed one after the other, `delay_ms` apart (a quick run of presses).
    bool key_run(const std::vector<std::string>& keys, int delay_ms) const;
    bool type(const std::string& utf8) const;

private:
    friend class ServerDeadline;
    bool xdotool(const std::vector<std::string>& args) const;
    void map_accented_letters() const;
    void start(int number);
    void stop();

    std::string m_screen;
    pid_t m_pid = -1;
    int m_pipe = -1;
    std::string m_display;
};

// The bells rung on the server (the X keyboard extension's bell notices: a program's
// XBell, whatever the desktop then sounds), counted from the object's making on.
class BellCounter {
public:
    explicit BellCounter(const XServer& server);
    ~BellCounter();
    BellCounter(const BellCounter&) = delete;
    BellCounter& operator=(const BellCounter&) = delete;
    // False when the server or its keyboard extension did not answer.
    bool listening() const { return m_display != nullptr; }
    // The bells rung until now.
    int rung();

private:
    void* m_display = nullptr; // the connection of its own (Display*)
    int m_eventBase = 0;
    int m_count = 0;
};

// The window manager a desktop has (openbox with its installed settings: a click focuses
// and raises the window under the pointer), on the server for one test; it ends with the
// object. running() is false when it did not start, did not take the screen within 10 s or
// did not frame a window mapped once it had (within 10 s more): a test's window is
// mapped only once the manager frames the windows mapped.
class WindowManager {
public:
    explicit WindowManager(const XServer& server);
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;
    bool running() const { return m_running; }

private:
    bool frames_a_window(const std::string& display) const;

    pid_t m_pid = -1;
    bool m_running = false;
};

// A bound on a step of a test that waits on the server inside a library, without a limit of
// its own (SDL waits for its window to be mapped): unless the object goes first, after
// `limit` it tells on stderr what did not come and ends the server, so that the wait fails
// (Xlib ends the program on the lost connection) instead of lasting.
class ServerDeadline {
public:
    ServerDeadline(const XServer& server, std::chrono::seconds limit, std::string what);
    ~ServerDeadline();
    ServerDeadline(const ServerDeadline&) = delete;
    ServerDeadline& operator=(const ServerDeadline&) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_over = false;
    std::thread m_watch;
};

} // namespace testsupport
