// Hinges: a plank of 4 m along +x hinged at its origin about +z, held by a fixed block
// or by the world, in the fixture's world (gravity along +y).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "kit_fixture.hpp"
#include "physics_kit/kit.hpp"

namespace {

using namespace kit_fixture;

struct Rig {
    std::unique_ptr<kit::Environment> env = MakeWorld();
    std::unique_ptr<kit::Surface> plank = kit::MakeBox({0, -0.1, -1}, {4, 0.1, 1});
    std::unique_ptr<kit::Surface> block = kit::MakeBox({-0.5, -0.5, -0.5}, {0.5, 0.5, 0.5});
    kit::Object* deck = nullptr;
    kit::Constraint* hinge = nullptr;

    Rig(bool held_by_block, double low, double high)
    {
        kit::Object* holder = nullptr;
        if (held_by_block) {
            kit::ObjectTemplate fixed = Tmpl("1", 1.0);
            fixed.unmovable = true;
            holder = env->CreatePolygonObject(*block, fixed, At(10, 20, 30));
        }
        deck = env->CreatePolygonObject(*plank, Tmpl("1", 50.0), At(10, 20, 30));
        kit::HingeTemplate t;
        t.object = deck;
        t.holder = holder;
        t.anchor = {0, 0, 0};
        t.axis = {0, 0, 1};
        t.low = low;
        t.high = high;
        hinge = env->CreateHinge(t);
        deck->Wake();
    }
    void Run(double seconds) { env->SimulateUntil(env->Time() + seconds); }
    // Where the hinge's point of the plank is now.
    kit::Vec3 Pivot() const { return kit::ToWorld(deck->GetPose(), {0, 0, 0}); }
};

TEST(KitHinge, GravitySwingsThePlankDownToItsHighLimitAboutTheFixedPoint)
{
    for (bool block : {true, false}) {
        SCOPED_TRACE(block ? "held by a block" : "held by the world");
        Rig rig(block, -1.0, 0.5);
        ASSERT_NE(rig.hinge, nullptr);
        EXPECT_NEAR(rig.hinge->HingeAngle(), 0.0, 1e-9);
        rig.Run(3.0);
        // Turning +x towards +y (down here) about +z is right-handed: positive.
        EXPECT_NEAR(rig.hinge->HingeAngle(), 0.5, 0.03);
        const kit::Vec3 p = rig.Pivot();
        EXPECT_NEAR(p.x, 10.0, 0.02);
        EXPECT_NEAR(p.y, 20.0, 0.02);
        EXPECT_NEAR(p.z, 30.0, 0.02);
        // The far end hangs below the pivot by sin(0.5) of its length.
        const kit::Vec3 end = kit::ToWorld(rig.deck->GetPose(), {4, 0, 0});
        EXPECT_NEAR(end.y - 20.0, 4.0 * std::sin(0.5), 0.1);
        EXPECT_NEAR(end.z, 30.0, 0.02);
    }
}

TEST(KitHinge, LimitsChangedWhileItRunsHoldAtOnceInEitherOrder)
{
    Rig rig(true, -1.0, 0.5);
    rig.Run(2.0);
    ASSERT_NEAR(rig.hinge->HingeAngle(), 0.5, 0.03);
    rig.hinge->SetHingeLimits(0.2, -0.2);
    rig.Run(2.0);
    EXPECT_NEAR(rig.hinge->HingeAngle(), 0.2, 0.03);
    // A strong upward push (towards -y) at the far end lifts it: the angle goes negative,
    // down to the low limit.
    rig.hinge->SetHingeLimits(-0.8, 0.6);
    for (int i = 0; i < 100; ++i) {
        rig.deck->PushForce(kit::ToWorld(rig.deck->GetPose(), {4, 0, 0}), {0, -2000, 0});
        rig.Run(0.01);
    }
    EXPECT_NEAR(rig.hinge->HingeAngle(), -0.8, 0.05);
}

TEST(KitHinge, NoObjectNoHingeAndOtherConstraintsIgnoreHingeCalls)
{
    auto env = MakeWorld();
    EXPECT_EQ(env->CreateHinge(kit::HingeTemplate{}), nullptr);
    auto ball_surface = kit::MakeBox({-1, -1, -1}, {1, 1, 1});
    kit::Object* box = env->CreatePolygonObject(*ball_surface, Tmpl("1"), At(0, 0, 0));
    kit::ConstraintTemplate t;
    t.object = box;
    kit::Constraint* joint = env->CreateConstraint(t);
    ASSERT_NE(joint, nullptr);
    joint->SetHingeLimits(-1, 1);
    EXPECT_EQ(joint->HingeAngle(), 0.0);
}

} // namespace
