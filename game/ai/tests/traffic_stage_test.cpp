// Civilian traffic on the generated stage with the sample traffic cars: the parked pool,
// the handler that lets cars left behind come to rest, the path cars along their points,
// and traffic driving round the player over many frames of the object loop and physics.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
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
#include "game/ai/bonus_set.hpp"
#include "game/ai/fsm.hpp"
#include "game/ai/racer_agents.hpp"
#include "game/ai/traffic.hpp"
#include "game/cars/car_dynamics.hpp"
#include "game/race/config_files.hpp"
#include "game/race/game_state.hpp"
#include "game/race/paths.hpp"
#include "physics/units.hpp"
#include "physics/world.hpp"
#include "physics_kit/kit.hpp"
#include "plat/rand.hpp"
#include "quorsupport/debuglog.hpp"
#include "shared/singleton.hpp"
#include "traffic_cars.hpp"
#include "vehicletable/sample_vehicles.hpp"

namespace {

using gametest::kStageChunks;

class TrafficStage : public gametest::CarStage {
protected:
    void SetUp() override
    {
        CarStage::SetUp();
        // Room for the pool: every car brings its wheels, lights and damage parts.
        ASSERT_FALSE(main_objects.get_used(0));
        free_main_objects();
        init_main_objects(400);
        d3d_exit_objects();
        d3d_init_objects(1500);
        g_timer.m_frame_time = 0.05f;
        set_ai_frame_time_for_tests(0.05f);
        reset_traffic_for_tests();
        set_traffic_links({[] { return 3; }, [] { return false; }});
        reset_physics_average_for_tests();
        const std::string file = config_files().GetFileName(kCarConfigurations);
        const auto vehicles = vehicletable::sample_vehicles();
        for (std::size_t i = 0; i < vehicles.size(); ++i) {
            if (vehicles[i].name.rfind("Traffic_", 0) != 0)
                continue;
            g_VehicleDataList.LoadVehicle(file, "cars", static_cast<int>(i));
            const CVehicleData& v = g_VehicleDataList.GetVehicle(g_VehicleDataList.Count() - 1);
            car_seam_values().animations.push_back({v.m_AnimationName, LoadSection(v.m_AnimationName)});
        }
        g_RaceInfo.stages.assign(1, StageRecord{});
        g_RaceInfo.visible_chunks = 30;
        g_RaceInfo.start_chunk = 0;
        g_RaceInfo.direction = 0;
        g_RaceInfo.driving_flag = 0;
        g_RaceOptions.traffic = 1;
        load_ai_settings();
        ASSERT_GT(g_AIDifficulty.max_speed80, 10.0f);
        plat::crt_srand(1);
        CAIBonusSet::CreateInstance();
        CAIManager::CreateInstance();
    }
    void TearDown() override
    {
        g_DrivingEnabled = 0;
        g_MainLoopRunning = 0;
        reset_traffic_for_tests();
        clear_paths();
        CSingletonKiller::FreeInstance();
        set_ai_frame_time_for_tests(-1.0f);
        g_timer.m_frame_time = 0.0f;
        g_RaceInfo = RaceInfo();
        g_RaceOptions = RaceOptionFlags();
        player_info = PlayerInfo();
        CarStage::TearDown();
    }

    static void Traffic(int left, int right, const std::vector<std::string>& lines = {"Traffic_Van,100"})
    {
        std::string text = "[Traffic Track 0]\r\nRANDOM=1\r\nCOUNT=" + std::to_string(lines.size()) +
                           "\r\nMAX_TRAFFIC_RIGHT=" + std::to_string(right) +
                           "\r\nMAX_TRAFFIC_LEFT=" + std::to_string(left) + "\r\n";
        for (std::size_t i = 0; i < lines.size(); ++i)
            text += std::to_string(i) + "=" + lines[i] + "\r\n";
        write_ini("TRAFFIC.INI", text);
    }
    // The player's car on the right side's lane 0 at the chunk.
    // It is held where it stands (out of the simulation, so it does not roll).
    static int Player(int chunk)
    {
        car_creation_record r = Record(CK_PLAYER, chunk, 1);
        const int p = init_car_object(r);
        player_info.object = p;
        Teleport(p, chunk);
        return p;
    }
    // The generated stage's paths loaded; the index of its (last) exit of the kind, -1 if none.
    static int GeneratedStageExit(int kind)
    {
        std::filesystem::copy_file(testsupport::product_dir() / "Game" / "etappe00.pth", "etappe00.pth",
                                   std::filesystem::copy_options::overwrite_existing);
        g_RaceInfo.etappe = 0;
        init_3d_paths();
        int exit = -1;
        for (int p = 0; p < g_path_count; ++p)
            if (g_paths[p].type == kind)
                exit = p;
        return exit;
    }
    static int Entry(int car) { return trafficcars::entry_of(car); }
    static CAIObject& AgentOf(int car) { return trafficcars::agent_of(car); }
    static std::vector<int> TrafficCars()
    {
        std::vector<int> cars;
        for (int e = AI_FIRST_TRAFFIC; e < AI_NUM_FSM_ENTRIES; ++e) {
            const int o = CAIManager::Instance().GetObject(e)->GetObjectIndex();
            if (o != -1)
                cars.push_back(o);
        }
        return cars;
    }
    // One frame: the handlers of the window round the player, the physics, the placement.
    static void Frame(int player)
    {
        Drive(player);
        ai_check_cars_outside_handling_range(player);
    }
    // One frame with no placing of cars: the handlers of the window round the player and the
    // physics.
    static void Drive(int player)
    {
        rceng_handle_objects(main_objects[player].m_chunk, 2 * g_RaceInfo.visible_chunks);
        update_physics_objects();
    }
    // Moves the player's car (at rest) to a chunk of lane 0 on the right.
    static void Teleport(int player, int chunk)
    {
        c_obj_main& o = main_objects[player];
        D3DVECTOR p;
        rceng_get_waypoint_position(&p, chunk, 0, 1);
        p.y += 2.0f;
        rceng_remove_object_from_waypoint(player);
        o.m_physics->MoveTo(p, {0, rceng_get_chunk_heading(chunk, 1), 0});
        c_3dobject& t = d3d_get_object(o.m_object3d);
        t.world = o.m_physics->GetMatrix();
        t.position = {t.world._41, t.world._42, t.world._43};
        o.m_chunk = chunk;
        o.m_prev_chunk = chunk;
        rceng_add_object_to_waypoint(player, 0);
        set_physical_object_active(o.m_physics, false);
    }
    static void PutInLane(int car, int pool_chunk, int chunk, int lane, float speed, float further = 0.0f, int side = 1,
                          float aside = 0.0f, float turn = 0.0f)
    {
        trafficcars::put_in_lane(car, pool_chunk, chunk, lane, speed, further, side, aside, turn);
    }
};

TEST_F(TrafficStage, TrafficOffLogsAndCreatesNothing)
{
    Traffic(2, 2);
    g_RaceOptions.traffic = 0;
    quor_detail::reset_debug_log_for_tests(); // the next line opens the name afresh
    std::filesystem::remove("debug.txt");
    set_debug_output(0, 1);
    const auto used = [] {
        int n = 0;
        for (int i = 0; i < main_objects.size(); ++i)
            n += main_objects.get_used(i) ? 1 : 0;
        return n;
    };
    const int before = used();
    init_traffic_cars();
    set_debug_output(0, 0);
    EXPECT_EQ(used(), before);
    EXPECT_TRUE(TrafficCars().empty());
    std::ifstream in("debug.txt");
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("Traffic is disabled!, not creating traffic\n"), std::string::npos) << log;
    // The settings are read all the same.
    EXPECT_EQ(g_MaxTrafficLeft, 2);
    EXPECT_EQ(g_TrafficTypeCount, 1);
}

