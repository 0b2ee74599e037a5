/*
 * Drives the global g_timer from a hand-stepped clock and checks the frame step it derives. Every
 * test starts from a fresh timer, then init() or reset() precedes the timed frames. The expected
 * values weigh the newest four frames 0.5, 0.25, 0.125 and 0.125, and get_frame_time() then limits
 * that smoothed value.
 */
#include <gtest/gtest.h>

#include "engine/timer.hpp"
#include "plat/clock.hpp"

namespace {

class FrameClock : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::set_clock(&m_clock);
        g_timer = c_timer{};
    }
    // The clock is a member of the fixture, so it is uninstalled before it is destroyed.
    void TearDown() override { plat::set_clock(nullptr); }
    // One frame of ms milliseconds; the time step it leaves.
    float frame(std::uint64_t ms)
    {
        m_clock.advance_ms(ms);
        g_timer.UpdateTimes();
        return g_timer.get_frame_time();
    }
    plat::ManualClock m_clock;
};

TEST_F(FrameClock, TheFirstFrameWeighsHalfBesideThreeFills)
{
    g_timer.init(); // takes the clock's origin
    m_clock.advance_ms(40);
    g_timer.init();
    EXPECT_EQ(g_timer.m_hires, 1);
    EXPECT_FLOAT_EQ(g_timer.m_frequency, 1000000.0f);
    EXPECT_NEAR(g_timer.m_frame_time, 0.5f * 0.04f + 0.05f, 1e-6f);
    // Time still counts from the first init(); the second does not restart it.
    EXPECT_NEAR(g_timer.get_time(), 0.04f, 1e-6f);
    // The next frames push the fills out: 0.5, 0.25, 0.125, 0.125 of the newest four.
    EXPECT_NEAR(frame(20), 0.5f * 0.02f + 0.25f * 0.04f + 0.125f * 0.1f + 0.125f * 0.1f, 1e-6f);
    EXPECT_NEAR(frame(20), 0.5f * 0.02f + 0.25f * 0.02f + 0.125f * 0.04f + 0.125f * 0.1f, 1e-6f);
    EXPECT_NEAR(frame(20), 0.5f * 0.02f + 0.25f * 0.02f + 0.125f * 0.02f + 0.125f * 0.04f, 1e-6f);
    EXPECT_NEAR(frame(20), 0.02f, 1e-6f);
}

TEST_F(FrameClock, AStallKeepsTheStepCappedForFourFrames)
{
    g_timer.init();
    // Four frames push out every 0.1 fill, leaving only 0.01 in the ring.
    for (int i = 0; i < 4; ++i)
        frame(10);
    m_clock.advance_ms(2000);
    g_timer.UpdateTimes();
    EXPECT_GT(g_timer.m_frame_time, 1.0f);
    EXPECT_EQ(g_timer.get_frame_time(), 0.1f);
    // Even at the lowest weight the stall gives 0.125 * 2 = 0.25, still over the cap.
    for (int i = 1; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_GT(frame(10), 0.0f);
        EXPECT_GT(g_timer.m_frame_time, 0.1f);
        EXPECT_EQ(g_timer.get_frame_time(), 0.1f);
    }
    // The fifth frame has the stall out of the ring.
    EXPECT_NEAR(frame(10), 0.01f, 1e-6f);
}

TEST_F(FrameClock, ResetDropsThePauseAndRefillsTheRing)
{
    g_timer.init();
    for (int i = 0; i < 4; ++i)
        frame(10);
    m_clock.advance_ms(5000); // paused
    g_timer.reset();
    EXPECT_EQ(g_timer.m_frame_time, 0.0f);
    EXPECT_EQ(g_timer.get_frame_time(), 0.1f);
    // 0.015 + 0.05 = 0.065: the five seconds never enter the ring.
    EXPECT_NEAR(frame(30), 0.5f * 0.03f + 0.5f * 0.1f, 1e-6f);
}

TEST_F(FrameClock, TheStepIsTheSmoothedValueOnlyInsideZeroToATenth)
{
    struct Case {
        float smoothed;
        float step;
    };
    // Exactly zero becomes 0.1, while a negative value passes through unchanged.
    for (const Case& c : {Case{0.0f, 0.1f}, Case{0.1f, 0.1f}, Case{0.1000001f, 0.1f}, Case{0.05f, 0.05f},
                          Case{-0.01f, -0.01f}, Case{1e-7f, 1e-7f}}) {
        SCOPED_TRACE(c.smoothed);
        g_timer.m_frame_time = c.smoothed;
        EXPECT_EQ(g_timer.get_frame_time(), c.step);
    }
}

} // namespace
