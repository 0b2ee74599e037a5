// Speech on the recording backend with a manual clock: how often an event speaks, the
// shortest time between utterances, the one speech channel and its 0.1 s check.
#include "game/sound/snd_voices.hpp"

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

using SndVoicesDeathTest = SndVoicesTest;

TEST_F(SndVoicesDeathTest, AnEmptySampleNameIsFatal)
{
    WriteVoices("1", "0", "");
    ::testing::GTEST_FLAG(death_test_style) = "fast";
    EXPECT_EXIT(CSndVoices::CreateInstance(), ::testing::ExitedWithCode(1), "Undefined Sample Name \\(1\\)");
    ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
}

} // namespace
