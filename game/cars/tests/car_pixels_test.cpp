// The sample car on the generated stage drawn by the 3D device's GL backend into the 2D
// layer's offscreen test screen (Mesa's llvmpipe): its body and wheels where its wheels
// project, its light glows only with alpha blending and the display-mode flag, and its size
// after resting.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "car_stage_fixture.hpp"
#include "dx3d/device.hpp"
#include "dx3d/texture.hpp"
#include "engine/object_loop.hpp"
#include "engine/timer.hpp"
#include "frame_pixels.hpp"
#include "game/cars/car_damage.hpp"
#include "game/race/game_display.hpp"
#include "game/race/game_state.hpp"
#include "game/race/player_info.hpp"
#include "game/race/race_load.hpp"
#include "plat/clock.hpp"
#include "vezaroz/gfx.hpp"

namespace {

constexpr int kWidth = 640;
// The car kit's solid colours: the body's and the wheels' (the rear glows' red is brighter),
// and the damage parts' dark grey.
constexpr std::uint32_t kBody = 0xC02020, kWheel = 0x303030, kPart = 0x202020;
constexpr int kHeight = 480;

class CarPixels : public gametest::CarStage {
protected:
    bool StartDevice() override
    {
        EXPECT_EQ(xvga_start_test_screen(), 1);
        g_PaletteMode = false;
        g_HiColourMode = true;
        set_color_key_rgb(0x7F00FF);
        d3d_set_screen(d3d_screen_info{}); // the 2D layer's screen
        init_d3dlib(1, 10, 10, 4096);
        d3d_init_textures(100);
        d3d_set_texture_source(1);
        set_race_projection();
        return true;
    }
    void TearDown() override
    {
        CarStage::TearDown();
        exit_d3dlib();
        exit_xvga_lib();
        xvga_reset_for_tests();
        d3d_set_screen(d3d_screen_info{});
    }

    // The car on the straight's chunk 110, on its wheels, its sub-objects set for a frame.
    int Car()
    {
        const int index = init_car_object(Record(CK_PLAYER, 110));
        init_car_subobjects(g_VehicleDataList.GetVehicle(0).m_CarType, index);
        Settle(index);
        d3d_get_object(main_objects[index].m_object3d).position = main_objects[index].m_physics->GetPosition();
        update_car_wheels(index);
        return index;
    }
    // A point at `distance` from the car along its axes (x right, y up, z forward).
    static D3DVECTOR Beside(int index, float x, float y, float z)
    {
        const D3DMATRIX& m = d3d_get_object(main_objects[index].m_object3d).world;
        return {m._41 + x * m._11 + y * m._21 + z * m._31, m._42 + x * m._12 + y * m._22 + z * m._32,
                m._43 + x * m._13 + y * m._23 + z * m._33};
    }
    // One frame of the objects of the chunks around the car's, seen from eye.
    void Draw(int index, const D3DVECTOR& eye, const D3DVECTOR& at)
    {
        d3d_look_at_matrix(m_View, eye, at, {0, 1, 0}, 0.0f);
        d3d_device.set_view_transform(m_View);
        d3d_clear_viewport(plat::D3DCLEAR_TARGET | plat::D3DCLEAR_ZBUFFER);
        d3d_device.begin_scene();
        d3d_device.set_zbuffer_enable(1);
        draw_main_objects(rceng_wrap_chunk(main_objects[index].m_chunk - 2), 5);
        d3d_device.end_scene();
        gametest::ReadBackScreen(kWidth, kHeight, m_Pixels);
    }
    // Where a world point lands on the screen.
    void Project(const D3DVECTOR& p, int& x, int& y) const
    {
        gametest::ProjectToScreen(m_View, p, kWidth, kHeight, x, y);
    }
    std::uint32_t Pixel(int x, int y) const { return m_Pixels.at(static_cast<std::size_t>(y * kWidth + x)); }
    // The pixel where a world point lands.
    std::uint32_t PixelAt(const D3DVECTOR& p) const
    {
        int x = 0, y = 0;
        Project(p, x, y);
        return x >= 0 && x < kWidth && y >= 0 && y < kHeight ? Pixel(x, y) : 0;
    }
    // The pixels whose red is brighter than the body's: the rear glows, alone or blended
    // over the body.
    int GlowPixels() const
    {
        int n = 0;
        for (std::uint32_t p : m_Pixels)
            n += (p >> 16) >= 0xF0 ? 1 : 0;
        return n;
    }
    // The width of the columns holding any pixel but the cleared background.
    int DrawnWidth() const
    {
        int left = kWidth, right = -1;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (Pixel(x, y) != 0) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        return right - left + 1;
    }
    // The pixels of the parts' grey within `radius` of where a world point lands.
    int PartPixels(const D3DVECTOR& p, int radius) const
    {
        int x = 0, y = 0, n = 0;
        Project(p, x, y);
        for (int yy = std::max(0, y - radius); yy <= std::min(kHeight - 1, y + radius); ++yy)
            for (int xx = std::max(0, x - radius); xx <= std::min(kWidth - 1, x + radius); ++xx)
                n += Near(Pixel(xx, yy), kPart) && Pixel(xx, yy) != 0 ? 1 : 0;
        return n;
    }
    static bool Near(std::uint32_t p, std::uint32_t colour)
    {
        for (int shift : {16, 8, 0})
            if (std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((colour >> shift) & 0xFF)) > 24)
                return false;
        return true;
    }

