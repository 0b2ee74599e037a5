#pragma once
// The generated stage E00 loaded into the engine with the generated car kit: the car
// configuration, the CARS container's meshes in an animation system of the test's own, the
// player's car 0 ("Arrow") with its dynamics record, ready for init_car_object; the game
// before the race.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dx3d/mesh.hpp"
#include "dx3d_anim/animsys.hpp"
#include "dx3d_core/d3dmath.hpp"
#include "engine/obj_main.hpp"
#include "engine/object_loop.hpp"
#include "engine/rceng.hpp"
#include "engine/road_records.hpp"
#include "engine_fixture.hpp"
#include "fixture.hpp"
#include "game/cars/car_damage.hpp"
#include "game/cars/car_objects.hpp"
#include "game/cars/car_subobjects.hpp"
#include "game/cars/player.hpp"
#include "game/cars/stand_ins.hpp"
#include "game/cars/vehicle_dynamics.hpp"
#include "game/race/config_files.hpp"
#include "game/race/game_state.hpp"
#include "game/race/player_info.hpp"
#include "game/race/race_setup.hpp"
#include "game/race/vehicle_data.hpp"
#include "physics/units.hpp"
#include "physics/vehicle.hpp"
#include "physics/world.hpp"
#include "shared/settings.hpp"
#include "shared/utils.hpp"
#include "testsupport/testsupport.hpp"
#include "vezaroz/fileio.hpp"

namespace gametest {

inline constexpr int kStageChunks = 128; // the generated stage's road

inline int fake_texture(const char*, int)
{
    return 0;
}
inline int fake_tiled(const char*)
{
    return 0;
}

class CarStage : public GameFolder {
protected:
    void SetUp() override
    {
        GameFolder::SetUp();
        new_case();
        std::filesystem::remove_all("Ini");
        std::filesystem::copy(testsupport::product_dir() / "Game" / "Ini", "Ini",
                              std::filesystem::copy_options::recursive);
        config_files().RegisterDefaults();
        config_files().Register("CARS.INI", kCarConfigurations);
        // The physics step's running average of frame times: a case that ran other frame
        // times leaves its average behind, and the next case's first steps would differ.
        reset_physics_average_for_tests();
        reset_car_objects_for_tests();
        reset_car_subobjects_for_tests();
        reset_car_seams_for_tests();
        reset_dynamics_seams_for_tests();
        reset_vehicle_dynamics_for_tests();
        // Before the race, whatever a case before this one left (a race it finished or lost).
        g_GameState = GS_START;
        g_PlayerFinished = 0;

        d3d_init_math(4096);
        const auto res = testsupport::product_dir() / "Game" / "CARS.IMG";
        ASSERT_TRUE(xvga_init_fileio(nullptr, res.string().c_str()));
        if (StartDevice())
            reset_animsys_loaders(); // the 3D layer's own: the car's textures load for real
        else
            set_animsys_loaders({&d3d_load_mesh, &fake_texture, &fake_tiled});
        d3d_init_meshes(200);
        d3d_init_objects(400);
        m_anims.init(200, 100, 200, 50);
        PhysicalWorld::ResetUniqueCollisionIDs();
        reset_main_object_names_for_tests();
        rceng_init_engine(MainObjects(), 0, 1, 2, 3);
        take_wheel_collision_group();
        Road();

        // The player drives car 0 ("Arrow", dynamics record 0).
        player_info.car_type = 0;
        g_VehicleDataList.LoadVehicle(config_files().GetFileName(kCarConfigurations), "cars", 0);
        ASSERT_EQ(g_VehicleDataList.Count(), 1);
        const CVehicleData& car = g_VehicleDataList.GetVehicle(0);
        car_seam_values().animations.push_back({car.m_AnimationName, LoadSection(car.m_AnimationName)});
        LoadRecord(car.m_DynamicsType);
    }
    void TearDown() override
    {
        car_damage_manager().Reset();
        rceng_exit_engine();
        engine_test::forget_physics_world();
        m_anims.exit();
        d3d_exit_objects();
        _d3d_mesh_ptr.destroy();
        xvga_exit_fileio();
        reset_animsys_loaders();
        g_road.m_chunks.destroy();
        g_chunks.destroy();
        g_driver_map.destroy();
        g_rails.destroy();
        for (CSurfaceGrid& g : g_road.m_grids)
            g = CSurfaceGrid{};
        g_player_object = -1;
        reset_car_objects_for_tests();
        reset_car_subobjects_for_tests();
        reset_car_seams_for_tests();
        reset_dynamics_seams_for_tests();
        reset_vehicle_dynamics_for_tests();
    }

