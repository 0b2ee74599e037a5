// The objects of the stage's paths on the generated stage: the scripted movers (moving
// object, train, helicopter, looping traffic car, plane) and the cars put on paths (police
// cars taking their path, parked and merging traffic cars, police and civilian cars driven
// along their paths), fired by the player's car entering their chunks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "car_stage_fixture.hpp"
#include "engine/object_loop.hpp"
#include "engine/rceng.hpp"
#include "engine/timer.hpp"
#include "game/ai/ai_common.hpp"
#include "game/ai/ai_manager.hpp"
#include "game/ai/ai_object.hpp"
#include "game/ai/bonus_set.hpp"
#include "game/ai/cop_agents.hpp"
#include "game/ai/fsm.hpp"
#include "game/ai/path_objects.hpp"
#include "game/ai/traffic.hpp"
#include "game/cars/cops.hpp"
#include "game/cars/path_car_vehicles.hpp"
#include "game/cars/stand_in_sound.hpp"
#include "game/race/config_files.hpp"
#include "game/race/game_state.hpp"
#include "game/race/paths.hpp"
#include "game/race/race_frame.hpp"
#include "game/race/stand_in_sound.hpp"
#include "pathfile/path_file.hpp"
#include "physics/objects.hpp"
#include "physics/units.hpp"
#include "physics_kit/kit.hpp"
#include "plat/rand.hpp"
#include "quorsupport/debuglog.hpp"
#include "shared/singleton.hpp"
#include "traffic_cars.hpp"
#include "vehicletable/sample_vehicles.hpp"

namespace {

// What the sound hooks were asked: object sources by type, plays and stops.
struct SoundLog {
    std::vector<std::string> object_sources; // "object type"
    std::vector<int> played;                 // objects
    std::vector<int> stopped;                // sources
};
SoundLog g_Sound;

class PathObjects : public gametest::CarStage {
protected:
    void SetUp() override
    {
        CarStage::SetUp();
        free_main_objects();
        init_main_objects(400);
        d3d_exit_objects();
        d3d_init_objects(1500);
        g_timer.m_frame_time = 0.05f;
        set_ai_frame_time_for_tests(0.05f);
        reset_traffic_for_tests();
        reset_path_objects_for_tests();
        init_active_cops();
        g_Sound = SoundLog();
        RaceSoundHooks race;
        race.create_object_sound_source = [](int object, const std::string& type) {
            g_Sound.object_sources.push_back(std::to_string(object) + " " + type);
            return 500 + static_cast<int>(g_Sound.object_sources.size());
        };
        race.handle_object_sound = [](int object, int) { g_Sound.played.push_back(object); };
        set_race_sound_hooks(race);
        CarSoundHooks cars;
        cars.create_3d_source = [](const std::string&) { return 77; };
        cars.stop_static_sound = [](int source) { g_Sound.stopped.push_back(source); };
        set_car_sound_hooks(cars);

        const std::string file = config_files().GetFileName(kCarConfigurations);
        const auto vehicles = vehicletable::sample_vehicles();
        for (std::size_t i = 0; i < vehicles.size(); ++i) {
            const std::string& name = vehicles[i].name;
            if (name.rfind("Traffic_", 0) != 0 && name.find("Police_Dutch") == std::string::npos)
                continue;
            g_VehicleDataList.LoadVehicle(file, "cars", static_cast<int>(i));
            const CVehicleData& v = g_VehicleDataList.GetVehicle(g_VehicleDataList.Count() - 1);
            const int anim = LoadSection(v.m_AnimationName);
            car_seam_values().animations.push_back({v.m_AnimationName, anim});
            m_traffic_anims.push_back(anim);
        }
        // The movers' meshes: any loaded car's frames will do.
        m_mover_anim = m_traffic_anims.front();
        for (const char* a : {"e00_rond", "C_TREIN", "C_HELI", "C_LBLADE", "C_SBLADE", "a_VLIEGT", "MPOLIZEI"})
            car_seam_values().animations.push_back({a, m_mover_anim});
        write_ini("TRAFFIC.INI", "[Traffic Track 0]\r\nRANDOM=1\r\nCOUNT=3\r\nMAX_TRAFFIC_RIGHT=0\r\n"
                                 "MAX_TRAFFIC_LEFT=0\r\n0=Traffic_Van,40\r\n1=Traffic_Sedan,30\r\n"
                                 "2=Traffic_Truck,30\r\n");
        g_RaceInfo.stages.assign(1, StageRecord{});
        g_RaceInfo.visible_chunks = 30;
        g_RaceInfo.etappe = 0;
        g_RaceOptions.traffic = 1;
        load_ai_settings();
        plat::crt_srand(1);
        CAIBonusSet::CreateInstance();
        CAIManager::CreateInstance();
        init_traffic_cars(); // the traffic entries, no pool cars
        for (int e = AI_FIRST_LOCALCOP; e < AI_FIRST_EUROCOP; ++e) {
            CAIObject& a = *CAIManager::Instance().GetObject(e);
            a.m_AgentKind = AI_KIND_LOCALCOP;
            a.CreateFSM(RACING);
            a.SetObjectIndex(-1);
        }
        install_path_object_types();
        // The player's car, held in chunk 10.
        m_player = init_car_object(Record(CK_PLAYER, 10, 1));
        player_info.object = m_player;
        set_physical_object_active(main_objects[m_player].m_physics, false);
        g_PlayerLapCount = 0;
    }
    void TearDown() override
    {
        g_DrivingEnabled = 0;
        g_MainLoopRunning = 0;
        set_race_sound_hooks({});
        set_car_sound_hooks({});
        reset_path_types_for_tests();
        reset_path_objects_for_tests();
        reset_traffic_for_tests();
        reset_cops_for_tests();
        g_PathCarVehicles.Clear();
        clear_paths();
        CSingletonKiller::FreeInstance();
        set_ai_frame_time_for_tests(-1.0f);
        g_timer.m_frame_time = 0.0f;
        g_RaceInfo = RaceInfo();
        g_RaceOptions = RaceOptionFlags();
        player_info = PlayerInfo();
        g_PlayerLapCount = 0;
        CarStage::TearDown();
    }