    D3DMATRIX m_View;
    std::vector<std::uint32_t> m_Pixels;
};

TEST_F(CarPixels, FromTheSideTheBodyAndTheWheelsShowAtTheWheelCentres)
{
    const int index = Car();
    D3DVECTOR centres[4], below[4];
    const float radius = get_vehicle_dynamics(0).wheel_radius;
    for (int w = 0; w < 4; ++w) {
        const D3DMATRIX& m = d3d_get_object(main_objects[index].get_sub_object(w)).world;
        centres[w] = Beside(index, m._41, m._42, m._43);
        below[w] = Beside(index, m._41, m._42 - 0.6f * radius, m._43);
    }
    // From the car's right, a little above its middle.
    Draw(index, Beside(index, 80.0f, 4.0f, 0.0f), Beside(index, 0.0f, 2.0f, 0.0f));
    for (int w = 0; w < 4; ++w) {
        const std::uint32_t p = PixelAt(centres[w]);
        EXPECT_TRUE(Near(p, kBody) || Near(p, kWheel)) << "wheel centre " << w << ": " << std::hex << p;
    }
    // Below the body the near wheels (the right ones) show their own colour.
    for (int w : {1, 3})
        EXPECT_TRUE(Near(PixelAt(below[w]), kWheel)) << "wheel " << w << ": " << std::hex << PixelAt(below[w]);
    EXPECT_TRUE(Near(PixelAt(Beside(index, 0.0f, 4.0f, 0.0f)), kBody));
    EXPECT_EQ(PixelAt(Beside(index, 0.0f, 30.0f, 0.0f)), 0u) << "nothing above the car";
}

TEST_F(CarPixels, TheRearGlowsShowOnlyWithAlphaBlendingAndTheDisplayFlag)
{
    struct Case {
        int alpha;
        bool display;
        bool drawn;
    };
    const Case cases[] = {{1, true, true}, {0, true, false}, {1, false, false}, {0, false, false}};
    for (const Case& c : cases) {
        g_GfxOptions.alpha_blending = c.alpha;
        g_HiColourMode = c.display;
        const int index = Car();
        // From behind: the rear glows face the camera. Their size and their queue for the
        // alpha pass as the car's frame sets them.
        const D3DVECTOR eye = Beside(index, 0.0f, 6.0f, -90.0f), at = Beside(index, 0.0f, 3.0f, 0.0f);
        update_car_light_glow(index, 1);
        Draw(index, eye, at);
        if (c.drawn)
            EXPECT_GT(GlowPixels(), 100) << "alpha " << c.alpha << " display " << c.display;
        else
            EXPECT_EQ(GlowPixels(), 0) << "alpha " << c.alpha << " display " << c.display;
        free_main_object(index);
    }
    g_GfxOptions.alpha_blending = 0;
    g_HiColourMode = true;
}

