/*
 * Tests the life of main objects against the real mesh, physics and damage code: adding, freeing
 * and reusing table elements, their sub-objects, their bodies and their damaged mesh copies. Each
 * test starts from the fixture's fresh engine and makes cubes through Cube, then checks the table
 * element, the 3D object behind it and often the log. Fatal paths run as death tests, which happen
 * in a child process, so the parent's objects stay as they were and the test can go on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/object_loop.hpp"
#include "engine_fixture.hpp"

using engine_test::Engine;
using engine_test::Fatal;

namespace {

using MainObjects = Engine;
using MainObjectsDeathTest = Engine;

class FullTable : public Engine {
protected:
    // SetUp asks for the size through this virtual, so the engine starts with a table of 3500
    // instead of the fixture's 8.
    int objects() const override { return 3500; }
};
using FullTableDeathTest = FullTable;

TEST_F(FullTableDeathTest, The3501stAddIsTheArrayFatal)
{
    // Indices are handed out in order while nothing has been freed, so the table is exactly full
    // after this loop.
    for (int i = 0; i < 3500; ++i)
        ASSERT_EQ(Cube(), i);
    EXPECT_EXIT(Cube(), ::testing::ExitedWithCode(1),
                "Fout: .*T_ARRAY::new array main_objects\\[0\\.\\.3500\\] of type c_obj_main : not enough elements");
}

// A ball of game radius 1 dropped from 10 above p; its height after two seconds.
float DropBall(const D3DVECTOR& p)
{
    PhysicalObjectTemplate t;
    t.kit.name = "ball";
    t.kind = 1;
    t.radius = 1.0f;
    t.wake = 1;
    t.collisionDetection = 1;
    t.SetCollisionGroup(static_cast<std::int32_t>(PhysicalWorld::GetUniqueCollisionID()));
    RealObject* ball = g_PhysicalWorld.CreateAndInitObject("RealObject", t, {p.x, p.y + 10.0f, p.z});
    for (int i = 0; i < 100; ++i)
        g_PhysicalWorld.Simulate(0.02f);
    // The ball starts 10 above p, so a result below -10 means it fell more than 20 without being
    // stopped.
    return ball->GetPosition().y;
}

TEST_F(MainObjects, AFreedIndexComesBackWithoutItsBodyOrSubObjects)
{
    std::vector<int> ids;
    // Fill all eight elements, so the one freed later is the only index left to hand out. The
    // spacing of 40 puts element 2 at x = 80 and element 4 at x = 160, where the balls are
    // dropped.
    for (int i = 0; i < kObjects; ++i)
        ids.push_back(Cube({static_cast<float>(i) * 40.0f, 0.0f, 0.0f}));
    // Element 2: a fixed body, registered, with two sub-objects and a place on the road.
    c_obj_main& o = main_objects[2];
    init_main_object_physics(2, 0, 0, 0, 0, 0, 0, 1.0f, 0.5f, 0.6f, 1, nullptr, 0, 0);
    rceng_register_physics_object(2);
    o.add_sub_object_mesh(2, m_cube, -1, 0, 0, 0, 0, 0, 0);
    o.add_sub_object_mesh(2, m_cube, -1, 0, 0, 0, 0, 0, 0);
    const int sub = o.get_sub_object(1);
    o.m_chunk = 7;
    // Element 4 keeps an equal fixed body: a ball dropped on it stops there.
    init_main_object_physics(4, 0, 0, 0, 0, 0, 0, 1.0f, 0.5f, 0.6f, 1, nullptr, 0, 0);
    // Note the 3D object numbers before freeing, because the element is set up anew later and o
    // then refers to the new object.
    const int old_object3d = o.m_object3d;

    free_main_object(2);
    EXPECT_FALSE(_d3d_objects.get_used(old_object3d));
    EXPECT_FALSE(_d3d_objects.get_used(sub));
    // The registration has to go with the element; an entry left behind would move whatever object
    // gets index 2 next.
    for (const physics_object_entry& e : g_physics_objects)
        EXPECT_FALSE(e.used != 0 && e.index == 2) << "the freed index is never copied back";
    EXPECT_GT(DropBall({160.0f, 0.0f, 0.0f}), 1.0f) << "the kept body holds the ball";
    EXPECT_LT(DropBall({80.0f, 0.0f, 0.0f}), -10.0f) << "the freed body lets the ball fall through";

    // The search starts after the last element handed out and wraps to the free one.
    EXPECT_EQ(Cube({5, 5, 5}), 2);
    // Set-up does not touch the chunk, so a reused element still carries the 7 of its predecessor.
    // Callers that need a chunk must set it themselves.
    EXPECT_EQ(o.m_chunk, 7);
    EXPECT_EQ(o.m_has_physics, 0);
    EXPECT_EQ(o.m_physics, nullptr);
    EXPECT_EQ(o.m_sub_count, 0);
    EXPECT_EQ(d3d_get_object(o.m_object3d).position.y, 5.0f);
    // The old body is never copied back over the new element.
    update_physics_objects();
    EXPECT_EQ(d3d_get_object(o.m_object3d).position.y, 5.0f);
    EXPECT_EQ(d3d_get_object(o.m_object3d).position.x, 5.0f);
    // Turning an object that has a body is fatal, so this call also shows that the physics state
    // was cleared.
    o.set_orientation(0, 1024, 0); // a reused index can be turned again
    EXPECT_EQ(d3d_get_object(o.m_object3d).angles.y, 1024.0f);
}

TEST_F(MainObjects, SetUpPlacesAFixedMatrixObjectOwnedByItsElement)
{
    auto handler = [](int) { return 1; };
    // Element 0 is not in use yet; these values are planted to show that adding clears the flags
    // but keeps the chunk.
    main_objects[0].m_chunk = 3; // the set-up leaves what it does not own
    main_objects[0].m_flags = 3;
    const int i = add_main_object_mesh(10, 20, 30, 0, 1024, 0, m_cube, 4, handler, 11, 12);
    ASSERT_EQ(i, 0);
    const c_obj_main& o = main_objects[i];
    EXPECT_EQ(o.m_chunk, 3);
    EXPECT_EQ(o.m_flags, 0);
    EXPECT_EQ(o.m_user_value, 11);
    EXPECT_EQ(o.m_sound_source, 12);
    // The cast turns the captureless lambda into the function pointer that was stored, so the two
    // can be compared.
    EXPECT_EQ(o.m_handler, static_cast<main_object_handler>(handler));
    EXPECT_EQ(o.get_mesh(), m_cube);
    const c_3dobject& t = d3d_get_object(o.m_object3d);
    EXPECT_EQ(t.owner, i);
    EXPECT_EQ(t.matrix_mode, 2);
    EXPECT_EQ(t.visible, 1);
    EXPECT_EQ(t.texture, 4);
    EXPECT_FLOAT_EQ(t.world._41, 10.0f);
    EXPECT_FLOAT_EQ(t.world._43, 30.0f);
    // 1024 of the 4096 table steps is 90 degrees, whose cosine is 0.
    EXPECT_NEAR(t.world._11, 0.0f, 1e-6f) << "the quarter turn is built into the matrix once";
    EXPECT_TRUE(Logged("Adding main object (0)\n\tmesh 0 texture 4\n"));
}

TEST_F(MainObjects, ObjectsOfOneMeshShareAGeometryAndACoefficientPairMakesOneMaterial)
{
    const int a = Cube({0, 50, 0}), b = Cube({100, 50, 0}), c = Cube({200, 50, 0});
    // Three bodies cover the cases: a and b have equal coefficients and must share one new
    // material, while c uses a pair that already has a material. The last argument puts a and c in
    // the shared collision group, and b gets a number of its own.
    init_main_object_physics(a, 1, 2, 3, 9, 9, 9, 2.0f, 0.3f, 0.2f, 0, nullptr, 0, 1);
    init_main_object_physics(b, 0, 0, 0, 0, 0, 0, 0.05f, 0.3f, 0.2f, 0, nullptr, 0, 0);
    init_main_object_physics(c, 0, 0, 0, 0, 0, 0, 1.0f, 0.5f, 0.6f, 0, nullptr, 0, 1); // "Stone"
    const c_obj_main& oa = main_objects[a];
    const c_obj_main& ob = main_objects[b];
    ASSERT_NE(oa.m_physics, nullptr);
    EXPECT_EQ(oa.m_physics->GetGeometry(), ob.m_physics->GetGeometry());
    EXPECT_EQ(g_PhysicalWorld.FindPhysicalObject("cube.d3d"), oa.m_physics->GetGeometry());
    EXPECT_NE(g_PhysicalWorld.FindMaterial("ObjectMaterial0"), nullptr);
    // Had b or c made a material of its own, it would have taken this next number.
    EXPECT_EQ(g_PhysicalWorld.FindMaterial("ObjectMaterial1"), nullptr);
    // Names count up in the order bodies are made, not by table index. The fixture resets the
    // counter, which is why the first is obj0 here.
    EXPECT_EQ(get_physical_object_name(oa.m_physics), "obj0");
    EXPECT_EQ(get_physical_object_name(ob.m_physics), "obj1");
    EXPECT_EQ(oa.m_has_physics, 1);
    // Mass 2 gives 1 / 2 = 0.5. The mass of 0.05 given to b would give 20, but so small a mass is
    // stored as 0 instead.
    EXPECT_FLOAT_EQ(oa.m_inv_mass, 0.5f);
    EXPECT_FLOAT_EQ(ob.m_inv_mass, 0.0f) << "below 0.1";
    EXPECT_FLOAT_EQ(oa.m_velocity.z, 3.0f);
    // The cube was placed at y = 50, so the body sits at 51.
    EXPECT_NEAR(oa.m_physics->GetPosition().y, 51.0f, 1e-4f) << "1.0 above the 3D object";
    EXPECT_EQ(oa.m_physics->GetUserInt(), a);
    // Shared: the engine's second shared number; otherwise a number of its own.
    EXPECT_EQ(static_cast<std::uint32_t>(oa.m_physics->GetCollisionGroup()), g_shared_collision_group);
    EXPECT_EQ(static_cast<std::uint32_t>(main_objects[c].m_physics->GetCollisionGroup()), g_shared_collision_group);
    EXPECT_NE(static_cast<std::uint32_t>(ob.m_physics->GetCollisionGroup()), g_shared_collision_group);
    EXPECT_NE(static_cast<std::uint32_t>(ob.m_physics->GetCollisionGroup()), g_road_collision_group);
    EXPECT_TRUE(Logged("Init physics for main-object (1)\n"));
}

TEST_F(MainObjectsDeathTest, SubObjectLimitsAndTheirTexts)
{
    const int i = Cube();
    c_obj_main& o = main_objects[i];
    // Fill all twelve slots; the valid indices are 0 to 11, so 11 is the last one that may be read
    // and 12 the first that is fatal.
    for (int k = 0; k < kMaxSubObjects; ++k)
        o.add_sub_object_mesh(i, m_cube, -1, 1, 2, 3, 0, 0, 0);
    EXPECT_EQ(o.m_sub_count, 12);
    EXPECT_EQ(d3d_get_object(o.get_sub_object(11)).owner, i);
    EXPECT_EQ(d3d_get_object(o.get_sub_object(11)).matrix_mode, 2);
    // Both ways of adding must refuse the thirteenth. The child process ends there, so the count
    // is still 12 in this one.
    EXPECT_EXIT(o.add_sub_object_mesh(i, m_cube, -1, 0, 0, 0, 0, 0, 0), ::testing::ExitedWithCode(1),
                "Fout: obj_main\\[[0-9]+\\] : No more sub-objects available");
    EXPECT_EXIT(o.add_sub_object(i, 0, 0, 0, 0, 0, 0, 0, 0), ::testing::ExitedWithCode(1),
                "No more sub-objects available");
    for (int n : {12, -1})
        EXPECT_EXIT(o.get_sub_object(n), ::testing::ExitedWithCode(1),
                    "obj_main\\[[0-9]+\\] : Sub-object not yet initialized \\(" + std::to_string(n) + "\\)");
    const int first = o.get_sub_object(0);
    o.free_sub_objects(i);
    EXPECT_EQ(o.m_sub_count, 0);
    EXPECT_FALSE(_d3d_objects.get_used(first));
    // Adding can never reach this count, so it is forced to show that freeing checks it before
    // walking the slots.
    o.m_sub_count = 13;
    EXPECT_EXIT(o.free_sub_objects(i), ::testing::ExitedWithCode(1), "Illegal amount of subobjects\\(13\\) to free");
}

// A damage object for the cube: two levels, region 3 moving vertices 0 and 5 at level 0
// and only vertex 0 at level 1.
void AddCubeDamage(int mesh)
{
    // Call this before adding the cube that is to be damaged: a main object gets its damaged copy
    // when it is made, and only if its mesh has a damage object by then.
    init_damage_objects(20);
    auto d = std::make_unique<c_damage>();
    d->m_levels = 2;
    d->m_regions.resize(2);
    // Each change is a vertex number and its offset in x, y and z: {5, 0, -1, 0} lowers vertex 5
    // by 1.
    d->m_regions[0][3].m_changes = {{0, 1, 2, 3}, {5, 0, -1, 0}};
    d->m_regions[1][3].m_changes = {{0, 5, 0, 0}};
    // The table is indexed by mesh number and takes over the pointer, so the unique_ptr must let
    // go of it.
    g_damages[mesh] = d.release();
}

TEST_F(MainObjectsDeathTest, ADamageLevelMovesExactlyTheVerticesItNames)
{
    // Made before the damage object exists, so it has no copy; the end of the test uses it for the
    // case that is only logged.
    const int plain = Cube();
    AddCubeDamage(m_cube);
    const int i = Cube();
    const c_obj_main& o = main_objects[i];
    ASSERT_EQ(o.m_damage_mesh, m_cube);
    ASSERT_GE(o.m_damaged_copy, 0);
    c_mesh& source = d3d_get_mesh(m_cube);
    c_mesh& copy = d3d_get_mesh(o.m_damaged_copy);
    // The copy already exists at this point, so it can show the new colour only if applying a
    // level reads the undamaged mesh again.
    source.lvertex(0).color = 0x12345678; // other attributes come from the undamaged mesh
    main_objects[i].apply_damage_level(3, -1);
    main_objects[i].apply_damage_level(3, 0);
    // Offsets count from the undamaged vertex, not from the copy's last place. After level 0 moved
    // vertex 0 by (1, 2, 3), level 1 puts it at (5, 0, 0) from the source, not at (6, 2, 3).
    const auto moved = [&](int v, float dx, float dy, float dz) {
        const plat::D3DLVERTEX& s = source.lvertex(v);
        const plat::D3DLVERTEX& c = copy.lvertex(v);
        return c.x == s.x + dx && c.y == s.y + dy && c.z == s.z + dz;
    };
    EXPECT_TRUE(moved(0, 1, 2, 3));
    EXPECT_EQ(copy.lvertex(0).color, 0x12345678u);
    EXPECT_TRUE(moved(5, 0, -1, 0));
    for (int v = 0; v < source.vertex_count(); ++v) {
        if (v != 0 && v != 5) {
            EXPECT_TRUE(moved(v, 0, 0, 0)) << v;
        }
    }
    // A level replaces the one before for the vertices it names; the others stay.
    main_objects[i].apply_damage_level(3, 1);
    EXPECT_TRUE(moved(0, 5, 0, 0));
    EXPECT_TRUE(moved(5, 0, -1, 0));

    struct Bad {
        int region, level;
    };
    // With two levels, -1, 0 and 1 are accepted, and 2 and -2 lie just outside. The last two cases
    // have valid levels but regions on either side of the range 0 to 7.
    for (const Bad& b : {Bad{3, 2}, Bad{3, -2}, Bad{8, 0}, Bad{-1, 1}})
        EXPECT_EXIT(main_objects[i].apply_damage_level(b.region, b.level), ::testing::ExitedWithCode(1),
                    "obj_dmg\\([0-9]+\\): Invalid parameter: m_levels = 2, p_level = " + std::to_string(b.level) +
                        ", p_region = " + std::to_string(b.region) + "\\.");
    // Even an identical copy has another mesh number, and that is enough to be fatal: the damage
    // offsets belong to the mesh the object was made with.
    const int other = d3d_copy_mesh(m_cube);
    d3d_get_object(o.m_object3d).mesh = other;
    EXPECT_EXIT(main_objects[i].apply_damage_level(3, 0), ::testing::ExitedWithCode(1),
                "obj_dmg\\([0-9]+\\): Mesh used by object has changed!");

    // An object made before the damage object has no copy: a log line only.
    main_objects[plain].apply_damage_level(3, 0);
    EXPECT_TRUE(Logged("Cannot apply damage to uninitialised object.\n"));
    // Freeing the element frees its copy.
    const int copy_number = o.m_damaged_copy;
    // The copy's number is read before this call because the element no longer owns it afterwards.
    free_main_object(i);
    EXPECT_FALSE(_d3d_mesh_ptr.get_used(copy_number));
}

TEST_F(MainObjectsDeathTest, ColoursOrientationImpulseAndAxes)
{
    const int i = Cube();
    c_obj_main& o = main_objects[i];
    o.set_vertex_color(0x80102030);
    // Only the top byte, the alpha, is replaced: 0x80102030 becomes 0x44102030. Both setters write
    // to the cube mesh itself, so every object using that mesh would change.
    o.set_vertex_alpha(0x44);
    for (const plat::D3DLVERTEX& v : d3d_get_mesh(m_cube).lvertices)
        EXPECT_EQ(v.color, 0x44102030u);
    // The value lands in the vertices whole, top byte included, so the alpha of 0x44 is lost as
    // well.
    o.set_mesh_texture(0x00ABCDEF);
    for (const plat::D3DLVERTEX& v : d3d_get_mesh(m_cube).lvertices)
        EXPECT_EQ(v.color, 0x00ABCDEFu);

    // The order matters: an impulse is fatal while there is no body, and turning the object is
    // fatal once there is one.
    EXPECT_EXIT(o.apply_impulse(1, 0, 0, 0, 0, 0), ::testing::ExitedWithCode(1),
                "obj_main:[0-9]+ Physics object not defined");
    init_main_object_physics(i, 0, 0, 0, 0, 0, 0, 1.0f, 0.5f, 0.6f, 0, nullptr, 0, 1);
    EXPECT_EXIT(o.set_orientation(0, 1, 0), ::testing::ExitedWithCode(1),
                "\\(obj_main\\):[0-9]+ Can not set orientation of physics object in run-time");
    o.apply_impulse(0, 0, 100, 0, 1, 0);
    // One step turns the impulse into motion. Only its direction is checked, so the test does not
    // depend on the mass or the step length.
    g_PhysicalWorld.Simulate(0.01f);
    EXPECT_GT(o.m_physics->GetVelocity().z, 0.0f);

    // An object turned a quarter turn about y: its own axes, given in world terms, read as
    // the unit axes.
    D3DMATRIX m;
    d3d_matrix_rotate_y_units(m, 1024);
    D3DVECTOR r;
    // The result is written through the pointer and the same pointer is returned, so calls can be
    // nested.
    EXPECT_EQ(rotate_into_axes(&r, m, D3DVECTOR{m._11, m._12, m._13}), &r);
    EXPECT_NEAR(r.x, 1.0f, 1e-6f);
    EXPECT_NEAR(r.y, 0.0f, 1e-6f);
    EXPECT_NEAR(r.z, 0.0f, 1e-6f);
    rotate_into_axes(&r, m, D3DVECTOR{m._31, m._32, m._33});
    EXPECT_NEAR(r.z, 1.0f, 1e-6f);
}

} // namespace

namespace {

TEST_F(MainObjects, ATableOfDamageObjectsStartsEmpty)
{
    init_damage_objects(1000);
    ASSERT_EQ(g_damages.size(), 1000);
    for (int j = 0; j < 1000; ++j) {
        // Every slot counts as used although it holds null, so used here does not mean that a mesh
        // has damage; the pointer has to be tested too.
        ASSERT_TRUE(g_damages.get_used(j)) << j;
        ASSERT_EQ(g_damages[j], nullptr) << j;
    }
    EXPECT_TRUE(Logged("Initing 1000 damage objects.\n"));
    EXPECT_TRUE(Logged("Initialising...\nDone.\n"));
    // No main object gets a damaged copy.
    const int i = Cube();
    // The cube's slot exists but is null, which must count as having no damage object.
    EXPECT_EQ(main_objects[i].m_damaged_copy, -1);
    // TearDown frees the table a second time, and does so as well after tests that never made one,
    // so the call has to cope with an empty table.
    free_damage_objects();
    EXPECT_EQ(g_damages.status(), 0);
}

} // namespace
