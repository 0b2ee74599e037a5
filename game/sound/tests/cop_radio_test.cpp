// The police radio on the recording backend: its pools fill from SOUND.INI and the
// generated files, a pursuit plays its four parts in order with the other sounds turned
// down and given back, and the queue's and states' rules.
#include "game/sound/cop_radio.hpp"

#include "game/cars/ai_link.hpp"
#include "game/cars/car_objects.hpp"
#include "sound_fixture.hpp"

namespace {

// Runs one CCopRadio against an engine without real audio and checks it from outside, through its
// pools, its state number and the names of the active 2D sources. A test queues an event, then
// calls Handle once for each pass of the main loop. Where a state waits for its sample, EndAll
// ends the sound so that the next pass can move on. The racer and car queries are global hooks, so
// a test that sets them relies on TearDown to put the defaults back.
class CopRadioTest : public soundtest::SoundGame {
protected:
    void SetUp() override
    {
        SoundGame::SetUp();
        // The engine comes before the radio, whose pool slots hold indices into the engine's 2D
        // sources.
        InitSndFxEngine();
        racerNames = {"Arrow", "Badger"};
        m_Radio.Init();
        m_Radio.LoadLocation(0);
        m_Radio.SetupRacers(0);
    }
    void TearDown() override
    {
        set_cop_radio_queries(CopRadioQueries{});
        set_car_ai_link(CarAiLink{});
        racerNames.clear();
        SoundGame::TearDown();
    }
    // The type names of the 2D sources in play.
    static std::vector<std::string> Playing()
    {
        std::vector<std::string> names;
        // The names come in the order of the source indices, not in the order the sounds started.
        for (int i = 0; i < Eng().Get2dSources().Count(); ++i)
            if (Eng().Get2dSources().Get(i)->IsActive())
                names.push_back(Eng().Get2dSources().Get(i)->GetType().GetName());
        return names;
    }
    // Passes of the main loop until the radio leaves `a_State`, at most a few.
    void HandleUntilNot(int a_State)
    {
        // The limit keeps a stuck state from hanging the run; the caller's next expectation then
        // reports it.
        for (int i = 0; i < 5 && m_Radio.GetState() == a_State; ++i)
            m_Radio.Handle();
    }

