// The race frame's rules on a manual clock: the wreck, the chase timer and the view
// distance.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "dx3d_core/d3dmath.hpp"
#include "engine/camera.hpp"
#include "engine/road_records.hpp"
#include "engine/timer.hpp"
#include "game/race/cameras.hpp"
#include "game/race/config_files.hpp"
#include "game/race/game_actions.hpp"
#include "game/race/game_display.hpp"
#include "game/race/game_state.hpp"
#include "game/race/race_frame.hpp"
#include "game/race/race_result.hpp"
#include "game/race/race_setup.hpp"
#include "game/race/race_timers.hpp"
#include "game/race/stand_in_racers.hpp"
#include "game/race/stand_ins.hpp"
#include "gameini/keys.hpp"
#include "plat/clock.hpp"
#include "plat/run_script.hpp"
#include "plat/window.hpp"
#include "quorsupport/assert.hpp"
#include "testsupport/testsupport.hpp"

namespace {

class RaceFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetAssertHandler(ThrowAssertion);
        plat::set_clock(&m_clock);
        reset_race_seams_for_tests();
        reset_race_timers_for_tests();
        reset_race_frame_for_tests();
        reset_race_setup_for_tests();
        d3d_init_math(4096);
        m_hi_colour_mode = g_HiColourMode;
        g_GameState = GS_RACING;
        g_MainLoopRunning = 1;
        g_PlayerFinished = 0;
        g_GameOverMode = -1;
        g_timer.m_frame_time = 0.0f;
        init_game_actions();
    }
    void TearDown() override
    {
        clear_game_actions();
        g_HiColourMode = m_hi_colour_mode;
        g_GameState = GS_START;
        reset_race_frame_for_tests();
        reset_race_setup_for_tests();
        reset_race_timers_for_tests();
        plat::set_clock(nullptr);
    }
    // A chase whose timer has `ms` to run, started now.
    void chase(int ms)
    {
        g_RaceInfo.race_mode = gameini::QR_CHASE;
        clock_init_timer(18, ms, 1);
        clock_start_timer(18);
    }
    static long ticks()
    {
        const auto& calls = race_seam_calls();
        return std::count(calls.begin(), calls.end(), std::string("sample TIME_TICK"));
    }

    plat::ManualClock m_clock{50000};
    bool m_hi_colour_mode = false;
};

TEST_F(RaceFrame, AWreckEndsTheRaceOnlyWhileRacing)
{
    struct Case {
        int damage;
        int state;
        int state_after;
        int mode_after;
    };
    const Case cases[] = {
        {1098, GS_RACING, GS_RACING, -1},
        {1099, GS_RACING, GS_GAME_OVER, 0},
        {1100, GS_RACING, GS_GAME_OVER, 0},
        {1099, GS_START, GS_START, -1},
        {1100, GS_PLAYER_FINISHED, GS_PLAYER_FINISHED, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "damage " << c.damage << " state " << c.state);
        g_GameState = c.state;
        g_GameOverMode = -1;
        check_player_wreck(c.damage);
        EXPECT_EQ(g_GameState, c.state_after);
        EXPECT_EQ(g_GameOverMode, c.mode_after);
    }
}

TEST_F(RaceFrame, AnExpiredChaseFinishesAfterALapElseEndsTheGame)
{
    // Without a lap: game over because the time is up.
    chase(10000);
    check_chase_timer();
    EXPECT_EQ(g_GameState, GS_RACING);
    m_clock.advance_ms(10000);
    check_chase_timer();
    EXPECT_EQ(g_GameState, GS_GAME_OVER);
    EXPECT_EQ(g_GameOverMode, 1);
    EXPECT_EQ(g_PlayerFinished, 0);
    g_RaceResult.finished = true;
    take_player_finished();
    EXPECT_FALSE(g_RaceResult.finished);

    // With a lap: the player has finished.
    g_GameState = GS_RACING;
    g_GameOverMode = -1;
    g_PlayerLapCount = 1;
    chase(10000);
    m_clock.advance_ms(10001);
    check_chase_timer();
    EXPECT_EQ(g_GameState, GS_PLAYER_FINISHED);
    EXPECT_EQ(g_PlayerFinished, 1);
    EXPECT_EQ(g_GameOverMode, -1);
    // The result takes the one finished flag: a chase finished after a lap is written as
    // finished, not aborted.
    take_player_finished();
    EXPECT_TRUE(g_RaceResult.finished);
    g_RaceResult = RaceResult();
}

