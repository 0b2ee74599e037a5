#pragma once
// The launcher of a copy of the product on a virtual X server, and what a test reads of
// it there: the files the menu's run script writes, the menu's window and where it shows
// the 800x600 canvas, its message boxes; clicks on its controls where the screen shows them.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "plat/canvas.hpp"
#include "testsupport/testsupport.hpp"
#include "testsupport/xserver.hpp"

#include "launcher_run.hpp"

namespace looptest {

// Waits up to `seconds` for the file (written by the menu's run script); false when it
// did not come or the launcher ended first.
inline bool wait_for(const std::filesystem::path& file, pid_t launcher, int seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (std::filesystem::exists(file))
            return true;
        if (::waitpid(launcher, nullptr, WNOHANG) == launcher)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// A rectangle of the screen as "WxH+X+Y".
inline std::string text_of(const testsupport::ScreenRect& r)
{
    return std::to_string(r.width) + "x" + std::to_string(r.height) + "+" + std::to_string(r.x) + "+" +
           std::to_string(r.y);
}

// The screen rectangle (l,t,r,b) of the control `name` in a texts file of the run script.
inline plat::PixRect control_rect(const std::string& texts, const std::string& name)
{
    std::istringstream in(texts);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(name + "\t", 0) != 0)
            continue;
        const std::size_t a = line.find('\t'), b = line.find('\t', a + 1);
        plat::PixRect r;
        char comma = 0;
        std::istringstream(line.substr(b + 1)) >> r.left >> comma >> r.top >> comma >> r.right >> comma >> r.bottom;
        return r;
    }
    return {};
}

// The menu's window (its title is the program's; a message box is smaller) on the
// screen, inside its frame when a window manager gives it one.
inline testsupport::ScreenRect menu_window(const testsupport::XServer& x)
{
    const auto windows = x.windows_titled("Velorne Racer");
    return windows.empty() ? testsupport::ScreenRect{} : windows.front().window;
}

// Where a window of w x h shows the 800x600 canvas: scaled by the same factor both ways,
// centred (the renderer's logical size).
struct Placement {
    double scale = 1;
    int left = 0, top = 0;
    // The canvas point a window point shows, and the window point of a canvas point.
    double canvas_x(int x) const { return (x - left + 0.5) / scale; }
    double canvas_y(int y) const { return (y - top + 0.5) / scale; }
    int window_x(double cx) const { return left + static_cast<int>(cx * scale); }
    int window_y(double cy) const { return top + static_cast<int>(cy * scale); }
};

inline Placement placement(int w, int h)
{
    Placement p;
    p.scale = std::min(w / 800.0, h / 600.0);
    p.left = static_cast<int>((w - 800 * p.scale) / 2);
    p.top = static_cast<int>((h - 600 * p.scale) / 2);
    return p;
}

// The menu's message boxes on the screen: windows whose titles start as the program's,
// narrower than the menu's own window (a box is 620 pixels wide at most; while the menu
// loads, its own window has no title yet).
inline std::vector<testsupport::ScreenRect> boxes(const testsupport::XServer& x)
{
    std::vector<testsupport::ScreenRect> out;
    for (const testsupport::XServer::Placed& w : x.windows_titled("Velorne Racer"))
        if (w.window.width <= 620)
            out.push_back(w.window);
    return out;
}

// Waits up to `seconds` for a box; an empty rectangle when none came.
inline testsupport::ScreenRect wait_for_box(const testsupport::XServer& x, int seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        const auto shown = boxes(x);
        if (!shown.empty()) {
            // Once it shows itself (its corner no longer the black of a new window).
            const testsupport::ScreenRect box = shown.front();
            const testsupport::ScreenImage corner = x.grab({box.x + 4, box.y + 4, 1, 1});
            if (!corner.pixels.empty() && corner.at(0, 0) != 0)
                return box;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return {};
}

inline bool box_gone(const testsupport::XServer& x)
{
    for (int i = 0; i < 60; ++i) {
        if (boxes(x).empty())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// The screen's point that shows the canvas point (cx, cy) of the menu's window.
inline std::pair<int, int> on_screen(const testsupport::XServer& x, double cx, double cy)
{
    const testsupport::ScreenRect w = menu_window(x);
    const Placement p = placement(w.width, w.height);
    return {w.x + p.window_x(cx), w.y + p.window_y(cy)};
}

// Clicks the middle of a control named in a texts file, where the screen shows it.
inline void click_control(const testsupport::XServer& x, const std::filesystem::path& texts, const std::string& name)
{
    const plat::PixRect r = control_rect(testsupport::read_text(texts), name);
    ASSERT_GT(r.right, r.left) << "no " << name << " in " << texts;
    const auto [px, py] = on_screen(x, (r.left + r.right) / 2.0, (r.top + r.bottom) / 2.0);
    ASSERT_TRUE(x.click(px, py));
}

// The launcher of a copy of the product on the X server, with the menu's run script;
// `prepare` may change the copy (in its folder) before it starts; its message boxes show
// on the screen when `messageBoxes` is set. Ended when it outlives the test.
class Launcher {
public:
    Launcher(const testsupport::XServer& x, const testsupport::ScratchDir& dir, const std::string& script,
             const std::function<void(const std::filesystem::path&)>& prepare = {}, bool messageBoxes = false)
    {
        namespace fs = std::filesystem;
        const fs::path root = fs::canonical(dir.path()) / "product";
        // The launcher, the menu and the game's program and race file (no race is driven).
        const fs::path product = testsupport::product_dir();
        fs::create_directories(root / "Game" / "Ini");
        for (const char* file : {"App.Ini", "zorer", "Game/ruzi", "Game/Ini/GAME.INI"})
            fs::copy_file(product / file, root / file);
        fs::copy(product / "Menu", root / "Menu", fs::copy_options::recursive);
        if (prepare)
            prepare(root);
        const fs::path file = dir.path() / "menu.txt";
        testsupport::write_text(file, script);
        pid = start_launcher(root, file, {}, x.display(), messageBoxes);
    }
    ~Launcher()
    {
        if (pid > 0 && ::waitpid(pid, nullptr, WNOHANG) == 0) {
            // Asked to end; one that waits on (for a menu held by a box) is killed.
            ::kill(pid, SIGTERM);
            for (int i = 0; i < 100 && ::waitpid(pid, nullptr, WNOHANG) == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (::kill(pid, SIGKILL) == 0)
                ::waitpid(pid, nullptr, 0);
        }
    }
    Launcher(const Launcher&) = delete;
    Launcher& operator=(const Launcher&) = delete;
    // Waits for it to end; its exit code.
    int wait()
    {
        const int code = wait_launcher(pid);
        pid = -1;
        return code;
    }
    pid_t pid = -1;
};

} // namespace looptest
