#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

#include "kit_fixture.hpp"
#include "physics_kit/kit.hpp"
#include "physics_kit/ops.hpp"

namespace {

using namespace kit_fixture;

double Y(const kit::Object* o)
{
    return o->GetPose().position.y;
}

TEST(KitOps, CollisionOffNeitherMovesNorCollidesOnAgainItFalls)
{
    auto env = MakeWorld();
    auto box = kit::MakeBox({-1, -0.25, -1}, {1, 0.25, 1});
    kit::Object* plate = env->CreatePolygonObject(*box, Tmpl("1", 5), At(0, 0, 0));
    kit::Object* ball = env->CreateBall(0.2, Tmpl("2"), At(0, -2, 0));
    plate->Wake();
    kit::SetCollisionSwitch(*plate, false);
    EXPECT_FALSE(plate->CollisionDetection());
    ball->Wake();
    plate->Wake(); // waking does not bring it back
    env->SimulateUntil(1.0);
    EXPECT_EQ(Y(plate), 0.0) << "not simulated";
    EXPECT_GT(Y(ball), 0.5) << "the ball fell through the plate";

    kit::SetCollisionSwitch(*plate, true);
    EXPECT_TRUE(plate->CollisionDetection());
    env->SimulateUntil(2.0);
    EXPECT_NEAR(Y(plate), 4.905, 0.2);
}

TEST(KitOps, ResynchroniseKeepsThePoseLastPlaced)
{
    auto env = MakeWorld();
    auto box = kit::MakeBox({-1, -0.25, -1}, {1, 0.25, 1});
    kit::Object* part = env->CreatePolygonObject(*box, Tmpl("1", 5), At(0, 0, 0));
    part->Wake();
    env->SimulateUntil(0.5);
    ASSERT_GT(Y(part), 1.0);
    kit::SetCollisionSwitch(*part, false);
    part->Place(At(3, -1, 2));
    kit::Resynchronise(*part);
    env->SimulateUntil(1.5);
    kit::Pose p = part->GetPose();
    EXPECT_EQ(p.position.x, 3.0);
    EXPECT_EQ(p.position.y, -1.0);
    EXPECT_EQ(p.position.z, 2.0);
    EXPECT_EQ(part->CentreVelocity().y, 0.0);

    // Put into the simulation (with collision back on) it falls and tumbles.
    part->SetCollisionDetection(true);
    kit::PutIntoSimulation(*part);
    env->SimulateUntil(2.5);
    EXPECT_NEAR(Y(part), -1.0 + 4.905, 0.2);
}

TEST(KitOps, ABodyOutOfTheSimulationStaysPutUntilSwitchedOnAndActivated)
{
    auto env = MakeWorld();
    auto floor = Floor(5.0);
    env->CreatePolygonObject(*floor, Tmpl("0", 0), At(0, 0, 0));
    auto box = kit::MakeBox({-1, -0.25, -1}, {1, 0.25, 1});
    kit::Object* cop = env->CreatePolygonObject(*box, Tmpl("0", 5), At(0, 0, 0));
    kit::Object* ball = env->CreateBall(0.2, Tmpl("0", 2), At(0.3, -3, 0));
    cop->Wake();
    kit::SetSimulation(*cop, false);
    kit::Deactivate(*cop);
    EXPECT_FALSE(kit::InSimulation(*cop));
    kit::Activate(*cop); // activation alone does not bring it back
    ball->Wake();
    env->SimulateUntil(2.0);
    EXPECT_EQ(Y(cop), 0.0);
    EXPECT_LT(Y(ball), -0.2) << "it still collides as an obstacle: the ball rests on it";

    kit::SetSimulation(*cop, true);
    EXPECT_TRUE(kit::InSimulation(*cop));
    kit::Activate(*cop);
    env->SimulateUntil(4.5);
    EXPECT_GT(Y(cop), 4.0) << "simulated again: it fell to the floor";
}

TEST(KitOps, APhantomListsExactlyTheBodiesInsideIt)
{
    auto env = MakeWorld();
    auto zone = kit::MakeBox({-2, -1, -2}, {2, 1, 2});
    auto small = kit::MakeBox({-0.3, -0.3, -0.3}, {0.3, 0.3, 0.3});
    kit::Object* body = env->CreatePolygonObject(*zone, Tmpl("1"), At(0, 0, 0));
    std::unique_ptr<kit::Phantom> phantom = kit::MakePhantom(*body);
    EXPECT_FALSE(body->CollisionDetection());

    kit::Object* inside = env->CreatePolygonObject(*small, Tmpl("2"), At(1, 0, 1));
    kit::Object* across = env->CreatePolygonObject(*small, Tmpl("4"), At(2.2, 0, 0)); // overlaps the edge
    env->CreatePolygonObject(*small, Tmpl("2"), At(3, 0, 0));                         // outside
    kit::Pose turned = At(2.6, 0, 2.6);                                               // its box overlaps the
    const double c = std::cos(0.785398), s = std::sin(0.785398);                      // zone's corner, its
    turned.rotation.m[0][0] = c;                                                      // surface does not
    turned.rotation.m[0][2] = s;
    turned.rotation.m[2][0] = -s;
    turned.rotation.m[2][2] = c;
    env->CreatePolygonObject(*small, Tmpl("2"), turned);
    env->CreatePolygonObject(*small, Tmpl("1"), At(0, 0, 0)); // shares the phantom's group bit
    kit::Object* off = env->CreatePolygonObject(*small, Tmpl("2"), At(-1, 0, -1));
    off->SetCollisionDetection(false);
    kit::Object* ground = env->CreateBall(0.5, Tmpl("8", 0), At(0, 1.4, 0)); // static, touching from below

    EXPECT_EQ(phantom->Overlapping(), (std::vector<kit::Object*>{inside, across, ground}));

    // It follows its body; a falling ball passes through it.
    body->Place(At(10, 0, 0));
    EXPECT_TRUE(phantom->Overlapping().empty());
    kit::Object* ball = env->CreateBall(0.2, Tmpl("2"), At(10, -3, 0));
    ball->Wake();
    env->SimulateUntil(1.0);
    EXPECT_GT(Y(ball), 1.5);
    EXPECT_EQ(Y(body), 0.0);
}

// Every touch of a body, whatever it touched.
struct TouchLog : public kit::CollisionListener {
    int touches = 0;
    void Collided(const kit::Collision&) override { ++touches; }
    void ContactCreated(kit::Object&, kit::Object&, const std::array<double, 4>&) override { ++touches; }
    void ContactRemoved(kit::Object&, kit::Object&) override {}
};

// A body switched out of collisions while it overlaps others, as a phantom's body is when the
// phantom is made where a car stands: the pairs it had are gone with the switch, so it neither
// pushes the car nor is reported touching it, now or while it moves along over the car.
TEST(KitOps, ABodySwitchedOutOfCollisionsOverAnotherNeitherPushesNorTouchesIt)
{
    struct Case {
        const char* name;
        bool phantom; // made a phantom, else its collision detection switched off
    };
    for (const Case& c : {Case{"phantom", true}, Case{"switched off", false}}) {
        SCOPED_TRACE(c.name);
        auto env = MakeWorld();
        env->SetGravity({0, 0, 0});
        auto car_box = kit::MakeBox({-1, -0.5, -2}, {1, 0.5, 2});
        auto zone = kit::MakeBox({-2, -1, -3}, {2, 1, 3});
        kit::Object* car = env->CreatePolygonObject(*car_box, Tmpl("2", 1000), At(0, 0, 0));
        TouchLog log;
        car->SetCollisionListener(&log);
        kit::Object* body = env->CreatePolygonObject(*zone, Tmpl("1"), At(0, 0, 1.5));
        std::unique_ptr<kit::Phantom> phantom;
        if (c.phantom)
            phantom = kit::MakePhantom(*body);
        else
            body->SetCollisionDetection(false);
        car->Wake();
        for (int step = 1; step <= 100; ++step) {
            body->Place(At(0, 0, 1.5 - 0.01 * step));
            env->SimulateUntil(0.01 * step);
        }
        const kit::Pose p = car->GetPose();
        EXPECT_NEAR(p.position.x, 0.0, 1e-9);
        EXPECT_NEAR(p.position.y, 0.0, 1e-9);
        EXPECT_NEAR(p.position.z, 0.0, 1e-9);
        EXPECT_EQ(log.touches, 0);
        if (phantom) {
            EXPECT_EQ(phantom->Overlapping(), (std::vector<kit::Object*>{car})) << "the phantom still sees the car";
        }
    }
}

TEST(KitOps, APhantomMayOutliveItsWorldAndListsNothingThen)
{
    std::unique_ptr<kit::Phantom> phantom;
    {
        auto env = MakeWorld();
        auto zone = kit::MakeBox({-2, -1, -2}, {2, 1, 2});
        auto small = kit::MakeBox({-0.3, -0.3, -0.3}, {0.3, 0.3, 0.3});
        phantom = kit::MakePhantom(*env->CreatePolygonObject(*zone, Tmpl("1"), At(0, 0, 0)));
        env->CreatePolygonObject(*small, Tmpl("2"), At(1, 0, 1));
        EXPECT_EQ(phantom->Overlapping().size(), 1u);
        std::unique_ptr<kit::Phantom> second =
            kit::MakePhantom(*env->CreatePolygonObject(*zone, Tmpl("1"), At(9, 0, 0)));
        second.reset(); // one gone before the world: the world forgets it
        env->SimulateUntil(0.1);
    }
    EXPECT_TRUE(phantom->Overlapping().empty());
    phantom.reset(); // after its world: nothing left to take out
}

TEST(KitOps, CoreMassAndVelocity)
{
    auto env = MakeWorld();
    kit::Object* plain = env->CreateBall(0.5, kit::ObjectTemplate{}, At(0, 0, 0));
    EXPECT_EQ(kit::CoreMass(*plain), 1.0);
    kit::Object* heavy = env->CreateBall(0.5, Tmpl("0", 1200), At(5, 0, 0));
    EXPECT_EQ(kit::CoreMass(*heavy), 1200.0);

    heavy->Wake();
    heavy->SetCentreVelocity({3, -4, 12});
    kit::CoreVelocity v = kit::ReadCoreVelocity(*heavy);
    EXPECT_EQ(v.v[0], 3.0);
    EXPECT_EQ(v.v[1], -4.0);
    EXPECT_EQ(v.v[2], 12.0);
    EXPECT_EQ(v.v[3], 13.0);
    kit::ScaleCoreVelocity(*heavy, 0.85, 0.5);
    kit::Vec3 after = heavy->CentreVelocity();
    EXPECT_DOUBLE_EQ(after.x, 3 * 0.85);
    EXPECT_EQ(after.y, -4.0);
    EXPECT_EQ(after.z, 6.0);
}

TEST(KitOps, NormaliseGivesZeroForANearZeroVector)
{
    struct Case {
        kit::Vec3 in;
        double length;
        kit::Vec3 out;
    } cases[] = {
        {{3, 0, 4}, 5, {0.6, 0, 0.8}},     {{0, -2, 0}, 2, {0, -1, 0}}, {{1e-9, 0, 0}, 1e-9, {1, 0, 0}},
        {{5e-11, 0, 5e-11}, 0, {0, 0, 0}}, {{0, 0, 0}, 0, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        kit::Vec3 v = c.in;
        EXPECT_NEAR(kit::Normalise(v), c.length, 1e-15) << c.in.x;
        EXPECT_NEAR(v.x, c.out.x, 1e-12);
        EXPECT_NEAR(v.y, c.out.y, 1e-12);
        EXPECT_NEAR(v.z, c.out.z, 1e-12);
    }
}

// A loose part lying on a floor is met by no query: a ray cast down through it hits the floor,
// a contact test of a ball where it lies touches the floor only, a phantom around it lists the
// floor only; so a car's wheels and body pass through a part on the road as if it were not
// there. Made a plain body again, every query meets it.
TEST(KitOps, ALoosePartIsMetByNoRayContactTestOrPhantom)
{
    auto env = MakeWorld();
    auto floor = Floor(0.0);
    kit::Object* ground = env->CreatePolygonObject(*floor, Tmpl("4", 0), At(0, 0, 0));
    auto plate = kit::MakeBox({-1, -0.1, -1}, {1, 0, 1});
    kit::Object* part = env->CreatePolygonObject(*plate, Tmpl("0", 5), At(0, 0, 0));
    kit::SetLoosePart(*part, true);
    part->Wake();
    env->SimulateUntil(1.0);
    ASSERT_NEAR(Y(part), 0.0, 0.01) << "lying on the floor";

    auto zone = kit::MakeBox({-2, -1, -2}, {2, 0.5, 2});
    kit::Object* zoneBody = env->CreatePolygonObject(*zone, Tmpl("1"), At(0, 0, 0));
    std::unique_ptr<kit::Phantom> phantom = kit::MakePhantom(*zoneBody);
    // A fixed ball in the part and the floor, in the phantom's group (which leaves it out).
    kit::Object* ball = env->CreateBall(0.2, Tmpl("1", 0), At(0.3, -0.15, 0.2));
    // What a ray cast down through the part, a contact test of the ball and the phantom meet.
    const auto met = [&] {
        kit::Ray ray;
        ray.from = {-0.5, -2, -0.5};
        ray.direction = {0, 1, 0};
        ray.length = 3;
        kit::RayHit hit;
        env->CastRays(&ray, &hit, 1, 2);
        std::set<kit::Object*> touched;
        for (const kit::Environment::Touch& t : env->ContactTest(*ball, 2))
            touched.insert(t.other);
        const std::vector<kit::Object*> inside = phantom->Overlapping();
        return std::make_tuple(hit.object, touched, std::set<kit::Object*>(inside.begin(), inside.end()));
    };
    const std::set<kit::Object*> floorOnly{ground}, both{ground, part};
    EXPECT_EQ(met(), std::make_tuple(ground, floorOnly, floorOnly));
    kit::SetLoosePart(*part, false);
    EXPECT_EQ(met(), std::make_tuple(part, both, both));
}

} // namespace
