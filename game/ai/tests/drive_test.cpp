// A racer agent driving its car round the generated stage: the lane choice picks the
// waypoint, DriveToPosition and UpdateCarControls turn it into the car's inputs, the
// physics world and the object loop move the car, and the road events count its laps.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "car_stage_fixture.hpp"
#include "engine/object_loop.hpp"
#include "engine/timer.hpp"
#include "game/ai/ai_common.hpp"
#include "game/ai/ai_manager.hpp"
#include "game/ai/ai_object.hpp"
#include "game/ai/ai_seams.hpp"
#include "game/ai/bonus_set.hpp"
#include "game/ai/car_control.hpp"
#include "game/ai/fsm.hpp"
#include "game/ai/race_events.hpp"
#include "game/ai/racer_agents.hpp"
#include "game/ai/short_term.hpp"
#include "game/ai/waypoints.hpp"
#include "game/cars/reposition.hpp"
#include "game/race/game_state.hpp"
#include "physics/world.hpp"
#include "physics_kit/kit.hpp"
#include "plat/clock.hpp"
#include "shared/singleton.hpp"

namespace {

using gametest::kStageChunks;
constexpr double kDrivePi = 3.14159265358979323846;

class RacerDrive : public gametest::CarStage {
protected:
    void SetUp() override
    {
        CarStage::SetUp();
        g_timer.m_frame_time = 0.05f;
        set_ai_frame_time_for_tests(0.05f);
        reset_car_control_for_tests();
        reset_reposition_for_tests();
        set_ai_seam_recording(true);
        write_ini("GAME.INI", gametest::ini({"[Options]", "opponents=1", "NrOpponents=1"}));
        config_files().Register("GAME.INI", kGameSettings);
        // The stage is a circuit of three laps; the slow-down by distance to the player is
        // off (all factors 1), so the parked player's car does not change the racer's speed.
        g_RaceInfo.stages.assign(1, StageRecord{});
        g_RaceInfo.stages[0].circuit = 1;
        g_RaceInfo.etappe = 0;
        g_RaceInfo.nr_laps = 3;
        g_RaceInfo.race_mode = 0;
        std::string intel = read_ini("INTEL.INI");
        for (const char* key : {"minSpeedFactorEasy=0.000000"}) {
            const auto at = intel.find(key);
            ASSERT_NE(at, std::string::npos) << key;
            intel.replace(at, std::string(key).size(), "minSpeedFactorEasy=1.000000");
        }
        write_ini("INTEL.INI", intel);
        load_ai_settings();
        ASSERT_GT(g_AIDifficulty.steer_factor, 0.0f);
        g_DrivingEnabled = 1;
        g_MainLoopRunning = 1;
    }
    void TearDown() override
    {
        g_DrivingEnabled = 0;
        g_MainLoopRunning = 0;
        set_ai_seam_recording(false);
        CSingletonKiller::FreeInstance();
        set_ai_frame_time_for_tests(-1.0f);
        g_timer.m_frame_time = 0.0f;
        g_RaceInfo = RaceInfo();
        CarStage::TearDown();
    }

    // The race: the player's car parked on the right side (lane `parkedLane`, `parked`
    // chunks ahead of the start), the racer's car on chunk 0, lane 0 of the right side,
    // linked to racer entry 0, and the agents prepared.
    void Start(int parked, int parkedLane)
    {
        CAIBonusSet::CreateInstance();
        create_ai_manager();
        init_ai_waypoints();
        CAICarClassForces::Instance().Init();
        CAICurveData::Instance().Init();

        car_creation_record p = Record(CK_PLAYER, parked, 1);
        p.lane = parkedLane;
        player_info.object = init_car_object(p);
        Settle(player_info.object, 50);

        m_racer = CAIManager::Instance().GetObject(0);
        car_creation_record r = Record(CK_RACER, 0, 1);
        r.lane = 0;
        r.agent = 0;
        m_car = init_car_object(r);
        m_racer->SetObjectIndex(m_car);
        m_racer->SetVehicle(0);
        init_ai_agents();
        reset_racer_distance(m_car);
    }

