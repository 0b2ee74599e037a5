/*
 * Checks a physics world from the outside: collision IDs, materials, the object factory, time
 * stepping, collision filtering, teardown and the text report. Tests built on the fixture each get
 * a fresh world initialised with an internal step of 0.01, while the plain tests use static
 * functions, a filter or the report writer directly. Failures are checked by running a callable,
 * catching the expected exception type and comparing parts of its message. The collision ID
 * counter is static and the report goes to a relative file name, so those tests set up their own
 * starting state first.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "dx3d_core/d3dmath.hpp"
#include "physics/world.hpp"
#include "testsupport/testsupport.hpp"

namespace {

// E can't be deduced from the argument, so callers name it. Another exception type passes through
// and fails the test, and a callable that doesn't throw yields a fixed text that the message
// checks reject.
template <class E>
std::string TextOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const E& e) {
        return e.what();
    }
    return "no exception";
}

class WorldTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so the math setup precedes every Init done in
    // SetUp.
    static void SetUpTestSuite() { d3d_init_math(4096); }
    void SetUp() override { m_World.Init(0.01f); }
    PhysicalWorld m_World;
};

TEST(CollisionIDs, PowersOfTwoThenTheException)
{
    // The counter outlives a single test, so it has to be zeroed before counts and values can be
    // predicted.
    PhysicalWorld::ResetUniqueCollisionIDs();
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(PhysicalWorld::CountUniqueCollisionIDs(), i);
        // Each ID is one bit: request 0 gives 1, request 5 gives 32, request 31 gives 0x80000000.
        // The unsigned operand keeps that last value positive for the comparison.
        EXPECT_EQ(PhysicalWorld::GetUniqueCollisionID(), std::uint32_t(1) << i);
    }
    EXPECT_EQ(PhysicalWorld::CountUniqueCollisionIDs(), 32);
    // All 32 bits are taken by now, so the next request must throw instead of returning 0 or a
    // repeated bit.
    std::string text = TextOf<CPhysicsException>([] { PhysicalWorld::GetUniqueCollisionID(); });
    // rfind with start position 0 can only match at the beginning, making this a prefix test. What
    // stands between the parentheses is left open.
    EXPECT_EQ(text.rfind("Physics exception in: physics/PhysicalWorld (", 0), 0u) << text;
    EXPECT_TRUE(text.ends_with(")\nNo more unique collision IDs")) << text;
    EXPECT_EQ(PhysicalWorld::CountUniqueCollisionIDs(), 32) << "the failed request takes none";
    PhysicalWorld::ResetUniqueCollisionIDs();
    EXPECT_EQ(PhysicalWorld::CountUniqueCollisionIDs(), 0);
    EXPECT_EQ(PhysicalWorld::GetUniqueCollisionID(), 1u);
}

TEST_F(WorldTest, BuiltInMaterialsInOrderAndTheirLookups)
{
    const char* names[] = {"Rubber", "Steel", "Stone", "Wood", "Glas", "Plastic"};
    const float values[][2] = {{0.95f, 0.9f}, {0.7f, 0.75f}, {0.5f, 0.6f}, {0.4f, 0.4f}, {0.2f, 0.95f}, {0.1f, 0.4f}};
    // Asserts rather than expects, because the loop below indexes six entries and must not run on
    // a shorter list.
    ASSERT_EQ(m_World.GetMaterials().Count(), 6);
    for (int i = 0; i < 6; ++i) {
        PhysicalMaterial* m = m_World.GetMaterials()[i];
        EXPECT_EQ(m->GetName(), names[i]);
        // The six coefficient pairs all differ, so each pair has to lead back to the very same
        // material pointer.
        EXPECT_EQ(m_World.FindMaterialByCoefficients(values[i][0], values[i][1]), m) << names[i];
    }
    // Name lookup ignores case, and an unknown name gives null rather than an exception.
    EXPECT_EQ(m_World.FindMaterial("rubber")->GetName(), "Rubber");
    EXPECT_EQ(m_World.FindMaterial("PLASTIC")->GetName(), "Plastic");
    EXPECT_EQ(m_World.FindMaterial("Gold"), nullptr);
    EXPECT_EQ(m_World.FindMaterialByCoefficients(0.5f, 0.6f)->GetName(), "Stone");
    // 0.61 is close to Stone's 0.6 but must not match it; the same query succeeds once a material
    // with that pair exists.
    EXPECT_EQ(m_World.FindMaterialByCoefficients(0.5f, 0.61f), nullptr);
    PhysicalMaterial* own = m_World.CreateMaterial("ObjectMaterial0", 0.5f, 0.61f);
    EXPECT_EQ(m_World.FindMaterialByCoefficients(0.5f, 0.61f), own);
}

TEST_F(WorldTest, FactoryMakesTheThreeTypesAndRefusesOthers)
{
    RealObject* vehicle = m_World.CreateObject("vehicleobject");
    EXPECT_NE(dynamic_cast<VehicleObject*>(vehicle), nullptr);
    EXPECT_EQ(vehicle->GetWorld(), &m_World);
    RealObject* map = m_World.CreateObject("MAPOBJECT");
    EXPECT_EQ(dynamic_cast<VehicleObject*>(map), nullptr);
    EXPECT_EQ(m_World.GetFactory().Objects().Count(), 2);

    std::string car = TextOf<CFacManException>([&] { m_World.CreateObject("Car"); });
    EXPECT_TRUE(car.ends_with("Unable to find typecreator :Car")) << car;
    EXPECT_EQ(car.rfind("FacMan exception in: ", 0), 0u);

    // Two objects exist, with indices 0 and 1, so 2 is the first index out of range.
    std::string index = TextOf<CFacManException>([&] { m_World.GetFactory().RemoveObject(2); });
    EXPECT_TRUE(index.ends_with("Illegal object-index to remove : 2")) << index;

    // A second Init registers the creators again: the factory's refusal, wrapped.
    std::string again = TextOf<CPhysicsException>([&] { m_World.Init(0.01f); });
    EXPECT_EQ(again.rfind("Physics exception in: physics/PhysicalWorld (", 0), 0u) << again;
    // The outer message carries the whole inner one after its own heading, so both prefixes appear
    // in a single text.
    EXPECT_NE(again.find(")\nCould not register creator:\nFacMan exception in: "), std::string::npos) << again;
    EXPECT_TRUE(again.ends_with("Trying to add creator that already exists!")) << again;

    std::string null = TextOf<CFacManException>([&] { m_World.GetFactory().AddCreator(nullptr); });
    EXPECT_TRUE(null.ends_with("NULL-pointer passed as a creator")) << null;
}

TEST_F(WorldTest, SimulateRunsWholeInternalSteps)
{
    // Two frames of 0.02 cover 0.04, which is four internal steps of 0.01.
    m_World.Simulate(0.02f);
    m_World.Simulate(0.02f);
    EXPECT_FLOAT_EQ(m_World.GetSimulationTime(), 0.04f);
    EXPECT_FLOAT_EQ(m_World.GetLastStep(), 0.02f);
    EXPECT_EQ(m_World.GetEnvironment()->StepCount(), 4);

    PhysicalWorld other;
    other.Init(0.01f);
    // 0.015 holds one whole step and leaves 0.005 over. The next frame brings that to 0.02, giving
    // two more steps and three in total. The last step reported is the frame's 0.015, not the
    // internal 0.01.
    other.Simulate(0.015f);
    EXPECT_EQ(other.GetEnvironment()->StepCount(), 1);
    other.Simulate(0.015f);
    EXPECT_EQ(other.GetEnvironment()->StepCount(), 3);
    EXPECT_FLOAT_EQ(other.GetLastStep(), 0.015f);
}

TEST(CollisionFilterTest, GroupsThatShareNoBitCollide)
{
    CollisionFilter filter;
    // 3 and 4 have no common bit and collide; 3 and 2 share bit 1 and don't. Group 0 shares
    // nothing, even with itself, so it collides with everything. The last pair covers the top bit.
    struct Case {
        std::uint32_t a, b;
        bool collide;
    } cases[] = {{3, 4, true}, {3, 2, false}, {0, 2, true}, {0, 0, true}, {0x80000000u, 0x80000001u, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(filter.MayCollide(c.a, c.b), c.collide) << c.a << " " << c.b;
        // Swapping the two groups must not change the answer.
        EXPECT_EQ(filter.MayCollide(c.b, c.a), c.collide);
    }
}

TEST_F(WorldTest, DestroyEmptiesGeometriesAndMaterials)
{
    // Adds a geometry so that the zero count after Destroy proves something; the materials are
    // already there from Init.
    m_World.CreateShapedPhysicalObject("Box", 0, {1, 1, 1}, {});
    m_World.Destroy();
    EXPECT_EQ(m_World.GetEnvironment(), nullptr);
    EXPECT_EQ(m_World.GetGeometries().Count(), 0);
    EXPECT_EQ(m_World.GetMaterials().Count(), 0);
}

TEST_F(WorldTest, ReportHoldsEveryLineFormat)
{
    // The report is opened by a relative name, so it is written to and read from the current
    // folder.
    testsupport::ScratchDir scratch;
    PhysicalObject* box = m_World.CreateShapedPhysicalObject("CrateBox", 0, {10, 4, 20}, {});
    m_World.CreateShapedPhysicalObject("Ground", 4, {}, {});

    PhysicalObjectTemplate crate;
    crate.kit.name = "crate";
    crate.geometry = box;
    // 26 is 16 + 8 + 2, which the report shows in hex and then in binary as 1a:11010.
    crate.SetCollisionGroup(26);
    m_World.CreateAndInitObject("RealObject", crate, {0, 0, 0});

    // No geometry is assigned here, which brings out the NULL form of the object line.
    PhysicalObjectTemplate ball;
    ball.kit.name = "ball";
    ball.kind = 1;
    ball.SetCollisionGroup(0);
    m_World.CreateAndInitObject("MapObject", ball, {0, 50, 0});
    // A single frame makes the simulation time and the last delta both 0.02.
    m_World.Simulate(0.02f);

    m_World.Report();
    std::ifstream in("PhysicsReport.txt");
    std::stringstream text;
    text << in.rdbuf();
    const char* expected = "================================================\n"
                           "=========Physics WorldManager Report============\n"
                           "================================================\n"
                           "== Simulation Time\t\t=0.020000 sec\t\t==\n"
                           "== Last DeltaT\t\t\t=0.020000 sec\t\t==\n"
                           "== Input Units Scale\t=0.100000\t\t\t==\n"
                           "== Gravity\t\t\t\t=0.000000:9.810000:0.000000\t\t==\n"
                           "================================================\n"
                           "== Object List Count\t=\t\t2\t\t==\n"
                           "== Object [0] = crate uses geometry: CrateBox in nocoll group 1a:11010\n"
                           "== Object [1] = ball uses geometry: NULL in nocoll group 0:0\n"
                           "================================================\n"
                           "== Geometry List Count\t=\t\t2\t\t==\n"
                           "== Geometry [0]\t\t=\tCrateBox\n"
                           "== Geometry [1]\t\t=\tGround\n"
                           "================================================\n"
                           "== Material List Count\t=\t\t6\t\t==\n"
                           "== Material [0]\t\t=\tRubber\n"
                           "== Material [1]\t\t=\tSteel\n"
                           "== Material [2]\t\t=\tStone\n"
                           "== Material [3]\t\t=\tWood\n"
                           "== Material [4]\t\t=\tGlas\n"
                           "== Material [5]\t\t=\tPlastic\n";
    EXPECT_EQ(text.str(), expected);

    // A second report is appended.
    m_World.Report();
    std::ifstream again("PhysicsReport.txt");
    std::stringstream twice;
    twice << again.rdbuf();
    // Nothing is simulated between the two reports, so the second block repeats the first exactly.
    EXPECT_EQ(twice.str(), std::string(expected) + expected);
}

TEST(ReportLine, LongLinesAreCutAndAMissingFileWritesNothing)
{
    testsupport::ScratchDir scratch;
    std::string longText(5000, 'x');
    WritePhysicsReportLine("%s", longText.c_str());
    std::ifstream in("PhysicsReport.txt");
    std::stringstream text;
    text << in.rdbuf();
    // Of 5000 characters, 2047 reach the file, and the cut line gets no newline added.
    EXPECT_EQ(text.str(), std::string(2047, 'x'));

    // The parent folder already holds a report file, so the blocking directory of that name needs
    // a folder of its own.
    std::filesystem::create_directory("sub");
    testsupport::enter_folder("sub");
    std::filesystem::create_directory("PhysicsReport.txt"); // a folder in the way: fopen fails
    WritePhysicsReportLine("line\n");
    EXPECT_TRUE(std::filesystem::is_directory("PhysicsReport.txt"));
    // Steps back out before the scratch object is destroyed at the end of the scope.
    testsupport::enter_folder("..");
}

} // namespace