    // The generated stage E00: chunks of 120 along the road, two 40-wide lanes a side
    // (waypoint 4 c + k: left 0, left 1, right 0, right 1, on chunk c's entry line), road
    // texture coordinates u across a lane and v from 0 at a chunk's entry to 0.99 at its end.
    static void Road()
    {
        rceng_set_textured_objects(1);
        rceng_load_etappe((testsupport::product_dir() / "Game" / "E00").string().c_str());
        ASSERT_EQ(g_road.chunk_count(), kStageChunks);
    }
    // A surface grid of 4 x 4 for the road texture's grid slot `grid`, one value a row.
    static void Grid(int grid, const std::string& name, const int (&rows)[4])
    {
        const auto row = [&](int r) {
            const std::string v = std::to_string(rows[r]);
            return FormatString("Row%02d=", r) + v + "," + v + "," + v + "," + v;
        };
        write_ini(name, ini({"[Properties]", "GridSize=4", "[SurfaceGrid]", row(0), row(1), row(2), row(3)}));
        ASSERT_EQ(g_road.m_grids[grid].Load(name.c_str()), 4);
    }
    // Runs the world, brakes held on the stage's slopes, until the car rests on its wheels;
    // the object loop's copy of the body's matrix in its 3D object.
    static void Settle(int index, int frames = 150)
    {
        c_obj_main& o = main_objects[index];
        auto* v = dynamic_cast<VehicleObject*>(o.m_physics);
        for (int step = 0; step < frames; ++step) {
            if (v != nullptr)
                v->UpdateGearbox(0.0f, 100.0f, true, false);
            g_PhysicalWorld.Simulate(0.02f);
        }
        d3d_get_object(o.m_object3d).world = o.m_physics->GetMatrix();
    }
    int LoadSection(const std::string& header)
    {
        const std::string file = config_files().GetFileName(kCarConfigurations);
        CQuorSettings count("COUNT", header, 0, file);
        const int n = count.GetInt();
        const int a = m_anims.add_anim(header.c_str(), n);
        for (int f = 0; f < n; ++f) {
            CQuorSettings line(std::to_string(f), header, file);
            std::vector<std::string> t;
            CString::Tokenize(line.GetString(), ",;", t);
            m_anims.add_frame(a, t.at(0).c_str(), t.at(1).c_str(), -1);
        }
        return a;
    }
    // The car objects' animations of the damage settings, as ANIMGEN.INI gives them.
    void LoadDamageParts()
    {
        for (const char* part : {"DMG_BUMPERF", "DMG_BUMPERR", "DMG_BONNET", "DMG_ARMOUR"}) {
            CQuorSettings line("0", part, "", "ANIMGEN.INI");
            std::vector<std::string> t;
            CString::Tokenize(line.GetString(), ",;", t);
            const int a = m_anims.add_anim(part, 1);
            m_anims.add_frame(a, t.at(0).c_str(), t.at(1).c_str(), -1);
            car_seam_values().animations.push_back({part, a});
        }
    }
    static void LoadRecord(int type)
    {
        std::ifstream in(testsupport::product_dir() / "Game" / "VDYNS" / ("VDYNS" + std::to_string(type) + ".DAT"),
                         std::ios::binary);
        ASSERT_TRUE(in) << "the generated dynamics record";
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        plat::ByteReader r(bytes.data(), bytes.size());
        vdyns::read_vehicle_dynamics(r, get_vehicle_dynamics(type));
    }
    static car_creation_record Record(int kind, int chunk = -1, int side = 1)
    {
        car_creation_record r;
        r.name = "arrow";
        r.chunk = chunk;
        r.side = side;
        r.direction = 1;
        r.kind = kind;
        return r;
    }

    // GAME.INI's opponent switch and count, read afresh by the race set-up (whose other
    // loaded values stay as the test set them).
    static void Opponents(const char* enabled, const char* count)
    {
        const std::string file = config_files().GetFileName(kGameSettings);
        CQuorSettings on(gameini::kOpponents, gameini::kOptionsAlt, 1, file);
        on.Set(enabled);
        on.Write();
        CQuorSettings n(gameini::kNrOpponents, gameini::kOptionsAlt, 0, file);
        n.Set(count);
        n.Write();
        const RaceInfo race = g_RaceInfo;
        const PlayerSetup setup = g_PlayerSetup;
        const PlayerInfo player = player_info;
        reset_race_setup_for_tests();
        g_RaceInfo = race;
        g_PlayerSetup = setup;
        player_info = player;
    }

    // Half the width and half the length of the car's box on the road (game units), from its
    // model's bounds.
    static void CarBox(int car, float& half_w, float& half_l)
    {
        c_mesh& m = d3d_get_mesh(main_objects[car].get_mesh());
        m.compute_bounds();
        half_w = 0.5f * std::fabs(m.bounds.corners[6].x - m.bounds.corners[0].x);
        half_l = 0.5f * std::fabs(m.bounds.corners[6].z - m.bounds.corners[0].z);
    }
    // Half the car's length in metres.
    static float HalfLength(int car)
    {
        float w = 0.0f, l = 0.0f;
        CarBox(car, w, l);
        return l * kInputUnitsScale;
    }
    // The two cars' boxes on the road overlap, or come within `margin` metres: a corner of one
    // lies within the other's box widened by the margin.
    static bool Touching(int a, int b, float margin = 0.0f) { return CornerIn(a, b, margin) || CornerIn(b, a, margin); }
    static bool CornerIn(int a, int b, float margin = 0.0f)
    {
        float aw = 0, al = 0, bw = 0, bl = 0;
        CarBox(a, aw, al);
        CarBox(b, bw, bl);
        bw += margin / kInputUnitsScale;
        bl += margin / kInputUnitsScale;
        const D3DMATRIX ma = main_objects[a].m_physics->GetMatrix(), mb = main_objects[b].m_physics->GetMatrix();
        const D3DVECTOR pa = main_objects[a].m_physics->GetPosition(), pb = main_objects[b].m_physics->GetPosition();
        for (const float i : {-1.0f, 1.0f})
            for (const float j : {-1.0f, 1.0f}) {
                const float x = pa.x + ma.m(0, 0) * aw * i + ma.m(2, 0) * al * j - pb.x;
                const float z = pa.z + ma.m(0, 2) * aw * i + ma.m(2, 2) * al * j - pb.z;
                if (std::fabs(x * mb.m(0, 0) + z * mb.m(0, 2)) < bw && std::fabs(x * mb.m(2, 0) + z * mb.m(2, 2)) < bl)
                    return true;
            }
        return false;
    }

    // A fixture that draws starts the 3D device here, before the car kit loads; true when
    // it did.
    virtual bool StartDevice() { return false; }
    // The size of the main-object table.
    virtual int MainObjects() const { return 16; }

    c_animsys m_anims;
};

} // namespace gametest
