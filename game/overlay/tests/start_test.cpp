// The count-down: the fade-in, the growing and fading digits and GO, its stages and the
// voice, and the race overlay's move to racing after GO.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/overlay/ovl_start.hpp"
#include "hud/hud_element.hpp"
#include "overlay_rig.hpp"

using namespace overlay_test;

namespace {

struct Start : OverlayRig {
    CRaceOverlay& overlay = CRaceOverlay::Instance();
    COvlStart* start = nullptr;

    Start()
    {
        overlay.Init(OS_GAME_INIT);
        overlay.LoadRaceOverlays();
        start = overlay.GetStartSequence();
        overlay.SetState(OS_START_SEQUENCE);
    }
    // One frame of the count-down.
    void frame(float seconds)
    {
        tick(seconds);
        start->Update(OS_START_SEQUENCE);
    }
    static int alpha(const CHudElement* e) { return static_cast<int>(e->GetRGBA() >> 24); }
    static int says()
    {
        return static_cast<int>(std::count(bonus_seam_calls().begin(), bonus_seam_calls().end(), "say 10 8"));
    }
};

} // namespace

TEST_F(Start, TheFadeInClearsOverOneSecondThenEachItemGrowsAndFades)
{
    ASSERT_NE(start, nullptr);
    EXPECT_TRUE(start->IsActive());
    EXPECT_TRUE(start->GetFadeInElement()->IsVisible());
    EXPECT_EQ(start->GetFadeInElement()->GetColourMode(), CHudElement::kColourEveryDraw);
    for (int i = 0; i < 5; ++i)
        frame(0.1f);
    EXPECT_EQ(alpha(start->GetFadeInElement()), 127) << "half way through the fade-in";
    EXPECT_EQ(g_StartSequenceStep, 0);

    for (int i = 0; i < 5; ++i)
        frame(0.1f);
    // The frame that passes the second only changes the stage.
    EXPECT_EQ(start->GetStage(), 1);
    EXPECT_EQ(start->GetTime(), 0.0f);
    EXPECT_FALSE(start->GetFadeInElement()->IsVisible());
    CHudElement* three = start->GetDigit(3);
    EXPECT_TRUE(three->IsVisible());
    EXPECT_EQ(alpha(three), 255);
    const D3DCOLOR colour = three->GetRGBA() & 0xFFFFFFu;

    for (const float step : {0.1f, 0.1f, 0.1f, 0.1f, 0.05f})
        frame(step);
    EXPECT_NEAR(three->GetSize().x, 5.0f, 1e-4f) << "half way: five times its size";
    EXPECT_NEAR(three->GetSize().y, 5.0f, 1e-4f);
    EXPECT_EQ(three->GetSize().z, 1.0f);
    EXPECT_EQ(alpha(three), 128);
    EXPECT_EQ(three->GetRGBA() & 0xFFFFFFu, colour) << "its colour is kept";
    EXPECT_EQ(g_StartSequenceStep, 1);
}

TEST_F(Start, TheStagesRunFourPointSixSecondsSayingTheCountDownWhileThreeShows)
{
    struct Seen {
        int stage, step, says;
    };
    std::vector<Seen> seen;
    float total = 0.0f;
    int frames = 0;
    while (overlay.GetState() == OS_START_SEQUENCE && frames < 100) {
        const int says_before = says();
        const int stage = start->GetStage();
        frame(0.1f);
        total += 0.1f;
        ++frames;
        seen.push_back({stage, g_StartSequenceStep, says() - says_before});
    }
    EXPECT_EQ(overlay.GetState(), OS_GAME_PLAYING);
    EXPECT_NEAR(total, 4.6f, 0.1f + 1e-3f);
    // The voice on every frame of stage 1, and only then.
    for (const Seen& s : seen)
        EXPECT_EQ(s.says, s.stage == 1 ? 1 : 0) << "stage " << s.stage;
    // The published stage: 0 through the fade-in, then 1 to 4 in order.
    std::vector<int> steps;
    for (const Seen& s : seen)
        if (steps.empty() || steps.back() != s.step)
            steps.push_back(s.step);
    EXPECT_EQ(steps, (std::vector<int>{0, 1, 2, 3, 4}));
    // Racing deactivates the count-down: every item hidden, stage 4 kept.
    EXPECT_FALSE(start->IsActive());
    EXPECT_EQ(start->GetStage(), 4);
    EXPECT_EQ(g_StartSequenceStep, 4);
    for (CHudElement* item :
         {start->GetFadeInElement(), start->GetDigit(1), start->GetDigit(2), start->GetDigit(3), start->GetGo()})
        EXPECT_FALSE(item->IsVisible()) << item->GetName();
}

TEST_F(Start, DeactivatingHidesEverythingAndKeepsTheStageAndTime)
{
    for (int i = 0; i < 13; ++i) // the fade-in, then two frames of digit 3
        frame(0.1f);
    ASSERT_EQ(start->GetStage(), 1);
    const float time = start->GetTime();
    overlay.SetState(OS_GAME_PAUSE);
    EXPECT_FALSE(start->GetDigit(3)->IsVisible());
    frame(0.1f); // inactive: nothing moves
    EXPECT_EQ(start->GetStage(), 1);
    EXPECT_EQ(start->GetTime(), time);

    // Active again it goes on where it stood (the fade-in layer shows again with it).
    overlay.SetState(OS_START_SEQUENCE);
    EXPECT_TRUE(start->GetFadeInElement()->IsVisible());
    frame(0.1f);
    EXPECT_EQ(start->GetStage(), 1);
    EXPECT_NEAR(start->GetTime(), time + 0.1f, 1e-5f);

    // A frame slower than 0.1 s counts as 0.1 s.
    g_timer.m_frame_time = 0.5f;
    start->Update(OS_START_SEQUENCE);
    EXPECT_NEAR(start->GetTime(), time + 0.2f, 1e-5f);

    EXPECT_EQ(assertion_of([&] { start->GetDigit(4); }), "false\nUnknown element requested");
    EXPECT_EQ(assertion_of([&] { start->SetStage(5); }), "false\nUnknown state");
}
