// The race timers. Roles by index (2, 4, 6 and 11 are not used):
//   0  lap time, counting up to the stage's time      1  traffic-light phase, down
//   3  the player's track time, up to 268435455 ms    5  roadworks lamp blink, down
//   7  roadwork arrow-sign blink, down
//   8, 9, 10, 12, 13, 14  race times of opponents 0-5, up to 268435455 ms
//   15 player invulnerable, down   16 AI racers frozen, down   17 fast forward, down
//   18 chase time, down
#include "game/race/race_timers.hpp"

#include <cstdint>

#include "plat/clock.hpp"
#include "quorsupport/debuglog.hpp"

RaceTimer RaceTimers[kRaceTimerCount];

namespace {

std::uint32_t as_tick(int value)
{
    return static_cast<std::uint32_t>(value);
}

// Milliseconds the timer has run at `now`, without paused time; 0 when not started.
std::uint32_t elapsed_ms(const RaceTimer& t, std::uint32_t now)
{
    if (t.start_tick == kTimerNotStarted)
        return 0;
    const std::uint32_t paused = t.pause_tick != kTimerNotPaused ? now - as_tick(t.pause_tick) : 0u;
    return now - as_tick(t.start_tick) - paused;
}

RaceTimer& initialised_timer(int index)
{
    RaceTimer& t = RaceTimers[clock_check_timer_index(index)];
    if (t.initialised == 0)
        fatal_error("%s (%d) Timer not initted! index=%d", __FILE__, __LINE__, index);
    return t;
}

void check_duration(int duration)
{
    if (duration < 0)
        fatal_error("%s (%d) Illegal value for timer:%d msecs!", __FILE__, __LINE__, duration);
}

} // namespace

int clock_check_timer_index(int index)
{
    if (index < 0 || index >= kRaceTimerCount)
        fatal_error("%s (%d) Incorrect timer index: %d", __FILE__, __LINE__, index);
    return index;
}

void clock_init_timer(int index, int duration, int count_down)
{
    check_duration(duration);
    RaceTimer& t = RaceTimers[clock_check_timer_index(index)];
    t.duration = duration;
    t.count_down = count_down;
    t.start_tick = kTimerNotStarted;
    t.pause_tick = kTimerNotPaused;
    t.initialised = 1;
}

void clock_start_timer(int index)
{
    RaceTimer& t = initialised_timer(index);
    t.start_tick = static_cast<int>(plat::tick_count());
    t.pause_tick = kTimerNotPaused;
}

void clock_pause_timer(int index)
{
    RaceTimer& t = initialised_timer(index);
    if (t.pause_tick == kTimerNotPaused)
        t.pause_tick = static_cast<int>(plat::tick_count());
}

void clock_resume_timer(int index)
{
    RaceTimer& t = initialised_timer(index);
    if (t.pause_tick == kTimerNotPaused)
        return;
    if (t.start_tick != kTimerNotStarted) {
        const std::uint32_t now = plat::tick_count();
        std::uint32_t start = as_tick(t.start_tick) + (now - as_tick(t.pause_tick));
        // The shifted start must not land on the "not started" value: one millisecond
        // more on the clock rather than a running timer that reads as stopped.
        if (static_cast<int>(start) == kTimerNotStarted)
            --start;
        t.start_tick = static_cast<int>(start);
    }
    t.pause_tick = kTimerNotPaused;
}

int clock_get_timer(int index)
{
    const RaceTimer& t = initialised_timer(index);
    const std::uint32_t elapsed = elapsed_ms(t, plat::tick_count());
    const auto duration = as_tick(t.duration);
    if (t.count_down == 0)
        return static_cast<int>(elapsed < duration ? elapsed : duration);
    return static_cast<int>(elapsed < duration ? duration - elapsed : 0u);
}

void clock_set_timer(int index, int duration)
{
    RaceTimer& t = initialised_timer(index);
    check_duration(duration);
    t.duration = duration;
    if (t.start_tick != kTimerNotStarted) {
        const auto now = static_cast<int>(plat::tick_count());
        t.start_tick = now;
        // A paused timer restarts paused: its pause begins again now, so it reads 0 ms
        // run (a pause begun before the new start would count as negative time).
        if (t.pause_tick != kTimerNotPaused)
            t.pause_tick = now;
    }
}

int clock_timer_expired(int index)
{
    const RaceTimer& t = initialised_timer(index);
    if (t.start_tick == kTimerNotStarted)
        return 0;
    return elapsed_ms(t, plat::tick_count()) >= as_tick(t.duration) ? 1 : 0;
}

void reset_race_timers_for_tests()
{
    for (RaceTimer& t : RaceTimers)
        t = RaceTimer();
}
