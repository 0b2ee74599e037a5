// Force feedback: the settings from the two INI files, the manager's slots and room rule on
// the fake device, and the updates.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "input/force_feedback.hpp"
#include "plat/input_fake.hpp"
#include "shared/settings.hpp"
#include "testsupport/testsupport.hpp"

namespace {

namespace fake = plat::fake_input;

// Every effect on, with priorities engine 1, spring 2, surface 3, slope 4, impulse 5,
// shake 6; asphalt (number 1) and grass (3) with frictions 100 and 40.
const char* const kAllOn = "[Effects]\r\nHumminEngine=1\r\nSpring=1\r\nSurface=1\r\nCollisionShake=1\r\n"
                           "CollisionImpulse=0\r\nSlope=1\r\n"
                           "[RegularEngine]\r\nMagnitude=4000\r\nMinimumPeriod=0.02\r\nMaximumPeriod=0.1\r\n"
                           "PeriodicWaveform=0\r\nPriority=1\r\nAttackLevel=2000\r\nAttackTime=0.25\r\n"
                           "[HeavyEngine]\r\nMagnitude=8000\r\nPriority=7\r\n"
                           "[SpringEffect]\r\nMagnitude=10000\r\nPriority=2\r\n"
                           "[SurfaceID]\r\nSURFACE_ASPHALT=1\r\nSURFACE_LIGHTGRASS=3\r\n"
                           "[SurfaceFriction]\r\nSURFACE_DEFAULT=80\r\nSURFACE_ASPHALT=100\r\nSURFACE_LIGHTGRASS=40\r\n"
                           "[SurfaceEffect]\r\nPriority=3\r\n"
                           "[SurfaceDefaultEffect]\r\nMagnitude=1000\r\nMinimumPeriod=0.05\r\nMaximumPeriod=0.2\r\n"
                           "[SurfaceAsphaltEffect]\r\nMagnitude=2000\r\nMinimumPeriod=0.05\r\nMaximumPeriod=0.25\r\n"
                           "PeriodicWaveform=0\r\n"
                           "[SurfaceLightGrassEffect]\r\nMagnitude=6000\r\nMinimumPeriod=0.1\r\nMaximumPeriod=0.5\r\n"
                           "PeriodicWaveform=3\r\n"
                           "[SlopeEffect]\r\nMaximumMagnitude=3000\r\nDirection=18000\r\nPriority=4\r\n"
                           "[CollisionImpulseEffect]\r\nPriority=5\r\n"
                           "[CollisionShakeEffect]\r\nMinimumMagnitude=2000\r\nMaximumMagnitude=10000\r\n"
                           "Period=0.05\r\nPeriodicWaveform=2\r\nDuration=0.3\r\nPriority=6\r\n";

// Each test runs against one fake force-feedback wheel and its own Ini folder. Create starts the
// manager on a chosen ForceFeedback.ini, the free functions then drive its slots, and Slot and
// Calls show the stored parameters and what reached the device.
class ForceFeedback : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directory("Ini");
        CQuorSettings::SetIniFolder("Ini");
        // Level 2 selects 100 %, so magnitudes reach the effects unscaled unless a test writes
        // another game.ini before Create.
        testsupport::write_text("Ini/game.ini", "[InputGeneral]\r\nForceFeedbackLevel=2\r\n");
        // The backend has to be chosen before the input system is created, or the system would be
        // made for another one.
        plat::set_input_backend(plat::InputBackend::Fake);
        fake::reset();
        plat::InputDeviceCaps caps{"wheel", 3, 8, false, true};
        fake::add_device(plat::InputKind::Joystick, caps);
        m_sys = plat::create_input_system();
        ASSERT_TRUE(m_sys);
        m_joy = m_sys->create_device(plat::InputKind::Joystick, true, 0);
        ASSERT_TRUE(m_joy);
    }
    void TearDown() override
    {
        // The manager was given a bare pointer to the joystick, so it goes first; the joystick
        // then goes before the system that created it.
        DestroyForceFeedbackManager();
        m_joy.reset();
        m_sys.reset();
        fake::reset();
        plat::set_input_backend(plat::InputBackend::Sdl);
        CQuorSettings::SetIniFolder("Ini");
    }
    // An empty ini leaves the file absent, which is how a test gets the built-in defaults. Tests
    // that need another game.ini must write it before this call, since the settings are read while
    // the manager is created.
    ForceFeedbackManager& Create(const std::string& ini)
    {
        if (!ini.empty())
            testsupport::write_text("Ini/ForceFeedback.ini", ini);
        CreateForceFeedbackManager(m_joy.get());
        // Drops the calls made during creation, so that a test sees just those its own updates
        // cause.
        fake::clear_ff_calls();
        return ForceFeedbackManager::Instance();
    }
    // Reading empties the log: each use returns the calls since the previous one.
    static std::vector<std::string> Calls()
    {
        std::vector<std::string> out;
        for (const auto& c : fake::ff_calls())
            out.push_back(fake::ff_call_text(c));
        fake::clear_ff_calls();
        return out;
    }
    static ForceFeedbackEffect& Slot(int slot) { return ForceFeedbackManager::Instance().GetEffect(slot); }

    testsupport::ScratchDir m_dir;
    std::unique_ptr<plat::InputSystem> m_sys;
    std::unique_ptr<plat::InputDevice> m_joy;
};