    // Writes the stage's path file and loads it (each path's init runs).
    static void Load(const std::vector<pathfile::Path>& paths)
    {
        const auto bytes = pathfile::write_path_file(paths);
        testsupport::write_text("etappe00.pth", std::string(bytes.begin(), bytes.end()));
        init_3d_paths();
        ASSERT_EQ(g_path_count, static_cast<int>(paths.size()));
    }
    static pathfile::Path Path(int type, int trigger, int end, int time, std::vector<D3DVECTOR> points)
    {
        pathfile::Path p;
        p.type = type;
        p.trigger_chunk = trigger;
        p.end_chunk = end;
        p.time = time;
        for (const D3DVECTOR& v : points)
            p.points.push_back({0, v.x, v.y, v.z});
        return p;
    }
    // A police car's path (type 2) along the right side's lane through chunks 12 to 18, fired
    // at chunk 12: about 72 m in 6 s, 12 m/s. Its points.
    static std::vector<D3DVECTOR> LoadPolicePath()
    {
        std::vector<D3DVECTOR> points;
        for (int chunk : {12, 14, 16, 18}) {
            D3DVECTOR p;
            rceng_get_waypoint_position(&p, chunk, 0, 1);
            p.y += 2.0f;
            points.push_back(p);
        }
        Load({Path(2, 12, 0, 6000, points)});
        return points;
    }
    // The player's car enters the chunk (the paths fire), then `frames` frames of the movers.
    void Enter(int chunk, int frames = 0) const
    {
        main_objects[m_player].m_chunk = chunk;
        trigger_paths();
        for (int f = 0; f < frames; ++f)
            handle_active_paths();
    }
    static c_3dobject& Object3d(int object) { return d3d_get_object(main_objects[object].m_object3d); }
    static int UsedObjects()
    {
        int n = 0;
        for (int i = 0; i < main_objects.size(); ++i)
            n += main_objects.get_used(i) ? 1 : 0;
        return n;
    }
    static CAIObject* AgentOf(int car)
    {
        for (int e = 0; e < AI_NUM_FSM_ENTRIES; ++e)
            if (CAIManager::Instance().GetObject(e)->GetObjectIndex() == car)
                return CAIManager::Instance().GetObject(e);
        return nullptr;
    }
    static float Length(float x, float y, float z) { return std::sqrt(x * x + y * y + z * z); }

