// The requesters: the centre lines by overlay state and the pop-up of a posted message.
#include <gtest/gtest.h>

#include <string>

#include "game/overlay/ovl_requestors.hpp"
#include "hud/hud_string.hpp"
#include "overlay_rig.hpp"

using namespace overlay_test;

namespace {

struct Requestors : OverlayRig {
    Requestors()
    {
        CRaceOverlay::Instance().Init(OS_GAME_INIT);
        CRaceOverlay::Instance().LoadRaceOverlays();
        req = CRaceOverlay::Instance().GetRequestors();
        top = CRaceOverlay::Instance().GetManagers()[0]->FindString("STRING_REQ_TOP_LINE");
    }
    void at(float t, int state = OS_GAME_PLAYING)
    {
        g_timer.m_time = t;
        req->Update(state);
    }
    static int alpha(const CHudString* s) { return static_cast<int>(s->GetRGBA() >> 24); }
    COvlRequestors* req = nullptr;
    CHudString* top = nullptr;
};

} // namespace

TEST_F(Requestors, EachStateWritesAndShowsItsCentreLines)
{
    struct Case {
        int state;
        int line1, line2; // language texts; -1: the line stays hidden
    };
    const Case cases[] = {{OS_GAME_PAUSE, 9, 10},      {OS_GAME_QUIT, 12, 13},  {OS_GAME_FINISHED, 5, -1},
                          {OS_TOTAL_LOSS, 37, 38},     {OS_TIME_UP, 37, 39},    {OS_GAME_PLAYING, -1, -1},
                          {OS_START_SEQUENCE, -1, -1}, {OS_GAME_FROZEN, -1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE("state " + std::to_string(c.state));
        at(1.0f, c.state);
        EXPECT_EQ(req->GetLine1()->IsVisible(), c.line1 >= 0);
        EXPECT_EQ(req->GetLine2()->IsVisible(), c.line2 >= 0);
        if (c.line1 >= 0) {
            EXPECT_EQ(req->GetLine1()->GetText(), LanguageTexts[c.line1]);
        }
        if (c.line2 >= 0) {
            EXPECT_EQ(req->GetLine2()->GetText(), LanguageTexts[c.line2]);
        }
    }
    // Leaving the pause hides both lines at once; the finish keeps line 2 hidden whatever it holds.
    at(2.0f, OS_GAME_PAUSE);
    at(2.1f, OS_GAME_PLAYING);
    EXPECT_FALSE(req->GetLine1()->IsVisible());
    EXPECT_FALSE(req->GetLine2()->IsVisible());
    at(2.2f, OS_GAME_FINISHED);
    EXPECT_EQ(req->GetLine2()->GetText(), LanguageTexts[10]);
    EXPECT_FALSE(req->GetLine2()->IsVisible());

    // Message 30 writes the centre lines only: hidden while racing, no pop-up.
    g_PendingOverlayText = 30;
    at(3.0f, OS_GAME_PLAYING);
    EXPECT_EQ(g_PendingOverlayText, -1);
    EXPECT_EQ(req->GetLine1()->GetText(), LanguageTexts[30]);
    EXPECT_EQ(req->GetLine2()->GetText(), LanguageTexts[31]);
    EXPECT_FALSE(req->GetLine1()->IsVisible());
    EXPECT_TRUE(req->GetEffectText()->IsDone());
    EXPECT_FALSE(top->IsVisible());
    // In a state of the table the next frame writes the state's texts again.
    at(3.1f, OS_GAME_PAUSE);
    EXPECT_EQ(req->GetLine1()->GetText(), LanguageTexts[9]);
}

TEST_F(Requestors, APostedMessagePopsUpGrowsAndFades)
{
    EXPECT_EQ(req->GetEffectText()->GetKeyCount(0), 5);
    EXPECT_EQ(req->GetEffectText()->GetKeyCount(1), 3);
    // Two messages in one frame: the last one shows.
    g_PendingOverlayText = 29;
    g_PendingOverlayText = 35;
    at(10.0f);
    EXPECT_EQ(g_PendingOverlayText, -1);
    EXPECT_EQ(top->GetText(), LanguageTexts[35]);
    EXPECT_TRUE(top->IsVisible());
    struct Key {
        float after;
        bool shown;
        int alpha;
        float scale;
    };
    const Key keys[] = {{0.25f, true, 255, 1.0f},
                        {0.5f, true, 255, 1.0f},
                        {0.7f, true, 127, 2.5f},
                        {0.9f, true, 0, 7.0f},
                        {0.95f, false, 0, 7.0f}};
    for (const Key& k : keys) {
        at(10.0f + k.after);
        SCOPED_TRACE(k.after);
        EXPECT_EQ(top->IsVisible(), k.shown);
        EXPECT_NEAR(alpha(top), k.alpha, 1);
        EXPECT_NEAR(top->GetScale().x, k.scale, 0.01);
        EXPECT_EQ(req->GetEffectText()->IsDone(), !k.shown);
    }
    // A new message restarts the effect from its first key.
    g_PendingOverlayText = 15;
    at(20.0f);
    EXPECT_TRUE(top->IsVisible());
    EXPECT_EQ(alpha(top), 255);
    EXPECT_FLOAT_EQ(top->GetScale().x, 1.0f);
}