TEST_F(ForceFeedback, WithoutItsFileEverythingIsOffAndTheFileIsWrittenWithEveryKey)
{
    // Level 1 picks the average level, so the 60 written here must come back as the percentage;
    // the maximum level is left out to see it filled in.
    testsupport::write_text("Ini/game.ini",
                            "[InputGeneral]\r\nForceFeedbackLevel=1\r\nForceFeedbackAverageLevel=60\r\n");
    ForceFeedbackManager& m = Create("");
    const EnabledEffects& on = m.GetSettings().GetEnabledEffects();
    EXPECT_EQ(on.engine + on.spring + on.surface + on.collision_shake + on.collision_impulse + on.slope, 0);
    EXPECT_EQ(m.GetSettings().LevelPercentage(), 60) << "the levels come from game.ini";
    const std::string written = testsupport::read_text("Ini/ForceFeedback.ini");
    for (const char* line : {"[Effects]", "HumminEngine=0", "Square=4", "[SurfaceID]", "SURFACE_NONE=-1",
                             "SURFACE_SNOW=9", "[SurfaceSnowEffect]", "FadeTime=0", "AngelInherentToMaximumMagnitude=0",
                             "[CollisionShakeEffect]", "Duration=0"})
        EXPECT_NE(written.find(line), std::string::npos) << line;
    const std::string game = testsupport::read_text("Ini/game.ini");
    EXPECT_NE(game.find("ForceFeedbackMaximumLevel=100"), std::string::npos);
    EXPECT_NE(game.find("ForceFeedbackAverageLevel=60"), std::string::npos) << "a present key stays";

    // Nothing exists, so nothing is sent, whatever the updates ask.
    UpdateEngineEffect(3000, 6000, 0, true);
    UpdateSpringEffect(1, 1, 1, 1, true);
    UpdateSurfaceEffect(1, 1, 1, 1, 20.0f, 50.0f, true);
    // 40000 is above the 35000 for full strength, so the silence below comes from the missing
    // effect and not from a weak impact.
    PlayCollisionShakeEffect(40000.0f, 18000, 35000, 1);
    StopAllForceFeedbackEffects();
    EXPECT_TRUE(Calls().empty());
    EXPECT_TRUE(fake::acquired(plat::InputKind::Joystick, 0)) << "the device is acquired all the same";
}

