#pragma once
// All time of the product comes through this seam. The real clock reads the monotonic
// system clock; tests install a ManualClock and move time by hand.
#include <cstdint>

namespace plat {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary start (monotonic).
    virtual std::uint64_t now_ms() = 0;
    // High-resolution counter and its frequency (ticks per second).
    virtual std::uint64_t perf_counter() = 0;
    virtual std::uint64_t perf_frequency() = 0;
    // Waits; a manual clock advances instead.
    virtual void sleep_ms(std::uint32_t ms) = 0;
    // Calendar time in seconds since 1970 (for seeds and time stamps).
    virtual std::int64_t unix_seconds() = 0;
};

class ManualClock final : public Clock {
public:
    explicit ManualClock(std::uint64_t start_ms = 1000) : m_us(start_ms * 1000) {}
    std::uint64_t now_ms() override { return m_us / 1000; }
    std::uint64_t perf_counter() override { return m_us; }
    std::uint64_t perf_frequency() override { return 1000000; }
    void sleep_ms(std::uint32_t ms) override { m_us += std::uint64_t(ms) * 1000; }
    // A manual clock's calendar starts at 2000-01-01 00:00:00 and moves with it.
    std::int64_t unix_seconds() override { return 946684800 + static_cast<std::int64_t>(m_us / 1000000); }
    void advance_ms(std::uint64_t ms) { m_us += ms * 1000; }
    void advance_us(std::uint64_t us) { m_us += us; }

private:
    std::uint64_t m_us;
};

// The clock in force (the real one unless a test installed another). Passing nullptr
// puts the real clock back.
Clock& clock();
void set_clock(Clock* c);

// Millisecond tick counter as the 32-bit Windows tick count: wraps, but never returns 0
// or 0xFFFFFFFF (1 instead): to the race timers 0 means "not paused" and -1 "not started".
std::uint32_t tick_count();

// Wall-clock milliseconds for the places that measure time in C clock() units (C clock()
// measures processor time on Linux, so it cannot serve as a millisecond clock).
std::uint32_t clock_ms();

void sleep_ms(std::uint32_t ms);

// Calendar time in seconds since 1970, from the clock in force.
std::int64_t unix_time();

} // namespace plat
