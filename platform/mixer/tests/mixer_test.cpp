/*
 * Checks the virtual mixer through its public functions: the volume's path to the master gain, the
 * refusal codes, the switch that hides the device, planted failures and the change hook. The
 * mixer's state is shared by the whole process, so the fixture resets it before and after each
 * test. Variables often start at values the call should not leave there, which shows that an
 * output was really written.
 */
#include <gtest/gtest.h>

#include "plat/mixer.hpp"

namespace {

// The reset does not remove a change hook, so a test that installs one has to take it out itself.
class VirtualMixer : public ::testing::Test {
protected:
    void SetUp() override { plat::mixer_reset(); }
    void TearDown() override { plat::mixer_reset(); }
};

} // namespace

TEST_F(VirtualMixer, SpeakersVolumeScalesTheMasterGainAndSurvivesReopening)
{
    EXPECT_EQ(plat::mixer_device_count(), 1);
    EXPECT_FLOAT_EQ(plat::mixer_master_gain(), 1.0f);

    plat::MixerHandle h = 0;
    ASSERT_EQ(plat::mixer_open(0, &h), plat::MIXER_NOERROR);
    plat::MixerLine line;
    ASSERT_EQ(plat::mixer_line_by_component(h, plat::MIXER_DST_SPEAKERS, &line), plat::MIXER_NOERROR);
    EXPECT_EQ(line.component_type, plat::MIXER_DST_SPEAKERS);
    plat::MixerControl ctl;
    ASSERT_EQ(plat::mixer_line_control(h, line.line_id, plat::MIXER_CONTROL_VOLUME, &ctl), plat::MIXER_NOERROR);
    EXPECT_EQ(ctl.minimum, 0);
    EXPECT_EQ(ctl.maximum, 65535);
    // Starts outside the control's range, so reading 65535 proves that the call wrote it.
    std::int32_t v = -1;
    ASSERT_EQ(plat::mixer_get_value(h, ctl.control_id, &v), plat::MIXER_NOERROR);
    EXPECT_EQ(v, 65535);
    // One step beyond each end of the range 0..65535; both ends themselves are accepted.
    EXPECT_EQ(plat::mixer_set_value(h, ctl.control_id, 65536), plat::MIXER_INVALPARAM);
    EXPECT_EQ(plat::mixer_set_value(h, ctl.control_id, -1), plat::MIXER_INVALPARAM);
    ASSERT_EQ(plat::mixer_set_value(h, ctl.control_id, 0), plat::MIXER_NOERROR);
    EXPECT_FLOAT_EQ(plat::mixer_master_gain(), 0.0f);
    ASSERT_EQ(plat::mixer_close(h), plat::MIXER_NOERROR);
    EXPECT_EQ(plat::mixer_close(h), plat::MIXER_INVALHANDLE);
    EXPECT_EQ(plat::mixer_open_handle_count(), 0);

    // A closed handle is refused; a new one sees the stored value.
    EXPECT_EQ(plat::mixer_get_value(h, ctl.control_id, &v), plat::MIXER_INVALHANDLE);
    // The volume belongs to the device and not to the handle, so the 0 written before the close is
    // still there.
    ASSERT_EQ(plat::mixer_open(0, &h), plat::MIXER_NOERROR);
    ASSERT_EQ(plat::mixer_get_value(h, ctl.control_id, &v), plat::MIXER_NOERROR);
    EXPECT_EQ(v, 0);
    ASSERT_EQ(plat::mixer_set_value(h, ctl.control_id, 32768), plat::MIXER_NOERROR);
    // 32768 / 65535 is about 0.500008, not exactly one half, hence the tolerance.
    EXPECT_NEAR(plat::mixer_master_gain(), 0.5f, 1e-4f);
    plat::mixer_close(h);
}

TEST_F(VirtualMixer, OnlyTheSpeakersLineHasAVolumeControl)
{
    plat::MixerHandle h = 0;
    ASSERT_EQ(plat::mixer_open(0, &h), plat::MIXER_NOERROR);
    plat::MixerLine line;
    // The last value, 5, matches none of the header's component types and stands for an unknown
    // one.
    for (std::uint32_t c :
         {plat::MIXER_DST_WAVEIN, plat::MIXER_DST_VOICEIN, plat::MIXER_SRC_LINE, plat::MIXER_SRC_MICROPHONE,
          plat::MIXER_SRC_SYNTHESIZER, plat::MIXER_SRC_COMPACTDISC, plat::MIXER_SRC_WAVEOUT, 5u})
        EXPECT_EQ(plat::mixer_line_by_component(h, c, &line), plat::MIXER_INVALLINE) << c;
    ASSERT_EQ(plat::mixer_line_by_component(h, plat::MIXER_DST_SPEAKERS, &line), plat::MIXER_NOERROR);
    plat::MixerControl ctl;
    EXPECT_EQ(plat::mixer_line_control(h, line.line_id, plat::MIXER_CONTROL_BASS, &ctl), plat::MIXER_INVALCONTROL);
    EXPECT_EQ(plat::mixer_line_control(h, line.line_id, plat::MIXER_CONTROL_TREBLE, &ctl), plat::MIXER_INVALCONTROL);
    // The type is valid here, so the refusal can come only from the null output pointer.
    EXPECT_EQ(plat::mixer_line_control(h, line.line_id, plat::MIXER_CONTROL_VOLUME, nullptr), plat::MIXER_INVALPARAM);
    EXPECT_EQ(plat::mixer_open(1, &h), plat::MIXER_BADDEVICEID);
    plat::mixer_close(h);
}

