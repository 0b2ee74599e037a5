#include "plat/clock.hpp"

#include <chrono>
#include <thread>

namespace plat {
namespace {

class RealClock final : public Clock {
public:
    std::uint64_t now_ms() override
    {
        using namespace std::chrono;
        return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now() - m_start).count()) + 1000;
    }
    std::uint64_t perf_counter() override
    {
        using namespace std::chrono;
        return static_cast<std::uint64_t>(duration_cast<nanoseconds>(steady_clock::now() - m_start).count());
    }
    std::uint64_t perf_frequency() override { return 1000000000ull; }
    void sleep_ms(std::uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
    std::int64_t unix_seconds() override
    {
        using namespace std::chrono;
        return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
    }

private:
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

// Never destroyed: code run by the exit handlers (a global's destructor that logs) may
// still read the time.
RealClock& real_clock()
{
    static auto* c = new RealClock;
    return *c;
}

Clock* g_clock = nullptr;

} // namespace

Clock& clock()
{
    return g_clock ? *g_clock : real_clock();
}

void set_clock(Clock* c)
{
    g_clock = c;
}

std::uint32_t tick_count()
{
    auto t = static_cast<std::uint32_t>(clock().now_ms());
    // 0 and 0xFFFFFFFF (-1 as an int) are the race timers' "not paused" and "not started".
    return t == 0 || t == 0xFFFFFFFFu ? 1u : t;
}

std::uint32_t clock_ms()
{
    return static_cast<std::uint32_t>(clock().now_ms());
}

void sleep_ms(std::uint32_t ms)
{
    clock().sleep_ms(ms);
}

std::int64_t unix_time()
{
    return clock().unix_seconds();
}

} // namespace plat
