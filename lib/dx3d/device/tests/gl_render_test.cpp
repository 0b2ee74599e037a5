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

using testsupport::near_colour;
constexpr int kColourTolerance = 10; // what a channel of the GL pictures may be off by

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
    EXPECT_TRUE(near_colour(s.pixel(20, 12), 0xFFFFFFu, kColourTolerance)) << std::hex << s.pixel(20, 12);
    d3d_clear_viewport(D3DCLEAR_TARGET);
    s.draw(tri(20));
    EXPECT_TRUE(near_colour(s.pixel(20, 12), 0xFF8080u, kColourTolerance)) << std::hex << s.pixel(20, 12);
    d3d_clear_viewport(D3DCLEAR_TARGET);
    s.draw(tri(40));
    EXPECT_TRUE(near_colour(s.pixel(20, 12), 0xFF0000u, kColourTolerance)) << std::hex << s.pixel(20, 12);
    d3d_device.set_fog_enable(0);
    d3d_clear_viewport(D3DCLEAR_TARGET);
    s.draw(tri(40));
    EXPECT_TRUE(near_colour(s.pixel(20, 12), 0xFFFFFFu, kColourTolerance)) << std::hex << s.pixel(20, 12);
}

TEST(Dx3dGl, AlphaBlendFactorPairs)
{
    GlScene s; // background blue
    d3d_device.set_alpha_blending(1);
    d3d_device.set_blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    const std::vector<D3DLVERTEX> half_red = {lv(-5, 5, 10, 0x80FF0000u), lv(5, 5, 10, 0x80FF0000u),
                                              lv(-5, -5, 10, 0x80FF0000u)};
    s.draw(half_red);
    EXPECT_TRUE(near_colour(s.pixel(20, 12), 0x80007Fu, kColourTolerance)) << std::hex << s.pixel(20, 12);
    d3d_clear_viewport(D3DCLEAR_TARGET);
    d3d_device.set_blend(D3DBLEND_ONE, D3DBLEND_ONE); // additive
    s.draw(half_red);
    EXPECT_TRUE(near_colour(s.pixel(20, 12), 0xFF00FFu, kColourTolerance)) << std::hex << s.pixel(20, 12);
}

TEST(Dx3dGl, RowVectorsTakeTheWorldBeforeTheView)
{
    GlScene s;
    // World: a quarter turn in the screen plane, (x, y) -> (-y, x); view: 5 right, 10 ahead.
    // A point p lands at p * World * View; the other order, or the matrices transposed,
    // puts it elsewhere.
    D3DMATRIX world;
    world._12 = 1;
    world._21 = -1;
    world._33 = world._44 = 1;
    D3DMATRIX view = d3d_identity_matrix;
    view._41 = 5;
    view._43 = 10;
    d3d_device.set_world_transform(world);
    d3d_device.set_view_transform(view);
    ASSERT_EQ(d3d_device.set_render_state(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE), D3D_OK);
    // A small triangle around (2.5, 0, 0): turned to (0, 2.5), moved to (5, 2.5, 10), which
    // is the screen point (48, 16). World after view would put it at (32, 0).
    s.draw({lv(1.5f, 1, 0, 0xFFFF0000u), lv(3.5f, 1, 0, 0xFFFF0000u), lv(1.5f, -1, 0, 0xFFFF0000u)});
    EXPECT_EQ(s.pixel(46, 17), 0xFF0000u);
    EXPECT_EQ(s.pixel(32, 1), 0x0000FFu);
    EXPECT_EQ(s.pixel(40, 24), 0x0000FFu);
}

TEST(Dx3dGl, ClipDepthRunsFromZeroAtTheNearPlaneToOneAtTheFar)
{
    GlScene s; // near plane 1, far plane 100
    const auto tri = [](float z) {
        const float k = z / 10.0f; // the same screen triangle at any depth
        return std::vector<D3DLVERTEX>{lv(-5 * k, 5 * k, z, 0xFFFF0000u), lv(5 * k, 5 * k, z, 0xFFFF0000u),
                                       lv(-5 * k, -5 * k, z, 0xFFFF0000u)};
    };
    struct Case {
        float z;
        bool drawn;
    };
    // Just in front of the near plane the projected z is about -0.1: outside 0..1, so it is
    // clipped (a -1..1 depth range would draw it).
    const Case cases[] = {{0.9f, false}, {1.1f, true}, {99.0f, true}, {101.0f, false}};
    for (const auto& c : cases) {
        d3d_clear_viewport(D3DCLEAR_TARGET);
        s.draw(tri(c.z));
        EXPECT_EQ(s.pixel(20, 12), c.drawn ? 0xFF0000u : 0x0000FFu) << "z = " << c.z;
    }
}

