// The trick counter on fed yaw rates at 100 frames a second.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fixture.hpp"
#include "game/race/game_state.hpp"
#include "game/race/player_info.hpp"
#include "game/race/race_setup.hpp"
#include "game/race/stand_ins.hpp"
#include "game/race/trick_counter.hpp"
#include "shared/object.hpp"

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kFrame = 0.01f;

bool g_has_body = true;
float g_yaw_rate = 0.0f;

bool fed_input(TrickInput& in)
{
    in.yaw_rate = g_yaw_rate;
    in.frame_time = kFrame;
    return g_has_body;
}

class Tricks : public gametest::GameFolder {
protected:
    void SetUp() override
    {
        GameFolder::SetUp();
        new_case();
        CObjectManager::CreateInstance();
        reset_bonus_seams_for_tests();
        set_trick_input_source(&fed_input);
        g_has_body = true;
        g_TrickInterval = 1.0f;
        g_PendingOverlayText = -1;
        counter = create_trick_counter();
    }
    void TearDown() override
    {
        CSingletonKiller::FreeInstance();
        set_trick_input_source(nullptr);
        g_TrickInterval = 1.0f;
        g_PendingOverlayText = -1;
    }
    // Turns the car by `radians` in `seconds`, one frame call each 10 ms.
    void spin(float radians, float seconds)
    {
        const int frames = static_cast<int>(std::lround(seconds / kFrame));
        g_yaw_rate = radians / seconds;
        for (int i = 0; i < frames; ++i)
            counter->DoOnFrameCall();
    }
    std::vector<std::string> speech() const
    {
        std::vector<std::string> out;
        for (const auto& c : bonus_seam_calls())
            if (c.rfind("say ", 0) == 0)
                out.push_back(c);
        return out;
    }
    CTrickCounter* counter = nullptr;
};

} // namespace

TEST_F(Tricks, ASpinPaysItsHighestLevelWhenTheYawTurnsTheOtherWay)
{
    struct Case {
        float radians;
        float seconds;
        int money;
        int message;
    };
    const Case cases[] = {
        {200.0f * kPi / 180.0f, 0.5f, 500, 32}, // half a turn and a bit
        {2.2f * kPi, 0.8f, 1000, 33},           // a full turn
        {3.3f * kPi, 2.0f, 2500, 34},           // one and a half turns, spread over more than one window
        {-3.3f * kPi, 0.9f, 2500, 34},          // the other way round counts the same
        {0.8f * kPi, 0.5f, 0, -1},              // below half a turn: nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radians);
        TearDown();
        SetUp();
        set_player_money(100);
        spin(c.radians, c.seconds);
        EXPECT_EQ(player_info.money, 100) << "nothing pays while the spin goes on";
        EXPECT_FALSE(counter->LevelReached(3));
        spin(-c.radians / 10.0f, 0.05f); // the other way
        EXPECT_EQ(player_info.money, 100 + c.money);
        EXPECT_EQ(g_PendingOverlayText, c.message);
        EXPECT_EQ(speech(), c.money ? std::vector<std::string>{"say 10 7"} : std::vector<std::string>{});
        // The spin's windows and levels start again.
        for (int i = 0; i < kTrickLevels; ++i)
            EXPECT_FALSE(counter->LevelReached(i)) << i;
        EXPECT_LT(std::fabs(counter->GetWindow(1).angle), 1e-6f);
    }
}

TEST_F(Tricks, TwoFullTurnsWithinTheWindowsPayAtOnceAndStartAgain)
{
    set_player_money(0);
    spin(4.1f * kPi, 1.0f);
    EXPECT_EQ(player_info.money, 5000);
    EXPECT_EQ(g_PendingOverlayText, 35);
    EXPECT_EQ(speech(), std::vector<std::string>{"say 10 7"});
    EXPECT_FALSE(counter->LevelReached(3)); // only the immediate reward knows level 3
    // The turning since the reward is a new spin: stopping it pays nothing more.
    spin(-0.1f, 0.02f);
    EXPECT_EQ(player_info.money, 5000);
}

TEST_F(Tricks, ACarWithoutAPhysicsObjectCountsNothing)
{
    g_has_body = false;
    set_player_money(0);
    spin(3.0f * kPi, 1.0f);
    spin(-1.0f, 0.1f);
    EXPECT_EQ(counter->GetWindow(0).time, 0.0f);
    EXPECT_EQ(player_info.money, 0);
    // The player's own object: none exists here, so the real source answers nothing too.
    set_trick_input_source(nullptr);
    counter->DoOnFrameCall();
    EXPECT_EQ(counter->GetWindow(0).time, 0.0f);
}

TEST_F(Tricks, TheIntervalComesFromRacerIniAndMustBeAboveZero)
{
    write_ini("RACER.INI", gametest::ini({"[Tricks]", "Interval=0.25"}));
    write_ini("GAME.INI", "");
    config_files().RegisterDefaults();
    counter->DoOnInit();
    EXPECT_FLOAT_EQ(g_TrickInterval, 0.25f);
    spin(1.0f, 1.0f); // four windows of 0.25 s hold the whole second
    float total = 0.0f;
    for (int i = 0; i < kTrickLevels; ++i) {
        EXPECT_NEAR(counter->GetWindow(i).time, 0.25f, 1e-4f) << i;
        total += counter->GetWindow(i).angle;
    }
    EXPECT_NEAR(total, 1.0f, 1e-3f);
    for (const char* bad : {"0", "-1"}) {
        new_case();
        write_ini("RACER.INI", gametest::ini({"[Tricks]", std::string("Interval=") + bad}));
        write_ini("GAME.INI", "");
        config_files().RegisterDefaults();
        try {
            counter->DoOnInit();
            ADD_FAILURE() << bad;
        } catch (const CQuorException& e) {
            EXPECT_NE(std::string(e.what()).find("a_Interval > 0.0f"), std::string::npos) << e.what();
        }
    }
}
