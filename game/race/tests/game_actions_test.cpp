// The game-actions table and the race's start, finish and game-over actions, in this
// process on a manual clock, with keys injected into the window layer's key state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dx3d_core/d3dmath.hpp"
#include "engine/timer.hpp"
#include "fixture.hpp"
#include "game/race/config_files.hpp"
#include "game/race/game_actions.hpp"
#include "game/race/game_display.hpp"
#include "game/race/game_state.hpp"
#include "game/race/overlay_link.hpp"
#include "game/race/overlay_state.hpp"
#include "game/race/player_info.hpp"
#include "game/race/race_timers.hpp"
#include "game/race/stand_in_racers.hpp"
#include "game/race/stand_ins.hpp"
#include "plat/clock.hpp"
#include "plat/window.hpp"
#include "quorsupport/assert.hpp"

namespace {

using Calls = std::vector<std::string>;

// What the test actions did, in order.
Calls g_events;

// The race's calls to its surroundings are logged as strings by the seams, and the test actions
// log to g_events. A test changes the game state or adds actions, then alternates
// handle_game_actions with clock steps and key changes, and compares the logs and the game's
// globals. SetUp leaves an open, empty table, so a test that goes through several cases has to
// reset these things itself.
class GameActions : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Failed assertions become CQuorException, which a test can catch; the fatal errors of the
        // table exit the process instead and need a death test.
        SetAssertHandler(ThrowAssertion);
        plat::set_clock(&m_clock);
        plat::reset_message_queue();
        reset_race_seams_for_tests();
        reset_race_timers_for_tests();
        d3d_init_math(4096);
        // The display mode is a global that outlives the test, so its old value is kept for
        // TearDown.
        m_hi_colour_mode = g_HiColourMode;
        g_HiColourMode = true;
        g_GameState = GS_START;
        g_MainLoopRunning = 1;
        g_PlayerFinished = 0;
        // Stands for no mode chosen: entering the game-over state with it is fatal, so those tests
        // set a mode first.
        g_GameOverMode = -1;
        g_events.clear();
        g_timer.m_frame_time = 0.0f; // the time step 0.1 until a test sets another
        // The race start reads the player's name and country from GAME.INI.
        std::filesystem::create_directories("Ini");
        testsupport::write_text("Ini/GAME.INI", "[PLAYER]\r\nNAME=Tester\r\nCOUNTRY=2\r\n");
        set_config_folder("Ini");
        set_ini_path("Ini");
        config_files().Clear();
        // Follows the writing of the file and the choice of folder, since registering a missing
        // file ends the process.
        config_files().Register("GAME.INI", kGameSettings);
        // Opens the table; adding or handling an action before this is fatal.
        init_game_actions();
    }
    void TearDown() override
    {
        g_timer.m_frame_time = 0.0f;
        g_HiColourMode = m_hi_colour_mode; // the race set-up reads the display mode
        plat::reset_message_queue();
        // The clock is a member of this fixture, so the window layer's pointer to it must not
        // outlive the test.
        plat::set_clock(nullptr);
    }
    void advance(std::uint64_t ms) { m_clock.advance_ms(ms); }
    static void key(int vk, bool down) { plat::inject_key(nullptr, vk, down); }
    // Empties the message queue as the main loop's pump does once a pass (a key press no key
    // check read goes with the second).
    static void pump()
    {
        plat::Msg m;
        while (plat::peek_message(m, true)) {
        }
    }
    // Compares whole strings, so the number in a call such as "overlay 7" has to match exactly.
    static int count(const std::string& call)
    {
        const Calls& calls = race_seam_calls();
        return static_cast<int>(std::count(calls.begin(), calls.end(), call));
    }

    testsupport::ScratchDir m_scratch;
    plat::ManualClock m_clock{50000};
    bool m_hi_colour_mode = false;
};
using GameActionsDeathTest = GameActions;

// Test actions: each logs its calls; the commands end when their flag says so.
int g_end_first[kGameActionSlots] = {};

// The slot number is a template argument, so each slot gets its own function without parameters
// that can still log which slot it belongs to.
template <int N>
void start_n()
{
    g_events.push_back("start " + std::to_string(N));
}
template <int N>
int command_n()
{
    g_events.push_back("command " + std::to_string(N));
    // Nonzero ends the action in this pass, zero keeps it for the next. SetUp does not reset these
    // flags, so a test sets those of the slots it uses.
    return g_end_first[N];
}
template <int N>
void end_n()
{
    g_events.push_back("end " + std::to_string(N));
}

