// The race timers on a manual clock.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/race/race_timers.hpp"
#include "plat/clock.hpp"

namespace {

constexpr std::uint64_t kBase = 100000;

class RaceTimersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        reset_race_timers_for_tests();
        plat::set_clock(&m_clock);
    }
    void TearDown() override
    {
        plat::set_clock(nullptr);
        reset_race_timers_for_tests();
    }
    // Moves the clock to `ms` after the test's time 0 (never backwards).
    void at(std::uint64_t ms)
    {
        ASSERT_GE(kBase + ms, m_clock.now_ms());
        m_clock.advance_ms(kBase + ms - m_clock.now_ms());
    }

    plat::ManualClock m_clock{kBase};
};
using RaceTimersDeathTest = RaceTimersTest;

TEST_F(RaceTimersTest, TimersNotStartedReadTheirRestingValueAndNeverExpire)
{
    clock_init_timer(0, 90000, 0);
    clock_init_timer(18, 360000, 1);
    clock_init_timer(17, 0, 1);
    for (std::uint64_t t : {0u, 500000u}) {
        at(t);
        EXPECT_EQ(clock_get_timer(0), 0);
        EXPECT_EQ(clock_get_timer(18), 360000);
        EXPECT_EQ(clock_get_timer(17), 0);
        EXPECT_EQ(clock_timer_expired(0), 0);
        EXPECT_EQ(clock_timer_expired(18), 0);
        EXPECT_EQ(clock_timer_expired(17), 0); // even a 0 ms timer waits for its start
    }
}

TEST_F(RaceTimersTest, ReadingsAndExpiryOfAStartedTimer)
{
    struct Case {
        int count_down;
        int duration;
        std::uint64_t after_ms;
        int reading;
        int expired;
    };
    const std::vector<Case> cases = {
        {0, 90000, 0, 0, 0},
        {0, 90000, 45000, 45000, 0},
        {0, 90000, 89999, 89999, 0},
        {0, 90000, 90000, 90000, 1},
        {0, 90000, 400000, 90000, 1}, // counting up stops at the duration
        {1, 5000, 0, 5000, 0},
        {1, 5000, 4999, 1, 0},
        {1, 5000, 5000, 0, 1},
        {1, 5000, 9000, 0, 1}, // counting down stops at 0
        {1, 0, 0, 0, 1},
        {0, 0, 0, 0, 1}, // a 0 ms timer has run out at its start
        {0, 268435455, 86400000, 86400000, 0},
    };
    std::uint64_t now = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "down " << c.count_down << ", " << c.duration << " ms, after "
                                        << c.after_ms);
        clock_init_timer(3, c.duration, c.count_down);
        clock_start_timer(3);
        at(now + c.after_ms);
        EXPECT_EQ(clock_get_timer(3), c.reading);
        EXPECT_EQ(clock_timer_expired(3), c.expired);
        now += c.after_ms;
    }
}

TEST_F(RaceTimersTest, APauseIsNotCountedAndASecondPauseKeepsTheFirst)
{
    clock_init_timer(0, 4000, 0);
    clock_init_timer(18, 1500, 1);
    clock_start_timer(0);
    clock_start_timer(18);
    at(1000);
    clock_pause_timer(0);
    clock_pause_timer(18);
    at(3000);
    clock_pause_timer(0);
    clock_pause_timer(18);
    EXPECT_EQ(clock_get_timer(0), 1000);
    at(4999); // a long pause: the reading stands still and the timer does not run out
    EXPECT_EQ(clock_get_timer(0), 1000);
    EXPECT_EQ(clock_get_timer(18), 500);
    EXPECT_EQ(clock_timer_expired(18), 0);
    at(5000);
    clock_resume_timer(0);
    clock_resume_timer(18);
    EXPECT_EQ(clock_get_timer(0), 1000);
    EXPECT_EQ(clock_get_timer(18), 500);
    at(5400);
    EXPECT_EQ(clock_get_timer(0), 1400);
    EXPECT_EQ(clock_timer_expired(18), 0);
    at(5500);
    EXPECT_EQ(clock_get_timer(18), 0);
    EXPECT_EQ(clock_timer_expired(18), 1);

    // A resume without a pause changes nothing.
    clock_resume_timer(0);
    EXPECT_EQ(clock_get_timer(0), 1500);
    // A start ends a running pause.
    clock_pause_timer(0);
    at(6000);
    clock_start_timer(0);
    at(6250);
    EXPECT_EQ(clock_get_timer(0), 250);
}

TEST_F(RaceTimersTest, PausingATimerNotStartedOnlyMarksThePause)
{
    clock_init_timer(5, 500, 1);
    at(1000);
    clock_pause_timer(5);
    EXPECT_NE(RaceTimers[5].pause_tick, kTimerNotPaused);
    EXPECT_EQ(clock_get_timer(5), 500);
    at(2000);
    clock_resume_timer(5);
    EXPECT_EQ(RaceTimers[5].pause_tick, kTimerNotPaused);
    EXPECT_EQ(RaceTimers[5].start_tick, kTimerNotStarted);
    EXPECT_EQ(clock_timer_expired(5), 0);
    clock_start_timer(5);
    at(2400);
    EXPECT_EQ(clock_get_timer(5), 100);
}

