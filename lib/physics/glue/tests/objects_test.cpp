/*
 * Exercises the glue that turns game objects into bodies of the physics kit. Tests build geometry
 * and templates in game units, let a PhysicalWorld step at 0.02 s, and read results back through
 * RealObject or straight from the kit object behind it. Ten game units are one metre and y changes
 * sign on the way, so expected values switch between the two systems depending on which side is
 * read. The fixture gives a test its own world, while collision callbacks, being plain functions,
 * report through globals that have to be cleared before use.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "dx3d/picture_files.hpp"
#include "dx3d_core/d3dmath.hpp"
#include "physics/kit_ops.hpp"
#include "physics/world.hpp"
#include "testsupport/testsupport.hpp"
#include "vezaroz/fileio.hpp"

namespace {

// Turns a thrown CPhysicsException into its text so tests can compare messages. The fallback
// string makes a missing exception show up as a readable mismatch; exceptions of other types pass
// through and fail the test.
std::string PhysicsText(const std::function<void()>& f)
{
    try {
        f();
    } catch (const CPhysicsException& e) {
        return e.what();
    }
    return "no exception";
}

float Length(const D3DVECTOR& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// What collision callbacks saw.
struct Seen {
    int calls = 0;
    D3DVECTOR speed;
    D3DVECTOR normal;
    RealObject* own = nullptr;
};
Seen g_Seen;

// Keeps the fastest contact speed, because a body that settles may report slower contacts after
// the impact. The normal and the owner are those of the latest call.
void RecordCollision(CollisionEvent& event, RealObject* own)
{
    ++g_Seen.calls;
    if (Length(event.GetContactSpeed()) > Length(g_Seen.speed))
        g_Seen.speed = event.GetContactSpeed();
    g_Seen.normal = event.GetSurfaceNormal();
    g_Seen.own = own;
}

class ObjectsTest : public ::testing::Test {
protected:
    // The angle functions work in 4096 units per turn, so 1024 is a quarter turn. This runs once,
    // before the first test of the suite.
    static void SetUpTestSuite() { d3d_init_math(4096); }
    void SetUp() override
    {
        m_World.Init(0.01f);
        // g_Seen outlives a test, so without this reset a fast impact from an earlier test would
        // stay as the maximum.
        g_Seen = Seen{};
    }

    // A floor of two triangles at game height y, x and z in -200..200.
    PhysicalObject* Floor(float y)
    {
        // Kind 4 starts without a surface; the triangles between BeginBrushBuild and EndBrushBuild
        // supply it. Both triangles share the diagonal and list their corners in the same turning
        // sense.
        PhysicalObject* g = m_World.CreateShapedPhysicalObject("Floor", 4, {}, {});
        g->BeginBrushBuild();
        g->AddTriangle({-200, y, -200}, {200, y, -200}, {200, y, 200});
        g->AddTriangle({-200, y, -200}, {200, y, 200}, {-200, y, 200});
        g->EndBrushBuild();
        PhysicalObjectTemplate t;
        t.kit.name = "floor";
        t.kit.unmovable = true;
        t.SetMaterial(m_World.FindMaterial("Stone"));
        t.geometry = g;
        t.collisionDetection = 1;
        t.userValue = -1;
        // The object is placed at the origin because the height y is already in the triangle
        // corners. Adding it here too would count it twice.
        m_World.CreateAndInitObject("MapObject", t, {0, 0, 0});
        return g;
    }

    // A box of full edge lengths size, centred on at, both in game units. With wake false the body
    // starts at rest and does not fall until something wakes it.
    RealObject* Box(const D3DVECTOR& size, const D3DVECTOR& at, double mass = 1.0, bool wake = true)
    {
        PhysicalObjectTemplate t;
        t.kit.name = "box";
        t.kit.mass = mass;
        t.geometry = m_World.CreateShapedPhysicalObject("Box", 0, size, {});
        t.wake = wake ? 1 : 0;
        return m_World.CreateAndInitObject("RealObject", t, at);
    }

    void Run(float seconds)
    {
        // Rounding keeps a quotient that lands just under a whole number from losing a step:
        // Run(1.0f) makes 50 steps and Run(0.5f) makes 25.
        for (int i = 0; i < int(std::lround(seconds / 0.02f)); ++i)
            m_World.Simulate(0.02f);
    }

    PhysicalWorld m_World;
};

TEST_F(ObjectsTest, HullOfTheGeneratedCubeIsScaledWithYNegated)
{
    auto container = testsupport::product_dir() / "Game" / "D3DTEST.IMG";
    ASSERT_TRUE(xvga_init_fileio(nullptr, container.string().c_str()));
    XvgaHandle h = xvga_src_fopen("cube.d3d");
    ASSERT_NE(h, nullptr);
    std::vector<std::uint8_t> bytes(xvga_src_filelength(h));
    // Success is a return of 0 here, unlike the C library's fread, which returns the number of
    // items read.
    ASSERT_EQ(xvga_src_fread(h, bytes.data(), 1, int(bytes.size())), 0);
    xvga_src_fclose(h);
    // The file layer can be closed before decoding since the bytes are already in the vector.
    xvga_exit_fileio();
    dx3d_files::MeshFile mesh;
    ASSERT_EQ(dx3d_files::decode_mesh(bytes, mesh), dx3d_files::MeshResult::ok);
    // The game's vertex records: position, normal, texture coordinates; 32 bytes.
    std::vector<std::array<float, 8>> records;
    for (const dx3d_files::MeshVertex& v : mesh.vertices)
        records.push_back({v.x, v.y, v.z, v.nx, v.ny, v.nz, v.u, v.v});
    // CreatePhysicalObject receives a bare pointer and a count, so the record size is an agreement
    // that the compiler cannot check at the call. Eight floats of 4 bytes give the 32.
    static_assert(sizeof(records[0]) == 32);

    PhysicalObject* cube = m_World.CreatePhysicalObject("Cube", int(records.size()), records.data());
    ASSERT_NE(cube->GetSurface(), nullptr);
    // Created as "Cube" and looked up as "cube": the search by name ignores case.
    EXPECT_EQ(m_World.FindPhysicalObject("cube"), cube);
    kit::Vec3 lo = cube->GetSurface()->BoundsMin(), hi = cube->GetSurface()->BoundsMax();
    // The cube reaches 0.1 m, one game unit, to both sides of the origin. Being symmetric it
    // cannot show the sign change of y; the lifted points below do that.
    for (double v : {lo.x, lo.y, lo.z})
        EXPECT_NEAR(v, -0.1, 1e-6);
    for (double v : {hi.x, hi.y, hi.z})
        EXPECT_NEAR(v, 0.1, 1e-6);

    // Records whose points lie above the origin in game terms lie below it in physics.
    float lifted[4][8] = {{0, 10, 0}, {10, 20, 0}, {0, 20, 10}, {-10, 30, -10}};
    // The heights run from 10 to 30, so after scaling by -0.1 the highest point becomes the
    // minimum: 30 gives -3.0 and 10 gives -1.0. The x of -10 keeps its sign and gives -1.0.
    PhysicalObject* up = m_World.CreatePhysicalObject("Up", 4, lifted);
    EXPECT_NEAR(up->GetSurface()->BoundsMin().y, -3.0, 1e-6);
    EXPECT_NEAR(up->GetSurface()->BoundsMax().y, -1.0, 1e-6);
    EXPECT_NEAR(up->GetSurface()->BoundsMin().x, -1.0, 1e-6);
}

TEST_F(ObjectsTest, ShapedGeometryByKind)
{
    // Kind 0 centres a box of the given full size on the origin and ignores the last argument,
    // hence the odd 99s. A size of 10 along x becomes 1 m, or 0.5 to each side.
    PhysicalObject* centred = m_World.CreateShapedPhysicalObject("A", 0, {10, 4, 20}, {99, 99, 99});
    kit::Vec3 lo = centred->GetSurface()->BoundsMin(), hi = centred->GetSurface()->BoundsMax();
    EXPECT_NEAR(lo.x, -0.5, 1e-6);
    EXPECT_NEAR(lo.y, -0.2, 1e-6);
    EXPECT_NEAR(lo.z, -1.0, 1e-6);
    EXPECT_NEAR(hi.x, 0.5, 1e-6);
    EXPECT_NEAR(hi.y, 0.2, 1e-6);
    EXPECT_NEAR(hi.z, 1.0, 1e-6);

    // Kind 1 takes two opposite corners instead. Heights 0 to 20 become 0 to -2.0, so the corner
    // that was lower in the game supplies the upper bound in physics. The mass centre lies midway,
    // at 0.5 for x from 0 to 1.0.
    PhysicalObject* corners = m_World.CreateShapedPhysicalObject("B", 1, {0, 0, 0}, {10, 20, 30});
    lo = corners->GetSurface()->BoundsMin();
    hi = corners->GetSurface()->BoundsMax();
    EXPECT_NEAR(lo.y, -2.0, 1e-6);
    EXPECT_NEAR(hi.y, 0.0, 1e-6);
    EXPECT_NEAR(hi.z, 3.0, 1e-6);
    EXPECT_NEAR(corners->GetSurface()->MassCentre().x, 0.5, 1e-6);

    // For a brush the size is ignored and there is no surface yet, but the geometry is already
    // named and counted: A, B and C make three.
    PhysicalObject* brush = m_World.CreateShapedPhysicalObject("C", 4, {1, 1, 1}, {});
    EXPECT_EQ(brush->GetSurface(), nullptr);
    EXPECT_EQ(brush->GetName(), "C");
    EXPECT_EQ(m_World.GetGeometries().Count(), 3);
}

TEST_F(ObjectsTest, BrushBuildRefusalsAndEndAlone)
{
    PhysicalObject* g = m_World.CreateShapedPhysicalObject("Road7", 4, {}, {});
    g->EndBrushBuild(); // nothing to end
    EXPECT_FALSE(g->IsBuilding());
    EXPECT_EQ(g->GetSurface(), nullptr);

    // The cases depend on their order. The first needs that no build is open, the second opens one
    // and fails on opening it again, and the third relies on that build still being open.
    struct Case {
        std::function<void()> call;
        std::string message;
    } cases[] = {
        {[&] {
             g->AddTriangle({0, 0, 0}, {1, 0, 0}, {0, 0, 1});
         },
         "Use BeginBrushBuild before AddTriangle for geometry"},
        {[&] {
             g->BeginBrushBuild();
             g->BeginBrushBuild();
         },
         "Using BeginBrushBuild twice for geometry"},
        {[&] {
             // The message carries the name from the new description, Road8, although the refused
             // call leaves the geometry named Road7.
             g->Init(PhysicalObjectDesc{&m_World, "Road8", 4, {}, {}});
         },
         "Init geometry while building for object(Road8)"},
    };
    for (const Case& c : cases) {
        std::string text = PhysicsText(c.call);
        // Only the start and the end of the message are compared; what stands between the
        // parentheses is left open so that it may change.
        EXPECT_EQ(text.rfind("Physics exception in: physics/PhysicalObject (", 0), 0u) << text;
        EXPECT_TRUE(text.ends_with(")\n" + c.message)) << text;
    }
    EXPECT_TRUE(g->IsBuilding());
    EXPECT_EQ(g->GetName(), "Road7"); // left as it was
    g->EndBrushBuild();
    EXPECT_FALSE(g->IsBuilding());
    // Ending a build without triangles yields a surface that is empty. That differs from ending
    // without a build, which left the surface null above.
    ASSERT_NE(g->GetSurface(), nullptr);
    EXPECT_TRUE(g->GetSurface()->Empty());
}

TEST_F(ObjectsTest, OnlyDegenerateTrianglesCollideWithNothing)
{
    PhysicalObject* g = m_World.CreateShapedPhysicalObject("Flat", 4, {}, {});
    g->BeginBrushBuild();
    // Three points on one line, then three times the same point: neither triangle has an area, so
    // nothing is left to collide with.
    g->AddTriangle({-100, 0, 0}, {0, 0, 0}, {100, 0, 0});
    g->AddTriangle({5, 0, 5}, {5, 0, 5}, {5, 0, 5});
    g->EndBrushBuild();
    PhysicalObjectTemplate t;
    t.kit.unmovable = true;
    t.geometry = g;
    m_World.CreateAndInitObject("MapObject", t, {});
    RealObject* box = Box({4, 4, 4}, {0, 10, 0});
    Run(1.0f);
    // One second of free fall is about 49 units, taking the box from 10 to roughly -39. On a
    // working floor its centre would have stopped near 2.
    EXPECT_LT(box->GetPosition().y, -20.0f);
}

TEST_F(ObjectsTest, TemplatesGroupsKindsAndMissingGeometry)
{
    struct Case {
        std::int32_t group;
        // The kit gets the group as lower-case hexadecimal text without a prefix or leading zeros,
        // read as unsigned: 26 gives "1a" and -1 gives "ffffffff". The number itself is kept
        // beside it.
        const char* text;
    } cases[] = {{26, "1a"}, {0, "0"}, {255, "ff"}, {std::int32_t(0x80000000u), "80000000"}, {-1, "ffffffff"}};
    for (const Case& c : cases) {
        PhysicalObjectTemplate t;
        t.SetCollisionGroup(c.group);
        EXPECT_EQ(t.kit.nocollGroup, c.text);
        EXPECT_EQ(t.collisionGroup, c.group);
    }

    // The default kind needs a geometry. Without one the creation throws, and the message names
    // the object so the faulty template can be found.
    PhysicalObjectTemplate none;
    none.kit.name = "obj12";
    std::string text = PhysicsText([&] { m_World.CreateAndInitObject("RealObject", none, {}); });
    EXPECT_TRUE(text.ends_with(")\nGeometry not defined while initing object named (obj12)")) << text;

    PhysicalObjectTemplate ball;
    ball.kit.name = "ball";
    // Kind 1 is a ball, which is described by its radius alone and so needs no geometry. A radius
    // of 10 units becomes 1.0 m in the kit.
    ball.kind = 1;
    ball.radius = 10.0f;
    ball.userValue = 42;
    ball.SetCollisionGroup(26);
    RealObject* o = m_World.CreateAndInitObject("RealObject", ball, {0, 50, 0});
    ASSERT_NE(o->GetKitObject(), nullptr);
    EXPECT_DOUBLE_EQ(o->GetKitObject()->BoundingRadius(), 1.0);
    // The kit object points back to its RealObject. Code that starts from a kit body gets to the
    // game object through this link.
    EXPECT_EQ(o->GetKitObject()->Client(), o);
    EXPECT_EQ(o->GetGeometry(), nullptr);
    EXPECT_EQ(o->GetUserInt(), 42);
    EXPECT_EQ(o->GetCollisionGroup(), 26);
    EXPECT_EQ(o->GetKitObject()->Group(), 26u);
    EXPECT_EQ(get_physical_object_name(o), "ball");
    EXPECT_NEAR(o->GetPosition().y, 50.0f, 1e-4);
    // The float user value and the integer one from the template are stored apart, so writing 2.5
    // leaves the 42 as it was.
    o->SetUserValue(2.5f);
    EXPECT_EQ(o->GetUserValue(), 2.5f);
    EXPECT_EQ(o->GetUserInt(), 42);

    PhysicalObjectTemplate* heap = new PhysicalObjectTemplate();
    physical_object_desc_destroy(heap);
}

TEST_F(ObjectsTest, ABoxDroppedOntoABrushFloorLandsAndComesToRest)
{
    Floor(0.0f);
    PhysicalObjectTemplate t;
    t.kit.name = "crate";
    t.geometry = m_World.CreateShapedPhysicalObject("Crate", 0, {10, 10, 10}, {});
    t.wake = 1;
    t.collisionCallback = RecordCollision;
    RealObject* box = m_World.CreateAndInitObject("RealObject", t, {0, 15, 0}); // bottom 10 units up
    // The wake flag does not make the object active at once; that shows only after the first step.
    EXPECT_FALSE(box->IsActive());
    m_World.Simulate(0.02f);
    EXPECT_TRUE(box->IsActive());

    bool rested = false;
    // At most 150 steps, or 3 s, for the fall and the settling; the loop ends as soon as the box
    // comes to rest.
    for (int i = 0; i < 150 && !rested; ++i) {
        m_World.Simulate(0.02f);
        rested = !box->IsActive();
    }
    EXPECT_TRUE(rested) << "still simulated after 3 s";
    // At rest the centre is half an edge above the floor, 5 of the 10 units.
    EXPECT_NEAR(box->GetPosition().y, 5.0f, 0.2f);

    // Impact: 1 m of fall gives about 4.43 m/s, 44.3 game units per second.
    EXPECT_GE(g_Seen.calls, 1);
    EXPECT_EQ(g_Seen.own, box);
    EXPECT_NEAR(Length(g_Seen.speed), 44.3f, 2.0f);
    // The kit's unit normal goes through the same conversion as a point, so it arrives with length
    // 10. Its y is compared without a sign, as that depends on which object is A.
    EXPECT_NEAR(Length(g_Seen.normal), 10.0f, 1e-4);
    EXPECT_NEAR(std::fabs(g_Seen.normal.y), 10.0f, 1e-3);
    // The box lies across the diagonal between the two floor triangles, yet the floor counts as a
    // single contact.
    EXPECT_EQ(box->GetContactCount(), 1);
    EXPECT_TRUE(box->InContact());
}

// Two objects collide when the AND of their groups is 0. Groups 3 and 4 share no bit, so the ball
// lands; 3 and 2 share bit 2, so it falls through. Group 0 has no bits to share and collides with
// either floor.
TEST(WorldGroups, ObjectsWhoseGroupsShareNoBitCollide)
{
    // This test does not use the fixture, so it has to prepare the angle functions itself.
    d3d_init_math(4096);
    struct Case {
        std::int32_t ball, floor;
        bool rests;
    } cases[] = {{3, 4, true}, {3, 2, false}, {0, 2, true}, {0, 4, true}};
    for (const Case& c : cases) {
        PhysicalWorld world;
        world.Init(0.01f);
        PhysicalObjectTemplate floor;
        floor.kit.unmovable = true;
        floor.geometry = world.CreateShapedPhysicalObject("Floor", 0, {200, 2, 200}, {});
        floor.SetCollisionGroup(c.floor);
        // The slab is 2 units thick and centred at -1, which puts its top at height 0. A ball of
        // radius 2 that lands therefore rests with its centre at 2.
        world.CreateAndInitObject("MapObject", floor, {0, -1, 0});
        PhysicalObjectTemplate ball;
        ball.kind = 1;
        ball.radius = 2;
        ball.wake = 1;
        ball.SetCollisionGroup(c.ball);
        RealObject* b = world.CreateAndInitObject("RealObject", ball, {0, 5, 0});
        for (int i = 0; i < 50; ++i)
            world.Simulate(0.02f);
        if (c.rests)
            EXPECT_NEAR(b->GetPosition().y, 2.0f, 0.2f) << c.ball << " " << c.floor;
        else
            EXPECT_LT(b->GetPosition().y, -20.0f) << c.ball << " " << c.floor;
    }
}

// Who the callbacks were called for, in order, and the event's objects.
std::vector<std::pair<RealObject*, RealObject*>> g_Calls;
// Stores the object the callback was called for next to the event's object A, so a test can tell
// afterwards which side was served first.
void RecordOrder(CollisionEvent& event, RealObject* own)
{
    g_Calls.emplace_back(own, event.GetObjectA());
    EXPECT_TRUE(own == event.GetObjectA() || own == event.GetObjectB());
}

TEST_F(ObjectsTest, BothCallbacksRunAThenB)
{
    // SetUp resets g_Seen only, so this list has to be emptied here.
    g_Calls.clear();
    PhysicalObjectTemplate t;
    t.kind = 1;
    t.radius = 5;
    t.wake = 1;
    t.collisionCallback = RecordOrder;
    RealObject* left = m_World.CreateAndInitObject("RealObject", t, {-20, 0, 0});
    RealObject* right = m_World.CreateAndInitObject("RealObject", t, {20, 0, 0});
    // The impulses are equal and opposite and gravity moves both balls alike, so they still meet
    // while falling.
    left->ApplyImpulse(left->GetPosition(), {100, 0, 0});
    right->ApplyImpulse(right->GetPosition(), {-100, 0, 0});
    Run(1.0f);
    ASSERT_EQ(g_Calls.size(), 2u); // one collision, both callbacks
    // Which ball becomes A is up to the kit, so the test asks the event and checks that the first
    // call went to A and the second to the other ball.
    RealObject* a = g_Calls[0].second;
    EXPECT_EQ(g_Calls[0].first, a);
    EXPECT_EQ(g_Calls[1].first, a == left ? right : left);
}

TEST(ContactBookkeeping, CountsFlagsAndPlanes)
{
    RealObject a, b;
    const float plane[4] = {0, -1, 0, 2.5f};
    NoteContactCreated(&a, &b, plane);
    NoteContactCreated(&a, &b, plane);
    NoteContactRemoved(&a, &b);
    EXPECT_EQ(a.GetContactCount(), 1);
    EXPECT_TRUE(a.InContact());
    EXPECT_EQ(b.GetContactCount(), 1);
    // B sees the same plane from its own side: the normal is negated while the fourth value stays
    // 2.5.
    const float expectB[4] = {0, 1, 0, 2.5f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(a.GetContactPlane()[i], plane[i]);
        EXPECT_EQ(b.GetContactPlane()[i], expectB[i]);
    }
    NoteContactRemoved(&a, &b);
    NoteContactRemoved(&a, &b); // not below 0
    // When its count falls to 0, the first object goes back to this default plane. The second
    // object's count and flag are cleared as well, but its last plane stays.
    const float reset[4] = {0, 1, 0, 0};
    EXPECT_EQ(a.GetContactCount(), 0);
    EXPECT_FALSE(a.InContact());
    EXPECT_EQ(b.GetContactCount(), 0);
    EXPECT_FALSE(b.InContact());
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(a.GetContactPlane()[i], reset[i]);
        EXPECT_EQ(b.GetContactPlane()[i], expectB[i]); // b keeps its plane
    }

    // A not a RealObject: b is not touched either.
    NoteContactCreated(nullptr, &b, plane);
    EXPECT_EQ(b.GetContactCount(), 0);
    // With no second object the contact still counts for the first one; the reverse case above
    // changes nothing.
    NoteContactCreated(&a, nullptr, plane);
    EXPECT_EQ(a.GetContactCount(), 1);

    RealObject many;
    for (int i = 1; i <= 26; ++i) {
        NoteContactCreated(&many, nullptr, plane);
        // The count goes up to 25 and the 26th contact sets it to 0, while the contact flag stays
        // set. A count of 0 therefore does not by itself mean there is no contact.
        EXPECT_EQ(many.GetContactCount(), i <= 25 ? i : 0) << i;
    }
    EXPECT_TRUE(many.InContact());
}

TEST(CollisionEventTest, GameTermsOfAKitCollision)
{
    kit::Collision c;
    // Values are in the kit's metres with y down. Points, normals and speeds are all multiplied by
    // 10 with y negated: the normal's 1 becomes -10, the point's 2 becomes -20 and the speed's -4
    // becomes 40.
    c.normal = {0, 1, 0};
    c.point = {1, 2, 3};
    c.speed = {0.5, -4, 0};
    CollisionEvent e(c);
    D3DVECTOR n = e.GetSurfaceNormal();
    EXPECT_FLOAT_EQ(n.x, 0);
    EXPECT_FLOAT_EQ(n.y, -10);
    EXPECT_FLOAT_EQ(n.z, 0);
    EXPECT_FLOAT_EQ(e.GetContactPoint().y, -20);
    EXPECT_FLOAT_EQ(e.GetContactPoint().z, 30);
    EXPECT_FLOAT_EQ(e.GetContactSpeed().x, 5);
    EXPECT_FLOAT_EQ(e.GetContactSpeed().y, 40);
    EXPECT_EQ(e.GetObjectA(), nullptr);
}

TEST_F(ObjectsTest, MoveToRoundTripsThroughTheAxisFlipAndKeepsSpeeds)
{
    // The second round moves the mass centre away from the object's origin. Positions and matrices
    // must still refer to the origin, or the offset would leak into them.
    for (bool offset : {false, true}) {
        PhysicalObjectTemplate t;
        t.geometry = m_World.CreateShapedPhysicalObject("Slab", 0, {10, 4, 20}, {});
        t.wake = 1;
        if (offset)
            t.massCentreOffset = {3, -1, 2};
        RealObject* o = m_World.CreateAndInitObject("RealObject", t, {0, 0, 0});
        if (offset) {
            // The offset is converted like a point: 3 becomes 0.3 and -1 becomes 0.1.
            kit::Vec3 c = o->GetKitObject()->MassCentre();
            EXPECT_NEAR(c.x, 0.3, 1e-6);
            EXPECT_NEAR(c.y, 0.1, 1e-6);
        }
        // Gives the body a speed that MoveTo has to preserve. No step is simulated in this test,
        // so gravity cannot alter the speed between the comparisons.
        o->ApplyImpulse(o->GetPosition(), {5, 0, 0});
        D3DVECTOR before = o->GetVelocity();
        // In units of 4096 per turn; the set includes no turn, negative angles and a half turn
        // (2048).
        const D3DVECTOR angles[] = {{0, 0, 0}, {300, 1200, 17}, {-900, 40, 2048}};
        for (const D3DVECTOR& a : angles) {
            D3DVECTOR at{12.5f, -40.0f, 300.0f};
            o->MoveTo(at, a);
            D3DMATRIX want = RotationFromAngles(a);
            D3DMATRIX got = o->GetMatrix();
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(got.m(r, c), want.m(r, c), 1e-5) << offset << " " << r << c;
            EXPECT_NEAR(got._41, at.x, 1e-4);
            EXPECT_NEAR(got._42, at.y, 1e-4);
            EXPECT_NEAR(got._43, at.z, 1e-4);
            EXPECT_EQ(got._44, 1.0f);
            D3DVECTOR p = o->GetPosition();
            EXPECT_NEAR(p.y, at.y, 1e-4);
            D3DVECTOR v = o->GetVelocity();
            EXPECT_FLOAT_EQ(v.x, before.x);
            EXPECT_FLOAT_EQ(v.y, before.y);
        }
    }
}

TEST_F(ObjectsTest, ImpulsesChangeSpeedAndSpin)
{
    RealObject* o = Box({10, 10, 10}, {0, 0, 0}, 2.0);
    o->ApplyImpulse(o->GetPosition(), {10, 20, -40});
    // Impulses are converted like points: x 0.1, y negated; speeds come back y negated.
    D3DVECTOR v = o->GetVelocity();
    // 10 becomes 1, and divided by the mass of 2 gives 0.5 m/s. For y, 20 becomes -2, then -1, and
    // reads back as 1. Unlike impulses, speeds are not scaled by 10.
    EXPECT_NEAR(v.x, 0.5f, 1e-5);
    EXPECT_NEAR(v.y, 1.0f, 1e-5);
    EXPECT_NEAR(v.z, -2.0f, 1e-5);
    EXPECT_NEAR(Length(o->GetAngularVelocity()), 0.0f, 1e-6);

    RealObject* spun = Box({10, 10, 10}, {100, 0, 0}, 2.0, false);
    EXPECT_TRUE(spun->GetKitObject()->IsResting());
    // The impulse also has to wake the body, which was created at rest. Its line passes 5 units
    // above the centre, so it causes spin as well as the same 0.5 m/s along x.
    spun->ApplyImpulse({100, 5, 0}, {10, 0, 0}); // above the centre, along x: about z
    EXPECT_FALSE(spun->GetKitObject()->IsResting());
    D3DVECTOR w = spun->GetAngularVelocity();
    EXPECT_GT(std::fabs(w.z), 0.1f);
    EXPECT_NEAR(w.x, 0.0f, 1e-6);
    EXPECT_NEAR(w.y, 0.0f, 1e-6);
    EXPECT_NEAR(spun->GetVelocity().x, 0.5f, 1e-5);
}

TEST_F(ObjectsTest, ConstantForceAccelatesAwakeBodiesOnly)
{
    RealObject* awake = Box({10, 10, 10}, {0, 0, 0}, 1.0);
    // AddConstantForce creates the controller and SetConstantForce only changes one that exists,
    // so this order matters to callers.
    awake->SetConstantForce({10, 0, 0}); // no controller yet: nothing
    EXPECT_EQ(awake->GetForceController(), nullptr);
    awake->AddConstantForce({0, 0, 0});
    awake->SetConstantForce({10, 0, 0});
    RealObject* resting = Box({10, 10, 10}, {500, 0, 0}, 1.0, false);
    resting->AddConstantForce({0, 0, 0});
    resting->SetConstantForce({10, 0, 0});
    Run(1.0f);
    // A force of 10 on 1 kg for 1 s gives 10 m/s, so the number is in newtons and is not scaled
    // like an impulse. Gravity adds to y only.
    EXPECT_NEAR(awake->GetVelocity().x, 10.0f, 0.1f);
    EXPECT_NEAR(awake->GetVelocity().z, 0.0f, 1e-4);
    // A body at rest is not woken by its controller, so its speed is exactly 0.
    EXPECT_EQ(resting->GetVelocity().x, 0.0f);
    EXPECT_TRUE(resting->GetKitObject()->IsResting());

    // The force is given in the object's axes: turned a quarter about y, x pushes along z.
    PhysicalObjectTemplate t;
    t.geometry = m_World.CreateShapedPhysicalObject("Turned", 0, {10, 10, 10}, {});
    t.wake = 1;
    t.angles = {0, 1024, 0};
    RealObject* turned = m_World.CreateAndInitObject("RealObject", t, {-500, 0, 0});
    turned->AddConstantForce({0, 0, 0});
    turned->SetConstantForce({10, 0, 0});
    Run(0.5f);
    D3DVECTOR v = turned->GetVelocity();
    // 10 N on a mass of 1 for half a second gives 5 m/s. Only the size is checked, not which way
    // along z the turned axis points.
    EXPECT_NEAR(std::fabs(v.z), 5.0f, 0.1f);
    EXPECT_NEAR(v.x, 0.0f, 1e-3);
}

TEST_F(ObjectsTest, SetPhysicalObjectActiveSwitchesFlagCollisionAndRest)
{
    Floor(0.0f);
    RealObject* box = Box({10, 10, 10}, {0, 5.5f, 0});
    m_World.Simulate(0.02f);
    EXPECT_TRUE(box->IsActive());
    set_physical_object_active(box, false);
    EXPECT_FALSE(box->IsActive());
    EXPECT_FALSE(box->GetKitObject()->CollisionDetection());
    EXPECT_TRUE(box->GetKitObject()->IsResting());
    Run(0.5f);
    // Collision is off, but the body is also at rest and so hangs where it was instead of sinking
    // through the floor.
    EXPECT_NEAR(box->GetPosition().y, 5.5f, 0.3f);
    set_physical_object_active(box, true);
    EXPECT_TRUE(box->GetKitObject()->CollisionDetection());
    Run(1.0f);
    // Switched on again, it falls the last half unit and lands with its centre at 5.
    EXPECT_NEAR(box->GetPosition().y, 5.0f, 0.2f);
    box->SetActive(false);
    EXPECT_FALSE(box->IsActive());
}

// The angle between a body axis now and at the start, radians.
float Turned(const D3DMATRIX& now, const D3DMATRIX& then, int row)
{
    float dot = 0;
    for (int c = 0; c < 3; ++c)
        dot += now.m(row, c) * then.m(row, c);
    // Rounding can push the dot product of two unit rows slightly past 1, where acos returns NaN;
    // the clamp prevents that.
    return std::acos(std::clamp(dot, -1.0f, 1.0f));
}

TEST_F(ObjectsTest, ConstraintsPivotHingeAndLimit)
{
    // A post 40 units tall, its base at the origin, pinned there: pushed at the top it
    // tilts about its base.
    RealObject* post = Box({2, 40, 2}, {0, 20, 0}, 5.0);
    D3DVECTOR base{0, 0, 0};
    ConstraintTemplate pin;
    // The last two numbers say how many position and how many rotation axes are held: 3 and 0 pin
    // a point and leave turning free, 3 and 2 below make a hinge.
    pin.SetAttachment(post, &base, nullptr, 3, 0);
    post->CreateConstraint(pin);
    EXPECT_NE(post->GetConstraint(), nullptr);
    D3DMATRIX start = post->GetMatrix();
    post->ApplyImpulse({0, 40, 0}, {20, 0, 10});
    float worstBase = 0;
    for (int i = 0; i < 25; ++i) {
        m_World.Simulate(0.02f);
        D3DMATRIX m = post->GetMatrix();
        // The post's base is 20 units below its centre in its own axes. TransformPoint only
        // rotates, so the position from the matrix is added by hand, and the result should stay at
        // the origin.
        D3DVECTOR down{0, -20, 0}, b = TransformPoint(down, m);
        D3DVECTOR at{b.x + m._41, b.y + m._42, b.z + m._43};
        worstBase = std::max(worstBase, Length(at));
    }
    EXPECT_LT(worstBase, 0.1f); // 1 cm
    EXPECT_GT(Turned(post->GetMatrix(), start, 1), 0.1f);

    // A hinge about z: the z axis stays, the body turns about it.
    RealObject* door = Box({20, 20, 2}, {300, 0, 0}, 5.0);
    D3DVECTOR hinge{290, 0, 0}, axis{0, 0, 1};
    ConstraintTemplate h;
    h.SetAttachment(door, &hinge, &axis, 3, 2);
    door->CreateConstraint(h);
    start = door->GetMatrix();
    // The push is at the edge opposite the hinge. Its z part would turn a free body out of the
    // plane, which the hinge has to resist.
    door->ApplyImpulse({310, 0, 1}, {0, 30, 8});
    Run(0.5f);
    D3DMATRIX m = door->GetMatrix();
    // Row 2 is the body's z axis, along the hinge, and must stay. Row 0 is its x axis, which
    // swings.
    EXPECT_LT(Turned(m, start, 2), 0.01f);
    EXPECT_GT(Turned(m, start, 0), 0.2f);
    D3DVECTOR w = door->GetAngularVelocity();
    EXPECT_LT(std::fabs(w.x) + std::fabs(w.y), 0.01f);

    // Free axes limited to 0.1: the body falls, but no more than 0.1 m (1 unit).
    RealObject* hung = Box({4, 4, 4}, {-300, 0, 0}, 1.0);
    ConstraintTemplate lim;
    // The limit is in metres, so 0.1 allows 1 game unit on each axis.
    lim.LimitAllAxes(0.1f);
    lim.SetAttachmentD(hung, nullptr, nullptr, 0, 0);
    hung->CreateConstraint(lim);
    hung->ApplyImpulse({-300, 1, 0}, {3, 0, 2});
    float worst = 0;
    for (int i = 0; i < 50; ++i) {
        m_World.Simulate(0.02f);
        D3DVECTOR p = hung->GetPosition();
        worst = std::max(worst, Length(D3DVECTOR{p.x + 300, p.y, p.z}));
    }
    // The limit holds per axis, so the farthest allowed point is a corner of a cube, the square
    // root of 3 units away. The 5 percent leaves room for the solver, and the next check proves
    // that the body moved at all.
    EXPECT_LE(worst, 1.05f * std::sqrt(3.0f));
    EXPECT_GT(worst, 0.5f);
    EXPECT_LE(std::fabs(hung->GetPosition().y), 1.05f);
}

TEST_F(ObjectsTest, KitCollisionSwitchOnARealObject)
{
    RealObject* part = Box({10, 10, 10}, {0, 0, 0});
    // Switching collision off also takes the body out of the simulation: it does not fall for a
    // whole second, hence the exact comparison with 0.
    kit_switch_collision(*part, false);
    Run(1.0f);
    EXPECT_EQ(part->GetPosition().y, 0.0f);
    part->MoveTo({30, 5, 0}, {0, 0, 0});
    // Brings the kit in line with the move made while the part was switched off. The position must
    // then survive further steps unchanged.
    kit_resynchronise(*part);
    Run(0.5f);
    EXPECT_EQ(part->GetPosition().x, 30.0f);
    EXPECT_EQ(part->GetPosition().y, 5.0f);

    kit_switch_collision(*part, true);
    Run(1.0f);
    // Free fall from rest for 1 s is 4.905 m, or 49.05 units, counted from the height of 5.
    EXPECT_NEAR(part->GetPosition().y, 5.0f - 49.05f, 2.0f) << "falls in game units (y up)";
}

TEST_F(ObjectsTest, KitPhantomHandsOutRealObjectsAndNullForOtherBodies)
{
    // The zone reaches 20 units from the origin along x and z, so the boxes at 10 and -10 are
    // inside and the one at 60 is outside.
    RealObject* zone = Box({40, 20, 40}, {0, 0, 0}, 1.0, false);
    std::unique_ptr<PhysicsPhantom> phantom = kit_make_phantom(*zone);
    ASSERT_NE(phantom, nullptr);
    RealObject* a = Box({4, 4, 4}, {10, 0, 10}, 1.0, false);
    Box({4, 4, 4}, {60, 0, 0}, 1.0, false);
    kit::ObjectTemplate own; // a kit body with no RealObject behind it
    kit::Pose at;
    // This pose is in metres: -1 is 10 units to the left, well inside the zone.
    at.position = {-1, 0, 0};
    m_World.GetEnvironment()->CreateBall(0.2, own, at);
    RealObject* b = Box({4, 4, 4}, {-10, 0, -10}, 1.0, false);
    // The list follows the order of creation. A body without a RealObject keeps its place as a
    // null entry, so callers have to check the pointers.
    EXPECT_EQ(phantom->Overlapping(), (std::vector<RealObject*>{a, nullptr, b}));
}

TEST_F(ObjectsTest, KitDefaultTemplateCoreMassAndHorizontalVelocityScale)
{
    RealObject* box = Box({10, 10, 10}, {0, 0, 0});
    EXPECT_EQ(kit_core_mass(*box), 1.0);
    // Set in the kit's axes, so the y of -3 reads back as 3. The scaling touches only x and z: 2
    // becomes 1.9 and 4 becomes 3.8.
    box->GetKitObject()->SetCentreVelocity({2, -3, 4});
    kit_scale_core_velocity(*box, 0.95, 0.95);
    D3DVECTOR v = box->GetVelocity();
    EXPECT_FLOAT_EQ(v.x, 1.9f);
    EXPECT_FLOAT_EQ(v.y, 3.0f);
    EXPECT_FLOAT_EQ(v.z, 3.8f);
    // The fourth component holds the length of the scaled velocity, so it has to be worked out
    // again after the scaling.
    EXPECT_FLOAT_EQ(float(kit_core_velocity(*box).v[3]), float(std::sqrt(1.9 * 1.9 + 9 + 3.8 * 3.8)));
}

// A car's broken-off part: a bonnet 0.6 units thin, let go 14 units above a floor of two
// triangles, turned 20 degrees as it sat on its car. A thin body whose centre gets below a
// face of no thickness is pushed on through it: as a plain body it bounces on the floor and
// drops through it within 4 s. As a loose part the floor holds it from above: it never gets more
// than its own thickness below the floor and comes to rest lying on it. Then a heavy body
// dropped onto it does not press it through: a loose part collides with fixed bodies only,
// so the body lands on the floor through it and the part stays where it lay.
TEST_F(ObjectsTest, ALoosePartFallsOntoTheFloorRestsOnItAndNoBodyPressesItThrough)
{
    Floor(0.0f);
    PhysicalObjectTemplate bonnet;
    bonnet.kit.name = "bonnet";
    bonnet.kit.mass = 5.0;
    bonnet.geometry = m_World.CreateShapedPhysicalObject("Bonnet", 0, {12, 0.6f, 8}, {});
    bonnet.collisionDetection = 1;
    RealObject* part = m_World.CreateAndInitObject("RealObject", bonnet, {0, 14, 0});
    // Made a loose part first, then posed, then put into the simulation. The template does not ask
    // for waking, so the part waits until the last call and starts from its turned pose.
    kit_make_loose_part(*part);
    D3DMATRIX turned;
    d3d_matrix_rotate_x(turned, -20.0f * 3.14159265f / 180.0f);
    part->MoveToMatrix({0, 14, 0}, turned);
    kit_put_into_simulation(*part);
    float lowest = 14.0f;
    for (int i = 0; i < 100; ++i) {
        m_World.Simulate(0.02f);
        lowest = std::min(lowest, part->GetPosition().y);
    }
    EXPECT_GT(lowest, -0.6f) << "never through the floor";
    // Lying flat, the centre is half of the 0.6 thickness above the floor.
    EXPECT_NEAR(part->GetPosition().y, 0.3f, 0.05f) << "lying on the floor";

    PhysicalObjectTemplate body;
    body.kit.name = "car";
    body.kit.mass = 1000.0;
    body.geometry = m_World.CreateShapedPhysicalObject("Car", 0, {40, 14, 20}, {});
    body.collisionDetection = 1;
    body.wake = 1;
    // The body is 14 tall, so its underside starts at 5, clear of the part, and its centre comes
    // to rest at 7.
    RealObject* car = m_World.CreateAndInitObject("RealObject", body, {0, 12, 0});
    Run(2.0f);
    EXPECT_NEAR(car->GetPosition().y, 7.0f, 0.2f) << "the body on the floor, through the part";
    EXPECT_NEAR(part->GetPosition().y, 0.3f, 0.05f) << "the part where it lay";
}

} // namespace
