/*
 * Runs the per-frame work on main objects over a small synthetic road: handlers in a window of
 * chunks, physics copied back into elements, light colours drifting to the road's, and the bounded
 * alpha list. Tests place elements by writing their fields in the global tables, make one or more
 * frame calls and read the same tables back. Frame time, the physics average and the alpha count
 * are globals that outlive a test, so the fixture resets them before each one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "engine/object_loop.hpp"
#include "engine/timer.hpp"
#include "engine_fixture.hpp"

using engine_test::Engine;

namespace {

std::map<int, int> g_calls;
// Index of the element AddOne created, -1 while there is none; the test that uses it sets it back
// first.
int g_added = -1;

// A straight level road of n chunks along +z, 10 long each.
void Road(int n)
{
    alloc_road_for_tests(n);
    for (int i = 0; i < n; ++i) {
        c_chunk& c = g_road.chunk(i);
        // Chunk i starts at z = 10 i, so z / 10 cut to an integer is the chunk of a position,
        // which the physics test relies on.
        c.m_point = {0.0f, 0.0f, 10.0f * static_cast<float>(i)};
        c.m_lateral = {1.0f, 0.0f, 0.0f};
        c.m_direction = {0.0f, 0.0f, 1.0f};
        c.m_up = {0.0f, 1.0f, 0.0f};
    }
}

class ObjectLoop : public Engine {
protected:
    int objects() const override { return 12; }
    void SetUp() override
    {
        Engine::SetUp();
        g_calls.clear();
        g_timer.m_frame_time = 0.0f;
        // The physics test expects its first step to equal that frame's time, which holds only
        // while no earlier frame is in the average.
        reset_physics_average_for_tests();
        FPSMULT = 1.0f;
        g_alpha_objects.count = 0;
    }
    void TearDown() override
    {
        g_timer.m_frame_time = 0.0f;
        g_alpha_objects.count = 0;
        Engine::TearDown();
    }
    int At(int chunk, main_object_handler h, int always = 0, int active = 1)
    {
        const int i = Cube();
        main_objects[i].m_chunk = chunk;
        main_objects[i].m_handler = h;
        main_objects[i].m_always_handle = always;
        main_objects[i].m_active = active;
        return i;
    }
};

int Count(int i)
{
    ++g_calls[i];
    return 1;
}
int FreeSelf(int i)
{
    // Counted before the element is freed, so the call shows even though the element is gone when
    // the loop goes on.
    ++g_calls[i];
    free_main_object(i);
    return 1;
}
int AddOne(int i)
{
    ++g_calls[i];
    // The handler runs again in the second frame; the guard keeps that from adding another
    // element.
    if (g_added < 0)
        g_added = add_main_object_mesh(0, 0, 0, 0, 0, 0, 0, -1, Count, 0, 0);
    // Chunk 0 is inside the window of the test, so the window cannot be what keeps the new element
    // from running in its first frame.
    main_objects[g_added].m_chunk = 0;
    return 1;
}

TEST_F(ObjectLoop, HandlersRunOncePerFrameInTheWindowOrAlways)
{
    Road(20);
    // The window around chunk 1 with 3 each side: chunks 18-19 and 0-4.
    const int always_in = At(2, Count, 1);
    const int first_range = At(19, Count);
    const int second_range = At(3, Count);
    const int inactive = At(2, Count, 0, 0);
    const int outside = At(10, Count);
    const int always_out = At(10, Count, 1);
    const int frees = At(0, FreeSelf);
    g_added = -1;
    const int adds = At(1, AddOne);
    rceng_handle_objects(1, 3);
    EXPECT_EQ(g_calls[always_in], 1);
    EXPECT_EQ(g_calls[first_range], 1);
    EXPECT_EQ(g_calls[second_range], 1);
    EXPECT_EQ(g_calls[inactive], 0);
    EXPECT_EQ(g_calls[outside], 0);
    EXPECT_EQ(g_calls[always_out], 1);
    EXPECT_EQ(g_calls[frees], 1);
    EXPECT_FALSE(main_objects.get_used(frees));
    EXPECT_EQ(g_calls[adds], 1);
    // The new element sits behind its creator in the table, so a loop that followed the table's
    // growth would reach it in the same frame.
    ASSERT_GT(g_added, adds);
    EXPECT_EQ(g_calls[g_added], 0) << "added during the loop: waits a frame";
    rceng_handle_objects(1, 3);
    EXPECT_EQ(g_calls[g_added], 1);
}

TEST_F(ObjectLoop, ABodyIsCopiedBackIntoItsElement)
{
    Road(20);
    alloc_driver_map(40);
    for (int i = 0; i < 20; ++i) {
        g_road.chunk(i).m_left_count = 1;
        // Waypoint 2 i belongs to chunk i, so a mix-up of waypoint and chunk numbers shows: z = 25
        // is chunk 2 but waypoint 4.
        g_road.chunk(i).m_left_waypoints[0] = 2 * i;
        g_driver_map[2 * i].m_position = {-2.0f, 0.0f, 10.0f * static_cast<float>(i)};
    }
    const int o = Cube({-2, 50, 25});
    c_obj_main& e = main_objects[o];
    e.m_chunk = e.m_prev_chunk = 2;
    e.m_flags = 1; // an obstacle on the driver map
    init_main_object_physics(o, 0, 0, 0, 0, 0, 0, 1.0f, 0.5f, 0.6f, 0, nullptr, 0, 1);
    rceng_register_physics_object(o);
    rceng_add_object_to_waypoint(o, 0);
    ASSERT_EQ(e.m_waypoint, 4);
    e.m_physics->ApplyImpulse(d3d_get_object(e.m_object3d).position, {0, 0, 200});

    g_timer.m_frame_time = 0.05f;
    const float before = g_PhysicalWorld.GetSimulationTime();
    update_physics_objects();
    EXPECT_FLOAT_EQ(g_PhysicalWorld.GetSimulationTime() - before, 0.05f) << "the first step is that frame's time";
    g_timer.m_frame_time = 0.02f;
    update_physics_objects();
    // The second step is the mean of the two frame times, (0.05 + 0.02) / 2 = 0.035, not the 0.02
    // of its own frame.
    EXPECT_NEAR(g_PhysicalWorld.GetSimulationTime() - before, 0.05f + 0.035f, 1e-6f) << "then the average";
    for (int f = 0; f < 20; ++f)
        update_physics_objects();

    const c_3dobject& t = d3d_get_object(e.m_object3d);
    const D3DVECTOR p = e.m_physics->GetPosition();
    EXPECT_FLOAT_EQ(t.position.y, p.y);
    EXPECT_LT(t.position.y, 50.0f) << "it falls";
    EXPECT_GT(t.position.z, 30.0f) << "and flies on along +z";
    D3DVECTOR v;
    // The element keeps its velocity in the body's own axes, so the world velocity is rotated by
    // the body's matrix before comparing.
    rotate_into_axes(&v, e.m_physics->GetMatrix(), e.m_physics->GetVelocity());
    EXPECT_FLOAT_EQ(e.m_velocity.y, v.y);
    EXPECT_FLOAT_EQ(e.m_velocity.z, v.z);
    EXPECT_EQ(e.m_chunk, static_cast<int>(t.position.z / 10.0f));
    // The obstacle left waypoint 4 for the waypoint of its new chunk.
    EXPECT_EQ(g_driver_map[4].m_obstacle_count, 0);
    EXPECT_EQ(e.m_waypoint, 2 * e.m_chunk);
    EXPECT_EQ(g_driver_map[e.m_waypoint].get_obstacle(0), o);
}

TEST_F(ObjectLoop, LightDriftsToTheRoadAndNeverWraps)
{
    Road(4); // no triangles: the target is white
    const int o = Cube({0, 0, 5});
    c_obj_main& e = main_objects[o];
    e.m_chunk = 0;
    e.m_light_color = 0x80000000u; // black, alpha 0x80
    g_timer.m_frame_time = 0.05f;
    e.update_light();
    // 5 % of 255 is 12.75, cut to 12 = 0x0C in each colour channel.
    EXPECT_EQ(e.m_light_color, 0x800C0C0Cu) << "5 % of the way to white, alpha kept";
    // Fast enough that the blend factor passes 1: exactly the target.
    e.m_velocity.z = 200.0f;
    g_timer.m_frame_time = 2.0f; // a 2 s frame reads as the 0.1 step
    e.update_light();
    // A factor above 1 would carry a channel past 255 and wrap it round to dark; it stops at white
    // instead.
    EXPECT_EQ(e.m_light_color, 0x80FFFFFFu);
    EXPECT_EQ(d3d_get_mesh(m_cube).lvertices[0].color, 0x80FFFFFFu);
    // Parts of a chain that are lit by the road take the shown colour; a part is not a
    // root and keeps its own.
    const int part = Cube();
    e.m_next_part = part;
    main_objects[part].m_flags = 2;
    main_objects[part].m_owner = o;
    // Red becomes 255 - 300, which stops at 0 instead of wrapping, while green and blue stay 255:
    // hence 00FFFF under the kept alpha 0x80.
    rceng_set_ambient_light(-300, 0, 0);
    e.update_light();
    EXPECT_EQ(main_objects[part].m_light_color, 0x8000FFFFu);
    main_objects[part].update_light();
    EXPECT_EQ(main_objects[part].m_light_color, 0x8000FFFFu);
    // The ambient light is global and the fixture does not reset it, so it is put back here for
    // later tests.
    rceng_set_ambient_light(0, 0, 0);
}

TEST_F(ObjectLoop, The201stAlphaObjectReplacesThe200th)
{
    for (int k = 0; k < 200; ++k)
        add_alpha_object(k);
    // The 200th object is in slot 199 but the count stays at 199, so the next one lands in that
    // same slot and slot 198 is left alone.
    EXPECT_EQ(g_alpha_objects.count, 199);
    add_alpha_object(777);
    EXPECT_EQ(g_alpha_objects.count, 199);
    EXPECT_EQ(g_alpha_objects.objects[199], 777);
    EXPECT_EQ(g_alpha_objects.objects[198], 198);
    EXPECT_TRUE(Logged("obj_main;("));
}

} // namespace
