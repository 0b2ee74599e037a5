// Stand-in for the menu, the game and the updater in the launcher's end-to-end test. Logs
// each run (name, folder, arguments) to $ZORER_E2E_LOG; run as "menu" it takes the next
// result from $ZORER_E2E_SCRIPT and writes it into menu.ini in its folder, as the menu
// does. With $ZORER_E2E_XWINDOWS set it also logs the X screen's size and every
// top-level window of its parent, the launcher: "window|x,y|wxh|viewable or hidden". With
// $ZORER_E2E_SHOW_WINDOW set it shows a white window of 800x600 in the screen's middle, as
// the menu does, until the file that variable names exists (30 s at most).
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "plat/profile.hpp"

namespace {

std::vector<std::string> LauncherWindows()
{
    std::vector<std::string> lines;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return {"no X display"};
    const Window root = DefaultRootWindow(display);
    lines.push_back("screen|" + std::to_string(DisplayWidth(display, DefaultScreen(display))) + "x" +
                    std::to_string(DisplayHeight(display, DefaultScreen(display))));
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
    Window rootReturn = 0, parentReturn = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (pidAtom != None && XQueryTree(display, root, &rootReturn, &parentReturn, &children, &count)) {
        for (unsigned i = 0; i < count; ++i) {
            Atom type = None;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                                   &after, &data) != Success)
                continue;
            const bool ours = data && items == 1 && format == 32 &&
                              static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == ::getppid();
            if (data)
                XFree(data);
            XWindowAttributes a{};
            if (!ours || !XGetWindowAttributes(display, children[i], &a))
                continue;
            lines.push_back("window|" + std::to_string(a.x) + "," + std::to_string(a.y) + "|" +
                            std::to_string(a.width) + "x" + std::to_string(a.height) + "|" +
                            (a.map_state == IsViewable ? "viewable" : "hidden"));
        }
        XFree(children);
    }
    XCloseDisplay(display);
    return lines;
}

// A plain white window of the menu's size in the screen's middle (the server paints its
// background), shown until the file `until` exists.
void ShowWindow(const std::string& until)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return;
    const int screen = DefaultScreen(display);
    const int left = (DisplayWidth(display, screen) - 800) / 2, top = (DisplayHeight(display, screen) - 600) / 2;
    const Window w = XCreateSimpleWindow(display, RootWindow(display, screen), left, top, 800, 600, 0,
                                         BlackPixel(display, screen), WhitePixel(display, screen));
    XStoreName(display, w, "menu");
    // The place is the program's own choice, as the menu's centred window says it is.
    XSizeHints hints{};
    hints.flags = USPosition | PPosition | PSize;
    hints.x = left;
    hints.y = top;
    hints.width = 800;
    hints.height = 600;
    XSetWMNormalHints(display, w, &hints);
    XMapWindow(display, w);
    XFlush(display);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!std::filesystem::exists(until) && std::chrono::steady_clock::now() < end) {
        while (XPending(display)) {
            XEvent e;
            XNextEvent(display, &e);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    XDestroyWindow(display, w);
    XCloseDisplay(display);
}

} // namespace

int main(int argc, char** argv)
{
    std::string name = argv[0];
    name = name.substr(name.find_last_of('/') + 1);
    char cwd[4096];
    std::string line = name + "|" + (::getcwd(cwd, sizeof cwd) ? cwd : "?");
    for (int i = 1; i < argc; ++i)
        line += std::string("|") + argv[i];
    if (const char* log = std::getenv("ZORER_E2E_LOG")) {
        std::ofstream out(log, std::ios::app);
        out << line << "\n";
        if (std::getenv("ZORER_E2E_XWINDOWS"))
            for (const auto& w : LauncherWindows())
                out << w << "\n";
    }

    if (const char* until = std::getenv("ZORER_E2E_SHOW_WINDOW"))
        ShowWindow(until);

    if (name == "menu") {
        const char* script = std::getenv("ZORER_E2E_SCRIPT");
        std::vector<std::string> results;
        if (script) {
            std::ifstream in(script);
            for (std::string r; std::getline(in, r);)
                if (!r.empty())
                    results.push_back(r);
        }
        const std::string result = results.empty() ? "255" : results.front();
        if (!results.empty())
            results.erase(results.begin());
        if (script) {
            std::ofstream out(script, std::ios::trunc);
            for (const auto& r : results)
                out << r << "\n";
        }
        if (!plat::write_private_profile_string("General", "ExitCode", result.c_str(), "menu.ini"))
            return 2;
    }
    return 7; // the launcher does not look at exit codes
}