    int m_player = -1;
    int m_mover_anim = -1;
    std::vector<int> m_traffic_anims;
};
using PathObjectsDeathTest = PathObjects;

// The heading movers: made off at load, on when fired, one step a frame facing the path,
// still for the last two steps until the player reaches the end chunk, then off (the
// sounding ones with their sound stopped).
TEST_F(PathObjects, HeadingMoversRunTheirPathFacingItAndStopAtTheEndChunk)
{
    struct Case {
        int type;
        const char* sound; // nullptr: silent
    };
    const Case cases[] = {{3, nullptr}, {4, "TRAIN"}, {7, "PLANE"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        g_Sound = SoundLog();
        // Along +z: 1000 ms at 0.05 s a frame is 20 steps, 10 a segment.
        Load({Path(c.type, 12, 15, 1000, {{0, 5, 0}, {0, 5, 100}, {0, 5, 200}})});
        const int o = g_paths[0].object;
        ASSERT_GE(o, 0);
        EXPECT_EQ(main_objects[o].m_active, 0);
        if (c.sound != nullptr)
            EXPECT_EQ(g_Sound.object_sources, std::vector<std::string>{std::to_string(o) + " " + c.sound});
        else
            EXPECT_TRUE(g_Sound.object_sources.empty());
        Enter(11, 3);
        EXPECT_EQ(main_objects[o].m_active, 0); // not fired yet
        Enter(12, 1);
        EXPECT_EQ(main_objects[o].m_active, 1);
        EXPECT_NEAR(Object3d(o).position.z, 0.0f, 1e-3f);
        // Moving along +z the vertical-axis angle is 0.
        EXPECT_NEAR(Object3d(o).angles.y, 0.0f, 1e-3f);
        handle_active_paths();
        // Step 1 of 10 into the first segment (the curve eases out of its first point).
        EXPECT_GT(Object3d(o).position.z, 2.0f);
        EXPECT_LT(Object3d(o).position.z, 10.0f);
        EXPECT_EQ(main_objects[o].m_chunk, 12); // handled wherever the player is
        for (int f = 0; f < 40; ++f)
            handle_active_paths();
        // Steps 0..17 were taken: it stands at step 17 of 20 and waits.
        const float z = Object3d(o).position.z;
        EXPECT_GT(z, 165.0f);
        EXPECT_LT(z, 195.0f);
        EXPECT_EQ(main_objects[o].m_active, 1);
        EXPECT_NE(active_path_follower(0), nullptr);
        Enter(15, 1);
        EXPECT_EQ(main_objects[o].m_active, 0);
        EXPECT_EQ(active_path_follower(0), nullptr);
        if (c.sound != nullptr) {
            EXPECT_EQ(g_Sound.stopped, std::vector<int>{main_objects[o].m_sound_source});
            EXPECT_FALSE(g_Sound.played.empty());
        } else {
            EXPECT_TRUE(g_Sound.stopped.empty());
            EXPECT_TRUE(g_Sound.played.empty());
        }
        exit_paths();
    }
}

TEST_F(PathObjects, TheHelicopterPitchesWithItsPathAndTurnsItsRotorsOnlyWhileMoving)
{
    // Climbing while it turns: 2000 ms is 40 steps.
    Load({Path(5, 12, 0, 2000, {{0, 10, 0}, {50, 40, 100}, {150, 90, 150}})});
    const int o = g_paths[0].object;
    ASSERT_EQ(main_objects[o].m_sub_count, 2);
    const c_3dobject& tail = d3d_get_object(main_objects[o].m_sub_objects[1]);
    EXPECT_NEAR(tail.position.z, -77.584f, 1e-3f);
    EXPECT_EQ(g_Sound.object_sources, std::vector<std::string>{std::to_string(o) + " HELI"});
    Enter(12);
    const c_3dobject& main_rotor = d3d_get_object(main_objects[o].m_sub_objects[0]);
    float last_rotor = main_rotor.angles.y;
    for (int f = 0; f < 38; ++f) {
        handle_active_paths();
        const D3DMATRIX& m = Object3d(o).world;
        const float rows[3][3] = {{m._11, m._12, m._13}, {m._21, m._22, m._23}, {m._31, m._32, m._33}};
        for (const auto& r : rows)
            EXPECT_NEAR(Length(r[0], r[1], r[2]), 1.0f, 1e-4f) << f;
        for (int a = 0; a < 3; ++a)
            for (int b = a + 1; b < 3; ++b)
                EXPECT_NEAR(rows[a][0] * rows[b][0] + rows[a][1] * rows[b][1] + rows[a][2] * rows[b][2], 0.0f, 1e-4f);
        EXPECT_GT(m._32, 0.1f) << "the nose points up the climb";
        EXPECT_EQ(std::fmod(main_rotor.angles.y - last_rotor + 4096.0f, 4096.0f), 512.0f);
        last_rotor = main_rotor.angles.y;
        EXPECT_EQ(Object3d(o).position.x, m._41);
    }
    const float x_rotor = d3d_get_object(main_objects[o].m_sub_objects[1]).angles.x;
    for (int f = 0; f < 5; ++f)
        handle_active_paths();
    // The last two steps: still, rotors too; end chunk 0 keeps it there and on.
    EXPECT_EQ(main_rotor.angles.y, last_rotor);
    EXPECT_EQ(d3d_get_object(main_objects[o].m_sub_objects[1]).angles.x, x_rotor);
    EXPECT_EQ(main_objects[o].m_active, 1);
    EXPECT_NE(active_path_follower(0), nullptr);
    const int before = UsedObjects();
    exit_paths();
    EXPECT_EQ(UsedObjects(), before - 1);
    EXPECT_EQ(g_paths[0].object, -1);
    exit_paths(); // once freed, nothing more to free
    EXPECT_EQ(UsedObjects(), before - 1);
}

TEST_F(PathObjects, TheLoopingCarKeepsItsShapeOnASlopeAndComesBackAsAnotherCar)
{
    // 1000 ms: 20 steps along a 30% slope.
    Load({Path(6, 12, 20, 1000, {{0, 0, 0}, {0, 30, 100}, {0, 60, 200}})});
    const int o = g_paths[0].object;
    EXPECT_EQ(main_objects[o].m_flags, 2);
    EXPECT_EQ(main_objects[o].m_side, 0);
    EXPECT_EQ(g_Sound.object_sources, std::vector<std::string>{std::to_string(o) + " HOOG4"});
    Enter(12, 5);
    const D3DMATRIX& m = Object3d(o).world;
    EXPECT_NEAR(Length(m._11, m._12, m._13), 1.0f, 1e-4f);
    EXPECT_NEAR(Length(m._21, m._22, m._23), 1.0f, 1e-4f);
    EXPECT_NEAR(Length(m._31, m._32, m._33), 1.0f, 1e-4f);
    EXPECT_GT(Object3d(o).position.y, 0.0f);
    // Its chunk is the chunk under it.
    EXPECT_EQ(main_objects[o].m_chunk, g_road.find_chunk(12, m._41, m._42, m._43));

    std::vector<int> models;
    for (int run = 0; run < 6; ++run) {
        path_follower* f = active_path_follower(0);
        ASSERT_NE(f, nullptr);
        while (f->current_step != 0)
            handle_active_paths();
        // Back at the start: 5 to 9 seconds of frames, whole segments.
        EXPECT_GE(f->total_steps, 98);
        EXPECT_LE(f->total_steps, 180);
        EXPECT_EQ(f->total_steps % 2, 0);
        models.push_back(Object3d(o).animation);
        EXPECT_NE(std::find(m_traffic_anims.begin(), m_traffic_anims.end(), models.back()), m_traffic_anims.end());
        handle_active_paths();
        EXPECT_NEAR(Object3d(o).position.z, 0.0f, 10.0f);
        EXPECT_NEAR(Object3d(o).position.y, 0.0f, 5.0f);
    }
    std::sort(models.begin(), models.end());
    EXPECT_GT(std::unique(models.begin(), models.end()) - models.begin(), 1) << "a new model each time";
    Enter(20, 1);
    EXPECT_EQ(main_objects[o].m_active, 0);
    EXPECT_EQ(g_Sound.stopped.size(), 1u);
}

TEST_F(PathObjects, ShortPathsAndAFullPoolLeaveTheObjectStanding)
{
    // 100 ms at 0.05 s: 2 steps, fewer than 3: never moves.
    Load({Path(7, 12, 0, 100, {{0, 0, 0}, {0, 0, 100}}), Path(4, 13, 0, 1000, {{0, 0, 0}, {0, 0, 100}})});
    const int plane = g_paths[0].object;
    Enter(12, 10);
    EXPECT_EQ(main_objects[plane].m_active, 1);
    EXPECT_EQ(Object3d(plane).position.z, 0.0f);
    EXPECT_EQ(active_path_follower(0)->current_step, 0);
    // Every other slot busy: the train is switched on and stands.
    path_follower busy;
    busy.running = 0;
    busy.path = 0;
    while (start_path_object(busy) != -1) {
    }
    const D3DVECTOR before = Object3d(g_paths[1].object).position;
    Enter(13, 5);
    EXPECT_EQ(main_objects[g_paths[1].object].m_active, 1);
    EXPECT_EQ(g_paths[1].started, 1);
    EXPECT_EQ(Object3d(g_paths[1].object).position.z, before.z);
}

// Types 9 and 10: a traffic car parked at the path's first point, and one that merges
// into the road from its path, driven by a traffic agent.
TEST_F(PathObjects, ParkedAndMergingTrafficCars)
{
    Load({Path(9, 12, 0, 1000, {{-30, 2, 1930}, {-30, 2, 2000}}),
          Path(10, 14, 0, 1000, {{300, 2, 1800}, {150, 2, 1900}, {60, 2, 2000}})});
    const int parked = g_paths[0].object, merging = g_paths[1].object;
    for (int car : {parked, merging}) {
        EXPECT_EQ(main_objects[car].m_active, 0);
        EXPECT_EQ(main_objects[car].m_flags, 3);
        EXPECT_EQ(main_objects[car].m_ai_flag, 1);
        EXPECT_EQ(g_Sound.object_sources.size(), 2u);
    }
    Enter(12);
    EXPECT_EQ(main_objects[parked].m_active, 1);
    const D3DVECTOR at = main_objects[parked].m_physics->GetPosition();
    EXPECT_NEAR(at.z, 1930.0f, 0.01f);
    EXPECT_EQ(main_objects[parked].m_chunk, g_road.find_chunk(10, -30, 2, 1930));
    EXPECT_EQ(AgentOf(parked), nullptr) << "no agent drives the parked car";

    Enter(14);
    ASSERT_NE(AgentOf(merging), nullptr);
    EXPECT_EQ(AgentOf(merging)->GetFSM()->GetCurrentState(), INVOEGEN);
    EXPECT_EQ(AgentOf(merging)->m_TrafficFlags, 3);
    EXPECT_EQ(AgentOf(merging)->m_PathIndex, 1);
    EXPECT_EQ(main_objects[merging].m_side, -1);
    EXPECT_EQ(g_paths[1].started, 1);
    // Fired again while the car is on: declined, so the path stays not started.
    g_PlayerLapCount = 1;
    Enter(13);
    Enter(14);
    EXPECT_EQ(g_paths[1].started, 0);
}

// Types 13-21: placed 10 above their first point from the load, driven from the firing.
TEST_F(PathObjects, PathTrafficCarsStandFromTheLoadAndDriveFromTheFiring)
{
    std::vector<pathfile::Path> paths;
    for (int type = 13; type <= 21; ++type)
        paths.push_back(Path(type, 12, 0, 20, {{-20, 2, 1500.0f + 30 * type}, {-20, 2, 2600}, {-20, 2, 2700}}));
    Load(paths);
    EXPECT_EQ(g_PathCarVehicles.Count(), 6);
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(13 + i);
        const int car = g_paths[i].object;
        ASSERT_GE(car, 0);
        const bool police = i < 6;
        const c_obj_main& o = main_objects[car];
        EXPECT_EQ(o.m_active, 1);
        EXPECT_EQ(o.m_always_handle, 1);
        EXPECT_EQ(o.m_flags & 3, 3);
        EXPECT_NEAR(Object3d(car).position.y, 12.0f, 0.01f);
        EXPECT_NEAR(Object3d(car).position.z, 1500.0f + 30.0f * static_cast<float>(13 + i), 0.01f);
        // The speed word became the path's time.
        EXPECT_GT(g_paths[i].time, 0);
        EXPECT_EQ(o.m_handler == &update_path_car_subobjects, police);
        // Police cars carry the siren; civilian cars keep their own engine's source.
        EXPECT_EQ(o.m_sound_source == 77, !police);
        const bool siren = std::find(g_Sound.object_sources.begin(), g_Sound.object_sources.end(),
                                     std::to_string(car) + " POLITIE_SIRENE") != g_Sound.object_sources.end();
        EXPECT_EQ(siren, police);
        EXPECT_TRUE(o.m_physics->GetKitObject()->CollisionDetection());
        if (police) {
            EXPECT_EQ(g_VehicleDataList.GetVehicle(g_PathCarVehicles.FindVehicle(car)).m_Name, "PPolice_Dutch");
        }
        EXPECT_EQ(AgentOf(car), nullptr);
    }
    Enter(12);
    for (int i = 0; i < 9; ++i) {
        const int car = g_paths[i].object;
        CAIObject* a = AgentOf(car);
        ASSERT_NE(a, nullptr) << i;
        EXPECT_EQ(a->GetFSM()->GetCurrentState(), DRIVING);
        EXPECT_EQ(a->m_PathIndex, i);
        EXPECT_EQ(a->m_PathPoint, 1);
        EXPECT_TRUE(main_objects[car].m_handler == &path_traffic_handler);
    }
    // A new firing while the cars drive does nothing more.
    g_PlayerLapCount = 1;
    Enter(11);
    Enter(12);
    int driven = 0;
    for (int e = AI_FIRST_TRAFFIC; e < AI_NUM_FSM_ENTRIES; ++e)
        driven += CAIManager::Instance().GetObject(e)->GetObjectIndex() != -1 ? 1 : 0;
    EXPECT_EQ(driven, 9);

    // At the end of its path: 13/16/19 leave play with their traffic entry once out of the
    // player's sight (in it they drive on, a police car's siren ended), 15/18/21 join
    // traffic, 14/17/20 stop on their path.
    for (int i = 0; i < 9; ++i)
        AgentOf(g_paths[i].object)->m_PathPoint = 3;
    std::vector<int> cars;
    for (int i = 0; i < 9; ++i)
        cars.push_back(g_paths[i].object);
    g_Sound.played.clear();
    for (int i = 0; i < 9; ++i)
        path_traffic_handler(cars[static_cast<std::size_t>(i)]);
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(13 + i);
        const int car = cars[static_cast<std::size_t>(i)];
        const int kind = (13 + i - 13) % 3; // 0 leaves play, 1 stops, 2 joins traffic
        if (kind == 0) {
            ASSERT_TRUE(main_objects.get_used(car));
            EXPECT_TRUE(main_objects[car].m_handler == &path_traffic_handler);
            EXPECT_GT(AgentOf(car)->m_TrafficControl[1], 0.0f);
            // A police car's siren ended, a civilian car's engine heard.
            EXPECT_EQ(std::count(g_Sound.played.begin(), g_Sound.played.end(), car), i < 6 ? 0 : 1);
        } else {
            EXPECT_EQ(main_objects[car].m_handler == &traffic_car_handler, kind == 2);
        }
    }
    main_objects[m_player].m_chunk = 50;
    for (int i = 0; i < 9; i += 3)
        path_traffic_handler(cars[static_cast<std::size_t>(i)]);
    for (int i = 0; i < 9; i += 3) {
        SCOPED_TRACE(13 + i);
        EXPECT_EQ(g_paths[i].object, -1);
        EXPECT_FALSE(main_objects.get_used(cars[static_cast<std::size_t>(i)]));
    }
    const int before = UsedObjects();
    exit_paths();
    EXPECT_EQ(UsedObjects(), before - 6);
}

