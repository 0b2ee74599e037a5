// Speech on the recording backend with a manual clock: how often an event speaks, the
// shortest time between utterances, the one speech channel and its 0.1 s check.
#include "game/sound/snd_voices.hpp"

#include <climits>
#include <filesystem>

#include "quorsupport/debuglog.hpp"
#include "sound_fixture.hpp"

namespace {

class SndVoicesTest : public soundtest::SoundGame {
protected:
    void SetUp() override
    {
        SoundGame::SetUp();
        InitSndFxEngine();
    }
    void TearDown() override
    {
        CSingletonKiller::FreeInstance();
        SoundGame::TearDown();
    }
    // Dizu's countdown with these values, the other events off.
    static void WriteVoices(const std::string& a_Frequency, const std::string& a_Time, const std::string& a_Sample)
    {
        testsupport::write_text("Ini/Voices.ini",
                                "[Dizu]\r\nCountdown=1\r\n[DizuCountdown]\r\nFrequency=" + a_Frequency +
                                    "\r\nTime=" + a_Time + "\r\nNumberOfSamples=1\r\nSample1=" + a_Sample + "\r\n");
    }
    static CSndVoices& Voices() { return CSndVoices::Instance(); }
    // Frame steps of the speech timer.
    void Frames(int a_Count, float a_Seconds)
    {
        g_timer.m_frame_time = a_Seconds;
        for (int i = 0; i < a_Count; ++i)
            Voices().Update();
    }
    bool Heard() const { return Eng().Get2dSources().Get(Voices().GetEvent(10, 8).m_Samples.at(0).source)->IsActive(); }

