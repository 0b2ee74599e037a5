#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>

#include "dx3d/mesh.hpp"
#include "dx3d_core/d3dmath.hpp"
#include "engine/camera.hpp"

namespace {

// A quarter turn about y that points the forward axis (row 2) at world +x.
constexpr float kQuarterTurn = -std::numbers::pi_v<float> / 2.0f;

// Cameras and a few 3D objects whose world matrices the tests set by hand.
class CameraTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        d3d_init_objects(8);
        init_cameras(10);
    }
    void TearDown() override
    {
        cameras.destroy();
        d3d_exit_objects();
    }

    // A 3D object at the position whose world matrix is `turn` with the position in row 3.
    static int object_at(const D3DVECTOR& p, D3DMATRIX turn)
    {
        const int o = d3d_add_object_mesh_at(p.x, p.y, p.z, 0, 0, 0, -1, -1);
        turn._41 = p.x;
        turn._42 = p.y;
        turn._43 = p.z;
        d3d_get_object(o).world = turn;
        return o;
    }
    static void move_object(int o, const D3DVECTOR& p)
    {
        c_3dobject& obj = d3d_get_object(o);
        obj.position = p;
        obj.world._41 = p.x;
        obj.world._42 = p.y;
        obj.world._43 = p.z;
    }
    static D3DMATRIX turn_y(float radians)
    {
        D3DMATRIX m;
        d3d_matrix_rotate_y(m, radians);
        return m;
    }
    // Pitch first, then the turn about y.
    static D3DMATRIX pitched_turn(float pitch, float yaw)
    {
        D3DMATRIX rx, ry, m;
        d3d_matrix_rotate_x(rx, pitch);
        d3d_matrix_rotate_y(ry, yaw);
        d3d_matrix_multiply(m, ry, rx); // rx * ry: pitched in the object's own axes
        return m;
    }
};

void expect_near(const D3DVECTOR& v, float x, float y, float z, float tolerance = 1e-3f)
{
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

TEST_F(CameraTest, CamerasAreHandedOutInOrderAndTheEleventhIsFatal)
{
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(add_camera(), i);
    const c_camera& c = cameras[3];
    EXPECT_EQ(c.m_position_lock + c.m_target_lock + c.m_dampening + c.m_follow, 0);
    EXPECT_EQ(c.m_use_orientation_up, 1);
    EXPECT_EQ(c.m_position_lock_object, -1);
    EXPECT_EXIT(add_camera(), ::testing::ExitedWithCode(1), "T_ARRAY::new array cameras\\[0..10\\] of type c_camera");
}

TEST_F(CameraTest, EveryCameraKeepsFiveFollowSlotsOfEachKind)
{
    c_camera& c = cameras[add_camera()];
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(c.m_follow_positions.get_used(i));
        EXPECT_TRUE(c.m_follow_orientations.get_used(i));
    }
    EXPECT_STREQ(c.m_follow_positions.array_name(), "Follow positions");
    EXPECT_STREQ(c.m_follow_orientations.type_name(), "D3DMATRIX");
}

TEST_F(CameraTest, PositionLockOnNoObjectPutsTheCameraAtTheOffset)
{
    c_camera& c = cameras[add_camera()];
    c.m_orientation._44 = 7.0f; // an object lock would replace the whole matrix
    c.set_position_lock(-1, 1.0f, 2.0f, 3.0f);
    c.update();
    expect_near(c.m_position, 1.0f, 2.0f, 3.0f, 0.0f);
    EXPECT_EQ(c.m_orientation._44, 7.0f);
    // Without a target lock it keeps looking along its own (identity) direction.
    expect_near(c.m_look_at, 1.0f, 2.0f, 4.0f);
}

// Offset (0, 20, -150) on a car turned a quarter turn: 150 behind along its forward axis
// and exactly 20 above it, however it pitches.
TEST_F(CameraTest, PositionLockOnATurnedObjectRidesBehindAndExactlyAbove)
{
    const D3DVECTOR car{100.0f, 5.0f, -40.0f};
    for (float pitch : {0.0f, 0.3f, -0.6f}) {
        SCOPED_TRACE(pitch);
        cameras.destroy();
        init_cameras(10);
        const int o = object_at(car, pitched_turn(pitch, kQuarterTurn));
        c_camera& c = cameras[add_camera()];
        c.set_position_lock(o, 0.0f, 20.0f, -150.0f);
        c.update();
        EXPECT_EQ(c.m_position.y, car.y + 20.0f);
        // The turned forward axis is world +x: behind is -x, by 150 scaled by the pitch.
        EXPECT_NEAR(c.m_position.x, car.x - 150.0f * std::cos(pitch), 1e-2f);
        EXPECT_NEAR(c.m_position.z, car.z, 1e-2f);
        // Without a target lock it looks along the car's forward axis.
        D3DVECTOR f;
        d3d_matrix_get_row2(f, c.m_orientation);
        EXPECT_NEAR(f.x, std::cos(pitch), 1e-4f);
        d3d_free_object(o);
    }
}

