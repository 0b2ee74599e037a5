// The racers' records: built from GAME.INI, their timers on the clock tests drive, their
// finish, the end-of-race estimate and ranking, and what the result writer takes of them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fixture.hpp"
#include "game/race/player_info.hpp"
#include "game/race/race_timers.hpp"
#include "game/race/racer_info.hpp"
#include "game/race/stand_in_ai.hpp"
#include "game/race/stand_in_racers.hpp"
#include "plat/clock.hpp"
#include "quorsupport/debuglog.hpp"
#include "testsupport/testsupport.hpp"

namespace {

// Tests the racers' records from their creation to the end-of-race ranking, on a manual clock and
// INI files written by the test. A test writes the settings with game_ini(), builds g_RacerInfo
// from them, and then sets up, starts, pauses or stops the timers that belong to the records. That
// order matters, because the timers are initialised for the racers in the list. RacerEstimate adds
// a short road and feeds made-up times and distances into compute_unfinished_race_times(). The
// records, timers, road and player data are globals, so the fixture puts them back around each
// test.
class RacerInfo : public gametest::GameFolder {
protected:
    void SetUp() override
    {
        GameFolder::SetUp();
        plat::set_clock(&m_clock);
        reset_race_timers_for_tests();
        reset_racer_info_for_tests();
        new_case();
    }
    void TearDown() override
    {
        // The clock is a member of the fixture, so the global pointer to it has to go before the
        // fixture is destroyed.
        plat::set_clock(nullptr);
        reset_race_timers_for_tests();
        reset_racer_info_for_tests();
        set_debug_output(0, 0);
        // RacerEstimate allocates these chunks in its SetUp() and relies on this inherited step to
        // release them.
        g_road.m_chunks.destroy();
        player_info = PlayerInfo();
    }

    // GAME.INI with the given opponent switch and count, and a country for every racer.
    void game_ini(const std::string& opponents, int count, const std::vector<int>& countries = {})
    {
        std::string text =
            "[OPTIONS]\r\nopponents=" + opponents + "\r\nNrOpponents=" + std::to_string(count) + "\r\n[RACERS]\r\n";
        // Keys are numbered from COUNTRY00. Racers beyond the end of the list get no key, which is
        // how a test asks for the default country 0.
        for (std::size_t i = 0; i < countries.size(); ++i)
            text += FormatString("COUNTRY%02d=%d\r\n", static_cast<int>(i), countries[i]);
        write_ini("GAME.INI", text);
        write_ini("RACER.INI", gametest::ini({"[PROGRAM]", "NAME=Test"}));
        config_files().RegisterDefaults();
    }

