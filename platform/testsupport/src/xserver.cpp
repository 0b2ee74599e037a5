#include "testsupport/xserver.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <thread>

// Last: Xlib's headers define short macro names.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>

namespace testsupport {
namespace {

// The server's local socket takes a connection (tried for up to 5 s).
bool accepts_connections(int number)
{
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "/tmp/.X11-unix/X%d", number);
    for (int i = 0; i < 250; ++i) {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        const bool ok = connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
        close(fd);
        if (ok)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// This process's environment with DISPLAY naming the server, for a child on it.
std::vector<std::string> environment_on(const std::string& display)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "DISPLAY=", 8) != 0)
            env.emplace_back(*e);
    env.push_back("DISPLAY=" + display);
    return env;
}

} // namespace

XServer::XServer(int width, int height) : m_screen(std::to_string(width) + "x" + std::to_string(height) + "x24")
{
    for (int attempt = 0; attempt < 20 && m_display.empty(); ++attempt)
        start(200 + (getpid() * 7 + attempt) % 700);
    if (!m_display.empty())
        map_accented_letters();
}

XServer::~XServer()
{
    stop();
}

void XServer::start(int number)
{
    int fds[2];
    if (pipe(fds) != 0)
        return;
    m_pid = fork();
    if (m_pid == 0) {
        close(fds[0]);
        const std::string display = ":" + std::to_string(number);
        const std::string fd = std::to_string(fds[1]);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        // -noreset: without it the server resets when its last client goes, and a
        // client connecting during the reset is refused.
        execlp("Xvfb", "Xvfb", display.c_str(), "-displayfd", fd.c_str(), "-noreset", "-nolisten", "tcp", "-screen",
               "0", m_screen.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    char buf[16] = {};
    const ssize_t n = read(fds[0], buf, sizeof buf - 1);
    // The read end stays open while the server runs: it may write its number again, and
    // a closed pipe would end it.
    m_pipe = fds[0];
    if (n > 0 && std::atoi(buf) == number && accepts_connections(number))
        m_display = ":" + std::to_string(number);
    else
        stop(); // the number was taken: this server gave up
}

void XServer::map_accented_letters() const
{
    // Keys of their own for the accented letters of Dutch and Danish names, small and
    // capital on the two levels of one key: a program reads the keyboard once, so text
    // typed later never changes the map under it (xdotool would, for a letter it lacks).
    static const unsigned long letters[][2] = {{0xe9, 0xc9}, {0xe6, 0xc6}, {0xf8, 0xd8}, {0xe5, 0xc5},
                                               {0xeb, 0xcb}, {0xef, 0xcf}, {0xf6, 0xd6}, {0xfc, 0xdc}};
    Display* d = XOpenDisplay(m_display.c_str());
    if (!d)
        return;
    int low = 0, high = 0, per = 0;
    XDisplayKeycodes(d, &low, &high);
    KeySym* map = XGetKeyboardMapping(d, static_cast<KeyCode>(low), high - low + 1, &per);
    std::size_t next = 0;
    for (int code = high; code >= low && next < std::size(letters) && map; --code) {
        bool empty = true;
        for (int k = 0; k < per; ++k)
            empty = empty && map[(code - low) * per + k] == NoSymbol;
        if (!empty)
            continue;
        KeySym pair[2] = {letters[next][0], letters[next][1]};
        XChangeKeyboardMapping(d, code, 2, pair, 1);
        ++next;
    }
    if (map)
        XFree(map);
    XSync(d, False);
    XCloseDisplay(d);
}

bool XServer::xdotool(const std::vector<std::string>& args) const
{
    if (m_display.empty())
        return false;
    // Everything the child needs is made before the fork: the test may run threads.
    std::vector<std::string> env = environment_on(m_display);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> all{"xdotool"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        execvpe("xdotool", argv.data(), envp.data());
        _exit(127);
    }
    if (pid < 0)
        return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool XServer::click(int x, int y, int count) const
{
    // Without --sync: it waits for the pointer to move, which it never does when the pointer
    // is there already (a second click on the same button). The server takes the move
    // before the clicks anyway.
    return xdotool({"mousemove", std::to_string(x), std::to_string(y), "click", "--repeat", std::to_string(count),
                    "--delay", "60", "1"});
}

bool XServer::move(int x, int y) const
{
    return xdotool({"mousemove", std::to_string(x), std::to_string(y)});
}

bool XServer::key(const std::string& keys) const
{
    return xdotool({"key", "--delay", "30", keys});
}

bool XServer::key_run(const std::vector<std::string>& keys, int delay_ms) const
{
    std::vector<std::string> args{"key", "--delay", std::to_string(delay_ms)};
    args.insert(args.end(), keys.begin(), keys.end());
    return xdotool(args);
}

bool XServer::type(const std::string& utf8) const
{
    return xdotool({"type", "--delay", "20", utf8});
}

void XServer::stop()
{
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
    m_pid = -1;
    if (m_pipe >= 0)
        close(m_pipe);
    m_pipe = -1;
}

} // namespace testsupport

// ---------------------------------------------------------------------------------
// Reading the screen back: a client connection of our own for each question.

namespace testsupport {
namespace {

// Xlib ends the process on a protocol error unless a handler takes it; one that only
// counts lets a failed request come back as an empty answer.
int g_x_errors = 0;
int count_error(Display*, XErrorEvent*)
{
    ++g_x_errors;
    return 0;
}

class Connection {
public:
    explicit Connection(const std::string& name)
        : m_display(name.empty() ? nullptr : XOpenDisplay(name.c_str())), m_old(XSetErrorHandler(count_error))
    {
        g_x_errors = 0;
    }
    ~Connection()
    {
        if (m_display)
            XCloseDisplay(m_display);
        XSetErrorHandler(m_old);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    Display* get() const { return m_display; }
    // True when no request failed since the connection opened.
    bool clean() const
    {
        XSync(m_display, False);
        return g_x_errors == 0;
    }

private:
    Display* m_display;
    XErrorHandler m_old;
};

// The value of `pixel` under `mask`, scaled to 8 bits.
std::uint32_t channel(unsigned long pixel, unsigned long mask)
{
    if (mask == 0)
        return 0;
    int shift = 0;
    while (!(mask & 1ul)) {
        mask >>= 1;
        ++shift;
    }
    const unsigned long v = (pixel >> shift) & mask;
    return static_cast<std::uint32_t>(v * 255 / mask);
}

} // namespace

std::vector<ScreenRect> XServer::shown_windows() const
{
    std::vector<ScreenRect> out;
    Connection c(m_display);
    if (!c.get())
        return out;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(c.get(), DefaultRootWindow(c.get()), &root, &parent, &children, &count))
        return out;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes a{};
        if (XGetWindowAttributes(c.get(), children[i], &a) && a.map_state == IsViewable)
            out.push_back({a.x, a.y, a.width, a.height});
    }
    if (children)
        XFree(children);
    if (!c.clean())
        out.clear();
    return out;
}

namespace {

// The shown top-level windows, from the bottom of the stack up.
std::vector<Window> viewable_top_levels(Display* d)
{
    std::vector<Window> out;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count))
        return out;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes a{};
        if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable)
            out.push_back(children[i]);
    }
    if (children)
        XFree(children);
    return out;
}