TEST_F(TrafficStage, ThePoolIsParkedAboveThePlayerNumberedDownBySide)
{
    const int player = Player(40);
    Traffic(0, 3);
    init_traffic_cars();
    const std::vector<int> cars = TrafficCars();
    ASSERT_EQ(cars.size(), 3u);
    const D3DVECTOR at = d3d_get_object(main_objects[player].m_object3d).position;
    for (std::size_t i = 0; i < cars.size(); ++i) {
        const c_obj_main& o = main_objects[cars[i]];
        const int n = 3 - static_cast<int>(i); // numbered 3, 2, 1 in creation order
        EXPECT_EQ(o.m_chunk, rceng_wrap_chunk(0 - 3 * n - 30 - 5)) << i;
        EXPECT_EQ(o.m_side, 1);
        EXPECT_EQ(o.m_active, 0);
        EXPECT_EQ(o.m_flags & 3, 3);
        EXPECT_EQ(Entry(cars[i]), AI_FIRST_TRAFFIC + static_cast<int>(i));
        const D3DVECTOR p = o.m_physics->GetPosition();
        EXPECT_NEAR(p.y - at.y, 100.0f * static_cast<float>(AI_FIRST_TRAFFIC + static_cast<int>(i) + 1), 1.0f);
        EXPECT_NEAR(p.x, at.x, 0.01f);
        EXPECT_NEAR(p.z, at.z, 0.01f);
        EXPECT_FALSE(o.m_physics->GetKitObject()->CollisionDetection());
        EXPECT_FALSE(o.m_physics->IsActive());
        // Parked cars stay where they hang.
    }
    for (int f = 0; f < 20; ++f)
        g_PhysicalWorld.Simulate(0.05f);
    EXPECT_NEAR(main_objects[cars[0]].m_physics->GetPosition().y - at.y, 2800.0f, 1.0f);
}

TEST_F(TrafficStage, TwentyFiveCarsTakeNoCollisionBits)
{
    Player(40);
    Traffic(12, 13, {"TOO_SLOW,Traffic_Van,30", "Traffic_Sedan,50", "GRANNY,Traffic_Truck,20"});
    const std::uint32_t before = PhysicalWorld::GetUniqueCollisionID();
    init_traffic_cars();
    const std::vector<int> cars = TrafficCars();
    ASSERT_EQ(cars.size(), 25u);
    EXPECT_EQ(PhysicalWorld::GetUniqueCollisionID(), before << 1);
    std::set<int> sides;
    for (const int c : cars) {
        EXPECT_EQ(main_objects[c].m_physics->GetCollisionGroup(), 0);
        sides.insert(main_objects[c].m_side);
    }
    EXPECT_EQ(sides, (std::set<int>{0, 1}));
    // The 26th finds no entry.
    EXPECT_FALSE(AddTrafficObject(cars[0], 0, DRIVING, 1, 0));
}

TEST_F(TrafficStage, TrafficDrivesItsLanesAndIsPlacedAgainAheadOfThePlayer)
{
    const int player = Player(10);
    Traffic(3, 3);
    init_traffic_cars();
    g_DrivingEnabled = 1;
    g_MainLoopRunning = 1;
    const std::vector<int> cars = TrafficCars();
    ASSERT_EQ(cars.size(), 6u);

    // Placed VISIBLECHUNKS - 1 ahead of the player, on both sides.
    std::set<int> placed_sides;
    for (int f = 0; f < 200; ++f) {
        Frame(player);
        for (const int c : cars)
            if (main_objects[c].m_active != 0 && main_objects[c].m_chunk == 10 + 29)
                placed_sides.insert(main_objects[c].m_side);
    }
    EXPECT_EQ(placed_sides, (std::set<int>{0, 1}));

    // The placed cars stand upright on the road of their chunk.
    for (const int c : cars) {
        const c_obj_main& o = main_objects[c];
        if (o.m_active == 0)
            continue;
        const D3DVECTOR p = d3d_get_object(o.m_object3d).position;
        const c_chunk& k = g_road.chunk(o.m_chunk);
        const float across = (p.x - k.m_point.x) * k.m_lateral.x + (p.z - k.m_point.z) * k.m_lateral.z;
        EXPECT_LT(std::fabs(across), 120.0f) << c;
        EXPECT_GT(d3d_get_object(o.m_object3d).world._22, 0.8f) << c;
    }

    // The player jumps ahead: the cars left behind lose their force, come to rest and are
    // switched off, and are placed again ahead of him.
    Teleport(player, 75);
    std::set<int> switched_off;
    std::set<int> placed_again;
    std::set<int> beyond;
    for (int f = 0; f < 1500 && placed_again.size() < cars.size(); ++f) {
        Frame(player);
        for (const int c : cars) {
            const c_obj_main& o = main_objects[c];
            const bool far = std::abs(signed_chunk_difference(75, o.m_chunk, kStageChunks)) > 30;
            // A frame after it was first found beyond the range it has no force left.
            if (o.m_active != 0 && far && beyond.count(c) != 0) {
                const ConstantForceController* force = o.m_physics->GetForceController();
                ASSERT_NE(force, nullptr);
                const D3DVECTOR F = force->GetForce();
                EXPECT_EQ(F.x * F.x + F.y * F.y + F.z * F.z, 0.0f) << c;
            }
            if (far)
                beyond.insert(c);
            else
                beyond.erase(c);
            if (o.m_active == 0)
                switched_off.insert(c);
            if (switched_off.count(c) != 0 && o.m_active != 0 && o.m_chunk == 75 + 29)
                placed_again.insert(c);
        }
    }
    EXPECT_EQ(switched_off.size(), cars.size());
    EXPECT_GE(placed_again.size(), 2u);
}

