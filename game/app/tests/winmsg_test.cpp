// The game's per-frame message pump.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "engine/texture_cache.hpp"
#include "game/app/winmain.hpp"
#include "plat/msgbox.hpp"
#include "plat/window.hpp"
#include "quorsupport/debuglog.hpp"
#include "vezaroz/gfx.hpp"

namespace {

class GamePump : public ::testing::Test {
protected:
    void SetUp() override
    {
        xvga_reset_for_tests();
        plat::reset_message_queue();
        plat::set_window_backend(plat::WindowBackend::Null);
        plat::WindowParams p;
        p.class_name = "Quorvani Entertainment";
        p.title = "test";
        p.proc = xvga_window_proc;
        m_window = plat::create_window(p);
        ASSERT_NE(m_window, nullptr);
    }
    void TearDown() override
    {
        plat::destroy_window(m_window);
        plat::reset_message_queue();
        xvga_reset_for_tests();
    }
    plat::Window* m_window = nullptr;
};

TEST_F(GamePump, EmptiesTheQueueAndReturnsZero)
{
    plat::inject_activation(m_window, true);
    plat::inject_key(m_window, plat::VK_SPACE, true);
    plat::inject_key(m_window, plat::VK_SPACE, false);
    EXPECT_EQ(my_handle_win_msg(), 0);
    EXPECT_EQ(plat::queued_messages(), 0);
    EXPECT_EQ(xvga_app_active, 1);
}

TEST_F(GamePump, WaitsWhileInactiveUntilActivatedAgain)
{
    reset_texture_cache_for_tests();
    g_texture_cache[0].m_current = 3;
    g_texture_cache[1].m_current = 4;
    plat::inject_activation(m_window, true);
    EXPECT_EQ(my_handle_win_msg(), 0);
    EXPECT_EQ(g_texture_cache[0].m_current, 3) << "no wait, nothing to restore";

    plat::inject_activation(m_window, false);
    plat::inject_key(m_window, plat::VK_SPACE, true);
    plat::inject_activation(m_window, true);
    EXPECT_EQ(my_handle_win_msg(), 0);
    EXPECT_EQ(plat::queued_messages(), 0);
    EXPECT_EQ(xvga_app_active, 1);
    // After the wait the cache's pictures are stale: each pipeline reloads on its next use.
    EXPECT_EQ(g_texture_cache[0].m_current, -1);
    EXPECT_EQ(g_texture_cache[1].m_current, -1);
    reset_texture_cache_for_tests();
}

TEST_F(GamePump, QuitEndsAtOnceAndLeavesTheRestQueued)
{
    plat::inject_activation(m_window, true);
    plat::post_quit_message(0);
    plat::post_message(m_window, plat::WM_PAINT, 0, 0);
    EXPECT_EQ(my_handle_win_msg(), 1);
    EXPECT_EQ(plat::queued_messages(), 1);
    EXPECT_EQ(my_handle_win_msg(), 0);
}

TEST_F(GamePump, ClosingTheWindowEndsTheLoop)
{
    plat::inject_activation(m_window, true);
    EXPECT_EQ(my_handle_win_msg(), 0);
    plat::inject_close(m_window);
    EXPECT_EQ(my_handle_win_msg(), 1);
    m_window = nullptr;
}

int g_box_signal = 0;

// A terminate request while the game loads ends the program at once, from the signal
// itself (a load step may never reach a pump); from the main loop on it is only noted, for
// the pump to post WM_QUIT and the shut-down to run in full; while a fatal error's box waits
// it ends the program at once again (the box waited on, with the game, until killed). A
// closed terminal's or a logout's SIGHUP and SIGQUIT are requests as SIGTERM is.
TEST(GameQuitSignals, EndTheLoadAtOnceAndAreNotedFromTheMainLoopOn)
{
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(signal);
        EXPECT_EXIT(
            {
                install_quit_signals();
                std::raise(signal);
                std::exit(0);
            },
            ::testing::ExitedWithCode(128 + signal), "");
        EXPECT_EXIT(
            {
                install_quit_signals();
                quit_signals_post_from_now();
                std::raise(signal);
                std::exit(plat::quit_signal_noted() ? 7 : 8);
            },
            ::testing::ExitedWithCode(7), "");
        g_box_signal = signal;
        EXPECT_EXIT(
            {
                install_quit_signals();
                quit_signals_post_from_now();
                // A box on a screen, which the request comes to while it waits.
                setenv("RUZI_HEADLESS", "0", 1);
                unsetenv("SDL_VIDEODRIVER");
                setenv("DISPLAY", ":0", 1);
                plat::set_message_box_backend([](const std::string&, const std::string&, unsigned) -> int {
                    std::raise(g_box_signal);
                    return plat::IDOK;
                });
                fatal_error("boom");
            },
            ::testing::ExitedWithCode(128 + signal), "");
    }
}

} // namespace