TEST_F(RaceFrame, TheChaseRuleWaitsForRacingAndAChase)
{
    // An expired timer changes nothing outside state 0 or outside a chase.
    chase(1000);
    m_clock.advance_ms(2000);
    g_GameState = GS_START;
    check_chase_timer();
    EXPECT_EQ(g_GameState, GS_START);
    g_GameState = GS_RACING;
    g_RaceInfo.race_mode = gameini::QR_NORMAL;
    check_chase_timer();
    EXPECT_EQ(g_GameState, GS_RACING);
    EXPECT_EQ(ticks(), 0);
}

TEST_F(RaceFrame, TheChaseTicksOncePerSecondInItsLastSixSeconds)
{
    chase(9000);
    // Frames of 50 ms up to the expiry: seconds left 5, 4, 3, 2, 1 and 0 tick once each.
    for (int t = 0; t < 9000 && g_GameState == GS_RACING; t += 50) {
        check_chase_timer();
        if (clock_get_timer(18) >= 6000) {
            EXPECT_EQ(ticks(), 0) << t;
        }
        m_clock.advance_ms(50);
    }
    EXPECT_EQ(ticks(), 6);
    check_chase_timer();
    EXPECT_EQ(g_GameState, GS_GAME_OVER);
    EXPECT_EQ(ticks(), 6);
}

TEST_F(RaceFrame, TheChaseTimerStandsStillInAPause)
{
    chase(10000);
    m_clock.advance_ms(3000);
    clock_pause_timer(18);
    m_clock.advance_ms(60000);
    check_chase_timer();
    EXPECT_EQ(g_GameState, GS_RACING);
    clock_resume_timer(18);
    EXPECT_EQ(clock_get_timer(18), 7000);
    // After the pause the frame clock drops the paused time: the next step is 0.1 s.
    g_timer.init();
    m_clock.advance_ms(60000);
    g_timer.reset();
    EXPECT_FLOAT_EQ(g_timer.get_frame_time(), 0.1f);
}

TEST_F(RaceFrame, SlowFramesShortenTheViewDistanceDownToItsFloor)
{
    struct Case {
        bool hi_colour;
        int state;
        float frame_time;
        int after_many;
    };
    const Case cases[] = {
        {true, GS_RACING, 0.2f, 25},    {false, GS_RACING, 0.2f, 15}, {true, GS_RACING, 0.1f, 30},
        {true, GS_RACING, 0.05f, 30},   {true, GS_START, 0.5f, 30},   {true, GS_RACING, 0.0f, 30},
        {true, GS_RACING, 0.1001f, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "hi " << c.hi_colour << " state " << c.state << " t " << c.frame_time);
        g_HiColourMode = c.hi_colour;
        g_GameState = c.state;
        g_RaceInfo.visible_chunks = 30;
        adapt_view_distance(c.frame_time);
        if (c.after_many != 30) {
            EXPECT_EQ(g_RaceInfo.visible_chunks, 29); // one chunk per slow frame
        }
        for (int i = 0; i < 40; ++i)
            adapt_view_distance(c.frame_time);
        EXPECT_EQ(g_RaceInfo.visible_chunks, c.after_many);
        // It never rises again.
        adapt_view_distance(0.01f);
        EXPECT_EQ(g_RaceInfo.visible_chunks, c.after_many);
    }
}

