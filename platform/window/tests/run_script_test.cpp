/*
 * Checks run scripts from their text to their effect: the text is parsed into settings and timed
 * keys, and once installed it drives the clock, the key state, the quit message and the drive,
 * sound and drawing queries. Time here is simulated. It starts at 1000 ms and moves by one
 * frame_ms for a main-loop pump, by 1 ms for a key poll and by the length of a plat sleep, so the
 * tests can expect exact values. The installed script and the message queue are shared by the
 * whole process, so the fixture clears both after a test. The last tests load the script through
 * an environment variable.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "plat/clock.hpp"
#include "plat/run_script.hpp"
#include "plat/window.hpp"
#include "testsupport/testsupport.hpp"

namespace {

// Each test starts on the Null window backend with a reset message queue.
class RunScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::set_window_backend(plat::WindowBackend::Null);
        plat::reset_message_queue();
    }
    void TearDown() override
    {
        // Several tests end with their script still installed, such as the quit and key tests;
        // without this its clock and pass count would reach the next test.
        plat::remove_run_script();
        plat::reset_message_queue();
    }
    // For text that should be good: a failure is recorded with the line number and reason, but
    // EXPECT_TRUE lets the test run on, so a RunScript is returned either way.
    static plat::RunScript parse(const std::string& text)
    {
        plat::RunScript s;
        plat::RunScriptError e;
        EXPECT_TRUE(plat::parse_run_script(text, s, e)) << e.line << ": " << e.text;
        return s;
    }
    // One main-loop pump as the game makes it: the hook, then the queue up to WM_QUIT.
    static bool pump_sees_quit()
    {
        // The hook comes first because it posts the quit; the loop below then finds it within the
        // same pass.
        plat::run_script_main_loop_pump();
        plat::Msg m;
        // Messages ahead of the quit are taken out and dropped. The return leaves those behind it
        // queued for the next call.
        while (plat::peek_message(m, true)) {
            if (m.message == plat::WM_QUIT)
                return true;
        }
        return false;
    }
};

TEST_F(RunScriptTest, ParsesEveryLineKindWithDefaults)
{
    // Empty text is a valid script, so this shows the defaults.
    const plat::RunScript none = parse("");
    EXPECT_EQ(none.frame_ms, 20u);
    EXPECT_TRUE(none.keys.empty());
    EXPECT_FALSE(none.quit_pass.has_value());
    EXPECT_FALSE(none.drive);
    EXPECT_TRUE(none.sound_capture.empty());
    EXPECT_TRUE(none.draw_3d);

    // Keys come out in time order; lines of one time keep their order; letters in either
    // case, digits and decimal codes name keys; comments, blank lines and CR ends pass.
    const plat::RunScript s = parse("# drive\r\nframe_ms 40\r\n\n  key 3000 y down\nkey 1200 27 down\n"
                                    "key 1200 27 up\n; later\nkey 2000 7 down\nquit 100\ndrive\n"
                                    "sound_capture out/capture.wav\ndraw_3d off\n");
    EXPECT_EQ(s.frame_ms, 40u);
    ASSERT_EQ(s.keys.size(), 4u);
    // The two lines at 1200 keep down before up. The text "7" means the digit key, whose code is
    // 55, not code 7, and the lower-case y gives 'Y'.
    const int want_vk[] = {27, 27, '7', 'Y'};
    const bool want_down[] = {true, false, true, true};
    const std::uint64_t want_t[] = {1200, 1200, 2000, 3000};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(s.keys[i].vk, want_vk[i]) << i;
        EXPECT_EQ(s.keys[i].down, want_down[i]) << i;
        EXPECT_EQ(s.keys[i].time_ms, want_t[i]) << i;
    }
    // quit_pass is an optional, and an empty one never equals a number, so this also fails if the
    // line was passed over.
    EXPECT_EQ(s.quit_pass, 100u);
    EXPECT_TRUE(s.drive);
    EXPECT_EQ(s.sound_capture, "out/capture.wav");
    EXPECT_FALSE(s.draw_3d);
    EXPECT_TRUE(parse("draw_3d off\ndraw_3d on\n").draw_3d) << "the last line holds";
    EXPECT_TRUE(none.draw_3d_off.empty());
}

TEST_F(RunScriptTest, BadLinesAreReportedWithTheirNumber)
{
    struct Case {
        const char* text;
        int line;
    };
    // The cases cover missing, extra, malformed and out-of-range arguments and unknown words. Line
    // names and on/off are matched by case ("Quit" and "OFF" fail), unlike the letters that name
    // keys. A draw_3d_off stretch must end after it starts, so 1000 to 1000 is refused.
    const Case cases[] = {
        {"frame_ms\n", 1},
        {"frame_ms 0\n", 1},
        {"frame_ms -5\n", 1},
        {"frame_ms 20 30\n", 1},
        {"quit 100\nframe_ms x\n", 2},
        {"key 1000 A\n", 1},
        {"key 1000 A pressed\n", 1},
        {"key soon A down\n", 1},
        {"key -1 A down\n", 1},
        {"key 1000 256 down\n", 1},
        {"key 1000 00 down\n", 1},
        {"key 1000 ESC down\n", 1},
        {"key 1000 $ down\n", 1},
        {"\n\n\nquit 0\n", 4},
        {"quit\n", 1},
        {"quit 99999999999999999999\n", 1},
        {"# ok\nwait 5\n", 2},
        {"Quit 5\n", 1},
        {"drive 1000\n", 1},
        {"drive now\n", 1},
        {"sound_capture\n", 1},
        {"sound_capture a.wav b.wav\n", 1},
        {"drive_aside 1000\n", 1},
        {"drive_aside 1000 far\n", 1},
        {"drive_aside 1000 5x\n", 1},
        {"drive_aside -1 5\n", 1},
        {"drive_aside 1000 inf\n", 1},
        {"drive_aside 1000 5 6\n", 1},
        {"drive_speed 1000\n", 1},
        {"drive_speed 1000 -5\n", 1},
        {"drive_speed 1000 fast\n", 1},
        {"drive_speed 1000 500\n", 1},
        {"drive_speed 1000 nan\n", 1},
        {"draw_3d\n", 1},
        {"draw_3d no\n", 1},
        {"draw_3d OFF\n", 1},
        {"draw_3d off on\n", 1},
        {"draw_3d_off\n", 1},
        {"draw_3d_off 1000\n", 1},
        {"draw_3d_off 2000 1000\n", 1},
        {"draw_3d_off 1000 1000\n", 1},
        {"draw_3d_off soon 2000\n", 1},
        {"draw_3d_off 1000 -2000\n", 1},
        {"draw_3d_off 1000 2000 3000\n", 1},
        {"draw_3d_off 1000 99999999999\n", 1},
    };
    for (const Case& c : cases) {
        plat::RunScript s;
        plat::RunScriptError e;
        EXPECT_FALSE(plat::parse_run_script(c.text, s, e)) << c.text;
        EXPECT_EQ(e.line, c.line) << c.text;
        EXPECT_FALSE(e.text.empty()) << c.text;
    }
}

TEST_F(RunScriptTest, ClockMovesWithPumpsAndKeyPolls)
{
    plat::install_run_script(parse("frame_ms 25\n"));
    EXPECT_EQ(plat::clock().now_ms(), 1000u);
    EXPECT_EQ(plat::tick_count(), 1000u);
    plat::run_script_main_loop_pump();
    plat::run_script_main_loop_pump();
    // Two pumps of 25 ms from 1000. The polls below add 7 x 1 ms without counting as passes.
    EXPECT_EQ(plat::clock().now_ms(), 1050u);
    EXPECT_EQ(plat::run_script_pass(), 2u);
    for (int i = 0; i < 7; ++i)
        plat::run_script_key_poll();
    EXPECT_EQ(plat::clock().now_ms(), 1057u);
    // Sleeping on the script's clock moves it too, like any manual clock.
    plat::sleep_ms(3);
    EXPECT_EQ(plat::clock().now_ms(), 1060u);

    plat::remove_run_script();
    EXPECT_FALSE(plat::run_script_active());
    // With no script installed, neither call may count: the pass number stays at 0.
    plat::run_script_main_loop_pump();
    plat::run_script_key_poll();
    EXPECT_EQ(plat::run_script_pass(), 0u);
}

// A file stamped under a script carries the clock as its write time (ms after the epoch):
// two files a pass of the clock apart stay that far apart however long the real pass took;
// without a script a file keeps the time it was written at.
TEST_F(RunScriptTest, StampedFilesCarryTheClockNotTheRealTime)
{
    testsupport::ScratchDir dir;
    // Gives the write time in whole milliseconds, dropping any finer part. A failed stat gives -1,
    // which matches none of the expected times.
    const auto write_time_ms = [](const std::filesystem::path& p) -> long long {
        struct stat st {};
        if (stat(p.c_str(), &st) != 0)
            return -1;
        return static_cast<long long>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
    };
    const std::filesystem::path first = dir.path() / "lvl00_00.bmp", second = dir.path() / "lvl00_01.bmp";
    plat::install_run_script(parse("frame_ms 50\n"));
    plat::run_script_main_loop_pump(); // 1050
    testsupport::write_text(first, "a");
    EXPECT_TRUE(plat::run_script_stamp_file(first.string()));
    // The pass stalls: a loaded machine holds the program 300 ms between two frames.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    plat::run_script_main_loop_pump(); // 1100
    plat::run_script_key_poll();       // 1101
    testsupport::write_text(second, "b");
    EXPECT_TRUE(plat::run_script_stamp_file(second.string()));
    // The stamps lie 51 ms apart (one frame of 50 and one poll of 1) although at least 300 ms
    // really passed between the two writes.
    EXPECT_EQ(write_time_ms(first), 1050);
    EXPECT_EQ(write_time_ms(second), 1101);
    EXPECT_FALSE(plat::run_script_stamp_file((dir.path() / "missing.bmp").string()));

    plat::remove_run_script();
    const std::filesystem::path unscripted = dir.path() / "lvl00_02.bmp";
    testsupport::write_text(unscripted, "c");
    // Read before the stamp call, so that the comparison after it shows the refused call left the
    // time alone.
    const long long written = write_time_ms(unscripted);
    EXPECT_FALSE(plat::run_script_stamp_file(unscripted.string()));
    EXPECT_EQ(write_time_ms(unscripted), written);
    EXPECT_GT(written, 1000LL * 1000 * 1000) << "a real time, long after the epoch";
}

TEST_F(RunScriptTest, KeysChangeTheKeyStateWhenTheirTimeComes)
{
    // Frames of 20 ms from 1000: the pumps reach 1020, 1040, 1060 ...
    plat::install_run_script(parse("key 1040 27 down\nkey 1060 27 up\nkey 1045 n down\nkey 1046 N up\n"));
    plat::run_script_main_loop_pump(); // 1020
    EXPECT_FALSE(plat::key_down(plat::VK_ESCAPE));
    plat::run_script_main_loop_pump(); // 1040
    // A key is applied as soon as the clock reaches its time: 1040 is enough for the line at 1040.
    EXPECT_TRUE(plat::key_down(plat::VK_ESCAPE));
    EXPECT_NE(plat::get_async_key_state(plat::VK_ESCAPE) & 0x8000, 0);
    EXPECT_FALSE(plat::key_down('N'));
    // A wait that polls keys without frames sees time pass: N goes down at 1045 and up at
    // 1046.
    int polls = 0;
    // The limit ends the loop with a failed check, not a hang, should the key never go down.
    while (!plat::key_down('N') && polls < 100) {
        plat::run_script_key_poll();
        ++polls;
    }
    // From 1040, five polls of 1 ms reach 1045.
    EXPECT_EQ(polls, 5);
    plat::run_script_key_poll();
    EXPECT_FALSE(plat::key_down('N'));
    // The clock stands at 1046, before Escape's release at 1060.
    EXPECT_TRUE(plat::key_down(plat::VK_ESCAPE));
    // This frame jumps from 1046 over 1060, so a key line must also take effect when the clock
    // passes its time without stopping on it.
    plat::run_script_main_loop_pump(); // 1066
    EXPECT_FALSE(plat::key_down(plat::VK_ESCAPE));
}

TEST_F(RunScriptTest, QuitIsPostedBeforeTheNamedPassOnly)
{
    plat::install_run_script(parse("quit 3\n"));
    // Passes count from 1, so "quit 3" lets two pumps go by and shows on the third. The fourth
    // finds nothing, as the quit is posted once.
    EXPECT_FALSE(pump_sees_quit());
    EXPECT_FALSE(pump_sees_quit());
    EXPECT_TRUE(pump_sees_quit());
    EXPECT_EQ(plat::run_script_pass(), 3u);
    EXPECT_FALSE(pump_sees_quit());
}

TEST_F(RunScriptTest, DriveAsideFollowsTheClockLineByLine)
{
    EXPECT_EQ(plat::run_script_drive_aside(), 0.0f) << "no script";
    // Lines in any order; the clock starts at 1000 and a pump advances 20 ms.
    plat::install_run_script(parse("drive\ndrive_aside 1100 0\ndrive_aside 1040 -12.5\ndrive_aside 1020 70\n"));
    // Read before each pump, so the clock stands at 1000, 1020, 1040, 1060, 1080 and 1100. The
    // latest line whose time has come holds until the next one: -12.5 lasts from 1040 until 1100
    // sets 0 again.
    const float want[] = {0.0f, 70.0f, -12.5f, -12.5f, -12.5f, 0.0f};
    for (std::size_t pump = 0; pump < 6; ++pump) {
        EXPECT_EQ(plat::run_script_drive_aside(), want[pump]) << "pump " << pump;
        plat::run_script_main_loop_pump();
    }
    plat::remove_run_script();
    EXPECT_EQ(plat::run_script_drive_aside(), 0.0f);
}

TEST_F(RunScriptTest, DriveSpeedFollowsTheClockLineByLine)
{
    EXPECT_LT(plat::run_script_drive_speed(), 0.0f) << "no script";
    plat::install_run_script(parse("drive\ndrive_speed 1060 100\ndrive_speed 1020 0\ndrive_speed 1040 60\n"));
    // A negative speed means that no line holds yet, which keeps 0 free as a real speed. At 1000
    // there is none, 1020 gives 0, 1040 gives 60, and 1060 gives 100, which then stays.
    const float want[] = {-1.0f, 0.0f, 60.0f, 100.0f, 100.0f};
    for (std::size_t pump = 0; pump < 5; ++pump) {
        EXPECT_EQ(plat::run_script_drive_speed(), want[pump]) << "pump " << pump;
        plat::run_script_main_loop_pump();
    }
    plat::remove_run_script();
    EXPECT_LT(plat::run_script_drive_speed(), 0.0f);
}

TEST_F(RunScriptTest, DriveHoldsOnlyWhileAScriptWithItIsInstalled)
{
    EXPECT_FALSE(plat::run_script_drive());
    plat::install_run_script(parse("quit 3\n"));
    EXPECT_FALSE(plat::run_script_drive());
    // Installed straight over the quit script: a new script replaces the old one without a removal
    // in between.
    plat::install_run_script(parse("drive\n"));
    EXPECT_TRUE(plat::run_script_drive());
    plat::remove_run_script();
    EXPECT_FALSE(plat::run_script_drive());
}

TEST_F(RunScriptTest, SoundCaptureAndDrawingOffHoldOnlyWhileAScriptWithThemIsInstalled)
{
    EXPECT_EQ(plat::run_script_sound_capture(), "");
    // Without a script, drawing is on and the capture path is empty.
    EXPECT_TRUE(plat::run_script_draw_3d());
    plat::install_run_script(parse("sound_capture mix.wav\n"));
    EXPECT_EQ(plat::run_script_sound_capture(), "mix.wav");
    EXPECT_TRUE(plat::run_script_draw_3d());
    plat::install_run_script(parse("draw_3d off\n"));
    EXPECT_FALSE(plat::run_script_draw_3d());
    plat::remove_run_script();
    EXPECT_EQ(plat::run_script_sound_capture(), "");
    EXPECT_TRUE(plat::run_script_draw_3d());
}

// The 3D drawing is off while the clock stands in a stretch of a draw_3d_off line, from its
// first millisecond up to (not including) its last; lines in any order, overlapping or not.
TEST_F(RunScriptTest, DrawingIsOffOnlyWhileTheClockStandsInAStretch)
{
    EXPECT_TRUE(plat::run_script_draws_3d_now()) << "no script";
    plat::install_run_script(parse("draw_3d_off 1100 1120\ndraw_3d_off 1020 1060\ndraw_3d_off 1040 1080\n"));
    // The clock at each pump: 1000, 1020 ... 1140.
    const bool want[] = {true, false, false, false, true, false, true, true};
    for (std::size_t pump = 0; pump < 8; ++pump) {
        EXPECT_EQ(plat::run_script_draws_3d_now(), want[pump]) << "at " << plat::clock().now_ms();
        plat::run_script_main_loop_pump();
    }
    // This query answers for the draw_3d line alone, so the stretches leave it true.
    EXPECT_TRUE(plat::run_script_draw_3d()) << "the device is made to draw";
    plat::remove_run_script();
    EXPECT_TRUE(plat::run_script_draws_3d_now());
}

// Clears the variable first, so one set in the shell that runs the tests cannot change the result.
TEST_F(RunScriptTest, EnvironmentUnsetChangesNothing)
{
    ::unsetenv("RUZI_RUN_SCRIPT");
    plat::install_run_script_from_environment();
    EXPECT_FALSE(plat::run_script_active());
    EXPECT_FALSE(pump_sees_quit());
}

TEST_F(RunScriptTest, EnvironmentScriptIsInstalled)
{
    testsupport::ScratchDir dir;
    testsupport::write_text(dir.path() / "run.txt", "frame_ms 10\nquit 2\n");
    ::setenv("RUZI_RUN_SCRIPT", (dir.path() / "run.txt").c_str(), 1);
    // The script is loaded during this call, so the variable can be cleared right after it and
    // does not reach later tests.
    plat::install_run_script_from_environment();
    ::unsetenv("RUZI_RUN_SCRIPT");
    ASSERT_TRUE(plat::run_script_active());
    EXPECT_FALSE(pump_sees_quit());
    EXPECT_TRUE(pump_sees_quit());
    // Two passes of 10 ms from 1000.
    EXPECT_EQ(plat::clock().now_ms(), 1020u);
}

using RunScriptDeathTest = RunScriptTest;

// EXPECT_EXIT runs its block in a child process and matches the pattern against that child's
// stderr, so neither the exit nor the changed variable touches the test program.
TEST_F(RunScriptDeathTest, BadOrMissingFileIsFatal)
{
    testsupport::ScratchDir dir;
    // The blank second line counts, which puts the bad key line at 3.
    testsupport::write_text(dir.path() / "bad.txt", "frame_ms 20\n\nkey 1000 A sideways\n");
    const std::string bad = (dir.path() / "bad.txt").string();
    EXPECT_EXIT(
        {
            ::setenv("RUZI_RUN_SCRIPT", bad.c_str(), 1);
            plat::install_run_script_from_environment();
        },
        ::testing::ExitedWithCode(1), "run script .*bad.txt line 3: key takes");
    // Never written, so the path names no file.
    const std::string missing = (dir.path() / "none.txt").string();
    EXPECT_EXIT(
        {
            ::setenv("RUZI_RUN_SCRIPT", missing.c_str(), 1);
            plat::install_run_script_from_environment();
        },
        ::testing::ExitedWithCode(1), "run script .*none.txt: cannot be read");
}

} // namespace
