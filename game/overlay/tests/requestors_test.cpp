// The requesters: the centre lines by overlay state and the pop-up of a posted message.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "game/overlay/ovl_requestors.hpp"
#include "game/overlay/race_overlay.hpp"
#include "hud/hud_element.hpp"
#include "hud/hud_font.hpp"
#include "hud/hud_string.hpp"
#include "overlay_rig.hpp"
#include "vezaroz/gfx.hpp"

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
    // It grows towards seven times its size, no higher than keeps it under the quick race's
    // "Pos" (the black under its line 56.4 texels above the message's line; the small font's
    // tallest quad, the comma's with its tail, 14 texels: ink counted 12 texels high).
    const Key keys[] = {{0.25f, true, 255, 1.0f},
                        {0.5f, true, 255, 1.0f},
                        {0.7f, true, 127, 2.5f},
                        {0.9f, true, 0, 4.702f},
                        {0.95f, false, 0, 4.702f}};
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

// A message grows up from the top line's place. At every size it is drawn, on every screen
// and with each race's statistics (the quick race's lap, race time and position; the time
// trial's; a championship race's money line under the position), its glyphs' ink stays below
// every statistics text above it, that text's black under its line included: "BONUS: 500
// MONEY" at its largest lay under "EURO" and its value, "INVULNERABLE!" over "POS" and "4."
// on the smallest screen. Where the statistics leave room (the quick race on 640 x 480) it
// still grows past its own size.
TEST_F(Requestors, EveryMessageGrowsNoHigherThanTheStatisticsAboveItOnEveryScreen)
{
    struct ScreenSize {
        int w = xvga_screen_width, h = xvga_screen_height;
        ~ScreenSize()
        {
            xvga_screen_width = w;
            xvga_screen_height = h;
        }
    } restore;
    struct Race {
        int game_type, race_mode;
        const char* what;
    };
    const Race races[] = {{0, 0, "quick race"}, {0, 2, "time trial"}, {1, 0, "championship race (money)"}};
    // The smallest screen (texts twice their size, 16:10), the texts' own size on 4:3 and on
    // 5:4 (each load of the overlay takes meshes of a fixed pool: not every size).
    const std::pair<int, int> screens[] = {{320, 200}, {640, 480}, {1280, 1024}};
    const char* const statistics[] = {"STRING_CUR_LAP",        "STRING_CUR_LAP_VALUE_1",  "STRING_CUR_LAP_VALUE_2",
                                      "STRING_RACE_TIME",      "STRING_RACE_TIME_VALUE",  "STRING_POSITION",
                                      "STRING_POSITION_VALUE", "STRING_POSITION_POSTFIX", "STRING_EURO",
                                      "STRING_EURO_VALUE"};
    std::vector<int> messages = {4, 40};
    for (int m = 14; m <= 36; ++m)
        if (m != 30 && m != 31)
            messages.push_back(m);
    float quick_640_largest = 0.0f;
    for (const auto& [w, h] : screens)
        for (const Race& race : races) {
            SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h) + ", " + race.what);
            xvga_screen_width = w;
            xvga_screen_height = h;
            free_overlay_singletons();
            g_RaceInfo.game_type = race.game_type;
            g_RaceInfo.race_mode = race.race_mode;
            CRaceOverlay& overlay = CRaceOverlay::Instance();
            overlay.Init(OS_GAME_INIT);
            overlay.LoadRaceOverlays();
            req = overlay.GetRequestors();
            top = overlay.GetManagers()[0]->FindString("STRING_REQ_TOP_LINE");
            ASSERT_NE(top, nullptr);
            ASSERT_NE(top->GetFont(), nullptr);
            // Places in texels of the HUD's text (y down): the screen composite's y spans
            // 240 of them on a 4:3 screen.
            const float aspect = static_cast<float>(w) / static_cast<float>(h);
            const auto texels_y = [&](float y) { return -180.0f * aspect * y; };
            const float text = HudTextScale();
            struct Above {
                const char* name;
                float bottom;
            };
            std::vector<Above> above;
            for (const char* name : statistics)
                for (const auto& manager : overlay.GetManagers())
                    if (const CHudString* s = manager->FindString(name);
                        s && texels_y(s->GetPosition().y) < texels_y(top->GetPosition().y))
                        above.push_back({name, texels_y(s->GetPosition().y) + s->GetScale().y * text});
            ASSERT_FALSE(above.empty());
            float t = 100.0f;
            for (int message : messages) {
                SCOPED_TRACE("\"" + std::string(LanguageTexts[message]) + "\"");
                g_PendingOverlayText = message;
                at(t);
                float largest = 0.0f, own = 0.0f;
                for (float d = 0.0f; d < 3.0f && top->IsVisible(); d += 0.01f) {
                    at(t + d);
                    if (!top->IsVisible())
                        break;
                    largest = std::max(largest, top->GetScale().y);
                    const float ink_top = texels_y(top->GetPosition().y) -
                                          (top->GetFont()->GetMaxCharHeight() - 2.0f) * top->GetScale().y * text;
                    // At its own size the message stands where its file places it (on the
                    // smallest screen its first row of ink a fifth of a texel into the black
                    // under "Euro"); growing, it rises no higher than that or the texts.
                    if (d == 0.0f)
                        own = ink_top;
                    for (const Above& a : above)
                        ASSERT_GE(ink_top, std::min(a.bottom, own) - 0.01f)
                            << d << " s in, at scale " << top->GetScale().y << " the message's ink rises to y "
                            << ink_top << " over " << a.name << " (down to y " << a.bottom << ")";
                }
                if (w == 640 && race.game_type == 0 && race.race_mode == 0)
                    quick_640_largest = std::max(quick_640_largest, largest);
                t += 10.0f;
            }
        }
    EXPECT_GT(quick_640_largest, 1.5f);
}
