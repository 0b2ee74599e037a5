#include <cmath>
#include <gtest/gtest.h>

#include "dx3d_core/d3dmath.hpp"
#include "physics/units.hpp"

namespace {

class UnitsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { d3d_init_math(4096); }
};

TEST_F(UnitsTest, PointsScaleAndFlipY)
{
    kit::Vec3 p = ToPhysicsUnits({0, 10, 0});
    EXPECT_DOUBLE_EQ(p.x, 0);
    EXPECT_NEAR(p.y, -1.0, 1e-7);
    EXPECT_DOUBLE_EQ(p.z, 0);

    const D3DVECTOR points[] = {{0, 0, 0}, {1, 2, 3}, {-150.5f, 40.25f, 1e4f}, {0.001f, -7, 12345.5f}};
    for (const D3DVECTOR& g : points) {
        kit::Vec3 k = ToPhysicsUnits(g);
        EXPECT_NEAR(k.x, 0.1 * g.x, 1e-5 * (1 + std::fabs(g.x)));
        EXPECT_NEAR(k.y, -0.1 * g.y, 1e-5 * (1 + std::fabs(g.y)));
        D3DVECTOR back = FromPhysicsUnits(k);
        EXPECT_FLOAT_EQ(back.x, g.x);
        EXPECT_FLOAT_EQ(back.y, g.y);
        EXPECT_FLOAT_EQ(back.z, g.z);
        kit::Vec3 d = ToPhysicsDirection(g);
        EXPECT_DOUBLE_EQ(d.x, g.x);
        EXPECT_DOUBLE_EQ(d.y, -double(g.y));
        D3DVECTOR dback = FromPhysicsDirection(d);
        EXPECT_EQ(dback.y, g.y);
    }
}

// A game rotation turns a game vector (row vector) the same way its physics matrix turns
// the converted vector (column vector), and the matrix converts back unchanged.
TEST_F(UnitsTest, MatricesAgreeWithTheAxisFlipAndRoundTrip)
{
    const D3DVECTOR angles[] = {{0, 0, 0}, {1024, 0, 0}, {0, 1024, 0}, {0, 0, 1024}, {100, 200, 300}, {-700, 3000, 45}};
    const D3DVECTOR v{1.5f, -2.0f, 3.25f};
    for (const D3DVECTOR& a : angles) {
        D3DMATRIX game = RotationFromAngles(a);
        kit::Mat3 phys = ToPhysicsMatrix(game);
        D3DVECTOR turned = TransformPoint(v, game);
        kit::Vec3 expected = ToPhysicsDirection(turned);
        kit::Vec3 pv = ToPhysicsDirection(v);
        kit::Pose pose;
        pose.rotation = phys;
        kit::Vec3 got = kit::RotateToWorld(pose, pv);
        EXPECT_NEAR(got.x, expected.x, 1e-5);
        EXPECT_NEAR(got.y, expected.y, 1e-5);
        EXPECT_NEAR(got.z, expected.z, 1e-5);

        D3DMATRIX back = FromPhysicsMatrix(phys, {7, 8, 9});
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c)
                EXPECT_FLOAT_EQ(back.m(r, c), game.m(r, c));
            EXPECT_EQ(back.m(r, 3), 0.0f);
        }
        EXPECT_EQ(back._41, 7.0f);
        EXPECT_EQ(back._42, 8.0f);
        EXPECT_EQ(back._43, 9.0f);
        EXPECT_EQ(back._44, 1.0f);
    }
}

TEST_F(UnitsTest, AnglesTurnAboutZThenXThenY)
{
    // A quarter turn about z, then a quarter about x: the x axis ends up where z(x)
    // leaves it, turned by x; compare with the product built by hand.
    D3DMATRIX rz, rx, ry;
    d3d_matrix_rotate_z_units(rz, 1024);
    d3d_matrix_rotate_x_units(rx, 512);
    d3d_matrix_rotate_y_units(ry, 300);
    D3DMATRIX m = RotationFromAngles({512.9f, 300.2f, 1024.7f}); // truncated to integers
    D3DVECTOR v{1, 2, 3};
    D3DVECTOR a, b, c, d;
    d3d_rotate_vector(a, v, rz);
    d3d_rotate_vector(b, a, rx);
    d3d_rotate_vector(c, b, ry);
    d = TransformPoint(v, m);
    EXPECT_NEAR(d.x, c.x, 1e-5);
    EXPECT_NEAR(d.y, c.y, 1e-5);
    EXPECT_NEAR(d.z, c.z, 1e-5);
}

} // namespace