    plat::ManualClock m_clock{50000};
};

TEST_F(RacerInfo, RecordsAreBuiltFromTheCountryKeysAndRebuiltWhenTheCountChanges)
{
    game_ini("1", 3, {7, 2}); // racer 2 has no country key
    // Nothing is built by reading the settings. The look-up of racer 1 below fills the whole list,
    // not just that one record.
    EXPECT_TRUE(g_RacerInfo.empty());
    EXPECT_EQ(get_racer_info(1).country, 2);
    ASSERT_EQ(g_RacerInfo.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const racer_info& r = g_RacerInfo[static_cast<std::size_t>(i)];
        SCOPED_TRACE(i);
        EXPECT_EQ(r.car, 3);
        EXPECT_EQ(r.time, 0);
        EXPECT_EQ(r.position, i + 1);
        EXPECT_EQ(r.object, -1);
        EXPECT_EQ(r.finished, 0);
    }
    EXPECT_EQ(g_RacerInfo[0].country, 7);
    EXPECT_EQ(g_RacerInfo[2].country, 0);

    // A list of the wrong size is rebuilt on the next look-up; a record in place is kept.
    g_RacerInfo[0].time = 1234;
    EXPECT_EQ(get_racer_info(0).time, 1234);
    // Two records against a configured count of 3 force a rebuild, so the 1234 written above is
    // lost and the time reads 0 again.
    g_RacerInfo.pop_back();
    EXPECT_EQ(get_racer_info(0).time, 0);
    EXPECT_EQ(g_RacerInfo.size(), 3u);

    // The two values lie just outside the valid range 0 to 2 for three racers.
    for (int bad : {-1, 3})
        EXPECT_THROW(get_racer_info(bad), CQuorException) << bad;
}

TEST_F(RacerInfo, WithoutOpponentsNoRecordAndNoTimer)
{
    // Either setting alone rules the opponents out: the switch at 0 with a count of 3, or the
    // switch at 1 with a count of 0. The country keys are present in both cases and must not
    // create records.
    for (const auto& [opponents, count] : {std::pair<std::string, int>{"0", 3}, {"1", 0}}) {
        SCOPED_TRACE(opponents + "/" + std::to_string(count));
        new_case();
        reset_race_timers_for_tests();
        game_ini(opponents, count, {1, 2, 3});
        build_racer_info(get_nr_opponents());
        EXPECT_TRUE(g_RacerInfo.empty());
        // With an empty list these four calls have to do nothing. A timer touched here would show
        // up as initialised in the loop below.
        init_racer_timers();
        start_racer_timers();
        pause_racer_timers();
        resume_racer_timers();
        for (int t = 0; t < kRaceTimerCount; ++t)
            EXPECT_EQ(RaceTimers[t].initialised, 0) << t;
    }
}

TEST_F(RacerInfo, EveryRacerTimesOnItsOwnTimerUntilItFinishes)
{
    game_ini("1", 8);
    build_racer_info(8);
    // Object numbers start at 100 so that they cannot be confused with racer numbers:
    // set_racer_finished() looks a racer up by its object.
    for (int r = 0; r < 8; ++r)
        g_RacerInfo[static_cast<std::size_t>(r)].object = 100 + r;
    init_racer_timers();
    // The timer numbers are not consecutive. Racer 6 uses 11 and racer 7 uses 2, so code must go
    // through racer_timer() instead of adding an offset; racer 8 has no timer and gets -1.
    const int timers[] = {8, 9, 10, 12, 13, 14, 11, 2};
    for (int r = 0; r < 8; ++r) {
        EXPECT_EQ(racer_timer(r), timers[r]);
        // A timer that counts up stops at its duration, so this one is set to about 74 hours, far
        // beyond a race.
        EXPECT_EQ(RaceTimers[timers[r]].duration, 268435455);
        EXPECT_EQ(RaceTimers[timers[r]].count_down, 0);
        EXPECT_EQ(clock_get_timer(timers[r]), 0) << "not started";
    }
    EXPECT_EQ(racer_timer(8), -1);
    start_racer_timers();
    m_clock.advance_ms(10000);
    pause_racer_timers();
    m_clock.advance_ms(3000); // the game's pause does not count
    resume_racer_timers();
    m_clock.advance_ms(1000);
    // Both finish at 10000 + 1000 = 11000 ms, without the 3000 ms pause. Their timers stop there,
    // while the others run 5000 ms more and read 16000.
    set_racer_finished(101);
    set_racer_finished(107);
    set_racer_finished(999); // no racer's car
    set_racer_finished(-1);
    m_clock.advance_ms(5000);
    for (int r = 0; r < 8; ++r) {
        const racer_info& info = g_RacerInfo[static_cast<std::size_t>(r)];
        SCOPED_TRACE(r);
        const bool done = r == 1 || r == 7;
        EXPECT_EQ(info.finished, done ? 1 : 0);
        EXPECT_EQ(info.time, done ? 11000 : 0);
        EXPECT_EQ(clock_get_timer(timers[r]), done ? 11000 : 16000);
    }
    // The race's names for the same timers.
    EXPECT_EQ(seam_stop_racer_time(6), 16000);
    EXPECT_EQ(seam_get_racer_car(0), 3);
    EXPECT_EQ(seam_get_racer_car(8), -1);
    EXPECT_EQ(seam_get_racer_object(2), 102);
}

// A road of 30 chunks driven once: the player has come 30 chunks when it finishes.
class RacerEstimate : public RacerInfo {
protected:
    void SetUp() override
    {
        RacerInfo::SetUp();
        // With one lap the race is 30 chunks long, the same distance the player has covered.
        g_road.m_chunks.alloc(30);
        g_RaceInfo.nr_laps = 1;
        player_info.chunk_progress = 30;
    }