TEST_F(PathObjects, APolicePathCarIsHandedToAFreeLocalCop)
{
    Load(
        {Path(2, 12, 0, 1000, {{-20, 2, 1500}, {-20, 2, 1700}}), Path(8, 14, 0, 1000, {{20, 2, 1700}, {20, 2, 1900}})});
    const int car = g_paths[0].object;
    EXPECT_EQ(main_objects[car].m_active, 0);
    EXPECT_EQ(g_Sound.object_sources[0], std::to_string(car) + " POLITIE_SIRENE");
    EXPECT_EQ(main_objects[car].m_sub_count, 11) << "wheel slots, lights, window slot, the flashing lights";
    quor_detail::reset_debug_log_for_tests(); // the next line opens the name afresh
    std::filesystem::remove("debug.txt");
    set_debug_output(0, 1);
    Enter(12);
    EXPECT_EQ(main_objects[car].m_active, 1);
    EXPECT_NEAR(main_objects[car].m_physics->GetPosition().z, 1500.0f, 0.01f);
    EXPECT_EQ(active_cop_count(), 1);
    CAIObject* cop = AgentOf(car);
    ASSERT_NE(cop, nullptr);
    EXPECT_EQ(cop->GetFSMIndex(), AI_FIRST_LOCALCOP);
    EXPECT_EQ(cop->GetFSM()->GetCurrentState(), FOLLOW_PATH);
    EXPECT_EQ(cop->m_TargetObject, m_player);
    EXPECT_EQ(cop->m_PathIndex, 0);
    EXPECT_EQ(cop->m_PathState.pathPoint, 1);
    EXPECT_EQ(g_VehicleDataList.GetVehicle(cop->m_VehicleIndex).m_Name, "Police_Dutch");
    EXPECT_TRUE(main_objects[car].m_handler == &handle_local_cop) << "the cop's handler drives it";
    // Fired again in the next lap while the cop still drives it: nothing more, the car is
    // not put back at its start.
    cop->m_PathState.pathPoint = 2;
    main_objects[car].m_physics->MoveTo({-20, 2, 1650}, {0, 0, 0});
    g_PlayerLapCount = 1;
    Enter(11);
    Enter(12);
    EXPECT_EQ(AgentOf(car), cop);
    EXPECT_EQ(cop->m_PathState.pathPoint, 2);
    EXPECT_NEAR(main_objects[car].m_physics->GetPosition().z, 1650.0f, 0.01f);
    EXPECT_EQ(active_cop_count(), 1);
    // Its cop let go of it (the car drove on as traffic, still rolling): fired in the next
    // lap it sets off from its first point at rest, not the way it was going.
    cop->SetObjectIndex(-1);
    main_objects[car].m_physics->GetKitObject()->SetCentreVelocity(kit::Vec3{8, 0, -14});
    main_objects[car].m_physics->GetKitObject()->SetRotationSpeed(kit::Vec3{0, 2, 0});
    g_PlayerLapCount = 2;
    Enter(11);
    Enter(12);
    ASSERT_NE(AgentOf(car), nullptr);
    EXPECT_NEAR(main_objects[car].m_physics->GetPosition().z, 1500.0f, 0.01f);
    const D3DVECTOR v = main_objects[car].m_physics->GetVelocity();
    const D3DVECTOR w = main_objects[car].m_physics->GetAngularVelocity();
    EXPECT_EQ(std::hypot(v.x, v.y, v.z), 0.0f);
    EXPECT_EQ(std::hypot(w.x, w.y, w.z), 0.0f);
    // Every local cop busy: the second path's car stands on without a driver.
    for (int e = AI_FIRST_LOCALCOP + 1; e < AI_FIRST_EUROCOP; ++e)
        CAIManager::Instance().GetObject(e)->SetObjectIndex(m_player);
    Enter(14);
    const int second = g_paths[1].object;
    EXPECT_EQ(main_objects[second].m_active, 1);
    EXPECT_EQ(AgentOf(second), nullptr);
    EXPECT_TRUE(main_objects[second].m_handler == nullptr) << "it stands without a driver";
    set_debug_output(0, 0);
    std::ifstream in("debug.txt");
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t count = 0;
    for (std::size_t at = log.find("Handling init_cop_path_type\n"); at != std::string::npos;
         at = log.find("Handling init_cop_path_type\n", at + 1))
        ++count;
    EXPECT_EQ(count, 4u);
    for (int e = AI_FIRST_LOCALCOP + 1; e < AI_FIRST_EUROCOP; ++e)
        CAIManager::Instance().GetObject(e)->SetObjectIndex(-1);
}

