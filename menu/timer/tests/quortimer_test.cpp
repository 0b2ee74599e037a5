#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "desktop/finalize.hpp"
#include "desktop/quorobj.hpp"
#include "menu/quortimer.hpp"
#include "plat/clock.hpp"
#include "plat/gui.hpp"

namespace {

using menu::TQuorSharedTimer;
using menu::TQuorTimer;

class SharedTimer : public ::testing::Test {
protected:
    void SetUp() override { plat::set_clock(&clock); }
    void TearDown() override
    {
        timers.clear();
        // Program end: the registry frees the queue and its gui timer.
        dsk::TFinalizationList::Finalize();
        EXPECT_FALSE(TQuorSharedTimer::HasInstance());
        plat::gui::FreeApplication();
        plat::set_clock(nullptr);
    }
    // A queued timer that logs its name each time it fires.
    TQuorTimer* Make(const std::string& name, std::uint32_t interval)
    {
        timers.push_back(std::make_unique<TQuorTimer>(nullptr));
        TQuorTimer* t = timers.back().get();
        t->SetInterval(interval);
        t->SetOnTimer([this, name](dsk::TObject*) { log.push_back(name); });
        return t;
    }
    // One pass of the gui timer at the clock's time.
    void Pass() { TQuorSharedTimer::Instance().OnSystemTimer(nullptr); }
    std::uint32_t SystemInterval()
    {
        auto* s = TQuorSharedTimer::Instance().SystemTimer();
        return s && s->Enabled() ? s->Interval() : 0;
    }

    plat::ManualClock clock{1000};
    std::vector<std::unique_ptr<TQuorTimer>> timers;
    std::vector<std::string> log;
};

TEST_F(SharedTimer, TheGuiTimerRunsAtTheGreatestCommonDivisor)
{
    struct Case {
        std::vector<std::uint32_t> intervals;
        int remove; // index removed afterwards, -1 none
        std::uint32_t before, after;
    };
    const Case cases[] = {
        {{40, 100}, 0, 20, 100}, {{100, 40}, 1, 20, 100}, {{30, 45, 60}, 1, 15, 30},
        {{70}, 0, 70, 0},        {{13, 17}, -1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.intervals));
        std::vector<TQuorTimer*> made;
        for (std::uint32_t i : c.intervals)
            made.push_back(Make("t" + std::to_string(i), i));
        EXPECT_EQ(SystemInterval(), c.before);
        if (c.remove >= 0)
            made[static_cast<std::size_t>(c.remove)]->SetEnabled(false);
        EXPECT_EQ(SystemInterval(), c.after);
        timers.clear();
        EXPECT_EQ(TQuorSharedTimer::Instance().SystemTimer(), nullptr);
        EXPECT_TRUE(TQuorSharedTimer::Instance().Queue().empty());
    }
}

TEST_F(SharedTimer, ALatePassFiresOncePerMissedPeriodAndRestartsFromItsTick)
{
    TQuorTimer* t = Make("a", 100);
    EXPECT_EQ(t->Due(), 1100u);
    clock.advance_ms(99);
    Pass();
    EXPECT_TRUE(log.empty());
    clock.advance_ms(1 + 250); // 250 ms after its due time
    Pass();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "a", "a"}));
    EXPECT_EQ(t->Due(), clock.now_ms() + 100);
}

TEST_F(SharedTimer, QueueMembershipFollowsEnabledIntervalAndHandler)
{
    TQuorTimer* t = Make("a", 100);
    ASSERT_TRUE(t->Queued());

    // A handler that disables its own timer fires once and leaves the queue at once,
    // even when several periods were missed.
    t->SetOnTimer([&](dsk::TObject* sender) {
        log.push_back("a");
        EXPECT_EQ(sender, &TQuorSharedTimer::Instance());
        t->SetEnabled(false);
    });
    clock.advance_ms(350);
    Pass();
    EXPECT_EQ(log, std::vector<std::string>{"a"});
    EXPECT_FALSE(t->Queued());
    EXPECT_TRUE(TQuorSharedTimer::Instance().Queue().empty());

    // Interval 0 takes it out; back to 100 queues it with a fresh due time.
    log.clear();
    t->SetOnTimer([&](dsk::TObject*) { log.push_back("a"); });
    t->SetEnabled(true);
    EXPECT_TRUE(t->Queued());
    t->SetInterval(0);
    EXPECT_FALSE(t->Queued());
    clock.advance_ms(1000);
    t->SetInterval(100);
    EXPECT_TRUE(t->Queued());
    EXPECT_EQ(t->Due(), clock.now_ms() + 100);

    // Clearing OnTimer takes it out while it stays enabled.
    t->SetOnTimer(nullptr);
    EXPECT_TRUE(t->Enabled());
    EXPECT_FALSE(t->Queued());
    clock.advance_ms(500);
    Make("b", 100);
    Pass();
    EXPECT_EQ(log, std::vector<std::string>{});

    // A new timer has no handler yet and so is not queued.
    TQuorTimer bare(nullptr);
    EXPECT_EQ(bare.Interval(), 1000u);
    EXPECT_TRUE(bare.Enabled());
    EXPECT_FALSE(bare.Queued());
}

