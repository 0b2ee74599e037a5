#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "plat/clock.hpp"
#include "plat/process.hpp"
#include "plat/window.hpp"
#include "testsupport/testsupport.hpp"
#include "testsupport/xserver.hpp"

// Last: Xlib's headers (through SDL's) define short macro names.
#include <SDL2/SDL_syswm.h>

namespace {

std::vector<std::uint32_t> g_seen;

std::intptr_t recording_proc(plat::Window* w, std::uint32_t msg, std::uintptr_t wp, std::intptr_t lp)
{
    g_seen.push_back(msg);
    if (msg == plat::WM_DESTROY)
        plat::post_quit_message(0);
    return plat::def_window_proc(w, msg, wp, lp);
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::set_window_backend(plat::WindowBackend::Null);
        plat::reset_message_queue();
        g_seen.clear();
        plat::WindowParams p;
        p.proc = &recording_proc;
        p.style = plat::WS_CAPTION;
        p.width = 320;
        p.height = 200;
        w = plat::create_window(p);
        ASSERT_NE(w, nullptr);
    }
    void TearDown() override
    {
        if (plat::is_window(w))
            plat::destroy_window(w);
        plat::reset_message_queue();
    }
    // Pumps like the game does: everything up to a WM_QUIT.
    bool pump()
    {
        plat::Msg m;
        while (plat::peek_message(m, true)) {
            if (m.message == plat::WM_QUIT)
                return true;
            plat::translate_message(m);
            plat::dispatch_message(m);
        }
        return false;
    }
    plat::Window* w = nullptr;
};

TEST_F(WindowTest, FirstShowActivatesTheApplicationOnce)
{
    plat::show_window(w, plat::SW_SHOWNORMAL);
    plat::show_window(w, plat::SW_SHOWNORMAL);
    plat::Msg m;
    ASSERT_TRUE(plat::peek_message(m, true));
    EXPECT_EQ(m.message, plat::WM_ACTIVATEAPP);
    EXPECT_EQ(m.wparam, 1u);
    ASSERT_TRUE(plat::peek_message(m, true));
    EXPECT_EQ(m.message, plat::WM_SETCURSOR);
    EXPECT_FALSE(plat::peek_message(m, true));
}

TEST_F(WindowTest, CloseDestroysTheWindowAndEndsThePump)
{
    plat::inject_close(w);
    EXPECT_TRUE(pump());
    EXPECT_FALSE(plat::is_window(w));
    EXPECT_EQ(g_seen, (std::vector<std::uint32_t>{plat::WM_CLOSE, plat::WM_DESTROY}));
}

TEST_F(WindowTest, PostingToADestroyedWindowQueuesNothing)
{
    plat::inject_close(w);
    EXPECT_TRUE(pump());
    ASSERT_FALSE(plat::is_window(w));
    // The 2D layer's shut-down posts WM_CLOSE to its window after the user closed it.
    plat::post_message(w, plat::WM_CLOSE, 0, 0);
    EXPECT_EQ(plat::queued_messages(), 0);
    plat::post_message(nullptr, plat::WM_TIMER, 0, 0);
    EXPECT_EQ(plat::queued_messages(), 1);
}

TEST_F(WindowTest, MessagesBehindAQuitStayQueued)
{
    plat::inject_expose(w);
    plat::post_quit_message(0);
    plat::inject_key(w, 'A', true);
    EXPECT_TRUE(pump());
    EXPECT_EQ(g_seen, (std::vector<std::uint32_t>{plat::WM_PAINT}));
    EXPECT_EQ(plat::queued_messages(), 1);
    EXPECT_FALSE(pump());
    // The key-down was translated into a character.
    EXPECT_EQ(g_seen, (std::vector<std::uint32_t>{plat::WM_PAINT, plat::WM_KEYDOWN, plat::WM_CHAR}));
}

