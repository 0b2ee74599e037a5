// The shadows and the skid marks in frames drawn with OpenGL (Mesa's llvmpipe, offscreen)
// on the generated stage: the road under the player's car shows at half its brightness on
// both sides of a chunk border, and a skid leaves dark bands where the wheels passed.
#include <gtest/gtest.h>

#include <vector>

#include "effects_fixture.hpp"
#include "engine/obj_main.hpp"
#include "engine/rceng.hpp"
#include "engine/road_records.hpp"
#include "game/effects/shadows.hpp"
#include "game/effects/skidmarks.hpp"
#include "physics/vehicle.hpp"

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

} // namespace