TEST_F(ForceFeedback, LevelPercentageByLevel)
{
    // Levels 0 and below use the minimum level, 1 the average and 2 and above the maximum; with no
    // such keys in game.ini these are 50, 75 and 100.
    const struct {
        int level;
        int percentage;
    } cases[] = {{-1, 50}, {0, 50}, {1, 75}, {2, 100}, {3, 100}};
    // The parsed files stay for the run: each case has its own folder.
    for (const auto& c : cases) {
        // Level -1 maps to folder Level0, so the first case writes the file that the later ones
        // copy.
        const std::string folder = "Level" + std::to_string(c.level + 1);
        std::filesystem::create_directory(folder);
        CQuorSettings::SetIniFolder(folder);
        // The complete file the first case wrote back spares the others the writing.
        if (c.level >= 0)
            std::filesystem::copy_file("Level0/ForceFeedback.ini", folder + "/ForceFeedback.ini");
        testsupport::write_text(folder + "/game.ini",
                                "[InputGeneral]\r\nForceFeedbackLevel=" + std::to_string(c.level) + "\r\n");
        EXPECT_EQ(ForceFeedbackSettings().LevelPercentage(), c.percentage) << c.level;
    }
}

TEST_F(ForceFeedback, SurfaceLookup)
{
    testsupport::write_text("Ini/ForceFeedback.ini",
                            "[SurfaceID]\r\nSURFACE_ASPHALT=20\r\nSURFACE_PAVEMENT=20\r\n"
                            "[SurfaceFriction]\r\nSURFACE_DEFAULT=80\r\nSURFACE_ASPHALT=100\r\nSURFACE_PAVEMENT=90\r\n"
                            "[SurfaceEffect]\r\nPriority=9\r\nMagnitude=11\r\n"
                            "[SurfaceDefaultEffect]\r\nMagnitude=1000\r\n"
                            "[SurfaceAsphaltEffect]\r\nMagnitude=2000\r\nPeriodicWaveform=1\r\n"
                            "[SurfacePavementEffect]\r\nMagnitude=3000\r\nAttackTime=0.25\r\n");
    const ForceFeedbackSettings s;
    EXPECT_EQ(s.GetSurfaceNumbers()[kFfSurfaceNone], -1);
    EXPECT_EQ(s.GetNoSurfaceEffect().priority, 9);
    // -1 means no surface and takes the [SurfaceEffect] block, whose priority is 9 and magnitude
    // 11.
    EXPECT_EQ(s.GetSurfaceEffect(-1).magnitude, 11);
    EXPECT_EQ(s.GetSurfaceEffect(0).magnitude, 1000);
    EXPECT_EQ(s.GetSurfaceEffect(42).magnitude, 1000) << "an unknown number takes SURFACE_DEFAULT's block";
    EXPECT_EQ(s.GetSurfaceFriction(42), 80);
    // Asphalt and pavement share number 20: the later section wrote the shared block whole.
    EXPECT_EQ(s.GetSurfaceEffect(20).magnitude, 3000);
    // The pavement section names no waveform, so the shared block falls back to 0 and asphalt's 1
    // does not survive.
    EXPECT_EQ(s.GetSurfaceEffect(20).waveform, 0);
    EXPECT_DOUBLE_EQ(s.GetSurfaceEffect(20).attack_time, 0.25);
    // Friction keeps one entry per surface name, so here asphalt's 100 wins over pavement's 90,
    // unlike the effect block.
    EXPECT_EQ(s.GetSurfaceFriction(20), 100) << "the first in lookup order";
}

