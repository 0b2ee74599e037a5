// The engine's drawing through the GL device (llvmpipe, offscreen) into the back screen:
// the generated stage seen from 30 above chunk 10, objects against the road, and the
// alpha-blended objects drawn over every opaque one.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>

#include "dx3d/material.hpp"
#include "dx3d_core/d3dmath.hpp"
#include "engine/models.hpp"
#include "engine/obj_main.hpp"
#include "engine/object_loop.hpp"
#include "engine/rceng.hpp"
#include "engine/road_records.hpp"
#include "engine_fixture.hpp"
#include "physics/world.hpp"
#include "stage.hpp"

using namespace plat;

namespace {

constexpr int kChunk = 10, kCount = 20;
constexpr std::uint32_t kBackground = 0x0000FFu;
constexpr std::uint32_t kRoad = 0x808080u; // the grey road texture on a white lane
constexpr std::uint32_t kLand = 0x30A030u;

using testsupport::near_colour;

// Half of each colour, as SRCALPHA / INVSRCALPHA mixes them at alpha 0x80.
std::uint32_t half_and_half(std::uint32_t a, std::uint32_t b)
{
    std::uint32_t out = 0;
    for (int shift : {0, 8, 16})
        out |= ((((a >> shift) & 0xFF) + ((b >> shift) & 0xFF)) / 2) << shift;
    return out;
}

D3DVECTOR along(const D3DVECTOR& from, const D3DVECTOR& to, float d)
{
    const float dx = to.x - from.x, dy = to.y - from.y, dz = to.z - from.z;
    const float k = d / std::sqrt(dx * dx + dy * dy + dz * dz);
    return {from.x + dx * k, from.y + dy * k, from.z + dz * k};
}

float distance(const D3DVECTOR& a, const D3DVECTOR& b)
{
    const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

using dx3d_test::screen_pixel;
using dx3d_test::ScreenPixels;

class RoadPixels : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto game = testsupport::product_dir() / "Game";
        ASSERT_TRUE(xvga_init_fileio(nullptr, (game / "STAGE.IMG").string().c_str()));
        PhysicalWorld::ResetUniqueCollisionIDs();
        g_alpha_objects.count = 0;
        int t[4];
        for (int k = 0; k < 4; ++k)
            t[k] = get_texture_by_name(("E00_RD" + std::to_string(k + 1) + ".TGA").c_str(), 1, 1, -1);
        rceng_init_engine(8, t[0], t[1], t[2], t[3]);
        rceng_set_textured_objects(1);
        rceng_load_etappe((game / "E00").string().c_str());
        ASSERT_EQ(g_road.chunk_count(), 128);
        m_cube = d3d_load_mesh(MESH_TYPE_LVERTEX, "cube.d3d");

        d3d_device.set_texture_blend(D3DTBLEND_MODULATE);
        c_material* bg = d3d_background_material();
        bg->SetDiffuse(0.0f, 0.0f, 1.0f);
        d3d_get_viewport(d3d_current_viewport)->set_background(bg->handle);
        // 30 above the middle of the left inner lane at chunk 10, looking at that lane's
        // road two chunks on (clear of the lane marks): its road lies at the screen's centre.
        const c_chunk& here = g_road.chunk(kChunk);
        const c_chunk& ahead = g_road.chunk(kChunk + 2);
        const D3DVECTOR left{here.m_lateral.x * -20.0f, 0.0f, here.m_lateral.z * -20.0f};
        m_eye = {here.m_point.x + left.x, here.m_point.y + 30.0f, here.m_point.z + left.z};
        m_target = {ahead.m_point.x + left.x, ahead.m_point.y, ahead.m_point.z + left.z};
        D3DMATRIX view, projection;
        d3d_look_at_matrix(view, m_eye, m_target, {0, 1, 0}, 0.0f);
        d3d_device.set_view_transform(view);
        d3d_projection_matrix(projection, 0.5f / 0.375f, 12500.0f, 0.375f * std::numbers::pi_v<float>);
        d3d_device.set_projection_transform(projection);
    }
    void TearDown() override
    {
        rceng_exit_engine();
        engine_test::forget_physics_world();
        g_alpha_objects.count = 0;
    }
    void Draw()
    {
        d3d_clear_viewport(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
        ASSERT_EQ(d3d_device.begin_scene(), D3D_OK);
        // The road's vertices carry alpha 0: it is drawn without blending, which the
        // opaque background drawn before it leaves off in a race frame.
        d3d_device.set_alpha_blending(0);
        g_road.draw(kChunk, kCount);
        draw_main_objects(kChunk, kCount);
        ASSERT_EQ(d3d_device.end_scene(), D3D_OK);
    }
    // A main object of the mesh centred d along the line of sight (on the screen's centre),
    // of one colour.
    int OnTheLine(int mesh, float d, std::uint32_t colour)
    {
        const D3DVECTOR p = along(m_eye, m_target, d);
        const int i = add_main_object_mesh(p.x, p.y, p.z, 0, 0, 0, mesh, -1, nullptr, 0, 0);
        main_objects[i].m_chunk = kChunk + 1;
        main_objects[i].set_vertex_color(colour);
        return i;
    }
    float RoadDistance() const { return distance(m_eye, m_target); }

    dx3d_test::Stage m_stage{true};
    int m_cube = -1;
    D3DVECTOR m_eye{}, m_target{};
};

TEST_F(RoadPixels, TheRoadUnderTheCameraLandBesideItTheBackgroundAbove)
{
    Draw();
    EXPECT_TRUE(near_colour(screen_pixel(320, 470), kRoad)) << std::hex << screen_pixel(320, 470);
    EXPECT_TRUE(near_colour(screen_pixel(320, 240), kRoad)) << std::hex << screen_pixel(320, 240);
    EXPECT_TRUE(near_colour(screen_pixel(320, 5), kBackground)) << std::hex << screen_pixel(320, 5);
    EXPECT_TRUE(near_colour(screen_pixel(5, 5), kBackground)) << std::hex << screen_pixel(5, 5);
    // Land along both edges of the picture a little below the horizon: beyond the left
    // barrier, 90 from the camera, a wide band; beyond the right one, 130 from it, a thin
    // band over the barrier, a row or more in each column.
    const ScreenPixels screen;
    for (int x0 : {0, 600}) {
        int land = 0;
        for (int x = x0; x < x0 + 40; ++x)
            for (int y = 180; y < 320; ++y)
                land += near_colour(screen(x, y), kLand);
        EXPECT_GT(land, 40) << "x " << x0;
    }
}

TEST_F(RoadPixels, AnObjectBeforeTheRoadCoversItAndOneUnderTheRoadIsHidden)
{
    struct Case {
        const char* what;
        float before_road; // how far before the road the line of sight meets it
        std::uint32_t want;
    };
    const std::uint32_t orange = 0xF08020u;
    const Case cases[] = {
        {"in front of the road", 40.0f, orange},
        {"under the road", -12.0f, kRoad},
    };
    for (const Case& c : cases) {
        const int i = OnTheLine(m_cube, RoadDistance() - c.before_road, 0xFF000000u | orange);
        Draw();
        EXPECT_TRUE(near_colour(screen_pixel(320, 240), c.want))
            << c.what << ": " << std::hex << screen_pixel(320, 240);
        free_main_object(i);
    }
}

TEST_F(RoadPixels, AlphaObjectsBlendOverEveryOpaqueObject)
{
    const std::uint32_t red = 0xFF0000u, blue = 0x2040F0u;
    // The half-transparent quad comes first in the table, the opaque cube behind it
    // later: the quad still blends over the cube.
    const int quad = OnTheLine(d3d_load_mesh(MESH_TYPE_LVERTEX, "quad.d3d"), RoadDistance() - 90.0f, 0xFF000000u | red);
    d3d_get_object(main_objects[quad].m_object3d).alpha = 1;
    main_objects[quad].set_light_color(0x80FFFFFFu);
    const int cube = OnTheLine(m_cube, RoadDistance() - 40.0f, 0xFF000000u | blue);
    Draw();
    const std::uint32_t got = screen_pixel(320, 240);
    EXPECT_TRUE(near_colour(got, half_and_half(red, blue), 16)) << std::hex << got;
    EXPECT_FALSE(near_colour(got, red, 40)) << "blended, not drawn over";

    // Over the road alone, in the next frame.
    free_main_object(cube);
    Draw();
    EXPECT_TRUE(near_colour(screen_pixel(320, 240), half_and_half(red, kRoad), 16))
        << std::hex << screen_pixel(320, 240);
}

} // namespace

