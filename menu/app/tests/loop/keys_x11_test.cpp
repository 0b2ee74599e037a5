// The menu from the keyboard, as a person meets it through the real zorer in a copy of the
// generated product folder on an X server, with and without a window manager (openbox):
// keys pressed quickly to end the intro act on nothing after it; Return on the main
// screen, the player list and the keyboard settings does what the screen's default is
// (nothing on the main screen, OK in the dialogs), never opening the help; a letter typed
// into the full name field rings the desktop's bell.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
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
using looptest::boxes;
using looptest::click_control;
using looptest::on_screen;
using looptest::wait_for;

struct Desktop {
    int width, height;
    bool windowManager;
};
const Desktop kDesktops[] = {{640, 480, false}, {1024, 768, true}};

std::string describe(const Desktop& d)
{
    return std::to_string(d.width) + "x" + std::to_string(d.height) +
           (d.windowManager ? " with openbox" : " without a window manager");
}

// An X server of the desktop's size, with openbox when it has a window manager.
struct Screen {
    explicit Screen(const Desktop& d) : x(d.width, d.height)
    {
        if (d.windowManager && !x.display().empty())
            wm.emplace(x);
    }
    bool ready() const { return !x.display().empty() && (!wm || wm->running()); }
    testsupport::XServer x;
    std::optional<testsupport::WindowManager> wm;
};

// The end of a run script: the main screen's texts as main.txt, then Quit and Yes (the
// program ends as a person ends it, saving its players).
const char* const kMainScreenThenQuit = "form TFrmMainWindow\n"
                                        "texts main.txt\n"
                                        "click BtnQuit\n"
                                        "form TFrmRequester\n"
                                        "click BtnOk\n";

// The player the menu saved as the current one.
std::string saved_player(const fs::path& menuDir)
{
    menu::TDatabaseBlock saved;
    if (!menu::DecodeDatabaseFile(testsupport::read_bytes(menuDir / "menu.VEL"), saved))
        return "(no player file)";
    return saved.Players[static_cast<std::size_t>(saved.Globals.CurrentPlayer)].Name.Get();
}

// Escape pressed several times, quickly, to end the intro: the first press ends it, and
// none reaches the name entry after it (whose Escape asks whether to leave the game):
// the entry is the screen that shows, and the name typed next with Return is the player's.
TEST(MenuKeys, QuickEscapesThatEndTheIntroLeaveTheNameEntryOpen)
{
    for (const Desktop& d : kDesktops) {
        SCOPED_TRACE(describe(d));
        Screen s(d);
        ASSERT_TRUE(s.ready()) << "Xvfb or openbox did not start";
        testsupport::ScratchDir dir;
        fs::path menuDir;
        looptest::Launcher launcher(s.x, dir,
                                    "realtime\n"
                                    "form TfrmIntro2\n"
                                    "texts intro.txt\n"
                                    "form TFrmNameEntryNew\n"
                                    "wait 1500\n"
                                    "texts name.txt\n" +
                                        std::string(kMainScreenThenQuit),
                                    [&](const fs::path& root) { menuDir = root / "Menu"; });
        ASSERT_GT(launcher.pid, 0);
        ASSERT_TRUE(wait_for(dir.path() / "intro.txt", launcher.pid, 90)) << "the intro did not play";
        const auto [mx, my] = on_screen(s.x, 400, 300);
        ASSERT_TRUE(s.x.move(mx, my));
        ASSERT_TRUE(s.x.key_run({"Escape", "Escape", "Escape", "Escape"}, 150));
        ASSERT_TRUE(wait_for(dir.path() / "name.txt", launcher.pid, 60)) << "the name entry did not come";
        // What shows 1.5 s after the entry came: the entry itself (its name field), no question.
        EXPECT_NE(testsupport::read_text(dir.path() / "name.txt").find("EditBox\t"), std::string::npos)
            << "another screen took the place of the name entry:\n"
            << testsupport::read_text(dir.path() / "name.txt");
        ASSERT_TRUE(s.x.type("Tester"));
        ASSERT_TRUE(s.x.key("Return"));
        ASSERT_TRUE(wait_for(dir.path() / "main.txt", launcher.pid, 30))
            << "the name typed after the intro did not lead to the main screen";
        EXPECT_EQ(launcher.wait(), 0);
        EXPECT_EQ(saved_player(menuDir), "Tester");
    }
}