TEST_F(ForceFeedback, CreatedEffectsTakeNoRoomAndCarryTheirSettings)
{
    ForceFeedbackManager& m = Create(kAllOn);
    (void)m;
    // Creating an effect does not leave it loaded; device memory is taken later, when it starts to
    // play.
    EXPECT_EQ(fake::ff_loaded(0), 0);
    for (int slot : {kFfSlotEngine, kFfSlotSpring, kFfSlotSurface, kFfSlotSlope, kFfSlotCollisionShake})
        EXPECT_TRUE(Slot(slot).HasEffect()) << slot;
    EXPECT_FALSE(Slot(kFfSlotCollisionImpulse).HasEffect());
    const plat::FfHapticEffect engine = plat::ff_convert(Slot(kFfSlotEngine).Params());
    EXPECT_EQ(engine.attack_ms, 250) << "AttackTime 0.25 reaches the device as 250 ms";
    // 100 ms is the MaximumPeriod of 0.1 s, the period of an engine at rest.
    EXPECT_EQ(engine.period_ms, 100);
    const plat::FfEffectParams& shake = Slot(kFfSlotCollisionShake).Params();
    EXPECT_EQ(shake.duration_us, 300000u);
    // Without a [Waveforms] section the numbers 0 to 4 apply, of which 2 is the falling sawtooth.
    EXPECT_EQ(shake.wave, plat::FfWave::SawtoothDown);
    EXPECT_EQ(Slot(kFfSlotSlope).Params().direction, 18000);
    EXPECT_EQ(Slot(kFfSlotSpring).Params().kind, plat::FfKind::Spring);
}

TEST_F(ForceFeedback, WaveformNumbers)
{
    Create("[Waveforms]\r\nSine=10\r\nSawtoothUp=11\r\nSawtoothDown=12\r\nTriangle=13\r\nSquare=14\r\n");
    // The file moves all five numbers, so 0 no longer matches an entry and, like 99, falls back to
    // a sine.
    const struct {
        int number;
        plat::FfWave wave;
    } cases[] = {{10, plat::FfWave::Sine},     {11, plat::FfWave::SawtoothUp}, {12, plat::FfWave::SawtoothDown},
                 {13, plat::FfWave::Triangle}, {14, plat::FfWave::Square},     {0, plat::FfWave::Sine},
                 {99, plat::FfWave::Sine}};
    for (const auto& c : cases)
        EXPECT_EQ(GetWaveformGuid(c.number), c.wave) << c.number;
}

TEST_F(ForceFeedback, AFullDeviceGivesRoomOnlyToAMoreImportantEffect)
{
    // With two places and three contenders, one has to give way. A larger priority number is the
    // more important.
    fake::set_ff_capacity(2);
    Create(kAllOn);
    UpdateEngineEffect(0, 6000, 0, true); // priority 1
    UpdateSpringEffect(1, 1, 1, 1, true); // priority 2
    EXPECT_TRUE(Slot(kFfSlotEngine).IsPlaying());
    EXPECT_TRUE(Slot(kFfSlotSpring).IsPlaying());
    // The surface (3) pushes out the engine (1) but does not start in this call.
    UpdateSurfaceEffect(1, 1, 1, 1, 20.0f, 50.0f, true);
    EXPECT_FALSE(Slot(kFfSlotEngine).IsPlaying());
    EXPECT_FALSE(Slot(kFfSlotSurface).IsPlaying());
    // The engine (1) finds no room: nothing less important plays.
    UpdateEngineEffect(100, 6000, 0, true);
    EXPECT_FALSE(Slot(kFfSlotEngine).IsPlaying());
    // The next surface update starts the winner.
    UpdateSurfaceEffect(1, 1, 1, 1, 20.0f, 50.0f, true);
    EXPECT_TRUE(Slot(kFfSlotSurface).IsPlaying());
    EXPECT_TRUE(Slot(kFfSlotSpring).IsPlaying());
    EXPECT_EQ(fake::ff_loaded(0), 2);
    EXPECT_EQ(GetLowestPlayingPriority(), 2);
}

TEST_F(ForceFeedback, AnEquallyImportantEffectDoesNotPlay)
{
    fake::set_ff_capacity(1);
    std::string ini = kAllOn;
    // The replaced text and its replacement are both 27 characters, so only the digit changes.
    ini.replace(ini.find("Magnitude=10000\r\nPriority=2"), 27, "Magnitude=10000\r\nPriority=1");
    Create(ini);
    UpdateEngineEffect(0, 6000, 0, true);
    UpdateSpringEffect(1, 1, 1, 1, true);
    // The second call matters: an effect that wins room starts one update later, so a single
    // refusal would prove nothing.
    UpdateSpringEffect(1, 1, 1, 1, true);
    EXPECT_TRUE(Slot(kFfSlotEngine).IsPlaying());
    EXPECT_FALSE(Slot(kFfSlotSpring).IsPlaying());
}

