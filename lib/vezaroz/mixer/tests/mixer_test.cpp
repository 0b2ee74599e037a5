/*
 * Tests the volume functions, the control search and the error texts against a plat mixer that can
 * be reset, switched off or told to fail its next call. The fixture resets that mixer around each
 * test, so the speakers start at 65535 with no handle open. Fatal errors end the process, so those
 * cases run under EXPECT_EXIT, which executes the statement in a child process and matches its
 * exit code and error output.
 */
#include <gtest/gtest.h>

#include <string>

#include "plat/mixer.hpp"
#include "quorsupport/debuglog.hpp"
#include "testsupport/testsupport.hpp"
#include "vezaroz/mixer.hpp"

using testsupport::read_text;

namespace {

constexpr int kSpeakers = 4;

class MixerVolume : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::mixer_reset();
        quor_detail::reset_debug_log_for_tests();
        // GoogleTest allows one stdout capture at a time, so TearDown has to end this one before
        // the next test begins its own.
        testing::internal::CaptureStdout();
        LogDebug("start");
        set_debug_output(0, 1);
    }
    void TearDown() override
    {
        set_debug_output(0, 0);
        testing::internal::GetCapturedStdout();
        plat::mixer_reset();
    }
    // As a member it is constructed before SetUp runs and destroyed after TearDown.
    testsupport::ScratchDir dir;
};

} // namespace

TEST_F(MixerVolume, PauseSilencesTheSpeakersAndRestoresThem)
{
    const int v = get_mixer_volume(kSpeakers);
    EXPECT_EQ(v, 65535);
    EXPECT_EQ(set_mixer_volume(kSpeakers, 0), 0);
    EXPECT_EQ(get_mixer_volume(kSpeakers), 0);
    // The gain is read from the mixer itself, so the test does not rest on get_mixer_volume alone:
    // 0 gives 0.0 and 65535 gives 1.0.
    EXPECT_FLOAT_EQ(plat::mixer_master_gain(), 0.0f);
    EXPECT_EQ(set_mixer_volume(kSpeakers, v), 0);
    EXPECT_EQ(get_mixer_volume(kSpeakers), v);
    EXPECT_FLOAT_EQ(plat::mixer_master_gain(), 1.0f);
    // Nothing stays open between calls; the range ends are accepted.
    EXPECT_EQ(plat::mixer_open_handle_count(), 0);
    EXPECT_EQ(set_mixer_volume(kSpeakers, 65535), 0);
}

TEST_F(MixerVolume, WithoutAMixerReadsGiveMinusOneAndWritesTouchNothing)
{
    plat::set_no_mixer(true);
    EXPECT_EQ(get_mixer_volume(kSpeakers), -1);
    EXPECT_EQ(set_mixer_volume(kSpeakers, 0), 10000);
    EXPECT_EQ(set_mixer_volume(kSpeakers, 70000), 10000); // no control, so no range to break
    EXPECT_EQ(find_mixer_control(kSpeakers, 0), 0);
    plat::set_no_mixer(false);
    // Still the starting value, so neither refused write took effect once the mixer is back.
    EXPECT_EQ(get_mixer_volume(kSpeakers), 65535);
}

TEST_F(MixerVolume, ALineWithoutVolumeControlIsLikeNoMixerAndTheMissingLineIsLogged)
{
    // Its length is where the later search of the log starts, so a message written earlier cannot
    // satisfy the check.
    const std::string before = read_text("debug.txt");
    // The codes known_component accepts, apart from the speakers' 4. None may be fatal here, only
    // reported as having no control.
    for (int code : {7, 8, 4098, 4099, 4100, 4101, 4104}) {
        EXPECT_EQ(get_mixer_volume(code), -1) << code;
        EXPECT_EQ(set_mixer_volume(code, 100), 10000) << code;
    }
    EXPECT_NE(read_text("debug.txt").find(" : error geting line info (invalid audio line)\n", before.size()),
              std::string::npos);
    // The speakers line has a volume control only.
    EXPECT_EQ(find_mixer_control(kSpeakers, 1), 0);
    EXPECT_EQ(find_mixer_control(kSpeakers, 2), 0);
    EXPECT_EQ(plat::mixer_open_handle_count(), 0);
}

