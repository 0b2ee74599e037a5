// A race with three computer racers on the generated stage: the racers' cars made by the
// race's car set-up run the racers' car handler, whose agents drive their laps with the
// full car dynamics while the scripted driver takes the player's car round; the race
// positions, the finish and the racers' times.
#include <gtest/gtest.h>

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "car_stage_fixture.hpp"
#include "engine/object_loop.hpp"
#include "engine/rceng.hpp"
#include "engine/timer.hpp"
#include "game/ai/agents.hpp"
#include "game/ai/ai_common.hpp"
#include "game/ai/ai_manager.hpp"
#include "game/ai/ai_object.hpp"
#include "game/ai/ai_seams.hpp"
#include "game/ai/bonus_set.hpp"
#include "game/ai/car_control.hpp"
#include "game/ai/car_view.hpp"
#include "game/ai/cop_agents.hpp"
#include "game/ai/cop_tactics.hpp"
#include "game/ai/fsm.hpp"
#include "game/ai/goals.hpp"
#include "game/ai/race_events.hpp"
#include "game/ai/racer_agents.hpp"
#include "game/ai/supercop.hpp"
#include "game/ai/traffic.hpp"
#include "game/ai/waypoints.hpp"
#include "game/cars/ai_link.hpp"
#include "game/cars/anim_main.hpp"
#include "game/cars/car_dynamics.hpp"
#include "game/cars/car_objects.hpp"
#include "game/cars/connected_parts.hpp"
#include "game/cars/cops.hpp"
#include "game/cars/racers.hpp"
#include "game/cars/reposition.hpp"
#include "game/cars/scripted_driver.hpp"
#include "game/cars/stand_in_sound.hpp"
#include "game/cars/stand_ins.hpp"
#include "game/race/config_files.hpp"
#include "game/race/game_state.hpp"
#include "game/race/paths.hpp"
#include "game/race/race_timers.hpp"
#include "game/race/racer_freeze.hpp"
#include "game/race/racer_info.hpp"
#include "physics/kit_ops.hpp"
#include "physics/objects.hpp"
#include "physics/units.hpp"
#include "physics_kit/kit.hpp"
#include "plat/clock.hpp"
#include "plat/rand.hpp"
#include "plat/window.hpp"
#include "shared/singleton.hpp"
#include "traffic_cars.hpp"

namespace {

constexpr int kRacers = 3;
constexpr int kFrameMs = 50;
constexpr int kStartChunk = 4;
constexpr float kFrameS = kFrameMs / 1000.0f;
// A car that moves further than this in a frame was put back on the road.
constexpr float kPlacementJump = 35.0f;
// How far from the road's centre line a knocked-off racer lands.
constexpr float kLandOut = 150.0f;

void scripted_player(int index)
{
    scripted_drive(index, 100.0f, 0, main_objects[index].m_side, player_info.controls);
}

void standing_player(int index)
{
    scripted_drive(index, 0.0f, 0, main_objects[index].m_side, player_info.controls);
}

void put_on_lane(int car, int chunk, int lane, float along, float speed, float aside = 0.0f, float turn = 0.0f);

class RacerRace : public gametest::CarStage {
protected:
    void SetUp() override
    {
        CarStage::SetUp();
        plat::set_clock(&m_clock);
        plat::crt_srand(1);
        reset_racer_info_for_tests();
        reset_race_timers_for_tests();
        reset_racer_agents_for_tests();
        reset_reposition_for_tests();
        reset_car_control_for_tests();
        reset_physics_average_for_tests();
        reset_racers_for_tests();
        CAIGoal::ResetTick();
        reset_player_for_tests();
        player_info.car_type = 0;
        free_connected_object_manager();
        set_ai_seam_recording(true);
        g_timer.m_frame_time = kFrameMs / 1000.0f;
        set_ai_frame_time_for_tests(kFrameMs / 1000.0f);
        // The generated GAME.INI: three opponents in cars 1, 2 and 3.
        load_racer_info();
        ASSERT_EQ(g_RacerInfo.size(), static_cast<std::size_t>(kRacers));
        const std::string file = config_files().GetFileName(kCarConfigurations);
        for (int car = 1; car <= 3; ++car) {
            g_VehicleDataList.LoadVehicle(file, "cars", car);
            const CVehicleData& v = g_VehicleDataList.GetVehicle(g_VehicleDataList.Count() - 1);
            car_seam_values().animations.push_back({v.m_AnimationName, LoadSection(v.m_AnimationName)});
            LoadRecord(v.m_DynamicsType);
        }
        car_damage_manager().ReadSettings();
        g_RaceInfo.stages.assign(1, StageRecord{});
        g_RaceInfo.stages[0].circuit = 1;
        g_RaceInfo.etappe = 0;
        g_RaceInfo.nr_laps = 3;
        g_RaceInfo.race_mode = 0;
        g_RaceInfo.start_chunk = kStartChunk;
        g_RaceInfo.direction = 0;
        g_RaceInfo.driving_flag = 0;
        g_RaceInfo.tweak_mode = 0;
        g_PlayerSetup.start_position = kRacers;
        load_ai_settings();
    }
    void TearDown() override
    {
        g_DrivingEnabled = 0;
        g_MainLoopRunning = 0;
        g_PlayerControlsEnabled = 0;
        set_player_input_handler(nullptr);
        set_ai_seam_recording(false);
        set_car_ai_link(CarAiLink());
        free_connected_object_manager();
        reset_racer_info_for_tests();
        reset_race_timers_for_tests();
        reset_racer_agents_for_tests();
        CSingletonKiller::FreeInstance();
        set_ai_frame_time_for_tests(-1.0f);
        g_timer.m_frame_time = 0.0f;
        g_RaceInfo = RaceInfo();
        plat::set_clock(nullptr);
        CarStage::TearDown();
    }

    // The race load's AI and car steps, then the start: the racers' timers run.
    void Start()
    {
        CAIBonusSet::CreateInstance();
        create_ai_manager();
        init_ai_waypoints();
        CAICarClassForces::Instance().Init();
        CAICurveData::Instance().Init();
        CAIBonusSet::Instance().Reset();
        init_player_car();
        init_racer_cars();
        ai_link_init_agents();
        set_player_input_handler(&scripted_player);
        g_GameState = GS_RACING;
        g_DrivingEnabled = 1;
        g_MainLoopRunning = 1;
        g_PlayerControlsEnabled = 1;
        start_racer_timers();
    }

    void Frame()
    {
        m_clock.advance_ms(kFrameMs);
        rceng_handle_objects(main_objects[player_info.object].m_chunk, gametest::kStageChunks);
        update_physics_objects();
    }

    int MainObjects() const override { return 64; }

    // The race three seconds in, the player's car waiting on the grid, out of the racers'
    // way (a placement back on the road finds no car on its lanes but the agents'); racer 0's
    // car.
    int RacingWithThePlayerWaiting()
    {
        Start();
        set_player_input_handler(&standing_player);
        for (int frame = 0; frame < 60; ++frame)
            Frame();
        return g_RacerInfo[0].object;
    }

    // Loads the car of the configurations named so, with its animation: its vehicle index, -1
    // (and a failure) when there is none.
    int LoadNamedVehicle(const std::string& name)
    {
        const std::string file = config_files().GetFileName(kCarConfigurations);
        std::vector<std::string> names;
        get_racer_names(names);
        const auto it = std::find(names.begin(), names.end(), name);
        if (it == names.end()) {
            ADD_FAILURE() << name << " is no car of the configurations";
            return -1;
        }
        g_VehicleDataList.LoadVehicle(file, "cars", static_cast<int>(it - names.begin()));
        const int vehicle = g_VehicleDataList.FindVehicleIndex(name);
        if (vehicle >= 0) {
            const CVehicleData& v = g_VehicleDataList.GetVehicle(vehicle);
            car_seam_values().animations.push_back({v.m_AnimationName, LoadSection(v.m_AnimationName)});
        }
        return vehicle;
    }

    // A second into the race the player's race is over, racers 1 and on have finished, and the
    // player's car is moved to lane `lane` of `chunk`, where it is held and comes to rest.
    void FinishWithThePlayersCarHeldAt(int chunk, int lane)
    {
        set_player_input_handler(&standing_player);
        for (int frame = 0; frame < 20; ++frame)
            Frame();
        g_PlayerFinished = 1;
        g_GameState = GS_PLAYER_FINISHED;
        for (int r = 1; r < kRacers; ++r)
            Agent(r).ChangeState(FINISHED);
        put_on_lane(player_info.object, chunk, lane, 0.0f, 0.0f);
        for (int frame = 0; frame < 40; ++frame)
            Frame();
    }
    static bool AtRest(int car)
    {
        const D3DVECTOR v = main_objects[car].m_physics->GetVelocity();
        return std::hypot(v.x, v.z) < 0.1f;
    }
    static CAIOpponent& Racer() { return *static_cast<CAIOpponent*>(CAIManager::Instance().GetObject(0)); }
    static CAIObject& Agent(int r) { return *CAIManager::Instance().GetObject(r); }

    plat::ManualClock m_clock;
};

struct RaceRun {
    std::vector<int> times;
    int frames = 0;
    bool positions_ok = true;
    int bad_frame = -1;
    float longest_stuck = 0;
    int placements[kRacers] = {};
};

TEST_F(RacerRace, ThreeRacersDriveTheirLapsFinishInAPermutationOfPlacesAndRepeatExactly)
{
    const auto run = [this]() {
        Start();
        RaceRun out;
        D3DVECTOR last[kRacers];
        for (int r = 0; r < kRacers; ++r)
            last[r] = main_objects[g_RacerInfo[static_cast<std::size_t>(r)].object].m_physics->GetPosition();
        const auto all_finished = [] {
            return std::all_of(g_RacerInfo.begin(), g_RacerInfo.end(), [](const racer_info& r) { return r.finished; });
        };
        for (int frame = 0; frame < 12000 && !all_finished(); ++frame) {
            Frame();
            ++out.frames;
            std::vector<int> places = {player_info.race_position};
            for (const racer_info& r : g_RacerInfo)
                places.push_back(r.position);
            std::sort(places.begin(), places.end());
            if (out.positions_ok && places != std::vector<int>{0, 1, 2, 3}) {
                out.positions_ok = false;
                out.bad_frame = frame;
            }
            for (int r = 0; r < kRacers; ++r) {
                out.longest_stuck = std::max(out.longest_stuck, Agent(r).m_StuckTime);
                const D3DVECTOR p =
                    main_objects[g_RacerInfo[static_cast<std::size_t>(r)].object].m_physics->GetPosition();
                if (std::hypot(p.x - last[r].x, p.z - last[r].z) > 35.0f)
                    ++out.placements[r];
                last[r] = p;
            }
        }
        for (int r = 0; r < kRacers; ++r) {
            SCOPED_TRACE(r);
            EXPECT_EQ(Agent(r).m_Laps, 3);
            EXPECT_EQ(g_RacerInfo[static_cast<std::size_t>(r)].finished, 1);
            EXPECT_EQ(Agent(r).GetFSM()->GetCurrentState(), FINISHED);
            EXPECT_LE(out.placements[r], 2) << "put back on the road at most twice";
            out.times.push_back(g_RacerInfo[static_cast<std::size_t>(r)].time);
        }
        EXPECT_TRUE(out.positions_ok) << "frame " << out.bad_frame;
        EXPECT_LT(out.longest_stuck, 6.0f) << "no racer really stuck";
        return out;
    };
    const RaceRun first = run();
    for (int t : first.times)
        EXPECT_GT(t, 60000) << "three laps take minutes";
    TearDown();
    SetUp();
    const RaceRun second = run();
    EXPECT_EQ(second.times, first.times) << "the same race, the same times to the millisecond";
}

// Once the player has finished, every racer stops where it is, out of its race at full
// speed, and comes to rest straight in its lane: its car along the road's way (within 15
// degrees), where a car held behind it can pull out round it through the lane beside. The
// player finishes at several points of the lap, with the racers in bends and straights, and
// at once, with the racers on the grid, which lies up a hill. Then it stays at rest to the end
// of the wait: it moves less than 30 cm in the next minute. (On its handbrake alone it crept
// back down the hill and stood pressed against the car behind it.)
TEST_F(RacerRace, AfterThePlayersFinishEachRacerComesToRestStraightInItsLaneAndStaysThere)
{
    for (const int racing_frames : {0, 600, 900, 1300}) {
        SCOPED_TRACE(racing_frames);
        Start();
        for (int frame = 0; frame < racing_frames; ++frame)
            Frame();
        g_PlayerFinished = 1;
        g_GameState = GS_PLAYER_FINISHED;
        set_player_input_handler(&standing_player);
        for (int r = 0; r < kRacers; ++r)
            Agent(r).ChangeState(FINISHED);
        for (int frame = 0; frame < 300; ++frame)
            Frame();
        for (int r = 0; r < kRacers; ++r) {
            SCOPED_TRACE("racer " + std::to_string(r));
            const int car = g_RacerInfo[static_cast<std::size_t>(r)].object;
            const RealObject& body = *main_objects[car].m_physics;
            const D3DVECTOR v = body.GetVelocity();
            EXPECT_LT(std::hypot(v.x, v.z), 0.5f) << "at rest";
            const D3DMATRIX m = body.GetMatrix();
            const D3DVECTOR& way = g_road.chunk(main_objects[car].m_chunk).m_direction;
            const float cosine =
                std::fabs(m._31 * way.x + m._33 * way.z) / (std::hypot(m._31, m._33) * std::hypot(way.x, way.z));
            EXPECT_GT(cosine, std::cos(15.0f * 3.14159265f / 180.0f))
                << "turned " << std::acos(std::min(1.0f, cosine)) * 180.0f / 3.14159265f << " degrees off the way";
        }
        D3DVECTOR rested[kRacers];
        for (int r = 0; r < kRacers; ++r)
            rested[r] = main_objects[g_RacerInfo[static_cast<std::size_t>(r)].object].m_physics->GetPosition();
        for (int frame = 0; frame < 1200; ++frame)
            Frame();
        for (int r = 0; r < kRacers; ++r) {
            const D3DVECTOR p = main_objects[g_RacerInfo[static_cast<std::size_t>(r)].object].m_physics->GetPosition();
            const float moved = std::hypot(p.x - rested[r].x, p.z - rested[r].z) * kInputUnitsScale;
            std::printf("racer %d moved %.2f m in the minute after it came to rest\n", r, static_cast<double>(moved));
            EXPECT_LT(moved, 0.3f) << "racer " << r << " stays at rest";
        }
        g_PlayerFinished = 0;
        TearDown();
        SetUp();
    }
}

// The start sequence holds every car until driving is enabled: each racer's car stays on
// its grid slot, also on the stage's own grid at the end of the lap, whose slots lie on a
// slope down towards the player's car at the back. From the grid of chunk 4 the four cars
// then drive off without touching in the first seconds of the race.
TEST_F(RacerRace, TheRacersHoldTheirSlotsUntilTheStartAndNoCarIsDamagedInTheFirstSeconds)
{
    struct Case {
        int start_chunk;
        bool drive_off;
    };
    for (const Case c : {Case{kStartChunk, true}, Case{gametest::kStageChunks - 1, false}}) {
        SCOPED_TRACE(c.start_chunk);
        g_RaceInfo.start_chunk = c.start_chunk;
        Start();
        g_DrivingEnabled = 0;
        g_PlayerControlsEnabled = 0;
        const auto car = [](int r) { return g_RacerInfo[static_cast<std::size_t>(r)].object; };
        const auto position = [](int object) { return main_objects[object].m_physics->GetPosition(); };
        // The cars settle on their wheels first, then wait as long as the start sequence.
        for (int frame = 0; frame < 20; ++frame)
            Frame();
        D3DVECTOR slot[kRacers];
        for (int r = 0; r < kRacers; ++r)
            slot[r] = position(car(r));
        for (int frame = 0; frame < 160; ++frame)
            Frame();
        for (int r = 0; r < kRacers; ++r) {
            const D3DVECTOR p = position(car(r));
            EXPECT_LT(std::hypot(p.x - slot[r].x, p.z - slot[r].z), 5.0f) << "racer " << r << " holds its slot";
        }
        if (c.drive_off) {
            g_DrivingEnabled = 1;
            g_PlayerControlsEnabled = 1;
            for (int frame = 0; frame < 100; ++frame)
                Frame();
            EXPECT_EQ(car_damage_manager().GetDamagePoints(player_info.object), 0) << "the player's car";
            for (int r = 0; r < kRacers; ++r) {
                const D3DVECTOR p = position(car(r));
                EXPECT_EQ(car_damage_manager().GetDamagePoints(car(r)), 0) << "racer " << r;
                EXPECT_GT(std::hypot(p.x - slot[r].x, p.z - slot[r].z), 100.0f) << "racer " << r << " drove off";
            }
        }
        TearDown();
        SetUp();
    }
}

TEST_F(RacerRace, RacingSwitchesTheTurboByPlaceAndDesireAndKeepsToTheLaneAfterThreeSeconds)
{
    struct Case {
        int position;
        float random, desire;
        bool turbo;
    };
    const Case cases[] = {
        {0, 0, 10, false}, // the leader never
        {1, 9, 10, true},
        {2, 10, 10, false}, // strictly below the desire
        {3, 11, 10, false},
    };
    Start();
    CAIOpponent& racer = Racer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        ai_seam_set_racer_position(0, c.position);
        racer.m_RandomOffset = c.random;
        racer.GetPersonality().TurboDesire = c.desire;
        racer.m_TurboUnits = 100;
        racer.m_StateTimer = 0;
        racer.HandleStateRacing();
        EXPECT_EQ(racer.m_Controls.m_Turbo, c.turbo ? 1 : 0);
    }
    // With the bash sub-goal the racer goes for its target (racer 1, one chunk behind on the
    // grid) only in its first 3 s.
    racer.GetGoalManager()->SetSubGoalForTests(TSG_BASHCAR);
    racer.m_TargetObject = g_RacerInfo[1].object;
    racer.m_StateTimer = 3.0f;
    racer.HandleStateRacing();
    EXPECT_FLOAT_EQ(racer.m_StateTimer, 3.0f) << "bashing";
    racer.m_StateTimer = 3.01f;
    racer.HandleStateRacing();
    EXPECT_FLOAT_EQ(racer.m_StateTimer, 3.01f + kFrameS) << "only the lane";
    EXPECT_TRUE(racer_handbrake_released());
}