// A police car fired onto its path along the right side's lane: its cop drives it through
// the path's points with the lights turning and the siren sounding, and at the last point
// the siren stops and the car comes to rest there. Once the player is far away the cop
// gives up as any cop does.
TEST_F(PathObjects, APolicePathCarIsDrivenThroughItsPointsAndStopsAtItsEnd)
{
    const std::vector<D3DVECTOR> points = LoadPolicePath();
    const int car = g_paths[0].object;
    const int siren = main_objects[car].m_sound_source;
    reset_physics_average_for_tests();
    g_DrivingEnabled = 1;
    g_MainLoopRunning = 1;
    Enter(12);
    CAIObject* cop = AgentOf(car);
    ASSERT_NE(cop, nullptr);

    std::vector<float> nearest(points.size(), 1e9f);
    float top_speed = 0;
    bool siren_sounded = false;
    bool lights_turned = false;
    int frames = 0;
    for (; frames < 800; ++frames) {
        const float turn = d3d_get_object(main_objects[car].get_sub_object(9)).angles.y;
        g_Sound.played.clear();
        rceng_handle_objects(main_objects[m_player].m_chunk, 2 * g_RaceInfo.visible_chunks);
        update_physics_objects();
        lights_turned = lights_turned || d3d_get_object(main_objects[car].get_sub_object(9)).angles.y != turn;
        siren_sounded = siren_sounded || std::count(g_Sound.played.begin(), g_Sound.played.end(), car) > 0;
        const D3DVECTOR at = Object3d(car).position;
        for (std::size_t k = 0; k < points.size(); ++k)
            nearest[k] = std::min(nearest[k], Length(at.x - points[k].x, 0, at.z - points[k].z));
        top_speed = std::max(top_speed, main_objects[car].m_velocity.z);
        if (cop->m_PathState.pathPoint >= 4 && std::fabs(main_objects[car].m_velocity.z) < 0.1f)
            break;
    }
    ASSERT_LT(frames, 800) << "the car reaches its path's end and stops";
    EXPECT_EQ(cop->GetFSM()->GetCurrentState(), FOLLOW_PATH);
    // Each point passed within a third of the segment that leads to it, the last one
    // nearly reached.
    for (std::size_t k = 1; k < points.size(); ++k) {
        const D3DVECTOR& a = points[k - 1];
        const D3DVECTOR& b = points[k];
        EXPECT_LT(nearest[k], Length(b.x - a.x, b.y - a.y, b.z - a.z) / 3) << k;
    }
    // It comes to rest about where the last point counted as reached.
    const D3DVECTOR at = Object3d(car).position;
    const float last = Length(points[3].x - points[2].x, points[3].y - points[2].y, points[3].z - points[2].z);
    EXPECT_LT(Length(at.x - points[3].x, 0, at.z - points[3].z), last / 3) << "it stands at its path's end";
    EXPECT_GT(top_speed, 8.0f);
    EXPECT_LT(top_speed, 16.0f) << "about the path's pace of 12 m/s";
    EXPECT_TRUE(siren_sounded);
    EXPECT_TRUE(lights_turned);
    EXPECT_EQ(std::count(g_Sound.stopped.begin(), g_Sound.stopped.end(), siren), 1) << "the siren stops at the end";
    // It stays at rest while the player is near; with the player far away the cop gives up.
    for (int f = 0; f < 20; ++f) {
        rceng_handle_objects(main_objects[m_player].m_chunk, 2 * g_RaceInfo.visible_chunks);
        update_physics_objects();
    }
    EXPECT_LT(std::fabs(main_objects[car].m_velocity.z), 0.5f);
    EXPECT_EQ(cop->GetFSM()->GetCurrentState(), FOLLOW_PATH);
    main_objects[m_player].m_chunk = 50;
    handle_local_cop(car);
    EXPECT_EQ(cop->GetFSM()->GetCurrentState(), GIVE_UP);
}