TEST_F(WindowTest, KeyStateFollowsInjectedKeysAndShiftEitherSide)
{
    EXPECT_EQ(plat::get_async_key_state(plat::VK_F1), 0);
    plat::inject_key(w, plat::VK_F1, true);
    plat::inject_key(w, plat::VK_RSHIFT, true);
    EXPECT_NE(plat::get_async_key_state(plat::VK_F1) & 0x8000, 0);
    EXPECT_NE(plat::get_async_key_state(plat::VK_SHIFT) & 0x8000, 0);
    plat::inject_key(w, plat::VK_RSHIFT, false);
    plat::inject_key(w, plat::VK_F1, false);
    EXPECT_EQ(plat::get_async_key_state(plat::VK_SHIFT), 0);
    EXPECT_EQ(plat::get_async_key_state(plat::VK_F1), 0);
    // The messages carry the generic Shift code, as Windows sends them.
    plat::Msg m;
    plat::peek_message(m, true);
    plat::peek_message(m, true);
    EXPECT_EQ(m.wparam, static_cast<std::uintptr_t>(plat::VK_SHIFT));
}

// A key pressed and released between two checks of its state reads as down at the next
// check, once; a press no check read expires when the message queue has been emptied twice
// (a frame of the main loop later), so a loop that looks for any key does not find old
// presses; the generic Shift takes either side's press.
TEST_F(WindowTest, AKeyTappedBetweenTwoChecksReadsDownOnce)
{
    const auto down = [](int vk) { return (plat::get_async_key_state(vk) & 0x8000) != 0; };
    const auto tap = [&](int vk) {
        plat::inject_key(w, vk, true);
        plat::inject_key(w, vk, false);
    };
    tap(plat::VK_ESCAPE);
    EXPECT_TRUE(down(plat::VK_ESCAPE));
    EXPECT_FALSE(down(plat::VK_ESCAPE));
    tap('Y');
    tap('Y');
    EXPECT_TRUE(down('Y'));
    EXPECT_FALSE(down('Y'));
    tap(plat::VK_RSHIFT);
    EXPECT_TRUE(down(plat::VK_SHIFT));
    EXPECT_FALSE(down(plat::VK_SHIFT));
    // Held: down at every check.
    plat::inject_key(w, 'N', true);
    EXPECT_TRUE(down('N'));
    EXPECT_TRUE(down('N'));
    plat::inject_key(w, 'N', false);
    EXPECT_FALSE(down('N'));

    // Unread presses: one drain of the queue keeps them, the second drops them.
    tap('P');
    tap('Q');
    EXPECT_FALSE(pump());
    EXPECT_TRUE(down('P'));
    EXPECT_FALSE(pump());
    EXPECT_FALSE(down('Q'));
    // The run script's key lines set the state itself.
    plat::set_key_state('R', true);
    plat::set_key_state('R', false);
    EXPECT_FALSE(down('R'));
}

TEST_F(WindowTest, ActiveFromFirstShowThroughFocusToTheLastWindow)
{
    EXPECT_FALSE(plat::app_active());
    plat::show_window(w, plat::SW_SHOW);
    EXPECT_TRUE(plat::app_active());
    plat::inject_activation(w, false);
    EXPECT_FALSE(plat::app_active());
    plat::show_window(w, plat::SW_SHOW); // not the first show: no activation
    EXPECT_FALSE(plat::app_active());
    plat::inject_activation(w, true);
    EXPECT_TRUE(plat::app_active());
    plat::destroy_window(w);
    EXPECT_FALSE(plat::app_active());
}

TEST(WindowKeys, ScancodeTable)
{
    struct Case {
        int scancode;
        int vk;
    };
    const Case cases[] = {{4 /*A*/, 'A'},         {29 /*Z*/, 'Z'},        {39 /*0*/, '0'},
                          {30 /*1*/, '1'},        {58, plat::VK_F1},      {69, plat::VK_F12},
                          {225, plat::VK_LSHIFT}, {229, plat::VK_RSHIFT}, {42, plat::VK_BACK},
                          {82, plat::VK_UP},      {41, plat::VK_ESCAPE},  {0, 0},
                          {104, plat::VK_F13},    {106, plat::VK_F15},    {227, plat::VK_LWIN},
                          {231, plat::VK_RWIN},   {101, plat::VK_APPS},   {88 /*keypad Enter*/, plat::VK_RETURN}};
    for (const Case& c : cases)
        EXPECT_EQ(plat::vk_from_scancode(c.scancode), c.vk) << c.scancode;
}

