// The track triggers on the generated stage: the start and finish line with the lap count,
// the finish on any chunk of the loop, the other handlers, the finders.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/race/config_files.hpp"
#include "game/race/game_actions.hpp"
#include "game/race/player_info.hpp"
#include "game/race/race_frame.hpp"
#include "game/race/race_result.hpp"
#include "game/race/race_setup.hpp"
#include "game/race/race_timers.hpp"
#include "game/race/stand_in_player.hpp"
#include "game/race/stand_in_racers.hpp"
#include "game/race/stand_ins.hpp"
#include "game/race/track_triggers.hpp"
#include "gameini/keys.hpp"
#include "plat/clock.hpp"
#include "shared/settings.hpp"
#include "stage_fixture.hpp"

namespace {

constexpr int kUnbounded = 268435455;

// Builds a three-lap track race with four opponents on the generated stage, run by a hand-moved
// clock. Nearly all the state is global, so SetUp sets it field by field, and tests with several
// cases call TearDown and SetUp themselves to get a new race for each one.
class TrackTriggers : public gametest::Stage {
protected:
    void SetUp() override
    {
        // Installed first, so that whatever reads the time during the set-up already sees the
        // manual clock.
        plat::set_clock(&m_clock);
        set_config_folder("Ini");
        CQuorSettings::SetIniFolder("Ini");
        std::filesystem::create_directories("Ini");
        testsupport::write_text("Ini/GAME.INI", "[Options]\r\nopponents=1\r\nNrOpponents=4\r\n");
        // Registered only after the file is written, so the four opponents that the sudden death
        // test counts on come from this text.
        config_files().Clear();
        config_files().Register("GAME.INI", kGameSettings);
        reset_race_setup_for_tests();
        Stage::SetUp();
        reset_race_timers_for_tests();
        reset_track_triggers_for_tests();
        reset_trigger_seams_for_tests();
        g_RaceResult = RaceResult();
        g_RaceInfo.nr_laps = 3;
        g_RaceInfo.race_mode = gameini::QR_TRACK;
        g_RaceInfo.etappe = 0;
        g_RaceInfo.start_chunk = 0;
        g_RaceInfo.ghost_car = false;
        g_PlayerLapCount = 0;
        g_PlayerFinished = 0;
        g_PendingOverlayText = -1;
        for (const int t : {0, 18})
            clock_init_timer(t, kUnbounded, 0);
        init_player_info();
        seam_init_racer_timers();
        init_game_actions();
        g_TriggerActionActive = 0;
        g_TriggerActionDone = 0;
        init_all_triggers();
        g_GameState = GS_RACING;
    }
    void TearDown() override
    {
        clear_game_actions();
        reset_track_triggers_for_tests();
        reset_trigger_seams_for_tests();
        g_PlayerLapCount = 0;
        g_PlayerFinished = 0;
        g_PendingOverlayText = -1;
        Stage::TearDown();
        reset_race_setup_for_tests();
        config_files().Clear();
        // The clock is a member of the fixture and goes away with it, so the global pointer must
        // not outlive the test.
        plat::set_clock(nullptr);
    }

    // The car moves from one chunk to the next; the engine fires the crossed chunk's triggers.
    static void Cross(int object, int from, int to)
    {
        // Only the chunk numbers change; the cube stays where it was placed. A test can therefore
        // jump between distant chunks, and no chunk in between is crossed.
        main_objects[object].m_prev_chunk = from;
        main_objects[object].m_chunk = to;
        rceng_check_chunk_triggers(object);
    }
    // A lap of the loop's chunk boundaries after `ms` milliseconds: halfway arms the
    // finish, then the crossing over the start of the road.
    void Lap(int object, int ms)
    {
        // The whole lap time passes before both crossings, so they share one instant and the
        // recorded lap is exactly `ms` long if the lap clock started at the previous crossing.
        m_clock.advance_ms(static_cast<std::uint64_t>(ms));
        Cross(object, 63, 64);
        Cross(object, 127, 0);
    }
    int Player()
    {
        const int p = Cube(Waypoint(127));
        rceng_set_player_object(p);
        // With both chunk numbers the same, no crossing is pending until a test makes one.
        main_objects[p].m_chunk = main_objects[p].m_prev_chunk = 127;
        return p;
    }
    static bool Called(const std::string& call)
    {
        // Compares whole entries, so a call logged with arguments matches only when they are
        // spelled out too.
        for (const std::string& c : race_seam_calls())
            if (c == call)
                return true;
        return false;
    }