// The car is put at each point in turn: the handler moves on to the next point within 30
// of it and steers at it; at the end the path's kind stops the car, hands it to traffic or
// frees it.
TEST_F(TrafficStage, APathCarFollowsItsPointsAndEndsByItsKind)
{
    Player(10);
    Traffic(0, 1);
    init_traffic_cars();
    const int car = TrafficCars().at(0);
    struct Case {
        int kind;
        bool freed;
        bool joins;
    };
    const Case cases[] = {{20, false, false}, {21, false, true}, {19, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        c_obj_main& o = main_objects[car];
        g_path_count = 1;
        path_info& path = g_paths[0];
        path = path_info{};
        path.type = c.kind;
        path.point_count = 4;
        path.time = 12; // its speed
        for (int k = 0; k < 4; ++k)
            rceng_get_waypoint_position(&path.points[k].position, 22 + 2 * k, 0, 1);
        if (CAIManager::Instance().GetTrafficIndex(car) == -1) {
            ASSERT_TRUE(AddTrafficObject(car, 0, DRIVING, -1, 0));
        }
        CAIObject& a = *CAIManager::Instance().GetObject(Entry(car));
        a.m_PathIndex = 0;
        a.m_PathPoint = 0;
        for (float& v : a.m_TrafficControl)
            v = 0;
        o.m_handler = &path_traffic_handler;
        o.m_active = 1;
        set_physical_object_active(o.m_physics, true);
        for (int k = 0; k < 4; ++k) {
            // 20 short of the point, facing along the road: the point is reached.
            D3DVECTOR p = path.points[k].position;
            p.z -= 20.0f;
            p.y += 2.0f;
            o.m_physics->MoveTo(p, {0, rceng_get_chunk_heading(22 + 2 * k, 1), 0});
            c_3dobject& t = d3d_get_object(o.m_object3d);
            t.world = o.m_physics->GetMatrix();
            t.position = {t.world._41, t.world._42, t.world._43};
            o.m_velocity = {0, 0, 0};
            path_traffic_handler(car);
            EXPECT_EQ(a.m_PathPoint, k + 1);
            if (k < 3) {
                // Slower than the path's speed: gas rises by 100 a second.
                EXPECT_FLOAT_EQ(a.m_TrafficControl[1], std::min(100.0f, 5.0f * static_cast<float>(k + 1)));
                EXPECT_FLOAT_EQ(a.m_TrafficControl[2], 0.0f);
            }
        }
        o.m_velocity.z = 8;
        path_traffic_handler(car);
        if (c.freed) {
            EXPECT_FALSE(main_objects.get_used(car));
            EXPECT_EQ(CAIManager::Instance().GetTrafficIndex(car), -1);
            continue;
        }
        EXPECT_EQ(o.m_handler == &traffic_car_handler, c.joins);
        if (c.joins) {
            EXPECT_EQ(a.GetFSM()->GetCurrentState(), DRIVING);
        } else {
            // Braking while it rolls, nothing once it stands.
            EXPECT_FLOAT_EQ(a.m_TrafficControl[1], 0.0f);
            EXPECT_FLOAT_EQ(a.m_TrafficControl[2], 100.0f);
            o.m_velocity.z = 0;
            path_traffic_handler(car);
            EXPECT_FLOAT_EQ(a.m_TrafficControl[2], 0.0f);
        }
    }
}

// What one traffic car did over the frames of a drive.
struct LaneDrive {
    int first_chunk = -1, last_chunk = -1;
    float worst_offset = 0; // the largest distance across the road from its waypoint
    float lowest_up = 1;    // the lowest y of its up axis
    float top_speed = 0;
    int chunk_steps_against = 0; // chunk changes against its side's direction
};

int g_light = 3;

// The traffic cars placed on both sides a few chunks ahead of the player drive off in
// their lanes' directions (chunks rising on the right, falling on the left), keep to the
// lane they stand in, stay upright and reach their cruise speed, through the bends of the
// generated stage and across the seams between its chunks.
TEST_F(TrafficStage, PlacedCarsDriveTheirLanesAtTheirCruiseSpeed)
{
    const int player = Player(20);
    Traffic(1, 1);
    init_traffic_cars();
    g_DrivingEnabled = 1;
    g_MainLoopRunning = 1;
    const std::vector<int> cars = TrafficCars();
    ASSERT_EQ(cars.size(), 2u);
    for (const int c : cars) {
        for (int i = 0; i < 200 && main_objects[c].m_active == 0; ++i)
            place_traffic_car(c, main_objects[c].m_side == 1 ? 26 : 34);
        ASSERT_NE(main_objects[c].m_active, 0) << c;
    }
    std::vector<LaneDrive> drives(cars.size());
    for (int f = 0; f < 600; ++f) {
        // No placing of cars: a car that drove on past the player's sight is switched off
        // there and stays off (placed again, it would set off once more from behind where it
        // was).
        Drive(player);
        for (std::size_t i = 0; i < cars.size(); ++i) {
            const c_obj_main& o = main_objects[cars[i]];
            LaneDrive& d = drives[i];
            if (d.first_chunk == -1)
                d.first_chunk = d.last_chunk = o.m_chunk;
            if (o.m_chunk != d.last_chunk) {
                const int step = signed_chunk_difference(o.m_chunk, d.last_chunk, kStageChunks);
                d.chunk_steps_against += (o.m_side == 1 ? step < 0 : step > 0) ? 1 : 0;
                d.last_chunk = o.m_chunk;
            }
            const D3DVECTOR p = d3d_get_object(o.m_object3d).position;
            const D3DVECTOR& w = g_driver_map[o.m_waypoint].m_position;
            const c_chunk& k = g_road.chunk(o.m_chunk);
            const float across = (p.x - w.x) * k.m_lateral.x + (p.z - w.z) * k.m_lateral.z;
            d.worst_offset = std::max(d.worst_offset, std::fabs(across));
            d.lowest_up = std::min(d.lowest_up, d3d_get_object(o.m_object3d).world._22);
            d.top_speed = std::max(d.top_speed, o.m_velocity.z);
        }
    }
    for (std::size_t i = 0; i < cars.size(); ++i) {
        const LaneDrive& d = drives[i];
        const c_obj_main& o = main_objects[cars[i]];
        SCOPED_TRACE(o.m_side);
        const int travelled = signed_chunk_difference(d.last_chunk, d.first_chunk, kStageChunks);
        EXPECT_GT(d.lowest_up, 0.95f);
        // 150 m and more in 30 s.
        EXPECT_GE(o.m_side == 1 ? travelled : -travelled, 12);
        // A chunk's boundary on a bend may be seen crossed back once; never more.
        EXPECT_LE(d.chunk_steps_against, 1);
        EXPECT_LT(d.worst_offset, 25.0f); // within its lane: 2.5 m of its waypoints
        const CAIObject& a = *CAIManager::Instance().GetObject(Entry(cars[i]));
        EXPECT_GT(d.top_speed, a.m_CruiseSpeed - 2.0f);
        EXPECT_LT(d.top_speed, a.m_CruiseSpeed + 2.0f);
    }
}

// A traffic car knocked onto its roof or side: after 3 s lying there it is set back on its
// wheels where it lies, in the player's sight (ahead of the player), and drives on, on the
// road or on the exit it was taking; behind the player, out of its sight, it is taken out of
// play (switched off, its entry free); it comes down and drives off with no knock. (A car hit
// onto its side lay there to the race's end; one on an exit was taken out of play wherever the
// player was, and vanished in his sight; one set on its wheels on its exit with its nose turned
// back was driven off that way at the exit's least speed, knocked as it turned, and went over
// again; one in its lane with its nose turned back across the road was set on its wheels that
// way and crept round at best: in a race one stood so across the road for 80 s.)
TEST_F(TrafficStage, ACarOnItsSideOrRoofIsSetBackOnItsWheelsOrTakenOutOfPlayOutOfSight)
{
    struct Case {
        const char* name;
        float roll; // angle units, 4096 a turn
        int chunk;
        bool in_sight;
        bool on_exit;      // on the generated stage's exit that every car takes, at its third point
        bool turned;       // its nose turned round, back along its exit
        bool far = false;  // further from the player than he sees (the traffic handler's range)
        float turn = 0.0f; // angle units its nose is turned from its lane's way as it lies
    };
    for (const Case c :
         {Case{"on its roof ahead", 2048.0f, 26, true, false, false},
          Case{"on its side ahead", 1024.0f, 26, true, false, false},
          Case{"on its roof behind", 2048.0f, 14, false, false, false},
          Case{"on its side on an exit ahead", 1024.0f, 0, true, true, false},
          Case{"on its side on an exit ahead, turned round", 1024.0f, 0, true, true, true},
          Case{"on its side beyond his sight", 1024.0f, 55, false, false, false, true},
          Case{"on its side ahead, turned back across the road", 1024.0f, 26, true, false, false, false, 1450.0f}}) {
        SCOPED_TRACE(c.name);
        int exit = -1, chunk = c.chunk, player_chunk = 20;
        if (c.on_exit) {
            std::filesystem::copy_file(testsupport::product_dir() / "Game" / "etappe00.pth", "etappe00.pth",
                                       std::filesystem::copy_options::overwrite_existing);
            g_RaceInfo.etappe = 0;
            init_3d_paths();
            for (int p = 0; p < g_path_count; ++p)
                if (g_paths[p].type == 12)
                    exit = p;
            ASSERT_GE(exit, 0);
            chunk = g_paths[exit].trigger_chunk;
            player_chunk = chunk - 6;
        }
        const int player = Player(player_chunk);
        Traffic(0, 1);
        init_traffic_cars();
        g_DrivingEnabled = 1;
        g_MainLoopRunning = 1;
        const int car = TrafficCars().at(0);
        for (int i = 0; i < 200 && main_objects[car].m_active == 0; ++i)
            place_traffic_car(car, chunk);
        ASSERT_NE(main_objects[car].m_active, 0);
        // Settled on its wheels first where the player sees it (beyond his sight a car is
        // switched off at once).
        for (int f = 0; f < (c.far ? 0 : 20); ++f)
            Frame(player);
        RealObject& body = *main_objects[car].m_physics;
        D3DVECTOR p = body.GetPosition();
        float heading = rceng_get_chunk_heading(main_objects[car].m_chunk, 1) + c.turn;
        if (c.on_exit) {
            CAIObject& a = AgentOf(car);
            a.ChangeState(AFSLAG);
            a.m_PathIndex = exit;
            a.m_PathPoint = 3;
            g_paths[exit].started = 1;
            // At its third point, facing along it.
            const D3DVECTOR& from = g_paths[exit].points[1].position;
            p = g_paths[exit].points[2].position;
            heading = -static_cast<float>(direction_to_angle({p.x - from.x, p.y - from.y, p.z - from.z}));
            if (c.turned)
                heading += 2048.0f;
        }
        body.MoveTo({p.x, p.y + 20.0f, p.z}, {0.0f, heading, c.roll});
        body.GetKitObject()->SetCentreVelocity({0, 0, 0});
        const auto up = [&] { return body.GetMatrix().m(1, 1); };
        float righted = -1.0f, left_play = -1.0f, lowest_after = 1.0f, hardest = 0.0f, last = -1.0f, off = -1.0f;
        int righted_chunk = -1;
        for (int f = 1; f <= 200; ++f) {
            Frame(player);
            const float t = static_cast<float>(f) * 0.05f;
            if (righted > 0.0f && righted_chunk < 0)
                righted_chunk = main_objects[car].m_chunk;
            if (left_play < 0.0f && Entry(car) == -1)
                left_play = t;
            if (off < 0.0f && main_objects[car].m_active == 0)
                off = t;
            if (righted < 0.0f && f > 10 && up() > 0.9f)
                righted = t;
            if (righted > 0.0f && t > righted + 0.5f && main_objects[car].m_active != 0)
                lowest_after = std::min(lowest_after, up());
            // From its righting on, the hardest it slowed in a frame.
            const D3DVECTOR v = body.GetVelocity();
            const float now = std::hypot(v.x, v.z);
            if (righted > 0.0f && main_objects[car].m_active != 0 && last >= 0.0f)
                hardest = std::max(hardest, (last - now) / 0.05f);
            last = righted > 0.0f && main_objects[car].m_active != 0 ? now : -1.0f;
        }
        if (c.in_sight) {
            EXPECT_GT(righted, 3.0f) << "not before it lay there 3 s";
            EXPECT_LT(righted, 4.0f) << "on its wheels (-1: never in 10 s)";
            EXPECT_GT(lowest_after, 0.9f) << "and stays on them";
            EXPECT_LE(hardest, kTrafficBraking + 2.0f) << "knocked as it came down or drove off";
            EXPECT_EQ(left_play, -1.0f) << "taken out of play in the player's sight";
            if (c.on_exit) {
                // Its exit takes it on towards its end.
                if (Entry(car) != -1) {
                    EXPECT_GT(AgentOf(car).m_PathPoint, 3) << "driving on along its exit";
                }
            } else {
                EXPECT_EQ(main_objects[car].m_active, 1);
                EXPECT_TRUE(over_road_triangles(body.GetPosition(), main_objects[car].m_chunk));
                // It drives on along its lane: 25 m and more in the 6 s after its righting.
                const int on = signed_chunk_difference(main_objects[car].m_chunk, righted_chunk, kStageChunks);
                EXPECT_GE(main_objects[car].m_side == 1 ? on : -on, 2) << "chunks on its way from its righting";
            }
        } else if (c.far) {
            // Out of the handler's range it is switched off at once, as a car at rest there is
            // (it lay rocking on its side, never at rest, until the player came back round).
            EXPECT_GE(off, 0.0f) << "switched off (-1: never in 10 s)";
            EXPECT_LT(off, 0.5f) << "switched off";
        } else {
            EXPECT_GT(left_play, 3.0f);
            EXPECT_LT(left_play, 4.0f) << "out of play (-1: never in 10 s)";
            EXPECT_EQ(main_objects[car].m_active, 0);
        }
        TearDown();
        SetUp();
    }
}

// Two traffic cars driving on nose to tail, 8 m apart, past the range the player sees (his car
// standing, as after his finish) never run into each other, and both are taken out of play
// there. (The car ahead, left behind, was slowed to a stop within a second while the car
// behind still drove at speed: the car behind ran into it, and the two, pressed together on
// the road's slope, crept on for good without coming to rest.)
TEST_F(TrafficStage, TwoCarsDrivingNoseToTailPastThePlayersSightNeverRunIntoEachOther)
{
    for (const float v : {13.9f, 26.7f}) {
        SCOPED_TRACE(std::to_string(v) + " m/s");
        const int player = Player(2);
        Traffic(0, 2);
        init_traffic_cars();
        g_DrivingEnabled = 1;
        g_MainLoopRunning = 1;
        const std::vector<int> cars = TrafficCars();
        ASSERT_EQ(cars.size(), 2u);
        const int ahead = cars[0], behind = cars[1];
        // Two chunks short of the range, on the right side's lane 0: the vans are 4 m long.
        PutInLane(ahead, 60, 31, 0, v);
        PutInLane(behind, 60, 30, 0, v);
        float touch = 0.0f, longest = 0.0f;
        int frames = 0;
        for (; frames < 300 && (main_objects[ahead].m_active != 0 || main_objects[behind].m_active != 0); ++frames) {
            Drive(player);
            const bool both = main_objects[ahead].m_active != 0 && main_objects[behind].m_active != 0;
            touch = both && Touching(ahead, behind, 0.2f) ? touch + 0.05f : 0.0f;
            longest = std::max(longest, touch);
        }
        std::printf("%.1f m/s: the cars touched for up to %.2f s; %s out of play after %.2f s\n",
                    static_cast<double>(v), static_cast<double>(longest),
                    main_objects[ahead].m_active == 0 && main_objects[behind].m_active == 0 ? "both" : "not both",
                    frames * 0.05);
        EXPECT_EQ(longest, 0.0f) << "the car behind ran into the car ahead";
        EXPECT_EQ(main_objects[ahead].m_active, 0) << "out of play";
        EXPECT_EQ(main_objects[behind].m_active, 0) << "out of play";
        TearDown();
        SetUp();
    }
}

// A driving car reaching a traffic-light waypoint while the light is red stops before it
// has gone two chunks further, waits, and drives on once the light changes.
TEST_F(TrafficStage, ACarStopsAtARedLightAndDrivesOnWhenItChanges)
{
    const int player = Player(2);
    Traffic(0, 1);
    init_traffic_cars();
    g_DrivingEnabled = 1;
    g_MainLoopRunning = 1;
    g_light = 0;
    set_traffic_links({[] { return g_light; }, [] { return false; }});
    const int car = TrafficCars().at(0);
    for (int i = 0; i < 200 && main_objects[car].m_active == 0; ++i)
        place_traffic_car(car, 12);
    ASSERT_NE(main_objects[car].m_active, 0);
    // Every right-side waypoint of chunk 22 is a stop line.
    const c_chunk& k = g_road.chunk(22);
    for (int i = 0; i < k.m_right_count; ++i)
        g_driver_map[k.m_right_waypoints[i]].m_trigger = 10;
    CAIObject& a = *CAIManager::Instance().GetObject(Entry(car));
    int stopped_frames = 0;
    int furthest = 12;
    float speed_at_line = 0;
    for (int f = 0; f < 600; ++f) {
        Frame(player);
        const c_obj_main& o = main_objects[car];
        furthest = std::max(furthest, o.m_chunk);
        if (a.GetFSM()->GetCurrentState() == REDLIGHT) {
            if (speed_at_line == 0)
                speed_at_line = o.m_velocity.z;
            stopped_frames += std::fabs(o.m_velocity.z) < 0.5f ? 1 : 0;
        }
    }
    EXPECT_GT(speed_at_line, 10.0f); // it came at speed
    EXPECT_EQ(a.GetFSM()->GetCurrentState(), REDLIGHT);
    EXPECT_GT(stopped_frames, 100);
    EXPECT_LE(furthest, 24);
    // Green: it drives on.
    g_light = 1;
    for (int f = 0; f < 200; ++f)
        Frame(player);
    EXPECT_EQ(a.GetFSM()->GetCurrentState(), DRIVING);
    EXPECT_GE(main_objects[car].m_chunk, 27);
    g_light = 3;
}

// A traffic car coming up its lane at speed to a car standing in it stops behind it: the
// standing car is not rammed, and so never lifted off the road. The one ahead stands at a
// red light (which the car behind does not steer round), or where it was held with the
// lane beside it taken too, at a town's, a main road's and a motorway's speeds. (A car
// looked for cars one waypoint, 12 m, ahead: at 27 m/s it ran into a standing car, which
// went up 0.9 m and came down on its side.)
TEST_F(TrafficStage, ACarComingUpToAStandingCarStopsBehindItAndNeverLiftsIt)
{
    struct Case {
        const char* name;
        bool red_light; // else held standing, the other lane taken
        bool squeezed;  // and a car standing against its front
        float speed;    // of the car coming up, metres a second
    };
    std::vector<Case> cases;
    for (const float v : {13.9f, 26.7f, 33.3f}) {
        cases.push_back({"at a red light", true, false, v});
        cases.push_back({"held, the lane beside taken", false, false, v});
        cases.push_back({"held against a car in front, the lane beside taken", false, true, v});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(c.speed) + " m/s");
        const int player = Player(2);
        Traffic(0, 4);
        init_traffic_cars();
        g_DrivingEnabled = 1;
        g_MainLoopRunning = 1;
        g_light = c.red_light ? 0 : 3;
        set_traffic_links({[] { return g_light; }, [] { return false; }});
        const std::vector<int> cars = TrafficCars();
        ASSERT_EQ(cars.size(), 4u);
        const int ahead = cars[0], beside = cars[1], coming = cars[2], front = cars[3];
        const auto place = [](int car, int chunk, int lane, float v, float further = 0.0f) {
            PutInLane(car, 60, chunk, lane, v, further);
        };
        if (c.red_light) {
            // Every right-side waypoint of chunk 22 is a stop line; the car ahead drives up to it.
            const c_chunk& k = g_road.chunk(22);
            for (int i = 0; i < k.m_right_count; ++i)
                g_driver_map[k.m_right_waypoints[i]].m_trigger = 10;
            place(ahead, 16, 0, 12.0f);
            for (int f = 0; f < 300 && !(AgentOf(ahead).GetFSM()->GetCurrentState() == REDLIGHT &&
                                         std::fabs(main_objects[ahead].m_velocity.z) < 0.2f);
                 ++f)
                Frame(player);
            ASSERT_EQ(AgentOf(ahead).GetFSM()->GetCurrentState(), REDLIGHT);
            main_objects[beside].m_active = 0;
        } else {
            // Standing: a cruise speed of nothing. Both lanes of chunk 22 are taken.
            place(ahead, 22, 0, 0.0f);
            place(beside, 22, 1, 0.0f);
            // Nose to tail, 20 cm apart: the vans are 4 m long.
            if (c.squeezed)
                place(front, 22, 0, 0.0f, 4.2f);
            for (int f = 0; f < 40; ++f)
                Frame(player);
        }
        ASSERT_NE(main_objects[ahead].m_active, 0);
        RealObject& standing = *main_objects[ahead].m_physics;
        const float rest_y = standing.GetPosition().y;
        // The car coming up: ten chunks (120 m) behind, in the lane of the one ahead.
        place(coming, std::max(3, main_objects[ahead].m_chunk - 10), 0, c.speed);
        float rise = 0.0f, lowest_up = 1.0f, pushed = 0.0f, closest = 1e9f, speed_closest = 0.0f;
        for (int f = 0; f < 400; ++f) {
            Frame(player);
            const D3DVECTOR p = standing.GetPosition();
            rise = std::max(rise, (p.y - rest_y) * kInputUnitsScale);
            const D3DVECTOR sv = standing.GetVelocity();
            pushed = std::max(pushed, std::hypot(sv.x, sv.z));
            lowest_up = std::min(lowest_up, standing.GetMatrix().m(1, 1));
            const D3DVECTOR q = main_objects[coming].m_physics->GetPosition();
            const float apart = std::hypot(p.x - q.x, p.z - q.z) * kInputUnitsScale;
            if (apart < closest) {
                closest = apart;
                const D3DVECTOR v = main_objects[coming].m_physics->GetVelocity();
                speed_closest = std::hypot(v.x, v.z);
            }
        }
        std::printf("%s, %.1f m/s: the standing car rose %.2f m, was set moving at up to %.1f m/s, lowest up %.2f; the "
                    "car coming up came "
                    "within %.1f m (centre to centre) at %.1f m/s\n",
                    c.name, static_cast<double>(c.speed), static_cast<double>(rise), static_cast<double>(pushed),
                    static_cast<double>(lowest_up), static_cast<double>(closest), static_cast<double>(speed_closest));
        EXPECT_LT(rise, 0.1f) << "lifted";
        EXPECT_GT(lowest_up, 0.95f) << "tipped";
        EXPECT_LT(pushed, 1.0f) << "rammed along the road";
        EXPECT_LT(speed_closest, 1.0f) << "it came up to the standing car at speed";
        TearDown();
        SetUp();
    }
    g_light = 3;
}

