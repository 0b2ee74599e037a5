#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "kit_fixture.hpp"
#include "physics_kit/kit.hpp"

namespace {

using namespace kit_fixture;

TEST(KitSimulate, WholeStepsWithTolerance)
{
    auto env = MakeWorld();
    struct Case {
        double until;
        long long steps;
    } cases[] = {{0.015, 1}, {0.0299, 2}, {0.0299995, 3}, {0.03, 3}, {double(0.02f + 0.02f + 0.02f), 6}};
    for (const Case& c : cases) {
        env->SimulateUntil(c.until);
        EXPECT_EQ(env->StepCount(), c.steps) << c.until;
    }
    EXPECT_NEAR(env->Time(), 0.06, 1e-12);
}

TEST(KitBodies, ABallReleasedAtRestFallsHalfGTSquared)
{
    auto env = MakeWorld();
    kit::Object* ball = env->CreateBall(0.5, Tmpl("1"), At(0, 0, 0));
    EXPECT_TRUE(ball->IsResting()); // new objects rest until woken
    env->SimulateUntil(0.5);
    EXPECT_EQ(ball->GetPose().position.y, 0.0);
    ball->Wake();
    double start = env->Time();
    env->SimulateUntil(start + 1.0);
    EXPECT_NEAR(ball->GetPose().position.y, 4.905, 4.905 * 0.02);
    EXPECT_NEAR(ball->CentreVelocity().y, 9.81, 9.81 * 0.02);
    EXPECT_FALSE(ball->IsResting());
}

TEST(KitBodies, GroupWordsDecideWhatCollides)
{
    struct Case {
        const char* ball;
        const char* floor;
        bool rests;
    } cases[] = {
        {"3", "4", true}, {"3", "2", false},   {"0", "4", true},  {"0", "2", true},
        {"3", "0", true}, {"1a", "10", false}, {"1a", "5", true},
    };
    for (const Case& c : cases) {
        auto env = MakeWorld();
        auto floor = Floor(1.0);
        env->CreatePolygonObject(*floor, Tmpl(c.floor, 0), At(0, 0, 0));
        kit::Object* ball = env->CreateBall(0.25, Tmpl(c.ball), At(0, 0, 0));
        ball->Wake();
        env->SimulateUntil(1.5);
        double y = ball->GetPose().position.y;
        if (c.rests)
            EXPECT_NEAR(y, 0.75, 0.02) << c.ball << " on " << c.floor;
        else
            EXPECT_GT(y, 5.0) << c.ball << " on " << c.floor;
    }
}

TEST(KitBodies, CollisionDetectionOffFallsThrough)
{
    auto env = MakeWorld();
    auto floor = Floor(1.0);
    env->CreatePolygonObject(*floor, Tmpl("4", 0), At(0, 0, 0));
    kit::Object* ball = env->CreateBall(0.25, Tmpl("3"), At(0, 0, 0));
    ball->SetCollisionDetection(false);
    ball->Wake();
    env->SimulateUntil(1.5);
    EXPECT_GT(ball->GetPose().position.y, 5.0);
}

// A box tumbling onto a floor of two triangles, with a second box: the poses after
// 3 s are the same in two fresh worlds.
std::vector<double> DropScene()
{
    auto env = MakeWorld();
    auto floor = Floor(2.0);
    auto box = kit::MakeBox({-0.5, -0.2, -1.0}, {0.5, 0.2, 1.0});
    env->CreatePolygonObject(*floor, Tmpl("0", 0), At(0, 0, 0));
    kit::Object* a = env->CreatePolygonObject(*box, Tmpl("0", 3), At(0, 0, 0));
    kit::Object* b = env->CreateBall(0.3, Tmpl("0", 1), At(0.2, -1.5, 0.1));
    a->Wake();
    b->Wake();
    a->PushImpulse({0.3, 0, 0.8}, {0.5, 0, -0.2});
    env->SimulateUntil(3.0);
    std::vector<double> out;
    for (kit::Object* o : {a, b}) {
        kit::Pose p = o->GetPose();
        out.insert(out.end(), {p.position.x, p.position.y, p.position.z});
        for (auto& row : p.rotation.m)
            out.insert(out.end(), std::begin(row), std::end(row));
    }
    return out;
}

TEST(KitBodies, TheSameDropTwiceGivesIdenticalPoses)
{
    std::vector<double> first = DropScene();
    std::vector<double> second = DropScene();
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(first[i], second[i]) << i;
    EXPECT_NEAR(first[1], 1.8, 0.05); // the box lies flat on the floor
}

TEST(KitSurfaces, HullMassCentreIsTheVolumeCentroid)
{
    // A pyramid on a square base: the centroid lies a quarter of the height above it.
    auto hull = kit::MakeConvexHull({{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}, {0, 4, 0}, {0, 2, 0}});
    ASSERT_TRUE(hull);
    kit::Vec3 c = hull->MassCentre();
    EXPECT_NEAR(c.x, 0, 1e-9);
    EXPECT_NEAR(c.y, 1.0, 1e-9);
    EXPECT_NEAR(c.z, 0, 1e-9);
    EXPECT_DOUBLE_EQ(hull->BoundsMax().y, 4.0);
    EXPECT_FALSE(kit::MakeConvexHull({}));

    // An object of the hull is read in the hull's frame, the body sits at the centroid.
    auto env = MakeWorld();
    kit::Object* o = env->CreatePolygonObject(*hull, Tmpl("0"), At(5, 6, 7));
    EXPECT_NEAR(o->GetPose().position.x, 5, 1e-12);
    EXPECT_NEAR(o->GetPose().position.y, 6, 1e-12);
    EXPECT_NEAR(o->MassCentre().y, 1.0, 1e-9);
}

TEST(KitSurfaces, DegenerateTrianglesAreSkippedAndAnEmptyCompileCollidesWithNothing)
{
    kit::TriangleBuilder b;
    EXPECT_FALSE(b.AddTriangle({0, 0, 0}, {1, 0, 0}, {2, 0, 0}));
    EXPECT_FALSE(b.AddTriangle({1, 1, 1}, {1, 1, 1}, {1, 1, 1}));
    EXPECT_EQ(b.Count(), 0);
    auto surface = b.Compile();
    EXPECT_TRUE(surface->Empty());

    auto env = MakeWorld();
    env->CreatePolygonObject(*surface, Tmpl("0", 0), At(0, 1, 0));
    kit::Object* ball = env->CreateBall(0.25, Tmpl("0"), At(0, 0, 0));
    ball->Wake();
    env->SimulateUntil(1.0);
    EXPECT_GT(ball->GetPose().position.y, 4.0);
}

// A box sliding without friction from one compiled floor piece onto the next, both at
// the same height, keeps its speed: the next piece's edge does not throw it back.
TEST(KitSurfaces, ABodySlidesAcrossTheSeamOfTwoPieces)
{
    auto env = MakeWorld();
    const kit::Material ice(0.0, 0.0);
    const auto piece = [](double z0, double z1) {
        kit::TriangleBuilder b;
        b.AddTriangle({-5, 1, z0}, {5, 1, z0}, {5, 1, z1});
        b.AddTriangle({-5, 1, z0}, {5, 1, z1}, {-5, 1, z1});
        return b.Compile();
    };
    auto near_piece = piece(-20, 0);
    auto far_piece = piece(0, 20);
    kit::ObjectTemplate ground = Tmpl("0", 0);
    ground.material = &ice;
    env->CreatePolygonObject(*near_piece, ground, At(0, 0, 0));
    env->CreatePolygonObject(*far_piece, ground, At(0, 0, 0));
    // A 2 x 1 x 4 box, resting on the floor.
    auto box = kit::MakeConvexHull(
        {{-1, 0, -2}, {1, 0, -2}, {1, 0, 2}, {-1, 0, 2}, {-1, -1, -2}, {1, -1, -2}, {1, -1, 2}, {-1, -1, 2}});
    ASSERT_TRUE(box);
    kit::ObjectTemplate body = Tmpl("0", 1000);
    body.material = &ice;
    kit::Object* car = env->CreatePolygonObject(*box, body, At(0, 0.999, -10));
    car->Wake();
    car->SetCentreVelocity({0, 0, 10});
    env->SimulateUntil(1.5);
    EXPECT_GT(car->GetPose().position.z, 3.0); // past the seam at z 0
    EXPECT_NEAR(car->CentreVelocity().z, 10.0, 0.5);
}

TEST(KitRays, NearestHitOfTheAllowedGroupsOr1e20)
{
    auto env = MakeWorld();
    auto floor = Floor(1.0);
    kit::Material rubber(0.95, 0.9);
    kit::ObjectTemplate ft = Tmpl("4", 0);
    ft.material = &rubber;
    kit::Object* f = env->CreatePolygonObject(*floor, ft, At(0, 0, 0));
    kit::Object* ball = env->CreateBall(0.25, Tmpl("8"), At(0, 0.5, 0));
    kit::Ray rays[3] = {{{0, 0, 0}, {0, 1, 0}, 10}, {{30, 0, 0}, {0, 1, 0}, 10}, {{0, 0, 0}, {0, 1, 0}, 10}};
    kit::RayHit hits[3];
    env->CastRays(rays, hits, 2, 0);
    EXPECT_EQ(hits[0].object, ball);
    EXPECT_NEAR(hits[0].distance, 0.25, 1e-6);
    EXPECT_EQ(hits[1].distance, 1e20);
    EXPECT_EQ(hits[1].object, nullptr);
    // The caster's group shares a bit with the ball's: the ray passes it.
    env->CastRays(&rays[2], &hits[2], 1, 8);
    EXPECT_EQ(hits[2].object, f);
    EXPECT_NEAR(hits[2].distance, 1.0, 1e-6);
    EXPECT_NEAR(hits[2].normal.y, -1.0, 1e-9);
    EXPECT_DOUBLE_EQ(hits[2].object->GetMaterial()->Friction(), 0.95);
}

// Bodies that do not move by themselves are found where they were last placed, steps
// later: a resting ball, a fixed triangle piece, and a ball placed while its collision was
// off (found once it is back on).
TEST(KitRays, BodiesThatDoNotMoveAreFoundWhereTheyWereLastPlaced)
{
    auto env = MakeWorld();
    kit::TriangleBuilder b;
    b.AddTriangle({-1, 0, -1}, {1, 0, -1}, {1, 0, 1});
    b.AddTriangle({-1, 0, -1}, {1, 0, 1}, {-1, 0, 1});
    auto piece = b.Compile();
    kit::Object* resting = env->CreateBall(0.5, Tmpl("1"), At(0, 0, 0));
    kit::Object* fixed = env->CreatePolygonObject(*piece, Tmpl("1", 0), At(0, 0, 5));
    kit::Object* switched = env->CreateBall(0.5, Tmpl("1"), At(0, 0, 10));
    switched->SetCollisionDetection(false);
    env->SimulateUntil(0.1);
    struct Case {
        kit::Object* object;
        double from_x, from_z, to_x, to_z;
    } cases[] = {{resting, 0, 0, 8, 0}, {fixed, 0, 5, -8, 5}, {switched, 0, 10, 8, 10}};
    for (const Case& c : cases)
        c.object->Place(At(c.to_x, 0, c.to_z));
    env->SimulateUntil(0.2);
    switched->SetCollisionDetection(true);
    env->SimulateUntil(0.3);
    for (const Case& c : cases) {
        kit::Ray rays[2] = {{{c.to_x, -5, c.to_z}, {0, 1, 0}, 10}, {{c.from_x, -5, c.from_z}, {0, 1, 0}, 10}};
        kit::RayHit hits[2];
        env->CastRays(rays, hits, 2, 0);
        EXPECT_EQ(hits[0].object, c.object) << c.to_x << "," << c.to_z;
        EXPECT_EQ(hits[1].object, nullptr) << c.from_x << "," << c.from_z;
    }
}

// A ball in the corner of a floor and a wall touches both; the touches come in the order
// the two were made, before and after the world has run a while.
TEST(KitContacts, TouchesComeInTheOrderTheObjectsWereMade)
{
    for (bool floor_first : {true, false}) {
        auto env = MakeWorld();
        auto floor = Floor(0.5);
        auto wall = kit::MakeBox({0.5, -2, -2}, {1.5, 2, 2});
        kit::Object* made[2];
        for (int i = 0; i < 2; ++i)
            made[i] = (i == 0) == floor_first ? env->CreatePolygonObject(*floor, Tmpl("2", 0), At(0, 0, 0))
                                              : env->CreatePolygonObject(*wall, Tmpl("2", 0), At(0, 0, 0));
        kit::Object* ball = env->CreateBall(0.5, Tmpl("1"), At(0, 0, 0));
        ball->SetCollisionDetection(false);
        for (double until : {0.0, 1.0}) {
            env->SimulateUntil(until);
            std::vector<kit::Environment::Touch> touches = env->ContactTest(*ball, ball->Group());
            ASSERT_EQ(touches.size(), 2u) << floor_first << " " << until;
            EXPECT_EQ(touches[0].other, made[0]) << floor_first << " " << until;
            EXPECT_EQ(touches[1].other, made[1]) << floor_first << " " << until;
        }
    }
}

// A wheel standing still asks the same contact test every step, and the test may answer from
// the last one; every change that could change the answer is seen: a candidate moved into
// touch while the body stands, collision switched off and on, the body moved, another group.
// Each answer is the one a ball in the same place that was never tested gets.
TEST(KitContacts, ARepeatedTestSeesEveryChangeOfTheBodyOrWhatItMayTouch)
{
    auto env = MakeWorld();
    auto floor = Floor(0.5);
    auto block = kit::MakeBox({0, 0, 0}, {1, 1, 1});
    kit::Object* ground = env->CreatePolygonObject(*floor, Tmpl("2", 0), At(0, 0, 0));
    // The block's box reaches into the ball's box, but its corner is 0.69 from the centre.
    kit::Object* corner = env->CreatePolygonObject(*block, Tmpl("4", 0), At(0.4, -1.4, 0.4));
    kit::Object* ball = env->CreateBall(0.5, Tmpl("1"), At(0, 0, 0));
    ball->SetCollisionDetection(false);
    const auto others = [](const std::vector<kit::Environment::Touch>& touches) {
        std::vector<kit::Object*> o;
        for (const kit::Environment::Touch& t : touches)
            o.push_back(t.other);
        return o;
    };
    // The same place and group asked of a new ball.
    const auto fresh = [&](std::uint32_t group) {
        kit::Object* probe = env->CreateBall(0.5, Tmpl("1"), ball->GetPose());
        probe->SetCollisionDetection(false);
        std::vector<kit::Environment::Touch> t = env->ContactTest(*probe, group);
        probe->Place(At(100, -100, 100)); // out of everyone's way
        return t;
    };
    struct Step {
        const char* what;
        std::function<void()> change;
        std::uint32_t group;
        std::vector<kit::Object*> expected;
    };
    const Step steps[] = {
        {"on the floor", [] {}, 1, {ground}},
        {"asked again", [] {}, 1, {ground}},
        {"the block's corner moved into the ball", [&] { corner->Place(At(0.2, -1.2, 0.2)); }, 1, {ground, corner}},
        {"the block without collision", [&] { corner->SetCollisionDetection(false); }, 1, {ground}},
        {"the block with collision again", [&] { corner->SetCollisionDetection(true); }, 1, {ground, corner}},
        {"a group that shares the block's bit", [] {}, 4, {ground}},
        {"the ball moved along the floor", [&] { ball->Place(At(10, 0, 0)); }, 1, {ground}},
        {"the ball lifted off the floor", [&] { ball->Place(At(10, -5, 0)); }, 1, {}},
    };
    for (const Step& step : steps) {
        step.change();
        const std::vector<kit::Environment::Touch> touches = env->ContactTest(*ball, step.group);
        EXPECT_EQ(others(touches), step.expected) << step.what;
        const std::vector<kit::Environment::Touch> reference = fresh(step.group);
        ASSERT_EQ(touches.size(), reference.size()) << step.what;
        for (std::size_t i = 0; i < touches.size(); ++i)
            EXPECT_EQ(touches[i].plane, reference[i].plane) << step.what << " " << i;
    }
}

// A resting car casts the same rays every step, and they may be answered from the last
// cast; every change that could change the answer is seen: an object placed into the rays
// or moved along them, collision switched off, another group, the rays moved. Each answer is
// the one the same rays get cast for no object.
TEST(KitRays, RepeatedRaysPastARestingBodySeeEveryChangeOfWhatTheyMayHit)
{
    auto env = MakeWorld();
    auto floor = Floor(0.5);
    auto block = kit::MakeBox({-1, 0, -1}, {1, 0.5, 1});
    auto hull = kit::MakeBox({-1, -1, -1}, {1, 1, 1});
    kit::Object* ground = env->CreatePolygonObject(*floor, Tmpl("2", 0), At(0, 0, 0));
    kit::Object* obstacle = env->CreatePolygonObject(*block, Tmpl("4", 0), At(10, -3, 10));
    kit::Object* body = env->CreatePolygonObject(*hull, Tmpl("1"), At(5, -3, 0));
    ASSERT_TRUE(body->IsResting());
    kit::Ray rays[2] = {{{0, -2, 0}, {0, 1, 0}, 5}, {{0.5, -2, 0.5}, {0, 1, 0}, 5}};
    struct Step {
        const char* what;
        std::function<void()> change;
        std::uint32_t group;
        kit::Object* expected;
        double distance;
    };
    const Step steps[] = {
        {"the floor", [] {}, 1, ground, 2.5},
        {"cast again", [] {}, 1, ground, 2.5},
        {"the block placed into the rays", [&] { obstacle->Place(At(0, -1, 0)); }, 1, obstacle, 1.0},
        {"the block moved down along them", [&] { obstacle->Place(At(0, -0.5, 0)); }, 1, obstacle, 1.5},
        {"the block without collision", [&] { obstacle->SetCollisionDetection(false); }, 1, ground, 2.5},
        {"the block with collision again", [&] { obstacle->SetCollisionDetection(true); }, 1, obstacle, 1.5},
        {"a group that shares the block's bit", [] {}, 4, ground, 2.5},
        {"the rays moved beside the block", [&] { rays[0].from.x = rays[1].from.x = 3; }, 1, ground, 2.5},
    };
    for (const Step& step : steps) {
        step.change();
        ASSERT_TRUE(body->IsResting()) << step.what;
        kit::RayHit hits[2], reference[2];
        env->CastRays(rays, hits, 2, step.group, body);
        env->CastRays(rays, reference, 2, step.group, nullptr);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(hits[i].object, step.expected) << step.what << " " << i;
            EXPECT_NEAR(hits[i].distance, step.distance, 1e-9) << step.what << " " << i;
            EXPECT_EQ(hits[i].object, reference[i].object) << step.what << " " << i;
            EXPECT_EQ(hits[i].distance, reference[i].distance) << step.what << " " << i;
            EXPECT_EQ(hits[i].normal.y, reference[i].normal.y) << step.what << " " << i;
        }
    }
}

TEST(KitGroups, HexTextToWord)
{
    EXPECT_EQ(kit::ParseGroupText("1a"), 0x1au);
    EXPECT_EQ(kit::ParseGroupText("80000000"), 0x80000000u);
    EXPECT_EQ(kit::ParseGroupText("FFFFFFFF1"), 0xffffffffu);
    EXPECT_EQ(kit::ParseGroupText(""), 0u);
    EXPECT_EQ(kit::ParseGroupText("2x3"), 2u);
}

} // namespace