    // One frame: the racer steers to the waypoint of its lane choice, its controls go to
    // the car, the world steps and the objects take the bodies' poses.
    void Frame()
    {
        if (CAIShortTerm* st = m_racer->GetShortTerm())
            st->Update();
        const int way = choose_agent_lane(0);
        const int w = g_LaneChoices[way].waypoint;
        const D3DVECTOR at = g_driver_map[w].m_position;
        DriveToPosition(0, w, at.x, at.y, at.z);
        UpdateCarControls(0);
        update_physics_objects();
        track_agent_chunk(0);
        handle_racer_road_events(0);
        ++m_frames;
    }

    float Speed() const { return main_objects[m_car].m_velocity.z; }
    int Chunk() const { return main_objects[m_car].m_chunk; }
    // Turns the car round where it stands (as a hit may); its matrix before.
    D3DMATRIX TurnRound() const
    {
        RealObject* body = main_objects[m_car].m_physics;
        const D3DMATRIX ahead = body->GetMatrix();
        D3DMATRIX turned = ahead;
        for (int k = 0; k < 3; ++k) {
            turned.m(0, k) = -turned.m(0, k);
            turned.m(2, k) = -turned.m(2, k);
        }
        body->MoveToMatrix(body->GetPosition(), turned);
        d3d_get_object(main_objects[m_car].m_object3d).world = body->GetMatrix();
        return ahead;
    }

    CAIObject* m_racer = nullptr;
    int m_car = -1;
    int m_frames = 0;
};

// The chunks of the stage's bends (7.5 degrees a chunk) and of its long straight.
bool in_bend(int chunk)
{
    return chunk >= 30 && chunk <= 50;
}
bool on_straight(int chunk)
{
    return chunk >= 110 || chunk <= 10;
}

struct RunResult {
    std::vector<D3DVECTOR> positions;
    std::vector<int> chunks;
    int laps = 0;
    float bend_speed = 0, straight_speed = 0;
    float closest = 1e9f;
    float parked_speed = 0;
    float largest_step = 0;
    float weave = 0;
    bool finished = false;
};

} // namespace

TEST_F(RacerDrive, ThreeLapsInLaneSlowerInTheBendsPassingAParkedCar)
{
    const auto run = [this]() {
        Start(10, 0);
        RunResult out;
        int bend_frames = 0, straight_frames = 0;
        int previous = Chunk();
        for (int frame = 0; frame < 20000 && m_racer->m_Laps < 3; ++frame) {
            Frame();
            const D3DVECTOR p =
                m_racer->m_ObjectIndex >= 0 ? main_objects[m_car].m_physics->GetPosition() : D3DVECTOR{};
            if (!out.positions.empty())
                out.largest_step =
                    std::max(out.largest_step, std::hypot(p.x - out.positions.back().x, p.z - out.positions.back().z));
            out.positions.push_back(p);
            const int c = Chunk();
            if (c != previous) {
                EXPECT_EQ(c, (previous + 1) % kStageChunks) << "chunks in order; frame " << frame;
                out.chunks.push_back(c);
                previous = c;
            }
            if (frame > 200 && on_straight(c) && (c < 6 || c > 14)) {
                // Off the nearer lane centre of the right side (20 and 60 across the road).
                const c_chunk& k = g_road.chunk(c);
                const float across = (p.x - k.m_point.x) * k.m_lateral.x + (p.z - k.m_point.z) * k.m_lateral.z;
                out.weave = std::max(out.weave, std::min(std::fabs(across - 20.0f), std::fabs(across - 60.0f)));
            }
            if (frame > 200 && in_bend(c)) {
                out.bend_speed += Speed();
                ++bend_frames;
            } else if (frame > 200 && on_straight(c)) {
                out.straight_speed += Speed();
                ++straight_frames;
            }
            const D3DVECTOR q = main_objects[player_info.object].m_physics->GetPosition();
            out.closest = std::min(out.closest, std::hypot(p.x - q.x, p.z - q.z));
            const D3DVECTOR qv = main_objects[player_info.object].m_physics->GetVelocity();
            out.parked_speed = std::max(out.parked_speed, std::hypot(qv.x, qv.z));
        }
        out.laps = m_racer->m_Laps;
        out.bend_speed /= static_cast<float>(std::max(1, bend_frames));
        out.straight_speed /= static_cast<float>(std::max(1, straight_frames));
        out.finished = ai_seam_racer_finished(0);
        return out;
    };
    const RunResult first = run();
    EXPECT_EQ(first.laps, 3) << "frames " << m_frames;
    EXPECT_TRUE(first.finished);
    EXPECT_EQ(static_cast<int>(first.chunks.size()), 3 * kStageChunks) << "every chunk of three laps, in order";
    EXPECT_LT(first.bend_speed, first.straight_speed);
    EXPECT_GT(first.bend_speed, 5.0f) << "it does drive through the bends";
    EXPECT_LT(first.parked_speed, 2.0f) << "the parked car was never pushed";
    EXPECT_GT(first.closest, 25.0f) << "passed in the other lane";
    EXPECT_LT(first.weave, 10.0f) << "holds a lane on the straight";
    EXPECT_LT(first.largest_step, 35.0f) << "never put back on the road (no jump between frames)";

    TearDown();
    SetUp();
    const RunResult second = run();
    ASSERT_EQ(second.positions.size(), first.positions.size());
    for (std::size_t i = 0; i < first.positions.size(); ++i) {
        ASSERT_EQ(second.positions[i].x, first.positions[i].x) << "frame " << i;
        ASSERT_EQ(second.positions[i].z, first.positions[i].z) << "frame " << i;
    }
}

