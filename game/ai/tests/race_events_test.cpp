// The race-level services of the agents: laps and speed limits from the road, race
// positions, cops brought into play and taken out.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "game/ai/race_events.hpp"
#include "game/cars/stand_ins.hpp"
#include "game/race/game_state.hpp"
#include "game/race/player_info.hpp"
#include "road_fixture.hpp"
#include "testsupport/testsupport.hpp"

namespace {

using aitest::AiRoad;
using ::testing::HasSubstr;

class RoadEventTest : public AiRoad {
protected:
    // A circuit of 8 chunks, the line (14) on chunk 0, racer 0 on car 0.
    void Circuit(int opponents = 3)
    {
        Build(8, 2, opponents);
        g_RaceInfo.stages.assign(1, StageRecord{});
        g_RaceInfo.stages[0].circuit = 1;
        g_RaceInfo.nr_laps = 3;
        g_road.chunk(0).m_triggers[1] = TRIGGER_LAP_LINE;
        m_racer = &Link(0, 0);
        m_racer->CreateFSM(RACING);
    }
    // The car moves from chunk `from` to chunk `to` and the road events of that frame run.
    void Cross(int from, int to)
    {
        main_objects[0].m_chunk = from;
        track_agent_chunk(0);
        main_objects[0].m_chunk = to;
        track_agent_chunk(0);
        handle_racer_road_events(0);
    }
    CAIObject* m_racer = nullptr;
};

TEST_F(RoadEventTest, TheLineCountsALapOnlyForwardsAfterTheArmingPoint)
{
    struct Case {
        bool armed;
        int from, to, laps;
        const char* what;
    } cases[] = {
        {true, 7, 0, 1, "from the last chunk onto chunk 0 after the arming point"},
        {false, 7, 0, 0, "without the arming point"},
        {true, 1, 0, 0, "backwards"},
    };
    for (const Case& c : cases) {
        Circuit();
        if (c.armed)
            handle_road_event(0, TRIGGER_LAP_ARMING);
        Cross(c.from, c.to);
        EXPECT_EQ(m_racer->m_Laps, c.laps) << c.what;
        EXPECT_EQ(m_racer->m_PathState.lapTrigger, TRIGGER_LAP_LINE) << c.what;
        handle_racer_road_events(0);
        EXPECT_EQ(m_racer->m_Laps, c.laps) << "standing on the line counts once: " << c.what;
        TearDown();
    }
    // The third lap finishes the racer.
    Circuit();
    for (int lap = 0; lap < 3; ++lap) {
        handle_road_event(0, TRIGGER_LAP_ARMING);
        Cross(7, 0);
    }
    EXPECT_EQ(m_racer->m_Laps, 3);
    EXPECT_TRUE(ai_seam_racer_finished(0));
    EXPECT_EQ(m_racer->GetFSM()->GetCurrentState(), FINISHED);
}

TEST_F(RoadEventTest, LastPlaceIsTakenOutAfterItsLapInRaceMode3)
{
    Circuit(5);
    g_RaceInfo.race_mode = 3;
    ai_seam_set_racer_position(0, 5);
    handle_road_event(0, TRIGGER_LAP_ARMING);
    Cross(7, 0);
    EXPECT_EQ(m_racer->m_Laps, 1);
    EXPECT_TRUE(ai_seam_racer_finished(0)) << "5 > 5 - 1";

    TearDown();
    Circuit(5);
    g_RaceInfo.race_mode = 3;
    ai_seam_set_racer_position(0, 4);
    handle_road_event(0, TRIGGER_LAP_ARMING);
    Cross(7, 0);
    EXPECT_FALSE(ai_seam_racer_finished(0)) << "4 is not above 5 - 1";
}

TEST_F(RoadEventTest, SpeedLimitsFromIntelIni)
{
    Circuit();
    std::filesystem::copy_file(testsupport::product_dir() / "Game" / "Ini" / "INTEL.INI", "Ini/INTEL.INI",
                               std::filesystem::copy_options::overwrite_existing);
    load_ai_settings();
    struct Case {
        int trigger;
        float kmh;
    } cases[] = {{4, 60}, {5, 80}, {6, 120}, {8, 250}};
    for (const Case& c : cases) {
        handle_road_event(0, c.trigger);
        EXPECT_FLOAT_EQ(m_racer->m_PathState.speedLimit, c.kmh * 0.2777778f) << c.trigger;
    }
    handle_road_event(0, 7);
    EXPECT_FLOAT_EQ(m_racer->m_PathState.speedLimit, 250 * 0.2777778f) << "other triggers change nothing";
}

TEST_F(RoadEventTest, BacktrackWithoutSpeedTriggersGivesNoLimitAndTheSidesLane)
{
    Circuit();
    for (const auto& [side, lane] : {std::pair{1, 19}, std::pair{0, 41}}) {
        main_objects[0].m_chunk = 4;
        main_objects[0].m_side = side;
        int speed = -1, lane_trigger = -1;
        backtrack_speed_trigger(0, &speed, &lane_trigger);
        EXPECT_EQ(speed, 8) << side;
        EXPECT_EQ(lane_trigger, lane) << side;
    }
    // The first speed trigger against the driving direction: the right side looks back.
    g_road.chunk(1).m_triggers[0] = 5;
    g_road.chunk(3).m_triggers[1] = 6;
    g_road.chunk(6).m_triggers[0] = 4;
    main_objects[0].m_side = 1;
    int speed = 0, lane = 0;
    backtrack_speed_trigger(0, &speed, &lane);
    EXPECT_EQ(speed, 6);
    main_objects[0].m_side = 0;
    backtrack_speed_trigger(0, &speed, &lane);
    EXPECT_EQ(speed, 4);
}

class PositionTest : public AiRoad {
protected:
    void SetUp() override
    {
        AiRoad::SetUp();
        Build(8, 2, 3);
        for (int r = 0; r < 3; ++r)
            Link(r, r + 1);
        player_info.object = 0;
        g_PlayerFinished = 0;
    }
    CAIObject& Racer(int r) { return *CAIManager::Instance().GetObject(r); }
};

TEST_F(PositionTest, EqualDistancesAreOrderedByWhichCarIsBehind)
{
    Place(0, 3, 0, 0, 10); // the player
    Place(1, 3, 1, 0, 50); // racer 0: level on distance, ahead on the road
    Place(2, 2, 0, 0, 10); // racer 1
    Place(3, 5, 0, 0, 10); // racer 2
    player_info.chunk_progress = 3;
    Racer(0).m_Distance = 3;
    Racer(1).m_Distance = 2;
    Racer(2).m_Distance = 5;
    update_race_positions();
    EXPECT_EQ(player_info.race_position, 2) << "racer 2 and racer 0 ahead";
    EXPECT_EQ(ai_seam_racer_position(2), 0);
    EXPECT_EQ(ai_seam_racer_position(0), 1);
    EXPECT_EQ(ai_seam_racer_position(1), 3);
    EXPECT_EQ(get_racer_behind_player(), 2) << "racer 1's car";

    // Finished racers keep their place, ahead of the cars still racing however far back
    // their distance falls.
    ai_seam_set_racer_finished(2, 3);
    Racer(2).m_Distance = -10;
    update_race_positions();
    EXPECT_EQ(ai_seam_racer_position(2), 0);
    EXPECT_EQ(ai_seam_racer_position(0), 1);
    EXPECT_EQ(player_info.race_position, 2);
}

// Cars level on distance on a bend, each judged from its own chunk's direction, can each
// see the other behind; the places must still be a permutation, with the car further along
// the bend ahead. Chunk 2 turns to the right, so a car at its end lies beside one in chunk 3.
TEST_F(PositionTest, CarsLevelOnDistanceOnABendNeverShareAPlace)
{
    struct Spot {
        int chunk;
        float lane, ahead;
        int distance;
    };
    struct Case {
        const char* name;
        Spot player, racers[3];
        int expected[4]; // player, racers 0..2; -1: either of the places the others leave
    };
    const Case cases[] = {
        {"two racers side by side, each sees the other behind",
         {1, 0, 10, 1},
         {{3, 0, 10, 3}, {2, 1, 105, 3}, {5, 0, 10, 5}},
         {3, 1, 2, 0}},
        {"exactly level along the bend", {1, 0, 10, 1}, {{3, 0, 10, 3}, {2, 1, 110, 3}, {5, 0, 10, 5}}, {3, -1, -1, 0}},
        {"three racers and the player level on distance",
         {3, 1, 0, 3},
         {{3, 0, 10, 3}, {2, 1, 105, 3}, {2, 0, 100, 3}},
         {-1, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_road.chunk(2).m_direction = {0.8f, 0, 0.6f};
        Place(0, c.player.chunk, c.player.lane, 0, c.player.ahead);
        player_info.chunk_progress = c.player.distance;
        for (int r = 0; r < 3; ++r) {
            const Spot& s = c.racers[r];
            Place(r + 1, s.chunk, s.lane, 0, s.ahead);
            Racer(r).m_Distance = s.distance;
        }
        update_race_positions();
        const int got[4] = {player_info.race_position, ai_seam_racer_position(0), ai_seam_racer_position(1),
                            ai_seam_racer_position(2)};
        EXPECT_THAT(got, testing::UnorderedElementsAre(0, 1, 2, 3));
        for (int i = 0; i < 4; ++i) {
            if (c.expected[i] >= 0) {
                EXPECT_EQ(got[i], c.expected[i]) << "car " << i;
            }
        }
    }
}

// The cars that crossed the line hold the first places in the order they crossed it, ahead
// of every car still racing, frame after frame, and no two cars ever show the same place. A
// case is a run of frames: each sets how far every car has come (its chunk on the road),
// lets the cars named cross the line and counts the places.
TEST_F(PositionTest, CarsPastTheLineKeepTheOrderTheyCrossedItInAndNeverShareAPlace)
{
    struct Frame {
        int distance[4];      // the player, racers 0..2
        const char* crossing; // "p" the player, "0".."2" a racer
    };
    struct Case {
        const char* name;
        std::vector<Frame> frames;
        int expected[4]; // the places at the end: the player, racers 0..2
    };
    const Case cases[] = {
        {"the player passes the winner rolling on past the line, then crosses second",
         {{{4, 5, 3, 2}, ""}, {{5, 6, 3, 2}, "0"}, {{7, 6, 4, 2}, ""}, {{7, 6, 4, 2}, "p"}},
         {1, 0, 2, 3}},
        {"a racer passes the winner past the line, the player behind both",
         {{{2, 5, 4, 1}, ""}, {{2, 6, 5, 1}, "0"}, {{3, 6, 7, 1}, ""}},
         {2, 0, 1, 3}},
        {"a racer passes the player standing past the line after his win",
         {{{5, 4, 3, 2}, ""}, {{6, 4, 3, 2}, "p"}, {{6, 7, 3, 2}, ""}, {{6, 7, 3, 2}, "0"}},
         {0, 1, 2, 3}},
        {"two racers cross in one frame: the one further along first",
         {{{2, 5, 6, 1}, ""}, {{2, 6, 7, 1}, "01"}, {{2, 7, 6, 1}, ""}},
         {2, 1, 0, 3}},
        {"the player and a racer cross in one frame, the player further along",
         {{{6, 5, 3, 2}, ""}, {{7, 6, 3, 2}, "p0"}, {{7, 7, 4, 2}, ""}},
         {0, 1, 2, 3}},
        {"a racer crosses while the one ahead of it on the road has not yet",
         {{{1, 5, 4, 2}, ""}, {{1, 5, 5, 2}, "1"}, {{1, 6, 5, 2}, ""}, {{1, 6, 5, 2}, "0"}},
         {3, 1, 0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_ai_seam_recording(true); // no racer finished
        g_PlayerFinished = 0;
        int frame = 0;
        for (const Frame& f : c.frames) {
            SCOPED_TRACE("frame " + std::to_string(frame++));
            Place(0, f.distance[0], 0);
            player_info.chunk_progress = f.distance[0];
            for (int r = 0; r < 3; ++r) {
                Place(r + 1, f.distance[r + 1], 1);
                Racer(r).m_Distance = f.distance[r + 1];
            }
            for (const char* k = f.crossing; *k != '\0'; ++k) {
                if (*k == 'p')
                    g_PlayerFinished = 1;
                else
                    ai_seam_set_racer_finished(*k - '0', *k - '0' + 1);
            }
            update_race_positions();
            const int got[4] = {player_info.race_position, ai_seam_racer_position(0), ai_seam_racer_position(1),
                                ai_seam_racer_position(2)};
            EXPECT_THAT(got, testing::UnorderedElementsAre(0, 1, 2, 3));
        }
        EXPECT_THAT((std::array<int, 4>{player_info.race_position, ai_seam_racer_position(0), ai_seam_racer_position(1),
                                        ai_seam_racer_position(2)}),
                    testing::ElementsAreArray(c.expected));
    }
}

TEST_F(PositionTest, OpponentsDisabledLeaveThePlayerFirst)
{
    new_case(); // a fresh folder whose GAME.INI has the opponents off
    write_ini("GAME.INI", gametest::ini({"[Options]", "opponents=0", "NrOpponents=3"}));
    config_files().Register("GAME.INI", kGameSettings);
    player_info.race_position = 4;
    ai_seam_set_racer_position(1, 7);
    update_race_positions();
    EXPECT_EQ(player_info.race_position, 0);
    EXPECT_EQ(ai_seam_racer_position(1), 7);
}

class CopTest : public AiRoad {
protected:
    void SetUp() override
    {
        AiRoad::SetUp();
        Build(8, 2, 3);
        g_RaceInfo.stages.assign(1, StageRecord{});
        g_RaceInfo.stages[0].circuit = 1;
        g_AIDifficulty.cops_per_player = 2;
        g_AIDifficulty.cops_per_racer = 1;
        player_info.object = 0;
        player_info.cop_timer = 1.0f;
        // Cop cars 4-7 belong to local cops 8-11, each in its machine.
        for (int c = 0; c < 4; ++c) {
            CAIObject& cop = *CAIManager::Instance().GetObject(8 + c);
            cop.m_OwnObject = 4 + c;
            cop.CreateFSM(RACING);
        }
        reset_player_seams_for_tests();
        // The tactic sets are not read here: the empty set's assertion is let pass.
        m_Handler = GetAssertHandler();
        SetAssertHandler([](const char*, const char*, int, const std::string&) {});
    }
    void TearDown() override
    {
        SetAssertHandler(m_Handler);
        AiRoad::TearDown();
    }
    AssertHandler m_Handler = nullptr;
    CAIObject& Cop(int entry) { return *CAIManager::Instance().GetObject(entry); }
};

TEST_F(CopTest, AFreshChanceActivatesAtOnceUpToThePlayersLimit)
{
    EXPECT_EQ(activate_cop(4, 0), 1) << "a cop timer of 1: the first try";
    EXPECT_EQ(Cop(8).GetObjectIndex(), 4);
    EXPECT_EQ(Cop(8).m_TargetObject, 0);
    EXPECT_EQ(Cop(8).GetFSM()->GetCurrentState(), COP_WAIT);
    EXPECT_EQ(Cop(8).m_StateTimer, -3.0f);
    EXPECT_EQ(main_objects[4].m_flags & 3, 3);
    EXPECT_EQ(player_info.cop_timer, 1.0f);
    EXPECT_THAT(player_seam_calls(), ::testing::Contains(HasSubstr("radio event 1")));
    EXPECT_EQ(activate_cop(4, 0), 0) << "already linked";

    EXPECT_EQ(activate_cop(5, 0), 1);
    EXPECT_EQ(activate_cop(6, 0), 0) << "two cops chase the player already";
    Cop(9).ChangeState(ACT_LIKE_TRAFFIC);
    EXPECT_EQ(activate_cop(6, 0), 1) << "a cop acting like traffic does not count";

    player_info.cop_timer = 0.5f;
    Cop(8).ChangeState(ACT_LIKE_TRAFFIC);
    EXPECT_EQ(activate_cop(7, 0), 0) << "a chance below 1 never activates";
}

TEST_F(CopTest, ARacerTargetGetsNoRadioEventAndItsOwnLimit)
{
    CAIObject& racer = Link(0, 1);
    racer.m_CopChanceTime = 1.0f;
    reset_player_seams_for_tests();
    EXPECT_EQ(activate_cop(4, 1), 1);
    EXPECT_EQ(std::count_if(player_seam_calls().begin(), player_seam_calls().end(),
                            [](const std::string& c) { return c.find("radio event") != std::string::npos; }),
              0);
    EXPECT_EQ(activate_cop(5, 1), 0) << "one cop per racer";
}

TEST_F(CopTest, ReleaseUnlinksACopAndARacerEntryIsFatal)
{
    ASSERT_EQ(activate_cop(4, 0), 1);
    release_cop(8);
    EXPECT_EQ(Cop(8).GetObjectIndex(), -1);
    EXPECT_EQ(main_objects[4].m_ai_index, -1);
    EXPECT_EQ(Cop(8).GetFSM()->GetCurrentState(), NO_STATE);
    EXPECT_THAT(ai_seam_log(), ::testing::Contains("active cop out 4"));
    EXPECT_EXIT(release_cop(3), ::testing::ExitedWithCode(1), HasSubstr("Illegal cop, this is a racer"));
}

} // namespace
