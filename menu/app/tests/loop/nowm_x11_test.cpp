// The product on an X server without a window manager, as a new user starts it: the real
// zorer in a copy of the generated product folder runs the real menu, which plays the
// intro movie at its own pace (the run script lets real time pass and only waits for the
// screens); the first name is typed on the X server's keyboard. On the main screen, and
// again after a championship's club movie, the menu's window shows exactly the menu's
// canvas, the launcher's backdrop around it is black, and a click of the X server's
// pointer at Next's place on the screen leaves the screen.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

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

#include "launcher_run.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Waits up to `seconds` for the file (written by the menu's run script); false when it
// did not come or the launcher ended first.
bool wait_for(const fs::path& file, pid_t launcher, int seconds)
{
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < end) {
        if (fs::exists(file))
            return true;
        if (::waitpid(launcher, nullptr, WNOHANG) == launcher)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// The screen rectangle (l,t,r,b) of the control `name` in a texts file of the run script.
plat::PixRect control_rect(const std::string& texts, const std::string& name)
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

// The menu's window (its title is the program's) on the screen.
testsupport::ScreenRect menu_window(const testsupport::XServer& x)
{
    const auto windows = x.shown_windows();
    const auto titles = x.shown_window_titles();
    for (std::size_t i = 0; i < windows.size() && i < titles.size(); ++i)
        if (titles[i] == "Velorne Racer")
            return windows[i];
    return {};
}

// The number of pixels in which the grab of the menu's window differs from the canvas
// the menu saved (-1 when the window is not 800x600); retried for a while, as the window
// may still be presenting.
int differences(const testsupport::XServer& x, plat::PixelBuffer& canvas, testsupport::ScreenImage& grab)
{
    int diff = -1;
    for (int attempt = 0; attempt < 20 && diff != 0; ++attempt) {
        if (attempt > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const testsupport::ScreenRect w = menu_window(x);
        grab = w.width == 800 && w.height == 600 ? x.grab(w) : testsupport::ScreenImage{};
        if (grab.width != 800 || grab.height != 600) {
            diff = -1;
            continue;
        }
        diff = 0;
        for (int y = 0; y < 600; ++y)
            for (int xx = 0; xx < 800; ++xx) {
                const std::uint32_t c = canvas.View().ColorAt(xx, y); // 0x00BBGGRR
                const std::uint32_t rgb = (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
                diff += grab.at(xx, y) != rgb;
            }
    }
    return diff;
}

// Pixels of the screen outside the menu's window that are not black.
int lit_backdrop(const testsupport::XServer& x)
{
    const testsupport::ScreenRect w = menu_window(x);
    const testsupport::ScreenImage screen = x.grab({0, 0, 1024, 768});
    if (screen.width != 1024)
        return -1;
    int lit = 0;
    for (int y = 0; y < 768; ++y)
        for (int xx = 0; xx < 1024; ++xx) {
            const bool inside = xx >= w.x && xx < w.x + w.width && y >= w.y && y < w.y + w.height;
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

// On a screen the run script captured as <name>.png and <name>.txt: the window shows the
// canvas, the backdrop is black, and Next is clicked where the window shows it.
void check_and_click_next(const testsupport::XServer& x, const fs::path& dir, const std::string& name)
{
    SCOPED_TRACE(name);
    plat::PixelBuffer canvas;
    ASSERT_TRUE(plat::LoadPng((dir / (name + ".png")).string(), canvas));
    testsupport::ScreenImage grab;
    EXPECT_EQ(differences(x, canvas, grab), 0) << "the window does not show the menu's canvas";
    EXPECT_EQ(lit_backdrop(x), 0) << "the launcher's backdrop is not black around the menu";
    const plat::PixRect next = control_rect(testsupport::read_text(dir / (name + ".txt")), "BtnNext");
    ASSERT_GT(next.right, next.left) << "no BtnNext on " << name;
    // Next shows there on the screen: the window's pixels at its place are the canvas's.
    if (grab.width == 800) {
        int same = 0;
        for (int y = next.top; y < next.bottom; ++y)
            for (int xx = next.left; xx < next.right; ++xx) {
                const std::uint32_t c = canvas.View().ColorAt(xx, y);
                same += grab.at(xx, y) == ((c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF));
            }
        EXPECT_EQ(same, next.Width() * next.Height()) << "Next does not show at its place";
    }
    const testsupport::ScreenRect w = menu_window(x);
    xdotool(x, {"mousemove", "--sync", std::to_string(w.x + (next.left + next.right) / 2),
                std::to_string(w.y + (next.top + next.bottom) / 2), "click", "1"});
}

TEST(LauncherWithoutWindowManager, AfterTheIntroAndAClubMovieTheWindowShowsTheMenuAndTakesClicks)
{
    testsupport::XServer x{1024, 768};
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    testsupport::ScratchDir dir;
    const fs::path root = fs::canonical(dir.path()) / "product";
    // The launcher, the menu and the game's program and race file (no race is driven).
    const fs::path product = testsupport::product_dir();
    fs::create_directories(root / "Game" / "Ini");
    for (const char* file : {"App.Ini", "zorer", "Game/ruzi", "Game/Ini/GAME.INI"})
        fs::copy_file(product / file, root / file);
    fs::copy(product / "Menu", root / "Menu", fs::copy_options::recursive);
    // Real time throughout: the movies play at their own pace, and the clicks on Next come
    // from the X server while the script waits for the next screen.
    const fs::path script = dir.path() / "menu.txt";
    testsupport::write_text(script, "realtime\n"
                                    "form TFrmNameEntryNew\n"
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
    const pid_t launcher = looptest::start_launcher(root, script, {}, x.display());
    ASSERT_GT(launcher, 0);
    struct Reap {
        pid_t pid;
        ~Reap()
        {
            if (::waitpid(pid, nullptr, WNOHANG) == 0) {
                ::kill(pid, SIGTERM);
                ::waitpid(pid, nullptr, 0);
            }
        }
    } reap{launcher};

    ASSERT_TRUE(wait_for(dir.path() / "name.txt", launcher, 60)) << "the name entry did not come";
    // The first name, typed on the X server's keyboard over the window, Return confirming it.
    const testsupport::ScreenRect w = menu_window(x);
    xdotool(x, {"mousemove", "--sync", std::to_string(w.x + w.width / 2), std::to_string(w.y + w.height / 2)});
    xdotool(x, {"type", "--delay", "30", "Tester"});
    xdotool(x, {"key", "Return"});
    ASSERT_TRUE(wait_for(dir.path() / "main.txt", launcher, 60)) << "the main screen did not come";
    check_and_click_next(x, dir.path(), "main");
    EXPECT_TRUE(wait_for(dir.path() / "type.txt", launcher, 40)) << "the click on Next did not leave the main screen";

    ASSERT_TRUE(wait_for(dir.path() / "difficulty.txt", launcher, 60)) << "the club movie's next screen did not come";
    check_and_click_next(x, dir.path(), "difficulty");
    EXPECT_TRUE(wait_for(dir.path() / "track.txt", launcher, 40))
        << "the click on Next did not leave the difficulty screen";
    EXPECT_EQ(looptest::wait_launcher(launcher), 0);
}

} // namespace
