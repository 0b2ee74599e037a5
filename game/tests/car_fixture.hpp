/*
 * Builds just enough of the game for car code to run: configuration, meshes, physics, engine, road
 * and one loaded vehicle. SetUp works from the bottom up, since the later steps read what the
 * earlier ones registered or allocated: LoadSection needs the configuration files, the mesh
 * container and the animation table, and LoadRecord needs the dynamics type of the vehicle loaded
 * before it. Record and Floor are optional helpers for the test body. Nearly all of this state is
 * global, so TearDown has to empty it for the next test.
 */
#pragma once
// A car-kit fixture: the generated Ini folder and CARS container, a straight road of 20
// chunks (chunk i enters at z = 100 i; one lane a side), the engine with its wheel group,
// and the player's car 0 ("Arrow", dynamics record 0) loaded into the vehicle list.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dx3d/mesh.hpp"
#include "dx3d_anim/animsys.hpp"
#include "dx3d_core/d3dmath.hpp"
#include "engine/obj_main.hpp"
#include "engine/rceng.hpp"
#include "engine/road_records.hpp"
#include "fixture.hpp"
#include "game/anim_main.hpp"
#include "game/config_files.hpp"
#include "game/vehicles/car_objects.hpp"
#include "game/vehicles/car_seams.hpp"
#include "game/vehicles/car_subobjects.hpp"
#include "game/vehicles/dynamics_seams.hpp"
#include "game/vehicles/player.hpp"
#include "game/vehicles/vehicle_data.hpp"
#include "game/vehicles/vehicle_dynamics.hpp"
#include "physics/world.hpp"
#include "plat/bytes.hpp"
#include "shared/settings.hpp"
#include "shared/utils.hpp"
#include "testsupport/testsupport.hpp"
#include "vdyns/vehicle_dynamics_file.hpp"
#include "vezaroz/fileio.hpp"

namespace gametest {

namespace fs = std::filesystem;
inline constexpr int kChunks = 20;

// Stands in for the texture loader, as fake_tiled does for tiled textures: animation frames can be
// added without any texture file, and all of them get texture 0.
inline int fake_texture(const char*, int)
{
    return 0;
}
inline int fake_tiled(const char*)
{
    return 0;
}

class CarPhysics : public GameFolder {
protected:
    void SetUp() override
    {
        GameFolder::SetUp();
        new_case();
        // The recursive copy below has no overwrite option and would fail on files already there,
        // so the folder is removed first.
        fs::remove_all("Ini");
        fs::copy(testsupport::product_dir() / "Game" / "Ini", "Ini", fs::copy_options::recursive);
        config_files().RegisterDefaults();
        config_files().Register("CARS.INI", kCarConfigurations);
        reset_car_objects_for_tests();
        reset_car_subobjects_for_tests();
        reset_car_seams_for_tests();
        reset_dynamics_seams_for_tests();
        reset_vehicle_dynamics_for_tests();

        d3d_init_math(4096);
        const auto res = testsupport::product_dir() / "Game" / "CARS.IMG";
        ASSERT_TRUE(xvga_init_fileio(nullptr, res.string().c_str()));
        // Meshes are loaded for real and only the textures are faked. The loaders are in place
        // before LoadSection adds the first frame.
        set_animsys_loaders({&d3d_load_mesh, &fake_texture, &fake_tiled});
        d3d_init_meshes(200);
        d3d_init_objects(400);
        m_anims.init(200, 100, 200, 50);
        PhysicalWorld::ResetUniqueCollisionIDs();
        reset_main_object_names_for_tests();
        rceng_init_engine(16, 0, 1, 2, 3);
        take_wheel_collision_group();
        Road();

        // The player drives car 0 ("Arrow", dynamics record 0).
        player_info.car_type = 0;
        g_VehicleDataList.LoadVehicle(config_files().GetFileName(kCarConfigurations), "cars", 0);
        // Confirms that the list holds only the car just loaded, so index 0 below is that car.
        ASSERT_EQ(g_VehicleDataList.Count(), 1);
        const CVehicleData& car = g_VehicleDataList.GetVehicle(0);
        // Pairs the animation's name with its index in m_anims, so the entry is meaningful only
        // while that table is filled.
        car_seam_values().animations.push_back({car.m_AnimationName, LoadSection(car.m_AnimationName)});
        // A missing record fails the test inside LoadRecord but returns only from there; as the
        // last step of SetUp, it leaves nothing to run on without the data.
        LoadRecord(car.m_DynamicsType);
    }
    void TearDown() override
    {
        rceng_exit_engine();
        FactoryManager<RealObject>& f = g_PhysicalWorld.GetFactory();
        // Removing index 0 until the count is zero avoids stepping an index through a shrinking
        // list.
        while (f.Objects().Count() > 0)
            f.RemoveObject(0);
        f.ClearCreators();
        m_anims.exit();
        d3d_exit_objects();
        _d3d_mesh_ptr.destroy();
        xvga_exit_fileio();
        reset_animsys_loaders();
        g_road.m_chunks.destroy();
        g_chunks.destroy();
        g_driver_map.destroy();
        g_player_object = -1;
        reset_car_objects_for_tests();
        reset_car_subobjects_for_tests();
        reset_car_seams_for_tests();
        reset_dynamics_seams_for_tests();
        reset_vehicle_dynamics_for_tests();
    }

