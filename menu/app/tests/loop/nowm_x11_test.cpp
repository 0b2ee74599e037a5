// The product on an X server without a window manager, as a new user starts it: the real
// zorer in a copy of the generated product folder runs the real menu, which plays the
// intro movie at its own pace (the run script lets real time pass and only waits for the
// screens; the intro must show before the name entry); the first name is typed on the X
// server's keyboard. On a desktop of 1024x768, on the main screen and again after a
// championship's club movie, the menu's window shows exactly the menu's canvas, the
// launcher's backdrop around it is black, and a click of the X server's pointer at Next's
// place on the screen leaves the screen. On a desktop of 640x480, smaller than the canvas,
// the window covers the screen and shows the name dialog and the main screen whole,
// scaled smoothly; a click where the grab shows Next leaves the main screen.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "plat/canvas.hpp"
#include "testsupport/child.hpp"
#include "testsupport/testsupport.hpp"
#include "testsupport/xserver.hpp"

#include "x11_launcher.hpp"

namespace {

namespace fs = std::filesystem;
using looptest::control_rect;
using looptest::Launcher;
using looptest::menu_window;
using looptest::placement;
using looptest::Placement;
using looptest::wait_for;

// A canvas pixel (0x00BBGGRR) as the screen shows it (0x00RRGGBB).
std::uint32_t screen_colour(plat::PixelBuffer& canvas, int x, int y)
{
    const std::uint32_t c = canvas.View().ColorAt(x, y);
    return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

// Whether the grab's pixel at x, y shows the canvas: at the scale 1 the same pixel; scaled,
// a blend of the canvas pixels next to the point it maps to (each of red, green and blue
// between the least and the most those pixels hold).
bool shows_canvas(const testsupport::ScreenImage& grab, plat::PixelBuffer& canvas, const Placement& p, int x, int y)
{
    const double cx = p.canvas_x(x), cy = p.canvas_y(y);
    if (p.scale == 1)
        return grab.at(x, y) == screen_colour(canvas, static_cast<int>(cx), static_cast<int>(cy));
    const std::uint32_t shown = grab.at(x, y);
    for (int shift : {0, 8, 16}) {
        int least = 255, most = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int sx = static_cast<int>(cx) + dx, sy = static_cast<int>(cy) + dy;
                if (sx < 0 || sx >= 800 || sy < 0 || sy >= 600)
                    continue;
                const int v = static_cast<int>(screen_colour(canvas, sx, sy) >> shift & 0xFF);
                least = std::min(least, v);
                most = std::max(most, v);
            }
        const int v = static_cast<int>(shown >> shift & 0xFF);
        if (v < least - 1 || v > most + 1)
            return false;
    }
    return true;
}

// The menu's window lies wholly on a screen of w x h, and the number of its pixels that
// do not show the canvas the menu saved (-1 when the window is not on the screen);
// retried for a while, as the window may still be presenting.
int differences(const testsupport::XServer& x, int w, int h, plat::PixelBuffer& canvas, testsupport::ScreenImage& grab)
{
    int diff = -1;
    for (int attempt = 0; attempt < 20 && diff != 0; ++attempt) {
        if (attempt > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const testsupport::ScreenRect win = menu_window(x);
        const bool onScreen = win.width > 0 && win.height > 0 && win.x >= 0 && win.y >= 0 && win.x + win.width <= w &&
                              win.y + win.height <= h;
        grab = onScreen ? x.grab(win) : testsupport::ScreenImage{};
        if (grab.width == 0 || grab.width != win.width || grab.height != win.height) {
            diff = -1;
            continue;
        }
        const Placement p = placement(grab.width, grab.height);
        diff = 0;
        for (int y = p.top; y < p.top + static_cast<int>(600 * p.scale); ++y)
            for (int xx = p.left; xx < p.left + static_cast<int>(800 * p.scale); ++xx)
                diff += !shows_canvas(grab, canvas, p, xx, y);
    }
    return diff;
}

std::string window_text(const testsupport::ScreenRect& r)
{
    return std::to_string(r.width) + "x" + std::to_string(r.height) + "+" + std::to_string(r.x) + "+" +
           std::to_string(r.y);
}

// Pixels of a screen of w x h outside the menu's window that are not black.
int lit_backdrop(const testsupport::XServer& x, int w, int h)
{
    const testsupport::ScreenRect win = menu_window(x);
    const testsupport::ScreenImage screen = x.grab({0, 0, w, h});
    if (screen.width != w)
        return -1;
    int lit = 0;
    for (int y = 0; y < h; ++y)
        for (int xx = 0; xx < w; ++xx) {
            const bool inside = xx >= win.x && xx < win.x + win.width && y >= win.y && y < win.y + win.height;
            lit += !inside && screen.at(xx, y) != 0;
        }
    return lit;
}

// A program on the search path.
fs::path on_path(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "/usr/bin");
    for (std::string d; std::getline(dirs, d, ':');)
        if (!d.empty() && fs::exists(fs::path(d) / name))
            return fs::path(d) / name;
    return {};
}

// Input on the X server as a person's mouse and keyboard give it.
void xdotool(const testsupport::XServer& x, const std::vector<std::string>& args)
{
    const fs::path program = on_path("xdotool");
    ASSERT_FALSE(program.empty()) << "xdotool is not installed";
    testsupport::ChildOptions o;
    o.folder = fs::current_path();
    o.program = program.string();
    o.args = args;
    o.set_env = {{"DISPLAY", x.display()}};
    o.timeout_seconds = 20;
    EXPECT_EQ(testsupport::run_child(o).exit_code, 0) << "xdotool";
}

// On a screen the run script captured as <name>.png: the window lies on the screen of
// w x h and shows the canvas, and the backdrop around it is black.
void check_screen(const testsupport::XServer& x, int w, int h, const fs::path& dir, const std::string& name,
                  plat::PixelBuffer& canvas, testsupport::ScreenImage& grab)
{
    ASSERT_TRUE(plat::LoadPng((dir / (name + ".png")).string(), canvas));
    EXPECT_EQ(differences(x, w, h, canvas, grab), 0)
        << "the window does not lie on the screen or does not show the menu's canvas: it is "
        << window_text(menu_window(x));
    EXPECT_EQ(lit_backdrop(x, w, h), 0) << "the launcher's backdrop is not black around the menu";
}

// On a screen the run script captured as <name>.png and <name>.txt: the window shows the
// canvas, and Next is clicked where the grab of the window shows it.
void check_and_click_next(const testsupport::XServer& x, int w, int h, const fs::path& dir, const std::string& name)
{
    SCOPED_TRACE(name);
    plat::PixelBuffer canvas;
    testsupport::ScreenImage grab;
    ASSERT_NO_FATAL_FAILURE(check_screen(x, w, h, dir, name, canvas, grab));
    const plat::PixRect next = control_rect(testsupport::read_text(dir / (name + ".txt")), "BtnNext");
    ASSERT_GT(next.right, next.left) << "no BtnNext on " << name;
    ASSERT_GT(grab.width, 0);
    // Next's place in the grab: every pixel there shows Next's pixels of the canvas.
    const Placement p = placement(grab.width, grab.height);
    const int left = p.window_x(next.left), top = p.window_y(next.top);
    const int right = p.window_x(next.right), bottom = p.window_y(next.bottom);
    ASSERT_TRUE(left >= 0 && top >= 0 && right <= grab.width && bottom <= grab.height) << "Next lies off the window";
    int same = 0;
    for (int y = top; y < bottom; ++y)
        for (int xx = left; xx < right; ++xx)
            same += shows_canvas(grab, canvas, p, xx, y);
    EXPECT_EQ(same, (right - left) * (bottom - top)) << "Next does not show at its place";
    const testsupport::ScreenRect win = menu_window(x);
    xdotool(x, {"mousemove", "--sync", std::to_string(win.x + (left + right) / 2),
                std::to_string(win.y + (top + bottom) / 2), "click", "1"});
}

// Real time throughout: the movies play at their own pace, and the clicks on Next come
// from the X server while the script waits for the next screen. The intro comes first.
const char* const kIntroScript = "realtime\n"
                                 "form TfrmIntro2\n"
                                 "texts intro.txt\n";

// The first name, typed on the X server's keyboard over the window, Return confirming it,
// once the intro and the name entry came.
void enter_first_name(const testsupport::XServer& x, const fs::path& dir, pid_t launcher)
{
    ASSERT_TRUE(wait_for(dir / "intro.txt", launcher, 60)) << "the intro did not play before the name entry";
    ASSERT_TRUE(wait_for(dir / "name.txt", launcher, 60)) << "the name entry did not come";
    const testsupport::ScreenRect w = menu_window(x);
    xdotool(x, {"mousemove", "--sync", std::to_string(w.x + w.width / 2), std::to_string(w.y + w.height / 2)});
    xdotool(x, {"type", "--delay", "30", "Tester"});
    xdotool(x, {"key", "Return"});
}

TEST(LauncherWithoutWindowManager, AfterTheIntroAndAClubMovieTheWindowShowsTheMenuAndTakesClicks)
{
    testsupport::XServer x{1024, 768};
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    testsupport::ScratchDir dir;
    Launcher launcher(x, dir,
                      std::string(kIntroScript) + "form TFrmNameEntryNew\n"
                                                  "texts name.txt\n"
                                                  "form TFrmMainWindow\n"
                                                  "wait 500\n"
                                                  "shot main.png\n"
                                                  "texts main.txt\n"
                                                  "form TFrmQRSelectType\n"
                                                  "texts type.txt\n"
                                                  "click BtnPrevious\n"
                                                  "form TFrmMainWindow\n"
                                                  "click BtnRadio2\n"
                                                  "click BtnNext\n"
                                                  "form TFrmCHSelectType\n"
                                                  "click BtnNext\n"
                                                  "form TFrmCHSelectClub\n"
                                                  "click BtnNext\n"
                                                  "form TFrmRequester\n"
                                                  "click BtnOk\n"
                                                  "form TfrmIntro2\n"
                                                  "form TFrmCHSelectDifficulty\n"
                                                  "wait 500\n"
                                                  "shot difficulty.png\n"
                                                  "texts difficulty.txt\n"
                                                  "form TFrmCHShowTrack\n"
                                                  "texts track.txt\n"
                                                  "quit\n");
    ASSERT_GT(launcher.pid, 0);
    ASSERT_NO_FATAL_FAILURE(enter_first_name(x, dir.path(), launcher.pid));
    ASSERT_TRUE(wait_for(dir.path() / "main.txt", launcher.pid, 60)) << "the main screen did not come";
    check_and_click_next(x, 1024, 768, dir.path(), "main");
    EXPECT_TRUE(wait_for(dir.path() / "type.txt", launcher.pid, 40))
        << "the click on Next did not leave the main screen";

    ASSERT_TRUE(wait_for(dir.path() / "difficulty.txt", launcher.pid, 60))
        << "the club movie's next screen did not come";
    check_and_click_next(x, 1024, 768, dir.path(), "difficulty");
    EXPECT_TRUE(wait_for(dir.path() / "track.txt", launcher.pid, 40))
        << "the click on Next did not leave the difficulty screen";
    EXPECT_EQ(launcher.wait(), 0);
}

TEST(LauncherWithoutWindowManager, OnADesktopSmallerThanTheMenuTheWindowShowsItScaledAndTakesClicks)
{
    testsupport::XServer x{640, 480};
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    testsupport::ScratchDir dir;
    Launcher launcher(x, dir,
                      std::string(kIntroScript) + "form TFrmNameEntryNew\n"
                                                  "wait 500\n"
                                                  "shot name.png\n"
                                                  "texts name.txt\n"
                                                  "form TFrmMainWindow\n"
                                                  "wait 500\n"
                                                  "shot main.png\n"
                                                  "texts main.txt\n"
                                                  "form TFrmQRSelectType\n"
                                                  "texts type.txt\n"
                                                  "quit\n");
    ASSERT_GT(launcher.pid, 0);
    ASSERT_TRUE(wait_for(dir.path() / "name.txt", launcher.pid, 120)) << "the name entry did not come";
    {
        SCOPED_TRACE("name entry");
        plat::PixelBuffer canvas;
        testsupport::ScreenImage grab;
        check_screen(x, 640, 480, dir.path(), "name", canvas, grab);
    }
    ASSERT_NO_FATAL_FAILURE(enter_first_name(x, dir.path(), launcher.pid));
    ASSERT_TRUE(wait_for(dir.path() / "main.txt", launcher.pid, 60)) << "the main screen did not come";
    check_and_click_next(x, 640, 480, dir.path(), "main");
    EXPECT_TRUE(wait_for(dir.path() / "type.txt", launcher.pid, 40))
        << "the click on Next did not leave the main screen";
    EXPECT_EQ(launcher.wait(), 0);
}

} // namespace