namespace {

TEST_F(RoadPixels, OnlyTheZWritingAlphaModeHidesAlphaObjectsBehindIt)
{
    struct Case {
        int near_mode;
        bool far_hidden;
    };
    const std::uint32_t red = 0xFF0000u, green = 0x00FF00u;
    const int near_mesh = d3d_load_mesh(MESH_TYPE_LVERTEX, "quad.d3d");
    const int far_mesh = d3d_load_mesh(MESH_TYPE_LVERTEX, "quad.d3d");
    // The near quad first in the alpha list, another one behind it later.
    const int near_quad = OnTheLine(near_mesh, RoadDistance() - 90.0f, 0xFF000000u | red);
    const int far_quad = OnTheLine(far_mesh, RoadDistance() - 60.0f, 0xFF000000u | green);
    main_objects[near_quad].set_light_color(0x80FFFFFFu);
    main_objects[far_quad].set_light_color(0x80FFFFFFu);
    d3d_get_object(main_objects[far_quad].m_object3d).alpha = 1;
    const std::uint32_t near_over_road = half_and_half(red, kRoad);
    for (const Case c : {Case{3, true}, Case{1, false}}) {
        d3d_get_object(main_objects[near_quad].m_object3d).alpha = c.near_mode;
        Draw();
        const std::uint32_t want = c.far_hidden ? near_over_road : half_and_half(green, near_over_road);
        EXPECT_TRUE(near_colour(screen_pixel(320, 240), want, 16))
            << "near mode " << c.near_mode << ": " << std::hex << screen_pixel(320, 240);
    }
}

} // namespace