// Return on the main screen does nothing (it has no default button), on the player list and
// on the keyboard settings it is OK (their default): each dialog closes. The help is never
// opened (the desktop's opener, here a stand-in that notes its call, is never run).
TEST(MenuKeys, ReturnOnAScreenIsItsDefaultAndNeverTheHelp)
{
    for (const Desktop& d : kDesktops) {
        SCOPED_TRACE(describe(d));
        Screen s(d);
        ASSERT_TRUE(s.ready()) << "Xvfb or openbox did not start";
        testsupport::ScratchDir dir;
        const fs::path opened = dir.path() / "opened.txt";
        fs::create_directories(dir.path() / "bin");
        testsupport::write_text(dir.path() / "bin" / "xdg-open",
                                "#!/bin/sh\necho \"$@\" >> '" + opened.string() + "'\nexit 3\n");
        fs::permissions(dir.path() / "bin" / "xdg-open", fs::perms::owner_all);
        testsupport::ScopedEnv env;
        const char* path = std::getenv("PATH");
        env.set("PATH", ((dir.path() / "bin").string() + ":" + (path ? path : "/usr/bin")).c_str());
        looptest::Launcher launcher(s.x, dir,
                                    "realtime\n"
                                    "form TfrmIntro2\n"
                                    "key SPACE\n"
                                    "form TFrmNameEntryNew\n"
                                    "text Tester\n"
                                    "key RETURN\n"
                                    "form TFrmMainWindow\n"
                                    "wait 500\n"
                                    "texts main.txt\n"
                                    "form TFrmPlayerListDlg\n"
                                    "wait 500\n"
                                    "texts players.txt\n"
                                    "form TFrmMainWindow\n"
                                    "wait 500\n"
                                    "texts main2.txt\n"
                                    "form TFrmOptions\n"
                                    "wait 300\n"
                                    "texts options.txt\n"
                                    "form TFrmOptionsKeyboard\n"
                                    "wait 500\n"
                                    "texts keyboard.txt\n"
                                    "form TFrmOptions\n"
                                    "texts options2.txt\n",
                                    {}, true);
        ASSERT_GT(launcher.pid, 0);
        const auto no_help = [&](const char* where) {
            EXPECT_FALSE(fs::exists(opened)) << "Return on " << where << " opened the help";
            EXPECT_TRUE(boxes(s.x).empty()) << "a box came after Return on " << where;
        };

        // The main screen: Return, and 3 s later the screen is as it was.
        ASSERT_TRUE(wait_for(dir.path() / "main.txt", launcher.pid, 90)) << "the main screen did not come";
        const auto [mx, my] = on_screen(s.x, 400, 300);
        ASSERT_TRUE(s.x.move(mx, my));
        ASSERT_TRUE(s.x.key("Return"));
        std::this_thread::sleep_for(std::chrono::seconds(3));
        no_help("the main screen");
        ASSERT_FALSE(HasFailure()) << "the help's box holds the menu";

        // The player list: Return is OK.
        ASSERT_NO_FATAL_FAILURE(click_control(s.x, dir.path() / "main.txt", "BtnPlayerList"));
        ASSERT_TRUE(wait_for(dir.path() / "players.txt", launcher.pid, 30)) << "the player list did not come";
        ASSERT_TRUE(s.x.key("Return"));
        EXPECT_TRUE(wait_for(dir.path() / "main2.txt", launcher.pid, 15)) << "Return did not close the player list";
        no_help("the player list");
        ASSERT_TRUE(fs::exists(dir.path() / "main2.txt"));

        // The keyboard settings: Return is OK.
        ASSERT_NO_FATAL_FAILURE(click_control(s.x, dir.path() / "main2.txt", "BtnOption"));
        ASSERT_TRUE(wait_for(dir.path() / "options.txt", launcher.pid, 30)) << "the options did not come";
        ASSERT_NO_FATAL_FAILURE(click_control(s.x, dir.path() / "options.txt", "btnControlSettings"));
        ASSERT_TRUE(wait_for(dir.path() / "keyboard.txt", launcher.pid, 30)) << "the keyboard settings did not come";
        ASSERT_TRUE(s.x.move(mx, my));
        ASSERT_TRUE(s.x.key("Return"));
        EXPECT_TRUE(wait_for(dir.path() / "options2.txt", launcher.pid, 15))
            << "Return did not close the keyboard settings";
        no_help("the keyboard settings");
    }
}

// The name field holds 8 letters: each letter typed beyond them is refused with the
// desktop's bell, while the 8 rang none; the 8 are the player's name.
TEST(MenuKeys, ALetterBeyondTheFullNameFieldRingsTheBell)
{
    for (const Desktop& d : kDesktops) {
        SCOPED_TRACE(describe(d));
        Screen s(d);
        ASSERT_TRUE(s.ready()) << "Xvfb or openbox did not start";
        testsupport::BellCounter bells(s.x);
        ASSERT_TRUE(bells.listening()) << "the X server's keyboard extension did not answer";
        testsupport::ScratchDir dir;
        fs::path menuDir;
        looptest::Launcher launcher(s.x, dir,
                                    "realtime\n"
                                    "form TfrmIntro2\n"
                                    "key SPACE\n"
                                    "form TFrmNameEntryNew\n"
                                    "wait 300\n"
                                    "texts name.txt\n" +
                                        std::string(kMainScreenThenQuit),
                                    [&](const fs::path& root) { menuDir = root / "Menu"; });
        ASSERT_GT(launcher.pid, 0);
        ASSERT_TRUE(wait_for(dir.path() / "name.txt", launcher.pid, 90)) << "the name entry did not come";
        const auto [mx, my] = on_screen(s.x, 400, 300);
        ASSERT_TRUE(s.x.move(mx, my));
        const int before = bells.rung();
        ASSERT_TRUE(s.x.type("Abcdefgh"));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        EXPECT_EQ(bells.rung() - before, 0) << "the bell rang while the field had room";
        ASSERT_TRUE(s.x.type("ij"));
        int rung = 0;
        for (int i = 0; i < 100 && rung < 2; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            rung = bells.rung() - before;
        }
        EXPECT_EQ(rung, 2) << "the letters the full field refused rang no bell";
        ASSERT_TRUE(s.x.key("Return"));
        ASSERT_TRUE(wait_for(dir.path() / "main.txt", launcher.pid, 30)) << "the name was not taken";
        EXPECT_EQ(launcher.wait(), 0);
        EXPECT_EQ(saved_player(menuDir), "Abcdefgh");
    }
}

} // namespace