    CCopRadio m_Radio;
};

TEST_F(CopRadioTest, PoolsTakeTheirSamplesInOrder)
{
    EXPECT_EQ(m_Radio.PursuitPool().Filled(), 2);
    EXPECT_EQ(m_Radio.StayPool().Filled(), 2);
    EXPECT_EQ(m_Radio.MegaphonePool().Filled(), 2);
    EXPECT_EQ(m_Radio.CarPool().Filled(), 8); // ARROW1..ARROW8
    EXPECT_FALSE(m_Radio.LocationPool().IsEmptySlot(0));
    EXPECT_TRUE(m_Radio.LocationPool().IsEmptySlot(1));
    // Loading a location twice keeps the first.
    const int first = m_Radio.LocationPool().Slot(0).index;
    m_Radio.LoadLocation(0);
    EXPECT_EQ(m_Radio.LocationPool().Slot(0).index, first);
    const int racers = get_nr_opponents();
    ASSERT_EQ(static_cast<int>(m_Radio.PassingPools().size()), racers + 1);
    // Pools 0 to 3 have one sample and any later one has none, so r = 4 would expect 0. The extra
    // pool, at index `racers`, is the player's.
    for (int r = 0; r <= racers; ++r)
        EXPECT_EQ(m_Radio.PassingPools()[static_cast<std::size_t>(r)].Filled(), r < 4 ? 1 : 0) << r;
    EXPECT_EQ(Eng().Get2dSources().Get(m_Radio.CarPool().Slot(0).index)->GetType().GetFileName(), "ARROW1.wav");
}

TEST_F(CopRadioTest, APursuitPlaysItsPartsInOrderDuckedThenGivesEveryVolumeBack)
{
    SndSource2d* tick = Eng().Get2dSources().Get(find_static_sound_source("TIME_TICK"));
    // 55 and 90 differ from the lowered volumes of 70 and 50, so the final checks can tell a
    // restored volume from one left as it was during the sequence.
    tick->SetVolume(55);
    SndSourceMusic* music = Eng().GetMusicSources().Get(find_static_sound_source("MUSIC01.MP3"));
    music->SetVolume(90);
    m_Radio.QueueEvent(1, 0);
    std::vector<std::string> heard;
    for (int pass = 0; pass < 40 && m_Radio.GetState() != 0; ++pass) {
        const int before = m_Radio.GetState();
        m_Radio.Handle();
        // A sample that is still active on the next pass is entered once, because a name equal to
        // the last one is skipped.
        for (const std::string& n : Playing())
            if (heard.empty() || heard.back() != n)
                heard.push_back(n);
        if (before == 1) {
            EXPECT_EQ(tick->GetVolume(), 70); // the effects volume less 30
            EXPECT_EQ(music->GetVolume(), 50);
            // Another event while the sequence runs is dropped.
            m_Radio.QueueEvent(5, 0);
            EXPECT_EQ(m_Radio.GetState(), 2);
        }
        EndAll();
    }
    ASSERT_EQ(heard.size(), 4u);
    // rfind from position 0 tests a prefix. The pursuit and stay pools hold two samples each, so
    // the full name is left open.
    EXPECT_EQ(heard[0].rfind("START_PURSUIT_", 0), 0u) << heard[0];
    EXPECT_EQ(heard[1].rfind("R0", 0), 0u) << heard[1];
    EXPECT_EQ(heard[2], "CE0L0");
    EXPECT_EQ(heard[3].rfind("CSTAY_", 0), 0u) << heard[3];
    EXPECT_EQ(m_Radio.GetPendingEvent(), 0);
    EXPECT_EQ(tick->GetVolume(), 55);
    EXPECT_EQ(music->GetVolume(), 90);
}

TEST_F(CopRadioTest, KindTwoEndsAtOnceAndLocationsComeFromDigitTriggers)
{
    m_Radio.QueueEvent(2, 0);
    EXPECT_EQ(m_Radio.GetState(), 8);
    m_Radio.Handle();
    EXPECT_EQ(m_Radio.GetState(), 0);
    EXPECT_EQ(m_Radio.GetPendingEvent(), 0);

    struct Case {
        int trigger;
        int location;
    };
    // The order of the rows matters: '3' is 51, less 48 gives 3, while '/' (47) and ':' (58) lie
    // just outside the digits and must leave the location of the row before.
    for (const Case& c : {Case{'3', 3}, Case{'/', 3}, Case{'9', 9}, Case{':', 9}, Case{72, 9}, Case{'0', 0}}) {
        m_Radio.SetLocation(c.trigger);
        EXPECT_EQ(m_Radio.GetLocation(), c.location) << c.trigger;
    }
    // A location without a sample ends the sequence there.
    m_Radio.SetLocation('5');
    m_Radio.QueueEvent(1, 0);
    HandleUntilNot(1);
    EndAll();
    HandleUntilNot(2);
    HandleUntilNot(3);
    EndAll();
    HandleUntilNot(4);
    m_Radio.Handle();
    EXPECT_EQ(m_Radio.GetState(), 0);
}

TEST_F(CopRadioTest, PlayerPassingUsesTheLastPoolAndPassedWaitsForARacerBehind)
{
    const int last = get_nr_opponents();
    // Pools from 4 on are empty, so the player's pool has a sample only below that.
    ASSERT_LT(last, 4);
    m_Radio.QueueEvent(9, 0);
    m_Radio.Handle();
    EXPECT_EQ(Playing(), std::vector<std::string>{FormatString("CPA%02d_00", last)});
    EndAll();
    HandleUntilNot(21);
    m_Radio.Handle();
    EXPECT_EQ(m_Radio.GetState(), 0);

    CarAiLink link;
    link.fsm_index = [](int) { return 1; };
    set_car_ai_link(link);
    m_Radio.QueueEvent(8, 7);
    EXPECT_EQ(m_Radio.GetState(), 18);
    // With the default queries no racer is reported behind the player, and the radio must stay
    // silent in state 18 however many passes go by.
    for (int i = 0; i < 3; ++i)
        m_Radio.Handle();
    EXPECT_EQ(m_Radio.GetState(), 18);
    EXPECT_TRUE(Playing().empty());
    CopRadioQueries q;
    q.racer_behind_player = [] { return 0; };
    set_cop_radio_queries(q);
    m_Radio.Handle();
    EXPECT_EQ(m_Radio.GetState(), 19);
    EXPECT_EQ(Playing(), std::vector<std::string>{"CBP01_00"});
}

} // namespace
