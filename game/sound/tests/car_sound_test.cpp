// The player car's engine sound on the sound layer's recording backend: the sound sets of
// the generated product and small sets written for a case.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "game/sound/car_sound.hpp"
#include "sound_fixture.hpp"

namespace {

using soundtest::SoundGame;

// Gives each case its own copies of the three sound sets in the Ini folder under the working
// directory, so a case can overwrite one and load it without changing the product's files.
class CarSound : public SoundGame {
protected:
    void SetUp() override
    {
        SoundGame::SetUp();
        const auto ini = testsupport::product_dir() / "Game" / "Ini";
        for (const char* f : {"Standard.ini", "Sport.ini", "Atv.ini"}) {
            ASSERT_TRUE(std::filesystem::exists(ini / f)) << f;
            std::filesystem::copy_file(ini / f, std::filesystem::path("Ini") / f,
                                       std::filesystem::copy_options::overwrite_existing);
        }
        // g_CarSound is a global shared by the cases, so gear and samples left by one must not
        // reach the next.
        g_CarSound.ResetForTests();
        InitSndFxEngine();
    }
    void TearDown() override
    {
        g_CarSound.Stop();
        g_CarSound.ResetForTests();
        SoundGame::TearDown();
    }
    // Dereferences the lookup directly, so the car sound must have been initialised with real
    // sources first.
    static SndSource2d& Source(int n) { return *Eng().Get2dSources().Get(g_CarSound.Sources()[n]); }
    static bool Playing(int n) { return Source(n).IsActive(); }
    // Which of idle, shift, gear 1, gear 2 play, as "I.12" style text.
    static std::string Heard()
    {
        std::string s;
        s += Playing(0) ? 'I' : '-';
        s += Playing(1) ? 'S' : '-';
        s += Playing(2) ? '1' : '-';
        s += Playing(3) ? '2' : '-';
        return s;
    }
    // Loads and starts a sound set; frames of (physics gear, RPM).
    void Begin(int engineClass, float maxRpm)
    {
        g_CarSound.Init(engineClass, "Car Sound Settings");
        g_CarSound.Start(maxRpm);
    }
    // Makes one Update per pair, in order. The order matters because some rules compare a frame
    // with the one before it.
    void Drive(std::initializer_list<std::pair<int, int>> frames)
    {
        for (const auto& f : frames)
            g_CarSound.Update(f.first, f.second, 0);
    }
    // Into gear 0: the RPM climbs past 250.
    void LeaveNeutral() { Drive({{0, 300}, {0, 400}}); }
};

TEST_F(CarSound, TheEngineClassChoosesTheSoundSet)
{
    // The class is car_type % 4, and C++ keeps the sign of the dividend: 5 gives 1, 7 gives 3, 4
    // gives 0, but -3 and -1 stay negative. Both negative classes must fall back to the standard
    // set.
    const struct {
        int car_type;
        const char* file;
        int gears;
        const char* idle;
    } cases[] = {{5, "Sport.ini", 6, "ENGINE_SPT_IDLE"},
                 {7, "Atv.ini", 4, "ENGINE_ATV_IDLE"},
                 {4, "Standard.ini", 5, "ENGINE_STD_IDLE"},
                 {-3, "Standard.ini", 5, "ENGINE_STD_IDLE"},
                 {-1, "Standard.ini", 5, "ENGINE_STD_IDLE"}};
    for (const auto& c : cases) {
        const int engineClass = c.car_type % 4;
        EXPECT_STREQ(CCarSound::SoundSetFile(engineClass), c.file) << c.car_type;
        CCarSound sound;
        sound.Load(engineClass);
        EXPECT_EQ(sound.GetNrOfGears(), c.gears) << c.car_type;
        EXPECT_EQ(sound.SampleName(0), c.idle) << "the name is cut at its last full stop";
    }
}

TEST_F(CarSound, IdleUntilTheRevsClimbThenTheGearLoops)
{
    Begin(0, 4000.0f);
    EXPECT_EQ(Heard(), "I---");
    // Leaving neutral looks at the RPM of the previous frame. At 300 the previous value is still
    // 0, so the idle goes on; at 400 it is 300, above 250, and gear 0 begins.
    Drive({{0, 0}, {0, 0}, {0, 300}});
    EXPECT_EQ(g_CarSound.GetCurrentGear(), GEAR_NEUTRAL) << "the previous RPM was not above 250";
    EXPECT_EQ(Heard(), "I---");
    Drive({{0, 400}});
    EXPECT_EQ(g_CarSound.GetCurrentGear(), 0);
    EXPECT_EQ(Heard(), "-S12") << "shift, both loops, idle stopped";
    EXPECT_EQ(Source(1).GetVolume(), 100);
    EndAll();
    // The gear does not change in this frame, so the shift must stay silent while the two loops
    // are heard.
    Drive({{0, 500}});
    EXPECT_EQ(Heard(), "--12") << "the shift sounds once";
    // Gear 0 below 250 RPM falls back to the idle loop.
    Drive({{0, 200}});
    EXPECT_EQ(g_CarSound.GetCurrentGear(), GEAR_NEUTRAL);
    // The shift sample sounds on the way back to neutral as well.
    EXPECT_EQ(Heard(), "IS--");
}

TEST_F(CarSound, TheGearFollowsTheGearboxAndStopsAtTheTop)
{
    Begin(3, 4000.0f); // Atv: four sound gears
    LeaveNeutral();
    // Each upshift of the gearbox moves the sound gear up by one, from 0 to 3, the last of the
    // four.
    Drive({{1, 1000}, {2, 2000}, {3, 3000}});
    EXPECT_EQ(g_CarSound.GetCurrentGear(), 3);
    EndAll();
    // Gearbox 3 -> 4 in the top sound gear: the gear stays 3 without a shift.
    Drive({{4, 3500}});
    EXPECT_EQ(g_CarSound.GetCurrentGear(), 3);
    EXPECT_FALSE(Playing(1));
    // At the maximum RPM in the top gear an upshift changes nothing either.
    Drive({{5, 4000}});
    EXPECT_EQ(g_CarSound.GetCurrentGear(), 3);
    EXPECT_FALSE(Playing(1));
    // A downshift of the gearbox steps down once, with the shift sound.
    Drive({{4, 3000}});
    EXPECT_EQ(g_CarSound.GetCurrentGear(), 2);
    EXPECT_TRUE(Playing(1));
}

TEST_F(CarSound, CurvesGiveVolumeAndPitch)
{
    // The curve runs from value 40 at 2 to value 100 at 6. Halfway, at 4, it gives 62.65, less
    // than the 70 of a straight line. Before the first point it holds at 40, and at the second it
    // reaches exactly 100.
    EXPECT_NEAR(CCarSound::CurveValue(2.0f, 40.0f, 6.0f, 100.0f, 4.0f), 62.65f, 0.01f);
    EXPECT_FLOAT_EQ(CCarSound::CurveValue(2.0f, 40.0f, 6.0f, 100.0f, 1.0f), 40.0f);
    EXPECT_FLOAT_EQ(CCarSound::CurveValue(2.0f, 40.0f, 6.0f, 100.0f, 6.0f), 100.0f);
    // A set whose first gear has that volume curve for sample 1 and a flat pitch of 60.
    testsupport::write_text("Ini/Standard.ini",
                            "[Engine Samples]\r\nIdleSample=ENGINE_STD_IDLE.wav\r\nShiftSample=ENGINE_STD_SHIFT\r\n"
                            "Gear1UpSample1=ENGINE_STD_GEAR1.wav\r\nGear1UpSample2=ENGINE_STD_GEAR2.wav\r\n"
                            "Gear1VolumeUpSample1Time1=2\r\nGear1VolumeUpSample1Value1=40\r\n"
                            "Gear1VolumeUpSample1Time2=6\r\nGear1VolumeUpSample1Value2=100\r\n"
                            "Gear1PitchUpSample1Time1=0\r\nGear1PitchUpSample1Value1=60\r\n"
                            "Gear1PitchUpSample1Time2=0\r\nGear1PitchUpSample1Value2=75\r\n"
                            "[Gearbox]\r\nNrOfGears=1\r\n");
    Begin(0, 6000.0f);
    LeaveNeutral();
    Drive({{0, 4000}});
    // The expected volume is the curve's 62.65 at x = 4, cut to 62; 62 / 20 is 3 in whole numbers,
    // which leaves 59.
    EXPECT_EQ(Source(2).GetVolume(), 59) << "62, less its twentieth";
    // The start raises the first pitch value from 60 to 70 and lowers the second from 75 to 60, so
    // a result of 60 shows that the second one was used.
    EXPECT_EQ(Source(2).GetPitch(), 60) << "Value2 75 - 15 at the start; x past T2";
    // The set gives no volume curve for the second sample, which is therefore expected at volume
    // 0.
    EXPECT_EQ(Source(3).GetVolume(), 0);
}

TEST_F(CarSound, TheStartAdaptsThePitchCurvesOnce)
{
    g_CarSound.Init(0, "");
    // A copy taken before the start serves as the reference, since Start changes the curves in
    // place.
    const CCarSound loaded = g_CarSound;
    g_CarSound.Start(5000.0f);
    for (int g = 0; g < g_CarSound.GetNrOfGears(); ++g)
        for (int s = 0; s < 2; ++s)
            for (int t : {2, 3}) {
                // The first argument picks the curve, 2 and 3 being the pitches, and the last
                // picks the entry: 1 is the first value, raised by 10, and 3 the second, lowered
                // by 15.
                EXPECT_FLOAT_EQ(g_CarSound.Curve(t, g, s, 1), loaded.Curve(t, g, s, 1) + 10.0f);
                EXPECT_FLOAT_EQ(g_CarSound.Curve(t, g, s, 3), loaded.Curve(t, g, s, 3) - 15.0f);
                EXPECT_FLOAT_EQ(g_CarSound.Curve(0, g, s, 1), loaded.Curve(0, g, s, 1)) << "volumes stay";
            }
    // The product's sets keep every pitch and volume within 0-100 for its 4000 RPM cars.
    for (int engineClass : {0, 1, 3}) {
        CCarSound sound;
        sound.Load(engineClass);
        // The range is checked after the start, with its shifts included: a first pitch value may
        // be at most 90 in the file, and a second at least 15.
        sound.Start(4000.0f);
        for (int g = 0; g < sound.GetNrOfGears(); ++g)
            for (int s = 0; s < 2; ++s)
                for (int t = 0; t < 4; ++t)
                    for (int v : {1, 3}) {
                        EXPECT_GE(sound.Curve(t, g, s, v), 0.0f) << engineClass;
                        EXPECT_LE(sound.Curve(t, g, s, v), 100.0f) << engineClass;
                    }
        sound.Stop();
    }
}

TEST_F(CarSound, NothingHappensBeforeTheStartAndAfterTheStop)
{
    g_CarSound.Init(0, "");
    // After a start, the first two of these frames would leave neutral and the third would shift
    // up. Here they must neither sound nor change the gear.
    Drive({{0, 300}, {0, 400}, {1, 1000}});
    EXPECT_EQ(g_CarSound.GetCurrentGear(), GEAR_NEUTRAL);
    EXPECT_EQ(Heard(), "----");
    g_CarSound.Start(4000.0f);
    LeaveNeutral();
    EXPECT_EQ(g_CarSound.GetCurrentGear(), 0);
    g_CarSound.Stop();
    EXPECT_EQ(Heard(), "----");
    // The stop puts the gear back to neutral, and later frames must not wake the loops again.
    Drive({{1, 2000}, {2, 3000}});
    EXPECT_EQ(g_CarSound.GetCurrentGear(), GEAR_NEUTRAL);
    EXPECT_EQ(Heard(), "----");
}

// Asks for eight gears while naming samples for the first only; the set must still load, with the
// count held at six.
TEST_F(CarSound, ASetWithMoreThanSixGearsUsesSix)
{
    testsupport::write_text("Ini/Standard.ini",
                            "[Engine Samples]\r\nIdleSample=ENGINE_STD_IDLE\r\nShiftSample=ENGINE_STD_SHIFT\r\n"
                            "Gear1UpSample1=ENGINE_STD_GEAR1\r\nGear1UpSample2=ENGINE_STD_GEAR2\r\n"
                            "[Gearbox]\r\nNrOfGears=8\r\n");
    g_CarSound.Load(0);
    EXPECT_EQ(g_CarSound.GetNrOfGears(), 6);
}

using CarSoundDeathTest = CarSound;

TEST_F(CarSoundDeathTest, ASetWithoutIdleSampleOrGearsIsFatal)
{
    ::testing::GTEST_FLAG(death_test_style) = "fast";
    // The gear samples are missing here too, but the idle sample is the one that must be reported.
    testsupport::write_text("Ini/Sport.ini", "[Engine Samples]\r\nShiftSample=S\r\n[Gearbox]\r\nNrOfGears=5\r\n");
    // The load runs in a child process, so its fatal exit does not end the test run. The code must
    // be 1 and the error text must match the pattern.
    EXPECT_EXIT(g_CarSound.Load(1), ::testing::ExitedWithCode(1),
                " .*car_sound_set.cpp\\([0-9]+\\) : No idle sample specified\\.");
    // Idle, shift and first gear samples are all named here, so the gear count of 0 is what stops
    // the load.
    testsupport::write_text("Ini/Atv.ini", "[Engine Samples]\r\nIdleSample=I\r\nShiftSample=S\r\n"
                                           "Gear1UpSample1=A\r\nGear1UpSample2=B\r\n[Gearbox]\r\nNrOfGears=0\r\n");
    EXPECT_EXIT(g_CarSound.Load(3), ::testing::ExitedWithCode(1), "No gears specified in Atv.ini");
    ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
}

} // namespace