// A traffic car coming up its lane to the player's car standing in it (as it is held after
// the player's finish, on the stage's slope down towards it), with the lane beside taken by a
// car waiting for a red light so that it cannot pass, stops behind it and stays there, in the
// run script's frames and in tweak mode's longer ones. (Set to a standstill each frame it took
// the slope's pull in every physics step and crept on at 3 cm/s, up to the player's car and
// on, pushing it 3 m along the road in the rest of the wait.)
TEST_F(TrafficStage, ACarBehindThePlayersStandingCarStopsThereAndStays)
{
    for (const float frame : {0.05f, 0.1f}) {
        for (const float v : {13.9f, 26.7f}) {
            SCOPED_TRACE(std::to_string(v) + " m/s, frames of " + std::to_string(frame) + " s");
            g_timer.m_frame_time = frame;
            set_ai_frame_time_for_tests(frame);
            const int player = Player(22);
            Traffic(0, 2);
            init_traffic_cars();
            g_DrivingEnabled = 1;
            g_MainLoopRunning = 1;
            g_light = 0;
            set_traffic_links({[] { return g_light; }, [] { return false; }});
            const std::vector<int> cars = TrafficCars();
            ASSERT_EQ(cars.size(), 2u);
            const int coming = cars[0];
            PutInLane(coming, 60, 12, 0, v);
            PutInLane(cars[1], 60, 22, 1, 13.9f);
            AgentOf(cars[1]).ChangeState(REDLIGHT);
            const D3DVECTOR p = main_objects[player].m_physics->GetPosition();
            float closest = 1e9f, crept = 0.0f;
            D3DVECTOR stood{};
            int stood_frame = -1;
            const int frames = static_cast<int>(60.0f / frame);
            for (int f = 0; f < frames; ++f) {
                Frame(player);
                const D3DVECTOR q = main_objects[coming].m_physics->GetPosition();
                closest = std::min(closest, std::hypot(p.x - q.x, p.z - q.z) * kInputUnitsScale);
                const D3DVECTOR w = main_objects[coming].m_physics->GetVelocity();
                if (stood_frame < 0 && std::hypot(w.x, w.z) < 0.5f) {
                    stood_frame = f;
                    stood = q;
                }
                if (stood_frame >= 0)
                    crept = std::max(crept, std::hypot(q.x - stood.x, q.z - stood.z) * kInputUnitsScale);
            }
            std::printf("%.1f m/s, frames of %.2f s: stood at %.1f s, %.2f m (centre to centre) from the player's car "
                        "at the closest, then moved %.2f m\n",
                        static_cast<double>(v), static_cast<double>(frame), stood_frame * static_cast<double>(frame),
                        static_cast<double>(closest), static_cast<double>(crept));
            ASSERT_GE(stood_frame, 0) << "it stopped";
            // The van's and the player's car's halves (2 m and 2.2 m) and a standing gap of 1 m.
            EXPECT_GT(closest, 5.2f) << "metres, centre to centre";
            EXPECT_LT(crept, 0.1f) << "metres after it stood";
            TearDown();
            SetUp();
        }
    }
    g_light = 3;
}