TEST_F(GameActions, AddingToAUsedSlotChangesNothing)
{
    g_end_first[4] = 0;
    add_game_action(4, start_n<4>, command_n<4>, end_n<4>);
    // Neither start 5 nor command 5 appears in the log: the second add does not run its start
    // function and does not replace the command already in the slot.
    add_game_action(4, start_n<5>, command_n<5>, end_n<5>);
    handle_game_actions();
    EXPECT_EQ(g_events, (Calls{"start 4", "command 4"}));

    // The race's own finish: a second player-finished state keeps the first sequence.
    init_game_actions();
    set_game_state(GS_PLAYER_FINISHED);
    advance(1000);
    // The finish action still holds its slot, so its start function, which turns the camera and
    // plays the sample, does not run again.
    set_game_state(GS_PLAYER_FINISHED);
    EXPECT_EQ(count("finish camera"), 1);
    EXPECT_EQ(count("sample FINISH_JUICHEN"), 1);
}

TEST_F(GameActions, ACommandEndingOnItsFirstPassIsRemovedInThatPass)
{
    g_end_first[3] = 1;
    g_end_first[6] = 0;
    add_game_action(3, start_n<3>, command_n<3>, end_n<3>);
    add_game_action(6, nullptr, command_n<6>, nullptr); // no start, no end
    // The first pass logs command 3 and end 3 and then goes on to slot 6; the second finds slot 3
    // empty and logs command 6 alone.
    handle_game_actions();
    handle_game_actions();
    EXPECT_EQ(g_events, (Calls{"start 3", "command 3", "end 3", "command 6", "command 6"}));
    // The slot is free again.
    g_events.clear();
    add_game_action(3, start_n<3>, command_n<3>, end_n<3>);
    // No pass has run since the add, so the start function is called by add_game_action itself.
    EXPECT_EQ(g_events, (Calls{"start 3"}));
}

// Slot 5's command adds slots 8 (higher) and 2 (lower) on its first pass.
int adding_command()
{
    g_events.push_back("command 5");
    // On later passes both slots are in use, so these two calls do nothing and no further start is
    // logged.
    add_game_action(8, start_n<8>, command_n<8>, nullptr);
    add_game_action(2, start_n<2>, command_n<2>, nullptr);
    return 0;
}

TEST_F(GameActions, AnActionAddedByACommandRunsInThatPassOnlyAtAHigherIndex)
{
    g_end_first[2] = 0;
    g_end_first[8] = 0;
    add_game_action(5, nullptr, adding_command, nullptr);
    handle_game_actions();
    // A pass goes up through the slots. From slot 5 it still reaches 8, but 2 lies behind it and
    // waits for the next pass, although its start function has already run.
    EXPECT_EQ(g_events, (Calls{"command 5", "start 8", "start 2", "command 8"}));
    g_events.clear();
    handle_game_actions();
    EXPECT_EQ(g_events, (Calls{"command 2", "command 5", "command 8"}));
}

TEST_F(GameActions, ClearCallsEveryEndAndClosesTheTable)
{
    g_end_first[0] = 0;
    g_end_first[13] = 0;
    // Slot 13 is added before slot 0, yet its end is logged second: clearing goes by index and not
    // by the order of adding. Slot 7 has no end function and is passed over.
    add_game_action(13, nullptr, command_n<13>, end_n<13>);
    add_game_action(0, nullptr, command_n<0>, end_n<0>);
    add_game_action(7, nullptr, command_n<7>, nullptr);
    clear_game_actions();
    EXPECT_EQ(g_events, (Calls{"end 0", "end 13"}));

    // A running game over ends the race once more when the table is cleared at exit.
    init_game_actions();
    // Set before the state changes, because entering game over without a mode is fatal.
    g_GameOverMode = 0;
    set_game_state(GS_GAME_OVER);
    ASSERT_EQ(g_GameState, GS_GAME_OVER);
    clear_game_actions();
    EXPECT_EQ(g_GameState, GS_STOP);
    EXPECT_EQ(g_MainLoopRunning, 0);
}