TEST_F(RaceFrame, APauseHoldsTheRaceTimersUntilAKeyIsPressedAndReleased)
{
    // The race's GAME.INI (the opponents' timers are held as well).
    testsupport::ScratchDir dir;
    testsupport::write_text(dir.path() / "Ini" / "GAME.INI", "[OPTIONS]\r\n");
    set_config_folder("Ini");
    config_files().Clear();
    config_files().Register("GAME.INI", kGameSettings);
    plat::RunScript script;
    plat::RunScriptError error;
    ASSERT_TRUE(
        plat::parse_run_script("key 1000 P down\nkey 1100 P up\nkey 5000 A down\nkey 5600 A up\n", script, error));
    plat::reset_message_queue();
    plat::install_run_script(script);
    chase(10000);
    clock_init_timer(0, 90000, 0);
    clock_start_timer(0);
    clock_init_timer(3, 90000, 0); // the player's track time
    seam_init_racer_timers();
    g_timer.init();
    g_PauseRequest = 1;
    handle_pause_request();
    // It waited for P to go up and for A to go down and up again (the wait looks at
    // every key in turn, a millisecond each on the script's clock).
    EXPECT_GE(plat::clock().now_ms(), 5600u);
    EXPECT_EQ(clock_get_timer(18), 10000);
    EXPECT_EQ(clock_get_timer(0), 0);
    const auto& calls = race_seam_calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "overlay 3"), calls.end());
    // The paused time does not count as a frame.
    EXPECT_FLOAT_EQ(g_timer.get_frame_time(), 0.1f);
    plat::remove_run_script();
    plat::reset_message_queue();
    plat::set_clock(&m_clock);
    config_files().Clear();
}

// Where drawing starts: a road of 40 chunks along +z and one camera as the active one.
class DrawStart : public RaceFrame {
protected:
    void SetUp() override
    {
        RaceFrame::SetUp();
        alloc_road_for_tests(40);
        for (int i = 0; i < 40; ++i)
            g_road.chunk(i).m_direction = {0.0f, 0.0f, 1.0f};
        init_cameras(10);
        g_game_cameras[0] = add_camera();
        g_active_camera = 0;
        g_RaceInfo.visible_chunks = 30;
    }
    void TearDown() override
    {
        cameras.destroy();
        g_road.m_chunks.destroy();
        g_chunks.destroy();
        g_active_chunk = 0;
        RaceFrame::TearDown();
    }
    // The camera at chunk c looking along (x, y, z), not normalised.
    static void look(int c, float x, float y, float z)
    {
        g_active_chunk = c;
        D3DMATRIX& m = cameras[g_game_cameras[0]].m_orientation;
        m._31 = x;
        m._32 = y;
        m._33 = z;
    }
};

TEST_F(DrawStart, AheadSidewaysAndBackWithTheWrap)
{
    struct Case {
        int chunk;
        D3DVECTOR view;
        int start;
    };
    const Case cases[] = {
        {20, {0.0f, 0.0f, 5.0f}, 18},  // ahead: c - lead
        {20, {0.0f, 0.0f, -3.0f}, 32}, // back: c + lead - VISIBLECHUNKS, wrapped from -8
        {20, {1.0f, 0.0f, 0.0f}, 5},   // sideways: c - VISIBLECHUNKS / 2
        {1, {0.0f, 0.0f, 1.0f}, 39},   // ahead across the start: -1 wraps to the last chunk
        {3, {2.0f, 0.0f, 0.0f}, 28},   // sideways across the start: -12
        {35, {0.0f, 0.0f, -1.0f}, 7},  // back: 35 + 2 - 30
        {20, {0.8f, 0.0f, 0.6f}, 18},  // cosine 0.6: ahead
        {20, {0.83f, 0.0f, 0.55f}, 5}, // cosine just below 0.5736: sideways
        {20, {0.8f, 0.0f, -0.6f}, 32}, // cosine -0.6: back
        {20, {0.0f, 4.0f, 3.0f}, 18},  // looking up and ahead: 0.6 after normalising
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "chunk " << c.chunk << " view " << c.view.x << "," << c.view.y << "," << c.view.z);
        look(c.chunk, c.view.x, c.view.y, c.view.z);
        EXPECT_EQ(get_draw_start_chunk(2), c.start);
    }
}

} // namespace
