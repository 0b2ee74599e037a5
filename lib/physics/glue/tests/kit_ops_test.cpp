/*
 * Checks the kit operations on real objects in a small world: switching collision, phantom
 * overlaps, and mass and velocity access. Each test gets a fresh world stepped at 0.01 s, and Box
 * and Run create bodies and let time pass.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dx3d_core/d3dmath.hpp"
#include "physics/kit_ops.hpp"
#include "physics/world.hpp"

namespace {

class KitOpsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { d3d_init_math(4096); }
    void SetUp() override { m_World.Init(0.01f); }

    RealObject* Box(const D3DVECTOR& size, const D3DVECTOR& at, bool wake = true)
    {
        PhysicalObjectTemplate t;
        t.kit.name = "box";
        t.geometry = m_World.CreateShapedPhysicalObject("Box", 0, size, {});
        t.wake = wake ? 1 : 0;
        return m_World.CreateAndInitObject("RealObject", t, at);
    }

    void Run(float seconds)
    {
        // Rounding matters: 1.0f / 0.02f may land just under 50, and plain truncation would then
        // lose a step.
        for (int i = 0; i < int(std::lround(seconds / 0.02f)); ++i)
            m_World.Simulate(0.02f);
    }

    PhysicalWorld m_World;
};

TEST_F(KitOpsTest, CollisionSwitchOnARealObject)
{
    RealObject* part = Box({10, 10, 10}, {0, 0, 0});
    kit_switch_collision(*part, false);
    Run(1.0f);
    // With collision switched off the box hangs still for a whole second, despite gravity.
    EXPECT_EQ(part->GetPosition().y, 0.0f);
    part->MoveTo({30, 5, 0}, {0, 0, 0});
    kit_resynchronise(*part);
    Run(0.5f);
    EXPECT_EQ(part->GetPosition().x, 30.0f);
    EXPECT_EQ(part->GetPosition().y, 5.0f);

    kit_switch_collision(*part, true);
    Run(1.0f);
    // Half of 9.81 over one second squared is 4.905 m, or 49.05 game units; the tolerance of 2
    // absorbs the stepping error.
    EXPECT_NEAR(part->GetPosition().y, 5.0f - 49.05f, 2.0f) << "falls in game units (y up)";
}

TEST_F(KitOpsTest, PhantomHandsOutRealObjectsAndNullForOtherBodies)
{
    RealObject* zone = Box({40, 20, 40}, {0, 0, 0}, false);
    std::unique_ptr<PhysicsPhantom> phantom = kit_make_phantom(*zone);
    ASSERT_NE(phantom, nullptr);
    RealObject* a = Box({4, 4, 4}, {10, 0, 10}, false);
    Box({4, 4, 4}, {60, 0, 0}, false);
    kit::ObjectTemplate own; // a kit body with no RealObject behind it
    kit::Pose at;
    at.position = {-1, 0, 0};
    m_World.GetEnvironment()->CreateBall(0.2, own, at);
    RealObject* b = Box({4, 4, 4}, {-10, 0, -10}, false);
    // The box at x = 60 lies outside the zone. The ball at -1 in kit units is inside and has no
    // RealObject, so it yields null, in order of creation.
    EXPECT_EQ(phantom->Overlapping(), (std::vector<RealObject*>{a, nullptr, b}));
}

TEST_F(KitOpsTest, DefaultTemplateCoreMassAndHorizontalVelocityScale)
{
    RealObject* box = Box({10, 10, 10}, {0, 0, 0});
    EXPECT_EQ(kit_core_mass(*box), 1.0);
    box->GetKitObject()->SetCentreVelocity({2, -3, 4});
    kit_scale_core_velocity(*box, 0.95, 0.95);
    D3DVECTOR v = box->GetVelocity();
    // 2 and 4 shrink by 0.95 to 1.9 and 3.8. The vertical -3 is not scaled, only its sign flips on
    // the way to game axes.
    EXPECT_FLOAT_EQ(v.x, 1.9f);
    EXPECT_FLOAT_EQ(v.y, 3.0f);
    EXPECT_FLOAT_EQ(v.z, 3.8f);
    // The fourth component holds the speed, here the root of 27.05, about 5.2.
    EXPECT_FLOAT_EQ(float(kit_core_velocity(*box).v[3]), float(std::sqrt(1.9 * 1.9 + 9 + 3.8 * 3.8)));
}

} // namespace