    static constexpr int kDizu = 10;
    static constexpr int kCountdown = 8;
};

TEST_F(SndVoicesTest, EveryFrequencyThReportSpeaksAndCallsDuringSpeechStillCount)
{
    WriteVoices("5", "0", "DIZU_COUNTDOWN");
    CSndVoices::CreateInstance();
    for (int i = 1; i <= 4; ++i) {
        Voices().Say(kDizu, kCountdown);
        EXPECT_FALSE(Voices().IsSpeaking()) << i;
    }
    Voices().Say(kDizu, kCountdown);
    EXPECT_TRUE(Voices().IsSpeaking());
    EXPECT_TRUE(Heard());
    EXPECT_EQ(Voices().GetEvent(kDizu, kCountdown).m_Counter, 0);
    // Five more reports while the sample sounds: counted, not spoken.
    for (int i = 0; i < 5; ++i)
        Voices().Say(kDizu, kCountdown);
    EXPECT_EQ(Voices().GetEvent(kDizu, kCountdown).m_Counter, 5);
    EndAll();
    // The channel frees only at the check after more than 0.1 s.
    Frames(2, 0.04f);
    EXPECT_TRUE(Voices().IsSpeaking());
    Frames(1, 0.04f);
    EXPECT_FALSE(Voices().IsSpeaking());
    m_clock.advance_ms(1);
    Voices().Say(kDizu, kCountdown); // the sixth report since the last utterance
    EXPECT_TRUE(Voices().IsSpeaking());
}

TEST_F(SndVoicesTest, UtterancesOfAnEventKeepTheirTimeApart)
{
    WriteVoices("1", "2.5", "DIZU_COUNTDOWN");
    CSndVoices::CreateInstance();
    EXPECT_EQ(Voices().GetEvent(kDizu, kCountdown).m_Time, 2500);
    struct Step {
        unsigned advance_ms;
        bool speaks;
    };
    for (const Step& s : {Step{0, true}, Step{2500, false}, Step{1, true}, Step{1000, false}, Step{1501, true}}) {
        m_clock.advance_ms(s.advance_ms);
        Voices().Say(kDizu, kCountdown);
        EXPECT_EQ(Voices().IsSpeaking(), s.speaks) << s.advance_ms;
        EndAll();
        Frames(3, 0.05f);
        EXPECT_FALSE(Voices().IsSpeaking());
    }
}

TEST_F(SndVoicesTest, TheFirstUtteranceIsNotHeldBackByAClockThatStartedRecently)
{
    // A clock only 1 s past its start, shorter than the event's gap of 5 s.
    plat::ManualClock young{1000};
    plat::set_clock(&young);
    WriteVoices("1", "5", "DIZU_COUNTDOWN");
    CSndVoices::CreateInstance();
    Voices().Say(kDizu, kCountdown);
    EXPECT_TRUE(Voices().IsSpeaking());
    EndAll();
    Frames(3, 0.05f);
    young.advance_ms(4999);
    Voices().Say(kDizu, kCountdown);
    EXPECT_FALSE(Voices().IsSpeaking());
    young.advance_ms(2);
    Voices().Say(kDizu, kCountdown);
    EXPECT_TRUE(Voices().IsSpeaking());
    plat::set_clock(&m_clock);
}

TEST_F(SndVoicesTest, DisabledEventsAndOtherPersonsStaySilentAndOutOfTableCallsAssert)
{
    WriteVoices("1", "0", "DIZU_COUNTDOWN");
    CSndVoices::CreateInstance();
    RecordedAsserts asserts;
    for (const auto& [person, event] : {std::pair{0, 8}, std::pair{10, 9}, std::pair{9, 8}}) {
        Voices().Say(person, event);
        EXPECT_FALSE(Voices().IsSpeaking()) << person << " " << event;
    }
    EXPECT_TRUE(asserts.Take().empty());
    for (const auto& [person, event] : {std::pair{11, 0}, std::pair{0, 11}, std::pair{-1, 0}, std::pair{0, -1}}) {
        Voices().Say(person, event);
        EXPECT_EQ(asserts.Take().size(), 1u) << person << " " << event;
    }
    EXPECT_FALSE(Voices().IsSpeaking());
}

// Damaged values of an event: numbers past the int range read as its end (a Time whose
// milliseconds no int holds is cut to the range, never an undefined conversion), a count
// of samples that the names do not back ends at the first missing name, before anything
// is kept for the rest.
TEST_F(SndVoicesTest, DamagedValuesOfAnEvent)
{
    struct {
        const char* name;
        std::string values;
        int frequency, time_ms, samples;
        const char* fatal; // the end of fatal_error's text, or null
    } cases[] = {
        {"a time past the int range", "Time=1e10\r\nNumberOfSamples=1\r\n", 5, INT_MAX, 1, nullptr},
        {"a time below it", "Time=-3e9\r\nNumberOfSamples=1\r\n", 5, INT_MIN, 1, nullptr},
        {"a time that is no number", "Time=nan\r\nNumberOfSamples=1\r\n", 5, 0, 1, nullptr},
        {"an endless time", "Time=inf\r\nNumberOfSamples=1\r\n", 5, INT_MAX, 1, nullptr},
        {"a frequency past the range", "Frequency=99999999999\r\nNumberOfSamples=1\r\n", INT_MAX, 0, 1, nullptr},
        {"no count", "Frequency=2\r\n", 2, 0, 0, nullptr},
        {"a negative count", "NumberOfSamples=-5\r\n", 5, 0, 0, nullptr},
        {"2^31-1 samples with one name", "NumberOfSamples=2147483647\r\n", 5, 0, 0, "Undefined Sample Name (2)\n"},
    };
    // Every switch is in the file (a missing key is written back to it, a sync each).
    std::string switches;
    for (int p = 0; p < kVoicePersons; ++p) {
        switches += std::string("[") + g_VoicePersonNames[p] + "]\r\n";
        for (int e = 0; e < kVoiceEvents; ++e)
            switches += std::string(g_VoiceEventNames[e]) + (p == kDizu && e == kCountdown ? "=1\r\n" : "=0\r\n");
    }
    int folder = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (CSndVoices::Exists())
            delete &CSndVoices::Instance();
        // A folder of its own each time: the settings tree keeps a file it has read.
        const std::string ini = "Voices" + std::to_string(++folder);
        testsupport::write_text(std::filesystem::path(ini) / "Voices.ini",
                                switches + "[DizuCountdown]\r\n" + c.values + "Sample1=DIZU_COUNTDOWN\r\n");
        CQuorSettings::SetIniFolder(ini);
        throw_on_fatal_error();
        std::string fatal;
        try {
            CSndVoices::CreateInstance();
        } catch (const FatalErrorRaised& e) {
            fatal = e.text;
        }
        set_fatal_error_hook(nullptr);
        CQuorSettings::SetIniFolder("Ini");
        if (c.fatal) {
            EXPECT_TRUE(fatal.ends_with(c.fatal)) << fatal;
            continue;
        }
        ASSERT_EQ(fatal, "");
        const CSndVoices::Event& ev = Voices().GetEvent(kDizu, kCountdown);
        EXPECT_EQ(ev.m_Frequency, c.frequency);
        EXPECT_EQ(ev.m_Time, c.time_ms);
        EXPECT_EQ(ev.m_NrSamples, c.samples);
        EXPECT_EQ(ev.m_Samples.size(), static_cast<std::size_t>(c.samples));
    }
}

using SndVoicesDeathTest = SndVoicesTest;

TEST_F(SndVoicesDeathTest, AnEmptySampleNameIsFatal)
{
    WriteVoices("1", "0", "");
    ::testing::GTEST_FLAG(death_test_style) = "fast";
    EXPECT_EXIT(CSndVoices::CreateInstance(), ::testing::ExitedWithCode(1), "Undefined Sample Name \\(1\\)");
    ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
}

} // namespace
