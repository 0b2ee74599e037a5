// The race statistics on the race rules' state and the test clock: the lap and race time,
// the chase's blinking time, the position and money, the time trial's scrolling lap rows,
// and what the overlay states and the finish do to them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/overlay/ovl_statistics.hpp"
#include "hud/hud_string.hpp"
#include "overlay_rig.hpp"

using namespace overlay_test;

namespace {

struct Statistics : OverlayRig {
    // The overlays of a race of that kind, the lap timer started.
    COvlStatistics* load(int game_type, int race_mode, int laps = 5)
    {
        g_RaceInfo.game_type = game_type;
        g_RaceInfo.race_mode = race_mode;
        g_RaceInfo.nr_laps = laps;
        CRaceOverlay::Instance().Init(OS_GAME_INIT);
        CRaceOverlay::Instance().LoadRaceOverlays();
        clock_start_timer(0);
        clock_start_timer(18);
        return CRaceOverlay::Instance().GetStatistics();
    }
    CHudString* text(const char* name) const { return CRaceOverlay::Instance().GetManagers()[1]->FindString(name); }
    std::string value(const char* name) const { return text(name)->GetText(); }
    // Completes the running lap after `ms` on the lap timer, as the finish rule does.
    void complete_lap(int ms)
    {
        m_Clock.advance_ms(static_cast<std::uint64_t>(ms) - static_cast<std::uint64_t>(clock_get_timer(0)));
        g_RaceResult.lap_times.push_back(clock_get_timer(0));
        ++g_PlayerLapCount;
        clock_start_timer(0);
    }
    void frame(float seconds = 0.0f, int state = OS_GAME_PLAYING)
    {
        g_timer.m_time += seconds;
        CRaceOverlay::Instance().GetStatistics()->Update(state);
    }
};

} // namespace

TEST_F(Statistics, TheLapAndTheRaceTimeAddTheCompletedLaps)
{
    load(0, 0, 3);
    player_info.race_position = 2;
    frame();
    EXPECT_EQ(value("STRING_CUR_LAP"), LanguageTexts[1]);
    EXPECT_EQ(value("STRING_CUR_LAP_VALUE_2"), "/3");
    EXPECT_EQ(value("STRING_RACE_TIME"), LanguageTexts[2]);
    EXPECT_EQ(value("STRING_POSITION"), LanguageTexts[41]);
    EXPECT_EQ(value("STRING_POSITION_POSTFIX"), ".") << "the file's text";
    EXPECT_EQ(value("STRING_CUR_LAP_VALUE_1"), "1");
    EXPECT_EQ(value("STRING_POSITION_VALUE"), "3");
    complete_lap(61230);
    m_Clock.advance_ms(2500);
    frame();
    EXPECT_EQ(value("STRING_CUR_LAP_VALUE_1"), "2");
    EXPECT_EQ(value("STRING_RACE_TIME_VALUE"), "01:03:73") << "lap 1 + the running lap";
    // In the pause the values keep updating; the loading and finish states hide everything.
    m_Clock.advance_ms(1000);
    frame(0.0f, OS_GAME_PAUSE);
    EXPECT_EQ(value("STRING_RACE_TIME_VALUE"), "01:04:73");
    EXPECT_TRUE(text("STRING_RACE_TIME_VALUE")->IsVisible());
    for (int state : {OS_GAME_INIT, OS_FADE_OUT, OS_GAME_FINISHED}) {
        frame(0.0f, state);
        for (const char* name : {"STRING_CUR_LAP", "STRING_CUR_LAP_VALUE_1", "STRING_RACE_TIME_VALUE",
                                 "STRING_POSITION_VALUE", "STRING_POSITION_POSTFIX"})
            EXPECT_FALSE(text(name)->IsVisible()) << state << " " << name;
    }
    // After the finish the values freeze.
    g_PlayerFinished = 1;
    player_info.race_position = 0;
    m_Clock.advance_ms(5000);
    frame();
    EXPECT_EQ(value("STRING_RACE_TIME_VALUE"), "01:04:73");
    EXPECT_EQ(value("STRING_POSITION_VALUE"), "3");
}