// A police car on its path that cannot go on ends its siren: one held standing on its path
// sounds it for 3 s, then stops it (and sounds it again once it drives on); one lying on its
// side stops it at once; and once the player's race is over none sounds. The car's handler
// runs the cop's frames.
TEST_F(PathObjects, APolicePathCarThatCannotGoOnEndsItsSiren)
{
    LoadPolicePath();
    const int car = g_paths[0].object;
    const int siren = main_objects[car].m_sound_source;
    g_DrivingEnabled = 1;
    g_MainLoopRunning = 1;
    Enter(12);
    ASSERT_NE(AgentOf(car), nullptr);
    struct Finish {
        ~Finish() { g_PlayerFinished = 0; }
    } finish;
    // Frames of the car's handler at a forward speed, the body held where it is; whether the
    // siren sounded in the last of them, and the stops it had.
    const auto frames = [&](int n, float speed) {
        g_Sound.played.clear();
        g_Sound.stopped.clear();
        for (int f = 0; f < n; ++f) {
            g_Sound.played.clear();
            main_objects[car].m_velocity = {0, 0, speed};
            handle_local_cop(car);
        }
        return std::count(g_Sound.played.begin(), g_Sound.played.end(), car) > 0;
    };
    EXPECT_TRUE(frames(5, 10.0f)) << "driving its path";
    EXPECT_TRUE(frames(55, 0.0f)) << "standing for 2.75 s";
    EXPECT_FALSE(frames(10, 0.0f)) << "standing for 3.25 s";
    EXPECT_GT(std::count(g_Sound.stopped.begin(), g_Sound.stopped.end(), siren), 0);
    EXPECT_TRUE(frames(1, 10.0f)) << "driving on";
    D3DMATRIX& m = Object3d(car).world;
    const D3DMATRIX upright = m;
    m._21 = 1.0f; // on its side: its up axis lies along x
    m._22 = 0.0f;
    m._23 = 0.0f;
    EXPECT_FALSE(frames(1, 10.0f)) << "on its side";
    m = upright;
    EXPECT_TRUE(frames(1, 10.0f));
    g_PlayerFinished = 1;
    EXPECT_FALSE(frames(1, 10.0f)) << "the player's race is over";
    EXPECT_GT(std::count(g_Sound.stopped.begin(), g_Sound.stopped.end(), siren), 0);
    EXPECT_EQ(AgentOf(car)->GetFSM()->GetCurrentState(), FOLLOW_PATH) << "it keeps to its path";
}