TEST_F(RacerRace, ImpossibleSubGoalsAreFatal)
{
    Start();
    CAIOpponent& racer = Racer();
    for (const auto& [goal, text] : {std::pair{TSG_PICKUPBONUS, "TSG_PICKUPBONUS should never be a goal!"},
                                     std::pair{TSG_ANNOYING, "TSG_ANNOYING should never be a goal!"}}) {
        racer.GetGoalManager()->SetSubGoalForTests(goal);
        EXPECT_EXIT(racer.HandleStateRacing(), ::testing::ExitedWithCode(1), ::testing::HasSubstr(text));
    }
}

TEST_F(RacerRace, BreakingFreeSteersLeftWithoutGasThenBrakesHarder)
{
    Start();
    CAIOpponent& racer = Racer();
    racer.ChangeState(BREAK_FREE);
    racer.m_Controls.SetGas(100);
    racer.m_Controls.SetBrake(0);
    racer.m_Stuck = 1;
    racer.HandleStateBreakFree();
    EXPECT_EQ(racer.m_Controls.m_Gas, 0.0f);
    EXPECT_EQ(racer.m_Controls.m_Steer, -75.0f);
    EXPECT_EQ(racer.m_StateTimer, -3.0f);
    EXPECT_EQ(racer.m_BreakFreeAttempts, 1);
    EXPECT_EQ(racer.m_Stuck, 0);
    for (int frame = 1; frame <= 3; ++frame) {
        racer.HandleStateBreakFree();
        EXPECT_FLOAT_EQ(racer.m_Controls.m_Brake, 50.0f * kFrameS * static_cast<float>(frame));
    }
}

// A racer put on a four-point path along its lane reaches each point (within a third of
// the segment before it) before it aims at the next; at the end the path's type decides.
TEST_F(RacerRace, OnAPathEachPointIsReachedBeforeTheNextAndTheEndActsByType)
{
    struct Case {
        int type;
        int state; // after the end
    };
    for (const Case c :
         {Case{14, FOLLOW_PATH}, Case{15, ACT_LIKE_TRAFFIC}, Case{17, FOLLOW_PATH}, Case{18, ACT_LIKE_TRAFFIC}}) {
        SCOPED_TRACE(c.type);
        Start();
        CAIOpponent& racer = Racer();
        const int car = racer.GetObjectIndex();
        clear_paths();
        g_path_count = 1;
        path_info& p = g_paths[0];
        p.point_count = 4;
        p.type = c.type;
        p.time = 15; // the speed
        for (int i = 0; i < 4; ++i)
            rceng_get_waypoint_position(&p.points[i].position, kStartChunk + 2 * i, 0, 1);
        racer.ChangeState(FOLLOW_PATH);
        racer.m_PathIndex = 0;
        racer.m_PathState.pathPoint = 1;
        std::vector<int> reached;
        for (int frame = 0;
             frame < 600 && racer.GetFSM()->GetCurrentState() == FOLLOW_PATH && racer.m_PathState.pathPoint < 4;
             ++frame) {
            const int k = racer.m_PathState.pathPoint;
            Frame();
            if (racer.m_PathState.pathPoint == k)
                continue;
            const D3DVECTOR at = _d3d_objects[main_objects[car].m_object3d].position;
            const D3DVECTOR P = p.points[k].position;
            const D3DVECTOR Q = p.points[k - 1].position;
            const float L = std::hypot(P.x - Q.x, P.z - Q.z);
            EXPECT_LT(std::hypot(P.x - at.x, P.z - at.z), L / 3 + 15.0f) << "point " << k;
            reached.push_back(k);
        }
        EXPECT_EQ(reached, (std::vector<int>{1, 2, 3}));
        Frame();
        EXPECT_EQ(racer.GetFSM()->GetCurrentState(), c.state);
        if (c.state == FOLLOW_PATH) {
            EXPECT_EQ(racer.m_Controls.m_Gas, 0.0f) << "it stops";
        }
        clear_paths();
        TearDown();
        SetUp();
    }
}

// The penalty bonus's freeze: asked for, it zeroes the agents' stored velocities once and
// stops the racers' steps; ended, only the racers get their velocities back. F11 in tweak
// mode freezes and frees them once per press however long it is held.
TEST_F(RacerRace, TheFreezeStopsTheRacersOnceAndTheKeyTogglesOncePerPress)
{
    plat::set_window_backend(plat::WindowBackend::Null);
    plat::reset_message_queue();
    plat::Window* window = plat::create_window(plat::WindowParams());
    plat::show_window(window, plat::SW_SHOW);
    Start();
    for (int frame = 0; frame < 60; ++frame)
        Frame();
    const auto car = [](int r) { return g_RacerInfo[static_cast<std::size_t>(r)].object; };
    const auto handle_all = [&] {
        for (int r = 0; r < kRacers; ++r)
            racer_car_handler(car(r));
    };
    D3DVECTOR moving[kRacers];
    for (int r = 0; r < kRacers; ++r) {
        moving[r] = main_objects[car(r)].m_velocity;
        ASSERT_GT(moving[r].z, 1.0f) << r;
    }
    set_penalty_bonus_active(true);
    handle_all();
    EXPECT_TRUE(is_penalty_bonus_active());
    for (int r = 0; r < kRacers; ++r)
        EXPECT_EQ(main_objects[car(r)].m_velocity.z, 0.0f) << r;
    // Zeroed once: a velocity set while frozen stays; the agents' state machines stand.
    main_objects[car(1)].m_velocity.z = 5.0f;
    const float in_state = Agent(0).GetFSM()->GetTimeInState();
    handle_all();
    EXPECT_EQ(main_objects[car(1)].m_velocity.z, 5.0f);
    EXPECT_EQ(Agent(0).GetFSM()->GetTimeInState(), in_state);
    set_penalty_bonus_active(false);
    handle_all();
    EXPECT_FALSE(is_racer_freeze_on());
    for (int r = 0; r < kRacers; ++r)
        EXPECT_EQ(main_objects[car(r)].m_velocity.z, moving[r].z) << r;
    EXPECT_GT(Agent(0).GetFSM()->GetTimeInState(), in_state) << "racing again";

    // F11 held over frames: one toggle; only in tweak mode.
    constexpr int kF11 = 0x7A;
    plat::inject_key(window, kF11, true);
    handle_all();
    handle_all();
    EXPECT_FALSE(is_racer_freeze_by_key()) << "not in tweak mode";
    plat::inject_key(window, kF11, false);
    handle_all();
    g_RaceInfo.tweak_mode = 1;
    for (bool expected : {true, false}) {
        plat::inject_key(window, kF11, true);
        for (int frame = 0; frame < 3; ++frame)
            handle_all();
        EXPECT_EQ(is_racer_freeze_by_key(), expected);
        plat::inject_key(window, kF11, false);
        handle_all();
    }
    g_RaceInfo.tweak_mode = 0;
    plat::destroy_window(window);
    plat::reset_message_queue();
    plat::set_window_backend(plat::WindowBackend::Sdl);
}