    // Racers with the given unfinished timer values or finished times and travelled chunks.
    struct Racer {
        int time;
        bool finished;
        int chunks;
    };
    void race(const std::vector<Racer>& racers, int player_place)
    {
        game_ini("1", static_cast<int>(racers.size()));
        build_racer_info(static_cast<int>(racers.size()));
        init_racer_timers();
        for (std::size_t r = 0; r < racers.size(); ++r) {
            racer_info& info = g_RacerInfo[r];
            info.object = 200 + static_cast<int>(r);
            // An unfinished racer's record holds 0, so the estimate has to take the elapsed time
            // from the timer.
            info.time = racers[r].finished ? racers[r].time : 0;
            info.finished = racers[r].finished ? 1 : 0;
            const int timer = racer_timer(static_cast<int>(r));
            // The timer is not started, so it keeps reading its full duration and no clock
            // movement is needed.
            clock_init_timer(timer, racers[r].time, 1); // counting down from the time reads it back
        }
        // The link stays installed after this method returns, so the distances it reads must
        // outlive the call. Clearing the list drops those of the previous case.
        static std::vector<int> chunks;
        chunks.clear();
        for (const Racer& r : racers)
            chunks.push_back(r.chunks);
        RacerAgentLink link;
        link.travelled_chunks = [](int racer) { return chunks.at(static_cast<std::size_t>(racer)); };
        set_racer_agent_link(link);
        player_info.chunk_progress = 30;
        // Places count from 0 here. Place 0 puts the player first and the racers start at 1; place
        // 1 gives the racers 0, 2 and 3.
        player_info.race_position = player_place;
        compute_unfinished_race_times();
    }
    static std::vector<int> times()
    {
        std::vector<int> t;
        for (const racer_info& r : g_RacerInfo)
            t.push_back(r.time);
        return t;
    }
    static std::vector<int> places()
    {
        std::vector<int> p;
        for (const racer_info& r : g_RacerInfo)
            p.push_back(r.position);
        return p;
    }
};

TEST_F(RacerEstimate, UnfinishedRacersAreTimedAtTheirPaceAndRankedAroundThePlayer)
{
    struct Case {
        const char* what;
        std::vector<Racer> racers;
        int player_place;
        std::vector<int> times, places;
    };
    // In the first case 60000 ms over 20 chunks is 3000 ms per chunk, and the 10 chunks left add
    // 30000 ms. With 0 or -5 chunks there is no pace to work from, so the timer value stands as
    // the final time.
    const Case cases[] = {
        {"two thirds in 60 s make 90 s", {{60000, false, 20}}, 0, {90000}, {1}},
        {"a racer that covered nothing keeps its timer",
         {{45000, false, 0}, {70000, false, -5}},
         0,
         {45000, 70000},
         {1, 2}},
        {"finished racers keep their times; equal times share a place",
         {{100000, true, 30}, {95000, true, 30}, {100000, true, 30}},
         0,
         {100000, 95000, 100000},
         {2, 1, 2}},
        {"the player's place is left free",
         {{80000, true, 30}, {95000, true, 30}, {120000, true, 30}},
         1,
         {80000, 95000, 120000},
         {0, 2, 3}},
        {"the player last", {{80000, true, 30}, {95000, true, 30}}, 2, {80000, 95000}, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        new_case();
        race(c.racers, c.player_place);
        EXPECT_EQ(times(), c.times);
        EXPECT_EQ(places(), c.places);
        // The estimate also marks the racers as finished, including those that did not reach the
        // end.
        for (const racer_info& r : g_RacerInfo)
            EXPECT_EQ(r.finished, 1);
    }
}

TEST_F(RacerEstimate, TheEstimateIsLogged)
{
    std::error_code ec;
    quor_detail::reset_debug_log_for_tests(); // the next line opens the name afresh
    // The error code keeps remove() from throwing when there is no old log.
    std::filesystem::remove("debug.txt", ec);
    set_debug_output(0, 1);
    race({{60000, false, 20}}, 0);
    set_debug_output(0, 0);
    const std::string log = testsupport::read_text("debug.txt");
    // The search wants these lines as one unbroken block, in the order of the calculation; other
    // output may stand before or after it.
    EXPECT_NE(log.find("Racer 0 not yet finished\n"
                       "Total travelled distance: 20\n"
                       "Total chunks:30 Player:30\n"
                       "Chunks to go:10\n"
                       "Timer per chunk:3000\n"
                       "Extra time to finish track:30000\n"
                       "Final time:90000\n"),
              std::string::npos)
        << log;
}

} // namespace
