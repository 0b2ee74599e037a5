#include "engine/timer.hpp"

#include "plat/clock.hpp"

c_timer g_timer;
T_ARRAY<float> g_elapsed_buffer(named_arrays::g_elapsed_buffer);

namespace {

constexpr int kRingSize = 4;
// The entry the next UpdateTimes writes; nothing resets it.
int g_ring_position = 0;

// Counter ticks since the first reading of the clock in force (the program's start), so
// the float seconds stay fine-grained however long the machine has run. Another clock
// (a test's) or a counter behind the origin starts a new origin.
std::uint64_t counter_since_start()
{
    static const plat::Clock* owner = nullptr;
    static std::uint64_t origin = 0;
    plat::Clock& c = plat::clock();
    const std::uint64_t now = c.perf_counter();
    if (owner != &c || now < origin) {
        owner = &c;
        origin = now;
    }
    return now - origin;
}

} // namespace

void c_timer::init()
{
    const std::uint64_t frequency = plat::clock().perf_frequency();
    m_hires = frequency != 0 ? 1 : 0;
    m_frequency = m_hires != 0 ? static_cast<float>(frequency) : 1000.0f;
    m_time = 0.0f;
    g_elapsed_buffer.alloc(kRingSize);
    for (int i = 0; i < kRingSize; ++i) {
        g_elapsed_buffer.get_new();
        g_elapsed_buffer[i] = 0.1f;
    }
    UpdateTimes();
}

float c_timer::take_time()
{
    // The counter cannot fail here, so there is no fatal path.
    const double ticks =
        m_hires != 0 ? static_cast<double>(counter_since_start()) : static_cast<double>(plat::clock().now_ms());
    const double now = ticks / static_cast<double>(m_frequency);
    const float raw = static_cast<float>(now - static_cast<double>(m_time));
    m_time = static_cast<float>(now);
    return raw;
}

void c_timer::UpdateTimes()
{
    m_frame_time = take_time();
    const int p = g_ring_position;
    g_elapsed_buffer[p] = m_frame_time;
    const auto entry = [p](int back) { return g_elapsed_buffer[(p - back + kRingSize) % kRingSize]; };
    m_frame_time = 0.5f * entry(0) + 0.25f * entry(1) + 0.125f * entry(2) + 0.125f * entry(3);
    g_ring_position = (p + 1) % kRingSize;
}

void c_timer::reset()
{
    take_time();
    for (int i = 0; i < kRingSize; ++i)
        g_elapsed_buffer[i] = 0.1f;
    m_frame_time = 0.0f;
}
