#include <gtest/gtest.h>

#include <cmath>

#include "engine/boxes.hpp"
#include "engine_fixture.hpp"

using engine_test::Engine;

namespace {

TEST(Boxes, RotationsByTableAngle)
{
    d3d_init_math(4096);
    struct Case {
        int angle;
        D3DVECTOR expect;
    };
    for (const Case& c : {Case{1024, {0, 5, 1}}, Case{-1024, {0, 5, -1}}, Case{4096, {1, 5, 0}}, Case{0, {1, 5, 0}}}) {
        D3DVECTOR r;
        EXPECT_EQ(rotate_y_by_angle(&r, {1, 5, 0}, c.angle), &r);
        EXPECT_NEAR(r.x, c.expect.x, 1e-5f) << c.angle;
        EXPECT_EQ(r.y, 5.0f);
        EXPECT_NEAR(r.z, c.expect.z, 1e-5f) << c.angle;
        rotate_xz_by_angle(&r, {1, 5, 0}, c.angle);
        EXPECT_EQ(r.y, 0.0f);
    }
}

TEST(Boxes, SegmentsEnteringARectangle)
{
    const D3DVECTOR lo{0, 0, 0}, hi{1, 0, 1};
    struct Case {
        D3DVECTOR s, e;
        float t;
        int side; // -1: not looked at
    };
    for (const Case& c : {
             Case{{-1, 0, 0.5f}, {1, 0, 0.5f}, 0.5f, 3},
             Case{{0.5f, 0, 2}, {0.5f, 0, 0.5f}, 2.0f / 3.0f, 2},
             Case{{0.2f, 0, 0.5f}, {0.3f, 0, 0.5f}, 0.0f, 3},
             Case{{0.2f, 0, 0.5f}, {2, 0, 0.5f}, 1.0f, -1},
             Case{{0, 0, 0.5f}, {0.5f, 0, 0.5f}, 1.0f, -1}, // starts on a side, runs inwards
             Case{{0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, 1.0f, -1},
             Case{{2, 0, 2}, {3, 0, 3}, 1.0f, -1},
         }) {
        int side = -7;
        EXPECT_NEAR(segment_enters_rect(c.s, c.e, lo, hi, &side), c.t, 1e-6f) << c.s.x << "," << c.s.z;
        if (c.side >= 0) {
            EXPECT_EQ(side, c.side) << c.s.x << "," << c.s.z;
        }
    }
    float t0 = 0.2f, t1 = 0.8f;
    EXPECT_EQ(clip_segment_step(0, 0.5f, &t0, &t1), 0);
    EXPECT_EQ(clip_segment_step(0, -0.5f, &t0, &t1), 1);
    EXPECT_EQ(t0, 0.2f);
    EXPECT_EQ(t1, 0.8f);
    EXPECT_EQ(clip_segment_step(2, 1, &t0, &t1), 1);
    EXPECT_EQ(t0, 0.5f);
    EXPECT_EQ(clip_segment_step(-2, -1, &t0, &t1), 1);
    EXPECT_EQ(t1, 0.5f);
    EXPECT_EQ(clip_segment_step(1, 0.9f, &t0, &t1), 0);
}

using MainObjectBoxes = Engine;

TEST_F(MainObjectBoxes, BoxesOfCubesOverlapAndTouch)
{
    // The cube has edge 2 around its origin: box x and z from -1 to 1, x/z radius sqrt 2.
    const int a = Cube({0, 0, 0}), b = Cube({0, 50, 0});
    c_obj_box ba, bb;
    get_main_object_box(a, &ba);
    get_main_object_box(b, &bb);
    EXPECT_EQ(ba.m_valid, 1);
    EXPECT_EQ(ba.m_corners[2].x, 1.0f);
    EXPECT_EQ(ba.m_corners[2].z, 1.0f);
    EXPECT_EQ(ba.m_corners[0].x, -1.0f);
    EXPECT_TRUE(box_corner_inside_box(ba, bb)) << "equal boxes at one place, whatever the height";
    // b moved 2 along x: its corners lie on a's border, still inside.
    bb.m_position.x = 2.0f;
    EXPECT_TRUE(box_corner_inside_box(ba, bb));
    bb.m_position.x = 2.5f;
    EXPECT_FALSE(box_corner_inside_box(ba, bb));
    EXPECT_FALSE(box_edges_cross_box(ba, bb));
    // Turned an eighth at 2.3, b's corner reaches 2.3 - sqrt 2 into a: the sides to it enter.
    bb.m_angle = 512;
    bb.m_position.x = 2.3f;
    EXPECT_TRUE(box_edges_cross_box(ba, bb));
    EXPECT_TRUE(box_corner_inside_box(ba, bb));

    // Touching: strictly closer than the sum of the radii (2 sqrt 2) in x/z.
    d3d_get_object(main_objects[b].m_object3d).position = {2.0f * std::sqrt(2.0f), 99, 0};
    EXPECT_FALSE(main_objects_touch(a, b));
    d3d_get_object(main_objects[b].m_object3d).position = {2.8f, -99, 0};
    EXPECT_TRUE(main_objects_touch(a, b));
}

} // namespace