// A traffic car coming up its lane to a racer's car standing in it with its brakes held,
// turned 50 degrees across the lane (as a racer stops after its finish), on a straight and in
// a bend, on either side of the road: with the lane beside it clear, it pulls out round the
// standing car and drives on past it; with a car stopped in that lane too, it waits behind
// them (no car of the race is the player's: no horn), and once that car has driven off it
// pulls out from where it waited and passes. It never touches either car: neither is pushed
// or lifted. (A car looked only at the waypoint ahead for a lane change, and a car standing
// there is no slower than a car stopped behind it: it stood behind the standing car for good.)
TEST_F(TrafficStage, ACarHeldBehindACarStandingAcrossItsLanePassesItWhereTheLaneBesideIsClear)
{
    struct Case {
        const char* name;
        int side;    // 1: the right, driven in chunk order; 0: the left, against it
        int chunk;   // where the car stands
        int lane;    // its lane; the car passes in the other
        bool busy;   // a car stops in the other lane beside it, and drives off later
        float speed; // of the car coming up, metres a second
    };
    std::vector<Case> cases;
    for (const bool busy : {false, true}) {
        cases.push_back({"a straight, the right side", 1, 112, 0, busy, 13.9f});
        cases.push_back({"a straight, the left side", 0, 116, 0, busy, 13.9f});
        cases.push_back({"a bend, the right side", 1, 30, 1, busy, 13.9f});
        cases.push_back({"a bend, the left side", 0, 26, 1, busy, 13.9f});
    }
    cases.push_back({"a straight at a main road's speed, the right side", 1, 112, 1, false, 26.7f});
    cases.push_back({"a bend at a main road's speed, the left side", 0, 26, 0, false, 26.7f});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", lane " + std::to_string(c.lane) +
                     (c.busy ? ", the lane beside taken" : ", the lane beside clear") + ", " + std::to_string(c.speed) +
                     " m/s");
        const int way = c.side == 1 ? 1 : -1; // chunks along the way driven
        const int player = Player(c.chunk + 12 * way);
        Traffic(0, 4);
        init_traffic_cars();
        g_DrivingEnabled = 1;
        g_MainLoopRunning = 1;
        // The light is red (no stop line on the way): the car beside waits for it.
        g_light = 0;
        set_traffic_links({[] { return g_light; }, [] { return false; }});
        const std::vector<int> cars = TrafficCars();
        ASSERT_EQ(cars.size(), 4u);
        const int beside = cars[1], coming = cars[2];
        main_objects[cars[0]].m_active = 0;
        main_objects[cars[3]].m_active = 0;
        // The racer's car, on its wheels with its brakes held, turned across the lane.
        car_creation_record r = Record(CK_RACER, c.chunk, c.side);
        r.lane = c.lane;
        r.direction = c.side;
        const int standing = init_car_object(r);
        {
            c_obj_main& o = main_objects[standing];
            D3DVECTOR p;
            rceng_get_waypoint_position(&p, c.chunk, c.lane, c.side);
            p.y += 5.0f;
            o.m_physics->MoveTo(p, {0, rceng_get_chunk_heading(c.chunk, c.side) + 50.0f * 4096.0f / 360.0f, 0});
            Settle(standing, 100);
            d3d_get_object(o.m_object3d).position = o.m_physics->GetPosition();
            rceng_remove_object_from_waypoint(standing);
            rceng_add_object_to_waypoint(standing, 0);
        }
        // Held where it stands, as a finished racer is.
        set_physical_object_active(main_objects[standing].m_physics, false);
        if (c.busy) {
            PutInLane(beside, 60, c.chunk, 1 - c.lane, 13.9f, 0.0f, c.side);
            AgentOf(beside).ChangeState(REDLIGHT);
        } else {
            main_objects[beside].m_active = 0;
        }
        const auto frame = [&] {
            rceng_handle_objects(main_objects[player].m_chunk, 2 * g_RaceInfo.visible_chunks);
            update_physics_objects();
            ai_check_cars_outside_handling_range(player);
        };
        for (int f = 0; f < 60; ++f)
            frame();
        // Where a car is along the way driven, from the standing car (metres).
        const D3DVECTOR at = main_objects[standing].m_physics->GetPosition();
        const D3DVECTOR& d = g_road.chunk(c.chunk).m_direction;
        const auto along = [&](int car) {
            const D3DVECTOR p = main_objects[car].m_physics->GetPosition();
            return ((p.x - at.x) * d.x + (p.z - at.z) * d.z) * static_cast<float>(way) * kInputUnitsScale;
        };
        bool touched = false;
        struct Still {
            int car;
            D3DVECTOR from;
            float rise = 0.0f, pushed = 0.0f;
        };
        std::vector<Still> still;
        if (c.busy)
            still.push_back({beside, main_objects[beside].m_physics->GetPosition()});
        // The car coming up: ten chunks (120 m) back, in the standing car's lane.
        PutInLane(coming, 60, c.chunk - 10 * way, c.lane, c.speed, 0.0f, c.side);
        int frames = 0, past_at = -1;
        bool horn = false;
        const auto drive = [&](int n) {
            for (int f = 0; f < n; ++f, ++frames) {
                frame();
                for (Still& s : still) {
                    const D3DVECTOR p = main_objects[s.car].m_physics->GetPosition();
                    const D3DVECTOR v = main_objects[s.car].m_physics->GetVelocity();
                    s.rise = std::max(s.rise, (p.y - s.from.y) * kInputUnitsScale);
                    s.pushed = std::max(s.pushed, std::hypot(v.x, v.z));
                }
                horn = horn || g_HornSavedSource != -1;
                touched = touched || Touching(coming, standing);
                if (past_at < 0 && along(coming) > 10.0f)
                    past_at = frames;
            }
        };
        if (c.busy) {
            // 30 s: it waits behind the two cars.
            drive(600);
            const D3DVECTOR v = main_objects[coming].m_physics->GetVelocity();
            EXPECT_LT(past_at, 0) << "it drove past with the lane beside taken";
            EXPECT_LT(std::hypot(v.x, v.z), 1.0f) << "it waits";
            EXPECT_LT(along(coming), -4.0f) << "behind the standing car";
            // The light changes: the car beside drives off, and is watched no more.
            g_light = 3;
            still.clear();
        }
        const int waited = frames;
        drive(600);
        std::printf(
            "%s, lane %d%s, %.1f m/s: past the standing car %.1f s after %s;%s the car coming up ended %.1f m along\n",
            c.name, c.lane, c.busy ? ", the lane beside taken" : "", static_cast<double>(c.speed),
            past_at < 0 ? -1.0 : (past_at - waited) * 0.05, c.busy ? "the car beside drove off" : "it set off",
            touched ? " it touched it;" : "", static_cast<double>(along(coming)));
        EXPECT_GE(past_at, 0) << "it never drove past the standing car";
        EXPECT_LE(past_at - waited, 400) << "it took over 20 s to drive past";
        EXPECT_FALSE(touched) << "it touched the standing car";
        for (const Still& s : still) {
            EXPECT_LT(s.rise, 0.1f) << "the car beside lifted";
            EXPECT_LT(s.pushed, 0.5f) << "the car beside set moving";
        }
        EXPECT_GT(main_objects[coming].m_physics->GetMatrix().m(1, 1), 0.95f) << "the car that passed tipped";
        EXPECT_TRUE(over_road_triangles(main_objects[coming].m_physics->GetPosition(), main_objects[coming].m_chunk))
            << "off the road";
        EXPECT_FALSE(horn) << "a horn";
        TearDown();
        SetUp();
    }
    g_light = 3;
}

