// The race load's own steps on a scratch game folder.
#include <gtest/gtest.h>

#include <string>

#include "fixture.hpp"
#include "game/race_load.hpp"
#include "game/race_timers.hpp"

namespace {


// Checks how the stage and chase timers are filled from the race settings and GAME.INI. Each test
// calls race() first, which writes the INI lines and fills the global g_RaceInfo, then runs the
// code that reads both. The results land in the global RaceTimers, so the timers are reset around
// every test.
class RaceLoad : public gametest::GameFolder {
protected:
    void SetUp() override
    {
        GameFolder::SetUp();
        reset_race_timers_for_tests();
    }
    void TearDown() override { reset_race_timers_for_tests(); }

    // A race on stage 1 ("E07", 95 s) of the game type and difficulty, GAME.INI [PLAYER]
    // holding the lines given.
    void race(int game_type, int difficulty, std::initializer_list<std::string> player_lines)
    {
        new_case();
        std::string text = "[PLAYER]\r\n";
        for (const auto& l : player_lines)
            text += l + "\r\n";
        write_ini("GAME.INI", text);
        config_files().RegisterDefaults();
        // A decoy at index 0: code that ignored etappe would pick up 30 s and the E00 keys instead
        // of 95 s and E07.
        StageRecord other;
        other.name = "E00";
        other.seconds = 30;
        StageRecord stage;
        stage.name = "E07";
        stage.seconds = 95;
        g_RaceInfo.stages = {other, stage};
        g_RaceInfo.etappe = 1;
        g_RaceInfo.game_type = game_type;
        g_RaceInfo.difficulty = difficulty;
    }
};
using RaceLoadDeathTest = RaceLoad;

TEST_F(RaceLoad, EtappeTimerSetsTheStageAndChaseTimersWithoutStartingThem)
{
    // Every game type's key is present for stage E07 and E00 and several difficulties,
    // so a wrong format, stage or difficulty reads another value.
    const std::initializer_list<std::string> keys = {
        "E07_ChaseTime_Quickrace1=111000",    "E07_ChaseTime_Championship1=122000", "E07_ChaseTime_Adventure1=133000",
        "E07_ChaseTime_Quickrace2=211000",    "E00_ChaseTime_Championship1=9000",   "E07_ChaseTime_Adventure0=5000",
        "e07_chasetime_championship2=222000",
    };
    struct Case {
        int game_type;
        int difficulty;
        int chase_ms;
    };
    // Game types 0, 1 and 2 select the Quickrace, Championship and Adventure keys. The 222000 case
    // has its key only in lower case, so it passes only if the lookup ignores case.
    const Case cases[] = {
        {0, 1, 111000}, {1, 1, 122000}, {2, 1, 133000},
        {0, 2, 211000}, {1, 2, 222000}, {2, 2, kDefaultChaseTimeMs}, // no key
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "game type " << c.game_type << " difficulty " << c.difficulty);
        // Without this, values left by the previous case could satisfy the checks.
        reset_race_timers_for_tests();
        race(c.game_type, c.difficulty, keys);
        init_etappe_timer();
        const RaceTimer& stage = RaceTimers[0];
        EXPECT_EQ(stage.duration, 95000);
        EXPECT_EQ(stage.count_down, 0);
        EXPECT_EQ(stage.initialised, 1);
        EXPECT_EQ(stage.start_tick, kTimerNotStarted);
        const RaceTimer& chase = RaceTimers[18];
        EXPECT_EQ(chase.duration, c.chase_ms);
        EXPECT_NE(chase.count_down, 0);
        EXPECT_EQ(chase.initialised, 1);
        EXPECT_EQ(chase.start_tick, kTimerNotStarted);
        EXPECT_EQ(clock_get_timer(18), c.chase_ms); // the full time left until it starts
    }
}

TEST_F(RaceLoad, AChaseTimeBelowOneIsSixMinutes)
{
    // Text without a number ends in the same default as zero and negative values: 6 * 60 * 1000 =
    // 360000 ms.
    for (const char* value : {"0", "-5000", "", "soon"}) {
        SCOPED_TRACE(value);
        race(0, 0, {std::string("E07_ChaseTime_Quickrace0=") + value});
        EXPECT_EQ(read_chase_time(), 360000);
    }
    // The smallest value that is kept, which pins the limit at one.
    race(0, 0, {"E07_ChaseTime_Quickrace0=1"});
    EXPECT_EQ(read_chase_time(), 1);
}

TEST_F(RaceLoadDeathTest, AGameTypeOutsideTheThreeIsFatal)
{
    // The nearest values on either side of the valid range 0 to 2.
    for (int type : {3, -1}) {
        race(type, 0, {"E07_ChaseTime_Quickrace0=1000"});
        // The exit happens in a child process, so the test itself goes on. The pattern leaves the
        // source line number open, so edits to race_load.cpp don't break it.
        EXPECT_EXIT(init_etappe_timer(), ::testing::ExitedWithCode(1),
                    "race_load.cpp\\([0-9]+\\) : No valid gametype set!");
    }
}

} // namespace
