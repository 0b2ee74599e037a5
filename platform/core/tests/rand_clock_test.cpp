/*
 * Pins the random sequence to known values for fixed seeds and checks the clock functions against
 * a ManualClock, which moves when advanced or when sleep_ms is called. Clock tests install it with
 * set_clock and pass null before it goes out of scope, which brings the system clock back.
 */
#include <gtest/gtest.h>

#include "plat/clock.hpp"
#include "plat/rand.hpp"

TEST(CrtRand, MatchesTheClassicRuntimeSequence)
{
    plat::crt_srand(1);
    const int seed1[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
    for (int v : seed1)
        EXPECT_EQ(plat::crt_rand(), v);

    plat::crt_srand(12345);
    const int seed12345[] = {7584, 19164, 25795, 22125, 5828, 23405, 27477, 5413, 29072, 23404};
    for (int v : seed12345)
        EXPECT_EQ(plat::crt_rand(), v);
}

TEST(CrtRand, StaysInFifteenBits)
{
    plat::crt_srand(0xdeadbeef);
    for (int i = 0; i < 10000; ++i) {
        int v = plat::crt_rand();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, plat::kRandMax);
    }
}

TEST(Clock, ManualClockDrivesEveryReading)
{
    plat::ManualClock manual(5000);
    plat::set_clock(&manual);
    EXPECT_EQ(plat::tick_count(), 5000u);
    plat::sleep_ms(250); // a manual clock advances instead of waiting
    EXPECT_EQ(plat::tick_count(), 5250u);
    EXPECT_EQ(plat::clock_ms(), 5250u);
    manual.advance_us(1500);
    EXPECT_EQ(plat::clock().perf_counter(), 5251500u);
    EXPECT_EQ(plat::clock().perf_frequency(), 1000000u);
    // The clock stands at 5251.5 ms, which adds 5 whole seconds to a start of 946684800.
    EXPECT_EQ(plat::unix_time(), 946684805); // the manual calendar moves with the clock
    plat::set_clock(nullptr);
    EXPECT_GT(plat::unix_time(), 1700000000); // the real one is the system's
}

TEST(Clock, TickCountIsNeverZeroNorAllOnes)
{
    plat::ManualClock wrapped(0xFFFFFFFEull);
    plat::set_clock(&wrapped);
    EXPECT_EQ(plat::tick_count(), 0xFFFFFFFEu);
    wrapped.advance_ms(1); // 0xFFFFFFFF reads as -1, a timer's "not started"
    EXPECT_EQ(plat::tick_count(), 1u);
    wrapped.advance_ms(1); // the 32-bit tick wraps to 0 here
    // Clock values 0xFFFFFFFF, 0 and 1 all read as 1, so the tick stands still for these three
    // milliseconds and moves on at 2.
    EXPECT_EQ(plat::tick_count(), 1u);
    wrapped.advance_ms(1);
    EXPECT_EQ(plat::tick_count(), 1u);
    wrapped.advance_ms(1);
    EXPECT_EQ(plat::tick_count(), 2u);
    plat::set_clock(nullptr);
    EXPECT_NE(plat::tick_count(), 0u);
}