TEST_F(VirtualMixer, NoMixerSwitchRemovesTheDeviceAndLeavesTheGainAlone)
{
    // Opened before the switch goes on, to show that a handle already held is refused as well.
    plat::MixerHandle h = 0;
    ASSERT_EQ(plat::mixer_open(0, &h), plat::MIXER_NOERROR);
    plat::set_no_mixer(true);
    EXPECT_EQ(plat::mixer_device_count(), 0);
    // Starts nonzero so that the 0 expected below proves a failed open clears the output.
    plat::MixerHandle h2 = 7;
    EXPECT_EQ(plat::mixer_open(0, &h2), plat::MIXER_BADDEVICEID);
    EXPECT_EQ(h2, 0u);
    plat::MixerLine line;
    EXPECT_EQ(plat::mixer_line_by_component(h, plat::MIXER_DST_SPEAKERS, &line), plat::MIXER_INVALHANDLE);
    EXPECT_FLOAT_EQ(plat::mixer_master_gain(), 1.0f);
    // Closing still works with the switch on, because it does not ask whether the device is
    // present.
    plat::mixer_close(h);
}

TEST_F(VirtualMixer, InjectedFailureHitsOnceThenClears)
{
    plat::mixer_fail_next(plat::MixerOp::open, plat::MIXER_NODRIVER);
    plat::MixerHandle h = 0;
    EXPECT_EQ(plat::mixer_open(0, &h), plat::MIXER_NODRIVER);
    EXPECT_EQ(plat::mixer_open_handle_count(), 0);
    ASSERT_EQ(plat::mixer_open(0, &h), plat::MIXER_NOERROR);
    // The control id and the value 5 are both valid, so the planted code is the sole reason to
    // fail. The volume still reading 65535 shows that nothing was stored.
    plat::mixer_fail_next(plat::MixerOp::set, plat::MIXER_INVALFLAG);
    EXPECT_EQ(plat::mixer_set_value(h, 1, 5), plat::MIXER_INVALFLAG);
    std::int32_t v = 0;
    ASSERT_EQ(plat::mixer_get_value(h, 1, &v), plat::MIXER_NOERROR);
    EXPECT_EQ(v, 65535);
    plat::mixer_close(h);
}

namespace {

// The hook is a plain function pointer without arguments, so what it saw has to go into globals.
// The gain starts at -1, outside 0..1, to stand for a hook that has not run.
int g_hook_calls = 0;
float g_gain_seen = -1.0f;

void count_hook()
{
    ++g_hook_calls;
    // The hook runs without the mixer's lock held, so it may read the gain.
    g_gain_seen = plat::mixer_master_gain();
}

} // namespace

TEST_F(VirtualMixer, ChangeHookSeesEveryGainChangeAndNotARefusedOne)
{
    g_hook_calls = 0;
    // Installed after the fixture's reset, which therefore does not count. The calls then go 1 for
    // the write of 0, still 1 after the refused 70000, 2 for the switch and 3 for the reset.
    plat::set_mixer_change_hook(&count_hook);
    plat::MixerHandle h = 0;
    ASSERT_EQ(plat::mixer_open(0, &h), plat::MIXER_NOERROR);
    plat::MixerControl ctl;
    ASSERT_EQ(plat::mixer_line_control(h, 0, plat::MIXER_CONTROL_VOLUME, &ctl), plat::MIXER_NOERROR);

    ASSERT_EQ(plat::mixer_set_value(h, ctl.control_id, 0), plat::MIXER_NOERROR);
    EXPECT_EQ(g_hook_calls, 1);
    EXPECT_FLOAT_EQ(g_gain_seen, 0.0f);
    EXPECT_EQ(plat::mixer_set_value(h, ctl.control_id, 70000), plat::MIXER_INVALPARAM);
    EXPECT_EQ(g_hook_calls, 1);
    plat::set_no_mixer(true);
    EXPECT_EQ(g_hook_calls, 2);
    EXPECT_FLOAT_EQ(g_gain_seen, 1.0f);
    // The gain is 1 both before and after this reset, yet the hook is called: it reports changes
    // that may move the gain without comparing values.
    plat::mixer_reset();
    EXPECT_EQ(g_hook_calls, 3);

    // Removed before the fixture's final reset, which would otherwise call it again, as would
    // later tests.
    plat::set_mixer_change_hook(nullptr);
    plat::set_no_mixer(false);
    EXPECT_EQ(g_hook_calls, 3);
}