TEST_F(Statistics, AChaseHidesTheLapAndBlinksItsTimeLeft)
{
    load(1, 5, 3); // a championship's chase
    struct Case {
        int left_ms;
        const char* text;
        D3DCOLOR colour;
    };
    const Case cases[] = {{61400, "01:01:40", 0xFFFFFFFFu},
                          {61700, "01:01:70", 0xFFFF0000u},
                          {61500, "01:01:50", 0xFFFFFFFFu},
                          {0, "00:00:00", 0xFFFFFFFFu}};
    for (const Case& c : cases) {
        clock_set_timer(18, c.left_ms);
        frame();
        EXPECT_EQ(value("STRING_RACE_TIME_VALUE"), c.text);
        EXPECT_EQ(text("STRING_RACE_TIME_VALUE")->GetRGBA(), c.colour) << c.left_ms;
        for (const char* name : {"STRING_CUR_LAP", "STRING_CUR_LAP_VALUE_1", "STRING_CUR_LAP_VALUE_2"})
            EXPECT_FALSE(text(name)->IsVisible()) << name;
        EXPECT_TRUE(text("STRING_RACE_TIME_VALUE")->IsVisible());
    }
}

TEST_F(Statistics, OtherModesShowPositionAndMoney)
{
    load(1, 0);
    player_info.race_position = 4;
    set_player_money(12345);
    frame();
    EXPECT_EQ(value("STRING_EURO"), "Euro");
    EXPECT_EQ(value("STRING_EURO_VALUE"), "12345");
    EXPECT_EQ(value("STRING_POSITION_VALUE"), "5");
    EXPECT_TRUE(text("STRING_EURO_VALUE")->IsVisible());
}

TEST_F(Statistics, TheTimeTrialRowsFillThenScrollOneLapAtATime)
{
    load(0, 2, 9);
    auto rows = [&] {
        std::vector<std::string> out;
        for (int i = 1; i <= 3; ++i) {
            const std::string n = std::to_string(i);
            CHudString* heading = text(("STRING_LAP_TIME_HEADING_" + n).c_str());
            CHudString* row = text(("STRING_LAP_TIME_VALUE_" + n).c_str());
            out.push_back(row->IsVisible() ? heading->GetText() + " " + row->GetText() : "-");
        }
        return out;
    };
    EXPECT_EQ(value("STRING_LAP_TIME"), LanguageTexts[3]);
    m_Clock.advance_ms(1000);
    frame();
    EXPECT_EQ(rows(), (std::vector<std::string>{"L1 00:01:00", "-", "-"}));
    complete_lap(50000);
    complete_lap(51000);
    m_Clock.advance_ms(2000);
    frame();
    EXPECT_EQ(rows(), (std::vector<std::string>{"L1 00:50:00", "L2 00:51:00", "L3 00:02:00"}));
    complete_lap(52000);
    m_Clock.advance_ms(3000);
    frame();
    EXPECT_EQ(rows(), (std::vector<std::string>{"L1 00:50:00", "L2 00:51:00", "L3 00:52:00"}))
        << "lap 4 shows laps 1 to 3, all completed";

    // Lap 5: the rows move up to the place of the row above over half a second, then show
    // laps 2 to 4.
    complete_lap(53000);
    const float start_y = text("STRING_LAP_TIME_VALUE_2")->GetPosition().y;
    const float above_y = text("STRING_LAP_TIME_VALUE_1")->GetPosition().y;
    ASSERT_GT(above_y, start_y);
    frame(0.0f);
    frame(0.25f);
    EXPECT_NEAR(text("STRING_LAP_TIME_VALUE_2")->GetPosition().y, (start_y + above_y) / 2.0f, 1e-5)
        << "half way to the row above";
    EXPECT_NEAR(text("STRING_LAP_TIME_HEADING_2")->GetPosition().y - text("STRING_LAP_TIME_VALUE_2")->GetPosition().y,
                text("STRING_LAP_TIME_HEADING_1")->GetPosition().y - text("STRING_LAP_TIME_VALUE_1")->GetPosition().y,
                1e-5)
        << "heading and value move together";
    EXPECT_EQ(rows()[0], "L1 00:50:00") << "the heading keeps its file text while scrolling";
    m_Clock.advance_ms(700);
    frame(0.3f);
    EXPECT_FLOAT_EQ(text("STRING_LAP_TIME_VALUE_2")->GetPosition().y, start_y);
    EXPECT_EQ(rows(), (std::vector<std::string>{"2. 00:51:00", "3. 00:52:00", "4. 00:53:00"}));
}