TEST_F(SharedTimer, EqualDueTimesFireInQueueOrderAndGoBehindTheirEquals)
{
    Make("a", 100);
    Make("b", 100);
    Make("c", 50);
    clock.advance_ms(100);
    Pass();
    // c (due at 50) first; its next due time equals a's and b's, so it goes behind them
    // and fires again in the same pass for the period it missed.
    EXPECT_EQ(log, (std::vector<std::string>{"c", "a", "b", "c"}));
    const auto& q = TQuorSharedTimer::Instance().Queue();
    ASSERT_EQ(q.size(), 3u);
    EXPECT_EQ(q[0], timers[2].get());
    EXPECT_EQ(q[1], timers[0].get());
    EXPECT_EQ(q[2], timers[1].get());
    EXPECT_EQ(q[0]->Due(), clock.now_ms() + 50);
    log.clear();
    clock.advance_ms(100);
    Pass();
    EXPECT_EQ(log, (std::vector<std::string>{"c", "a", "b", "c"}));
}

TEST_F(SharedTimer, HandlersMayAddAndFreeTimersDuringAPass)
{
    TQuorTimer* a = Make("a", 10);
    TQuorTimer* b = nullptr;
    TQuorTimer* late = nullptr;
    a->SetOnTimer([&](dsk::TObject*) {
        log.push_back("a");
        // Frees b before it fires, and queues a new one due later.
        for (auto& p : timers)
            if (p.get() == b)
                p.reset();
        if (!late)
            late = Make("late", 1000);
    });
    b = Make("b", 10); // due with a, queued behind it
    clock.advance_ms(10);
    Pass();
    EXPECT_EQ(log, std::vector<std::string>{"a"});
    EXPECT_EQ(TQuorSharedTimer::Instance().Queue().size(), 2u);
    EXPECT_EQ(SystemInterval(), 10u);
}

TEST_F(SharedTimer, DueTimesBeyondThe32BitTickFireOnTime)
{
    clock.advance_ms(0xFFFFFFFFull - 1000 - 50); // 50 ms before 2^32
    TQuorTimer* t = Make("a", 100);
    EXPECT_GT(t->Due(), 0xFFFFFFFFull);
    clock.advance_ms(99);
    Pass();
    EXPECT_TRUE(log.empty());
    clock.advance_ms(1);
    Pass();
    EXPECT_EQ(log, std::vector<std::string>{"a"});
}

TEST_F(SharedTimer, TheGuiLoopDrivesTheQueue)
{
    auto& app = plat::gui::Application();
    std::vector<std::uint64_t> at;
    const std::uint64_t start = clock.now_ms();
    TQuorTimer* fast = Make("fast", 40);
    TQuorTimer* slow = Make("slow", 100);
    fast->SetOnTimer([&](dsk::TObject*) { at.push_back(clock.now_ms() - start); });
    slow->SetOnTimer([&](dsk::TObject*) {
        at.push_back(100000 + clock.now_ms() - start);
        app.Terminate();
    });
    app.Run();
    EXPECT_EQ(at, (std::vector<std::uint64_t>{40, 80, 100100}));
}

TEST_F(SharedTimer, MisuseIsAnAssertion)
{
    TQuorTimer stray(nullptr);
    try {
        TQuorSharedTimer::Instance().RemoveTimer(&stray);
        FAIL() << "no assertion";
    } catch (const dsk::EAssertionFailed& e) {
        EXPECT_EQ(e.Message(), "TQuorSharedTimer.RemoveTimer: Cannot remove timer because it is not a valid timer.");
    }
    try {
        Pass();
        FAIL() << "no assertion";
    } catch (const dsk::EAssertionFailed& e) {
        EXPECT_EQ(e.Message(), "TQuorSharedTimer.OnTimer: No events in queue.");
    }
}

} // namespace