// A traffic car standing right behind the player's car held in its lane (as a car that
// followed him stops when he stops past the line), on a straight and in a bend, with the lane
// beside clear: it backs up and pulls out round the standing car, and drives on past it, never
// touching it. (The car passing kept the standing gap to the car it passed: standing closer
// than that, it could not set off and stood behind it, honking, to the end of the wait.)
TEST_F(TrafficStage, ACarStandingRightBehindThePlayersHeldCarBacksUpAndPassesIt)
{
    for (const int chunk : {112, 30}) {
        for (const float gap : {0.3f, 1.5f}) {
            SCOPED_TRACE("chunk " + std::to_string(chunk) + ", " + std::to_string(gap) + " m behind");
            const int player = Player(chunk);
            Traffic(0, 1);
            init_traffic_cars();
            g_DrivingEnabled = 1;
            g_MainLoopRunning = 1;
            const std::vector<int> cars = TrafficCars();
            ASSERT_EQ(cars.size(), 1u);
            const int coming = cars[0];
            float pw = 0, pl = 0, cw = 0, cl = 0;
            CarBox(player, pw, pl);
            CarBox(coming, cw, cl);
            PutInLane(coming, 60, chunk, 0, 13.9f, -((pl + cl) * kInputUnitsScale + gap));
            set_traffic_forward_speed(coming, 0.0f);
            const D3DVECTOR at = main_objects[player].m_physics->GetPosition();
            const D3DVECTOR& d = g_road.chunk(chunk).m_direction;
            bool touched = false;
            int past_at = -1;
            for (int f = 0; f < 400 && past_at < 0; ++f) {
                Frame(player);
                touched = touched || Touching(coming, player);
                const D3DVECTOR p = main_objects[coming].m_physics->GetPosition();
                if (((p.x - at.x) * d.x + (p.z - at.z) * d.z) * kInputUnitsScale > 10.0f)
                    past_at = f;
            }
            std::printf("chunk %d, %.1f m behind: past the player's car %.1f s after%s\n", chunk,
                        static_cast<double>(gap), past_at * 0.05, touched ? "; it touched it" : "");
            EXPECT_GE(past_at, 0) << "it never drove past the player's standing car in 20 s";
            EXPECT_FALSE(touched) << "it touched the player's car";
            EXPECT_GT(main_objects[coming].m_physics->GetMatrix().m(1, 1), 0.95f) << "the car that passed tipped";
            TearDown();
            SetUp();
        }
    }
}

} // namespace

