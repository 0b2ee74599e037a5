/*
 * Runs the start-up, flip, message-pump and exit paths of the graphics layer through the GfxTest
 * fixture and checks them by their traces: lines in debug.txt, surface pixels, presented frames
 * and library globals. A typical test arms injected failures or picks a window backend, calls
 * start with a mode number and a windowed flag, draws to the back screen (focus 1), flips and
 * reads the result back. The order matters, because an injected failure hits the next matching
 * call and so has to be armed before the call under test. Paths that end the process run as death
 * tests in a child, which leaves the parent's state untouched.
 */
#include <cstdlib>
#include <cstring>

#include <gmock/gmock.h>

#include "gfx_fixture.hpp"

namespace {

using gfxtest::GfxTest;

// The lines init_xvga_lib writes for 640 x 480 x 16 windowed, up to the system
// information; "*" stands for a line that names a source file, "@" for the layer's build
// date (the library and this test may have been compiled on different days).
const std::vector<std::string> kWindowedStartLog = {
    "*** init xvgalib *** : version @",
    "window defined",
    "starting direct draw driver search",
    "Primary Display Driver, display",
    "Finished search",
    "create direct draw object",
    "set cooperative level",
    "getting screen mode info",
    "mode 640,480,8",
    "mode 320,200,16",
    "mode 640,480,16",
    "mode 800,600,16",
    "done getting screen mode info",
    "set display mode 640x480x16",
    "creating",
    "locking",
    "locking inter",
    "locking done",
    "getting pixel format",
    "back screen2",
    "back screen locking done2",
    "init palette done",
    "* : 16 bit screen mode -> ignore palette",
    "init input",
    "system info",
    "Getting system information",
};

// Compares only the first want.size() lines, so whatever the log holds after them is ignored. The
// size assertion comes first because the loop indexes got by want's positions; when it fails it
// leaves this helper only, and the calling test goes on.
void expect_log_starts_with(const std::vector<std::string>& got, const std::vector<std::string>& want)
{
    ASSERT_GE(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        // An "@" entry is split in two: the text before it must match exactly, and the rest must
        // have the shape of a compiler date, with a one-digit day padded by a space, as in "Jan  5
        // 2024".
        if (!want[i].empty() && want[i].back() == '@') {
            const std::string head = want[i].substr(0, want[i].size() - 1);
            EXPECT_EQ(got[i].substr(0, head.size()), head) << "line " << i;
            // The min keeps substr from throwing std::out_of_range when the logged line is shorter
            // than the expected head; the remainder is then empty and simply fails the match.
            EXPECT_THAT(got[i].substr(std::min(head.size(), got[i].size())),
                        ::testing::MatchesRegex("[A-Z][a-z]{2} [ 0-9][0-9] [0-9]{4}"))
                << "line " << i << ": " << got[i];
        } else if (want[i].rfind("* ", 0) == 0) {
            // Only the star is dropped, so the space after it stays part of the searched text. The
            // second check asks for ".cpp(", the join of file name and line number, without fixing
            // either the path or the number.
            const std::string tail = want[i].substr(1);
            EXPECT_NE(got[i].find(tail), std::string::npos) << "line " << i << ": " << got[i];
            EXPECT_NE(got[i].find(".cpp("), std::string::npos) << "line " << i << ": " << got[i];
        } else {
            EXPECT_EQ(got[i], want[i]) << "line " << i;
        }
    }
}

TEST_F(GfxTest, WindowedStartOverSdlLogsTheWholeSequenceAndPresents)
{
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // The backend is chosen after the environment variable is set, since SDL reads its video
    // driver name when video starts. The offscreen driver lets the window exist on a machine
    // without a display.
    plat::set_window_backend(plat::WindowBackend::Sdl);
    start(9, true);
    const auto lines = log_lines();
    expect_log_starts_with(lines, kWindowedStartLog);
    const std::string all = testsupport::read_text("debug.txt");
    EXPECT_NE(all.find("Total Physical Memory     : "), std::string::npos);
    EXPECT_NE(all.find("Pentium processor installed"), std::string::npos);
    EXPECT_NE(all.find("C:\\ = "), std::string::npos);
    EXPECT_NE(all.find("A:\\ = UNAVAILABLE"), std::string::npos);
    EXPECT_GT(xvga_total_memory, 0u);

    // Windowed: normal cooperative level, no flip chain, a clipper on the screen.
    EXPECT_EQ(xvga_cooperative_flags(), plat::DDSCL_NORMAL);
    EXPECT_EQ(xvga_back_buffer_count(), 0);
    EXPECT_NE(xvga_screen->clipper(), nullptr);
    EXPECT_EQ(xvga_back_screen->caps(), 0x6000u);
    EXPECT_EQ(xvga_pixel_format, plat::dd_format_565());
    EXPECT_NE(plat::sdl_window(xvga_window), nullptr);

    // Fill the back screen red, flip, and read the screen, the presented frame and the
    // window back.
    clear_screen(1, 0xF800);
    flip_screen();
    EXPECT_EQ(px16(*xvga_screen, 0, 0), 0xF800);
    EXPECT_EQ(px16(*xvga_screen, 639, 479), 0xF800);
    // The size is asserted before pixel 1000 is read. Full red in 5-6-5 form, 0xF800, has all five
    // red bits set and so presents as 0xFFFF0000, opaque red with 8 bits a channel.
    ASSERT_EQ(xvga_dd->last_presented().size(), 640u * 480u);
    EXPECT_EQ(xvga_dd->last_presented()[1000], 0xFFFF0000u);
    std::vector<std::uint32_t> shown;
    int w = 0, h = 0;
    ASSERT_TRUE(xvga_dd->read_window_pixels(shown, w, h));
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 480);
    // Index 240 * 640 + 320 = 153920 is the pixel at the middle of the window. The mask drops the
    // top byte, so only the colour is compared.
    EXPECT_EQ(shown[static_cast<std::size_t>(240 * 640 + 320)] & 0xFFFFFF, 0xFF0000u);
    ::unsetenv("SDL_VIDEODRIVER");
}