// A racer's car spinning faster than 10 about any axis is put back on the road only when
// the spin has lasted longer than 0.25 s: held for exactly that time it stays where it is,
// the next frame it stands on a lane of the road; a slower spin, or one broken by a calm
// frame, never moves it. Frames of 1/16 s make 0.25 s exactly four frames.
TEST_F(RacerRace, ASpinLongerThanAQuarterSecondPutsTheCarBackOnTheRoad)
{
    constexpr float kFrame = 0.0625f;
    struct Case {
        const char* name;
        std::vector<kit::Vec3> spins; // one a frame
        int corrected_at;             // the frame that puts the car back, or -1
    };
    const kit::Vec3 fast_y{0, 12, 0}, fast_x{-10.5, 0, 0}, fast_z{0, 0, 11}, limit{10, 10, 10}, calm{0, 0, 0};
    const Case cases[] = {
        {"fast about y", {fast_y, fast_y, fast_y, fast_y, fast_y, fast_y}, 4},
        {"fast about x", {fast_x, fast_x, fast_x, fast_x, fast_x}, 4},
        {"fast about z", {fast_z, fast_z, fast_z, fast_z, fast_z}, 4},
        {"at the limit", {limit, limit, limit, limit, limit, limit, limit, limit}, -1},
        {"broken by a calm frame", {fast_y, fast_y, fast_y, fast_y, calm, fast_y, fast_y, fast_y, fast_y}, -1},
        {"broken, then long enough", {fast_y, fast_y, calm, fast_y, fast_y, fast_y, fast_y, fast_y}, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        set_ai_frame_time_for_tests(kFrame);
        const int car = g_RacerInfo[0].object;
        RealObject& body = *main_objects[car].m_physics;
        // Off the road beside its lane, turned across it.
        const D3DVECTOR grid = body.GetPosition();
        const D3DVECTOR off{grid.x + 60.0f, grid.y + 25.0f, grid.z};
        body.MoveTo(off, {0.5f, 1.2f, 0.3f});
        int corrected = -1;
        for (std::size_t f = 0; f < c.spins.size() && corrected < 0; ++f) {
            body.GetKitObject()->SetRotationSpeed(c.spins[f]);
            racer_car_handler(car);
            const D3DVECTOR at = body.GetPosition();
            if (std::hypot(at.x - off.x, at.z - off.z) > 1.0f || std::fabs(at.y - off.y) > 1.0f)
                corrected = static_cast<int>(f);
        }
        EXPECT_EQ(corrected, c.corrected_at);
        if (corrected >= 0) {
            // On a lane's waypoint, a little above the road.
            const D3DVECTOR at = body.GetPosition();
            float nearest = 1e9f;
            for (int w = 0; w < g_driver_map.size(); ++w) {
                const D3DVECTOR p = g_driver_map[w].m_position;
                nearest = std::min(nearest, std::hypot(at.x - p.x, at.z - p.z));
            }
            EXPECT_LT(nearest, 1.0f);
            EXPECT_EQ(Agent(0).m_SpinTimer, 0.0f) << "the spin time starts again";
        }
        TearDown();
        SetUp();
    }
}

// A racer's car knocked onto the land beside the road in the race, behind the barrier, facing
// its way: the race's frames (the engine's object loop running the racers' car handler, the
// physics step) bring it back onto the road's triangles within 15 s of game time, and it
// drives on along the road. It does not find its way back by itself: it drives into the
// barrier and stands there, breaks free and stands again. Alone it is stuck long enough for
// the really-stuck placement; but racers are placed at most once a second, and when another
// racer is put back on the road in the second of its check that placement is refused and its
// stuck time starts again (it stood on the land 22 s): the handler's put-back of a racer off
// the road, which waits for no one, brings it back once its break-free there is over.
TEST_F(RacerRace, ARacerKnockedOffTheRoadIsBackOnItWithinFifteenSeconds)
{
    for (const bool another_placed : {false, true}) {
        SCOPED_TRACE(another_placed ? "another racer put back on the road in the same second" : "alone");
        Start();
        for (int frame = 0; frame < 60; ++frame)
            Frame();
        const int car = g_RacerInfo[0].object;
        const int other = g_RacerInfo[1].object;
        RealObject& body = *main_objects[car].m_physics;
        const int chunk = main_objects[car].m_chunk;
        ASSERT_TRUE(over_road_triangles(body.GetPosition(), chunk)) << "racing on the road";
        const c_chunk& k = g_road.chunk(chunk);
        const D3DVECTOR on = body.GetPosition();
        const float across = (on.x - k.m_point.x) * k.m_lateral.x + (on.z - k.m_point.z) * k.m_lateral.z;
        const float out = across >= 0.0f ? kLandOut : -kLandOut;
        const D3DVECTOR land{on.x + (out - across) * k.m_lateral.x, on.y + 20.0f,
                             on.z + (out - across) * k.m_lateral.z};
        body.MoveToMatrix(land, body.GetMatrix());
        body.GetKitObject()->SetCentreVelocity({0, 0, 0});
        body.GetKitObject()->SetRotationSpeed({0, 0, 0});
        ASSERT_FALSE(over_road_triangles(land, chunk));
        int back = -1;
        int state = Agent(0).GetFSM()->GetCurrentState();
        bool placed = false;
        for (int frame = 0; frame < static_cast<int>(25.0f / kFrameS); ++frame) {
            Frame();
            if (over_road_triangles(body.GetPosition(), main_objects[car].m_chunk)) {
                back = frame;
                break;
            }
            // Its break-free over, it races again, and its next stuck check finds it really
            // stuck: in that second another racer is put back on the road.
            const int now = Agent(0).GetFSM()->GetCurrentState();
            if (another_placed && !placed && state == BREAK_FREE && now == RACING) {
                EXPECT_TRUE(reposition_on_road(other, main_objects[other].m_chunk, 1)) << "frame " << frame;
                placed = true;
            }
            state = now;
        }
        ASSERT_GE(back, 0) << "never back on the road in 25 s";
        EXPECT_LE(static_cast<float>(back + 1) * kFrameS, 15.0f) << "back on the road within 15 s";
        const int from = main_objects[car].m_chunk;
        for (int frame = 0; frame < 100; ++frame)
            Frame();
        EXPECT_TRUE(over_road_triangles(body.GetPosition(), main_objects[car].m_chunk)) << "and stays on it";
        EXPECT_GE(signed_chunk_difference(main_objects[car].m_chunk, from), 2) << "driving on along the road";
        TearDown();
        SetUp();
    }
}

// A racer's car held on the road in the race (as by cars pinning it: the test puts it back
// within a leash of where it stands after each frame), standing still or rocking back and
// forth a metre: it stands 4.5 s, breaks free for 4 s, and then, stuck for more than 6 s,
// is put back on the road ahead on a free lane, and races on. (Its stuck time counted afresh
// after each break-free, a racer held so rocked back and forth for good, and one held still
// waited 18 s.)
TEST_F(RacerRace, ARacerHeldOnTheRoadIsPutBackOnceStuckForMoreThanSixSeconds)
{
    for (const float leash : {0.0f, 10.0f}) {
        SCOPED_TRACE(leash);
        const int car = RacingWithThePlayerWaiting();
        RealObject& body = *main_objects[car].m_physics;
        const D3DVECTOR hold = body.GetPosition();
        float placed = -1.0f;
        for (int frame = 1; frame <= static_cast<int>(30.0f / kFrameS) && placed < 0.0f; ++frame) {
            Frame();
            const D3DVECTOR p = body.GetPosition();
            const float d = std::hypot(p.x - hold.x, p.z - hold.z);
            if (d > kPlacementJump) {
                placed = static_cast<float>(frame) * kFrameS;
            } else if (d > leash) {
                const float k = leash / d;
                body.MoveToMatrix({hold.x + (p.x - hold.x) * k, p.y, hold.z + (p.z - hold.z) * k}, body.GetMatrix());
                body.GetKitObject()->SetCentreVelocity({0, 0, 0});
            }
        }
        EXPECT_GT(placed, 6.0f) << "not before it was stuck for 6 s";
        EXPECT_LT(placed, 10.0f) << "put back on the road (-1: never in 30 s)";
        if (placed > 0.0f) {
            EXPECT_TRUE(over_road_triangles(body.GetPosition(), main_objects[car].m_chunk));
            EXPECT_EQ(Agent(0).m_ReallyStuck, 0);
            const int from = main_objects[car].m_chunk;
            for (int frame = 0; frame < 100; ++frame)
                Frame();
            EXPECT_EQ(Agent(0).GetFSM()->GetCurrentState(), RACING);
            EXPECT_GE(signed_chunk_difference(main_objects[car].m_chunk, from), 2) << "racing on";
        }
        TearDown();
        SetUp();
    }
}

// A racer's car knocked onto its roof or side on the road in the race: within 4 s it is put
// back on its wheels on the road (on its roof its wheels touch nothing, and the loose car's
// placement after 2.5 s in the air does it; on its side the rolled-over car's, after 3 s) and
// races on. (On its side a racer lay there for good.)
TEST_F(RacerRace, ARacerOnItsSideOrRoofIsPutBackOnItsWheelsOnTheRoad)
{
    for (const float roll : {2048.0f, 1024.0f}) {
        SCOPED_TRACE(roll);
        const int car = RacingWithThePlayerWaiting();
        RealObject& body = *main_objects[car].m_physics;
        const D3DVECTOR p = body.GetPosition();
        body.MoveTo({p.x, p.y + 20.0f, p.z}, {0.0f, rceng_get_chunk_heading(main_objects[car].m_chunk, 1), roll});
        body.GetKitObject()->SetCentreVelocity({0, 0, 0});
        body.GetKitObject()->SetRotationSpeed({0, 0, 0});
        float righted = -1.0f;
        for (int frame = 1; frame <= 200 && righted < 0.0f; ++frame) {
            Frame();
            if (frame > 10 && body.GetMatrix().m(1, 1) > 0.9f)
                righted = static_cast<float>(frame) * kFrameS;
        }
        EXPECT_GT(righted, 2.5f) << "not before it lay there 2.5 s";
        EXPECT_LT(righted, 4.0f) << "on its wheels (-1: never in 10 s)";
        EXPECT_TRUE(over_road_triangles(body.GetPosition(), main_objects[car].m_chunk));
        const int from = main_objects[car].m_chunk;
        for (int frame = 0; frame < 100; ++frame)
            Frame();
        EXPECT_GT(body.GetMatrix().m(1, 1), 0.9f);
        EXPECT_GE(signed_chunk_difference(main_objects[car].m_chunk, from), 2) << "racing on";
        TearDown();
        SetUp();
    }
}

// A racer runs into the side of a car across its lane, a wrecked racer's car (or a parked
// police car) held where it stands: racing, or harassing the player (its character
// IRRITATING, ahead of him in the race) with his car standing in the lane beside two chunks
// back or on the same chunk (harassing him from its first step to the car). It sets off 3.6 m
// behind that car, or comes 9 m behind it at 12 m/s. It presses against the standing car no
// more than 3 s, then backs off and drives on: within 20 s it races on more than a chunk past
// the standing car. (Any racer pressed on until it had stood 4.5 s, and then for the
// break-free's roll back: 4.6 s from a standstill, 5.1 s at speed, over the 5 s the field
// allows two cars in contact. Tested for being stuck only while racing, a harassing racer
// pressed into it for as long as the player stayed near, 19.5 s; one on his chunk went from
// harassing him to racing and back in turns, its stuck time running in every other step,
// 9.1 s.)
TEST_F(RacerRace, ARacerDoesNotPressLongAgainstACarStandingAcrossItsLane)
{
    constexpr int kChunk = kStartChunk + 4;
    struct Case {
        const char* name;
        int flags;              // the racer's character
        int player_chunk;       // where the player's car stands
        float player_along;     // metres on along that chunk
        float gap;              // metres from the racer, in lane 0 of the chunk, to the standing car
        float racer_speed;      // m/s
        bool parked_police_car; // the standing car is a parked police car
    };
    const Case cases[] = {
        {"racing, from a standstill", 0, kChunk - 8, 0.0f, 3.6f, 0.0f, false},
        {"racing, at speed", 0, kChunk - 8, 0.0f, 9.0f, 12.0f, false},
        {"racing, at speed, into a parked police car", 0, kChunk - 8, 0.0f, 9.0f, 12.0f, true},
        {"harassing the player two chunks back", 8, kChunk - 2, 0.0f, 3.6f, 0.0f, false},
        {"harassing the player on its chunk", 8, kChunk, 8.0f, 3.6f, 0.0f, false},
        {"harassing the player two chunks back, at speed", 8, kChunk - 2, 0.0f, 9.0f, 12.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        set_player_input_handler(&standing_player);
        for (int frame = 0; frame < 20; ++frame)
            Frame();
        Agent(1).ChangeState(TOTAL_LOSS);
        Agent(2).ChangeState(TOTAL_LOSS);
        const int racer = g_RacerInfo[0].object, standing = g_RacerInfo[1].object, other = g_RacerInfo[2].object;
        if (c.parked_police_car) { // a local cop's own car, parked, which no agent drives until it sets off
            Agent(1).SetObjectIndex(-1);
            Agent(AI_FIRST_LOCALCOP).m_OwnObject = standing;
        }
        put_on_lane(other, kChunk - 8, 0, 0.0f, 0.0f); // out of the way
        put_on_lane(player_info.object, c.player_chunk, 1, c.player_along, 0.0f);
        Agent(0).m_CharacterFlags = c.flags;
        put_on_lane(racer, kChunk, 0, 0.0f, c.racer_speed);
        put_on_lane(standing, kChunk, 0, c.gap, 0.0f);
        RealObject& body = *main_objects[standing].m_physics;
        body.MoveTo(body.GetPosition(), {0, rceng_get_chunk_heading(kChunk, 1) + 1024.0f, 0}); // across the lane
        const D3DVECTOR hold = body.GetPosition();
        const D3DMATRIX held = body.GetMatrix();
        int contact = 0, longest = 0, left_harassment = 0;
        bool touched = false;
        for (int frame = 0; frame < static_cast<int>(20.0f / kFrameS); ++frame) {
            Frame();
            // Until it runs into the car the player stays where its harassment began.
            if (c.flags != 0 && !touched && Agent(0).GetFSM()->GetCurrentState() == RACING)
                ++left_harassment;
            body.MoveToMatrix(hold, held);
            body.GetKitObject()->SetCentreVelocity({0, 0, 0});
            body.GetKitObject()->SetRotationSpeed({0, 0, 0});
            contact = Touching(racer, standing, 0.2f) ? contact + 1 : 0;
            touched = touched || contact > 0;
            longest = std::max(longest, contact);
        }
        std::printf("%s: the racer pressed against the standing car %.2f s at the longest\n", c.name,
                    static_cast<double>(longest * kFrameS));
        EXPECT_GT(longest, 0) << "the racer ran into the standing car";
        EXPECT_EQ(left_harassment, 0) << "steps a harassing racer raced before it ran into the car";
        EXPECT_LE(longest * kFrameS, 3.0f) << "seconds the racer pressed against the standing car";
        EXPECT_GE(signed_chunk_difference(main_objects[racer].m_chunk, main_objects[standing].m_chunk), 2)
            << "racing on past the standing car";
        TearDown();
        SetUp();
    }
}

// A collision of a racer's car reaches the racer's hit memory and the car's damage; a car
// without an agent is fatal, as is asking for the spin of a car without physics.
TEST_F(RacerRace, ACollisionCountsAsAHitAndDamagesTheCar)
{
    Start();
    const int car = g_RacerInfo[0].object;
    const int before = car_damage_manager().GetDamagePoints(car);
    racer_cop_collision_handler(car, player_info.object, 20000.0f, _d3d_objects[main_objects[car].m_object3d].position);
    int hits = 0;
    EXPECT_EQ(Agent(0).GetMostHittingObject(hits), player_info.object);
    EXPECT_EQ(hits, 1);
    EXPECT_GT(car_damage_manager().GetDamagePoints(car), before);
    EXPECT_FALSE(is_physics_object_moving(car)) << "standing on the grid";
    const int loose = main_objects.get_new();
    EXPECT_EXIT(racer_cop_collision_handler(loose, car, 1.0f, {}), ::testing::ExitedWithCode(1),
                ::testing::HasSubstr("Racer/Cop Collision handler called for non-racer/cop object"));
    EXPECT_EXIT(is_physics_object_moving(loose), ::testing::ExitedWithCode(1),
                ::testing::HasSubstr("Test requested for a non-physics object (" + std::to_string(loose) + ")"));
    EXPECT_EQ(racer_car_handler(loose), 1) << "no agent, nothing to do";
}

// ---- finished racers and the traffic behind them ----

// The race with a pool of four vans for the right side's lanes, put in play by the test.
class FinishedRacersAndTraffic : public RacerRace {
protected:
    void SetUp() override
    {
        RacerRace::SetUp();
        ASSERT_GE(LoadNamedVehicle("Traffic_Van"), 0);
        write_ini("TRAFFIC.INI", "[Traffic Track 0]\r\nRANDOM=1\r\nCOUNT=1\r\nMAX_TRAFFIC_RIGHT=4\r\n"
                                 "MAX_TRAFFIC_LEFT=0\r\n0=Traffic_Van,100\r\n");
        reset_traffic_for_tests();
        set_traffic_links({[] { return 3; }, [] { return false; }});
        g_RaceInfo.visible_chunks = 30;
        g_RaceOptions.traffic = 1;
    }
    void TearDown() override
    {
        reset_traffic_for_tests();
        g_RaceOptions = RaceOptionFlags();
        RacerRace::TearDown();
    }
    int MainObjects() const override { return 400; }

    // The cars of the traffic agents.
    static std::vector<int> Vans()
    {
        std::vector<int> vans;
        for (int e = AI_FIRST_TRAFFIC; e < AI_NUM_FSM_ENTRIES; ++e)
            if (const int o = CAIManager::Instance().GetObject(e)->GetObjectIndex(); o != -1)
                vans.push_back(o);
        return vans;
    }
    // One frame of each van's standing (slower than 1 m/s) with one of the cars `ahead` up to
    // 50 m ahead of it, 6 m either side of its way: `stood` counts the frames it has stood so,
    // `longest` the most it stood.
    static void CountStanding(const std::vector<int>& vans, const std::vector<int>& ahead, std::vector<int>& stood,
                              std::vector<int>& longest)
    {
        for (std::size_t v = 0; v < vans.size(); ++v) {
            const RealObject& body = *main_objects[vans[v]].m_physics;
            const D3DVECTOR vel = body.GetVelocity(), p = body.GetPosition();
            const D3DMATRIX m = body.GetMatrix();
            const float fl = std::hypot(m._31, m._33);
            bool queued = false;
            for (int car : ahead) {
                const D3DVECTOR q = main_objects[car].m_physics->GetPosition();
                const float along = ((q.x - p.x) * m._31 + (q.z - p.z) * m._33) / fl * kInputUnitsScale;
                const float across = ((q.x - p.x) * m._33 - (q.z - p.z) * m._31) / fl * kInputUnitsScale;
                queued = queued || (along > 0.0f && along < 50.0f && std::fabs(across) < 6.0f);
            }
            stood[v] = queued && std::hypot(vel.x, vel.z) < 1.0f ? stood[v] + 1 : 0;
            longest[v] = std::max(longest[v], stood[v]);
        }
    }

    // The horn has a source of its own (kHorn) while this lives; every other sound has none.
    static constexpr int kHorn = 901;
    struct HornSource {
        HornSource()
        {
            CarSoundHooks sounds;
            sounds.create_3d_source = [](const std::string& type) { return type == "TOETER" ? kHorn : -1; };
            set_car_sound_hooks(sounds);
        }
        ~HornSource() { set_car_sound_hooks({}); }
        HornSource(const HornSource&) = delete;
        HornSource& operator=(const HornSource&) = delete;
    };

    // The player's race is over and his car stands held across lanes 0 and 1 of the road's
    // side on chunk kHeldChunk, its middle 1 m off lane 0's line towards lane 1, turned 40
    // degrees; the racers stand frozen where they are. Vans 0 and 1 come up in lane 0, 36 and
    // 72 m behind his car, and van 3 drives away in lane 1, 240 m on; van 2 is left where the
    // traffic put it. The four vans.
    static constexpr int kHeldChunk = 40;
    std::vector<int> HoldThePlayersCarWithVansComingUp()
    {
        Start();
        init_traffic_cars();
        set_penalty_bonus_active(true);
        set_player_input_handler(&standing_player);
        for (int frame = 0; frame < 20; ++frame)
            Frame();
        g_PlayerFinished = 1;
        g_GameState = GS_PLAYER_FINISHED;
        put_on_lane(player_info.object, kHeldChunk, 0, 0.0f, 0.0f, 1.0f, 40.0f);
        const std::vector<int> vans = Vans();
        if (vans.size() != 4u)
            return vans;
        for (int v = 0; v < 2; ++v)
            trafficcars::put_in_lane(vans[static_cast<std::size_t>(v)], rceng_wrap_chunk(kHeldChunk + 40),
                                     rceng_wrap_chunk(kHeldChunk - 3 - 3 * v), 0, 60.0f / 3.6f);
        trafficcars::put_in_lane(vans[3], rceng_wrap_chunk(kHeldChunk + 40), rceng_wrap_chunk(kHeldChunk + 20), 1,
                                 60.0f / 3.6f);
        return vans;
    }
    // The race as it was before HoldThePlayersCarWithVansComingUp, for the next case.
    void EndHeldRace()
    {
        set_penalty_bonus_active(false);
        g_PlayerFinished = 0;
        TearDown();
        SetUp();
    }

    // What each van coming up behind the standing cars did, frame by frame: how long it stood
    // with one of them ahead (CountStanding), came within 25 cm of a car it must keep off and
    // sounded the horn (with a HornSource living).
    struct VansComingUp {
        std::vector<int> vans, stood, longest_stood, contact, longest_contact, honked;
        explicit VansComingUp(std::vector<int> coming)
            : vans(std::move(coming)), stood(vans.size(), 0), longest_stood(vans.size(), 0), contact(vans.size(), 0),
              longest_contact(vans.size(), 0), honked(vans.size(), 0)
        {
        }
        void Watch(const std::vector<int>& standing, const std::vector<int>& keep_off)
        {
            CountStanding(vans, standing, stood, longest_stood);
            for (std::size_t v = 0; v < vans.size(); ++v) {
                const bool near = std::any_of(keep_off.begin(), keep_off.end(),
                                              [&](int car) { return Touching(vans[v], car, 0.25f); });
                contact[v] = near ? contact[v] + 1 : 0;
                longest_contact[v] = std::max(longest_contact[v], contact[v]);
                if (main_objects[vans[v]].m_sound_source == kHorn)
                    ++honked[v];
            }
        }
        // Each van stood at most 30 s, never came within 25 cm of a car it kept off and never honked.
        void Expect() const
        {
            for (std::size_t v = 0; v < vans.size(); ++v) {
                std::printf("van %zu: stood behind the standing cars %.1f s, within 25 cm of another car %.2f s at the "
                            "longest, honked %.1f s\n",
                            v, longest_stood[v] * kFrameS, longest_contact[v] * kFrameS, honked[v] * kFrameS);
                EXPECT_LE(longest_stood[v] * kFrameS, 30.0f) << "van " << v << " stood behind the standing cars";
                EXPECT_EQ(longest_contact[v], 0) << "steps van " << v << " came within 25 cm of another car";
                EXPECT_EQ(honked[v], 0) << "steps van " << v << " honked";
            }
        }
    };
};

// The three racers finish together, side by side as they left the grid, when the player's
// race is over (as racers still racing finish on the line right behind him), and vans come up
// behind them in both lanes of the road's side. The finished racers come to rest where the
// traffic can pass them: no van stands more than 30 s with a finished racer's car up to 50 m
// ahead of it (6 m either side of its way), and no finished racer stays in contact with
// another car for more than 5 s; at the end every racer is at rest. (Each racer stopping in
// the lane it was in, two of them came to rest abreast and closed both lanes: the vans stood
// behind them to the end of the wait.)
TEST_F(FinishedRacersAndTraffic, TrafficPassesRacersThatFinishedTogetherAndTheyTouchNoCar)
{
    for (const int racing_frames : {50, 90}) {
        SCOPED_TRACE("finished " + std::to_string(racing_frames * kFrameMs) + " ms after the start");
        Start();
        init_traffic_cars();
        set_player_input_handler(&standing_player);
        for (int frame = 0; frame < racing_frames; ++frame)
            Frame();
        g_PlayerFinished = 1;
        g_GameState = GS_PLAYER_FINISHED;
        std::vector<int> racers;
        for (int r = 0; r < kRacers; ++r) {
            Agent(r).ChangeState(FINISHED);
            racers.push_back(g_RacerInfo[static_cast<std::size_t>(r)].object);
        }
        // The vans: 40 and 80 m behind the hindmost racer, in each lane, at a town's speed.
        int hindmost = racers[0];
        for (int car : racers)
            if (signed_chunk_difference(main_objects[car].m_chunk, main_objects[hindmost].m_chunk) < 0)
                hindmost = car;
        const std::vector<int> vans = Vans();
        ASSERT_EQ(vans.size(), 4u);
        const int behind = main_objects[hindmost].m_chunk;
        for (int i = 0; i < 4; ++i)
            trafficcars::put_in_lane(vans[static_cast<std::size_t>(i)], rceng_wrap_chunk(behind + 40),
                                     rceng_wrap_chunk(behind - 4 - 3 * (i / 2)), i % 2, 13.9f);
        std::vector<int> stood(vans.size(), 0), longest_stood(vans.size(), 0);
        std::vector<std::vector<int>> contact(racers.size(), std::vector<int>(racers.size() + vans.size() + 1, 0));
        int longest_contact = 0;
        std::string contact_pair;
        for (int frame = 0; frame < 1200; ++frame) {
            Frame();
            CountStanding(vans, racers, stood, longest_stood);
            std::vector<int> others = racers;
            others.insert(others.end(), vans.begin(), vans.end());
            others.push_back(player_info.object);
            for (std::size_t r = 0; r < racers.size(); ++r)
                for (std::size_t o = 0; o < others.size(); ++o) {
                    if (o < racers.size() && o <= r)
                        continue;
                    int& c = contact[r][o];
                    c = Touching(racers[r], others[o]) ? c + 1 : 0;
                    if (c > longest_contact) {
                        longest_contact = c;
                        contact_pair = "racer " + std::to_string(r) + " and car " + std::to_string(others[o]);
                    }
                }
        }
        for (std::size_t v = 0; v < vans.size(); ++v) {
            std::printf("van %zu (lane %zu): stood behind a finished racer %.1f s at the longest\n", v, v % 2,
                        longest_stood[v] * kFrameS);
            EXPECT_LE(longest_stood[v] * kFrameS, 30.0f) << "van " << v << " stood behind a finished racer";
        }
        std::printf("the longest contact of a finished racer: %.1f s (%s)\n", longest_contact * kFrameS,
                    contact_pair.c_str());
        EXPECT_LE(longest_contact * kFrameS, 5.0f) << contact_pair << " in contact";
        for (std::size_t r = 0; r < racers.size(); ++r) {
            const D3DVECTOR v = main_objects[racers[r]].m_physics->GetVelocity();
            EXPECT_LT(std::hypot(v.x, v.z), 0.5f) << "racer " << r << " at rest";
        }
        g_PlayerFinished = 0;
        TearDown();
        SetUp();
    }
}

// A car moved onto lane `lane` of the road's right side at `chunk`, `along` metres on along
// its way and `aside` metres to its right, facing its way (turned `turn` degrees to the right
// of it) and driving along it at `speed` metres a second.
void put_on_lane(int car, int chunk, int lane, float along, float speed, float aside, float turn)
{
    c_obj_main& o = main_objects[car];
    D3DVECTOR p;
    rceng_get_waypoint_position(&p, chunk, lane, 1);
    p.y += 2.0f;
    rceng_remove_object_from_waypoint(car);
    const float heading = rceng_get_chunk_heading(chunk, 1);
    o.m_physics->MoveTo(p, {0, heading, 0});
    const D3DMATRIX m = o.m_physics->GetMatrix();
    p.x += (along * m.m(2, 0) + aside * m.m(0, 0)) / kInputUnitsScale;
    p.z += (along * m.m(2, 2) + aside * m.m(0, 2)) / kInputUnitsScale;
    o.m_physics->MoveTo(p, {0, heading + turn * 4096.0f / 360.0f, 0});
    const double v = speed;     // the body's speeds are in metres a second
    kit_activate(*o.m_physics); // a standing car held at rest drives off again
    kit::Object& k = *o.m_physics->GetKitObject();
    k.SetCentreVelocity({m.m(2, 0) * v, m.m(2, 1) * v, m.m(2, 2) * v});
    k.SetRotationSpeed({0, 0, 0});
    c_3dobject& t = d3d_get_object(o.m_object3d);
    t.world = o.m_physics->GetMatrix();
    t.position = o.m_physics->GetPosition();
    o.m_chunk = o.m_prev_chunk = chunk;
    o.m_side = 1;
    o.m_waypoint = rceng_get_waypoint_index(chunk, lane, 1);
    rceng_add_object_to_waypoint(car, 0);
}

// The player's car stands held past the line, where it stopped once his race was over. A
// racer still racing comes up behind it from 150 m back, in the same lane or the one beside,
// and crosses its line 17 m behind the player's car (where the player's car, held on its
// handbrake, stops from racing speed). The racer stops without touching his car, and the car
// stays where it stood: it moves less than 30 cm.
TEST_F(RacerRace, ARacerFinishingBehindThePlayersHeldCarStopsShortOfIt)
{
    constexpr int kChunk = 40;
    constexpr float kComesFrom = 150.0f; // metres behind the player's car
    constexpr float kLineBehind = 17.0f; // metres from the line to the player's car
    struct Case {
        int standing_lane;
        int racer_lane;
    };
    const Case cases[] = {{0, 0}, {1, 1}, {0, 1}, {1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("the player's car in lane " + std::to_string(c.standing_lane) + ", the racer in lane " +
                     std::to_string(c.racer_lane));
        Start();
        FinishWithThePlayersCarHeldAt(kChunk, c.standing_lane);
        const int standing = player_info.object;
        const int racer = g_RacerInfo[0].object;
        for (int frame = 0; frame < 160 && !AtRest(standing); ++frame)
            Frame();
        ASSERT_TRUE(AtRest(standing));
        const D3DVECTOR held = main_objects[standing].m_physics->GetPosition();
        // Racer 0, still racing, that far behind on the chunk it lies on.
        D3DVECTOR a{}, b{};
        rceng_get_waypoint_position(&a, kChunk, c.racer_lane, 1);
        rceng_get_waypoint_position(&b, kChunk + 1, c.racer_lane, 1);
        const float chunk_length = std::hypot(b.x - a.x, b.z - a.z) * kInputUnitsScale;
        const int chunks = static_cast<int>(std::ceil(kComesFrom / chunk_length));
        put_on_lane(racer, kChunk - chunks, c.racer_lane, chunks * chunk_length - kComesFrom, 0.0f);
        float pushed = 0.0f;
        int contact = 0;
        bool finished = false;
        for (int frame = 0; frame < 600; ++frame) {
            const D3DVECTOR p = main_objects[standing].m_physics->GetPosition();
            const D3DVECTOR q = main_objects[racer].m_physics->GetPosition();
            const D3DMATRIX m = main_objects[standing].m_physics->GetMatrix();
            const float ahead = ((p.x - q.x) * m._31 + (p.z - q.z) * m._33) / std::hypot(m._31, m._33);
            if (!finished && ahead * kInputUnitsScale < kLineBehind) {
                std::printf("the racer crosses its line at %.1f m/s\n", static_cast<double>(ai_forward_speed(racer)));
                Agent(0).ChangeState(FINISHED);
                finished = true;
            }
            Frame();
            const D3DVECTOR now = main_objects[standing].m_physics->GetPosition();
            pushed = std::max(pushed, std::hypot(now.x - held.x, now.z - held.z) * kInputUnitsScale);
            contact += Touching(racer, standing) ? 1 : 0;
        }
        std::printf("the player's car moved %.2f m; the racer touched it %.2f s\n", static_cast<double>(pushed),
                    static_cast<double>(contact * kFrameS));
        EXPECT_TRUE(finished) << "the racer reached its line";
        EXPECT_LT(pushed, 0.3f) << "metres the player's car was pushed";
        EXPECT_EQ(contact, 0) << "steps the racer touched the player's car";
        const D3DVECTOR v = main_objects[racer].m_physics->GetVelocity();
        EXPECT_LT(std::hypot(v.x, v.z), 0.5f) << "the racer at rest";
        g_PlayerFinished = 0;
        TearDown();
        SetUp();
    }
}

// The player's car stands held past the line in one lane when a racer finishes behind it at
// full speed (26.6 m/s, 12 s after the player), in the same lane or the one beside, with vans
// coming up behind it in both lanes. The racer comes to rest without touching the player's
// car and where the vans can pass: no van stands more than 30 s behind the player's car or
// the racer (up to 50 m ahead of it, 6 m either side of its way), and the player's car is not
// pushed. (Braking in full while it steered over into the player's lane, the racer slewed to
// the road's edge beside the player's car and crept there, closing the lane beside it: the
// traffic stood behind the player's car to the end of the wait. With the player's car in lane
// 0 and the racer coming up lane 1, the racer, moving over with room only to stop, was stopped
// short of the room kept behind the player's car halfway over, 1.9 m off lane 0's line and
// 2.1 m off lane 1's, across both lanes, and a van coming up lane 0 behind it stood there 48 s.)
TEST_F(FinishedRacersAndTraffic, ARacerFinishingAtFullSpeedBehindThePlayersHeldCarComesToRestWhereTrafficPasses)
{
    constexpr int kChunk = 40;
    struct Case {
        int player_lane;
        int racer_lane;
        int chunks_behind;
    };
    for (const Case c : {Case{0, 0, 3}, Case{0, 1, 3}, Case{1, 1, 3}, Case{1, 0, 3}}) {
        SCOPED_TRACE("the player's car in lane " + std::to_string(c.player_lane) + ", the racer in lane " +
                     std::to_string(c.racer_lane) + ", " + std::to_string(c.chunks_behind) + " chunks behind");
        Start();
        init_traffic_cars();
        FinishWithThePlayersCarHeldAt(kChunk, c.player_lane);
        const int player = player_info.object;
        const int racer = g_RacerInfo[0].object;
        // Racer 0, still racing, crosses its line there.
        put_on_lane(racer, rceng_wrap_chunk(kChunk - c.chunks_behind), c.racer_lane, 0.0f, 26.6f);
        Frame();
        Agent(0).ChangeState(FINISHED);
        const std::vector<int> vans = Vans();
        ASSERT_EQ(vans.size(), 4u);
        for (int i = 0; i < 4; ++i)
            trafficcars::put_in_lane(vans[static_cast<std::size_t>(i)], rceng_wrap_chunk(kChunk + 40),
                                     rceng_wrap_chunk(kChunk - 16 - 3 * (i / 2)), i % 2, 13.9f);
        const D3DVECTOR held = main_objects[player].m_physics->GetPosition();
        std::vector<int> stood(vans.size(), 0), longest_stood(vans.size(), 0);
        int contact = 0, longest_contact = 0;
        for (int frame = 0; frame < 1200; ++frame) {
            Frame();
            CountStanding(vans, {racer, player}, stood, longest_stood);
            contact = Touching(racer, player) ? contact + 1 : 0;
            longest_contact = std::max(longest_contact, contact);
        }
        for (std::size_t v = 0; v < vans.size(); ++v) {
            std::printf("van %zu (lane %zu): stood behind the standing cars %.1f s at the longest\n", v, v % 2,
                        longest_stood[v] * kFrameS);
            EXPECT_LE(longest_stood[v] * kFrameS, 30.0f) << "van " << v << " stood behind the standing cars";
        }
        const D3DVECTOR p = main_objects[player].m_physics->GetPosition();
        const float pushed = std::hypot(p.x - held.x, p.z - held.z) * kInputUnitsScale;
        std::printf("the racer against the player's car %.1f s at the longest; the player's car moved %.2f m\n",
                    longest_contact * kFrameS, static_cast<double>(pushed));
        EXPECT_LE(longest_contact * kFrameS, 0.0f) << "the racer touched the player's car";
        EXPECT_LT(pushed, 1.0f) << "metres the player's car was pushed";
        const D3DVECTOR v = main_objects[racer].m_physics->GetVelocity();
        EXPECT_LT(std::hypot(v.x, v.z), 0.5f) << "the racer at rest";
        g_PlayerFinished = 0;
        TearDown();
        SetUp();
    }
}

// The player's car stands held past the line in lane 0. A finished racer that ran on past
// where it was to rest and spun round lies 25 m past his car, its nose towards his car, in his
// lane or the one beside, standing, sliding on away from his car or rolling back towards it.
// It stops where it is: it comes at most 4 m nearer his car, never touches it, and stands at
// the end. (Given gas towards the point it steered for, which lay behind it, such a racer
// drove back towards the line, stood against a racer resting there and was held in contact
// with it to the end of the wait.)
TEST_F(RacerRace, AFinishedRacerTurnedRoundPastItsRestingPointStopsWhereItIs)
{
    constexpr int kChunk = 40;
    constexpr float kPast = 25.0f; // metres along the road past the player's car
    struct Case {
        int lane;
        float speed; // metres a second along the road: backwards for the turned car
    };
    for (const Case c : {Case{0, 0.0f}, Case{1, 0.0f}, Case{0, 5.0f}, Case{1, 5.0f}, Case{0, -6.0f}, Case{1, -6.0f}}) {
        SCOPED_TRACE("the racer in lane " + std::to_string(c.lane) + ", moving " + std::to_string(c.speed) +
                     " m/s along the road");
        Start();
        FinishWithThePlayersCarHeldAt(kChunk, 0);
        const int player = player_info.object;
        const int racer = g_RacerInfo[0].object;
        Agent(0).ChangeState(FINISHED);
        put_on_lane(racer, kChunk, c.lane, kPast, c.speed, 0.0f, 180.0f);
        const auto apart = [&] {
            const D3DVECTOR p = main_objects[player].m_physics->GetPosition();
            const D3DVECTOR q = main_objects[racer].m_physics->GetPosition();
            return std::hypot(p.x - q.x, p.z - q.z) * kInputUnitsScale;
        };
        const float start = apart();
        float nearest = start;
        int contact = 0;
        for (int frame = 0; frame < 600; ++frame) {
            Frame();
            nearest = std::min(nearest, apart());
            contact += Touching(racer, player) ? 1 : 0;
        }
        std::printf("the racer came %.1f m nearer the player's car, touched it %.2f s\n",
                    static_cast<double>(start - nearest), static_cast<double>(contact * kFrameS));
        EXPECT_LE(start - nearest, 4.0f) << "metres the racer came nearer the player's car";
        EXPECT_EQ(contact, 0) << "steps the racer touched the player's car";
        const D3DVECTOR v = main_objects[racer].m_physics->GetVelocity();
        EXPECT_LT(std::hypot(v.x, v.z), 0.5f) << "the racer at rest";
        g_PlayerFinished = 0;
        TearDown();
        SetUp();
    }
}

// The player drives along lane 0 at a town's or a country road's speed with a van following
// him in his lane (it comes up from 30 m behind, cruising faster than he drives) and another
// keeping 30 m behind him in the lane beside, and after
// 15 s his race is over: his car, held on its handbrake, stops in about a second. The van
// stops behind it or pulls out round it, and never runs into it from behind (a touch while
// the van's middle is still behind his car's tail); his car stays where it stopped. (Keeping
// only the room it keeps to a standing car, the van followed him a few metres behind and ran
// into his car as it stopped.)
TEST_F(FinishedRacersAndTraffic, AVanFollowingThePlayerStopsBehindHisCarWhenHisRaceEnds)
{
    constexpr int kChunk = 40;
    static float player_kmh = 0.0f;
    const auto driven_player = [](int index) {
        scripted_drive(index, player_kmh, 0, main_objects[index].m_side, player_info.controls);
    };
    for (const float kmh : {40.0f, 60.0f}) {
        SCOPED_TRACE("the player at " + std::to_string(static_cast<int>(kmh)) + " km/h");
        player_kmh = kmh;
        Start();
        init_traffic_cars();
        // The racers stand frozen on the grid, far behind.
        set_penalty_bonus_active(true);
        const int player = player_info.object;
        set_player_input_handler(driven_player);
        put_on_lane(player, kChunk, 0, 0.0f, kmh / 3.6f);
        // The van, and a second one at his pace in the lane beside, which it cannot pull out into.
        const int van = Vans().front();
        trafficcars::put_in_lane(van, rceng_wrap_chunk(kChunk + 40), kChunk, 0, kmh / 3.6f + 5.0f, -30.0f);
        trafficcars::put_in_lane(Vans()[1], rceng_wrap_chunk(kChunk + 40), kChunk, 1, kmh / 3.6f, -30.0f);
        // Bumper to bumper along the player's car: how far the van's nose is behind its tail.
        const auto gap = [&] {
            const D3DVECTOR p = main_objects[player].m_physics->GetPosition();
            const D3DVECTOR q = main_objects[van].m_physics->GetPosition();
            const D3DMATRIX m = main_objects[player].m_physics->GetMatrix();
            const float along = ((p.x - q.x) * m._31 + (p.z - q.z) * m._33) / std::hypot(m._31, m._33);
            return along * kInputUnitsScale - HalfLength(player) - HalfLength(van);
        };
        int contact = 0;
        const auto run_into = [&] {
            if (Touching(van, player) && gap() > -HalfLength(van))
                ++contact;
        };
        for (int frame = 0; frame < 300; ++frame) {
            Frame();
            run_into();
        }
        const float followed = gap();
        std::printf("at %.0f km/h the van followed %.1f m behind the player's car\n", static_cast<double>(kmh),
                    static_cast<double>(followed));
        EXPECT_LT(followed, 40.0f) << "the van came up behind the player's car";
        g_PlayerFinished = 1;
        g_GameState = GS_PLAYER_FINISHED;
        float stopped_in = -1.0f, least = followed;
        D3DVECTOR held{};
        float pushed = 0.0f;
        for (int frame = 0; frame < 400; ++frame) {
            Frame();
            run_into();
            if (gap() > -HalfLength(van))
                least = std::min(least, gap());
            if (stopped_in < 0.0f && AtRest(player)) {
                stopped_in = (frame + 1) * kFrameS;
                held = main_objects[player].m_physics->GetPosition();
            }
            if (stopped_in >= 0.0f) {
                const D3DVECTOR now = main_objects[player].m_physics->GetPosition();
                pushed = std::max(pushed, std::hypot(now.x - held.x, now.z - held.z) * kInputUnitsScale);
            }
        }
        std::printf("the player's car stopped in %.2f s; the van's nose came within %.1f m of its tail\n",
                    static_cast<double>(stopped_in), static_cast<double>(least));
        EXPECT_GE(stopped_in, 0.0f) << "the player's car stopped";
        EXPECT_EQ(contact, 0) << "steps the van touched the player's car from behind";
        EXPECT_LT(pushed, 0.3f) << "metres the player's car was pushed";
        set_penalty_bonus_active(false);
        g_PlayerFinished = 0;
        TearDown();
        SetUp();
    }
}

// How far (metres) a car's middle lies across the road from the line of lane 0 of the
// road's right side on its chunk, signed by the side of that line it lies on.
float across_lane0(int car)
{
    D3DVECTOR a{}, b{};
    const int chunk = main_objects[car].m_chunk;
    rceng_get_waypoint_position(&a, chunk, 0, 1);
    rceng_get_waypoint_position(&b, rceng_wrap_chunk(chunk + 1), 0, 1);
    const D3DVECTOR q = main_objects[car].m_physics->GetPosition();
    const float dx = b.x - a.x, dz = b.z - a.z;
    return ((q.x - a.x) * dz - (q.z - a.z) * dx) / std::hypot(dx, dz) * kInputUnitsScale;
}

// The player drives along one lane at 60 km/h behind two racers that finished before him,
// rolling on ahead of him, one in his lane 30 m ahead and one in the lane beside 40 m ahead.
// Just as his race ends he steers over for the other lane: his car, held on its handbrake,
// slides across the lanes for a second before it stands. The racers come to rest one behind
// the other in one lane, their middles less than 2 m apart across the road (lanes lie 4 m
// apart), and stand. (With the lane to rest in read afresh each step from the lane of his
// sliding car, the racer in the lane he left had begun to stop there and stayed, 4.7 m across
// from the other, which moved over into his new lane: the two closed both lanes.)
TEST_F(FinishedRacersAndTraffic, RacersFinishedAheadOfThePlayersSlidingCarRestInOneLane)
{
    constexpr int kChunk = 40;
    static int player_lane = 0, new_lane = 0;
    static bool changing = false;
    const auto driven_player = [](int index) {
        scripted_drive(index, 60.0f, changing ? new_lane : player_lane, main_objects[index].m_side,
                       player_info.controls);
    };
    struct Case {
        int from;
        int into;
    };
    for (const Case c : {Case{0, 1}, Case{1, 0}}) {
        SCOPED_TRACE("the player's car from lane " + std::to_string(c.from) + " into lane " + std::to_string(c.into));
        player_lane = c.from;
        new_lane = c.into;
        changing = false;
        Start();
        init_traffic_cars();
        set_player_input_handler(&standing_player);
        for (int frame = 0; frame < 20; ++frame)
            Frame();
        const int player = player_info.object;
        set_player_input_handler(driven_player);
        put_on_lane(player, kChunk, c.from, 0.0f, 60.0f / 3.6f);
        const std::vector<int> racers = {g_RacerInfo[0].object, g_RacerInfo[1].object};
        put_on_lane(racers[0], kChunk, c.from, 30.0f, 60.0f / 3.6f);
        put_on_lane(racers[1], kChunk, c.into, 40.0f, 60.0f / 3.6f);
        put_on_lane(g_RacerInfo[2].object, rceng_wrap_chunk(kChunk + 20), 0, 0.0f, 0.0f);
        for (int r = 0; r < kRacers; ++r)
            Agent(r).ChangeState(FINISHED);
        // Three seconds on at his speed; he steers for the other lane for the last 0.3 s.
        for (int frame = 0; frame < 60; ++frame) {
            changing = frame >= 54;
            Frame();
        }
        g_PlayerFinished = 1;
        g_GameState = GS_PLAYER_FINISHED;
        for (int frame = 0; frame < 600; ++frame)
            Frame();
        const float apart = std::fabs(across_lane0(racers[0]) - across_lane0(racers[1]));
        std::printf("the player's car stands %.1f m across lane 0's line, the racers %.1f and %.1f m\n",
                    static_cast<double>(across_lane0(player)), static_cast<double>(across_lane0(racers[0])),
                    static_cast<double>(across_lane0(racers[1])));
        EXPECT_LT(apart, 2.0f) << "metres across between the two racers";
        for (const int car : racers) {
            const D3DVECTOR v = main_objects[car].m_physics->GetVelocity();
            EXPECT_LT(std::hypot(v.x, v.z), 0.5f) << "car " << car << " at rest";
        }
        g_PlayerFinished = 0;
        TearDown();
        SetUp();
    }
}

// The player drives along one lane at 60 km/h with vans following him in both lanes of the
// road's side, 36 and 72 m behind him at his pace. Just as his race ends he steers over for
// the other lane: his car, held on its handbrake, slides on across the lanes and comes to rest
// between them. The vans get past it: none stands more than 30 s with his car up to 50 m
// ahead of it (6 m either side of its way), none comes within 25 cm of his car (a scrape to
// the eye), and his car stays where it stopped. (Seen only by the traffic of the lane whose
// waypoint it stood on, it was passed at full speed a hand's breadth off in the other lane,
// and a van in the lane it stood on stood 12 m behind it to the end of the wait.)
TEST_F(FinishedRacersAndTraffic, VansGetPastThePlayersCarHeldAcrossTwoLanes)
{
    constexpr int kChunk = 40;
    constexpr float kScrape = 0.25f;
    static int player_lane = 0, new_lane = 0;
    static bool changing = false;
    const auto driven_player = [](int index) {
        scripted_drive(index, 60.0f, changing ? new_lane : player_lane, main_objects[index].m_side,
                       player_info.controls);
    };
    struct Case {
        int from;
        int into;
    };
    for (const Case c : {Case{0, 1}, Case{1, 0}}) {
        SCOPED_TRACE("the player's car from lane " + std::to_string(c.from) + " into lane " + std::to_string(c.into));
        player_lane = c.from;
        new_lane = c.into;
        changing = false;
        Start();
        init_traffic_cars();
        // The racers stand frozen on the grid, far behind.
        set_penalty_bonus_active(true);
        const int player = player_info.object;
        set_player_input_handler(driven_player);
        put_on_lane(player, kChunk, c.from, 0.0f, 60.0f / 3.6f);
        const std::vector<int> vans = Vans();
        ASSERT_EQ(vans.size(), 4u);
        for (int i = 0; i < 4; ++i)
            trafficcars::put_in_lane(vans[static_cast<std::size_t>(i)], rceng_wrap_chunk(kChunk + 40),
                                     rceng_wrap_chunk(kChunk - 3 - 3 * (i / 2)), i % 2, 60.0f / 3.6f);
        // Three seconds on at his speed; he steers for the other lane for the last 0.3 s.
        for (int frame = 0; frame < 60; ++frame) {
            changing = frame >= 54;
            Frame();
        }
        g_PlayerFinished = 1;
        g_GameState = GS_PLAYER_FINISHED;
        std::vector<int> stood(vans.size(), 0), longest_stood(vans.size(), 0);
        std::vector<int> contact(vans.size(), 0), longest_contact(vans.size(), 0);
        D3DVECTOR held{};
        bool stopped = false;
        float moved = 0.0f;
        for (int frame = 0; frame < 1200; ++frame) {
            Frame();
            CountStanding(vans, {player}, stood, longest_stood);
            for (std::size_t v = 0; v < vans.size(); ++v) {
                contact[v] = Touching(vans[v], player, kScrape) ? contact[v] + 1 : 0;
                longest_contact[v] = std::max(longest_contact[v], contact[v]);
            }
            const D3DVECTOR p = main_objects[player].m_physics->GetPosition();
            if (!stopped && AtRest(player)) {
                stopped = true;
                held = p;
            }
            if (stopped)
                moved = std::max(moved, std::hypot(p.x - held.x, p.z - held.z) * kInputUnitsScale);
        }
        std::printf("the player's car stands %.1f m across lane 0's line\n", static_cast<double>(across_lane0(player)));
        for (std::size_t v = 0; v < vans.size(); ++v) {
            std::printf(
                "van %zu (lane %zu): stood behind the player's car %.1f s, within 25 cm of it %.2f s at the longest\n",
                v, v % 2, longest_stood[v] * kFrameS, longest_contact[v] * kFrameS);
            EXPECT_LE(longest_stood[v] * kFrameS, 30.0f) << "van " << v << " stood behind the player's car";
            EXPECT_EQ(longest_contact[v], 0) << "steps van " << v << " came within 25 cm of the player's car";
        }
        EXPECT_TRUE(stopped) << "the player's car came to rest";
        EXPECT_LT(moved, 0.3f) << "metres the player's car was pushed";
        set_penalty_bonus_active(false);
        g_PlayerFinished = 0;
        TearDown();
        SetUp();
    }
}

// The player's race is over. His car stands held across lanes 0 and 1 of the road's side, its
// middle 1 m off lane 0's line towards lane 1 and turned 40 degrees: it closes lane 1 and leaves
// a van no way past within lane 0 (its front corner reaches 0.9 m over lane 0's line towards the
// centre line, 2 m off it). Two vans come up in lane 0, 36 and 72 m behind his car. A van comes the other way in the
// oncoming lane 1 (wide of the way) or in the oncoming lane 0, from 90 m past his car at 50 km/h. The vans get past his
// car over the centre line once no car comes the other way in their way: none stands more than 30 s with his car up to
// 50 m ahead of it (6 m either side of its way), none comes within 25 cm of his car or of the van coming the other way,
// and his car stays where it stood. (Passing only within their own lane, they stood behind his car to the end of the
// wait.) No van honks at his car while it is held: it cannot drive on. (A van standing behind it honked for as long as
// it waited.)
TEST_F(FinishedRacersAndTraffic, VansGetPastThePlayersCarOverTheCentreLineWithNoCarComing)
{
    struct Case {
        const char* name;
        int oncoming_lane;
    };
    const HornSource horn;
    for (const Case c :
         {Case{"a van coming in the oncoming lane 1", 1}, Case{"a van coming in the oncoming lane 0", 0}}) {
        SCOPED_TRACE(c.name);
        const std::vector<int> vans = HoldThePlayersCarWithVansComingUp();
        ASSERT_EQ(vans.size(), 4u);
        const int player = player_info.object;
        // The van coming the other way (the left side drives against the chunks' order).
        const int coming = vans[2];
        trafficcars::put_in_lane(coming, rceng_wrap_chunk(kHeldChunk + 40), rceng_wrap_chunk(kHeldChunk + 8),
                                 c.oncoming_lane, 50.0f / 3.6f, 6.0f, 0);
        VansComingUp behind({vans[0], vans[1]});
        // When each van's side first lies over the centre line (2 m from lane 0's line).
        std::vector<float> over(behind.vans.size(), -1.0f);
        // When the van coming the other way goes by the player's car.
        float went_by = -1.0f;
        D3DVECTOR held{};
        bool stopped = false;
        float moved = 0.0f;
        for (int frame = 0; frame < 1200; ++frame) {
            Frame();
            std::vector<int> keep_off = {player};
            if (main_objects[coming].m_active != 0)
                keep_off.push_back(coming);
            behind.Watch({player}, keep_off);
            for (std::size_t v = 0; v < behind.vans.size(); ++v) {
                float half_w = 0.0f, half_l = 0.0f;
                CarBox(behind.vans[v], half_w, half_l);
                if (over[v] < 0.0f && across_lane0(behind.vans[v]) - half_w * kInputUnitsScale < -2.0f)
                    over[v] = (frame + 1) * kFrameS;
            }
            const D3DVECTOR p = main_objects[player].m_physics->GetPosition();
            const D3DVECTOR q = main_objects[coming].m_physics->GetPosition();
            const D3DMATRIX m = main_objects[player].m_physics->GetMatrix();
            if (went_by < 0.0f && (q.x - p.x) * m._31 + (q.z - p.z) * m._33 < 0.0f)
                went_by = (frame + 1) * kFrameS;
            if (!stopped && AtRest(player)) {
                stopped = true;
                held = p;
            }
            if (stopped)
                moved = std::max(moved, std::hypot(p.x - held.x, p.z - held.z) * kInputUnitsScale);
        }
        std::printf("the player's car stands %.1f m across lane 0's line; the van coming the other way went by at "
                    "%.1f s; the vans over the centre line from %.1f s and %.1f s\n",
                    static_cast<double>(across_lane0(player)), static_cast<double>(went_by),
                    static_cast<double>(over[0]), static_cast<double>(over[1]));
        behind.Expect();
        EXPECT_TRUE(stopped) << "the player's car came to rest";
        EXPECT_LT(moved, 0.3f) << "metres the player's car was pushed";
        EndHeldRace();
    }
}

// The player's race is over. His car stands held as in the test before, 1 m off lane 0's line towards lane 1 and
// turned 40 degrees; a finished racer rests in lane 0 `past` metres on from his car (on the line, or 0.8 m off it
// towards the centre line), and another, turned round, in lane 1 6 m further on. Two vans come up in lane 0, 36 and 72
// m behind his car, with no car coming the other way. They get past the three standing cars over the centre line: none
// stands more than 30 s with one of them up to 50 m ahead of it (6 m either side of its way), none comes within 25 cm
// of one of them, and none honks. (A van standing behind his car honked at it for 2.2 s.)
TEST_F(FinishedRacersAndTraffic, VansGetPastThePlayersCarAndARacerRestingJustPastItInTheirLane)
{
    const HornSource horn;
    struct Case {
        float past;
        float aside;
    };
    for (const Case c : {Case{4.0f, 0.0f}, Case{8.0f, -0.8f}}) {
        const float past = c.past;
        SCOPED_TRACE("the racer resting " + std::to_string(static_cast<int>(past)) + " m on from the player's car, " +
                     std::to_string(c.aside) + " m off lane 0's line");
        const std::vector<int> vans = HoldThePlayersCarWithVansComingUp();
        ASSERT_EQ(vans.size(), 4u);
        const int resting = g_RacerInfo[0].object, turned = g_RacerInfo[1].object;
        put_on_lane(resting, kHeldChunk, 0, past, 0.0f, c.aside);
        put_on_lane(turned, kHeldChunk, 1, past + 6.0f, 0.0f, 0.0f, 180.0f);
        const std::vector<int> standing = {player_info.object, resting, turned};
        VansComingUp behind({vans[0], vans[1]});
        for (int frame = 0; frame < 1200; ++frame) {
            Frame();
            behind.Watch(standing, standing);
        }
        behind.Expect();
        EndHeldRace();
    }
}

// The player's race is over. A finished racer rests in lane 0, 1.6 m off its line towards lane 1 (lane 1 is not clear
// past it), and the player's car stands held 10 m on, 0.6 m off lane 0's line towards the centre line and turned 60
// degrees, across the way of a van passing the racer within lane 0. Two vans come up in lane 0, 36 and 72 m behind.
// They slow down and stop for his car rather than run into it: none comes within 25 cm of his car or the racer, and his
// car moves less than 30 cm. (A van passing the racer in its own lane heeded only the cars it passed within the stretch
// of the pass, and ran into his car standing there, pushing it 0.44 m.)
TEST_F(FinishedRacersAndTraffic, VansPassingARacerInTheirLaneStopForThePlayersCarStandingInTheirWay)
{
    const std::vector<int> vans = HoldThePlayersCarWithVansComingUp();
    ASSERT_EQ(vans.size(), 4u);
    const int player = player_info.object, resting = g_RacerInfo[0].object;
    put_on_lane(resting, kHeldChunk, 0, 0.0f, 0.0f, 1.6f);
    put_on_lane(player, kHeldChunk, 0, 10.0f, 0.0f, -0.6f, 60.0f);
    VansComingUp behind({vans[0], vans[1]});
    D3DVECTOR held{};
    bool stopped = false;
    float moved = 0.0f;
    for (int frame = 0; frame < 1200; ++frame) {
        Frame();
        behind.Watch({player, resting}, {player, resting});
        const D3DVECTOR p = main_objects[player].m_physics->GetPosition();
        if (!stopped && AtRest(player)) {
            stopped = true;
            held = p;
        }
        if (stopped)
            moved = std::max(moved, std::hypot(p.x - held.x, p.z - held.z) * kInputUnitsScale);
    }
    for (std::size_t v = 0; v < behind.vans.size(); ++v) {
        std::printf("van %zu: stood behind the standing cars %.1f s, within 25 cm of another car %.2f s\n", v,
                    behind.longest_stood[v] * kFrameS, behind.longest_contact[v] * kFrameS);
        EXPECT_EQ(behind.longest_contact[v], 0) << "steps van " << v << " came within 25 cm of another car";
    }
    EXPECT_TRUE(stopped) << "the player's car came to rest";
    EXPECT_LT(moved, 0.3f) << "metres the player's car was pushed";
    EndHeldRace();
}

// ---- the police on the same stage ----

// The race with a police car parked on chunk 70 (on lane 1 of the right side, facing the
// driving direction; the stage parks it on the shoulder beside that lane), bound to local
// cop 8; the racers' cars stand aside, so only the player speeds (130 km/h in the 120 km/h
// zone from chunk 66 on).
class PoliceRace : public RacerRace {
protected:
    void SetUp() override
    {
        RacerRace::SetUp();
        m_vehicle = LoadNamedVehicle("Police_Dutch");
        ASSERT_GE(m_vehicle, 0);
        LoadRecord(g_VehicleDataList.GetVehicle(m_vehicle).m_DynamicsType);
        reset_player_seams_for_tests();
        reset_cop_settings_for_tests();
    }
    void TearDown() override
    {
        reset_cop_settings_for_tests();
        RacerRace::TearDown();
    }
    // Start, then the police car parked and the racers taken out of the handled objects.
    int StartWithCop(float playerKmh)
    {
        s_PlayerKmh = playerKmh;
        init_active_cops(); // as the race's car set-up does
        Start();
        set_player_input_handler(&speeding_player);
        for (const racer_info& r : g_RacerInfo)
            main_objects[r.object].m_active = 0;
        const int car = ParkCop(kCopChunk, 1, AI_FIRST_LOCALCOP);
        player_info.cop_timer = 1.0f;
        return car;
    }
    // A police car parked on lane `lane` of the right side in the middle of `chunk`, facing the
    // driving direction, whose cop is agent `agent` (-1: a car no agent drives).
    int ParkCop(int chunk, int lane, int agent)
    {
        // Halfway along the chunk, between its lane waypoint and the next chunk's.
        D3DVECTOR p, next;
        rceng_get_waypoint_position(&p, chunk, lane, 1);
        rceng_get_waypoint_position(&next, (chunk + 1) % gametest::kStageChunks, lane, 1);
        p = {(p.x + next.x) / 2, (p.y + next.y) / 2, (p.z + next.z) / 2};
        const CVehicleData& v = g_VehicleDataList.GetVehicle(m_vehicle);
        const int car = add_main_object(p.x, p.y + 5.0f, p.z, 0, 0, 0, seam_find_anim_name_index(v.m_AnimationName), 0,
                                        nullptr, 0, 0);
        main_objects[car].m_chunk = chunk;
        main_objects[car].m_prev_chunk = -1;
        EXPECT_TRUE(init_cop_car(car, m_vehicle, agent));
        main_objects[car].m_physics->MoveTo({p.x, p.y + 5.0f, p.z}, {0.0f, rceng_get_chunk_heading(chunk, 1), 0.0f});
        EXPECT_EQ(main_objects[car].m_handler, &handle_local_cop);
        return car;
    }
    static void speeding_player(int index)
    {
        scripted_drive(index, s_PlayerKmh, 0, main_objects[index].m_side, player_info.controls);
    }
    static CAICop& Cop() { return static_cast<CAICop&>(Agent(AI_FIRST_LOCALCOP)); }
    static int State(const CAIObject& a) { return a.GetFSM() != nullptr ? a.GetFSM()->GetCurrentState() : NO_STATE; }

    static constexpr int kCopChunk = 70;
    static inline float s_PlayerKmh = 130.0f;
    int m_vehicle = -1;
};

TEST_F(PoliceRace, ASpeederIsChasedToASlotAndTheCopLeavesPlayWhenHeGetsAway)
{
    const int car = StartWithCop(130.0f);
    std::vector<int> states;
    bool held = false, reached = false;
    for (int frame = 0; frame < 6000 && !reached; ++frame) {
        // The player's chance of a cop stands at 1 s: the first look at him sends it.
        if (Cop().GetObjectIndex() != car)
            player_info.cop_timer = 1.0f;
        const bool linked = Cop().GetObjectIndex() == car;
        Frame();
        // Caught speeding, the player stops and lets the cop come; the cop runs the first
        // tactic (beside, megaphone, front) rather than a random one.
        if (!linked && Cop().GetObjectIndex() == car)
            Cop().m_TacticIndex = 0;
        if (Cop().GetObjectIndex() == car)
            s_PlayerKmh = 0.0f;
        const int s = State(Cop());
        if (Cop().GetObjectIndex() == car && (states.empty() || states.back() != s))
            states.push_back(s);
        held = held || Cop().m_Slot >= 0;
        reached = held && Cop().m_Slot >= 0 && CAICop::GetOccupation(player_info.object).IsReached(Cop().m_Slot);
    }
    EXPECT_THAT(player_seam_calls(), ::testing::Contains(::testing::HasSubstr("radio event 1")));
    ASSERT_GE(states.size(), 3u);
    EXPECT_EQ(states[0], COP_WAIT);
    EXPECT_EQ(states[1], SPEED_UP);
    EXPECT_EQ(states[2], FOLLOW_TACTIC);
    EXPECT_TRUE(held) << "a slot around the player";
    EXPECT_TRUE(reached) << "and the cop in it";
    EXPECT_NE(std::find(active_cops().begin(), active_cops().end(), car), active_cops().end());

    // The player gets more than 30 chunks away from the cop: the cop gives up, drives on as traffic
    // and leaves. The distance counts from the cop, whose slot may lie a chunk ahead of the player,
    // with a margin for the chunks it drives toward the player before the hand-over.
    const int far = (main_objects[car].m_chunk + 33) % gametest::kStageChunks;
    reposition_on_road(player_info.object, far, 0);
    s_PlayerKmh = 0;
    std::vector<int> after;
    for (int frame = 0; frame < 400 && Cop().GetObjectIndex() == car; ++frame) {
        Frame();
        if (after.empty() || after.back() != State(Cop()))
            after.push_back(State(Cop()));
    }
    EXPECT_NE(std::find(after.begin(), after.end(), GIVE_UP), after.end());
    EXPECT_NE(std::find(after.begin(), after.end(), ACT_LIKE_TRAFFIC), after.end());
    EXPECT_EQ(Cop().GetObjectIndex(), -1) << "unlinked";
    EXPECT_EQ(Cop().m_Slot, -1);
    for (int s = 0; s < 8; ++s)
        EXPECT_FALSE(CAICop::GetOccupation(player_info.object).IsTaken(s)) << s;
    EXPECT_EQ(std::find(active_cops().begin(), active_cops().end(), car), active_cops().end());
    EXPECT_EQ(main_objects[car].m_active, 0);
}

// With the player stopped on the road, three cops sent after him with the product's boxing
// tactic take the front, the back and a side and close the box: each one's BOXING stage
// ends in a frame in which three slots around the player are held and reached. While no
// cop is in place the stage's clock stands at 10 s, below the stage's 20.
TEST_F(PoliceRace, ThreeCopsBoxInTheStoppedPlayer)
{
    StartWithCop(0.0f);
    const CAICopTactics& tactics = local_cop_tactics();
    int boxing = -1;
    for (int t = 0; t < tactics.GetNrTactics() && boxing < 0; ++t)
        if (tactics.GetEntry(t, 0).stage == TS_BOXING)
            boxing = t;
    ASSERT_GE(boxing, 0) << "the product's tactics box";
    ASSERT_GT(tactics.GetEntry(boxing, 0).seconds, 10);

    constexpr int kPlayerChunk = 40;
    reposition_on_road(player_info.object, kPlayerChunk, 0);
    g_AIDifficulty.cops_per_player = 3;
    const CAIRelativePositions& slots = CAICop::GetOccupation(player_info.object);
    const auto in_place = [&] {
        int n = 0;
        for (int s = 0; s < 8; ++s)
            n += slots.IsTaken(s) && slots.IsReached(s) ? 1 : 0;
        return n;
    };
    const auto cop = [](int entry) -> const CAICop& { return static_cast<const CAICop&>(Agent(entry)); };
    const auto boxing_now = [&](int entry) {
        return State(cop(entry)) == FOLLOW_TACTIC && cop(entry).m_TacticStage == 0;
    };
    std::vector<int> entries;
    std::vector<int> closedWith;
    float heldAt = 0; // the stage clock of boxing cops in frames without anybody in place
    const auto step = [&] {
        std::vector<bool> before;
        for (int e : entries)
            before.push_back(boxing_now(e));
        Frame();
        for (std::size_t k = 0; k < entries.size(); ++k) {
            if (!before[k])
                continue;
            if (boxing_now(entries[k]) && in_place() == 0)
                heldAt = std::max(heldAt, cop(entries[k]).m_StageTimer);
            if (cop(entries[k]).m_TacticStage == 1 && closedWith[k] < 0)
                closedWith[k] = in_place();
        }
    };
    // One a chunk ahead, one a chunk behind, one two chunks behind on the other lane, sent one
    // after the other: each takes the box's next slot (front, back, a side) before the next
    // one comes.
    const int parked[3][2] = {{kPlayerChunk + 1, 0}, {kPlayerChunk - 1, 1}, {kPlayerChunk - 2, 0}};
    int cars[3];
    for (int k = 0; k < 3; ++k)
        cars[k] = ParkCop(parked[k][0], parked[k][1], AI_FIRST_LOCALCOP + 1 + k);
    for (int k = 0; k < 3; ++k) {
        const int entry = AI_FIRST_LOCALCOP + 1 + k;
        player_info.cop_timer = 1.0f;
        ASSERT_EQ(activate_cop(cars[k], player_info.object), 1) << k;
        Agent(entry).m_TacticIndex = boxing;
        entries.push_back(entry);
        closedWith.push_back(-1);
        for (int frame = 0; frame < 100 && cop(entry).m_Slot < 0; ++frame)
            step();
        ASSERT_GE(cop(entry).m_Slot, 0) << k;
    }
    EXPECT_EQ(cop(entries[0]).m_Slot, 0);
    EXPECT_EQ(cop(entries[1]).m_Slot, 4);
    EXPECT_THAT(cop(entries[2]).m_Slot, ::testing::AnyOf(2, 6));
    for (int frame = 0; frame < 1200; ++frame) {
        step();
        if (std::all_of(closedWith.begin(), closedWith.end(), [](int n) { return n >= 0; }))
            break;
    }
    for (std::size_t k = 0; k < entries.size(); ++k)
        EXPECT_GE(closedWith[k], 3) << "cop " << entries[k] << " left BOXING with the box closed";
    EXPECT_FLOAT_EQ(heldAt, 10.0f + kFrameS) << "nobody in place: the clock stands at 10 s";
}

// A parked police car stands where the stage put it, on the slope of chunk 70 too: no
// agent drives it, and its motion is damped on its body.
TEST_F(PoliceRace, AParkedPoliceCarStaysWhereItIsParked)
{
    const int car = StartWithCop(0.0f);
    for (int frame = 0; frame < 20; ++frame)
        Frame(); // down on its wheels
    const D3DVECTOR parked = ai_car_position(car);
    for (int frame = 0; frame < 400; ++frame)
        Frame();
    const D3DVECTOR at = ai_car_position(car);
    EXPECT_LT(std::hypot(at.x - parked.x, at.z - parked.z), 2.0f);
    EXPECT_EQ(ai_chunk_of(car), kCopChunk);
    EXPECT_LT(CAIManager::GetFSMIndex(car), 0) << "still parked";
}

// Two parked cops watch the zone's chunk 68; a racer held at 130 km/h through the 120 km/h
// zone is chased by one of them only (one cop a racer), the player, at the scripted 100
// km/h behind, by none.
TEST_F(PoliceRace, ARacerSpeedingInTheZoneGetsOneCop)
{
    StartWithCop(100.0f);
    const int second = ParkCop(kCopChunk, 0, AI_FIRST_LOCALCOP + 1);
    const int racer = g_RacerInfo[0].object;
    main_objects[racer].m_active = 1;
    reposition_on_road(racer, kCopChunk - 8, 0);
    const float kmh130 = 130.0f / 3.6f;
    for (int frame = 0; frame < 600 && ai_chunk_of(racer) != kCopChunk + 2; ++frame) {
        const int c = ai_chunk_of(racer);
        if (c >= kCopChunk - 6 && c <= kCopChunk - 2) {
            // Along the chunk's direction, whatever the racer's own driving makes of it.
            const D3DVECTOR d = g_road.chunk(c).m_direction;
            const float n = std::hypot(d.x, d.z);
            main_objects[racer].m_physics->GetKitObject()->SetCentreVelocity(
                {kmh130 * d.x / n, main_objects[racer].m_physics->GetKitObject()->CentreVelocity().y,
                 kmh130 * d.z / n});
        }
        Frame();
    }
    ASSERT_EQ(ai_chunk_of(racer), kCopChunk + 2) << "the racer passed the cops";
    int chasing = 0;
    for (int e = AI_FIRST_LOCALCOP; e < AI_FIRST_EUROCOP; ++e)
        if (Agent(e).GetObjectIndex() >= 0 && Agent(e).m_TargetObject == racer)
            ++chasing;
    EXPECT_EQ(chasing, 1);
    const int linked = (Agent(AI_FIRST_LOCALCOP).GetObjectIndex() >= 0 ? 1 : 0) +
                       (Agent(AI_FIRST_LOCALCOP + 1).GetObjectIndex() >= 0 ? 1 : 0);
    EXPECT_EQ(linked, 1) << "the other car stays parked";
    EXPECT_THAT(player_seam_calls(), ::testing::Not(::testing::Contains(::testing::HasSubstr("radio event 1"))))
        << "nobody chases the player";
    (void)second;
}

// A cop in its BOXING stage four chunks behind a racer at the start of the bend of chunks 80 to
// 86 (the road turns there by some 50 degrees), its car straight or turned out of its lane's
// direction to either side (as after swerving round a car), keeps to the road through the bend
// on the racer's tail. Steering for its goal point at the racer, the cop lined up with the
// racer's heading: that line, drawn back from the racer round the bend, ran beside the road,
// and a cop turned outwards held its heading across the land until it left the road (in a race
// it drove off the land's edge); one straight or turned inwards was out of the chase before
// the bend's end.
TEST_F(PoliceRace, ACopChasingARacerRoundABendFarAheadKeepsToTheRoad)
{
    constexpr int kCopAt = 76;
    constexpr int kBehind = 4;
    for (const float turn : {-45.0f, -30.0f, -15.0f, 0.0f, 30.0f}) { // degrees
        SCOPED_TRACE(::testing::Message() << "the cop turned " << turn << " degrees");
        const int car = StartWithCop(0.0f);
        const CAICopTactics& tactics = local_cop_tactics();
        int boxing = -1;
        for (int t = 0; t < tactics.GetNrTactics() && boxing < 0; ++t)
            if (tactics.GetEntry(t, 0).stage == TS_BOXING)
                boxing = t;
        ASSERT_GE(boxing, 0) << "the product's tactics box";
        const int racer = g_RacerInfo[0].object;
        main_objects[racer].m_active = 1;
        ASSERT_TRUE(reposition_on_road(racer, kCopAt + kBehind, 0));
        ASSERT_TRUE(reposition_on_road(car, kCopAt, 0));
        ASSERT_EQ(activate_cop(car, racer), 1);
        CAICop& cop = Cop();
        cop.ChangeState(FOLLOW_TACTIC);
        cop.m_TacticIndex = boxing;
        cop.m_TacticStage = 0;
        cop.m_StageTimer = 0;
        // The heading's angle units (4096 a turn) grow with the direction's angle from +x
        // towards +z.
        RealObject& body = *main_objects[car].m_physics;
        body.MoveTo(body.GetPosition(), {0.0f, rceng_get_chunk_heading(kCopAt, 1) + turn / 360.0f * 4096.0f, 0.0f});
        const float a = turn * 3.14159265f / 180.0f;
        const D3DVECTOR d = g_road.chunk(kCopAt).m_direction;
        const float n = std::hypot(d.x, d.z);
        const D3DVECTOR heading{(d.x * std::cos(a) - d.z * std::sin(a)) / n, 0,
                                (d.x * std::sin(a) + d.z * std::cos(a)) / n};
        const auto set_speed = [](int object, const D3DVECTOR& way, float speed) {
            kit::Object* k = main_objects[object].m_physics->GetKitObject();
            k->SetCentreVelocity({speed * way.x, k->CentreVelocity().y, speed * way.z});
        };
        // The racer held at 30 m/s along the road; the cop set off at 21 m/s along its heading.
        int off = -1;
        D3DVECTOR at{0, 0, 0};
        int frame = 0;
        for (; frame < 400 && ai_chunk_of(car) < 90 && off < 0; ++frame) {
            const D3DVECTOR r = g_road.chunk(ai_chunk_of(racer)).m_direction;
            const float rn = std::hypot(r.x, r.z);
            set_speed(racer, {r.x / rn, 0, r.z / rn}, 30.0f);
            if (frame < 2)
                set_speed(car, heading, 21.0f);
            Frame();
            at = ai_car_position(car);
            if (!over_road_triangles(at, ai_chunk_of(car)))
                off = frame;
        }
        EXPECT_EQ(off, -1) << "off the road at frame " << off << " on chunk " << ai_chunk_of(car) << " at (" << at.x
                           << ", " << at.z << ")";
        EXPECT_EQ(State(cop), FOLLOW_TACTIC) << "still chasing";
        EXPECT_GE(ai_chunk_of(car), 88) << "through the bend by frame " << frame;
        TearDown();
        SetUp();
    }
}

// A chasing cop's car turning faster than 10 is put back on the road only once the spin has
// lasted longer than 0.25 s: four frames of 1/16 s leave it, the fifth moves it onto a lane.
TEST_F(PoliceRace, ACopSpinningLongerThanAQuarterSecondIsPutBackOnTheRoad)
{
    constexpr float kFrame = 0.0625f;
    struct Case {
        int frames;
        bool corrected;
    };
    for (const Case c : {Case{4, false}, Case{5, true}}) {
        SCOPED_TRACE(c.frames);
        const int car = StartWithCop(0.0f);
        ASSERT_EQ(activate_cop(car, player_info.object), 1);
        set_ai_frame_time_for_tests(kFrame);
        RealObject& body = *main_objects[car].m_physics;
        const D3DVECTOR parked = body.GetPosition();
        const D3DVECTOR off{parked.x + 60.0f, parked.y + 25.0f, parked.z};
        body.MoveTo(off, {0.5f, 1.2f, 0.3f});
        bool moved = false;
        for (int f = 0; f < c.frames; ++f) {
            body.GetKitObject()->SetRotationSpeed({0, 12, 0});
            handle_local_cop(car);
            const D3DVECTOR at = body.GetPosition();
            moved = moved || std::hypot(at.x - off.x, at.z - off.z) > 1.0f || std::fabs(at.y - off.y) > 1.0f;
        }
        EXPECT_EQ(moved, c.corrected);
        TearDown();
        SetUp();
    }
}

// The collision bits a race with police takes: the engine's road and shared groups, the
// wheels, the player, the eight racer entries; cops take none, and the cars no agent drives
// share one more.
TEST_F(PoliceRace, ARaceWithPoliceTakesTwelveCollisionBitsAndOneForCarsWithoutAgent)
{
    struct Case {
        bool agentless;
        int bits;
    };
    for (const Case c : {Case{false, 12}, Case{true, 13}}) {
        SCOPED_TRACE(c.agentless);
        StartWithCop(0.0f);
        ParkCop(kCopChunk + 4, 1, AI_FIRST_LOCALCOP + 1);
        if (c.agentless) {
            ParkCop(kCopChunk + 6, 1, -1);
            ParkCop(kCopChunk + 8, 1, -1);
        }
        const std::uint32_t next = PhysicalWorld::GetUniqueCollisionID();
        int taken = 0;
        while ((1u << taken) != next)
            ++taken;
        std::printf("collision bits taken after loading the race with police%s: %d of 32\n",
                    c.agentless ? " and cars without agent" : "", taken);
        EXPECT_EQ(taken, c.bits);
        TearDown();
        SetUp();
    }
}

// The super cop on the generated stage, placed as the stage's track object would place it,
// with the racers taken out of the handled objects.
class SuperCopRace : public RacerRace {
protected:
    void SetUp() override
    {
        RacerRace::SetUp();
        const std::string file = config_files().GetFileName(kCarConfigurations);
        std::vector<std::string> names;
        get_racer_names(names);
        const auto it = std::find(names.begin(), names.end(), "Police_SuperCop");
        ASSERT_NE(it, names.end());
        g_VehicleDataList.LoadVehicle(file, "cars", static_cast<int>(it - names.begin()));
        m_vehicle = g_VehicleDataList.FindVehicleIndex("Police_SuperCop");
        ASSERT_GE(m_vehicle, 0);
        const CVehicleData& v = g_VehicleDataList.GetVehicle(m_vehicle);
        car_seam_values().animations.push_back({v.m_AnimationName, LoadSection(v.m_AnimationName)});
        LoadRecord(v.m_DynamicsType);
        reset_player_seams_for_tests();
    }
    // Start with the super cop on `chunk` (the generated stage places it on chunk 100,
    // 28 chunks behind the start), the player at `kmh` on the scripted driver.
    int StartWithSuperCop(int chunk, float kmh)
    {
        s_Kmh = kmh;
        init_active_cops();
        Start();
        set_player_input_handler(&player);
        for (const racer_info& r : g_RacerInfo)
            main_objects[r.object].m_active = 0;
        D3DVECTOR p;
        rceng_get_waypoint_position(&p, chunk, 1, 1);
        const CVehicleData& v = g_VehicleDataList.GetVehicle(m_vehicle);
        const int car = add_main_object(p.x, p.y + 5.0f, p.z, 0, 0, 0, seam_find_anim_name_index(v.m_AnimationName), 0,
                                        nullptr, 0, 0);
        main_objects[car].m_chunk = chunk;
        main_objects[car].m_prev_chunk = -1;
        EXPECT_TRUE(init_supercop_car(car, m_vehicle, AI_SUPERCOP));
        EXPECT_EQ(main_objects[car].m_handler, &handle_supercop);
        reposition_on_road(car, chunk, 0); // facing the road
        ai_link_init_supercop();
        return car;
    }
    static void player(int index) { scripted_drive(index, s_Kmh, 0, main_objects[index].m_side, player_info.controls); }
    static CAISuperCop& Cop() { return static_cast<CAISuperCop&>(Agent(AI_SUPERCOP)); }
    static int State() { return Cop().GetFSM()->GetCurrentState(); }

    static inline float s_Kmh = 100.0f;
    int m_vehicle = -1;
};

TEST_F(SuperCopRace, WhileThePlayerDrivesTheSuperCopPatrolsChasesRunsABehaviourAndPatrolsAgain)
{
    const int car = StartWithSuperCop(100, 60.0f);
    EXPECT_EQ(Cop().GetObjectIndex(), car);
    EXPECT_EQ(Cop().m_TargetObject, player_info.object);
    std::vector<int> states{State()};
    for (int frame = 0; frame < 4000 && (states.size() < 3 || states.back() != PATROL); ++frame) {
        Frame();
        if (states.back() != State())
            states.push_back(State());
    }
    std::vector<std::string> names;
    for (int s : states)
        names.push_back(ai_state_name(s));
    // A frontal behaviour may turn into the bash (BEHAVIOR_04) before it finishes.
    ASSERT_GE(states.size(), 4u) << ::testing::PrintToString(names);
    EXPECT_EQ(states[0], PATROL);
    EXPECT_EQ(states[1], CHASE) << ::testing::PrintToString(names);
    for (std::size_t i = 2; i + 1 < states.size(); ++i)
        EXPECT_TRUE(states[i] >= BEHAVIOR_01 && states[i] <= BEHAVIOR_04) << ::testing::PrintToString(names);
    EXPECT_EQ(states.back(), PATROL) << ::testing::PrintToString(names);
    EXPECT_LT(Cop().m_SuperCopDamage, 1100) << "not wrecked";
}

TEST_F(SuperCopRace, ThreeSecondsAfterThePlayerStopsNearbyTheSuperCopBashesHim)
{
    StartWithSuperCop(rceng_wrap_chunk(-5), 0.0f);
    float stopped = 0;
    float bashed_after = -1;
    for (int frame = 0; frame < 1200 && bashed_after < 0; ++frame) {
        Frame();
        const int gap = std::abs(signed_chunk_difference(main_objects[player_info.object].m_chunk,
                                                         main_objects[Cop().GetObjectIndex()].m_chunk));
        stopped = ai_forward_speed(player_info.object) * 3.6f < 40 && gap <= 6 ? stopped + kFrameS : 0;
        if (State() == BASH_INACTIVE_TARGET)
            bashed_after = stopped;
    }
    EXPECT_GE(bashed_after, 3.0f - 1e-3f) << "not before the player stood 3 s";
}

// Out of its chase (the player's race over) the super cop drives on along the road as a
// traffic car does, and a car standing in its lane (a racer held on its brakes after its
// finish) does not stop it for good: coming up its lane, or standing right behind that car
// when the chase ended, it pulls out round it through the lane beside, which is clear, and
// drives on past it. It never stays against the standing car (the driven races' bound for two
// cars in contact is 5 s) and never pushes it along the road.
TEST_F(SuperCopRace, OutOfItsChaseTheSuperCopPullsOutRoundACarStandingInItsLane)
{
    struct Case {
        const char* name;
        float gap; // metres from the super cop's nose to the standing car's tail
        float kmh; // the super cop's speed then
    };
    for (const Case c : {Case{"coming up its lane", 80.0f, 60.0f}, Case{"standing a few metres behind it", 3.0f, 0.0f},
                         Case{"standing right behind it", 0.3f, 0.0f}}) {
        SCOPED_TRACE(c.name);
        constexpr int kChunk = 20;
        const int cop = StartWithSuperCop(kChunk - 10, 0.0f);
        set_player_input_handler(&standing_player);
        g_PlayerFinished = 1;
        g_GameState = GS_PLAYER_FINISHED;
        // Racer 0's car stands in the lane, held as a racer after its finish is.
        const int standing = g_RacerInfo[0].object;
        main_objects[standing].m_active = 1;
        ASSERT_TRUE(reposition_on_road(standing, kChunk, 0));
        Agent(0).ChangeState(FINISHED);
        for (int frame = 0; frame < 60; ++frame)
            Frame();
        ASSERT_EQ(State(), SUPERCOP_INACTIVE);
        // The super cop behind it in its lane, facing the same way.
        RealObject& body = *main_objects[cop].m_physics;
        const RealObject& other = *main_objects[standing].m_physics;
        const D3DMATRIX m = other.GetMatrix();
        const D3DVECTOR at = other.GetPosition();
        const float back = (HalfLength(cop) + HalfLength(standing)) / kInputUnitsScale + c.gap / kInputUnitsScale;
        const float heading = rceng_get_chunk_heading(main_objects[standing].m_chunk, 1);
        body.MoveTo({at.x - m.m(2, 0) * back, at.y + 1.0f, at.z - m.m(2, 2) * back}, {0.0f, heading, 0.0f});
        const kit::Vec3 f{m.m(2, 0), m.m(2, 1), m.m(2, 2)};
        const double v = c.kmh / 3.6; // the body's speeds are in metres a second
        body.GetKitObject()->SetCentreVelocity({f.x * v, f.y * v, f.z * v});
        body.GetKitObject()->SetRotationSpeed({0, 0, 0});
        main_objects[cop].m_chunk = main_objects[cop].m_prev_chunk = main_objects[standing].m_chunk;
        D3DVECTOR last = other.GetPosition();
        float contact = 0.0f, longest = 0.0f, pushed = 0.0f, passed = -1.0f;
        for (int frame = 0; frame < 1200 && passed < 0.0f; ++frame) {
            Frame();
            const bool touching = Touching(cop, standing, 0.2f);
            contact = touching ? contact + kFrameS : 0.0f;
            longest = std::max(longest, contact);
            // How far the standing car moved while the super cop was against it.
            const D3DVECTOR p = other.GetPosition();
            if (touching)
                pushed += std::hypot(p.x - last.x, p.z - last.z) * kInputUnitsScale;
            last = p;
            // Wholly past it: its tail ahead of the standing car's nose.
            const D3DVECTOR q = body.GetPosition();
            const float ahead = ((q.x - p.x) * m.m(2, 0) + (q.z - p.z) * m.m(2, 2)) * kInputUnitsScale;
            if (ahead > HalfLength(cop) + HalfLength(standing))
                passed = static_cast<float>(frame + 1) * kFrameS;
        }
        std::printf("%s: past the standing car after %.1f s, the longest against it %.1f s, it moved %.2f m\n", c.name,
                    static_cast<double>(passed), static_cast<double>(longest), static_cast<double>(pushed));
        EXPECT_GT(passed, 0.0f) << "it never drove past the standing car in 60 s";
        EXPECT_LT(longest, 5.0f) << "seconds against the standing car";
        EXPECT_LT(pushed, 0.5f) << "metres the standing car was pushed along";
        EXPECT_EQ(State(), SUPERCOP_INACTIVE);
        g_PlayerFinished = 0;
        TearDown();
        SetUp();
    }
}

// Driving after the player, the super cop keeps its room to the other cars in its lane: coming
// up at speed behind two cars standing abreast across both lanes of its side (a queue it
// cannot pass), patrolling with its target twelve chunks on, so that its drive values give
// full gas, it stops behind them and stays there; it never stays against them (the driven
// races' bound for two cars in contact is 5 s) and never pushes them along the road.
TEST_F(SuperCopRace, PatrollingTheSuperCopStopsBehindCarsStandingAcrossItsLanes)
{
    const int cop = StartWithSuperCop(rceng_wrap_chunk(kStartChunk - 18), 0.0f);
    set_player_input_handler(&standing_player);
    const int chunk = rceng_wrap_chunk(main_objects[player_info.object].m_chunk - 12);
    // Racers 0 and 1 stand abreast in the two lanes, no agent driving them, on the handbrake
    // and held where they stand until something pushes them.
    std::vector<int> standing;
    for (int lane = 0; lane < 2; ++lane) {
        const int car = g_RacerInfo[static_cast<std::size_t>(lane)].object;
        main_objects[car].m_active = 1;
        main_objects[car].m_handler = [](int object) {
            CCarControls held = Agent(CAIManager::GetFSMIndex(object)).m_Controls;
            held.SetGas(0.0f);
            held.SetBrake(0.0f);
            held.SetHandbrake(true);
            run_car_controller(object, held);
            hold_standing_car(object, 0.5f);
            return 0;
        };
        put_on_lane(car, chunk, lane, 0.0f, 0.0f);
        standing.push_back(car);
    }
    // The super cop 50 m behind them in lane 0 at 80 km/h.
    put_on_lane(cop, chunk, 0, -50.0f, 80.0f / 3.6f);
    std::vector<D3DVECTOR> last;
    for (int car : standing)
        last.push_back(main_objects[car].m_physics->GetPosition());
    std::vector<float> contact(standing.size(), 0.0f);
    float longest = 0.0f, pushed = 0.0f;
    bool came_up = false;
    for (int frame = 0; frame < 600; ++frame) {
        Frame();
        for (std::size_t i = 0; i < standing.size(); ++i) {
            const bool touching = Touching(cop, standing[i], 0.2f);
            contact[i] = touching ? contact[i] + kFrameS : 0.0f;
            longest = std::max(longest, contact[i]);
            const D3DVECTOR p = main_objects[standing[i]].m_physics->GetPosition();
            if (touching)
                pushed = std::max(pushed, std::hypot(p.x - last[i].x, p.z - last[i].z) * kInputUnitsScale);
            else
                last[i] = p;
        }
        // Patrolling as it comes within 30 m of them.
        const D3DVECTOR q = main_objects[cop].m_physics->GetPosition();
        const D3DVECTOR p = main_objects[standing[0]].m_physics->GetPosition();
        if (!came_up && std::hypot(q.x - p.x, q.z - p.z) * kInputUnitsScale < 30.0f) {
            came_up = true;
            EXPECT_EQ(State(), PATROL) << ai_state_name(State());
        }
    }
    std::printf("the longest against a standing car %.1f s, pushed %.2f m\n", static_cast<double>(longest),
                static_cast<double>(pushed));
    EXPECT_TRUE(came_up);
    EXPECT_LT(longest, 5.0f) << "seconds against a standing car";
    EXPECT_LT(pushed, 0.5f) << "metres a standing car was pushed along while the super cop was against it";
}

} // namespace