TEST_F(RacerDrive, CurveValuesAndLinksOfTheGeneratedStage)
{
    init_ai_waypoints();
    const CAIWayPointManager& m = CAIWayPointManager::Instance();
    ASSERT_EQ(m.GetCount(), 4 * 128);
    const float bend = static_cast<float>(7.5 * kDrivePi / 180 * 3.14);
    for (int k = 0; k < 4; ++k) {
        // The loop closes by a small turn spread over every chunk.
        EXPECT_NEAR(m.GetPoint(4 * 5 + k)->m_CurveValue, 0.0f, 0.01f) << "straight, lane " << k;
        // The right side drives the left bend as it comes, the left side against it.
        EXPECT_NEAR(std::fabs(m.GetPoint(4 * 25 + k)->m_CurveValue), bend, 0.05f) << "bend, lane " << k;
    }
    EXPECT_LT(m.GetPoint(4 * 25 + 2)->m_CurveValue * m.GetPoint(4 * 25 + 0)->m_CurveValue, 0.0f)
        << "the two sides turn opposite ways";
    // Each side's lanes follow that side's direction; the side links cross into the next
    // chunk of that direction.
    EXPECT_EQ(get_waypoint_successor(4 * 5 + 2, 1), 4 * 6 + 2);
    EXPECT_EQ(get_waypoint_successor(4 * 5 + 2, 0), 4 * 6 + 3);
    EXPECT_EQ(get_waypoint_successor(4 * 5 + 3, 2), 4 * 6 + 2);
    EXPECT_EQ(get_waypoint_successor(4 * 5 + 0, 1), 4 * 4 + 0);
    EXPECT_EQ(get_waypoint_successor(4 * 5 + 0, 0), 4 * 4 + 1);
    EXPECT_EQ(get_waypoint_successor(4 * 5 + 1, 2), 4 * 4 + 0);
    EXPECT_EQ(get_waypoint_successor(4 * 0 + 0, 1), 4 * 127 + 0) << "round the loop";
    EXPECT_EQ(get_waypoint_successor(4 * 5 + 3, 0), -1);
    EXPECT_EQ(get_waypoint_successor(4 * 5 + 2, 2), -1);
}

// ---- short-term avoidance on the physics world ----