// The 256-colour modes in a window, on a desktop of another depth: the window takes the
// mode's 8-bit pictures and shows each pixel as its palette entry's colour.
TEST_F(GfxTest, The256ColourModesRunInAWindowThroughThePalette)
{
    struct Case {
        int mode, width, height;
    };
    for (const Case& c : {Case{0, 320, 200}, Case{3, 640, 480}}) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        // The library keeps its window and DirectDraw object from one start to the next, so each
        // mode needs a reset to get a fresh start.
        xvga_reset_for_tests();
        // Turning a fatal error into an exception lets a mode that cannot start be recorded as a
        // failure while the loop goes on to the next one.
        throw_on_fatal_error();
        try {
            start(c.mode, true);
        } catch (const FatalErrorRaised& e) {
            ADD_FAILURE() << "fatal at start-up: " << e.text;
            continue;
        }
        set_fatal_error_hook(nullptr);
        // The two entries land at palette indices 7 and 8. Index 7 is (10, 20, 30), presented as
        // 0xFF0A141E, and index 8 is (200, 100, 50), presented as 0xFFC86432.
        const plat::DDPaletteEntry entries[2] = {{10, 20, 30, 0}, {200, 100, 50, 0}};
        set_palette_entries(entries, 7, 2);
        clear_screen(1, 7);
        fill_screen_rect(1, 10, 20, 30, 25, 8);
        flip_screen();
        const std::vector<std::uint32_t>& shown = xvga_dd->last_presented();
        ASSERT_EQ(shown.size(), static_cast<std::size_t>(c.width * c.height));
        EXPECT_EQ(shown[0], 0xFF0A141Eu);
        // Column 15 of row 22 lies inside the filled rectangle; in the 320-wide mode that is index
        // 22 * 320 + 15 = 7055. The first and last pixels lie outside it and keep the clear
        // colour.
        EXPECT_EQ(shown[static_cast<std::size_t>(22 * c.width + 15)], 0xFFC86432u);
        EXPECT_EQ(shown.back(), 0xFF0A141Eu);
    }
    // The continue after a failed start skips the reset inside the loop, so the hook is removed
    // here as well.
    set_fatal_error_hook(nullptr);
}