TEST_F(WindowTest, ClientAreaMapsToTheWindowPosition)
{
    plat::move_window(w, 0, 0, 640, 480, true);
    plat::Rect r;
    ASSERT_TRUE(plat::get_client_rect(w, r));
    EXPECT_EQ(r.right, 640);
    EXPECT_EQ(r.bottom, 480);
    plat::Point p{5, 6};
    plat::client_to_screen(w, p);
    EXPECT_EQ(p.x, 5);
    EXPECT_EQ(p.y, 6);
}

TEST_F(WindowTest, PaintRegionIsValidatedByBeginPaint)
{
    plat::invalidate(w);
    EXPECT_TRUE(plat::get_update_rect(w, nullptr, false));
    plat::begin_paint(w);
    plat::end_paint(w);
    EXPECT_FALSE(plat::get_update_rect(w, nullptr, false));
}

// A window on SDL's offscreen video, under a manual clock: keys come as SDL's events.
class SdlKeyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        plat::set_window_backend(plat::WindowBackend::Sdl);
        plat::set_clock(&clock);
        plat::WindowParams p;
        p.width = 64;
        p.height = 48;
        w = plat::create_window(p);
        ASSERT_NE(w, nullptr);
        plat::reset_message_queue();
    }
    void TearDown() override
    {
        plat::destroy_window(w);
        plat::reset_message_queue();
        plat::set_clock(nullptr);
    }
    void push_key(SDL_Scancode sc, bool down)
    {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = SDL_GetWindowID(plat::sdl_window(w));
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = sc;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    plat::ManualClock clock;
    plat::Window* w = nullptr;
};

TEST_F(SdlKeyTest, KeyChecksSeeSdlKeysOnAMovingAndOnAStillClock)
{
    // The clock moving on: a key shows at the latest a keyboard's report interval (8 ms)
    // after the last pump.
    plat::queued_messages();
    push_key(SDL_SCANCODE_F1, true);
    clock.advance_ms(8);
    EXPECT_NE(plat::get_async_key_state(plat::VK_F1) & 0x8000, 0);

    // A clock that stands still: a loop waiting for the key's release still ends.
    push_key(SDL_SCANCODE_F1, false);
    int checks = 0;
    while ((plat::get_async_key_state(plat::VK_F1) & 0x8000) != 0 && checks < 1000)
        ++checks;
    EXPECT_LT(checks, 1000);

    // The message functions pump at once.
    push_key(SDL_SCANCODE_F12, true);
    plat::Msg m{};
    ASSERT_TRUE(plat::peek_message(m, true));
    EXPECT_EQ(m.message, plat::WM_KEYDOWN);
    EXPECT_TRUE(plat::key_down(plat::VK_F12));
}

// How a program with a window on an X server ended when the server went away: its status
// (waitpid), what it wrote on stderr and what its hooks wrote.
struct DisplayLossEnd {
    int status = 0;
    std::string said;
    std::string hooked;
};