TEST_F(RaceTimersTest, SetTimerChangesTheDurationAndRestartsOnlyAStartedTimer)
{
    // Stopped: the new duration, still stopped.
    clock_init_timer(1, 5000, 1);
    at(1000);
    clock_set_timer(1, 500);
    EXPECT_EQ(RaceTimers[1].duration, 500);
    EXPECT_EQ(RaceTimers[1].start_tick, kTimerNotStarted);
    at(3000);
    EXPECT_EQ(clock_get_timer(1), 500);
    EXPECT_EQ(clock_timer_expired(1), 0);

    // Running and expired: restarted now with the new duration; the direction stays.
    clock_start_timer(1);
    at(8000);
    ASSERT_EQ(clock_timer_expired(1), 1);
    clock_set_timer(1, 5000);
    EXPECT_EQ(clock_timer_expired(1), 0);
    EXPECT_EQ(clock_get_timer(1), 5000);
    at(9000);
    EXPECT_EQ(clock_get_timer(1), 4000);

    // Paused: restarted, still paused, until the resume.
    clock_init_timer(0, 60000, 0);
    clock_start_timer(0);
    at(10000);
    clock_pause_timer(0);
    at(12000);
    clock_set_timer(0, 30000);
    at(15000);
    EXPECT_EQ(clock_get_timer(0), 0);
    EXPECT_EQ(clock_timer_expired(0), 0);
    clock_resume_timer(0);
    at(15700);
    EXPECT_EQ(clock_get_timer(0), 700);
}

TEST_F(RaceTimersTest, InitStopsARunningTimer)
{
    clock_init_timer(7, 500, 1);
    clock_start_timer(7);
    clock_pause_timer(7);
    at(800);
    clock_init_timer(7, 1000, 0);
    EXPECT_EQ(RaceTimers[7].start_tick, kTimerNotStarted);
    EXPECT_EQ(RaceTimers[7].pause_tick, kTimerNotPaused);
    EXPECT_EQ(clock_get_timer(7), 0);
    EXPECT_EQ(clock_timer_expired(7), 0);
}

TEST_F(RaceTimersTest, TimersRunAcrossTheWrapOfTheTick)
{
    // Started 300 ms before the 32-bit tick wraps, read after it.
    at(0xFFFFFFFFull - 300 - kBase);
    clock_init_timer(18, 2000, 1);
    clock_init_timer(3, 268435455, 0);
    clock_start_timer(18);
    clock_start_timer(3);
    at(0xFFFFFFFFull - 300 - kBase + 1000);
    EXPECT_EQ(clock_get_timer(18), 1000);
    EXPECT_EQ(clock_get_timer(3), 1000);
    EXPECT_EQ(clock_timer_expired(18), 0);
    // Paused across the wrap as well.
    clock_pause_timer(3);
    at(0xFFFFFFFFull - 300 - kBase + 5000);
    clock_resume_timer(3);
    EXPECT_EQ(clock_get_timer(3), 1000);
    EXPECT_EQ(clock_timer_expired(18), 1);
}

TEST_F(RaceTimersTest, ATimerStartedAtTheLastTickBeforeTheWrapRuns)
{
    // The tick 0xFFFFFFFF is -1 as an int, the "not started" mark: the clock reads 1 there.
    at(0xFFFFFFFFull - kBase);
    clock_init_timer(17, 0, 1);
    clock_init_timer(0, 90000, 0);
    clock_start_timer(17);
    clock_start_timer(0);
    EXPECT_NE(RaceTimers[0].start_tick, kTimerNotStarted);
    EXPECT_EQ(clock_timer_expired(17), 1);
    at(0xFFFFFFFFull - kBase + 501);
    EXPECT_EQ(clock_get_timer(0), 499); // counted from tick 1
}

TEST_F(RaceTimersTest, AResumeNeverMovesTheStartOntoTheNotStartedMark)
{
    // Started at tick 0xFFFFFF00, paused 16 ms later and resumed at tick 0xF after the
    // wrap: the start moved by the pause would be exactly 0xFFFFFFFF.
    at(0xFFFFFF00ull - kBase);
    clock_init_timer(0, 90000, 0);
    clock_start_timer(0);
    at(0xFFFFFF10ull - kBase);
    clock_pause_timer(0);
    at(0x10000000Full - kBase);
    clock_resume_timer(0);
    EXPECT_NE(RaceTimers[0].start_tick, kTimerNotStarted);
    EXPECT_EQ(clock_get_timer(0), 17); // 16 ms run, and the one the mark costs
}

TEST_F(RaceTimersDeathTest, FatalTextsNameTheFaultyValue)
{
    clock_init_timer(3, 1000, 0);
    struct Case {
        std::function<void()> call;
        std::string text;
    };
    const std::vector<Case> cases = {
        {[] { clock_init_timer(20, -5, 0); }, "Illegal value for timer:-5 msecs!"}, // the value before the index
        {[] { clock_init_timer(19, 5, 0); }, "Incorrect timer index: 19"},
        {[] { clock_check_timer_index(-1); }, "Incorrect timer index: -1"},
        {[] { clock_get_timer(-1); }, "Incorrect timer index: -1"},
        {[] { clock_start_timer(2); }, "Timer not initted! index=2"},
        {[] { clock_pause_timer(4); }, "Timer not initted! index=4"},
        {[] { clock_resume_timer(6); }, "Timer not initted! index=6"},
        {[] { clock_get_timer(11); }, "Timer not initted! index=11"},
        {[] { clock_timer_expired(2); }, "Timer not initted! index=2"},
        {[] { clock_set_timer(2, -1); }, "Timer not initted! index=2"}, // initialised before the value
        {[] { clock_set_timer(3, -1); }, "Illegal value for timer:-1 msecs!"},
        {[] { clock_set_timer(19, 10); }, "Incorrect timer index: 19"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EXIT(c.call(), ::testing::ExitedWithCode(1), c.text);
    }
}

} // namespace