// The window's title: _NET_WM_NAME (UTF-8) when set, else WM_NAME.
std::string title_of(Display* d, Window w)
{
    std::string out;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom net_name = XInternAtom(d, "_NET_WM_NAME", False);
    if (XGetWindowProperty(d, w, net_name, 0, 1024, False, XInternAtom(d, "UTF8_STRING", False), &type, &format, &count,
                           &after, &data) == Success &&
        data) {
        if (format == 8 && count > 0)
            out.assign(reinterpret_cast<const char*>(data), count);
        XFree(data);
        if (!out.empty())
            return out;
    }
    char* name = nullptr;
    if (XFetchName(d, w, &name) && name) {
        out = name;
        XFree(name);
    }
    return out;
}

} // namespace

std::vector<std::string> XServer::shown_window_titles() const
{
    std::vector<std::string> out;
    Connection c(m_display);
    if (!c.get())
        return out;
    for (Window w : viewable_top_levels(c.get()))
        out.push_back(title_of(c.get(), w));
    if (!c.clean())
        out.clear();
    return out;
}

namespace {

// The shown windows whose titles start with `title` among `w` and the windows it holds (a
// frame holds the window it decorates, a level or two down).
void titled(Display* d, Window w, const std::string& title, int depth, std::vector<Window>& out)
{
    XWindowAttributes a{};
    if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable)
        return;
    if (title_of(d, w).rfind(title, 0) == 0)
        out.push_back(w);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (depth > 0 && XQueryTree(d, w, &root, &parent, &children, &count))
        for (unsigned int i = 0; i < count; ++i)
            titled(d, children[i], title, depth - 1, out);
    if (children)
        XFree(children);
}

} // namespace