TEST_F(GfxTest, FullScreenKeepsTheFlipChain)
{
    start(9, false);
    EXPECT_EQ(xvga_back_buffer_count(), 1);
    EXPECT_EQ(xvga_cooperative_flags(), 17u);
    EXPECT_EQ(xvga_screen->caps(), 0x2218u);
    const auto lines = log_lines();
    // The ending "done1" marks the flip-chain path; the windowed start logs "done2" instead.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "back screen locking done1"), lines.end());
    fill_screen_rect(1, 10, 10, 20, 20, 0x001F);
    flip_screen();
    EXPECT_EQ(px16(*xvga_screen, 15, 15), 0x001F);
    EXPECT_EQ(px16(*xvga_screen, 5, 5), 0);
}

TEST_F(GfxTest, UnlockableFlipChainFallsBackToABlittedBackScreen)
{
    // The first lock (the test of the flip chain's screen) fails.
    plat::dd_inject_failure(plat::DDCall::Lock, plat::DDERR_SURFACEBUSY);
    start(9, false);
    EXPECT_EQ(xvga_back_buffer_count(), 0);
    EXPECT_EQ(xvga_back_screen->caps(), 0x2800u);
    EXPECT_EQ(xvga_screen->caps(), 0x2200u);
    const auto lines = log_lines();
    // The first "creating", "locking" pair is the flip chain whose lock fails; the second pair is
    // the retry without a chain, which then follows the same log path as a windowed start.
    const std::vector<std::string> want = {"creating",
                                           "locking",
                                           "creating",
                                           "locking",
                                           "locking inter",
                                           "locking done",
                                           "getting pixel format",
                                           "back screen2",
                                           "back screen locking done2"};
    auto it = std::find(lines.begin(), lines.end(), "creating");
    ASSERT_NE(it, lines.end());
    EXPECT_EQ(std::vector<std::string>(it, it + static_cast<long>(want.size())), want);
    // flip_screen now blits.
    clear_screen(1, 0x07E0);
    // Comparing with the count taken just before the flip keeps presents made during start-up out
    // of the result.
    const int before = xvga_dd->present_count();
    flip_screen();
    EXPECT_EQ(px16(*xvga_screen, 100, 100), 0x07E0);
    EXPECT_EQ(xvga_dd->present_count(), before + 1);
}

TEST_F(GfxTest, LowResolutionModesSkipTheLockTest)
{
    // If this mode ran the lock test, the failure would force the blitted fallback with 0 back
    // buffers, as in the test above. A count of 1 shows that the chain was kept.
    plat::dd_inject_failure(plat::DDCall::Lock, plat::DDERR_SURFACEBUSY);
    start(6, false);
    EXPECT_EQ(xvga_back_buffer_count(), 1);
    EXPECT_EQ(xvga_screen_width, 320);
}

TEST_F(GfxTest, LostSurfacesAreRestoredBeforeUse)
{
    start(9, true);
    xvga_dd->mark_all_lost();
    EXPECT_EQ(xvga_back_screen->is_lost(), plat::DDERR_SURFACELOST);
    fill_screen_rect(1, 0, 0, 4, 4, 0x1234);
    EXPECT_EQ(xvga_back_screen->is_lost(), plat::DD_OK);
    int pitch = 0;
    xvga_dd->mark_all_lost();
    // The surface was marked lost again just before, so the lock has to restore it. The pitch is
    // 640 * 2 = 1280 bytes, and the low byte comes first: 0x34 | (0x12 << 8) gives 0x1234.
    auto* p = static_cast<std::uint8_t*>(lock_surface(xvga_back_screen.get(), &pitch));
    EXPECT_EQ(pitch, 1280);
    EXPECT_EQ(p[0] | (p[1] << 8), 0x1234);
    unlock_surface(xvga_back_screen.get(), p);
    flip_screen(); // restores the screen first
    EXPECT_EQ(xvga_screen->is_lost(), plat::DD_OK);
}