// Runs a program (a child process) whose frames show and hide its window on an Xvfb, and ends
// the server under it. Xlib looks at the connection before each write, but the server can
// close its end between the look and the write; with `write_first` the program meets the loss
// that way every time: once the server has ended, its first touch of the connection is a
// request written straight to it. Without it the frames simply go on.
void end_display_under_program(bool write_first, DisplayLossEnd& end)
{
    auto x = std::make_unique<testsupport::XServer>(320, 200);
    ASSERT_FALSE(x->display().empty()) << "Xvfb did not start";
    testsupport::ScratchDir dir;
    const std::string errors = (dir.path() / "stderr.txt").string();
    const std::string hooks = (dir.path() / "hooks.txt").string();
    int ready[2];
    int gone[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(gone), 0);
    const pid_t program = ::fork();
    ASSERT_GE(program, 0);
    if (program == 0) {
        ::close(ready[0]);
        ::close(gone[1]);
        if (!std::freopen(errors.c_str(), "w", stderr))
            ::_exit(90);
        static std::FILE* g_hooks = std::fopen(hooks.c_str(), "w");
        ::setenv("SDL_VIDEODRIVER", "x11", 1);
        ::setenv("DISPLAY", x->display().c_str(), 1);
        std::atexit([] { std::fputs("exit handlers ran\n", stderr); });
        plat::set_lost_display_hook([](const char* text) { std::fprintf(g_hooks, "lost display: %s\n", text); });
        plat::set_fatal_exit_hook([] { std::fputs("fatal exit\n", g_hooks); });
        plat::set_window_backend(plat::WindowBackend::Sdl);
        plat::WindowParams p;
        p.proc = &plat::def_window_proc;
        p.style = plat::WS_CAPTION;
        p.width = 64;
        p.height = 48;
        plat::Window* w = plat::create_window(p);
        if (!w)
            ::_exit(91);
        plat::show_window(w, plat::SW_SHOWNORMAL);
        plat::queued_messages();
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(plat::sdl_window(w), &info) || info.subsystem != SDL_SYSWM_X11)
            ::_exit(94);
        const int connection = ConnectionNumber(info.info.x11.display);
        const char one = 1;
        if (::write(ready[1], &one, 1) != 1)
            ::_exit(92);
        if (write_first) {
            char done = 0;
            if (::read(gone[0], &done, 1) != 0) // its end: the server has ended
                ::_exit(95);
            // X's NoOperation request (opcode 127, one 4-byte unit).
            const unsigned char no_operation[4] = {127, 0, 1, 0};
            if (::write(connection, no_operation, sizeof no_operation) >= 0)
                ::_exit(96); // the server's end was still open
        }
        // The program's frames go on until the display goes.
        for (int i = 0; i < 1000; ++i) {
            plat::queued_messages();
            plat::show_window(w, i % 2 ? plat::SW_SHOWNORMAL : plat::SW_HIDE);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::exit(93);
    }
    ::close(ready[1]);
    ::close(gone[0]);
    char one = 0;
    ASSERT_EQ(::read(ready[0], &one, 1), 1) << testsupport::read_text(errors);
    ::close(ready[0]);
    x.reset(); // the display closes (the server has ended when this returns)
    ::close(gone[1]);
    ASSERT_EQ(::waitpid(program, &end.status, 0), program);
    end.said = testsupport::read_text(errors);
    end.hooked = testsupport::read_text(hooks);
}

// The X server going away under a window (the display closed, the server killed) ends the
// program as its fatal path does: the text naming the display on stderr, the lost-display
// hook (where the game logs it), the fatal exit's hook (the log written out) and exit code 1,
// and no exit handler (Xlib's own handler ended it by exit, whose handlers destroyed the
// program's statics in the middle of a frame); also when the program finds the loss as it
// writes to the server (a broken pipe, whose signal ended it at once, without its log).
TEST(LostDisplay, EndsTheProgramAsTheFatalPathWithoutItsExitHandlers)
{
    for (const bool write_first : {false, true}) {
        SCOPED_TRACE(write_first ? "found as the program writes" : "found as the frames go on");
        DisplayLossEnd end;
        end_display_under_program(write_first, end);
        if (::testing::Test::HasFatalFailure())
            return;
        const std::string& said = end.said;
        ASSERT_TRUE(WIFEXITED(end.status)) << end.status << said;
        EXPECT_EQ(WEXITSTATUS(end.status), 1) << said;
        EXPECT_NE(said.find("X connection to :"), std::string::npos) << said;
        EXPECT_NE(said.find(" lost: the display closed"), std::string::npos) << said;
        EXPECT_EQ(said.find("exit handlers ran"), std::string::npos) << said;
        const std::string& hooked = end.hooked;
        EXPECT_EQ(hooked.find("lost display: X connection to :"), 0u) << hooked;
        EXPECT_NE(hooked.find(" lost: the display closed\nfatal exit\n"), std::string::npos) << hooked;
    }
}

} // namespace