// The race ends between two frames, on the step that crosses the line: it takes the last lap's
// time and the race time there and saves them. The frames after it read those times, not the
// clocks of the frame before the line (a step short); a later frame keeps them. A lap count
// that did not move (the race ended off the line) keeps the values of the frame before.
TEST_F(Statistics, AtTheFinishTheRaceTimeAndTheLastLapRowReadTheTimesTakenAtTheLine)
{
    struct Case {
        const char* race;
        int race_mode, laps;
        std::vector<int> driven; // the laps' times in ms up to the race's end
        const char* race_time;   // what the race time reads after the end
        const char* row;         // the time trial's third row, or null
        const char* row_time;    // and what it reads: the last lap, or lap 3 where rows of laps 1 to 3 stand
    };
    const Case cases[] = {
        {"time trial", 2, 3, {58362, 57297, 56587}, "02:52:24", "STRING_LAP_TIME_VALUE_3", "00:56:58"},
        {"time trial of four laps",
         2,
         4,
         {58362, 57297, 56587, 55432},
         "03:47:67",
         "STRING_LAP_TIME_VALUE_3",
         "00:56:58"},
        {"quick race", 0, 3, {58362, 57297, 56587}, "02:52:24", nullptr, nullptr},
        {"sudden death, out after lap 1", 3, 3, {64974}, "01:04:97", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.race);
        free_overlay_singletons();
        g_PlayerLapCount = 0;
        g_PlayerFinished = 0;
        g_RaceResult = RaceResult();
        reset_race_timers_for_tests();
        clock_init_timer(0, 100 * 60 * 1000, 0);
        clock_init_timer(17, 0, 1);
        clock_init_timer(18, 10 * 60 * 1000, 1);
        load(0, c.race_mode, c.laps);
        int track_time = 0;
        for (std::size_t lap = 0; lap + 1 < c.driven.size(); ++lap) {
            complete_lap(c.driven[lap]);
            track_time += c.driven[lap];
            frame(1.0f);
        }
        // The frame a step (50 ms) before the line, then the step across it.
        const int last = c.driven.back();
        m_Clock.advance_ms(static_cast<std::uint64_t>(last - 50));
        frame(1.0f);
        complete_lap(last);
        track_time += last;
        g_RaceResult.track_time = track_time;
        g_PlayerFinished = 1;
        for (int later_ms : {0, 1500}) {
            m_Clock.advance_ms(static_cast<std::uint64_t>(later_ms));
            frame(static_cast<float>(later_ms) / 1000.0f);
            EXPECT_EQ(value("STRING_RACE_TIME_VALUE"), c.race_time) << later_ms << " ms after the line";
            if (c.row) {
                EXPECT_EQ(value(c.row), c.row_time) << later_ms << " ms after the line";
            }
        }
        EXPECT_EQ(value("STRING_CUR_LAP_VALUE_1"), std::to_string(c.driven.size())) << "the lap the race ended in";
    }
}