TEST_F(GfxTest, SecondStartMakesNoSecondWindowOrObject)
{
    start(9, true);
    plat::Window* w = xvga_window;
    plat::DirectDraw* dd = xvga_dd;
    // Clearing the log leaves only the second start's lines, so the absence of "creating" below
    // really speaks for that start.
    clear_log();
    ASSERT_EQ(init_xvga_lib(nullptr, plat::SW_SHOWNORMAL, "c", "t"), 1);
    EXPECT_EQ(xvga_window, w);
    EXPECT_EQ(xvga_dd, dd);
    const auto lines = log_lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "starting direct draw driver search");
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "create direct draw object"), lines.end());
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "creating"), lines.end());
}

TEST_F(GfxTest, FailedWindowIsReportedToTheCaller)
{
    // In a fresh process, SDL cannot start a video driver that does not exist.
    auto child = [] {
        ::setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
        plat::set_window_backend(plat::WindowBackend::Sdl);
        set_xvga_var(0, 9, 0);
        set_windowed_mode(1);
        const int result = init_xvga_lib(nullptr, plat::SW_SHOWNORMAL, "c", "t");
        // The child's globals are lost to the parent, so the outcome travels through stderr. Exit
        // code 3 tells this planned end from a fatal error, which exits with 1. The log is a file,
        // so the parent can still read it afterwards.
        std::fprintf(stderr, "result %d, window %s\n", result, xvga_window ? "made" : "none");
        std::exit(3);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(3), "result 0, window none");
    const auto lines = log_lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "failure to make window");
}

TEST_F(GfxTest, CloseEndsThePumpThroughDestroyAndQuit)
{
    start(9, true);
    EXPECT_EQ(handle_win_messages(), 0);
    EXPECT_EQ(xvga_app_active, 1) << "showing the window activates the application";
    // Injection only queues the change; the active flag follows once the pump has handled the
    // message. The pump returns 0 while the program should go on and 1 once it has met the quit.
    plat::inject_activation(xvga_window, false);
    EXPECT_EQ(handle_win_messages(), 0);
    EXPECT_EQ(xvga_app_active, 0);
    EXPECT_FALSE(plat::cursor_visible());
    plat::inject_close(xvga_window);
    EXPECT_EQ(handle_win_messages(), 1);
    EXPECT_FALSE(plat::is_window(xvga_window));
    const std::string log = testsupport::read_text("debug.txt");
    EXPECT_NE(log.find(" : DESTROY MESSAGE\n"), std::string::npos);
}

TEST_F(GfxTest, ActiveFlagIsZeroBeforeTheFirstActivation)
{
    EXPECT_EQ(xvga_app_active, 0);
}

TEST_F(GfxTest, ExitReleasesAndClosesTheWindow)
{
    start(9, false);
    EXPECT_EQ(handle_win_messages(), 0); // as the game does after start-up
    clear_log();
    EXPECT_EQ(exit_xvga_lib(), 0);
    const std::vector<std::string> want = {"Releasing screen", "Releasing buffer screen", "Releasing dd object",
                                           "post quit"};
    auto lines = log_lines();
    ASSERT_GE(lines.size(), want.size());
    // Cutting the log to the expected length checks the release order and ignores later lines.
    lines.resize(want.size());
    EXPECT_EQ(lines, want);
    EXPECT_FALSE(plat::is_window(xvga_window));
    EXPECT_EQ(xvga_focus_surface(0), nullptr);
    // WM_DESTROY left the WM_QUIT for the game's pump.
    EXPECT_EQ(handle_win_messages(), 1);
}

TEST_F(GfxTest, DrainEndsTheProcessOnQuit)
{
    plat::post_quit_message(0);
    EXPECT_EXIT(drain_win_messages(), ::testing::ExitedWithCode(0), "");
}