// The object loop copies a moving body's matrix into the 3D object and leaves a resting
// one's alone; the scale refresh scales either once.
TEST_F(CarPixels, AScaleTwoCarRestingAHundredFramesKeepsItsSize)
{
    const int index = Car();
    const D3DVECTOR eye = Beside(index, 150.0f, 4.0f, 0.0f), at = Beside(index, 0.0f, 2.0f, 0.0f);
    Draw(index, eye, at);
    const int plain = DrawnWidth();
    d3d_get_object(main_objects[index].m_object3d).scale = {2, 2, 2};
    g_timer.m_frame_time = 0.02f;
    const auto frame = [&] {
        update_physics_objects();
        respawn_cars();
        update_car_wheels(index);
    };
    frame();
    Draw(index, eye, at);
    const int first = DrawnWidth();
    EXPECT_NEAR(first, 2 * plain, plain / 5) << "twice the size";
    for (int i = 1; i < 100; ++i)
        frame();
    EXPECT_FALSE(main_objects[index].m_physics->IsActive()) << "the car came to rest";
    Draw(index, eye, at);
    EXPECT_NEAR(DrawnWidth(), first, 3);
    g_timer.m_frame_time = 0.0f;
}

// A damaged car as a person sees it from its right: at the start its bonnet (the parts'
// dark grey) sits on the red body; hits dent the body's front and, 4 s later, break the
// parts off, and the body shows its more dented frame: where the body's front edge was, the
// background shows.
TEST_F(CarPixels, HitsDentTheBodyAndBreakItsPartsOff)
{
    plat::ManualClock clock(100000);
    plat::set_clock(&clock);
    const int state = g_GameState;
    g_GameState = GS_RACING;
    LoadDamageParts();
    car_damage_manager().ReadSettings();
    const int index = Car();
    player_info.object = index;
    const auto parts = [&] {
        for (int p = main_objects[index].m_next_part; p != -1; p = main_objects[p].m_next_part)
            car_object_handler(p);
    };
    const auto hit = [&](int points) {
        clock.advance_ms(100);
        car_damage_manager().SetDamagePoints(index, points);
        car_damage_manager().HandleCollision(index, -1, DCK_PLAYER, 0.0f, {}, false);
    };
    const D3DVECTOR eye = Beside(index, 80.0f, 6.0f, 0.0f), at = Beside(index, 0.0f, 4.0f, 0.0f);
    const D3DVECTOR front = Beside(index, 0.0f, 7.5f, 18.0f); // below frame 5's top, above frame 6's
    const D3DVECTOR middle = Beside(index, 0.0f, 3.0f, 0.0f);
    parts();
    Draw(index, eye, at);
    EXPECT_TRUE(Near(PixelAt(front), kBody)) << std::hex << PixelAt(front);
    // The bonnet: the parts' grey around the middle of its top.
    const float carY = d3d_get_object(main_objects[index].m_object3d).world._42;
    int part = main_objects[index].m_next_part;
    while (part != -1 && d3d_get_object(main_objects[part].m_object3d).world._42 < carY + 5.0f)
        part = main_objects[part].m_next_part;
    ASSERT_NE(part, -1);
    const D3DMATRIX& b = d3d_get_object(main_objects[part].m_object3d).world;
    const D3DVECTOR top = {b._41 + 0.6f * b._21 + 4.0f * b._31, b._42 + 0.6f * b._22 + 4.0f * b._32,
                           b._43 + 0.6f * b._23 + 4.0f * b._33};
    EXPECT_GT(PartPixels(top, 6), 20);
    hit(20);
    hit(20);
    clock.advance_ms(4000);
    hit(100);
    ASSERT_EQ(d3d_get_object(main_objects[index].m_object3d).frame, 6);
    // The parts that fell lie elsewhere; the car keeps only its armour plate (not shown).
    parts();
    Draw(index, eye, at);
    EXPECT_FALSE(Near(PixelAt(front), kBody)) << std::hex << PixelAt(front);
    EXPECT_TRUE(Near(PixelAt(middle), kBody)) << std::hex << PixelAt(middle);
    g_GameState = state;
    plat::set_clock(nullptr);
}

} // namespace