// A traffic car coming up its lane behind a police car on its path keeps its room to it as to
// any car in its lane: set off together, it comes up to the police car as that drives the path
// at under half its speed; set off once the police car stands at the path's end, it comes up
// to it standing. (Listed on no waypoint, the police car was not seen: the traffic car drove
// into it and stayed pressed against it for seconds.)
TEST_F(PathObjects, TrafficBehindAPolicePathCarKeepsItsRoomToIt)
{
    for (const bool standing : {false, true}) {
        SCOPED_TRACE(standing ? "standing at its path's end" : "driving its path");
        // A van in the pool; the player's car held in chunk 10 of the right side's lane 0.
        write_ini("TRAFFIC.INI", "[Traffic Track 0]\r\nRANDOM=1\r\nCOUNT=1\r\nMAX_TRAFFIC_RIGHT=1\r\n"
                                 "MAX_TRAFFIC_LEFT=0\r\n0=Traffic_Van,100\r\n");
        load_traffic_settings();
        create_traffic_car(0, 1);
        const int van = CAIManager::Instance().GetObject(AI_FIRST_TRAFFIC)->GetObjectIndex();
        ASSERT_GE(van, 0);
        // The police car's path along that lane from chunk 14 to chunk 20 (72 m) in 12 s: 6 m/s.
        std::vector<D3DVECTOR> points;
        for (int chunk = 14; chunk <= 20; chunk += 2) {
            D3DVECTOR p;
            rceng_get_waypoint_position(&p, chunk, 0, 1);
            p.y += 2.0f;
            points.push_back(p);
        }
        Load({Path(2, 12, 0, 12000, points)});
        const int cop = g_paths[0].object;
        reset_physics_average_for_tests();
        g_DrivingEnabled = 1;
        g_MainLoopRunning = 1;
        Enter(12);
        ASSERT_NE(AgentOf(cop), nullptr);
        // The van sets off 30 m behind the police car's start, cruising at 14 m/s.
        const auto set_off = [&] { trafficcars::put_in_lane(van, 60, 11, 0, 14.0f); };
        if (!standing)
            set_off();
        float closest = 1e9f, longest_touch = 0.0f, touch = 0.0f;
        int stood = -1;
        for (int f = 0; f < 600 && (stood < 0 || f < stood + 300); ++f) {
            rceng_handle_objects(main_objects[m_player].m_chunk, 2 * g_RaceInfo.visible_chunks);
            update_physics_objects();
            if (stood < 0 && AgentOf(cop)->m_PathState.pathPoint >= static_cast<int>(points.size()) &&
                std::fabs(main_objects[cop].m_velocity.z) < 0.1f) {
                stood = f;
                if (standing)
                    set_off();
            }
            if (main_objects[van].m_active == 0)
                continue;
            const D3DVECTOR a = Object3d(van).position, b = Object3d(cop).position;
            closest = std::min(closest, Length(a.x - b.x, 0, a.z - b.z) * kInputUnitsScale);
            touch = Touching(van, cop, 0.2f) ? touch + 0.05f : 0.0f;
            longest_touch = std::max(longest_touch, touch);
        }
        std::printf("%s: the van came within %.1f m (centre to centre) of the police car and touched it for up to "
                    "%.2f s\n",
                    standing ? "standing" : "driving", static_cast<double>(closest),
                    static_cast<double>(longest_touch));
        ASSERT_GE(stood, 0) << "the police car reached its path's end and stood";
        EXPECT_LT(closest, 25.0f) << "the van came up behind the police car";
        EXPECT_EQ(longest_touch, 0.0f) << "the van ran into the police car";
        TearDown();
        SetUp();
    }
}