TEST_F(GfxTest, SetXvgaVarModesAndCooperativeFlags)
{
    set_xvga_var(0, 19, 0);
    EXPECT_EQ(xvga_screen_width, 1024);
    EXPECT_EQ(xvga_screen_height, 768);
    EXPECT_EQ(xvga_screen_depth, 24);
    EXPECT_EQ(xvga_low_res(), 0);
    set_xvga_var(0, 7, 0);
    EXPECT_EQ(xvga_low_res(), 1);
    set_xvga_var(1, 64, 1);
    // With a last argument of 1 the flag joins the default level, 17 + 64 = 81; with 0 it replaces
    // the whole value and leaves 64.
    EXPECT_EQ(xvga_cooperative_flags(), 81u);
    set_xvga_var(1, 64, 0);
    EXPECT_EQ(xvga_cooperative_flags(), 64u);
    set_xvga_var(2, 4, 0);
    EXPECT_EQ(xvga_driver_choice(), 4);
    // Windowed start replaces whatever was set with the normal level.
    start(9, true);
    EXPECT_EQ(xvga_cooperative_flags(), 8u);
}

TEST_F(GfxTest, SetXvgaVarRefusesBadModesAndKinds)
{
    // The accepted mode numbers end at 19, which the test above sets, so 20 and -1 are the nearest
    // values outside the range.
    EXPECT_EXIT(set_xvga_var(0, 20, 0), ::testing::ExitedWithCode(1),
                "Fout: .*: error predefined screen mode variable is out of bounds");
    EXPECT_EXIT(set_xvga_var(0, -1, 0), ::testing::ExitedWithCode(1), "out of bounds");
    EXPECT_EXIT(set_xvga_var(3, 0, 0), ::testing::ExitedWithCode(1), "unknown variable \\(3\\) requested");
}

TEST_F(GfxTest, InjectedFailuresAreFatalWithTheErrorText)
{
    set_xvga_var(0, 9, 0);
    plat::dd_inject_failure(plat::DDCall::SetDisplayMode, plat::DDERR_INVALIDMODE);
    EXPECT_EXIT(init_xvga_lib(nullptr, plat::SW_SHOWNORMAL, "c", "t"), ::testing::ExitedWithCode(1),
                "could not set display mode \\(screen mode not supported\\)");
    // The child used up only its own copy of the failure. Without this call the parent would still
    // hold it, and the second child would stop at the display mode before reaching a flip.
    plat::dd_clear_failures();
    plat::dd_inject_failure(plat::DDCall::Flip, plat::DDERR_SURFACEBUSY);
    EXPECT_EXIT(init_xvga_lib(nullptr, plat::SW_SHOWNORMAL, "c", "t"), ::testing::ExitedWithCode(1),
                "error flipping surfaces");
}

TEST_F(GfxTest, FillScreenRectIgnoresUnknownFocus)
{
    start(9, true);
    // Focus 3 names no surface here: the call returns 0 and draws nothing, whereas print_text
    // treats the same number as fatal.
    EXPECT_EQ(fill_screen_rect(3, 0, 0, 10, 10, 1), 0);
    EXPECT_EQ(px16(*xvga_back_screen, 0, 0), 0);
}

TEST_F(GfxTest, ScreenColourKeyFollowsTheColourModeAtStart)
{
    start(9, true);
    // Colour mode 0 during start-up: the palette index itself.
    EXPECT_TRUE(xvga_back_screen->has_color_key());
    EXPECT_EQ(xvga_back_screen->color_key().low, 255u);
    EXPECT_EQ(xvga_back_screen->color_key().high, 255u);
}

TEST(DDErrorString, KnownAndUnknownCodes)
{
    struct Case {
        plat::DDResult code;
        const char* text;
    };
    // Code 0 has no text of its own and gets the same answer as an unknown code. The 0x88760000 +
    // n entries are DirectDraw results with their decimal number n. Texts are compared exactly,
    // spelling included.
    const Case cases[] = {
        {0, "unidentified error"},
        {0x12345678, "unidentified error"},
        {0x80004001u, "operation is not supported"},
        {0x80070057u, "one or more invalid parameters"},
        {0x88760000u + 450, "access to surface denied because memory is gone"},
        {0x88760000u + 592, "surface type incompatible with operation"},
        {0x88760000u + 590, "display is currently in an unsuppported mode"},
        {0x88760000u + 95, "primary surface creation request is incompatible with existing primary surface"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(dd_error_string(c.code), c.text) << std::hex << c.code;
}

} // namespace
