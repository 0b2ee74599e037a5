// The direction arrow on a fake clock: the blink, the six seconds of an event arrow, the
// turn-around arrow while the car faces the wrong way, and a trigger's event reaching it
// through the race's overlay link.
#include <gtest/gtest.h>

#include <string>

#include "game/overlay/ovl_arrow.hpp"
#include "game/race/overlay_link.hpp"
#include "hud/hud_element.hpp"
#include "overlay_rig.hpp"

using namespace overlay_test;

namespace {

struct Arrow : OverlayRig {
    Arrow()
    {
        CRaceOverlay::Instance().Init(OS_GAME_INIT);
        CRaceOverlay::Instance().LoadRaceOverlays();
        arrow = CRaceOverlay::Instance().GetArrow();
    }
    // The frame at engine time t.
    void at(float t)
    {
        g_timer.m_time = t;
        arrow->Update(OS_GAME_PLAYING);
    }
    // The states whose items are visible.
    std::string shown() const
    {
        std::string out;
        for (int s = COvlArrow::AS_TURN; s <= COvlArrow::AS_ZIGZAG; ++s)
            if (arrow->GetArrow(s)->IsVisible())
                out += std::to_string(s);
        return out;
    }
    COvlArrow* arrow = nullptr;
};

} // namespace

TEST_F(Arrow, AnEventArrowBlinksForSixSecondsThenGoes)
{
    EXPECT_EQ(shown(), "") << "every arrow starts hidden";
    EXPECT_EQ(arrow->GetArrow(COvlArrow::AS_LEFT)->GetName(), "OVL_ARROW_LEFT");
    g_timer.m_time = 10.0f;
    arrow->HandleEvent(1);
    EXPECT_EQ(arrow->GetState(), COvlArrow::AS_RIGHT);
    struct Frame {
        float after;
        const char* shown;
    };
    // Visible in the first 0.4 s of each second; 6.0 s still blinks, the first frame above
    // 6.0 s ends it.
    const Frame frames[] = {{0.0f, "2"}, {0.4f, "2"}, {0.5f, ""}, {1.2f, "2"}, {5.9f, ""}, {6.0f, "2"}, {6.05f, ""}};
    for (const Frame& f : frames) {
        at(10.0f + f.after);
        EXPECT_EQ(shown(), f.shown) << f.after;
    }
    EXPECT_EQ(arrow->GetState(), COvlArrow::AS_NONE);
    at(20.0f);
    EXPECT_EQ(shown(), "") << "nothing comes back";
}

TEST_F(Arrow, ANewEventReplacesTheOldArrowAtOnce)
{
    g_timer.m_time = 1.0f;
    arrow->HandleEvent(0);
    at(4.0f);
    arrow->HandleEvent(2);
    EXPECT_EQ(shown(), "3");
    EXPECT_EQ(arrow->GetStartTime(), 4.0f);
    at(9.5f); // 5.5 s into the new arrow: still on (hidden phase)
    EXPECT_EQ(arrow->GetState(), COvlArrow::AS_BOTH);
    // Repeating the event restarts its six seconds, the item keeps its visibility.
    arrow->HandleEvent(2);
    EXPECT_EQ(arrow->GetStartTime(), 9.5f);
    at(15.0f);
    EXPECT_EQ(arrow->GetState(), COvlArrow::AS_BOTH);

    EXPECT_EQ(assertion_of([&] { arrow->HandleEvent(4); }), "false\nUnknown event");
    EXPECT_EQ(arrow->GetState(), COvlArrow::AS_BOTH);
    EXPECT_EQ(assertion_of([&] { arrow->GetArrow(5); }), "a_State < m_StateToArrowMapSize\n");
}

TEST_F(Arrow, TheWrongWayShowsTheTurnArrowAndEventsWaitForTheRightWay)
{
    g_timer.m_time = 2.0f;
    arrow->HandleEvent(3);
    g_FakePlayer.forward = 0;
    at(2.5f);
    EXPECT_EQ(shown(), "0") << "the event arrow is hidden at once";
    arrow->HandleEvent(1);
    EXPECT_EQ(arrow->GetState(), COvlArrow::AS_TURN) << "events are ignored while facing the wrong way";
    at(3.0f);
    EXPECT_EQ(shown(), "");
    at(3.5f);
    EXPECT_EQ(shown(), "0");
    at(30.0f); // the turn arrow has no time limit
    EXPECT_EQ(arrow->GetState(), COvlArrow::AS_TURN);
    g_FakePlayer.forward = 1;
    at(30.1f);
    EXPECT_EQ(arrow->GetState(), COvlArrow::AS_NONE);
    at(30.2f);
    EXPECT_EQ(shown(), "") << "the hidden event arrow does not come back";
    // The arrow keeps blinking whatever the overlay state.
    arrow->HandleEvent(0);
    g_timer.m_time = 30.25f;
    arrow->Update(OS_GAME_PAUSE);
    EXPECT_EQ(shown(), "1");
}

TEST_F(Arrow, ATriggersEventReachesTheArrowThroughTheRacesLink)
{
    link_race_overlay();
    race_overlay_send_message(0);
    EXPECT_EQ(arrow->GetState(), COvlArrow::AS_LEFT);
    set_race_overlay_link(RaceOverlayLink{});
    // Without the link the race records the event.
    race_overlay_send_message(2);
    EXPECT_EQ(arrow->GetState(), COvlArrow::AS_LEFT);
    EXPECT_EQ(trigger_seam_calls(), (std::vector<std::string>{"arrow message 2"}));
}