TEST(Dx3dGl, ZWriteAndZBiasAreRenderStates)
{
    GlScene s;
    const auto tri = [](float z, D3DCOLOR c) {
        const float k = z / 10.0f;
        return std::vector<D3DLVERTEX>{lv(-5 * k, 5 * k, z, c), lv(5 * k, 5 * k, z, c), lv(-5 * k, -5 * k, z, c)};
    };
    // Without z writes a near triangle leaves the depth buffer as it was.
    d3d_device.set_zwrite_enable(0);
    s.draw(tri(10, 0xFF00FF00u));
    d3d_device.set_zwrite_enable(1);
    s.draw(tri(20, 0xFFFF0000u));
    EXPECT_EQ(s.pixel(20, 12), 0xFF0000u);

    // A z bias draws a triangle in front of an equal depth: with a strictly-less test the
    // same triangle again fails without the bias and passes with it.
    d3d_clear_viewport(D3DCLEAR_TARGET);
    ASSERT_EQ(d3d_device.set_render_state(D3DRENDERSTATE_ZFUNC, D3DCMP_LESS), D3D_OK);
    s.draw(tri(10, 0xFF00FF00u));
    s.draw(tri(10, 0xFFFF0000u));
    EXPECT_EQ(s.pixel(20, 12), 0x00FF00u);
    d3d_device.set_zbias(1);
    s.draw(tri(10, 0xFFFF0000u));
    EXPECT_EQ(s.pixel(20, 12), 0xFF0000u);
    d3d_device.set_zbias(0);
}

TEST(Dx3dGl, BlendFactorPairsTheGameUses)
{
    GlScene s; // background blue
    struct Case {
        int src, dest;
        std::uint32_t want;
    };
    // Source colour (1, 0.25, 0) with alpha 0.5 over (0, 0, 1).
    const Case cases[] = {
        {D3DBLEND_ONE, D3DBLEND_ZERO, 0xFF4000u},        {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0x80207Fu},
        {D3DBLEND_SRCALPHA, D3DBLEND_ONE, 0x8020FFu},    {D3DBLEND_SRCCOLOR, D3DBLEND_ONE, 0xFF10FFu},
        {D3DBLEND_ONE, D3DBLEND_INVSRCCOLOR, 0xFF40FFu}, {D3DBLEND_INVSRCALPHA, D3DBLEND_SRCALPHA, 0x7F2080u},
        {D3DBLEND_ONE, D3DBLEND_ONE, 0xFF40FFu},
    };
    d3d_device.set_alpha_blending(1);
    const D3DCOLOR c = 0x80FF4000u;
    for (const auto& k : cases) {
        d3d_clear_viewport(D3DCLEAR_TARGET);
        d3d_device.set_blend(k.src, k.dest);
        s.draw({lv(-5, 5, 10, c), lv(5, 5, 10, c), lv(-5, -5, 10, c)});
        EXPECT_TRUE(near_colour(s.pixel(20, 12), k.want, kColourTolerance))
            << k.src << "/" << k.dest << ": " << std::hex << s.pixel(20, 12);
    }
}

// A 2 x 2 texture of one texel value in the format, made current by its handle.
void use_texture(const D3DPixelFormat& format, std::uint32_t argb)
{
    D3DDevice& dev = *d3d_device.device();
    D3DTextureDesc desc;
    desc.width = desc.height = 2;
    desc.format = format;
    int id = -1;
    ASSERT_EQ(dev.create_texture(desc, id), D3D_OK);
    const PixelView pv = dev.texture_level(id, 0);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            pv.at(x, y) = argb_to_pixel16(argb, format);
    ASSERT_EQ(dev.texture_changed(id), D3D_OK);
    std::uint32_t handle = 0;
    ASSERT_EQ(dev.get_texture_handle(id, handle), D3D_OK);
    ASSERT_EQ(d3d_device.set_render_state(D3DRENDERSTATE_TEXTUREHANDLE, handle), D3D_OK);
}

TEST(Dx3dGl, TextureBlendModes)
{
    struct Case {
        const char* what;
        int blend;
        D3DPixelFormat format;
        D3DCOLOR vertex;
        bool alpha_blend;
        std::uint32_t want;
    };
    // The texel: yellow with alpha 0x88 (0x8FF0 in 4:4:4:4); blue background.
    const Case cases[] = {
        {"decal ignores the vertex colour", D3DTBLEND_DECAL, pixel_format_565(), 0xFFFF0000u, false, 0xFFFF00u},
        {"copy ignores the vertex colour", D3DTBLEND_COPY, pixel_format_565(), 0xFFFF0000u, false, 0xFFFF00u},
        {"modulate multiplies", D3DTBLEND_MODULATE, pixel_format_565(), 0xFFFF0000u, false, 0xFF0000u},
        {"modulate, texture with alpha: the texel's", D3DTBLEND_MODULATE, pixel_format_4444(), 0xFFFFFFFFu, true,
         0x888877u},
        {"modulate, texture without alpha: the vertex's", D3DTBLEND_MODULATE, pixel_format_565(), 0x80FFFFFFu, true,
         0x80807Fu},
    };
    for (const auto& c : cases) {
        GlScene s;
        use_texture(c.format, 0x88FFFF00u);
        d3d_device.set_texture_blend(c.blend);
        d3d_device.set_alpha_blending(c.alpha_blend ? 1 : 0);
        d3d_device.set_blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
        s.draw({lv(-5, 5, 10, c.vertex), lv(5, 5, 10, c.vertex), lv(-5, -5, 10, c.vertex)});
        EXPECT_TRUE(near_colour(s.pixel(20, 12), c.want, kColourTolerance))
            << c.what << ": " << std::hex << s.pixel(20, 12);
    }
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
