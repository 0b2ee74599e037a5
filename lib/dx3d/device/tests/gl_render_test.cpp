// Pictures drawn by the GL backend offscreen and read back into the test surface.
#include <gtest/gtest.h>

#include <cstdlib>

#include "dx3d/device.hpp"
#include "dx3d/material.hpp"
#include "dx3d_core/d3dmath.hpp"
#include "rig.hpp"

using dx3d_test::Rig;
using namespace plat;

namespace {

constexpr int kW = 64, kH = 48;

bool near_colour(std::uint32_t got, std::uint32_t want, int tolerance = 10)
{
    for (int shift : {0, 8, 16}) {
        const int a = static_cast<int>((got >> shift) & 0xFF), b = static_cast<int>((want >> shift) & 0xFF);
        if (std::abs(a - b) > tolerance)
            return false;
    }
    return true;
}

struct GlScene : Rig {
    GlScene() : Rig(true, kW, kH)
    {
        start();
        c_material* bg = d3d_background_material();
        bg->SetDiffuse(0.0f, 0.0f, 1.0f);
        d3d_get_viewport(d3d_current_viewport)->set_background(bg->handle);
        D3DMATRIX identity = d3d_identity_matrix;
        d3d_device.set_world_transform(identity);
        d3d_device.set_view_transform(identity);
        D3DMATRIX proj;
        d3d_projection_matrix(proj, 1.0f, 100.0f, 3.14159265f / 2.0f); // x/z and y/z on screen
        d3d_device.set_projection_transform(proj);
        d3d_clear_viewport(D3DCLEAR_TARGET);
    }
    void draw(const std::vector<D3DLVERTEX>& v)
    {
        ASSERT_EQ(d3d_device.begin_scene(), D3D_OK);
        ASSERT_EQ(d3d_device.draw_primitive(D3DPT_TRIANGLELIST, D3DVT_LVERTEX, v.data(), static_cast<int>(v.size()),
                                            D3DDP_WAIT),
                  D3D_OK);
        ASSERT_EQ(d3d_device.end_scene(), D3D_OK);
    }
};

D3DLVERTEX lv(float x, float y, float z, D3DCOLOR c)
{
    return {x, y, z, 0, c, 0, 0, 0};
}

TEST(Dx3dGl, ViewportClearLeavesTheBackgroundColour)
{
    GlScene s;
    EXPECT_EQ(s.pixel(0, 0), 0x0000FFu);
    EXPECT_EQ(s.pixel(kW - 1, kH - 1), 0x0000FFu);
    c_material* bg = d3d_background_material();
    bg->SetDiffuse(1.0f, 1.0f, 0.0f);
    d3d_clear_viewport(D3DCLEAR_TARGET);
    EXPECT_EQ(s.pixel(kW / 2, kH / 2), 0xFFFF00u);
}

TEST(Dx3dGl, ClockwiseTriangleCoversItsPixelsAndTheOtherWindingIsCulled)
{
    GlScene s;
    // At z = 10 with a 90-degree view, x/z spans -1..1 across the width and y/z spans
    // -0.75..0.75 down the height. Screen corners of this triangle: (16,8), (48,8), (16,40):
    // clockwise on screen.
    const std::vector<D3DLVERTEX> cw = {lv(-5, 5, 10, 0xFFFF0000u), lv(5, 5, 10, 0xFF00FF00u),
                                        lv(-5, -5, 10, 0xFF00FF00u)};
    d3d_device.set_shade_mode(D3DSHADE_FLAT);
    s.draw(cw);
    EXPECT_EQ(s.pixel(20, 12), 0xFF0000u); // flat: the first vertex's colour everywhere
    EXPECT_EQ(s.pixel(40, 10), 0xFF0000u);
    EXPECT_EQ(s.pixel(18, 36), 0xFF0000u);
    EXPECT_EQ(s.pixel(44, 36), 0x0000FFu); // beyond the diagonal
    EXPECT_EQ(s.pixel(10, 20), 0x0000FFu); // left of the triangle
    EXPECT_EQ(s.pixel(30, 5), 0x0000FFu);  // above it

    d3d_clear_viewport(D3DCLEAR_TARGET);
    const std::vector<D3DLVERTEX> ccw = {cw[0], cw[2], cw[1]};
    s.draw(ccw);
    EXPECT_EQ(s.pixel(20, 12), 0x0000FFu);
    // With culling off it is drawn.
    ASSERT_EQ(d3d_device.set_render_state(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE), D3D_OK);
    s.draw(ccw);
    EXPECT_EQ(s.pixel(20, 12), 0xFF0000u);
}

TEST(Dx3dGl, SquareInTheWorldStaysSquareOnTheScreen)
{
    GlScene s;
    // A square of 5 x 5 at z = 10 covers a quarter of the width: 16 x 16 pixels.
    const D3DCOLOR white = 0xFFFFFFFFu;
    s.draw({lv(-2.5f, 2.5f, 10, white), lv(2.5f, 2.5f, 10, white), lv(2.5f, -2.5f, 10, white),
            lv(-2.5f, 2.5f, 10, white), lv(2.5f, -2.5f, 10, white), lv(-2.5f, -2.5f, 10, white)});
    int xs = 0, ys = 0;
    for (int x = 0; x < kW; ++x)
        xs += s.pixel(x, kH / 2) == 0xFFFFFFu;
    for (int y = 0; y < kH; ++y)
        ys += s.pixel(kW / 2, y) == 0xFFFFFFu;
    EXPECT_EQ(xs, 16);
    EXPECT_EQ(ys, 16);
    EXPECT_EQ(s.pixel(24, 16), 0xFFFFFFu);
    EXPECT_EQ(s.pixel(39, 31), 0xFFFFFFu);
    EXPECT_EQ(s.pixel(23, 16), 0x0000FFu);
    EXPECT_EQ(s.pixel(24, 15), 0x0000FFu);
}

TEST(Dx3dGl, NearerTriangleWinsTheDepthTestWhateverTheOrder)
{
    GlScene s;
    d3d_clear_viewport(D3DCLEAR_TARGET);
    const auto tri = [](float z, D3DCOLOR c) {
        const float k = z / 10.0f; // the same screen triangle at any depth
        return std::vector<D3DLVERTEX>{lv(-5 * k, 5 * k, z, c), lv(5 * k, 5 * k, z, c), lv(-5 * k, -5 * k, z, c)};
    };
    s.draw(tri(10, 0xFF00FF00u));
    s.draw(tri(20, 0xFFFF0000u)); // behind: hidden
    EXPECT_EQ(s.pixel(20, 12), 0x00FF00u);
    s.draw(tri(10, 0xFFFFFFFFu)); // equal depth passes (less-or-equal)
    EXPECT_EQ(s.pixel(20, 12), 0xFFFFFFu);
    d3d_device.set_zbuffer_enable(0);
    s.draw(tri(20, 0xFFFF0000u));
    EXPECT_EQ(s.pixel(20, 12), 0xFF0000u);
}

TEST(Dx3dGl, LinearFogTakesFarTrianglesTowardTheFogColour)
{
    GlScene s;
    d3d_device.set_fog_color(0x00FF0000);
    d3d_device.set_fog_mode(D3DFOG_LINEAR);
    d3d_device.set_fog_start(10.0f);
    d3d_device.set_fog_end(30.0f);
    d3d_device.set_fog_enable(1);
    const auto tri = [](float z) {
        const float k = z / 10.0f;
        const D3DCOLOR white = 0xFFFFFFFFu;
        return std::vector<D3DLVERTEX>{lv(-5 * k, 5 * k, z, white), lv(5 * k, 5 * k, z, white),
                                       lv(-5 * k, -5 * k, z, white)};
    };
    s.draw(tri(10));
    EXPECT_TRUE(near_colour(s.pixel(20, 12), 0xFFFFFFu)) << std::hex << s.pixel(20, 12);
    d3d_clear_viewport(D3DCLEAR_TARGET);
    s.draw(tri(20));
    EXPECT_TRUE(near_colour(s.pixel(20, 12), 0xFF8080u)) << std::hex << s.pixel(20, 12);
    d3d_clear_viewport(D3DCLEAR_TARGET);
    s.draw(tri(40));
    EXPECT_TRUE(near_colour(s.pixel(20, 12), 0xFF0000u)) << std::hex << s.pixel(20, 12);
    d3d_device.set_fog_enable(0);
    d3d_clear_viewport(D3DCLEAR_TARGET);
    s.draw(tri(40));
    EXPECT_TRUE(near_colour(s.pixel(20, 12), 0xFFFFFFu)) << std::hex << s.pixel(20, 12);
}

TEST(Dx3dGl, AlphaBlendFactorPairs)
{
    GlScene s; // background blue
    d3d_device.set_alpha_blending(1);
    d3d_device.set_blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    const std::vector<D3DLVERTEX> half_red = {lv(-5, 5, 10, 0x80FF0000u), lv(5, 5, 10, 0x80FF0000u),
                                              lv(-5, -5, 10, 0x80FF0000u)};
    s.draw(half_red);
    EXPECT_TRUE(near_colour(s.pixel(20, 12), 0x80007Fu)) << std::hex << s.pixel(20, 12);
    d3d_clear_viewport(D3DCLEAR_TARGET);
    d3d_device.set_blend(D3DBLEND_ONE, D3DBLEND_ONE); // additive
    s.draw(half_red);
    EXPECT_TRUE(near_colour(s.pixel(20, 12), 0xFF00FFu)) << std::hex << s.pixel(20, 12);
}

TEST(Dx3dGl, CpuPixelsGoUpAndBlitsAndFillsDrawOntoTheRenderTarget)
{
    GlScene s;
    // Pixels written on the CPU side are uploaded and survive a later draw elsewhere.
    auto pv = s.target->pixels();
    pv.at(1, 1) = 0xFFFF; // white
    D3DRECT dirty{1, 1, 2, 2};
    d3d_device.device()->upload(&dirty);
    EXPECT_EQ(s.pixel(1, 1), 0xFFFFFFu);
    // A keyed 2 x 2 source blitted at (10, 10): the key pixel leaves the background.
    MemoryRenderTarget src(2, 2);
    auto sp = src.pixels();
    sp.at(0, 0) = 0xF800;
    sp.at(1, 0) = 0x0000; // the key
    sp.at(0, 1) = 0x07E0;
    sp.at(1, 1) = 0xF800;
    ASSERT_EQ(d3d_device.device()->blit_onto({10, 10, 12, 12}, sp, {0, 0, 2, 2}, true, 0x0000), D3D_OK);
    EXPECT_EQ(s.pixel(10, 10), 0xFF0000u);
    EXPECT_EQ(s.pixel(11, 10), 0x0000FFu);
    EXPECT_EQ(s.pixel(10, 11), 0x00FF00u);
    D3DRECT r{30, 30, 32, 31};
    ASSERT_EQ(d3d_device.device()->fill(&r, 0x07E0), D3D_OK);
    EXPECT_EQ(s.pixel(31, 30), 0x00FF00u);
    EXPECT_EQ(s.pixel(31, 31), 0x0000FFu);
}

} // namespace