TEST_F(CameraTest, TargetLockLooksAtTheTurnedOffsetOrAFixedPoint)
{
    const int o = object_at({10.0f, 0.0f, 0.0f}, turn_y(kQuarterTurn));
    c_camera& c = cameras[add_camera()];
    c.set_position(0.0f, 0.0f, 0.0f); // allowed while only the target is locked
    c.set_target_lock(o, 0.0f, 3.0f, 4.0f);
    c.update();
    expect_near(c.m_look_at, 14.0f, 3.0f, 0.0f); // (0, 3, 4) turned onto +x
    c.set_target_lock(-1, 0.0f, 0.0f, -9.0f);
    c.update();
    expect_near(c.m_look_at, 0.0f, 0.0f, -9.0f);
    D3DVECTOR f;
    d3d_matrix_get_row2(f, c.m_orientation);
    expect_near(f, 0.0f, 0.0f, -1.0f);
}

// The player camera's set-up: locked behind a car, looking at it, lagging by the factors.
TEST_F(CameraTest, DampeningLagsBehindTheLockedPositionByItsFactors)
{
    struct Case {
        float f[3];
        D3DVECTOR expected; // after the car moved by (30, 0, 0) in its own axes
    };
    // The car faces world +x, so its own z axis is world x.
    const Case cases[] = {
        {{1.0f, 1.0f, 1.0f}, {-120.0f, 20.0f, 0.0f}},
        {{0.0f, 0.0f, 0.0f}, {-150.0f, 20.0f, 0.0f}},
        {{1.0f, 1.0f, 0.5f}, {-135.0f, 20.0f, 0.0f}}, // along the car's z only half way
        {{0.5f, 1.0f, 1.0f}, {-120.0f, 20.0f, 0.0f}}, // its x axis did not move
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.f[2]);
        cameras.destroy();
        init_cameras(10);
        const int o = object_at({0.0f, 0.0f, 0.0f}, turn_y(kQuarterTurn));
        c_camera& c = cameras[add_camera()];
        c.set_position_lock(o, 0.0f, 20.0f, -150.0f);
        c.set_target_lock(o, 0.0f, 10.0f, 0.0f);
        c.update();
        c.set_dampening(k.f[0], k.f[1], k.f[2]);
        move_object(o, {30.0f, 0.0f, 0.0f});
        c.update();
        expect_near(c.m_position, k.expected.x, k.expected.y, k.expected.z);
        d3d_free_object(o);
    }
}

// Without a target-lock object the lag runs along the world axes.
TEST_F(CameraTest, DampeningWithoutATargetObjectLagsAlongTheWorldAxes)
{
    c_camera& c = cameras[add_camera()];
    c.set_position_lock(-1, 0.0f, 0.0f, 0.0f);
    c.update();
    c.set_dampening(1.0f, 0.0f, 0.5f);
    c.set_position_lock_offset(10.0f, 10.0f, 10.0f);
    c.update();
    expect_near(c.m_position, 10.0f, 0.0f, 5.0f);
    EXPECT_TRUE(std::isfinite(c.m_orientation._11));
    c.clear_dampening();
    EXPECT_EQ(c.m_dampening, 0);
    EXPECT_EQ(c.m_dampening_factors[1], 1.0f);
}