namespace {

// A box body of `mass` standing for main object `object` at `ahead` units in front of the
// car and `right` to its right, moving at `closing` (game units a second) towards the car
// (negative: away).
RealObject* Box(int car, int object, double mass, float ahead, float right, float closing)
{
    const c_3dobject& o = d3d_get_object(main_objects[car].m_object3d);
    const D3DMATRIX& m = o.world;
    PhysicalObjectTemplate t;
    t.kit.name = "box";
    t.kit.mass = mass;
    t.userValue = object;
    t.geometry = g_PhysicalWorld.CreateShapedPhysicalObject("AvoidBox" + std::to_string(object), 0, {20, 20, 20}, {});
    const D3DVECTOR at{o.position.x + m._31 * ahead + m._11 * right, o.position.y + 8,
                       o.position.z + m._33 * ahead + m._13 * right};
    RealObject* body = g_PhysicalWorld.CreateAndInitObject("RealObject", t, at);
    main_objects[object].m_physics = body;
    main_objects[object].m_name = "box";
    // The kit's axes: find the sign that moves the body against the car's heading.
    const kit::Vec3 v{m._31, 0, m._33};
    body->GetKitObject()->SetCentreVelocity(v);
    const D3DVECTOR g = body->GetVelocity();
    const float sign = g.x * m._31 + g.z * m._33 > 0 ? -1.0f : 1.0f;
    const double speed = closing / std::hypot(g.x, g.z);
    body->GetKitObject()->SetCentreVelocity({v.x * sign * speed, 0, v.z * sign * speed});
    return body;
}

} // namespace

TEST_F(RacerDrive, ThePhantomSteersAwayFromWhatClosesInAndWeighsItByMass)
{
    Start(10, 0);
    CAIShortTerm* st = m_racer->GetShortTerm();
    ASSERT_NE(st, nullptr);
    main_objects[m_car].m_velocity = {0, 0, 0};
    st->Update();
    EXPECT_EQ(st->GetPhantom().GetObjectCount(), 0) << "neither the road, the own car nor its wheels";
    EXPECT_FALSE(st->IsActive());

    // A box closing head-on, a hair to the left of the car's axis: full correction right.
    const int a = main_objects.get_new();
    Box(m_car, a, 1.0, 60, -0.5f, 100);
    st->Update();
    ASSERT_EQ(st->GetPhantom().GetObjectCount(), 1);
    ASSERT_TRUE(st->IsActive());
    EXPECT_FLOAT_EQ(st->GetSteerPart(), 1.0f);
    m_racer->m_Controls.SetSteer(0);
    m_racer->m_ShortTermBlend = 0.5f;
    m_racer->ApplyShortTermSteer();
    EXPECT_FLOAT_EQ(m_racer->m_Controls.m_Steer, 50.0f);

    // A box of mass 1000 passing 30 to the right at the same speed: the default-template
    // box (mass 1.0) weighs ten times as much.
    const int b = main_objects.get_new();
    Box(m_car, b, 1000.0, 60, 30, 100);
    st->Update();
    const float u = -5.0f / (30.0f + 1.0f);
    EXPECT_NEAR(st->GetSteerPart(), (10.0f * 1.0f + u) / 11.0f, 0.01f);
}

TEST_F(RacerDrive, NothingClosingLeavesTheSteeringAloneAndReversingMovesThePhantomBack)
{
    Start(10, 0);
    CAIShortTerm* st = m_racer->GetShortTerm();
    ASSERT_NE(st, nullptr);
    const int a = main_objects.get_new();
    Box(m_car, a, 1.0, 60, 0, -100); // moving away
    st->Update();
    EXPECT_EQ(st->GetPhantom().GetObjectCount(), 1);
    EXPECT_FALSE(st->IsActive());
    m_racer->m_Controls.SetSteer(-30);
    m_racer->ApplyShortTermSteer();
    EXPECT_EQ(m_racer->m_Controls.m_Steer, -30.0f);

    const c_3dobject& o = d3d_get_object(main_objects[m_car].m_object3d);
    const auto along = [&]() {
        const D3DVECTOR c = st->GetPhantom().GetPosition();
        return (c.x - o.position.x) * o.world._31 + (c.z - o.position.z) * o.world._33;
    };
    main_objects[m_car].m_velocity = {0, 0, -25};
    st->Update();
    EXPECT_NEAR(along(), -62.5f, 0.5f) << "half the way back at half the offset speed";
    main_objects[m_car].m_velocity = {0, 0, 80};
    st->Update();
    EXPECT_NEAR(along(), 125.0f, 0.5f) << "at full speed the back face is at the car's centre";
}

