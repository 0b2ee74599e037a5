// What a listener hears of the sound engine's sources: the generated SOUND.INI and SOUND
// container played through OpenAL Soft's loopback device at a manual clock, the capture
// measured for loudness (RMS), pitch (zero crossings), distance and the reverb tail.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "../../../platform/sound/tests/sound_test_util.hpp"
#include "gen/sounds.hpp"
#include "plat/clock.hpp"
#include "plat/mixer.hpp"
#include "plat/sound_recording.hpp"
#include "sound/sndengine.hpp"
#include "sound/soundsystem.hpp"
#include "testsupport/testsupport.hpp"
#include "vezaroz/fileio.hpp"
#include "vezaroz/ini.hpp"

namespace {

constexpr int kRate = 44100; // quality 2

// Names are compared exactly, case included. An unknown name gives 0, and a frequency check built
// on it then has a tolerance of 0 as well, so a misspelt file name shows up as a failed pitch
// check.
double ToneOf(const char* a_File)
{
    for (const gen::SoundTone& t : gen::kSoundTones)
        if (std::string(t.name) == a_File)
            return t.frequency;
    return 0.0;
}

class SndHeardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto game = testsupport::product_dir() / "Game";
        ASSERT_TRUE(std::filesystem::exists(game / "Ini" / "SOUND.INI"));
        ASSERT_TRUE(xvga_init_fileio(nullptr, (game / "SOUND.IMG").string().c_str()));
        std::filesystem::copy_file(game / "Ini" / "SOUND.INI", m_dir.path() / "SOUND.INI");
        set_ini_path("");
        soundtest::use_null_sound_card();
        plat::remove_sound_recording();
        plat::mixer_reset();
        plat::set_clock(&m_clock);
    }
    void TearDown() override
    {
        // Hear ends the engine itself; this catches an instance still there after the test body.
        // It comes before the clock and the containers are taken away, while the engine can still
        // use them.
        if (CSndEngine::HasInstance())
            CSndEngine::Instance()->Exit();
        plat::set_sound_capture_file("");
        // The clock in use is a member of this fixture, so it must be unset before the fixture is
        // destroyed.
        plat::set_clock(nullptr);
        xvga_exit_fileio();
    }

    // Starts the engine from SOUND.INI with the listener at the origin, runs `a_Setup`, then
    // `a_Ms` of 20 ms frames (each with `a_Frame` and the sound system's update), and
    // returns what was heard.
    soundtest::Pcm Hear(const std::string& a_File, const std::function<void(CSndEngine&)>& a_Setup, int a_Ms,
                        const std::function<void(CSndEngine&, int)>& a_Frame = nullptr)
    {
        // The name is set before Init and the file is read only after Exit, so the capture holds
        // the whole run and the tests can give their windows in seconds from its start.
        plat::set_sound_capture_file(a_File);
        CSndEngine& eng = *CSndEngine::Instance();
        // EXPECT, not ASSERT: gtest's ASSERT macros return without a value, which a function
        // returning Pcm cannot do.
        EXPECT_TRUE(eng.Init(2, false));
        eng.LoadSettings("SOUND.INI");
        // With an unrotated listener at the origin, the z a test gives a source is also its
        // distance.
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        const float still[3] = {0, 0, 0};
        eng.SetListener(identity, still);
        a_Setup(eng);
        // The time passed to `a_Frame` is that before the step: 500 ms gives 25 frames, with t =
        // 0, 20, ... 480. A change made in `a_Frame` is in place for the update of the same frame.
        for (int t = 0, frame = 0; t < a_Ms; t += 20, ++frame) {
            if (a_Frame)
                a_Frame(eng, t);
            m_clock.advance_ms(20);
            SoundSystem::Instance().Update(frame);
        }
        eng.Exit();
        return soundtest::read_wav_file(a_File);
    }

    plat::ManualClock m_clock{1000};
    testsupport::ScratchDir m_dir;
};

// Play(true) loops the sample, so the tone fills the measured window however short the file is.
SndSource2d* Horn(CSndEngine& a_Eng, int a_Volume, int a_Pitch)
{
    SndSource2d* s = a_Eng.Get2dSources().Get(a_Eng.Create2dSource("Horn"));
    s->SetVolume(a_Volume);
    s->SetPitch(a_Pitch);
    s->Play(true);
    return s;
}

} // namespace