std::vector<XServer::Placed> XServer::windows_titled(const std::string& title) const
{
    std::vector<Placed> out;
    Connection c(m_display);
    if (!c.get())
        return out;
    for (Window top : viewable_top_levels(c.get())) {
        std::vector<Window> found;
        titled(c.get(), top, title, 3, found);
        XWindowAttributes frame{};
        if (!XGetWindowAttributes(c.get(), top, &frame))
            continue;
        for (Window w : found) {
            XWindowAttributes inner{};
            Window child = 0;
            int x = 0, y = 0;
            if (XGetWindowAttributes(c.get(), w, &inner) &&
                XTranslateCoordinates(c.get(), w, DefaultRootWindow(c.get()), 0, 0, &x, &y, &child))
                out.push_back(
                    {{x, y, inner.width, inner.height},
                     {frame.x, frame.y, frame.width + 2 * frame.border_width, frame.height + 2 * frame.border_width}});
        }
    }
    if (!c.clean())
        out.clear();
    std::stable_sort(out.begin(), out.end(), [](const Placed& a, const Placed& b) {
        return static_cast<long>(a.window.width) * a.window.height >
               static_cast<long>(b.window.width) * b.window.height;
    });
    return out;
}

bool XServer::close_window(const std::string& title) const
{
    Connection c(m_display);
    if (!c.get())
        return false;
    for (Window w : viewable_top_levels(c.get())) {
        if (title_of(c.get(), w) != title)
            continue;
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = XInternAtom(c.get(), "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(XInternAtom(c.get(), "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(c.get(), w, False, NoEventMask, &e);
        XFlush(c.get());
        return c.clean();
    }
    return false;
}

ScreenImage XServer::grab(const ScreenRect& r) const
{
    ScreenImage out;
    Connection c(m_display);
    if (!c.get() || r.width <= 0 || r.height <= 0)
        return out;
    const int screen = DefaultScreen(c.get());
    if (r.x < 0 || r.y < 0 || r.x + r.width > DisplayWidth(c.get(), screen) ||
        r.y + r.height > DisplayHeight(c.get(), screen))
        return out;
    XImage* image = XGetImage(c.get(), RootWindow(c.get(), screen), r.x, r.y, static_cast<unsigned>(r.width),
                              static_cast<unsigned>(r.height), AllPlanes, ZPixmap);
    if (!image)
        return out;
    out.width = r.width;
    out.height = r.height;
    out.pixels.reserve(static_cast<std::size_t>(r.width) * r.height);
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            out.pixels.push_back(channel(p, image->red_mask) << 16 | channel(p, image->green_mask) << 8 |
                                 channel(p, image->blue_mask));
        }
    XDestroyImage(image);
    if (!c.clean())
        out = {};
    return out;
}

namespace {

// The cursor shown at the pointer, through the server's XFIXES extension.
CursorImage cursor_on(Display* d)
{
    CursorImage out;
    int event = 0, error = 0;
    if (!XFixesQueryExtension(d, &event, &error))
        return out;
    XFixesCursorImage* image = XFixesGetCursorImage(d);
    if (!image)
        return out;
    out.width = image->width;
    out.height = image->height;
    out.xhot = image->xhot;
    out.yhot = image->yhot;
    for (std::size_t i = 0; i < static_cast<std::size_t>(image->width) * image->height; ++i)
        out.pixels.push_back(static_cast<std::uint32_t>(image->pixels[i]));
    XFree(image);
    return out;
}

} // namespace

CursorImage XServer::cursor() const
{
    Connection c(m_display);
    if (!c.get())
        return {};
    CursorImage out = cursor_on(c.get());
    return c.clean() ? out : CursorImage{};
}

std::vector<CursorImage> XServer::font_cursor(unsigned shape) const
{
    Connection c(m_display);
    if (!c.get())
        return {};
    Display* d = c.get();
    const int screen = DefaultScreen(d);
    XSetWindowAttributes a{};
    a.override_redirect = True;
    a.cursor = XCreateFontCursor(d, shape);
    const Window w = XCreateWindow(d, RootWindow(d, screen), 0, 0, static_cast<unsigned>(DisplayWidth(d, screen)),
                                   static_cast<unsigned>(DisplayHeight(d, screen)), 0, CopyFromParent, InputOnly,
                                   CopyFromParent, CWOverrideRedirect | CWCursor, &a);
    // The server shows the window's cursor once it has moved the pointer into the new
    // window, which may come after the map: the image is read until it changes from the
    // one shown before (2 s at most).
    const CursorImage before = cursor_on(d);
    XMapRaised(d, w);
    XSync(d, False);
    CursorImage shown = cursor_on(d);
    for (int i = 0; i < 100 && shown == before; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        shown = cursor_on(d);
    }
    // Then read often for 2 s, longer than a theme's animation takes to come round (about
    // a second): a frame stays some 16 ms or more, several looks long. An image that shows
    // nothing is left out: the server reports an animated cursor as a blank 1x1 image at
    // the moment it is set, before its first frame.
    const auto visible = [](const CursorImage& image) {
        return std::any_of(image.pixels.begin(), image.pixels.end(), [](std::uint32_t p) { return (p >> 24) != 0; });
    };
    std::vector<CursorImage> out;
    if (shown != before) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        for (;;) {
            if (visible(shown) && std::find(out.begin(), out.end(), shown) == out.end())
                out.push_back(shown);
            if (std::chrono::steady_clock::now() >= end)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            shown = cursor_on(d);
        }
    }
    XDestroyWindow(d, w);
    XFreeCursor(d, a.cursor);
    if (!c.clean())
        out.clear();
    return out;
}