TEST_F(RacerDrive, ALooseRacerIsPutBackAtMostOnceASecondAndACopNever)
{
    plat::ManualClock clock(50000);
    plat::set_clock(&clock);
    Start(10, 0);
    RealObject* body = main_objects[m_car].m_physics;
    const auto loose = [&](int entry) {
        CAIObject& a = *CAIManager::Instance().GetObject(entry);
        const D3DVECTOR p = body->GetPosition();
        body->MoveTo({p.x + 300, p.y + 500, p.z}, {0, 0, 0});
        d3d_get_object(main_objects[m_car].m_object3d).position = body->GetPosition();
        a.m_Controls.UpdateAirTime(0, 2.6f);
        const D3DVECTOR at = g_driver_map[4 * 3 + 2].m_position;
        DriveToPosition(entry, 0, at.x, at.y, at.z);
        return body->GetPosition().y < p.y + 100; // put back on the road
    };
    EXPECT_TRUE(loose(0));
    clock.advance_ms(500);
    EXPECT_FALSE(loose(0)) << "within the second";
    clock.advance_ms(600);
    EXPECT_TRUE(loose(0));

    m_racer->SetObjectIndex(-1);
    CAIObject& cop = *CAIManager::Instance().GetObject(8);
    cop.SetObjectIndex(m_car);
    cop.SetVehicle(0);
    clock.advance_ms(2000);
    EXPECT_FALSE(loose(8)) << "a cop is never put back by the drive step";
    plat::set_clock(nullptr);
}

TEST_F(RacerDrive, OnlyTheSuperCopKeepsDrivingBackwards)
{
    Start(10, 0);
    for (const auto& [entry, expected] : {std::pair{0, 0.0f}, std::pair{26, -5.0f}}) {
        m_racer->SetObjectIndex(-1);
        CAIObject& a = *CAIManager::Instance().GetObject(entry);
        a.SetObjectIndex(m_car);
        a.SetVehicle(0);
        main_objects[m_car].m_velocity.z = -5.0f;
        UpdateCarControls(entry);
        EXPECT_EQ(main_objects[m_car].m_velocity.z, expected) << entry;
        a.SetObjectIndex(-1);
    }
}

// A racer turned round on the road (by a hit): the point it drives to is behind it. It
// reverses to it along the road, staying on the road and no faster than a walking pace, and
// after 3 s of it is put back on the road facing its way, and drives on. (Reversing at full
// power with its wheels turned away from its point, a racer left the road within 2 s.)
TEST_F(RacerDrive, ARacerTurnedRoundReversesOnTheRoadAndIsPutBackFacingItsWay)
{
    plat::ManualClock clock(50000);
    plat::set_clock(&clock);
    Start(10, 0);
    RealObject* body = main_objects[m_car].m_physics;
    const D3DMATRIX ahead = TurnRound();
    const auto facing_ahead = [&] {
        const D3DMATRIX m = body->GetMatrix();
        return m.m(2, 0) * ahead.m(2, 0) + m.m(2, 2) * ahead.m(2, 2) > 0.9f;
    };
    ASSERT_FALSE(facing_ahead());
    float fastest_back = 0.0f, widest = 0.0f;
    int frame = 0;
    for (; frame < 90 && !facing_ahead(); ++frame) {
        Frame();
        clock.advance_ms(50);
        fastest_back = std::max(fastest_back, -Speed());
        const D3DVECTOR p = body->GetPosition();
        const c_chunk& k = g_road.chunk(Chunk());
        widest = std::max(widest, std::fabs((p.x - k.m_point.x) * k.m_lateral.x + (p.z - k.m_point.z) * k.m_lateral.z));
    }
    EXPECT_TRUE(facing_ahead()) << "put back facing its way";
    EXPECT_GE(frame, 55) << "after 3 s with its point behind it";
    EXPECT_LT(fastest_back, 5.5f) << "reversing at a walking pace";
    EXPECT_LT(widest, 80.0f) << "on the road (two 40-wide lanes a side)";
    for (int i = 0; i < 40; ++i) {
        Frame();
        clock.advance_ms(50);
    }
    EXPECT_GT(Speed(), 5.0f) << "and drives on";
    plat::set_clock(nullptr);
}

