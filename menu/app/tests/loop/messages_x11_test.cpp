// The product as a person meets it after a damaged start, on X servers of three sizes, each
// with and without a window manager (openbox): the real zorer in a copy of the generated
// product folder runs the real menu, whose player file was cut inside its first player.
// The repair box comes first and the person clicks its OK; then the first name typed on
// the X server's keyboard reaches the name field and Return takes it. Every screen's
// bottom row and the keyboard settings' OK lie wholly on the screen, measured on the real
// (framed) window. Help without a browser says so in a box, which Return closes; then the
// quit question takes Escape, and the next one Return, from the keyboard.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "menu/dbfiles.hpp"
#include "testsupport/scoped_env.hpp"
#include "testsupport/testsupport.hpp"
#include "testsupport/xserver.hpp"

#include "x11_launcher.hpp"

namespace {

namespace fs = std::filesystem;
using looptest::box_gone;
using looptest::boxes;
using looptest::click_control;
using looptest::control_rect;
using looptest::menu_window;
using looptest::on_screen;
using looptest::text_of;
using looptest::wait_for;
using looptest::wait_for_box;

// The controls of a texts file whose names are given, or (none given) those of its bottom
// row, lie wholly on the screen of w x h where the menu's window shows them; the window's
// frame lies on the screen as well.
void check_on_screen(const testsupport::XServer& x, int w, int h, const fs::path& texts,
                     const std::vector<std::string>& names)
{
    SCOPED_TRACE(texts.filename().string());
    const auto windows = x.windows_titled("Velorne Racer");
    ASSERT_FALSE(windows.empty()) << "the menu's window is not shown";
    const testsupport::XServer::Placed menu = windows.front();
    const testsupport::ScreenRect f = menu.frame;
    EXPECT_TRUE(f.x >= 0 && f.y >= 0 && f.x + f.width <= w && f.y + f.height <= h)
        << "the window's frame " << text_of(f) << " does not lie on the screen";
    const looptest::Placement p = looptest::placement(menu.window.width, menu.window.height);
    std::istringstream in(testsupport::read_text(texts));
    int checked = 0;
    for (std::string line; std::getline(in, line);) {
        const std::string name = line.substr(0, line.find('\t'));
        const plat::PixRect r = control_rect(line, name);
        const bool wanted = names.empty() ? r.bottom > 540 && r.top < 600 && r.right > r.left
                                          : std::find(names.begin(), names.end(), name) != names.end();
        if (name.empty() || !wanted)
            continue;
        ++checked;
        const int left = menu.window.x + p.window_x(r.left), top = menu.window.y + p.window_y(r.top);
        const int right = menu.window.x + p.window_x(r.right), bottom = menu.window.y + p.window_y(r.bottom);
        EXPECT_TRUE(left >= 0 && top >= 0 && right <= w && bottom <= h)
            << name << " lies at " << left << "," << top << " to " << right << "," << bottom << " (the window "
            << text_of(menu.window) << ")";
    }
    EXPECT_GT(checked, 0) << "no control to check";
}

// No program opens the help: the desktop's opener (first on the PATH, in the scratch
// folder) finds none at once.
void no_help_opener(const testsupport::ScratchDir& dir, testsupport::ScopedEnv& env)
{
    fs::create_directories(dir.path() / "bin");
    testsupport::write_text(dir.path() / "bin" / "xdg-open", "#!/bin/sh\nexit 3\n");
    fs::permissions(dir.path() / "bin" / "xdg-open", fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    env.set("PATH", ((dir.path() / "bin").string() + ":" + (path ? path : "/usr/bin")).c_str());
}

TEST(LauncherMessages, AfterEachMessageTheMenuTakesKeysAndEveryBottomRowLiesOnTheScreen)
{
    struct Desktop {
        int width, height;
        bool windowManager;
    };
    const Desktop desktops[] = {{640, 480, false}, {800, 600, false}, {1024, 768, false},
                                {640, 480, true},  {800, 600, true},  {1024, 768, true}};
    for (const Desktop& d : desktops) {
        SCOPED_TRACE(std::to_string(d.width) + "x" + std::to_string(d.height) +
                     (d.windowManager ? " with openbox" : " without a window manager"));
        testsupport::XServer x{d.width, d.height};
        ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
        std::optional<testsupport::WindowManager> wm;
        if (d.windowManager) {
            wm.emplace(x);
            ASSERT_TRUE(wm->running()) << "openbox did not start";
        }
        testsupport::ScratchDir dir;
        testsupport::ScopedEnv env;
        no_help_opener(dir, env);
        fs::path menuDir;
        looptest::Launcher launcher(
            x, dir,
            "realtime\n"
            "form TfrmIntro2\n"
            "key SPACE\n"
            "form TFrmNameEntryNew\n"
            "texts name.txt\n"
            "form TFrmMainWindow\n"
            "wait 300\n"
            "texts main.txt\n"
            "click BtnOption\n"
            "form TFrmOptions\n"
            "click btnControlSettings\n"
            "form TFrmOptionsKeyboard\n"
            "wait 300\n"
            "texts keyboard.txt\n"
            "click BtnCancel\n"
            "form TFrmOptions\n"
            "click BtnCancel\n"
            "form TFrmMainWindow\n"
            "wait 300\n"
            "texts back.txt\n"
            "form TFrmRequester\n"
            "texts quit1.txt\n"
            "form TFrmMainWindow\n"
            "texts kept.txt\n"
            "form TFrmRequester\n"
            "texts quit2.txt\n",
            [&](const fs::path& root) {
                // The player file cut inside its first player's name.
                std::vector<std::uint8_t> cut = menu::EncodeDatabaseFile({});
                cut.resize(9 + 5);
                testsupport::write_bytes(root / "Menu" / "menu.VEL", cut);
                menuDir = root / "Menu";
            },
            true);
        ASSERT_GT(launcher.pid, 0);

        // The repair box at the start: its OK clicked.
        const testsupport::ScreenRect repair = wait_for_box(x, 60);
        ASSERT_GT(repair.width, 0) << "no repair box came";
        ASSERT_TRUE(x.click(repair.x + repair.width / 2, repair.y + repair.height - 24));
        ASSERT_TRUE(box_gone(x)) << "the repair box stayed";

        // The first name typed over the menu's window, Return taking it.
        ASSERT_TRUE(wait_for(dir.path() / "name.txt", launcher.pid, 60)) << "the name entry did not come";
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const auto [mx, my] = on_screen(x, 400, 300);
        ASSERT_TRUE(x.move(mx, my)); // the pointer over the window
        ASSERT_TRUE(x.type("Tester"));
        ASSERT_TRUE(x.key("Return"));
        ASSERT_TRUE(wait_for(dir.path() / "main.txt", launcher.pid, 20))
            << "the name entry took no keys after the repair box";

        check_on_screen(x, d.width, d.height, dir.path() / "main.txt", {});
        ASSERT_TRUE(wait_for(dir.path() / "keyboard.txt", launcher.pid, 30)) << "the keyboard settings did not come";
        check_on_screen(x, d.width, d.height, dir.path() / "keyboard.txt", {"BtnOk", "BtnCancel"});

        // Help, clicked on the screen: no program opens it, a box says so; Return closes it.
        ASSERT_TRUE(wait_for(dir.path() / "back.txt", launcher.pid, 30)) << "the main screen did not come back";
        check_on_screen(x, d.width, d.height, dir.path() / "back.txt", {});
        ASSERT_NO_FATAL_FAILURE(click_control(x, dir.path() / "back.txt", "BtnHelp"));
        ASSERT_GT(wait_for_box(x, 30).width, 0) << "no box said that the help could not be opened";
        ASSERT_TRUE(x.key("Return"));
        ASSERT_TRUE(box_gone(x)) << "Return did not close the help's box";

        // The quit question answered from the keyboard: Escape keeps the menu, Return ends it.
        // (Clicked again when the first click came before the menu took clicks again.)
        for (int attempt = 0; attempt < 3 && !fs::exists(dir.path() / "quit1.txt"); ++attempt) {
            ASSERT_NO_FATAL_FAILURE(click_control(x, dir.path() / "back.txt", "BtnQuit"));
            wait_for(dir.path() / "quit1.txt", launcher.pid, 5);
        }
        ASSERT_TRUE(fs::exists(dir.path() / "quit1.txt")) << "the quit question did not come";
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ASSERT_TRUE(x.key("Escape"));
        ASSERT_TRUE(wait_for(dir.path() / "kept.txt", launcher.pid, 20)) << "Escape did not answer the quit question";
        ASSERT_NO_FATAL_FAILURE(click_control(x, dir.path() / "back.txt", "BtnQuit"));
        ASSERT_TRUE(wait_for(dir.path() / "quit2.txt", launcher.pid, 20)) << "the quit question did not come again";
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ASSERT_TRUE(x.key("Return"));
        EXPECT_EQ(launcher.wait(), 0);

        // The name typed is the player's.
        menu::TDatabaseBlock saved;
        ASSERT_TRUE(menu::DecodeDatabaseFile(testsupport::read_bytes(menuDir / "menu.VEL"), saved));
        EXPECT_EQ(saved.Players[static_cast<std::size_t>(saved.Globals.CurrentPlayer)].Name.Get(), "Tester");
    }
}

// With a window manager the menu's window stays where it was placed (the frame's corner
// where the centred canvas's corner would lie, or borderless over the screen where the
// framed window does not fit) after the intro movie, after a club's movie and after a box:
// each movie takes the screen and gives the framed window back, and a window placed again
// without its frame known came back lower by the frame's title bar each time, until its
// bottom row left the screen.
TEST(LauncherMessages, AfterMoviesAndABoxTheFramedWindowStaysWhereItWasPlaced)
{
    for (const auto& [width, height] : {std::pair{1024, 768}, std::pair{800, 600}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + " with openbox");
        testsupport::XServer x{width, height};
        ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
        testsupport::WindowManager wm(x);
        ASSERT_TRUE(wm.running()) << "openbox did not start";
        testsupport::ScratchDir dir;
        testsupport::ScopedEnv env;
        no_help_opener(dir, env);
        looptest::Launcher launcher(x, dir,
                                    "realtime\n"
                                    "form TfrmIntro2\n"
                                    "form TFrmNameEntryNew\n"
                                    "texts name.txt\n"
                                    "form TFrmMainWindow\n"
                                    "wait 300\n"
                                    "texts main.txt\n"
                                    "form TFrmCHSelectType\n"
                                    "click BtnNext\n"
                                    "form TFrmCHSelectClub\n"
                                    "click BtnNext\n"
                                    "form TFrmRequester\n"
                                    "click BtnOk\n"
                                    "form TFrmCHSelectDifficulty\n"
                                    "wait 300\n"
                                    "texts difficulty.txt\n"
                                    "wait 3000\n"
                                    "quit\n",
                                    nullptr, true);
        ASSERT_GT(launcher.pid, 0);

        // The window's frame at the corner of the centred canvas (the window itself where
        // it covers the screen), wholly on the screen.
        const auto where_placed = [&](const char* when, const fs::path& texts, const std::vector<std::string>& names) {
            SCOPED_TRACE(when);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            const auto windows = x.windows_titled("Velorne Racer");
            ASSERT_FALSE(windows.empty()) << "the menu's window is not shown";
            const testsupport::XServer::Placed menu = windows.front();
            EXPECT_EQ(menu.frame.x, (width - menu.window.width) / 2)
                << "the window " << text_of(menu.window) << " (its frame " << text_of(menu.frame) << ")";
            EXPECT_EQ(menu.frame.y, (height - menu.window.height) / 2)
                << "the window " << text_of(menu.window) << " (its frame " << text_of(menu.frame) << ")";
            check_on_screen(x, width, height, texts, names);
        };

        ASSERT_TRUE(wait_for(dir.path() / "name.txt", launcher.pid, 60)) << "the name entry did not come";
        where_placed("after the intro movie", dir.path() / "name.txt", {"EditBox", "TxtEditTitle"});
        const auto [mx, my] = on_screen(x, 400, 300);
        ASSERT_TRUE(x.move(mx, my));
        ASSERT_TRUE(x.type("Tester"));
        ASSERT_TRUE(x.key("Return"));
        ASSERT_TRUE(wait_for(dir.path() / "main.txt", launcher.pid, 20)) << "the name entry took no keys";

        // Help without a program to open it: a box says so; Return closes it.
        ASSERT_NO_FATAL_FAILURE(click_control(x, dir.path() / "main.txt", "BtnHelp"));
        ASSERT_GT(wait_for_box(x, 30).width, 0) << "no box said that the help could not be opened";
        ASSERT_TRUE(x.key("Return"));
        ASSERT_TRUE(box_gone(x)) << "Return did not close the help's box";
        where_placed("after the help's box", dir.path() / "main.txt", {});
        // A championship at the first club: its movie plays.
        ASSERT_NO_FATAL_FAILURE(click_control(x, dir.path() / "main.txt", "BtnRadio2"));
        ASSERT_NO_FATAL_FAILURE(click_control(x, dir.path() / "main.txt", "BtnNext"));

        ASSERT_TRUE(wait_for(dir.path() / "difficulty.txt", launcher.pid, 90))
            << "the club movie's next screen did not come";
        where_placed("after the club's movie", dir.path() / "difficulty.txt", {});
        EXPECT_EQ(launcher.wait(), 0);
    }
}

} // namespace

// Both the player and the score file damaged: two repair boxes while the menu loads. Each
// is captioned with the program's title as every later box is, the menu's window behind
// them bears that title too (a window manager shows no nameless window), and the first
// box, once its OK is clicked, is gone from the screen while the second shows: the place
// it held outside the second box shows the menu's (still black) window again.
TEST(LauncherMessages, TwoRepairBoxesWhileLoadingShowOneAfterTheOtherUnderTheProgramsTitle)
{
    struct Desktop {
        int width, height;
        bool windowManager;
    };
    for (const Desktop& d : {Desktop{640, 480, false}, Desktop{1024, 768, true}}) {
        SCOPED_TRACE(std::to_string(d.width) + "x" + std::to_string(d.height) +
                     (d.windowManager ? " with openbox" : " without a window manager"));
        testsupport::XServer x{d.width, d.height};
        ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
        std::optional<testsupport::WindowManager> wm;
        if (d.windowManager) {
            wm.emplace(x);
            ASSERT_TRUE(wm->running()) << "openbox did not start";
        }
        testsupport::ScratchDir dir;
        looptest::Launcher launcher(
            x, dir, "realtime\nform TfrmIntro2\ntexts intro.txt\n",
            [&](const fs::path& root) {
                // The player file cut inside its first player's name; the score file's
                // last race records cut off.
                std::vector<std::uint8_t> cut = menu::EncodeDatabaseFile({});
                cut.resize(9 + 5);
                testsupport::write_bytes(root / "Menu" / "menu.VEL", cut);
                std::vector<std::uint8_t> scores = menu::EncodeScoresFile({});
                scores.resize(scores.size() - 10);
                testsupport::write_bytes(root / "Menu" / "menu.HS", scores);
            },
            true);
        ASSERT_GT(launcher.pid, 0);

        const auto captions_and_window = [&](const char* which) {
            SCOPED_TRACE(which);
            const auto titled = x.windows_titled("Velorne Racer");
            ASSERT_FALSE(titled.empty());
            // "Velorne Racer" and nothing after it (no version text).
            EXPECT_TRUE(x.windows_titled("Velorne Racer ").empty())
                << "a box is captioned other than \"Velorne Racer\"";
            const bool window = std::any_of(titled.begin(), titled.end(),
                                            [](const testsupport::XServer::Placed& w) { return w.window.width > 620; });
            EXPECT_TRUE(window) << "the menu's window behind the box has no title";
        };

        const testsupport::ScreenRect first = wait_for_box(x, 60);
        ASSERT_GT(first.width, 0) << "no repair box came";
        captions_and_window("the player file's box");
        ASSERT_TRUE(x.click(first.x + first.width / 2, first.y + first.height - 24));

        // The second box, once it differs from the first.
        testsupport::ScreenRect second{};
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < end && second.width == 0) {
            const testsupport::ScreenRect b = wait_for_box(x, 1);
            if (b.width > 0 && text_of(b) != text_of(first))
                second = b;
        }
        ASSERT_GT(second.width, 0) << "no score file's box came after the player file's";
        captions_and_window("the score file's box");
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const testsupport::ScreenImage shot = x.grab(first);
        ASSERT_FALSE(shot.pixels.empty());
        int outside = 0, drawn = 0;
        for (int py = 0; py < first.height; ++py)
            for (int px = 0; px < first.width; ++px) {
                const int sx = first.x + px, sy = first.y + py;
                if (sx >= second.x && sx < second.x + second.width && sy >= second.y && sy < second.y + second.height)
                    continue;
                ++outside;
                if ((shot.at(px, py) & 0xFFFFFF) != 0)
                    ++drawn;
            }
        ASSERT_GT(outside, 0) << "the second box covers the first one's place";
        EXPECT_EQ(drawn, 0) << "of the " << outside << " pixels where the first box was, " << drawn
                            << " still show it beside the second box " << text_of(second);
        ASSERT_TRUE(x.click(second.x + second.width / 2, second.y + second.height - 24));
        EXPECT_TRUE(wait_for(dir.path() / "intro.txt", launcher.pid, 60)) << "the menu did not go on";
    }
}
