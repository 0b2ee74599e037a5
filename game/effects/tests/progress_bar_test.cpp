// The loading progress bar on a RACER.INI of its own and the recording 3D device: the
// percentage each step shows, one scene with the overlay and one shown frame a drawn step,
// the calibration run's table, and the assertions and the fatal end of a bad run.
#include <plat/d3d_gl.hpp>
#include <plat/d3d_recording.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dx3d/device.hpp"
#include "engine/engine_seams.hpp"
#include "game/effects/progress_bar.hpp"
#include "game/race/config_files.hpp"
#include "plat/clock.hpp"
#include "quorsupport/assert.hpp"
#include "testsupport/testsupport.hpp"
#include "vezaroz/gfx.hpp"
#include "vezaroz/ini.hpp"

namespace {

namespace fs = std::filesystem;

// The hooks are plain function pointers and can't carry the fixture, so they reach the recorder
// through this pointer. It doesn't own the recorder: SetUp sets it, and TearDown clears it once
// the hooks are gone.
plat::D3DRecorder* g_ProgressRecorder = nullptr;

// Writes into the same list as the device's own calls, so a test can check where the overlay falls
// between BeginScene and EndScene.
void note_overlay()
{
    g_ProgressRecorder->calls.push_back("overlay");
}

void note_shown()
{
    g_ProgressRecorder->calls.push_back("shown");
}

class ProgressBar : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Kept before the folder changes, so that TearDown can go back to it.
        m_Home = fs::current_path();
        fs::create_directories(m_Dir.path() / "Ini");
        testsupport::enter_folder(m_Dir.path());
        set_config_folder("Ini");
        set_ini_path("Ini");
        config_files().Clear();
        Table("CALCULATE=0\r\nCOUNT=0\r\n");
        config_files().Register("RACER.INI", kSystemSettings);
        // Time stands still unless a test advances this clock, which makes the calibration shares
        // exact.
        plat::set_clock(&m_Clock);
        ASSERT_EQ(xvga_start_test_screen(), 1);
        d3d_set_screen(d3d_screen_info{});
        // The factory has to be in place before init_d3dlib, which creates the device through it.
        plat::set_direct3d_factory(plat::recording_direct3d_factory(m_Recorder));
        init_d3dlib(1, 10, 10, 4096);
        g_ProgressRecorder = m_Recorder.get();
        install_progress_bar_hooks({&note_overlay, &note_shown});
        m_Before = GetAssertHandler();
        // Turns a failed assertion into an exception whose text a test can read. The former
        // handler is kept and put back in TearDown.
        SetAssertHandler(ThrowAssertion);
    }
    void TearDown() override
    {
        SetAssertHandler(m_Before);
        // Instance() makes the bar on first use, so Exists() is asked first to avoid creating one
        // just to delete it. Deleting it gives the next test a fresh bar.
        if (CProgressBar::Exists())
            delete &CProgressBar::Instance();
        install_progress_bar_hooks({});
        rceng_set_progress_handler(nullptr);
        g_ProgressRecorder = nullptr;
        exit_d3dlib();
        exit_xvga_lib();
        xvga_reset_for_tests();
        d3d_set_screen(d3d_screen_info{});
        plat::set_direct3d_factory(plat::gl_direct3d_factory());
        plat::set_clock(nullptr);
        config_files().Clear();
        testsupport::enter_folder(m_Home);
    }
    // Replaces the whole file, so nothing from an earlier table remains. The path is relative and
    // needs the scratch folder that SetUp entered.
    static void Table(const std::string& lines) { testsupport::write_text("Ini/RACER.INI", "[PROGRESS]\r\n" + lines); }
    // The stored table "COUNT=n" and "percent<i>=value" lines.
    static std::string Stored(const std::vector<int>& values)
    {
        // For the values 10 and 40 this gives COUNT=2, percent0=10 and percent1=40.
        std::string out = "COUNT=" + std::to_string(values.size()) + "\r\n";
        for (std::size_t i = 0; i < values.size(); ++i)
            out += "percent" + std::to_string(i) + "=" + std::to_string(values[i]) + "\r\n";
        return out;
    }
    // The percentages shown by `steps` steps of one run.
    static std::vector<int> Run(int steps)
    {
        // The percentage is read after each Handle, so the list holds what that step showed. End
        // is part of the run because a calibration run writes its table there.
        CProgressBar& bar = CProgressBar::Instance();
        bar.Start();
        std::vector<int> shown;
        for (int i = 0; i < steps; ++i) {
            bar.Handle();
            shown.push_back(bar.GetPercent());
        }
        bar.End();
        return shown;
    }
    static int Read(const std::string& key)
    {
        set_ini_filename("RACER.INI");
        return read_ini_value_setting("PROGRESS", key.c_str());
    }

    testsupport::ScratchDir m_Dir;
    fs::path m_Home;
    plat::ManualClock m_Clock;
    std::shared_ptr<plat::D3DRecorder> m_Recorder = std::make_shared<plat::D3DRecorder>();
    AssertHandler m_Before = nullptr;
};

TEST_F(ProgressBar, EachStepShowsItsStoredPercentageClampedAndBeyondTheTableTheLast)
{
    const struct {
        const char* what;
        std::string table;
        int steps;
        std::vector<int> shown;
    } cases[] = {
        {"an empty table", Stored({}), 3, {0, 0, 0}},
        {"a rising table", Stored({10, 40, 100}), 3, {10, 40, 100}},
        {"out of range values", Stored({-5, 150, 50}), 3, {0, 100, 50}},
        {"steps beyond the table", Stored({20, 60}), 5, {20, 60, 60, 60, 60}},
    };
    for (const auto& c : cases) {
        // The table is written before each run because Start reads it; the same bar serves all the
        // cases.
        Table("CALCULATE=0\r\n" + c.table);
        const std::string before = testsupport::read_text("Ini/RACER.INI");
        EXPECT_EQ(Run(c.steps), c.shown) << c.what;
        EXPECT_EQ(testsupport::read_text("Ini/RACER.INI"), before) << c.what << ": a normal run writes nothing";
    }
}