TEST_F(MixerVolume, FindLeavesTheDeviceOpenForTheCallerUntilTheNextOperation)
{
    EXPECT_EQ(find_mixer_control(kSpeakers, 0), 1);
    EXPECT_EQ(plat::mixer_open_handle_count(), 1);
    // The second search closes the handle left by the first, so the count stays at 1 instead of
    // rising to 2.
    EXPECT_EQ(find_mixer_control(kSpeakers, 0), 1);
    EXPECT_EQ(plat::mixer_open_handle_count(), 1);
    // Closes the handle left open above, opens its own for the read and closes that too, which
    // brings the count to 0.
    EXPECT_EQ(get_mixer_volume(kSpeakers), 65535);
    EXPECT_EQ(plat::mixer_open_handle_count(), 0);
}

TEST_F(MixerVolume, ARefusedWriteIsNotReportedAsDone)
{
    // The value 10 is within range, so the call gets as far as the write and meets the prepared
    // failure there. The later read of 65535 shows that 10 was not stored.
    plat::mixer_fail_next(plat::MixerOp::set, plat::MIXER_INVALHANDLE);
    EXPECT_EQ(set_mixer_volume(kSpeakers, 10), 10000);
    EXPECT_EQ(get_mixer_volume(kSpeakers), 65535);
    EXPECT_EQ(plat::mixer_open_handle_count(), 0);
}

// Plain numbers stand in the table instead of the plat constants, so a changed constant fails the
// test as well. Codes 0 and 3 have no case of their own and must reach the default text.
TEST(MixerErrorString, NamesEveryKnownResult)
{
    const struct {
        int code;
        const char* text;
    } cases[] = {{2, "invalid mixer devive id (mixerobj)"},        {5, "invalid mixer object handle"},
                 {6, "no driver available for this mixer device"}, {10, "one or more flags are invalid"},
                 {11, "one or more parameters are invalid"},       {1024, "invalid audio line"},
                 {1025, "the control reference is invalid"},       {0, "unknown error or warning by Win95"},
                 {3, "unknown error or warning by Win95"}};
    for (const auto& c : cases)
        EXPECT_STREQ(mixer_error_string(c.code), c.text) << c.code;
}

using MixerVolumeDeathTest = MixerVolume;

// GoogleTest runs suites whose names end in DeathTest before the others, which is why the fixture
// has a second name.
TEST_F(MixerVolumeDeathTest, BadArgumentsAreFatal)
{
    EXPECT_EXIT(set_mixer_volume(kSpeakers, 70000), ::testing::ExitedWithCode(1),
                "Fout:  .*mixer\\.cpp\\([0-9]+\\) : error setting volume value out of bounds 70000 \\[0\\.\\.65535\\]");
    EXPECT_EXIT(set_mixer_volume(kSpeakers, -1), ::testing::ExitedWithCode(1), "out of bounds -1 \\[0\\.\\.65535\\]");
    EXPECT_EXIT(get_mixer_volume(5), ::testing::ExitedWithCode(1), "Fout:  .*\\([0-9]+\\) : unknown device selected 5");
    EXPECT_EXIT(set_mixer_volume(0, 1), ::testing::ExitedWithCode(1), "unknown device selected 0");
    // 3 is the first index past the control table and -1 the last one before it.
    EXPECT_EXIT(find_mixer_control(kSpeakers, 3), ::testing::ExitedWithCode(1),
                "Fout:  .*\\([0-9]+\\) : control type out of bounds error \\(3\\)");
    EXPECT_EXIT(find_mixer_control(kSpeakers, -1), ::testing::ExitedWithCode(1), "control type out of bounds error");
    // Unknown codes are refused even without a mixer.
    plat::set_no_mixer(true);
    // The component check comes before the search, so a missing mixer cannot turn this into a
    // return of -1.
    EXPECT_EXIT(get_mixer_volume(5), ::testing::ExitedWithCode(1), "unknown device selected 5");
}

TEST_F(MixerVolumeDeathTest, DeviceFailuresAreFatalWithTheResultText)
{
    // The failure is set up inside the statement, so it exists only in the child process and
    // cannot reach a later check.
    EXPECT_EXIT(
        {
            plat::mixer_fail_next(plat::MixerOp::open, plat::MIXER_NODRIVER);
            get_mixer_volume(kSpeakers);
        },
        ::testing::ExitedWithCode(1), "error opening mixer device \\(no driver available for this mixer device\\)");
    // The first value read happens inside find_mixer_control, so the prepared failure strikes
    // during the search, before get_mixer_volume makes its own read.
    EXPECT_EXIT(
        {
            plat::mixer_fail_next(plat::MixerOp::get, plat::MIXER_INVALCONTROL);
            get_mixer_volume(kSpeakers);
        },
        ::testing::ExitedWithCode(1), "error get mixer control details \\(the control reference is invalid\\)");
}