TEST_F(ForceFeedback, StopAllStopsTheLeastImportantFirstAndEnds)
{
    // Surface and spring share priority 2; only the spring plays.
    std::string ini = kAllOn;
    ini.replace(ini.find("[SurfaceEffect]\r\nPriority=3"), 27, "[SurfaceEffect]\r\nPriority=2");
    Create(ini);
    UpdateSpringEffect(1, 1, 1, 1, true);
    UpdateEngineEffect(0, 6000, 0, true);
    // 20000 lies above the threshold of 18000, so the shake plays and brings priority 6 into the
    // list.
    PlayCollisionShakeEffect(20000.0f, 18000, 35000, 1);
    ASSERT_EQ(GetLowestPlayingPriority(), 1);
    Calls();
    // Priorities 1, 2 and 6 are playing. The idle surface shares 2 with the spring, and the loop
    // must step over it and still reach its end.
    StopAllForceFeedbackEffects();
    std::vector<std::string> stops;
    for (const std::string& c : Calls())
        if (c.rfind("stop", 0) == 0)
            stops.push_back(c);
    // Effects are numbered in creation order: engine 0, spring 1, surface 2, slope 3, shake 4.
    EXPECT_EQ(stops, (std::vector<std::string>{"stop 0", "stop 1", "stop 4"}));
    EXPECT_EQ(GetLowestPlayingPriority(), kFfNoPriority);
    EXPECT_EQ(fake::ff_loaded(0), 0);
}

TEST_F(ForceFeedback, EngineUpdates)
{
    Create(kAllOn);
    // 3000 of 6000 is half: 0.1 - 0.5 * (0.1 - 0.02) = 0.06 s, or 60000 microseconds. Faster
    // running gives a shorter period.
    UpdateEngineEffect(3000, 6000, 0, true);
    EXPECT_TRUE(Slot(kFfSlotEngine).IsPlaying());
    EXPECT_EQ(Slot(kFfSlotEngine).Params().period_us, 60000u) << "half way between 0.1 and 0.02 s";
    EXPECT_EQ(Slot(kFfSlotEngine).Params().magnitude, 4000);
    UpdateEngineEffect(7000, 6000, 0, true);
    EXPECT_EQ(Slot(kFfSlotEngine).Params().period_us, 20000u) << "at or above full: the minimum period";
    Calls();
    UpdateEngineEffect(7000, 6000, 1, true);
    EXPECT_TRUE(Calls().empty()) << "an unchanged value sends nothing, also for another type";
    // A changed speed makes the new type count, so the magnitude goes from 4000 to the heavy
    // engine's 8000.
    UpdateEngineEffect(6000, 6000, 1, true);
    EXPECT_EQ(Slot(kFfSlotEngine).Params().magnitude, 8000) << "the heavy engine's magnitude";
    EXPECT_EQ(Slot(kFfSlotEngine).Params().period_us, 20000u);
    // Switching off works even though speed and type are the same as in the last call.
    UpdateEngineEffect(6000, 6000, 1, false);
    EXPECT_FALSE(Slot(kFfSlotEngine).IsPlaying());
    EXPECT_EQ(fake::ff_loaded(0), 0);
}

TEST_F(ForceFeedback, HeavyEngineTakesItsPriorityForRoom)
{
    fake::set_ff_capacity(1);
    Create(kAllOn);
    UpdateSpringEffect(1, 1, 1, 1, true); // priority 2
    UpdateEngineEffect(100, 6000, 0, true);
    // The double negative reads as: the spring is still playing.
    EXPECT_FALSE(Slot(kFfSlotSpring).IsPlaying() == false) << "the regular engine (1) loses";
    UpdateEngineEffect(200, 6000, 1, true); // heavy: 7
    EXPECT_FALSE(Slot(kFfSlotSpring).IsPlaying()) << "the heavy engine pushes the spring out";
}