// A police car turned round on the road while it chases on the lanes (a local cop) or drives
// to its goal (the super cop): the point it steers to is behind it. Its wheels take its rear
// towards the point, so it stays on the road and backs no faster than a walking pace; turned
// the other way it would steer away from the point and off the road.
TEST_F(RacerDrive, APoliceCarTurnedRoundStaysOnTheRoad)
{
    for (const int entry : {AI_FIRST_LOCALCOP, AI_SUPERCOP}) {
        SCOPED_TRACE(entry);
        plat::ManualClock clock(50000);
        plat::set_clock(&clock);
        Start(10, 0);
        m_racer->SetObjectIndex(-1);
        CAIObject& cop = *CAIManager::Instance().GetObject(entry);
        cop.SetObjectIndex(m_car);
        cop.SetVehicle(0);
        RealObject* body = main_objects[m_car].m_physics;
        TurnRound();
        float fastest_back = 0.0f, widest = 0.0f;
        for (int frame = 0; frame < 80; ++frame) {
            const D3DVECTOR p = body->GetPosition();
            const c_chunk& k = g_road.chunk(Chunk());
            // The point: on lane 0, two chunks ahead of the car along the road.
            const D3DVECTOR at{k.m_point.x + 20.0f * k.m_lateral.x + 240.0f * k.m_direction.x, p.y,
                               k.m_point.z + 20.0f * k.m_lateral.z + 240.0f * k.m_direction.z};
            if (entry == AI_SUPERCOP)
                SteerToPosition(entry, at.x, at.y, at.z);
            else
                DriveToPosition(entry, -1, at.x, at.y, at.z);
            EXPECT_NE(cop.m_TargetBehind, 0) << "frame " << frame;
            UpdateCarControls(entry);
            update_physics_objects();
            clock.advance_ms(50);
            fastest_back = std::max(fastest_back, -Speed());
            const D3DVECTOR q = body->GetPosition();
            const c_chunk& c = g_road.chunk(Chunk());
            widest =
                std::max(widest, std::fabs((q.x - c.m_point.x) * c.m_lateral.x + (q.z - c.m_point.z) * c.m_lateral.z));
        }
        EXPECT_LT(fastest_back, 5.5f) << "backing at a walking pace";
        EXPECT_LT(widest, 80.0f) << "on the road (two 40-wide lanes a side)";
        cop.SetObjectIndex(-1);
        plat::set_clock(nullptr);
        TearDown();
        SetUp();
    }
}

// A racer off the road's triangles (hit onto the land): once a break-free attempt it made
// there is over and it still is off the road, it is put back on the road; on the road
// nothing moves it. (Sent to break free every 10 s while it crawled on the land, a racer
// stayed off the road for 94 s: the really-stuck placement was never reached.)
TEST_F(RacerDrive, ARacerStillOffTheRoadAfterBreakingFreeIsPutBackOnIt)
{
    Start(10, 0);
    RealObject* body = main_objects[m_car].m_physics;
    const c_chunk& k = g_road.chunk(Chunk());
    const D3DVECTOR on = body->GetPosition();
    ASSERT_TRUE(over_road_triangles(on, Chunk()));
    put_back_racer_off_road(*m_racer, m_car);
    EXPECT_EQ(body->GetPosition().x, on.x) << "on the road it stays where it is";
    // Onto the land beside the road, 150 out from the chunk's line.
    const D3DVECTOR land{k.m_point.x + 150.0f * k.m_lateral.x, on.y, k.m_point.z + 150.0f * k.m_lateral.z};
    body->MoveToMatrix(land, body->GetMatrix());
    ASSERT_FALSE(over_road_triangles(land, Chunk()));
    m_racer->ChangeState(BREAK_FREE);
    put_back_racer_off_road(*m_racer, m_car);
    EXPECT_FALSE(over_road_triangles(body->GetPosition(), Chunk())) << "not while it breaks free";
    m_racer->ChangeState(RACING);
    put_back_racer_off_road(*m_racer, m_car);
    EXPECT_TRUE(over_road_triangles(body->GetPosition(), main_objects[m_car].m_chunk)) << "put back on the road";
}