// ---- exits ----

// What a traffic car did on an exit of the generated stage, every frame from when it took
// it until it was switched off at the exit's end.
struct ExitDrive {
    bool took = false;
    bool ended = false;    // switched off at the end of the exit
    float entry_speed = 0; // its speed (metres a second) when it took the exit
    float most_drop = 0;   // the most speed it lost in a frame
    float most_drop_from = 0;
    int frames = 0;
    int off_land = 0; // frames with no road or land under it
    D3DVECTOR first_off{};
    float end_speed = 0; // its speed in the frame before it was switched off
    float lowest_up = 1; // the lowest y of its up axis
};

// The generated stage's exits off the right side: a traffic car that comes up to one in
// either lane at a speed from the exit's 60 km/h to the road's fastest, in the run script's
// frames and in tweak mode's longer ones, takes it, slows to the exit's speed no faster than
// a car braking firmly (kTrafficBraking; 2 m/s2 of a slope's pull allowed), stays on its
// wheels and keeps over the land to the exit's end, where it is switched off.
// Cut to the exit's speed at once, a car lost up to 16 m/s in a frame; braking from 30 m/s
// on exits that began a chunk after the car took them, it turned in at speed, rolled over
// and slid on its roof off the land.
TEST_F(TrafficStage, ACarTakingAnExitBrakesAsItsBrakesGiveAndKeepsOverTheLandToItsEnd)
{
    std::filesystem::copy_file(testsupport::product_dir() / "Game" / "etappe00.pth", "etappe00.pth",
                               std::filesystem::copy_options::overwrite_existing);
    g_RaceInfo.etappe = 0;
    init_3d_paths();
    std::vector<int> exits;
    for (int p = 0; p < g_path_count; ++p)
        if (g_paths[p].type == 11 || g_paths[p].type == 12)
            exits.push_back(p);
    ASSERT_EQ(exits.size(), 2u) << "the generated stage's two exits";
    // Every car takes them (the first is taken by half the cars otherwise).
    for (const int p : exits)
        g_paths[p].type = 12;

    const int player = Player(60);
    // One car of each of the generated traffic's types, on the right side.
    write_ini("TRAFFIC.INI", "[Traffic Track 0]\r\nRANDOM=0\r\nCOUNT=3\r\nMAX_TRAFFIC_RIGHT=3\r\n"
                             "MAX_TRAFFIC_LEFT=0\r\n0=Traffic_Van,1\r\n1=Traffic_Sedan,1\r\n2=Traffic_Truck,1\r\n");
    init_traffic_cars();
    g_DrivingEnabled = 1;
    g_MainLoopRunning = 1;
    const std::vector<int> cars = TrafficCars();
    ASSERT_EQ(cars.size(), 3u);
    const char* const kTypes[] = {"van", "sedan", "truck"};
    int car = -1;
    const auto agent = [&]() -> CAIObject& { return *CAIManager::Instance().GetObject(Entry(car)); };
    const auto speed = [&] {
        const D3DVECTOR v = main_objects[car].m_physics->GetVelocity();
        return std::hypot(v.x, v.z);
    };
    // On the chunk's lane of the right side, at the speed, along the road.
    const auto place = [&](int chunk, int lane, float v) {
        const int w = rceng_get_waypoint_index(chunk, lane, 1);
        for (std::uint32_t seed = 1;
             seed < 2000 && !(main_objects[car].m_active != 0 && main_objects[car].m_waypoint == w); ++seed) {
            plat::crt_srand(seed);
            place_traffic_car(car, chunk);
        }
        ASSERT_EQ(main_objects[car].m_waypoint, w);
        // Whatever motion the last case left it with goes.
        kit::Object& k = *main_objects[car].m_physics->GetKitObject();
        k.SetCentreVelocity({0, 0, 0});
        k.SetRotationSpeed({0, 0, 0});
        agent().m_CruiseSpeed = v;
        agent().m_TrafficChunk = chunk;
        set_traffic_forward_speed(car, v);
    };

    struct Case {
        int car;
        int exit; // index into exits
        int lane;
        float speed;
        float frame; // the frame time: the run script's 50 ms, and tweak mode's longer frames
    };
    std::vector<Case> cases;
    for (const float frame : {0.05f, 0.078f})
        for (const int c : cars)
            for (int e = 0; e < 2; ++e)
                for (int lane = 0; lane < 2; ++lane)
                    for (float v : {16.7f, 25.0f, 30.0f, 33.3f})
                        cases.push_back({c, e, lane, v, frame});
    for (const Case& c : cases) {
        g_timer.m_frame_time = c.frame;
        set_ai_frame_time_for_tests(c.frame);
        const float brakes = kTrafficBraking * c.frame;
        car = c.car;
        CAIObject& a = agent();
        const path_info& path = g_paths[exits[static_cast<std::size_t>(c.exit)]];
        SCOPED_TRACE("exit at chunk " + std::to_string(path.trigger_chunk) + ", lane " + std::to_string(c.lane) + ", " +
                     std::to_string(c.speed) + " m/s");
        Teleport(player, path.trigger_chunk - 10);
        place(path.trigger_chunk - 3, c.lane, c.speed);
        ExitDrive d;
        float last = speed();
        for (int f = 0; f < 400 && !d.ended; ++f) {
            Frame(player);
            const c_obj_main& o = main_objects[car];
            const bool on_exit = a.GetFSM()->GetCurrentState() == AFSLAG;
            if (d.took && o.m_active == 0) {
                d.ended = true;
                break;
            }
            const float now = speed();
            if (on_exit) {
                if (!d.took)
                    d.entry_speed = last;
                d.took = true;
                ++d.frames;
                if (last - now > d.most_drop) {
                    d.most_drop = last - now;
                    d.most_drop_from = last;
                }
                const D3DVECTOR p = o.m_physics->GetPosition();
                int chunk = o.m_chunk, index = -1, kind = -1, triangle = -1;
                if ((find_plane_near_chunk(&chunk, 4, p.x, p.y, p.z, &index, &kind, &triangle) < 0 || kind < 0) &&
                    d.off_land++ == 0)
                    d.first_off = p;
                d.end_speed = now;
                d.lowest_up = std::min(d.lowest_up, d3d_get_object(o.m_object3d).world._22);
            }
            last = now;
        }
        std::printf("%s, %.0f ms frames: exit at chunk %d, lane %d, %.1f m/s: took it at %.1f m/s, lost at most %.2f "
                    "m/s a frame (from "
                    "%.1f), %d frames on it, %.1f m/s at its end, %d frames off the land, lowest up %.2f\n",
                    kTypes[std::find(cars.begin(), cars.end(), car) - cars.begin()],
                    static_cast<double>(c.frame * 1000), path.trigger_chunk, c.lane, static_cast<double>(c.speed),
                    static_cast<double>(d.entry_speed), static_cast<double>(d.most_drop),
                    static_cast<double>(d.most_drop_from), d.frames, static_cast<double>(d.end_speed), d.off_land,
                    static_cast<double>(d.lowest_up));
        ASSERT_TRUE(d.took);
        EXPECT_TRUE(d.ended) << "switched off at the exit's end";
        EXPECT_LE(d.most_drop, brakes + 2.0f * c.frame) << "from " << d.most_drop_from << " m/s";
        EXPECT_GT(d.lowest_up, 0.5f) << "on its wheels";
        EXPECT_EQ(d.off_land, 0) << "first at (" << d.first_off.x << ", " << d.first_off.y << ", " << d.first_off.z
                                 << ")";
    }
}