TEST_F(ForceFeedback, SpringCoefficient)
{
    testsupport::write_text("Ini/game.ini",
                            "[InputGeneral]\r\nForceFeedbackLevel=2\r\nForceFeedbackMaximumLevel=100\r\n");
    Create(kAllOn);
    const struct {
        int s[4];
        int coefficient;
    } cases[] = {
        {{1, 1, 1, 1}, 10000},   // friction 100, magnitude 10000, level 100 %
        {{1, 1, 3, 3}, 7000},    // average friction (100 + 100 + 40 + 40) / 4
        {{42, 42, 42, 42}, 8000} // an unknown surface counts as the default's 80
    };
    // The coefficient is magnitude times average friction in percent times level: 10000 * 0.70 *
    // 1.00 = 7000 for the mixed case.
    for (const auto& c : cases) {
        UpdateSpringEffect(c.s[0], c.s[1], c.s[2], c.s[3], true);
        EXPECT_EQ(Slot(kFfSlotSpring).Params().magnitude, c.coefficient);
        EXPECT_TRUE(Slot(kFfSlotSpring).IsPlaying());
    }
    EXPECT_EQ(plat::ff_convert(Slot(kFfSlotSpring).Params()).saturation, 65535) << "the spring centres";
    UpdateSpringEffect(-1, -1, -1, -1, true);
    EXPECT_FALSE(Slot(kFfSlotSpring).IsPlaying()) << "no wheel on a surface";
}

TEST_F(ForceFeedback, SurfaceUpdates)
{
    Create(kAllOn);
    // Half of full speed: 0.25 - 0.5 * (0.25 - 0.05) = 0.15 s on asphalt. Four equal wheels
    // average to asphalt's own 2000.
    UpdateSurfaceEffect(1, 1, 1, 1, 25.0f, 50.0f, true);
    ASSERT_TRUE(Slot(kFfSlotSurface).IsPlaying());
    EXPECT_EQ(Slot(kFfSlotSurface).Params().magnitude, 2000);
    EXPECT_EQ(Slot(kFfSlotSurface).Params().period_us, 150000u);
    std::vector<std::string> calls = Calls();
    // The same waveform only updates (2000 with the gain of its creation, 2000).
    UpdateSurfaceEffect(1, 1, 1, 1, 50.0f, 50.0f, true);
    // The five effects of Create have the numbers 0 to 4, so 5 is one made by the first surface
    // update. The strength follows from 2000/10000 * 2000/10000 * 32767 = 1310.7, cut to 1310.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"update 5 periodic sine 1310 50ms"}));
    // Grass on the rear pair leads (larger number, waveform 3): replaced and restarted.
    UpdateSurfaceEffect(1, 1, 3, 3, 50.0f, 50.0f, true);
    calls = Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "stop 5");
    EXPECT_EQ(calls.back(), "start 6");
    EXPECT_EQ(Slot(kFfSlotSurface).Params().wave, plat::FfWave::Triangle);
    EXPECT_EQ(Slot(kFfSlotSurface).Params().magnitude, 4000) << "the average of the four blocks";
    // The period is grass's own minimum of 0.1 s at full speed; averaging as for the magnitude,
    // (2000 + 2000 + 6000 + 6000) / 4 = 4000, would have given 75 ms.
    EXPECT_EQ(Slot(kFfSlotSurface).Params().period_us, 100000u);
    // Standing still stops it; moving again creates it anew.
    UpdateSurfaceEffect(1, 1, 3, 3, 0.0f, 50.0f, true);
    EXPECT_FALSE(Slot(kFfSlotSurface).IsPlaying());
    EXPECT_EQ(fake::ff_loaded(0), 0);
    Calls();
    UpdateSurfaceEffect(1, 1, 3, 3, 10.0f, 50.0f, true);
    calls = Calls();
    ASSERT_FALSE(calls.empty());
    // A prefix test, so the strength and period that follow the waveform are left open. Number 7
    // shows a new effect and not a restart of 6.
    EXPECT_EQ(calls.front().rfind("create 7 periodic triangle", 0), 0u) << calls.front();
    EXPECT_TRUE(Slot(kFfSlotSurface).IsPlaying());
}