BellCounter::BellCounter(const XServer& server)
{
    if (server.display().empty())
        return;
    Display* d = XOpenDisplay(server.display().c_str());
    if (!d)
        return;
    int opcode = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    if (!XkbQueryExtension(d, &opcode, &m_eventBase, &error, &major, &minor) ||
        !XkbSelectEvents(d, XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask)) {
        XCloseDisplay(d);
        return;
    }
    XSync(d, False);
    m_display = d;
}

BellCounter::~BellCounter()
{
    if (m_display)
        XCloseDisplay(static_cast<Display*>(m_display));
}

int BellCounter::rung()
{
    auto* d = static_cast<Display*>(m_display);
    if (!d)
        return 0;
    XSync(d, False);
    while (XPending(d) > 0) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == m_eventBase && reinterpret_cast<XkbEvent*>(&e)->any.xkb_type == XkbBellNotify)
            ++m_count;
    }
    return m_count;
}

WindowManager::WindowManager(const XServer& server)
{
    if (server.display().empty())
        return;
    // Everything the child needs is made before the fork: the test may run threads.
    std::vector<std::string> env = environment_on(server.display());
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    m_pid = fork();
    if (m_pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        char* argv[] = {const_cast<char*>("openbox"), const_cast<char*>("--sm-disable"), nullptr};
        execvpe("openbox", argv, envp.data());
        _exit(127);
    }
    if (m_pid < 0)
        return;
    // It runs once it names itself on the root window (_NET_SUPPORTING_WM_CHECK).
    for (int i = 0; i < 500 && !m_running; ++i) {
        if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
            m_pid = -1;
            return;
        }
        Connection c(server.display());
        if (c.get()) {
            Atom type = 0;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            const Atom check = XInternAtom(c.get(), "_NET_SUPPORTING_WM_CHECK", False);
            if (XGetWindowProperty(c.get(), DefaultRootWindow(c.get()), check, 0, 1, False, AnyPropertyType, &type,
                                   &format, &count, &after, &data) == Success &&
                data) {
                m_running = count == 1;
                XFree(data);
            }
        }
        if (!m_running)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (m_running)
        m_running = frames_a_window(server.display());
}

bool WindowManager::frames_a_window(const std::string& display) const
{
    // openbox names itself on the root window early in its start; a map request that
    // reaches it before its start is over can stay in its own queue, unanswered, until
    // another event wakes it (and a program that maps its window then, as SDL does, waits
    // for that window without end). So it counts as running once it has framed a window
    // of ours: a small window is mapped, and a property of the root window (which it
    // watches) is touched each round to wake it, until the window sits in a frame.
    Connection c(display);
    Display* d = c.get();
    if (!d)
        return false;
    const Window root = DefaultRootWindow(d);
    const Window probe = XCreateSimpleWindow(d, root, 0, 0, 16, 16, 0, 0, 0);
    XMapWindow(d, probe);
    const Atom wake = XInternAtom(d, "_TESTSUPPORT_WAKE", False);
    bool framed = false;
    for (int i = 0; i < 500 && !framed; ++i) {
        if (waitpid(m_pid, nullptr, WNOHANG) == m_pid)
            break;
        const unsigned char value = 0;
        XChangeProperty(d, root, wake, XA_CARDINAL, 8, PropModeReplace, &value, 1);
        XSync(d, False);
        Window r = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(d, probe, &r, &parent, &children, &count)) {
            framed = parent != root;
            if (children)
                XFree(children);
        }
        if (!framed)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    XDeleteProperty(d, root, wake);
    XDestroyWindow(d, probe);
    XSync(d, False);
    return framed;
}

WindowManager::~WindowManager()
{
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
}

ServerDeadline::ServerDeadline(const XServer& server, std::chrono::seconds limit, std::string what)
{
    const pid_t pid = server.m_pid;
    m_watch = std::thread([this, pid, limit, what = std::move(what)] {
        std::unique_lock lock(m_mutex);
        if (m_done.wait_for(lock, limit, [this] { return m_over; }))
            return;
        std::fprintf(stderr, "Waited %lld s for %s: the X server is ended\n", static_cast<long long>(limit.count()),
                     what.c_str());
        std::fflush(stderr);
        if (pid > 0)
            kill(pid, SIGKILL);
    });
}

ServerDeadline::~ServerDeadline()
{
    {
        std::lock_guard lock(m_mutex);
        m_over = true;
    }
    m_done.notify_all();
    m_watch.join();
}

} // namespace testsupport