// Slot 6's command closes the table (or closes and opens it again) and ends.
int closing_command()
{
    clear_game_actions();
    // Asks for its own removal after the table has been closed under it.
    return 1;
}
int reopening_command()
{
    clear_game_actions();
    // Leaves the table open but empty, so the removal that follows finds slot 6 free instead of a
    // closed table.
    init_game_actions();
    return 1;
}

TEST_F(GameActionsDeathTest, MisuseOfTheTableIsFatal)
{
    struct Case {
        std::function<void()> call;
        std::string text;
    };
    // The spelling tells which call failed: adding and removing report "Game Actions", handling
    // and clearing report "Game actions".
    const std::vector<Case> cases = {
        {[] { add_game_action(14, nullptr, never_ending_action, nullptr); }, "Illegal game action index:14!"},
        {[] { add_game_action(-1, nullptr, never_ending_action, nullptr); }, "Illegal game action index:-1!"},
        {[] {
             // A null command is accepted here; the error comes when a pass reaches the slot.
             add_game_action(6, nullptr, nullptr, nullptr);
             handle_game_actions();
         },
         "NULL pointer for command function. Index=6"},
        {[] {
             clear_game_actions();
             add_game_action(1, nullptr, never_ending_action, nullptr);
         },
         "Game Actions not initted!"},
        {[] {
             clear_game_actions();
             handle_game_actions();
         },
         "Game actions not initted!"},
        {[] {
             // The first clear closes the table and the second finds it closed, so clearing twice
             // is fatal too.
             clear_game_actions();
             clear_game_actions();
         },
         "Game actions not initted!"},
        // The removal after a command finds the table closed, or its slot freed.
        {[] {
             add_game_action(6, nullptr, closing_command, nullptr);
             handle_game_actions();
         },
         "Game Actions not initted!"},
        {[] {
             add_game_action(6, nullptr, reopening_command, nullptr);
             handle_game_actions();
         },
         "Trying to delete a free game action slot! Index=6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The call runs in a child process, so a case that closes the table does not affect the
        // next one.
        EXPECT_EXIT(c.call(), ::testing::ExitedWithCode(1), c.text);
    }
}

TEST_F(GameActions, StartGameLeadsThroughTheStartIntoRacing)
{
    race_overlay_set_state(OS_GAME_PLAYING); // the overlay's count-down has run
    // Drops what has been logged so far, so that the comparison below sees the calls of start_game
    // alone.
    race_seam_calls().clear();
    start_game();
    EXPECT_EQ(g_GameState, GS_START);
    EXPECT_EQ(race_seam_calls(), (Calls{"engine sound start", "start animation 1", "camera kind 16"}));
    // Driving stays off until a pass of the action table finds the overlay playing.
    EXPECT_EQ(g_DrivingEnabled, 0);

    // One pass is enough because the overlay was put in its playing state beforehand.
    handle_game_actions();
    EXPECT_EQ(g_GameState, GS_RACING);
    EXPECT_EQ(g_DrivingEnabled, 1);
    EXPECT_EQ(g_PlayerControlsEnabled, 1);
    EXPECT_EQ(race_overlay_get_state(), OS_GAME_PLAYING);

    // Both slots are free again: a new start adds them anew.
    race_seam_calls().clear();
    // If the earlier start still held its slots, the adds would be ignored and the log would stay
    // empty.
    set_game_state(GS_START);
    EXPECT_EQ(race_seam_calls(), (Calls{"engine sound start", "start animation 1", "camera kind 16"}));
}

TEST_F(GameActions, TheIntroWaitsForTheOverlayAndKeepsAStageWithoutStartAnimation)
{
    // Marks a stage without a start animation. The start must leave the -1 alone and not set the
    // flag to 1, which would log "start animation 1".
    race_seam_values().start_animation_flag = -1;
    start_game();
    EXPECT_EQ(count("engine sound start"), 1);
    EXPECT_EQ(race_seam_values().start_animation_flag, -1);
    EXPECT_EQ(count("start animation 1"), 0);
    // Five passes over 500 ms show that passing time does not start the race by itself.
    for (int pass = 0; pass < 5; ++pass) {
        handle_game_actions();
        advance(100);
    }
    EXPECT_EQ(g_GameState, GS_START); // still loading: the overlay shows no race yet
    // The wait screen's fade and the count-down do not start the race; GO does.
    for (const int state : {OS_FADE_OUT, OS_START_SEQUENCE}) {
        race_overlay_set_state(state);
        handle_game_actions();
        EXPECT_EQ(g_GameState, GS_START) << "overlay state " << state;
    }
    // The first overlay state in this test that lets the waiting action end, on the very next
    // pass.
    race_overlay_set_state(OS_GAME_PLAYING);
    handle_game_actions();
    EXPECT_EQ(g_GameState, GS_RACING);
}

TEST_F(GameActions, TheFinishShowsItselfAfterOneAndAHalfSecondsAndEndsOnAReleasedKey)
{
    for (const bool textured : {true, false}) {
        SCOPED_TRACE(textured ? "textured display" : "8-bit display");
        // SetUp ran once for both displays, so the second round has to put back the table, the
        // seams, the keys and the flags itself.
        init_game_actions();
        reset_race_seams_for_tests();
        plat::reset_message_queue();
        g_HiColourMode = textured;
        g_PlayerFinished = 0;
        g_MainLoopRunning = 1;
        set_game_state(GS_PLAYER_FINISHED);
        EXPECT_EQ(race_seam_calls(), (Calls{"finish camera", "sample FINISH_JUICHEN"}));

        key(plat::VK_SPACE, true); // held from before it becomes ready
        handle_game_actions();     // the first pass marks the time
        // Counted from the first pass and not from the change of state: 1499 ms is still too
        // early, and the single millisecond further on makes 1500.
        advance(1499);
        handle_game_actions();
        EXPECT_EQ(count("overlay 7"), 0);
        EXPECT_EQ(count("finish flag 1"), 0);
        advance(1);
        handle_game_actions();
        EXPECT_EQ(count("overlay 7"), 1);
        // The finish flag belongs to the textured display; the 8-bit one gets the overlay alone.
        EXPECT_EQ(count("finish flag 1"), textured ? 1 : 0);
        EXPECT_EQ(race_overlay_get_state(), OS_GAME_FINISHED);

        // Held Space, then Return held while Space goes up: still waiting.
        for (const auto& [vk, down] : std::vector<std::pair<int, bool>>{{plat::VK_SPACE, true},
                                                                        {plat::VK_RETURN, true},
                                                                        {plat::VK_SPACE, false},
                                                                        {plat::VK_ESCAPE, true},
                                                                        {plat::VK_RETURN, false}}) {
            // At least one of the three keys is down at every step: Space, Space and Return,
            // Return, Return and Escape, then Escape. The finish ends on a pass that sees none of
            // them down after a press.
            key(vk, down);
            advance(50);
            handle_game_actions();
            EXPECT_EQ(g_GameState, GS_PLAYER_FINISHED);
        }
        key(plat::VK_ESCAPE, false); // all three up
        handle_game_actions();
        EXPECT_EQ(g_GameState, GS_STOP);
        EXPECT_EQ(g_PlayerFinished, 1);
        EXPECT_EQ(g_MainLoopRunning, 0);
        // Still one call after all the passes since, so the overlay is set once and not on every
        // pass.
        EXPECT_EQ(count("overlay 7"), 1);
        EXPECT_EQ(count("finish flag 1"), textured ? 1 : 0);
    }
}

TEST_F(GameActions, TheFinishWaitsForAKeyPressedAfterItIsReady)
{
    set_game_state(GS_PLAYER_FINISHED);
    handle_game_actions();
    advance(5000);
    // Keys that are up do not count as released until one has been pressed, and there is no time
    // limit that ends the wait.
    for (int pass = 0; pass < 3; ++pass)
        handle_game_actions(); // no key: it waits
    EXPECT_EQ(g_GameState, GS_PLAYER_FINISHED);
    // The press alone does not end it; it makes the release below count.
    key(plat::VK_RETURN, true);
    handle_game_actions();
    EXPECT_EQ(g_GameState, GS_PLAYER_FINISHED);
    key(plat::VK_RETURN, false);
    handle_game_actions();
    EXPECT_EQ(g_GameState, GS_STOP);
}

TEST_F(GameActions, GameOverModesChooseTheOverlay)
{
    struct Case {
        int mode;
        int overlay;
    };
    for (const Case& c : {Case{0, OS_TOTAL_LOSS}, Case{1, OS_TIME_UP}}) {
        // The game-over action of the case before is still in its slot, and without a fresh table
        // the second sequence would be ignored.
        init_game_actions();
        reset_race_seams_for_tests();
        g_GameOverMode = c.mode;
        set_game_state(GS_GAME_OVER);
        // These calls are made while the state changes, before any pass: the camera first, then
        // the overlay that the mode selects.
        EXPECT_EQ(race_seam_calls(),
                  (Calls{"camera kind 16", "game over camera", "overlay " + std::to_string(c.overlay)}));
    }
    init_game_actions();
    // A mode the game knows but no longer allows: it raises an assertion, which throws here, while
    // an unset or unknown mode exits the process.
    g_GameOverMode = 2;
    try {
        set_game_state(GS_GAME_OVER);
        ADD_FAILURE() << "no assertion";
    } catch (const CQuorException& e) {
        EXPECT_NE(std::string(e.what()).find("Police should no longer arrest someone!"), std::string::npos);
    }
}

TEST_F(GameActionsDeathTest, GameOverWithoutAModeIsFatal)
{
    // SetUp left the mode at -1, the value for none chosen.
    EXPECT_EXIT(set_game_state(GS_GAME_OVER), ::testing::ExitedWithCode(1), "No game over mode set!");
    g_GameOverMode = 7;
    EXPECT_EXIT(set_game_state(GS_GAME_OVER), ::testing::ExitedWithCode(1), "Illegal game over mode set: 7!");
}

TEST_F(GameActions, TheGameOverCameraCirclesTheCarAndAKeyEndsItAfterOneSecond)
{
    struct Case {
        float frame_time;
        int angle_step; // 4096 / (8 s / frame time), whole units
    };
    // A circle is 4096 angle units and takes 8 seconds. At 0.1 s a frame that is 80 frames of 51
    // units, at 0.05 s it is 160 frames of 25; the fraction is dropped, so 80 frames turn 4080
    // units and end just short of a full circle.
    for (const Case& c : {Case{0.1f, 4096 / 80}, Case{0.05f, 4096 / 160}}) {
        SCOPED_TRACE(c.frame_time);
        init_game_actions();
        reset_race_seams_for_tests();
        plat::reset_message_queue();
        g_timer.m_frame_time = c.frame_time;
        // The radius is taken in the ground plane, the root of 30 squared plus 40 squared, which
        // is 50. The height of 20 stays out of it and is kept as it is.
        race_seam_values().player_camera_offset = D3DVECTOR{30.0f, 20.0f, -40.0f}; // radius 50
        g_GameOverMode = 1;
        set_game_state(GS_GAME_OVER);

        const int steps = static_cast<int>(8.0f / c.frame_time);
        key(plat::VK_SPACE, true); // held all along: ignored for the first second
        for (int frame = 0; frame < steps; ++frame) {
            handle_game_actions();
            ASSERT_EQ(g_GameState, GS_GAME_OVER) << "frame " << frame;
            // Whole milliseconds: 12 for 80 frames and 6 for 160, both 960 in total, so the held
            // key stays within its first second. The camera's angle follows the frame time and not
            // this clock.
            advance(999 / steps);
            pump(); // the main loop's message pump ends each pass
        }
        const std::vector<D3DVECTOR>& offsets = race_seam_offsets();
        ASSERT_EQ(static_cast<int>(offsets.size()), steps);
        for (int frame = 0; frame < steps; ++frame) {
            // The mask brings negative angles into the table: frame 0 gives -1024, which becomes
            // 3072, and at 51 units a frame, frame 21 gives 47.
            const int a = (-1024 + frame * c.angle_step) & 4095;
            EXPECT_FLOAT_EQ(offsets[frame].x, 50.0f * sin_table[a]) << "frame " << frame;
            EXPECT_FLOAT_EQ(offsets[frame].y, 20.0f) << "frame " << frame;
            EXPECT_FLOAT_EQ(offsets[frame].z, 50.0f * cos_table[a]) << "frame " << frame;
        }
        // Angle -1024 is a quarter turn back: the camera starts to the car's side.
        EXPECT_NEAR(offsets[0].x, -50.0f, 1e-3f);
        EXPECT_NEAR(offsets[0].z, 0.0f, 1e-3f);

        // Brings the clock to 1960 ms, well past the second in which keys are ignored.
        advance(1000);
        key(plat::VK_SPACE, false);
        handle_game_actions();
        EXPECT_EQ(g_GameState, GS_GAME_OVER); // a second on, but no key down
        // Unlike the finish, the game over ends on the press and does not wait for the release.
        key(plat::VK_ESCAPE, true);
        handle_game_actions();
        EXPECT_EQ(g_GameState, GS_STOP);
        EXPECT_EQ(g_MainLoopRunning, 0);
    }
}

TEST_F(GameActions, TheTriggerActionRunsUntilMarkedDone)
{
    add_game_action(9, trigger_action_start, trigger_action_command, trigger_action_end);
    add_game_action(13, nullptr, never_ending_action, nullptr);
    // The start function has already run inside the add: it sets the active flag and clears the
    // done flag.
    EXPECT_EQ(g_TriggerActionActive, 1);
    EXPECT_EQ(g_TriggerActionDone, 0);
    handle_game_actions();
    EXPECT_EQ(g_TriggerActionActive, 1);
    // The action does not end by itself. Its command sees this flag on the next pass, and its end
    // function then clears the active flag.
    g_TriggerActionDone = 1;
    handle_game_actions();
    EXPECT_EQ(g_TriggerActionActive, 0);
    // Added again, it starts over; slot 13 still runs.
    add_game_action(9, trigger_action_start, trigger_action_command, trigger_action_end);
    EXPECT_EQ(g_TriggerActionDone, 0);
    g_events.clear();
    // Lets command 13 go on if it were ever called, so that the empty log below can only mean that
    // the add was ignored.
    g_end_first[13] = 0;
    add_game_action(13, nullptr, command_n<13>, nullptr); // slot 13 is in use: ignored
    handle_game_actions();
    EXPECT_TRUE(g_events.empty());
}

// Works in a game folder of its own instead of the GameActions set-up, because these tests read
// the opponents' settings from real INI files.
class RacerTimers : public gametest::GameFolder {
protected:
    void SetUp() override
    {
        GameFolder::SetUp();
        plat::set_clock(&m_clock);
        reset_race_timers_for_tests();
        new_case();
    }
    // The clock is a member that goes away with the test, so the pointer to it is dropped first.
    void TearDown() override { plat::set_clock(nullptr); }
    plat::ManualClock m_clock{50000};
};

TEST_F(RacerTimers, ThePlayersAndTheOpponentsTimesRunOnTheirTimers)
{
    for (const char* opponents : {"1", "0"}) {
        SCOPED_TRACE(opponents);
        new_case();
        reset_race_timers_for_tests();
        write_ini("RACER.INI", gametest::ini({"[PROGRAM]", "NAME=Test"}));
        // The number of opponents is 6 in both rounds, so it is the opponents switch that decides
        // whether their timers exist.
        write_ini("GAME.INI", gametest::ini({"[OPTIONS]", std::string("opponents=") + opponents, "NrOpponents=6"}));
        config_files().RegisterDefaults();
        const bool enabled = opponents[0] == '1';

        init_player_info();
        seam_init_racer_timers();
        EXPECT_EQ(RaceTimers[3].duration, 268435455);
        // Six timers for six opponents; the numbers are not consecutive, as 11 is left out.
        for (int timer : {8, 9, 10, 12, 13, 14})
            EXPECT_EQ(RaceTimers[timer].initialised, enabled ? 1 : 0);
        start_player_track_time();
        seam_start_racer_timers();
        m_clock.advance_ms(61000);
        EXPECT_EQ(stop_player_track_time(), 61000);
        EXPECT_EQ(player_info.track_time, 61000);
        // With the opponents switched off the call is still allowed and gives 0.
        EXPECT_EQ(seam_stop_racer_time(4), enabled ? 61000 : 0);
        seam_pause_racer_timers();
        m_clock.advance_ms(5000);
        EXPECT_EQ(clock_get_timer(3), 61000); // stopped at the finish
        seam_resume_racer_timers();
        m_clock.advance_ms(1000);
        // 61000 ms before the pause and 1000 after it make 62000. Without opponents timer 8 was
        // not initialised, so it is not read.
        if (enabled) {
            EXPECT_EQ(clock_get_timer(8), 62000); // paused 5 s, running again
        }
    }
}

} // namespace