TEST_F(CameraTest, TheViewIsUprightWithWorldUpAndRollsWithTheObjectWithItsOwn)
{
    D3DMATRIX roll = d3d_identity();
    const float a = 0.4f;
    roll._11 = std::cos(a);
    roll._12 = std::sin(a);
    roll._21 = -std::sin(a);
    roll._22 = std::cos(a);
    const int o = object_at({0.0f, 0.0f, 0.0f}, roll);
    c_camera& c = cameras[add_camera()];
    c.set_position_lock(o, 0.0f, 20.0f, -150.0f);
    c.set_target_lock(o, 0.0f, 10.0f, 0.0f);

    c.m_use_orientation_up = 0;
    c.update();
    expect_near(c.m_up, 0.0f, 1.0f, 0.0f, 0.0f);
    EXPECT_NEAR(c.m_orientation._12, 0.0f, 1e-6f); // the right axis stays level

    c.m_use_orientation_up = 1;
    c.update();
    expect_near(c.m_up, -std::sin(a), std::cos(a), 0.0f, 1e-5f); // the car's own up
    EXPECT_GT(std::fabs(c.m_orientation._12), 0.3f);             // the view rolls
}

TEST_F(CameraTest, RefusedCallsAreFatalWithTheModeFlags)
{
    struct Case {
        const char* name;
        std::function<void(c_camera&)> setup;
        std::function<void(c_camera&)> call;
        const char* message;
        const char* flags; // dampening, position lock, target lock, follow
    };
    const Case cases[] = {
        {"position",
         [](c_camera& c) {
             c.set_dampening(1, 1, 1);
             c.set_position_lock(-1, 0, 0, 0);
         },
         [](c_camera& c) { c.set_position(1, 2, 3); }, "Cannot set position in current camera mode", "1 1 0 0"},
        {"orientation", [](c_camera& c) { c.set_target_lock(-1, 0, 0, 0); },
         [](c_camera& c) { c.set_orientation(d3d_identity()); }, "Cannot set orientation in current camera mode",
         "0 0 1 0"},
        {"get position offset", [](c_camera&) {}, [](c_camera& c) { c.get_position_lock_offset(); },
         "Cannot get position lock offset in current camera mode", "0 0 0 0"},
        {"set position offset",
         [](c_camera& c) {
             c.set_position_lock(-1, 0, 0, 0);
             c.clear_position_lock();
         },
         [](c_camera& c) { c.set_position_lock_offset(1, 1, 1); },
         "Cannot set position lock offset in current camera mode", "0 0 0 0"},
        {"get target offset",
         [](c_camera& c) {
             c.set_target_lock(-1, 0, 0, 0);
             c.clear_target_lock();
         },
         [](c_camera& c) { c.get_target_lock_offset(); }, "Cannot get target lock offset in current camera mode",
         "0 0 0 0"},
        {"set target offset", [](c_camera& c) { c.set_position_lock(-1, 0, 0, 0); },
         [](c_camera& c) { c.set_target_lock_offset(1, 1, 1); }, "Cannot set target lock offset in current camera mode",
         "0 1 0 0"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        cameras.destroy();
        init_cameras(10);
        c_camera& c = cameras[add_camera()];
        k.setup(c);
        const std::string f(k.flags);
        const std::string pattern = std::string("camera.cpp\\([0-9]+\\) : ") + k.message +
                                    ".\n\tMode flags:\n\t\tm_dampening      " + f[0] + "\n\t\tm_position_lock  " +
                                    f[2] + "\n\t\tm_target_lock    " + f[4] + "\n\t\tm_follow         " + f[6];
        EXPECT_EXIT(k.call(c), ::testing::ExitedWithCode(1), pattern);
    }
}

TEST_F(CameraTest, TheAllowedCallsChangeWhatTheySay)
{
    c_camera& c = cameras[add_camera()];
    c.set_position(1, 2, 3);
    expect_near(c.m_position, 1, 2, 3, 0);
    D3DMATRIX m = turn_y(1.0f);
    c.set_orientation(m);
    EXPECT_EQ(c.m_orientation._13, m._13);
    c.set_position_lock(4, 5, 6, 7);
    c.set_position_lock_offset(8, 9, 10);
    EXPECT_EQ(c.m_position_lock_object, 4);
    expect_near(c.get_position_lock_offset(), 8, 9, 10, 0);
    c.set_target_lock(2, 1, 1, 1);
    c.set_target_lock_offset(3, 3, 3);
    expect_near(c.get_target_lock_offset(), 3, 3, 3, 0);
    c.clear_position_lock();
    c.clear_target_lock();
    EXPECT_EQ(c.m_position_lock_object, -1);
    EXPECT_EQ(c.m_target_lock_object, -1);
    expect_near(c.m_target_lock_offset, 0, 0, 0, 0);
}

} // namespace