// Two cars in the two lanes, abreast or one a car's length ahead, come up together to an exit:
// the one that takes it has its way clear and the other drives on in its lane, and both keep
// on their wheels with no knock (no loss of speed beyond a car's braking). At the exit that
// every car takes one of them takes it; at the one that half the cars take (kind 11, here on
// the same opening) at most one does, whichever its roll picks. Both taking it went through the
// barrier's one opening side by side: one was pushed onto its roof; the inner car taking the
// half-the-cars exit cut across the outer one beside it.
TEST_F(TrafficStage, OfTwoCarsAbreastAtAnExitOnlyOneTakesIt)
{
    const int exit = GeneratedStageExit(12);
    ASSERT_GE(exit, 0);
    path_info& path = g_paths[exit];
    const int player = Player(path.trigger_chunk - 10);
    Traffic(0, 2);
    init_traffic_cars();
    g_DrivingEnabled = 1;
    g_MainLoopRunning = 1;
    const std::vector<int> cars = TrafficCars();
    ASSERT_EQ(cars.size(), 2u);
    struct Case {
        int kind;
        std::uint32_t seed; // the rolls of the half-the-cars exit
    };
    for (const Case c : {Case{12, 1}, Case{11, 1}, Case{11, 2}, Case{11, 3}}) {
        path.type = c.kind;
        plat::crt_srand(c.seed);
        for (const float ahead : {0.0f, 2.4f, 5.0f}) {
            for (const float v : {16.7f, 24.0f, 30.0f}) {
                SCOPED_TRACE("exit kind " + std::to_string(c.kind) + ", seed " + std::to_string(c.seed) + ", " +
                             std::to_string(v) + " m/s, lane 1 " + std::to_string(ahead) + " m ahead");
                path.started = 0;
                // Four chunks before the exit's trigger: lane i, at the speed.
                for (int i = 0; i < 2; ++i)
                    PutInLane(cars[static_cast<std::size_t>(i)], 100 + 10 * i, path.trigger_chunk - 4, i, v,
                              i == 1 ? ahead : 0.0f);
                float lowest_up[2] = {1, 1}, hardest[2] = {0, 0};
                bool took[2] = {false, false};
                float last[2] = {-1, -1};
                for (int f = 0; f < 300; ++f) {
                    Frame(player);
                    for (int i = 0; i < 2; ++i) {
                        const int car = cars[static_cast<std::size_t>(i)];
                        const c_obj_main& o = main_objects[car];
                        // In play, up to the exit's end (80.5 chunks, the trigger's 72 and 8.5).
                        if (o.m_active == 0 ||
                            signed_chunk_difference(o.m_chunk, path.trigger_chunk, kStageChunks) > 9) {
                            last[i] = -1;
                            continue;
                        }
                        took[i] = took[i] || AgentOf(car).GetFSM()->GetCurrentState() == AFSLAG;
                        lowest_up[i] = std::min(lowest_up[i], d3d_get_object(o.m_object3d).world._22);
                        const D3DVECTOR vel = o.m_physics->GetVelocity();
                        const float now = std::hypot(vel.x, vel.z);
                        if (last[i] >= 0.0f)
                            hardest[i] = std::max(hardest[i], (last[i] - now) / 0.05f);
                        last[i] = now;
                    }
                }
                std::printf("kind %d, seed %u, %.1f m/s, lane 1 %.1f m ahead: took the exit %d %d; lowest up %.2f "
                            "%.2f; hardest slowing %.1f %.1f m/s2\n",
                            c.kind, c.seed, static_cast<double>(v), static_cast<double>(ahead), took[0], took[1],
                            static_cast<double>(lowest_up[0]), static_cast<double>(lowest_up[1]),
                            static_cast<double>(hardest[0]), static_cast<double>(hardest[1]));
                if (c.kind == 12)
                    EXPECT_EQ(took[0] + took[1], 1) << "one of them takes the exit";
                else
                    EXPECT_LE(took[0] + took[1], 1) << "at most one of them takes the exit";
                for (int i = 0; i < 2; ++i) {
                    SCOPED_TRACE("lane " + std::to_string(i));
                    EXPECT_GT(lowest_up[i], 0.9f) << "on its wheels";
                    EXPECT_LT(hardest[i], kTrafficBraking + 2.0f) << "knocked";
                }
            }
        }
    }
}

// A car comes up to the exit that every car takes somewhat off its lane's line: a little to
// either side, turned a little, at a crawl or at the road's speeds, in the run script's frames
// and tweak mode's longer ones. Each goes through the barrier's opening onto the land: it
// keeps on its wheels over road or land and never slows harder than its brakes (a knock on
// the barrier's end).
TEST_F(TrafficStage, ACarOffItsLaneLineTakesTheExitThroughTheOpening)
{
    const int exit = GeneratedStageExit(12);
    ASSERT_GE(exit, 0);
    const path_info& path = g_paths[exit];
    const int player = Player(path.trigger_chunk - 10);
    Traffic(0, 1);
    init_traffic_cars();
    g_DrivingEnabled = 1;
    g_MainLoopRunning = 1;
    const std::vector<int> cars = TrafficCars();
    ASSERT_EQ(cars.size(), 1u);
    const int car = cars[0];
    struct Case {
        int lane;
        float aside; // metres to the right of the lane's line
        float yaw;   // degrees to the right of the road's way
        float speed;
        int before; // chunks before the exit's trigger
    };
    std::vector<Case> cases;
    for (const int lane : {0, 1})
        for (const float aside : {-2.0f, 2.0f})
            for (const float yaw : {-12.0f, 12.0f})
                for (const float v : {6.0f, 16.7f, 33.3f})
                    for (const int before : {1, 3})
                        cases.push_back({lane, aside, yaw, v, before});
    for (const float frame : {0.05f, 0.078f}) {
        g_timer.m_frame_time = frame;
        set_ai_frame_time_for_tests(frame);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(frame * 1000) + " ms frames, lane " + std::to_string(c.lane) + ", " +
                         std::to_string(c.aside) + " m aside, turned " + std::to_string(c.yaw) + " degrees, " +
                         std::to_string(c.speed) + " m/s, " + std::to_string(c.before) + " chunks before");
            PutInLane(car, 100, path.trigger_chunk - c.before, c.lane, c.speed, 0.0f, 1, c.aside, c.yaw);
            bool took = false, ended = false;
            int off_land = 0;
            float lowest_up = 1, hardest = 0, last = -1;
            D3DVECTOR first_off{};
            for (int f = 0; f < 500; ++f) {
                Frame(player);
                const c_obj_main& o = main_objects[car];
                // At the exit's end the car goes back to the pool, which may put it in play
                // again elsewhere within the frame.
                const bool on_exit =
                    o.m_active != 0 && Entry(car) != -1 && AgentOf(car).GetFSM()->GetCurrentState() == AFSLAG;
                if (took && !on_exit) {
                    ended = true;
                    break;
                }
                took = took || on_exit;
                lowest_up = std::min(lowest_up, d3d_get_object(o.m_object3d).world._22);
                const D3DVECTOR vel = o.m_physics->GetVelocity();
                const float now = std::hypot(vel.x, vel.z);
                if (last >= 0.0f)
                    hardest = std::max(hardest, (last - now) / frame);
                last = now;
                const D3DVECTOR p = o.m_physics->GetPosition();
                int chunk = o.m_chunk, index = -1, kind = -1, triangle = -1;
                if ((find_plane_near_chunk(&chunk, 4, p.x, p.y, p.z, &index, &kind, &triangle) < 0 || kind < 0) &&
                    off_land++ == 0)
                    first_off = p;
            }
            std::printf(
                "%.0f ms, %d before, lane %d, %.1f m aside, %.0f degrees, %.1f m/s: took %d, ended %d, lowest up %.2f, "
                "hardest slowing %.1f m/s2, %d frames off the land\n",
                static_cast<double>(frame * 1000), c.before, c.lane, static_cast<double>(c.aside),
                static_cast<double>(c.yaw), static_cast<double>(c.speed), took, ended, static_cast<double>(lowest_up),
                static_cast<double>(hardest), off_land);
            ASSERT_TRUE(took);
            EXPECT_TRUE(ended) << "switched off at the exit's end";
            EXPECT_GT(lowest_up, 0.9f) << "on its wheels";
            EXPECT_LE(hardest, kTrafficBraking + 2.0f) << "knocked";
            EXPECT_EQ(off_land, 0) << "first at (" << first_off.x << ", " << first_off.y << ", " << first_off.z << ")";
        }
    }
}
