// A car made on the generated stage from the generated car kit: its place, its physics
// vehicle, its dynamics values, its sub-objects, the surfaces under its wheels and its scale.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "car_stage_fixture.hpp"
#include "dx3d/mesh.hpp"
#include "dx3d_anim/animsys.hpp"
#include "dx3d_core/d3dmath.hpp"
#include "engine/obj_main.hpp"
#include "engine/rceng.hpp"
#include "engine/road_records.hpp"
#include "engine/timer.hpp"
#include "fixture.hpp"
#include "game/cars/anim_main.hpp"
#include "game/cars/car_objects.hpp"
#include "game/cars/car_subobjects.hpp"
#include "game/cars/stand_ins.hpp"
#include "game/cars/vehicle_dynamics.hpp"
#include "game/race/anim_system.hpp"
#include "game/race/config_files.hpp"
#include "game/race/race_setup.hpp"
#include "game/race/vehicle_data.hpp"
#include "physics/vehicle.hpp"
#include "physics/world.hpp"
#include "plat/rand.hpp"
#include "shared/settings.hpp"
#include "shared/utils.hpp"
#include "testsupport/testsupport.hpp"
#include "vezaroz/fileio.hpp"

namespace {

using gametest::kStageChunks;
using CarPhysics = gametest::CarStage;

TEST_F(CarPhysics, APlayersCarIsPlacedAboveItsLanesWaypointWithAVehicleOfItsOwn)
{
    const int index = init_car_object(Record(CK_PLAYER));
    const c_obj_main& o = main_objects[index];
    EXPECT_EQ(g_player_object, index);
    EXPECT_EQ(o.m_chunk, kStageChunks - 1);
    EXPECT_EQ(o.m_prev_chunk, kStageChunks - 1);
    EXPECT_EQ(o.m_waypoint, 4 * (kStageChunks - 1) + 2) << "the right side's first lane";
    EXPECT_EQ(o.m_both_sides, 1);
    const c_3dobject& body = d3d_get_object(o.m_object3d);
    const D3DVECTOR lane = g_driver_map[4 * (kStageChunks - 1) + 2].m_position;
    EXPECT_FLOAT_EQ(body.position.x, lane.x);
    EXPECT_FLOAT_EQ(body.position.y, lane.y + 5.0f);
    EXPECT_FLOAT_EQ(body.position.z, lane.z);
    // The chunk's heading: the car's forward axis along the road's direction there.
    EXPECT_FLOAT_EQ(body.angles.y, rceng_get_chunk_heading(kStageChunks - 1, 1));
    const D3DMATRIX start = o.m_physics->GetMatrix();
    const D3DVECTOR& along = g_road.chunk(kStageChunks - 1).m_direction;
    EXPECT_GT(start._31 * along.x + start._33 * along.z, 0.99f);
    EXPECT_EQ(g_driver_map[o.m_waypoint].m_obstacle_count, 1);

    auto* v = dynamic_cast<VehicleObject*>(o.m_physics);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(o.m_has_physics, 1);
    EXPECT_EQ(v->GetKitObject()->Name(), "Veh0");
    const std::uint32_t group = static_cast<std::uint32_t>(v->GetCollisionGroup());
    EXPECT_NE(group, 0u);
    EXPECT_NE(group, g_WheelCollisionGroup);
    EXPECT_NE(group, g_shared_collision_group);
    for (int w = 0; w < 4; ++w) {
        EXPECT_EQ(v->GetWheel(w)->GetKitObject()->Name(), "wheel1") << w;
        EXPECT_EQ(static_cast<std::uint32_t>(v->GetWheel(w)->GetCollisionGroup()), group | g_WheelCollisionGroup) << w;
    }
    EXPECT_FLOAT_EQ(o.m_restitution, 0.05f);
    EXPECT_FLOAT_EQ(o.m_inv_mass, 1.0f / 1200.0f);
    // Made before the race read its damage settings: no damage entry (CarObjectsDamage
    // makes cars with one).
    EXPECT_EQ(car_damage_manager().GetDamageEntry(index).m_Key, -1);

    // The level values of the record, the accepted maximum speed written back.
    const vehicle_dynamics_data& d = get_vehicle_dynamics(0);
    EXPECT_FLOAT_EQ(v->GetGearRatio(1), d.gear_ratio[0][1]);
    EXPECT_FLOAT_EQ(v->GetTyreValue(4), d.front_factor[0]);
    get_vehicle_dynamics(0).max_speed[0] = 100000.0f;
    copy_vehicle_dynamics_to_physics(index, 0);
    EXPECT_FLOAT_EQ(get_vehicle_dynamics(0).max_speed[0], v->GetAbsoluteMaxSpeed());

    // A second car gets the next names and a collision group of its own.
    const int second = init_car_object(Record(CK_PLAYER, 3, 0));
    auto* v2 = dynamic_cast<VehicleObject*>(main_objects[second].m_physics);
    EXPECT_EQ(v2->GetKitObject()->Name(), "Veh1");
    EXPECT_EQ(v2->GetWheel(0)->GetKitObject()->Name(), "wheel2");
    EXPECT_NE(static_cast<std::uint32_t>(v2->GetCollisionGroup()), group);
    EXPECT_EQ(car_on_forward_side(second), 1);
}

TEST_F(CarPhysics, CopyingDynamicsIntoATrafficCarChangesNothing)
{
    const int index = init_car_object(Record(CK_TRAFFIC, 2));
    EXPECT_EQ(dynamic_cast<VehicleObject*>(main_objects[index].m_physics), nullptr);
    get_vehicle_dynamics(0).max_speed[0] = 100000.0f;
    copy_vehicle_dynamics_to_physics(index, 0);
    EXPECT_FLOAT_EQ(get_vehicle_dynamics(0).max_speed[0], 100000.0f);
}

// The object loop writes the body's unscaled matrix into the 3D object; the refresh
// scales it once, however many frames it rests.
TEST_F(CarPhysics, AScaledCarRestingManyFramesKeepsItsSize)
{
    const int index = init_car_object(Record(CK_PLAYER, 4));
    c_3dobject& body = d3d_get_object(main_objects[index].m_object3d);
    body.scale = {2, 2, 2};
    const auto row_length = [&](int row) {
        const D3DMATRIX& m = body.world;
        return std::sqrt(m.m(row, 0) * m.m(row, 0) + m.m(row, 1) * m.m(row, 1) + m.m(row, 2) * m.m(row, 2));
    };
    body.world = main_objects[index].m_physics->GetMatrix();
    for (int frame = 0; frame < 100; ++frame)
        refresh_car_scales();
    for (int row = 0; row < 3; ++row)
        EXPECT_NEAR(row_length(row), 2.0f, 1e-4f) << row;
    // A matrix the loop rewrote is scaled again, once.
    body.world = main_objects[index].m_physics->GetMatrix();
    refresh_car_scales();
    refresh_car_scales();
    for (int row = 0; row < 3; ++row)
        EXPECT_NEAR(row_length(row), 2.0f, 1e-4f) << row;
}

TEST_F(CarPhysics, SubObjectsSitAtTheirPositions)
{
    const int index = init_car_object(Record(CK_PLAYER, 5));
    const int type = g_VehicleDataList.GetVehicle(0).m_CarType;
    init_car_subobjects(type, index);
    const c_obj_main& o = main_objects[index];
    ASSERT_EQ(o.m_sub_count, 9);
    const wheel_positions w = get_wheel_positions(type);
    const float xs[4] = {-w.front.x, w.front.x, -w.rear.x, w.rear.x};
    const float zs[4] = {w.front.z, w.front.z, w.rear.z, w.rear.z};
    for (int n = 0; n < 4; ++n) {
        const D3DVECTOR p = get_subobject_position(index, n);
        EXPECT_FLOAT_EQ(p.x, xs[n]) << n;
        EXPECT_FLOAT_EQ(p.z, zs[n]) << n;
        EXPECT_EQ(o.m_sub_values[n], 0);
    }
    // The window's texture coordinates run from 0 to 1.
    const c_3dobject& window = d3d_get_object(o.get_sub_object(8));
    float mu = 0, mv = 0;
    for (const plat::D3DLVERTEX& v : d3d_get_mesh(window.mesh).lvertices) {
        mu = std::max(mu, v.tu);
        mv = std::max(mv, v.tv);
        EXPECT_GE(v.tu, 0.0f);
        EXPECT_GE(v.tv, 0.0f);
    }
    EXPECT_FLOAT_EQ(mu, 1.0f);
    EXPECT_FLOAT_EQ(mv, 1.0f);

    // Two police cars' lights get different phases.
    car_seam_values().animations.push_back({"COPLIGHTS", LoadSection(g_VehicleDataList.GetVehicle(0).m_AnimationName)});
    plat::crt_srand(7);
    const int a = init_car_object(Record(CK_TRAFFIC, 6));
    const int b = init_car_object(Record(CK_TRAFFIC, 7));
    init_car_subobjects(type, a);
    init_car_subobjects(type, b);
    init_cop_lights(type, a);
    init_cop_lights(type, b);
    const float pa = d3d_get_object(main_objects[a].get_sub_object(10)).angles.y;
    const float pb = d3d_get_object(main_objects[b].get_sub_object(10)).angles.y;
    EXPECT_NE(pa, pb);
    for (float p : {pa, pb}) {
        EXPECT_GE(p, 1024.0f);
        EXPECT_LT(p, 2048.0f);
    }
    EXPECT_FLOAT_EQ(d3d_get_object(main_objects[a].get_sub_object(9)).angles.y, pa + 2048.0f);
}

TEST_F(CarPhysics, ACarSettlesOnItsWheelsWhichFollowTheSuspension)
{
    const int index = init_car_object(Record(CK_PLAYER, 2));
    init_car_subobjects(g_VehicleDataList.GetVehicle(0).m_CarType, index);
    c_obj_main& o = main_objects[index];
    const float road = g_driver_map[o.m_waypoint].m_position.y;
    Settle(index);
    const D3DVECTOR p = o.m_physics->GetPosition();
    EXPECT_GT(p.y, road);
    EXPECT_LT(p.y, road + 5.0f) << "the car came down onto its wheels";
    for (int w = 0; w < 4; ++w)
        EXPECT_GT(static_cast<VehicleObject*>(o.m_physics)->GetWheel(w)->GetContactCount(), 0) << w;

    // The wheels' poses in the car's axes.
    update_car_wheels(index);
    const wheel_positions wp = get_wheel_positions(g_VehicleDataList.GetVehicle(0).m_CarType);
    const float xs[4] = {-wp.front.x, wp.front.x, -wp.rear.x, wp.rear.x};
    const float zs[4] = {wp.front.z, wp.front.z, wp.rear.z, wp.rear.z};
    const vehicle_dynamics_data& d = get_vehicle_dynamics(0);
    for (int w = 0; w < 4; ++w) {
        const D3DMATRIX& m = d3d_get_object(o.get_sub_object(w)).world;
        EXPECT_NEAR(m._41, xs[w], 0.5f) << w;
        EXPECT_NEAR(m._43, zs[w], 0.5f) << w;
        EXPECT_GE(m._42, d.stable_wheel_position + d.min_wheel_deviation[0] + d.graphical_wheel_offset - 1e-4f) << w;
        EXPECT_LE(m._42, d.stable_wheel_position + d.max_wheel_deviation[0] + d.graphical_wheel_offset + 1e-4f) << w;
    }
}

// A car stands on a chunk's entry line: its front wheels in the first quarter of the
// chunk (grid row 0), its rear wheels in the last quarter of the chunk before (row 3).
// Chunk 0's start line lies just above the road: an extra triangle, read from the extra
// texture's grid, which the road keeps after the rail's.
TEST_F(CarPhysics, TheWheelsReadTheSurfaceGridsOfTheTrianglesUnderThem)
{
    Grid(0, "ROAD.INI", {10, 1, 1, 3}); // respawn at the chunk's start, grass at its end
    Grid(2, "RAIL.INI", {5, 5, 5, 5});
    Grid(3, "EXTRA.INI", {8, 8, 8, 8});
    const int type = g_VehicleDataList.GetVehicle(0).m_CarType;
    struct Case {
        int chunk;
        int surfaces[4];
    };
    const Case cases[] = {
        {3, {10, 10, 3, 3}},
        {1, {10, 10, 8, 8}}, // the rear wheels on the start line
        {0, {8, 8, 3, 3}},   // the front wheels on it, the rear ones on the last chunk
    };
    for (const Case& c : cases) {
        const int index = init_car_object(Record(CK_PLAYER, c.chunk));
        init_car_subobjects(type, index);
        Settle(index, 100);
        update_car_wheels(index);
        for (int w = 0; w < 4; ++w)
            EXPECT_EQ(main_objects[index].m_sub_values[w], c.surfaces[w]) << "chunk " << c.chunk << " wheel " << w;
        // Only the player's and the racers' cars look at the surface.
        g_player_object = -1;
        update_car_wheels(index);
        EXPECT_EQ(main_objects[index].m_sub_values[0], 0);
        free_main_object(index);
    }
}

TEST_F(CarPhysics, RespawnSurfaceAndParticlesFollowTheWheelSurfaces)
{
    Grid(0, "ROAD.INI", {1, 1, 1, 1});
    Grid(3, "EXTRA.INI", {8, 8, 8, 8});
    const int index = init_car_object(Record(CK_PLAYER, 3));
    c_obj_main& o = main_objects[index];
    init_car_subobjects(g_VehicleDataList.GetVehicle(0).m_CarType, index);
    Settle(index);

    update_car_wheels(index);
    const D3DVECTOR settled = o.m_physics->GetPosition();
    const D3DMATRIX pose = o.m_physics->GetMatrix();
    const int chunk = o.m_chunk;
    respawn_cars();
    const D3DVECTOR kept = o.m_physics->GetPosition();
    EXPECT_EQ(kept.x, settled.x) << "plain road";
    EXPECT_EQ(kept.y, settled.y) << "plain road";
    EXPECT_EQ(kept.z, settled.z) << "plain road";
    Grid(0, "RESPAWN.INI", {10, 1, 1, 3});
    update_car_wheels(index);
    respawn_cars();
    // NrOfChunksBackOnRespawn is absent: 6 back from chunk 3, 10 above lane 0 there.
    EXPECT_EQ(o.m_chunk, kStageChunks - 3);
    D3DVECTOR lane;
    rceng_get_waypoint_position(&lane, kStageChunks - 3, 0, o.m_side);
    const D3DVECTOR placed = o.m_physics->GetPosition();
    EXPECT_NEAR(placed.x, lane.x, 1e-3f);
    EXPECT_NEAR(placed.y, lane.y + 10.0f, 1e-2f);
    EXPECT_NEAR(placed.z, lane.z, 1e-3f);
    o.m_physics->MoveToMatrix(settled, pose); // back where the surfaces below were set up
    o.m_chunk = chunk;

    struct Case {
        int rear; // the grid's last row, under the rear wheels
        float speed;
        std::vector<std::string> systems;
    };
    const std::string me = " " + std::to_string(index);
    const std::vector<Case> cases = {
        {3,
         10.0f,
         {"particles Grass3" + me, "particles Grass4" + me, "particles Grass3" + me, "particles Grass4" + me}},
        {3,
         -3.0f,
         {"particles Grass3" + me, "particles Grass4" + me, "particles Grass3" + me, "particles Grass4" + me}},
        {7, 10.0f, {"particles Sand" + me, "particles Sand" + me}},
        {8, 10.0f, {}},
        {3, 0.0f, {}},
        {3, 2.9f, {}},
    };
    for (const Case& c : cases) {
        Grid(0, "REAR" + std::to_string(c.rear) + ".INI", {1, 1, 1, c.rear}); // a file per content
        update_car_wheels(index);
        car_seam_calls().clear();
        o.m_velocity.z = c.speed;
        update_car_surface_particles(index);
        EXPECT_EQ(car_seam_calls(), c.systems) << c.rear << " " << c.speed;
    }

    // Along the lane, then turned round.
    EXPECT_EQ(car_on_forward_side(index), 1);
    D3DMATRIX& m = d3d_get_object(o.m_object3d).world;
    m._31 = -m._31;
    m._33 = -m._33;
    EXPECT_EQ(car_on_forward_side(index), 0);
}

TEST_F(CarPhysics, GlowsFaceTheCameraAndShowOnlyWithAlphaBlendingAndTheDisplayFlag)
{
    const int index = init_car_object(Record(CK_PLAYER, 3));
    init_car_subobjects(g_VehicleDataList.GetVehicle(0).m_CarType, index);
    c_obj_main& o = main_objects[index];
    // The car faces +z, as does the camera: the rear glows face it, the front ones not.
    d3d_get_object(o.m_object3d).world = o.m_physics->GetMatrix();
    struct Case {
        int alpha;
        bool display;
        unsigned char visible;
    };
    const Case cases[] = {{1, true, 1}, {0, true, 0}, {1, false, 0}, {0, false, 0}};
    for (const Case& c : cases) {
        g_GfxOptions.alpha_blending = c.alpha;
        g_HiColourMode = c.display;
        car_seam_calls().clear();
        update_car_light_glow(index, 1);
        for (int n = 4; n < 8; ++n)
            EXPECT_EQ(d3d_get_object(o.get_sub_object(n)).visible, c.visible) << n << " " << c.alpha << c.display;
        EXPECT_EQ(car_seam_calls().size(), 2u) << "the rear glows are queued";
    }
    EXPECT_NEAR(d3d_get_object(o.get_sub_object(4)).scale.x, 0.0f, 1e-4f);
    // Chunk 3 turns the car 3.5 degrees off the camera's axis: a little under (1 - 0.6) x 3.5.
    EXPECT_NEAR(d3d_get_object(o.get_sub_object(6)).scale.x, 1.4f, 0.01f);
    g_GfxOptions.alpha_blending = 0;
    g_HiColourMode = false;
}

TEST_F(CarPhysics, AVehicleOfAlmostNoMassIsImmovableForTheEngine)
{
    write_ini("LIGHT.INI",
              gametest::ini({"[cars]", "COUNT=1", "0=Feather,Arrow_Anim,-,ENGINE,0.05,0,0,0,Default,1,1,1"}));
    g_VehicleDataList.LoadVehicle("LIGHT.INI", "cars", 0);
    car_creation_record r = Record(CK_PLAYER, 1);
    r.name = "Feather";
    const int index = init_car_object(r);
    EXPECT_NE(main_objects[index].m_physics, nullptr);
    EXPECT_EQ(main_objects[index].m_inv_mass, 0.0f);
    EXPECT_EQ(main_objects[index].m_inv_inertia, 0.0f);
}

TEST_F(CarPhysics, AGhostCarsWheelsRollWithItsSpeedAndTheFrontOnesSteer)
{
    const int index = init_car_object(Record(CK_TRAFFIC, 1));
    init_car_subobjects(g_VehicleDataList.GetVehicle(0).m_CarType, index);
    c_obj_main& o = main_objects[index];
    o.m_velocity.z = 10.0f;
    g_timer.m_frame_time = 0.05f;
    const float before = d3d_get_object(o.get_sub_object(2)).angles.x;
    update_wheel_rotation(index);
    const float turned = before - d3d_get_object(o.get_sub_object(2)).angles.x;
    EXPECT_GT(turned, 0.0f);
    // Twice the speed turns twice as far.
    o.m_velocity.z = 20.0f;
    const float mid = d3d_get_object(o.get_sub_object(2)).angles.x;
    update_wheel_rotation(index);
    EXPECT_NEAR(mid - d3d_get_object(o.get_sub_object(2)).angles.x, 2.0f * turned, 1e-3f);
    for (int w = 0; w < 4; ++w)
        EXPECT_FLOAT_EQ(d3d_get_object(o.get_sub_object(w)).angles.x, d3d_get_object(o.get_sub_object(0)).angles.x);
    g_timer.m_frame_time = 0.0f;
}

TEST_F(CarPhysics, TheRacersCarAnimationsLoadFromTheCarFile)
{
    load_anim_config();
    g_RaceVehicleNumbers = {0};
    load_racer_car_animations();
    ASSERT_TRUE(g_AnimSys.has_anim("Arrow_Anim"));
    const int a = g_AnimSys.find_anim_name_index("Arrow_Anim");
    for (int f = 0; f < 5; ++f)
        EXPECT_NE(find_anim_frame(a, f), nullptr) << f;
    // The car's lookup finds it in the race's animation system.
    EXPECT_EQ(seam_find_anim_name_index("ARROW_ANIM"), a);

    // An object animation set: one animation of one frame per line; a line without a
    // name is skipped.
    // A mesh of the car kit.
    CQuorSettings frame("0", "Arrow_Anim", config_files().GetFileName(kCarConfigurations));
    std::vector<std::string> t;
    CString::Tokenize(frame.GetString(), ",;", t);
    ASSERT_EQ(t.size(), 2u);
    const std::string& m = t[0];
    write_ini("SET.INI",
              gametest::ini({"[Set]", "COUNT=3", "0=Wing," + m + ",s.pcx", "1=", "2=Fin;" + m + ";t.pcx", "[Bad]",
                             "COUNT=1", "0=" + m + ",a.pcx,extra", "[Two]", "COUNT=1", "0=Lamp," + m}));
    load_object_animation_set("SET.INI", "Set");
    EXPECT_TRUE(g_AnimSys.has_anim("Wing"));
    EXPECT_TRUE(g_AnimSys.has_anim("Fin"));
    const auto text_of = [](auto&& call) {
        try {
            call();
        } catch (const CQuorException& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    EXPECT_NE(text_of([] { load_animation("SET.INI", ""); }).find("( a_Header.length() > 0 )"), std::string::npos);
    EXPECT_NE(text_of([] { load_animation("SET.INI", "Bad"); }).find("Illegal number of arguments!"),
              std::string::npos);
    EXPECT_NE(text_of([] { load_object_animation_set("SET.INI", "Two"); }).find("INI_NR_ARGS_ANIM_FRAME+1"),
              std::string::npos);
    release_anim_config();
    g_RaceVehicleNumbers.clear();
}

TEST_F(CarPhysics, ThePlayersWindowReflectsAndPoliceLightsSpin)
{
    const int index = init_car_object(Record(CK_PLAYER, 3));
    const int type = g_VehicleDataList.GetVehicle(0).m_CarType;
    init_car_subobjects(type, index);
    c_obj_main& o = main_objects[index];
    d3d_get_object(o.m_object3d).world = o.m_physics->GetMatrix();
    c_mesh& window = d3d_get_mesh(d3d_get_object(o.get_sub_object(8)).mesh);
    std::vector<float> before;
    for (const plat::D3DLVERTEX& v : window.lvertices)
        before.push_back(v.tu);
    update_window_reflection(index);
    bool changed = false;
    for (std::size_t i = 0; i < window.lvertices.size(); ++i) {
        const plat::D3DLVERTEX& v = window.lvertices[i];
        EXPECT_GE(v.tu, 0.0f);
        EXPECT_LE(v.tu, 1.0f);
        EXPECT_GE(v.tv, 0.0f);
        EXPECT_LE(v.tv, 1.0f);
        changed = changed || v.tu != before[i];
    }
    EXPECT_TRUE(changed) << "the coordinates are rewritten every frame";
    // Another car's window keeps its coordinates.
    g_player_object = -1;
    const std::vector<plat::D3DLVERTEX> kept = window.lvertices;
    update_window_reflection(index);
    for (std::size_t i = 0; i < kept.size(); ++i)
        EXPECT_EQ(window.lvertices[i].tu, kept[i].tu);

    car_seam_values().animations.push_back({"COPLIGHTS", car_seam_values().animations[0].second});
    init_cop_lights(type, index);
    ASSERT_EQ(o.m_sub_count, 11);
    g_timer.m_frame_time = 0.05f;
    const float a = d3d_get_object(o.get_sub_object(9)).angles.y;
    update_cop_lights(index, 1);
    EXPECT_FLOAT_EQ(d3d_get_object(o.get_sub_object(9)).angles.y, a + 300.0f);
    EXPECT_EQ(d3d_get_object(o.get_sub_object(9)).visible, 0) << "alpha blending is off";
    g_GfxOptions.alpha_blending = 1;
    g_HiColourMode = true;
    update_cop_lights(index, 1);
    EXPECT_EQ(d3d_get_object(o.get_sub_object(10)).visible, 1);
    update_cop_lights(index, 0);
    EXPECT_EQ(d3d_get_object(o.get_sub_object(10)).visible, 0);
    g_GfxOptions.alpha_blending = 0;
    g_HiColourMode = false;
    g_timer.m_frame_time = 0.0f;
}

// A police light's glow follows its own turn taken in the car's axes: on a car lying on
// its side, nose up, a light turned a quarter faces the camera (looking along +z).
TEST_F(CarPhysics, APoliceLightGlowsByItsTurnInTheCarsAxes)
{
    const int index = init_car_object(Record(CK_PLAYER, 3));
    const int type = g_VehicleDataList.GetVehicle(0).m_CarType;
    init_car_subobjects(type, index);
    car_seam_values().animations.push_back({"COPLIGHTS", car_seam_values().animations[0].second});
    init_cop_lights(type, index);
    c_obj_main& o = main_objects[index];
    D3DMATRIX& car = d3d_get_object(o.m_object3d).world;
    car = D3DMATRIX{};
    car._13 = 1.0f; // right along +z
    car._21 = 1.0f; // up along +x
    car._32 = 1.0f; // forward along +y
    car._44 = 1.0f;
    g_timer.m_frame_time = 1e-4f; // a frame too short to spin the lights
    struct Case {
        float turn; // of 4096 a circle
        float size; // (|sin turn| - 0.6) x 12, at least 0
    };
    for (const Case& c : {Case{1024.0f, 4.8f}, Case{3072.0f, 4.8f}, Case{0.0f, 0.0f}, Case{512.0f, 1.2852814f}}) {
        for (int n : {9, 10})
            d3d_get_object(o.get_sub_object(n)).angles.y = c.turn;
        update_cop_lights(index, 1);
        for (int n : {9, 10})
            EXPECT_NEAR(d3d_get_object(o.get_sub_object(n)).scale.x, c.size, 1e-3f) << c.turn << " light " << n;
    }
    g_timer.m_frame_time = 0.0f;
}

using CarPhysicsDeathTest = CarPhysics;

TEST_F(CarPhysicsDeathTest, BadValuesEndTheProgramWithTheirTexts)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const int index = init_car_object(Record(CK_TRAFFIC, 2));
    EXPECT_EXIT(InitCarPhysics(0, index, 0, 0, 0, 0, 1.5f, 0, CK_RACER, nullptr, 0, -1), ::testing::ExitedWithCode(1),
                "Invalid coef\\. of restitution \\[1\\.500000\\]");
    try {
        car_creation_record r = Record(CK_TRAFFIC);
        r.name = "NoSuchCar";
        init_car_object(r);
        ADD_FAILURE() << "an unknown name was accepted";
    } catch (const CQuorException& e) {
        EXPECT_NE(std::string(e.what()).find("vehicleIndex != -1"), std::string::npos) << e.what();
    }
    EXPECT_EXIT(init_car_wheels(-1, index), ::testing::ExitedWithCode(1), "Illegal car type \\(-1\\)");
    // A car whose animation has too few frames.
    d3d_get_object(main_objects[index].m_object3d).animation = m_anims.add_anim("Bare", 1);
    EXPECT_EXIT(init_car_wheels(0, index), ::testing::ExitedWithCode(1), "car type \\(0\\) doesn't have wheels");
    EXPECT_EXIT(init_car_lights(0, index), ::testing::ExitedWithCode(1), "car type \\(0\\) doesn't have front lights");
    EXPECT_EXIT(init_car_window(0, index), ::testing::ExitedWithCode(1), "car type \\(0\\) doesn't have a window");
    EXPECT_EXIT(update_cop_lights(index, 1), ::testing::ExitedWithCode(1), "doesn't have lights subobjects");
    EXPECT_EXIT(update_window_reflection(index), ::testing::ExitedWithCode(1), "doesn't have window subobject");
}

} // namespace