TEST_F(ForceFeedback, CollisionShakeStrength)
{
    // Level 0 selects the minimum level, here 50 %, which halves each expected magnitude.
    testsupport::write_text("Ini/game.ini",
                            "[InputGeneral]\r\nForceFeedbackLevel=0\r\nForceFeedbackMinimumLevel=50\r\n");
    Create(kAllOn);
    // Minimum 2000, maximum 10000, at the level's 50 %.
    const struct {
        float impact;
        bool plays;
        int magnitude;
    } cases[] = {{17999.0f, false, 0},
                 {18000.0f, true, 1000}, // the minimum exactly at the threshold
                 {26500.0f, true, 3000}, // half way: 2000 + 4000
                 {35000.0f, true, 5000},
                 {90000.0f, true, 5000}};
    // The impact below the threshold comes first, while no earlier shake is playing. For 26500 the
    // share is 8500 / 17000 = 0.5, so (2000 + 0.5 * 8000) * 0.5 = 3000; 90000 is held at the
    // maximum.
    for (const auto& c : cases) {
        PlayCollisionShakeEffect(c.impact, 18000, 35000, 1);
        EXPECT_EQ(Slot(kFfSlotCollisionShake).IsPlaying(), c.plays) << c.impact;
        if (c.plays) {
            EXPECT_EQ(Slot(kFfSlotCollisionShake).Params().magnitude, c.magnitude) << c.impact;
        }
    }
    EXPECT_EQ(plat::ff_convert(Slot(kFfSlotCollisionShake).Params()).length_ms, 300u) << "a timed shake";
}

TEST_F(ForceFeedback, ErrorsGoToTheDebugLogAsText)
{
    EXPECT_STREQ(ForceFeedbackErrorText(DIERR_DEVICEFULL),
                 "The effect could not be downloaded because the device is full.\n");
    EXPECT_STREQ(ForceFeedbackErrorText(DIERR_INPUTLOST),
                 "Access to the input device has been lost. It must be reacquired.\n");
    EXPECT_STREQ(ForceFeedbackErrorText(FF_E_FAIL), ": unknown ERROR.\n");
    // A failing download of the shake is reported and the shake does not play.
    Create(kAllOn);
    // Only the download fails, and only around this one call, so creation before it and clean-up
    // after it run normally.
    fake::fail_ff(fake::FfOp::Upload, true);
    PlayCollisionShakeEffect(40000.0f, 18000, 35000, 1);
    fake::fail_ff(fake::FfOp::Upload, false);
    EXPECT_FALSE(Slot(kFfSlotCollisionShake).IsPlaying());
}

TEST_F(ForceFeedback, TheDeviceGoingTakesTheEffectsWithIt)
{
    Create(kAllOn);
    UpdateEngineEffect(100, 6000, 0, true);
    // The manager has to let go of the device while the pointer still refers to a live object,
    // hence the call before the reset.
    ForceFeedbackManager::Instance().DeviceGone(m_joy.get());
    m_joy.reset();
    EXPECT_FALSE(Slot(kFfSlotEngine).HasEffect());
    // With the device gone these calls must do nothing and not fail; TearDown then destroys the
    // manager a second time, which also has to be harmless.
    UpdateEngineEffect(200, 6000, 0, true);
    StopAllForceFeedbackEffects();
    AcquireForceFeedbackDevice();
    DestroyForceFeedbackManager();
}

} // namespace
