// The game's 2D start in this process (null window backend): the game description is fixed
// from its end on; and the developer keys of the main loop on the started screen.
#include <gtest/gtest.h>

#include <filesystem>

#include "fixture.hpp"
#include "game/app/winmain.hpp"
#include "game/race/race_setup.hpp"
#include "game/race/skelet2d.hpp"
#include "plat/ddraw.hpp"
#include "plat/window.hpp"
#include "quorsupport/debuglog.hpp"
#include "vezaroz/gfx.hpp"

namespace {

namespace fs = std::filesystem;
using gametest::GameFolder;
using gametest::ini;

// Each test starts from a reset screen, an empty message queue, cleared debug keys and a silent
// log, with two small settings files of its own. The tests then start the 2D part themselves, feed
// in keys or activation messages, call the key handler or the pump directly in place of the main
// loop, and shut down with skelet2d_exit.
class GameStart : public GameFolder {
protected:
    void SetUp() override
    {
        GameFolder::SetUp();
        plat::set_window_backend(plat::WindowBackend::Null);
        xvga_reset_for_tests();
        plat::reset_message_queue();
        reset_debug_keys_for_tests();
        set_debug_output(0, 0);
        new_case();
        write_ini("RACER.INI", ini({"[PROGRAM]", "NAME=Test", "FOCUS=1", "WINDOWED=1", "[MOUSE]", "TYPE=1", "[IMG]",
                                    "COUNT=0", "[HELPDESK]", "DEBUGON=0"}));
        write_ini("GAME.INI", ini({"[OPTIONS]", "RESOLUTION=2"}));
        // Both files are written by now, so the settings read below can come from this test's
        // texts.
        config_files().RegisterDefaults();
        read_body_settings("System Settings");
    }
    void TearDown() override
    {
        // The log switch is process-wide state: a test that ends with it on must not pass it to
        // the next.
        set_debug_output(0, 0);
        plat::reset_message_queue();
        xvga_reset_for_tests();
    }
    static void key(int vk, bool down) { plat::inject_key(nullptr, vk, down); }
};
using GameStartDeathTest = GameStart;

// Googletest runs suites whose name ends in DeathTest before the others, hence the alias of the
// fixture.
TEST_F(GameStartDeathTest, TheStartFixesTheGameDescription)
{
    // Before the start a setter is still accepted; a refusal would end the test process here.
    skelet2d_set_program_name("Before the start");
    EXPECT_EQ(game_body().initialised, 0);
    skelet2d_init_2d_lib(nullptr, plat::SW_SHOWNORMAL);
    EXPECT_EQ(game_body().initialised, 1);
    ASSERT_NE(xvga_focus_surface(0), nullptr);
    // EXPECT_EXIT runs the call in a child process, so the exit with code 1 leaves this one
    // started for the next setter. The text is a regular expression, so the brackets are escaped.
    EXPECT_EXIT(skelet2d_set_resolution(4), ::testing::ExitedWithCode(1),
                "Function: skelet2d_set_resolution\\(\\) - Unable to adjust settings, 'skelet2d_init' already called");
    EXPECT_EXIT(skelet2d_set_renderfocus(0), ::testing::ExitedWithCode(1),
                "Function: skelet2d_set_renderfocus\\(\\) - Unable to adjust settings");
    EXPECT_EXIT(skelet2d_set_program_name("x"), ::testing::ExitedWithCode(1),
                "Function: skelet2d_set_program_name\\(\\) - Unable to adjust settings");
    EXPECT_EXIT(skelet2d_set_mouse_type(1), ::testing::ExitedWithCode(1),
                "Function: skelet2d_set_mouse_type\\(\\) - Unable to adjust settings");
    EXPECT_EXIT(skelet2d_set_debug(0), ::testing::ExitedWithCode(1),
                "Function: skelet2d_set_debug\\(\\) - Unable to adjust settings");
    skelet2d_exit();
}

TEST_F(GameStart, ScreenshotKeyOnlyInTweakModeAndWithoutShift)
{
    skelet2d_init_2d_lib(nullptr, plat::SW_SHOWNORMAL);
    // The stage number gives the first part of the picture's name, 3 becoming lvl03; the second
    // part counts the pictures from 00.
    g_RaceInfo.etappe = 3;
    key(plat::VK_BACK, true);

    g_RaceInfo.tweak_mode = 0;
    handle_debug_keys();
    EXPECT_FALSE(fs::exists("lvl03_00.bmp"));

    g_RaceInfo.tweak_mode = 2;
    key(plat::VK_LSHIFT, true);
    handle_debug_keys();
    EXPECT_FALSE(fs::exists("lvl03_00.bmp"));
    // The screenshot key is still down from the start of the test, so releasing shift is all that
    // changes before the next call.
    key(plat::VK_LSHIFT, false);

    // Held down, the key acts on every frame.
    handle_debug_keys();
    EXPECT_TRUE(fs::exists("lvl03_00.bmp"));
    handle_debug_keys();
    EXPECT_TRUE(fs::exists("lvl03_01.bmp"));
    EXPECT_FALSE(fs::exists("lvl03_02.bmp"));
    skelet2d_exit();
}

TEST_F(GameStart, CtrlDSwitchesTheLogOnFirstWhateverItWas)
{
    skelet2d_init_2d_lib(nullptr, plat::SW_SHOWNORMAL);
    quor_detail::reset_debug_log_for_tests(); // the next line opens the name afresh
    // A log left from earlier would satisfy the existence check below.
    fs::remove("debug.txt");
    g_RaceInfo.tweak_mode = 1;
    key(plat::VK_LCONTROL, true);
    key('D', true);

    // The log is off at this point and the first call switches it on. The keys stay down, so the
    // second call switches it off again: "first frame" is written, "second frame" is not.
    handle_debug_keys();
    write_debug_log("first frame\n");
    handle_debug_keys();
    write_debug_log("second frame\n");
    ASSERT_TRUE(fs::exists("debug.txt"));
    const std::string log = testsupport::read_text("debug.txt");
    EXPECT_NE(log.find("first frame\n"), std::string::npos);
    EXPECT_EQ(log.find("second frame\n"), std::string::npos);

    // Not in tweak mode: nothing changes.
    g_RaceInfo.tweak_mode = 0;
    // The log is off here, so a call that still obeyed the held keys would switch it on and let
    // "third frame" through.
    handle_debug_keys();
    write_debug_log("third frame\n");
    EXPECT_EQ(testsupport::read_text("debug.txt").find("third frame\n"), std::string::npos);
    skelet2d_exit();
}

// Surfaces lost while the window was inactive come back before the next frame; an active
// window's pump does not wait and restores nothing.
TEST_F(GameStart, ThePumpRestoresTheScreenSurfacesAfterAnInactiveSpell)
{
    skelet2d_init_2d_lib(nullptr, plat::SW_SHOWNORMAL);
    ASSERT_NE(xvga_window, nullptr);
    auto lost = [](int focus) { return xvga_focus_surface(focus)->is_lost() != plat::DD_OK; };
    // The window is made active first, so that the next pump has nothing to wait for.
    plat::inject_activation(xvga_window, true);
    EXPECT_EQ(my_handle_win_msg(), 0);

    xvga_dd->mark_all_lost();
    EXPECT_EQ(my_handle_win_msg(), 0);
    EXPECT_TRUE(lost(0));

    // Both messages are queued before the pump runs: it waits while the window is inactive, and
    // only the second one lets it return.
    plat::inject_activation(xvga_window, false);
    plat::inject_activation(xvga_window, true);
    EXPECT_EQ(my_handle_win_msg(), 0);
    // Losing the surfaces hit the whole screen, so all three focus surfaces are checked, not just
    // the first.
    for (int focus = 0; focus < 3; ++focus)
        EXPECT_FALSE(lost(focus)) << focus;
    skelet2d_exit();
}

} // namespace