    // Chunk i enters at z = 100 i along +z; one lane a side, waypoints at x = -20 (left)
    // and x = 20 (right), y = 3.
    static void Road()
    {
        alloc_road_for_tests(kChunks);
        // Two waypoints per chunk, one for each side: 40 for the 20 chunks.
        alloc_driver_map(2 * kChunks);
        for (int i = 0; i < kChunks; ++i) {
            c_chunk& c = g_road.chunk(i);
            c.m_point = {0.0f, 0.0f, 100.0f * static_cast<float>(i)};
            c.m_lateral = {1.0f, 0.0f, 0.0f};
            c.m_direction = {0.0f, 0.0f, 1.0f};
            c.m_up = {0.0f, 1.0f, 0.0f};
            c.m_left_count = c.m_right_count = 1;
            // Even entries are the left lane and odd ones the right: chunk 3 owns waypoints 6 and
            // 7. The links below rely on this numbering.
            c.m_left_waypoints[0] = 2 * i;
            c.m_right_waypoints[0] = 2 * i + 1;
            for (int s = 0; s < 2; ++s) {
                c_waypoint& w = g_driver_map[2 * i + s];
                // Waypoints sit halfway along their chunk: chunk 3 starts at z = 300 and has its
                // waypoints at z = 350.
                w.m_position = {s == 0 ? -20.0f : 20.0f, 3.0f, 100.0f * static_cast<float>(i) + 50.0f};
                // Each waypoint leads to the same side of the next chunk. The modulo closes the
                // chain, so waypoint 39 links to 1, although the road itself is straight and its
                // ends lie far apart.
                w.m_links[0] = 2 * ((i + 1) % kChunks) + s;
            }
        }
    }
    // Turns one INI section into an animation and returns its index. COUNT gives the number of
    // frames, and the keys "0", "1" and so on hold one frame each.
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
            // The first two fields, split at a comma or semicolon, describe the frame; at() throws
            // if a line has fewer, so a malformed section stops the test.
            m_anims.add_frame(a, t.at(0).c_str(), t.at(1).c_str(), -1);
        }
        return a;
    }
    // The type selects both the file and the record it fills: type 0 reads VDYNS0.DAT into
    // dynamics record 0.
    static void LoadRecord(int type)
    {
        std::ifstream in(testsupport::product_dir() / "Game" / "VDYNS" / ("VDYNS" + std::to_string(type) + ".DAT"),
                         std::ios::binary);
        ASSERT_TRUE(in) << "the generated dynamics record";
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        plat::ByteReader r(bytes.data(), bytes.size());
        vdyns::read_vehicle_dynamics(r, get_vehicle_dynamics(type));
    }
    // Fills in a creation record for the fixture's car; fields not set here keep the defaults of
    // car_creation_record.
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

    c_animsys m_anims;
};

// A level floor at y = 0 under the whole road, in the road's collision group, named as
// the road's pieces are ("chunk...").
inline RealObject* Floor()
{
    PhysicalObject* g = g_PhysicalWorld.CreateShapedPhysicalObject("Floor", 4, {}, {});
    g->BeginBrushBuild();
    // A square 10000 units wide, split along the diagonal from a to c into two triangles wound the
    // same way. The road runs from z = 0 to 2000, well inside it.
    const D3DVECTOR a{-5000, 0, -5000}, b{5000, 0, -5000}, c{5000, 0, 5000}, d{-5000, 0, 5000};
    g->AddTriangle(a, b, c);
    g->AddTriangle(a, c, d);
    g->EndBrushBuild();
    PhysicalObjectTemplate t;
    t.kit.name = "chunkFloor";
    t.userValue = -1; // no main object, as the road's pieces
    t.kit.unmovable = true;
    t.SetMaterial(g_PhysicalWorld.FindMaterial("Stone"));
    t.SetCollisionGroup(static_cast<std::int32_t>(g_road_collision_group));
    // The template takes the finished geometry, so the brush build has to be closed before the
    // object is created.
    t.geometry = g;
    t.collisionDetection = 1;
    return g_PhysicalWorld.CreateAndInitObject("MapObject", t, {0, 0, 0});
}

} // namespace gametest