// A police car that stands at its path's end once the player's race is over (it keeps to its
// path then, for good) stays where it stood: its path climbs the stage's rise from chunk 58
// to chunk 64, and in the 15 s after it stood it moves less than 5 cm. (Merely slowed on its
// body, it rolled back down the slope at some 4 cm/s, into the car that had stopped behind it.)
TEST_F(PathObjects, APolicePathCarStandingAtItsPathsEndOnceThePlayersRaceIsOverStaysThere)
{
    std::vector<D3DVECTOR> points;
    for (int chunk = 58; chunk <= 64; chunk += 2) {
        D3DVECTOR p;
        rceng_get_waypoint_position(&p, chunk, 0, 1);
        p.y += 2.0f;
        points.push_back(p);
    }
    ASSERT_GT(points.back().y - points.front().y, 10.0f) << "the path climbs";
    Load({Path(2, 58, 0, 6000, points)});
    const int cop = g_paths[0].object;
    reset_physics_average_for_tests();
    g_DrivingEnabled = 1;
    g_MainLoopRunning = 1;
    Enter(58);
    ASSERT_NE(AgentOf(cop), nullptr);
    struct Finish {
        ~Finish() { g_PlayerFinished = 0; }
    } finish;
    g_PlayerFinished = 1;
    int stood = -1;
    D3DVECTOR stood_at{};
    float moved = 0.0f;
    for (int f = 0; f < 600 && (stood < 0 || f < stood + 300); ++f) {
        rceng_handle_objects(main_objects[m_player].m_chunk, 2 * g_RaceInfo.visible_chunks);
        update_physics_objects();
        const D3DVECTOR at = Object3d(cop).position;
        if (stood < 0 && AgentOf(cop)->m_PathState.pathPoint >= static_cast<int>(points.size()) &&
            std::fabs(main_objects[cop].m_velocity.z) < 0.1f) {
            stood = f;
            stood_at = at;
        }
        if (stood >= 0)
            moved = std::max(moved, Length(at.x - stood_at.x, 0, at.z - stood_at.z) * kInputUnitsScale);
    }
    std::printf("the police car stood %.1f s after it set off, then moved %.3f m\n", stood * 0.05,
                static_cast<double>(moved));
    ASSERT_GE(stood, 0) << "the police car reached its path's end and stood";
    EXPECT_LT(moved, 0.05f) << "metres it moved after it stood";
    EXPECT_EQ(AgentOf(cop)->GetFSM()->GetCurrentState(), FOLLOW_PATH) << "it keeps to its path";
}

TEST_F(PathObjectsDeathTest, PathCarsNeedTheirVehiclesAndTrafficTypes)
{
    // With high_poly_path 0 the low-detail police car must be in the race's vehicle list.
    const std::string game = config_files().GetFileName(kGameSettings);
    CQuorSettings high("high_poly_path", "GFX OPTIONS", 0, game);
    EXPECT_EQ(high.GetInt(), 0);
    g_VehicleDataList = CVehicleDataList();
    g_VehicleDataList.LoadVehicle(config_files().GetFileName(kCarConfigurations), "cars", 0);
    const auto vehicles = vehicletable::sample_vehicles();
    for (std::size_t i = 0; i < vehicles.size(); ++i)
        if (vehicles[i].name == "Traffic_Van" || vehicles[i].name == "Police_Dutch")
            g_VehicleDataList.LoadVehicle(config_files().GetFileName(kCarConfigurations), "cars", static_cast<int>(i));
    write_ini("TRAFFIC.INI", "[Traffic Track 0]\r\nRANDOM=1\r\nCOUNT=1\r\n0=Traffic_Van,100\r\n");
    load_traffic_settings();
    EXPECT_DEATH(Load({Path(13, 12, 0, 20, {{0, 2, 0}, {0, 2, 100}})}), "PPolice_Dutch");
    g_TrafficTypeCount = 0;
    for (int type : {6, 9, 19})
        EXPECT_EXIT(Load({Path(type, 12, 0, 20, {{0, 2, 0}, {0, 2, 100}})}), ::testing::ExitedWithCode(1),
                    "No traffic types available");
}

TEST_F(PathObjects, HighPolyPathIsReadOnceAndWrittenBackWhenMissing)
{
    const std::string game = config_files().GetFileName(kGameSettings);
    EXPECT_FALSE(is_high_poly_path());
    {
        CQuorSettings written("high_poly_path", "GFX OPTIONS", "missing", game);
        EXPECT_EQ(written.GetString(), "0");
        CQuorSettings on("high_poly_path", "GFX OPTIONS", 0, game);
        on.Set("1");
    }
    EXPECT_FALSE(is_high_poly_path()) << "held for the rest of the program";
    reset_path_objects_for_tests();
    EXPECT_TRUE(is_high_poly_path());
}

} // namespace