TEST_F(ProgressBar, ANormalStepIsOneSceneWithTheOverlayThenTheShownFrame)
{
    Table("CALCULATE=0\r\n" + Stored({}));
    CProgressBar& bar = CProgressBar::Instance();
    bar.Start();
    // Drops what the setup and Start recorded, so that only the three steps are compared.
    m_Recorder->clear();
    for (int i = 0; i < 3; ++i)
        bar.Handle();
    std::vector<std::string> expected;
    for (int i = 0; i < 3; ++i)
        expected.insert(expected.end(), {"BeginScene", "overlay", "EndScene", "shown"});
    EXPECT_EQ(m_Recorder->calls, expected);
    bar.End();
}

TEST_F(ProgressBar, TheStageLoadersStepsReachTheBarOnceInstalled)
{
    Table("CALCULATE=0\r\n" + Stored({30, 70}));
    CProgressBar::Instance().Start();
    // Goes through the engine's seam instead of calling the bar, which shows that the hooks
    // installed in SetUp lead to Handle.
    seam_handle_progress_bar();
    EXPECT_EQ(CProgressBar::Instance().GetPercent(), 30);
    seam_handle_progress_bar();
    EXPECT_EQ(CProgressBar::Instance().GetPercent(), 70);
    EXPECT_EQ(CProgressBar::Instance().GetNrTimesCalled(), 2);
}

TEST_F(ProgressBar, ACalibrationRunDrawsNothingAndWritesTheShareOfTheLoadTimeOfEachStep)
{
    Table("CALCULATE=1\r\n" + Stored({5, 5}));
    CProgressBar& bar = CProgressBar::Instance();
    bar.Start();
    m_Recorder->clear();
    // The waits come before each step, so the steps fall at 0, 100, 150, 400, 400 and 1000 ms.
    const int waits[] = {0, 100, 50, 250, 0, 600};
    for (int ms : waits) {
        m_Clock.advance_ms(static_cast<std::uint64_t>(ms));
        bar.Handle();
    }
    EXPECT_TRUE(m_Recorder->calls.empty());
    // This second counts towards the total but belongs to no step, so the last step ends at 50 and
    // not at 100.
    m_Clock.advance_ms(1000); // what follows the last step
    bar.End();
    EXPECT_EQ(Read("COUNT"), 6);
    // Each value is the time up to the step over the total, cut to a whole number: 100 of 2000
    // gives 5, and 150 gives 7.5, stored as 7.
    const int expected[] = {0, 5, 7, 20, 20, 50}; // of 2000 ms in all
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Read("percent" + std::to_string(i)), expected[i]) << i;
    // The flag stays set, so the next run calibrates again.
    EXPECT_EQ(Read("CALCULATE"), 1);
}

TEST_F(ProgressBar, ACalibrationRunThatTookNoTimeFinishedEveryStep)
{
    Table("CALCULATE=1\r\nCOUNT=0\r\n");
    // The clock never moves here, so the total is 0 and no share can be divided out; every step is
    // stored as 100 instead.
    Run(18);
    EXPECT_EQ(Read("COUNT"), 18);
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ(Read("percent" + std::to_string(i)), 100) << i;
}

TEST_F(ProgressBar, BadRunsAreReported)
{
    // Gives the assertion's message, or a fixed text when none was raised, so a missing assertion
    // fails the comparison with a readable result.
    const auto text = [](const auto& action) {
        try {
            action();
        } catch (const CQuorException& e) {
            return std::string(e.what());
        }
        return std::string("no assertion");
    };
    EXPECT_THAT(
        text([] { CProgressBar::Instance().End(); }),
        ::testing::AllOf(::testing::HasSubstr("m_Inited"), ::testing::HasSubstr("Progress clock wasn't inited!")));

    Table("CALCULATE=1\r\nCOUNT=0\r\n");
    CProgressBar& bar = CProgressBar::Instance();
    bar.Start();
    // All these steps are accepted and bring the count to 1000. One more is refused, and so is
    // ending the run at that count.
    for (int i = 0; i < CProgressBar::MAX_NR_TIMES; ++i)
        bar.Handle();
    EXPECT_THAT(text([&] { bar.Handle(); }), ::testing::HasSubstr("m_NrTimesCalled incorrect: 1000!"));
    EXPECT_THAT(text([&] { bar.End(); }), ::testing::HasSubstr("g_nr_times_called incorrect: 1000!"));
    // Start sets the count back to 0 even though the run before it never ended properly, and
    // ending without a step is refused as well.
    EXPECT_THAT(text([&] {
                    bar.Start();
                    bar.End();
                }),
                ::testing::HasSubstr("g_nr_times_called incorrect: 0!"));
}

using ProgressBarDeathTest = ProgressBar;

TEST_F(ProgressBarDeathTest, AStoredCountOutsideTheTableEndsTheGame)
{
    for (const char* count : {"1001", "-1"}) {
        Table(std::string("CALCULATE=0\r\nCOUNT=") + count + "\r\n");
        // The exit happens in a child process, so the loop goes on to the second count. The
        // expected text repeats the count as it was read from the file.
        EXPECT_EXIT(CProgressBar::Instance().Start(), ::testing::ExitedWithCode(1),
                    ::testing::HasSubstr(std::string("nr_percents read incorrect: ") + count + "!"))
            << count;
    }
}

} // namespace
