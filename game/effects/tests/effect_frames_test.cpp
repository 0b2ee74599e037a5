// The shadows and the skid marks in frames drawn with OpenGL (Mesa's llvmpipe, offscreen)
// on the generated stage: the road under the player's car shows at half its brightness on
// both sides of a chunk border, and a skid leaves dark bands where the wheels passed.
#include <gtest/gtest.h>

#include <vector>

#include "effects_fixture.hpp"
#include "engine/obj_main.hpp"
#include "engine/rceng.hpp"
#include "engine/road_records.hpp"
#include "game/effects/light_fade.hpp"
#include "game/effects/shadows.hpp"
#include "game/effects/skidmarks.hpp"
#include "game/race/race_timers.hpp"
#include "physics/vehicle.hpp"
#include "plat/clock.hpp"

namespace {

using gametest::EffectsFrame;

class EffectFrames : public EffectsFrame {
protected:
    void TearDown() override
    {
        rceng_set_draw_callback(nullptr);
        EffectsFrame::TearDown();
    }
    // The road's point under a point of the car's axes.
    D3DVECTOR Road(int car, float x, float z) const
    {
        D3DVECTOR p = Beside(car, x, 0.0f, z);
        int chunk = main_objects[car].m_chunk, index = -1, kind = -1, tri = -1;
        find_plane_near_chunk(&chunk, 2, p.x, p.y, p.z, &index, &kind, &tri);
        p.y = g_road.chunk(chunk).get_plane_height(p.x, p.y, p.z, kind, tri);
        return p;
    }
    // The mean brightness (r + g + b) of a 3 x 3 window around where a point projects.
    int Brightness(const D3DVECTOR& p) const
    {
        int x = 0, y = 0;
        Project(p, x, y);
        int sum = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const std::uint32_t c = Pixel(x + dx, y + dy);
                sum += static_cast<int>(((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF));
            }
        return sum / 9;
    }
    static void Move(int car, float t)
    {
        c_3dobject& o = d3d_get_object(main_objects[car].m_object3d);
        const c_chunk& c = g_road.chunk(main_objects[car].m_chunk);
        o.world._41 += t * c.m_direction.x;
        o.world._42 += t * c.m_direction.y;
        o.world._43 += t * c.m_direction.z;
        // The object's own place too, from which its drawing rebuilds the matrix.
        o.position.x = o.world._41;
        o.position.y = o.world._42;
        o.position.z = o.world._43;
        main_objects[car].m_chunk = g_road.find_chunk(main_objects[car].m_chunk, o.world._41, 0, o.world._43);
    }
};

TEST_F(EffectFrames, TheRoadUnderTheCarShowsAtHalfBrightnessOnBothSidesOfAChunkBorder)
{
    const int car = Car();
    main_objects[car].m_shadow = d3d_add_object_anim(LoadAnimation("ANIMGEN.INI", "S_SHADOW"), 0);
    // The car's middle on the next chunk's entry line.
    const c_chunk& here = g_road.chunk(main_objects[car].m_chunk);
    const c_chunk& next = g_road.chunk(main_objects[car].m_chunk + 1);
    const D3DMATRIX& w = d3d_get_object(main_objects[car].m_object3d).world;
    Move(car, (next.m_point.x - w._41) * here.m_direction.x + (next.m_point.z - w._43) * here.m_direction.z);
    // Low behind the car, looking under its body between the wheels.
    Camera(Beside(car, 0.0f, -1.5f, -45.0f), Beside(car, 0.0f, -3.3f, 0.0f));
    // Points under the body, before and after the border.
    const std::vector<D3DVECTOR> under = {Road(car, -3.0f, -5.0f), Road(car, 3.0f, -5.0f), Road(car, -3.0f, 5.0f),
                                          Road(car, 3.0f, 5.0f)};
    Frame();
    SaveBmp("no_shadow.bmp");
    std::vector<int> plain;
    for (const D3DVECTOR& p : under)
        plain.push_back(Brightness(p));
    const std::vector<std::uint32_t> before = m_Pixels;

    init_shadow_handler();
    Frame();
    SaveBmp("shadow.bmp");
    for (std::size_t i = 0; i < under.size(); ++i) {
        const int b = Brightness(under[i]);
        ASSERT_GT(plain[i], 60) << "the road shows under the car at " << i;
        EXPECT_GE(b * 100, plain[i] * 40) << i << ": " << b << " of " << plain[i];
        EXPECT_LE(b * 100, plain[i] * 62) << i << ": " << b << " of " << plain[i];
    }
    // The road well beside the car keeps its brightness.
    EXPECT_EQ(Brightness(Road(car, -30.0f, 0.0f)), [&] {
        std::swap(m_Pixels, const_cast<std::vector<std::uint32_t>&>(before));
        const int b = Brightness(Road(car, -30.0f, 0.0f));
        std::swap(m_Pixels, const_cast<std::vector<std::uint32_t>&>(before));
        return b;
    }());
}

TEST_F(EffectFrames, ASkidLeavesDarkBandsWhereTheWheelsPassed)
{
    g_GfxOptions.skidmarks = 1;
    g_GfxOptions.fade_skmarks = 1;
    const int car = Car();
    init_skidmarks();
    auto* v = dynamic_cast<VehicleObject*>(main_objects[car].m_physics);
    for (std::uint8_t& f : v->wheel_skid_flags)
        f = 1;
    main_objects[car].m_velocity = {0.0f, 0.0f, 20.0f};
    // 20 frames of a skid moving 2 units a frame.
    for (int frame = 0; frame < 20; ++frame) {
        handle_skidmarks(car, 10);
        Move(car, 2.0f);
    }
    Camera(Beside(car, 0.0f, 60.0f, -90.0f), Beside(car, 0.0f, 0.0f, -30.0f));
    g_GfxOptions.skidmarks = 0;
    Frame();
    const std::vector<std::uint32_t> plain = m_Pixels;
    g_GfxOptions.skidmarks = 1;
    Frame();
    SaveBmp("skidmarks.bmp");
    // Along the rear wheels' tracks the road is darker; between them it is untouched.
    const auto red = [&](const std::vector<std::uint32_t>& pixels, const D3DVECTOR& p) {
        int x = 0, y = 0;
        Project(p, x, y);
        int sum = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                sum += static_cast<int>((pixels[static_cast<std::size_t>((y + dy) * kWidth + x + dx)] >> 16) & 0xFF);
        return sum;
    };
    for (const float z : {-45.0f, -38.0f, -31.0f, -24.0f}) {
        for (const float x : {-8.0f, 8.0f}) {
            const D3DVECTOR p = Road(car, x, z);
            EXPECT_LT(red(m_Pixels, p) * 100, red(plain, p) * 75) << "the track at " << x << " " << z;
        }
        const D3DVECTOR between = Road(car, 0.0f, z);
        EXPECT_EQ(red(m_Pixels, between), red(plain, between)) << "between the tracks at " << z;
    }
    // The marks only darken.
    int changed = 0;
    for (std::size_t i = 0; i < plain.size(); ++i)
        if (m_Pixels[i] != plain[i]) {
            ++changed;
            EXPECT_LT((m_Pixels[i] >> 16) & 0xFF, (plain[i] >> 16) & 0xFF) << "pixel " << i;
            if (::testing::Test::HasFailure())
                break;
        }
    EXPECT_GT(changed, 500);
}

// A lit blue cube standing on the road ahead of the car: drawn whole before its light fades,
// mixed half and half with the road behind it when its light is at half strength, and gone
// from the frame, the road showing as without it, once its light is out.
TEST_F(EffectFrames, AFadingLightShowsTheRoadThroughItsObjectUntilItIsGone)
{
    plat::ManualClock clock{1000};
    plat::set_clock(&clock);
    reset_race_timers_for_tests();
    reset_light_fade_for_tests();
    clock_init_timer(3, 1000000, 0);
    clock_start_timer(3);

    const int car = Car();
    const D3DVECTOR base = Road(car, 0.0f, 80.0f);
    const D3DVECTOR centre{base.x, base.y + 6.0f, base.z};
    Camera(Beside(car, 0.0f, 50.0f, -60.0f), centre);
    int cx = 0, cy = 0;
    Project(centre, cx, cy);
    Frame();
    const std::uint32_t road = Pixel(cx, cy);

    // The cube, 12 units a side, both windings of its faces, every vertex blue.
    std::vector<plat::D3DLVERTEX> v;
    for (int i = 0; i < 8; ++i)
        v.push_back({(i & 1) ? 6.0f : -6.0f, (i & 2) ? 6.0f : -6.0f, (i & 4) ? 6.0f : -6.0f, 0, 0xFF0000FFu, 0, 0, 0});
    const std::uint16_t quads[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                       {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
    std::vector<std::uint16_t> idx;
    for (const auto& q : quads)
        for (const std::uint16_t t : {q[0], q[1], q[2], q[0], q[2], q[3], q[0], q[2], q[1], q[0], q[3], q[2]})
            idx.push_back(t);
    const int mesh = d3d_create_mesh(v.data(), static_cast<int>(v.size()), idx.data(), static_cast<int>(idx.size()));
    const int cube = add_main_object_mesh(centre.x, centre.y, centre.z, 0, 0, 0, mesh, -1, nullptr, 0, -1);
    c_obj_main& o = main_objects[cube];
    o.m_chunk = g_road.find_chunk(main_objects[car].m_chunk, centre.x, centre.y, centre.z);
    o.set_light_color(0xFFFFFFFFu);

    const auto channel = [](std::uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xFF); };
    EXPECT_EQ(handle_police_light_fade(cube), 255); // the wait begins
    Frame();
    SaveBmp("light_whole.bmp");
    const std::uint32_t whole = Pixel(cx, cy);
    EXPECT_GT(channel(whole, 0), 200);
    EXPECT_LT(channel(whole, 16), 40);
    EXPECT_GT(channel(road, 16), channel(road, 0) + 60) << "the road is red, not blue";

    // After the wait, one step a frame down to half strength.
    clock.advance_ms(2000);
    int alpha = 255;
    while (alpha > 128) {
        clock.advance_ms(20);
        alpha = handle_police_light_fade(cube);
    }
    EXPECT_EQ(d3d_get_object(o.m_object3d).alpha, 3);
    Frame();
    SaveBmp("light_half.bmp");
    const std::uint32_t half = Pixel(cx, cy);
    for (const int shift : {16, 8, 0}) {
        const int mix = (channel(whole, shift) * alpha + channel(road, shift) * (255 - alpha)) / 255;
        EXPECT_NEAR(channel(half, shift), mix, 12) << "channel " << shift;
    }
    EXPECT_GT(channel(half, 16), channel(whole, 16) + 40) << "the road shows through";

    // Out: the object leaves the race and the frame is the road's again.
    while (alpha > 0) {
        clock.advance_ms(20);
        alpha = handle_police_light_fade(cube);
    }
    EXPECT_EQ(o.m_active, 0);
    Frame();
    SaveBmp("light_out.bmp");
    EXPECT_EQ(Pixel(cx, cy), road);

    free_main_object(cube);
    reset_race_timers_for_tests();
    plat::set_clock(nullptr);
}

} // namespace