    // Starts above zero, so a timer started at the first crossing differs from one whose start
    // tick is still 0.
    plat::ManualClock m_clock{5000};
};

TEST_F(TrackTriggers, TheStartLineStartsTheLapChaseAndTrackClocksOnlyOnce)
{
    const int p = Player();
    m_clock.advance_ms(700);
    Cross(p, 127, 0);
    // 5000 + 700 = 5700. The second crossing, at 14700, must leave all three timers at this value.
    const int first = static_cast<int>(m_clock.now_ms());
    m_clock.advance_ms(9000);
    Cross(p, 127, 0);
    for (const int t : {0, 3, 18})
        EXPECT_EQ(RaceTimers[t].start_tick, first) << "timer " << t;
    // A lap restarts the lap clock only; the track and chase clocks run on from the start.
    Lap(p, 500);
    // The lap ends 9000 + 500 ms after the start, at 15200, and the lap clock starts again from
    // there.
    EXPECT_EQ(RaceTimers[0].start_tick, first + 9500);
    EXPECT_EQ(RaceTimers[3].start_tick, first);
    EXPECT_EQ(RaceTimers[18].start_tick, first);
    EXPECT_EQ(clock_get_timer(3), 9500);
}

TEST_F(TrackTriggers, TheFinishCountsOnlyWhenArmedAndABackwardCrossingDisarmsIt)
{
    const int p = Player();
    Cross(p, 127, 0); // the start: the finish is not armed yet
    m_clock.advance_ms(1000);
    // Crossing the line again without passing the halfway chunk counts no lap.
    Cross(p, 127, 0);
    EXPECT_EQ(g_PlayerLapCount, 0);
    Cross(p, 63, 64);
    // The finish was armed by the crossing just before, so this shows that going backwards takes
    // the arming away. The next forward crossing then counts nothing, and the player has to pass
    // halfway again.
    Cross(p, 0, 127); // backwards over the line
    EXPECT_EQ(g_LapState.finish_armed, 0);
    EXPECT_NE(Log().find("car is trying to finish illegal\n"), std::string::npos);
    Cross(p, 127, 0);
    EXPECT_EQ(g_PlayerLapCount, 0);
    Lap(p, 1000);
    EXPECT_EQ(g_PlayerLapCount, 1);
    // 1000 ms before the refused crossing plus the 1000 ms of the lap: crossings that do not count
    // leave the lap clock running from the start.
    EXPECT_EQ(g_RaceResult.lap_times, (std::vector<int>{2000}));
    // Outside the states that race, an armed finish counts nothing.
    for (const int state : {GS_START, GS_PLAYER_FINISHED, GS_STOP, GS_GAME_OVER}) {
        g_GameState = state;
        // This passes halfway first, so the finish is armed and the state alone keeps the lap from
        // counting.
        Lap(p, 1000);
        EXPECT_EQ(g_PlayerLapCount, 1) << "state " << state;
    }
    // One lap counts in each of these two states, which takes the count from 1 to 3.
    for (const int state : {7, static_cast<int>(GS_REFUSED)}) {
        g_GameState = state;
        Lap(p, 1000);
    }
    EXPECT_EQ(g_PlayerLapCount, 3);
}

TEST_F(TrackTriggers, ThreeLapsRecordTheirTimesAndTextsThenTheRaceIsFinished)
{
    struct Case {
        const char* what;
        int lap_record;
        int laps[3];
        // Nothing clears the pending text between laps here, so a value can be left from the lap
        // before. In the second case 19500 does not beat 19000, yet 4 still stands.
        int texts[3]; // the pending overlay text after each lap
        int lap_record_after;
    };
    const Case cases[] = {
        {"no record yet", gameini::kNoRecordTime, {20000, 21000, 22000}, {4, 40, 40}, 20000},
        {"the second lap a record", gameini::kNoRecordTime, {20000, 19000, 19500}, {4, 4, 4}, 19000},
        {"the stage's record stands", 15000, {20000, 21000, 22000}, {-1, 40, 40}, 15000},
        {"the last lap a record", 15000, {20000, 21000, 14000}, {-1, 40, 4}, 14000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The framework runs SetUp once per test, not once per row, so each case rebuilds the race
        // by hand to lose the laps, records and finished state of the row before.
        TearDown();
        SetUp();
        // Has to follow SetUp, which replaces the whole race result.
        g_RaceResult.lap_record = c.lap_record;
        g_RaceResult.race_record = 70000;
        const int p = Player();
        // Hidden beforehand, so the check after the finish shows that finishing makes the car
        // drawn again.
        main_objects[p].m_drawn = 0;
        Cross(p, 127, 0);
        for (int lap = 0; lap < 3; ++lap) {
            // Checked before every lap, so a race that ended one lap early fails here.
            EXPECT_EQ(g_GameState, GS_RACING);
            Lap(p, c.laps[lap]);
            EXPECT_EQ(g_PlayerLapCount, lap + 1);
            EXPECT_EQ(g_PendingOverlayText, c.texts[lap]) << "lap " << lap + 1;
        }
        EXPECT_EQ(g_RaceResult.lap_times, (std::vector<int>{c.laps[0], c.laps[1], c.laps[2]}));
        EXPECT_EQ(g_RaceResult.lap_record, c.lap_record_after);
        const int total = c.laps[0] + c.laps[1] + c.laps[2];
        EXPECT_EQ(g_RaceResult.track_time, total);
        // The totals are 63000, 58500, 63000 and 55000, all under 70000, so the race record is
        // replaced in every case, even where the lap record stands.
        EXPECT_EQ(g_RaceResult.race_record, std::min(total, 70000));
        EXPECT_EQ(g_GameState, GS_PLAYER_FINISHED);
        EXPECT_EQ(g_PlayerFinished, 1);
        EXPECT_EQ(main_objects[p].m_drawn, 1);
        EXPECT_TRUE(Called("finish camera"));
        EXPECT_NE(Log().find("car is finished\n"), std::string::npos);
        // The finished race counts no more laps.
        Lap(p, 5000);
        // The state is now GS_PLAYER_FINISHED, in which an armed crossing adds no lap time.
        EXPECT_EQ(g_RaceResult.lap_times.size(), 3u);
    }
}

TEST_F(TrackTriggers, OneLapFinishesAtTheFirstLegalCrossing)
{
    // Replaces the three laps from SetUp. The crossing that starts the race is not a lap, so the
    // finish comes at the second one.
    g_RaceInfo.nr_laps = 1;
    const int p = Player();
    Cross(p, 127, 0);
    Lap(p, 30000);
    EXPECT_EQ(g_PlayerLapCount, 1);
    EXPECT_EQ(g_GameState, GS_PLAYER_FINISHED);
    EXPECT_EQ(g_PlayerFinished, 1);
}

TEST_F(TrackTriggers, SuddenDeathPutsOutAPlayerBehindTheLapsPlaces)
{
    struct Case {
        int position; // 0-based, after lap 1 of 3 with 4 opponents
        bool out;
        int position_after;
    };
    // Four opponents and the player hold places 0 to 4. After lap 1 place 4, the last, is out,
    // while place 3 just stays in.
    const Case cases[] = {{4, true, 4}, {3, false, 3}, {0, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        TearDown();
        SetUp();
        g_RaceInfo.race_mode = gameini::QR_SUDDENDEATH;
        ASSERT_EQ(get_nr_opponents(), 4);
        const int p = Player();
        // Set by hand after SetUp, because no opponents are driven here to produce a place.
        player_info.race_position = c.position; // the race positions' place
        Cross(p, 127, 0);
        Lap(p, 20000);
        EXPECT_EQ(g_GameState, c.out ? GS_PLAYER_FINISHED : GS_RACING);
        EXPECT_EQ(g_PlayerFinished, c.out ? 1 : 0);
        EXPECT_EQ(g_RaceResult.position, c.position_after);
    }
    // Outside sudden death the same place races on.
    TearDown();
    SetUp();
    // SetUp leaves the mode at QR_TRACK, so the place that was put out above now has no effect.
    const int p = Player();
    player_info.race_position = 4;
    Cross(p, 127, 0);
    Lap(p, 20000);
    EXPECT_EQ(g_GameState, GS_RACING);
}

TEST_F(TrackTriggers, AForwardCrossingIsAStepOfUpToHalfTheRoad)
{
    struct Case {
        int from, to;
        bool forward;
    };
    // The expected values follow (to - from + 128) % 128, which is forward from 1 to 64. 127 to 0
    // gives 1 and 120 to 3 gives 11; 0 to 64 is the last forward step, 0 to 65 is already
    // backward, and staying on a chunk gives 0.
    const Case cases[] = {{5, 6, true},  {6, 5, false}, {127, 0, true}, {0, 127, false}, {5, 8, true},   {8, 5, false},
                          {5, 5, false}, {0, 64, true}, {0, 65, false}, {120, 3, true},  {3, 120, false}};
    const int p = Player();
    for (const Case& c : cases) {
        main_objects[p].m_prev_chunk = c.from;
        main_objects[p].m_chunk = c.to;
        EXPECT_EQ(crossed_forward(p), c.forward) << c.from << " -> " << c.to;
    }
}

// The stage with its start, finish and arming triggers moved by `shift` chunks.
void MoveLine(int shift)
{
    // Clears the first two trigger slots on every chunk, whatever they held, and leaves the other
    // slots alone.
    for (int c = 0; c < g_road.chunk_count(); ++c)
        g_road.chunk(c).m_triggers[0] = g_road.chunk(c).m_triggers[1] = 0;
    g_road.chunk(shift).m_triggers[0] = 13;
    g_road.chunk(shift).m_triggers[1] = 14;
    // Half a loop past the line, as on the unshifted stage. The index does not wrap, so `shift`
    // must stay below 64.
    g_road.chunk(64 + shift).m_triggers[0] = 15;
}

TEST_F(TrackTriggers, AFinishOnChunkZeroFinishesLikeOneOnChunkFive)
{
    struct Result {
        std::vector<int> laps;
        int frames = 0;
    };
    // Drives a full race with the line moved by `shift` and returns the lap times and the number
    // of frames. It rebuilds the fixture first, so the second drive inherits nothing from the
    // first.
    const auto drive = [&](int shift) {
        TearDown();
        SetUp();
        MoveLine(shift);
        find_start_chunk();
        // The player starts one chunk before the line: 127 for a shift of 0, and (5 + 127) % 128 =
        // 4 for a shift of 5.
        EXPECT_EQ(g_RaceInfo.start_chunk, (shift + 127) % 128);
        InstallScript("drive\n");
        g_DrivingEnabled = 1;
        const int p = add_stand_in_player(g_RaceInfo.start_chunk);
        Result r;
        // The script's clock takes over; each pass moves it by 20 ms.
        for (; r.frames < 10000 && g_GameState == GS_RACING; ++r.frames) {
            // The pump comes first, so the clock has moved on before the player does and a
            // crossing is timed at the end of its frame.
            plat::run_script_main_loop_pump();
            stand_in_player_handler(p);
        }
        r.laps = g_RaceResult.lap_times;
        return r;
    };
    const Result zero = drive(0);
    const Result five = drive(5);
    ASSERT_EQ(zero.laps.size(), 3u);
    ASSERT_EQ(five.laps.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        // One frame of 20 ms is allowed, since a crossing is noticed only at a frame's end.
        EXPECT_NEAR(zero.laps[i], five.laps[i], 20) << "lap " << i + 1;
        // Length over speed in milliseconds: the loop is about 15360 units long, or 120 for each
        // of its 128 chunks.
        EXPECT_NEAR(zero.laps[i], 15360000 / static_cast<int>(kStandInSpeed), 400) << "lap " << i + 1;
    }
    EXPECT_NEAR(zero.frames, five.frames, 1);
}

TEST_F(TrackTriggers, TheFindersReadTheStagesStartAndFinishChunks)
{
    // The start finder gives the chunk before the one with the start trigger, wrapping from 0 to
    // 127, while the finish finder gives the trigger's own chunk.
    EXPECT_EQ(trigger_find_start_position(), 127);
    EXPECT_EQ(trigger_find_finish_position(), 0);
    MoveLine(5);
    EXPECT_EQ(trigger_find_start_position(), 4);
    EXPECT_EQ(trigger_find_finish_position(), 5);
    // A start chunk of the set-up other than 0 stands.
    g_RaceInfo.start_chunk = 30;
    find_start_chunk();
    EXPECT_EQ(g_RaceInfo.start_chunk, 30);
    // 0 counts as no choice, so the search runs and finds chunk 4, the one before the moved line.
    g_RaceInfo.start_chunk = 0;
    find_start_chunk();
    EXPECT_EQ(g_RaceInfo.start_chunk, 4);
}

using TrackTriggersDeathTest = TrackTriggers;

TEST_F(TrackTriggersDeathTest, AStageWithoutStartOrFinishTriggerIsFatal)
{
    g_road.chunk(0).m_triggers[0] = 0;
    // The call runs in a child process, so its exit leaves this test going with the stage as
    // edited. The message is a regular expression, which is why its parentheses are escaped.
    EXPECT_EXIT(find_start_chunk(), ::testing::ExitedWithCode(1),
                "\\(trigger_find_start_position\\) unable to find start trigger in map");
    g_road.chunk(0).m_triggers[1] = 0;
    EXPECT_EXIT(trigger_find_finish_position(), ::testing::ExitedWithCode(1),
                "\\(trigger_find_start_position\\) unable to find finish trigger in map");
}

TEST_F(TrackTriggers, ZoneHandlersActForTheirCars)
{
    const int p = Player();
    const int other = Cube(Waypoint(10));
    // Numbers without a handler.
    for (const int t : {0, 1, 2, 10, 11, 12, 18, 30, 47, 62, 68, 79})
        EXPECT_EQ(get_trigger_handler(t), nullptr) << t;
    EXPECT_NE(get_trigger_handler(3), nullptr);
    EXPECT_EQ(g_SpeedLimit, 70);
    // The limit is 70 to begin with, so 50 comes first; otherwise trigger 5 could do nothing and
    // still pass.
    const std::pair<int, int> limits[] = {{4, 50}, {5, 70}, {6, 100}, {8, 120}};
    for (const auto& [trigger, limit] : limits) {
        // Fired for a car that is not the player: the speed limit changes for either car, unlike
        // the flag of trigger 9 below.
        get_trigger_handler(trigger)(other);
        EXPECT_EQ(g_SpeedLimit, limit) << trigger;
    }
    get_trigger_handler(9)(other);
    EXPECT_EQ(g_PlayerTriggerFlag, 0);
    get_trigger_handler(9)(p);
    EXPECT_EQ(g_PlayerTriggerFlag, 1);

    // Trigger 7 adds game action 9, then marks it done, which ends it at the next pass.
    get_trigger_handler(7)(other);
    EXPECT_EQ(g_TriggerActionActive, 1);
    get_trigger_handler(7)(other);
    EXPECT_EQ(g_TriggerActionDone, 1);
    handle_game_actions();
    EXPECT_EQ(g_TriggerActionActive, 0);
    // With the action ended, the next firing adds it anew instead of marking it done.
    get_trigger_handler(7)(other);
    EXPECT_EQ(g_TriggerActionActive, 1);

    // All seven run for the other car first, then for the player. The particle entries of 69 and
    // 70 appear only in the second half, so those two ignore other cars. The arrow message number
    // is the trigger minus 58, so 61 gives 3.
    for (const int car : {other, p})
        for (const int t : {48, 57, 58, 61, 69, 70, 71})
            get_trigger_handler(t)(car);
    const std::string o = std::to_string(other), pl = std::to_string(p);
    EXPECT_EQ(trigger_seam_calls(),
              (std::vector<std::string>{"cop radio location 48", "cop radio location 57", "arrow message 0",
                                        "arrow message 3", "bridge " + o, "cop radio location 48",
                                        "cop radio location 57", "arrow message 0", "arrow message 3", "particles on",
                                        "particles off", "bridge " + pl}));
}

TEST_F(TrackTriggers, ReverbZonesSetTheRoomTypeForThePlayerWithThreeDimensionalSound)
{
    const int p = Player();
    const int other = Cube(Waypoint(10));
    // Indexed by trigger minus 72: trigger 72 sets room type 0 and trigger 78 sets 7.
    const int rooms[] = {0, 8, 10, 9, 5, 4, 7};
    for (int t = 72; t <= 78; ++t) {
        get_trigger_handler(t)(other);
        get_trigger_handler(t)(p); // sound without 3D
    }
    // 3D sound is still off, so neither car has set a room type.
    EXPECT_TRUE(trigger_seam_calls().empty());
    trigger_seam_values().sound_3d = true;
    std::vector<std::string> want;
    for (int t = 72; t <= 78; ++t) {
        get_trigger_handler(t)(other);
        get_trigger_handler(t)(p);
        // One entry per trigger although both cars fire it: an entry from the other car would make
        // the list too long.
        want.push_back("room type " + std::to_string(rooms[t - 72]));
    }
    EXPECT_EQ(trigger_seam_calls(), want);
}

} // namespace