TEST_F(SndHeardTest, TwoDimensionalVolumeAndPitchAreHeard)
{
    const double tone = ToneOf("horn.wav");
    const soundtest::Pcm full = Hear(
        "full.wav", [](CSndEngine& e) { Horn(e, 100, 0); }, 500);
    const soundtest::Pcm half = Hear(
        "half.wav", [](CSndEngine& e) { Horn(e, 50, 0); }, 500);
    const soundtest::Pcm high = Hear(
        "high.wav", [](CSndEngine& e) { Horn(e, 100, 100); }, 500);
    ASSERT_EQ(full.rate, kRate);
    // The window leaves out the first and the last 50 ms of the 500 ms run, so the start and the
    // end of the sound do not pull the level down.
    const double loud = soundtest::rms(full, 0, 0.05, 0.45);
    // This level is the divisor of the next check, so it must be clearly above silence for the
    // ratio to mean anything.
    EXPECT_GT(loud, 3000.0);
    EXPECT_NEAR(soundtest::rms(half, 0, 0.05, 0.45) / loud, 0.5, 0.05) << "volume 50 of 100";
    EXPECT_NEAR(soundtest::frequency(full, 0, 0.05, 0.45), tone, tone * 0.02);
    // Pitch p multiplies the frequency by 1 + p/127, so 100 gives 1.787. The tolerance is 2% of
    // the unscaled tone, which is about 1.1% of the expected value.
    EXPECT_NEAR(soundtest::frequency(high, 0, 0.05, 0.45), tone * (1.0 + 100.0 / 127.0), tone * 0.02)
        << "pitch 100 plays 1.79 times higher";
}

TEST_F(SndHeardTest, ThreeDimensionalSourceFadesWithDistanceAndIsSilentBeyondItsRange)
{
    // The siren: minimum range 40, maximum 3000, volume 100; it loops.
    SndSource3d* siren = nullptr;
    const soundtest::Pcm pcm = Hear(
        "distance.wav",
        [&](CSndEngine& e) {
            // Setup runs before the first frame, so the pointer is filled by the time the frame
            // callback moves the source.
            siren = e.Get3dSources().Get(e.Create3dSource("POLITIE_SIRENE"));
            siren->SetPosition(D3DVECTOR{0, 0, 60});
            siren->Play(true);
        },
        1500,
        [&](CSndEngine&, int t) {
            // The exact comparison works because 500 and 1000 are multiples of the 20 ms step; a
            // time such as 510 would never match and the siren would stay where it was.
            if (t == 500)
                siren->SetPosition(D3DVECTOR{0, 0, 2500});
            if (t == 1000)
                siren->SetPosition(D3DVECTOR{0, 0, 3200});
        });
    // Each window starts 0.1 s after its distance was set, which leaves the change time to reach
    // the capture.
    const double near = soundtest::rms(pcm, 0, 0.1, 0.5);
    const double far = soundtest::rms(pcm, 0, 0.6, 1.0);
    const double beyond = soundtest::rms(pcm, 0, 1.1, 1.5);
    EXPECT_GT(near, 1000.0);
    EXPECT_GT(near, 10.0 * far);
    EXPECT_GT(far, 20.0) << "still heard short of the maximum range";
    EXPECT_LT(beyond, 1.0) << "stopped beyond it";
    EXPECT_NEAR(soundtest::frequency(pcm, 0, 0.1, 0.5), ToneOf("sirene.wav"), ToneOf("sirene.wav") * 0.03);
}

TEST_F(SndHeardTest, CaveRoomLeavesAReverbTailOnTheEffectsProvider)
{
    double burst[2] = {0, 0};
    double tail[2] = {0, 0};
    // Room 0 is the dry reference that room 8 is measured against; both arrays use the same index
    // as this one.
    const int rooms[2] = {0, 8};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE("room " + std::to_string(rooms[i]));
        const soundtest::Pcm pcm = Hear(
            "room" + std::to_string(rooms[i]) + ".wav",
            [&](CSndEngine& e) {
                bool opened = false;
                // A provider that matches by name but does not open is passed over, and the search
                // goes on to the next match.
                for (int p = 0; p < e.GetNr3dProviders() && !opened; ++p)
                    if (e.Get3dProviderName(p).find("Creative Labs EAX") != std::string::npos)
                        opened = e.Set3dProvider(p);
                // ASSERT leaves only this lambda. Hear still runs its 3000 ms, without a crash
                // sound, and the loop goes on to the next room.
                ASSERT_TRUE(opened);
                SoundSystem::Instance().SetRoomType(rooms[i]);
                // Crash: a 300 ms one-shot with reverb level 100, minimum range 30.
                SndSource3d* crash = e.Get3dSources().Get(e.Create3dSource("Crash"));
                crash->SetPosition(D3DVECTOR{0, 0, 30});
                crash->Play(false);
            },
            3000);
        // The window lies inside the 300 ms burst, clear of both its edges.
        burst[i] = soundtest::rms(pcm, 0, 0.02, 0.28);
        // The burst ends at 0.3 s; room type 8 decays within about a second.
        tail[i] = soundtest::rms(pcm, 0, 0.35, 0.9);
    }
    // Both bursts must be loud, or a quiet tail in room 0 could simply mean that nothing was
    // played.
    EXPECT_GT(burst[0], 1000.0);
    EXPECT_GT(burst[1], 1000.0);
    // The fixed floor is needed beside the ratio: if room 0 leaves a tail of exactly 0, the next
    // check would pass for the faintest noise.
    EXPECT_GT(tail[1], 5.0) << "the cave still rings";
    EXPECT_GT(tail[1], 10.0 * tail[0]);
}
