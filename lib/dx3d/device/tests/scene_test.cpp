// The first 3D picture: a textured cube from the generated container, drawn by the GL
// device into the back screen, flipped, and saved with the 2D layer's save_bmp.
#include <gtest/gtest.h>

#include <cstdlib>

#include "dx3d/material.hpp"
#include "dx3d_core/d3dmath.hpp"
#include "stage.hpp"

using dx3d_test::Stage;
using namespace plat;

namespace {

// A pixel of a 24-bit bottom-up BMP, as 0xRRGGBB.
std::uint32_t bmp_pixel(const std::vector<unsigned char>& bmp, int width, int height, int x, int y)
{
    const std::size_t row = static_cast<std::size_t>(width) * 3;
    const std::size_t at = 54 + static_cast<std::size_t>(height - 1 - y) * row + static_cast<std::size_t>(x) * 3;
    return (std::uint32_t{bmp[at + 2]} << 16) | (std::uint32_t{bmp[at + 1]} << 8) | bmp[at];
}

using dx3d_test::screen_pixel;
using testsupport::near_colour;

// A camera at the origin looking along +z with a 90-degree view, and a grey background.
void set_camera()
{
    d3d_device.set_view_transform(d3d_identity_matrix);
    D3DMATRIX proj;
    d3d_projection_matrix(proj, 1.0f, 100.0f, 3.14159265f / 2.0f);
    d3d_device.set_projection_transform(proj);
    c_material* bg = d3d_background_material();
    bg->SetDiffuse(0.25f, 0.25f, 0.25f);
    d3d_get_viewport(d3d_current_viewport)->set_background(bg->handle);
}

TEST(Dx3dScene, TexturedCubeRendersAndTheSavedFrameShowsIt)
{
    Stage s(true);
    set_camera();
    const int cube = d3d_load_mesh(2, "cube.d3d");
    const int tex = d3d_add_texture("tex64", -1);
    d3d_add_object_mesh_at(0, 0, 5, 100, 200, 0, cube, tex); // turned a little, 5 ahead
    const int obj = d3d_add_object_mesh_at(0, 0, 5, 0, 0, 0, cube, tex);
    d3d_free_object(0); // only the straight cube is drawn

    d3d_clear_viewport(D3DCLEAR_TARGET);
    ASSERT_EQ(d3d_device.begin_scene(), D3D_OK);
    d3d_get_object(obj).draw();
    ASSERT_EQ(d3d_device.end_scene(), D3D_OK);

    // The front face spans x/z = +-0.25: 160 pixels around the centre; the texture's
    // orange fills its middle, its white top row lies at the face's top.
    const std::uint32_t orange = 0xC86432u, grey = 0x404040u;
    EXPECT_TRUE(near_colour(screen_pixel(320, 240), orange)) << std::hex << screen_pixel(320, 240);
    EXPECT_TRUE(near_colour(screen_pixel(320, 161), 0xFFFFFFu)) << std::hex << screen_pixel(320, 161);
    EXPECT_TRUE(near_colour(screen_pixel(320, 318), 0x0000FFu)) << std::hex << screen_pixel(320, 318);
    EXPECT_TRUE(near_colour(screen_pixel(0, 0), grey)) << std::hex << screen_pixel(0, 0);
    EXPECT_TRUE(near_colour(screen_pixel(235, 240), grey)) << std::hex << screen_pixel(235, 240);

    flip_screen();
    save_bmp("frame.bmp");
    const auto bmp = testsupport::read_bytes("frame.bmp");
    ASSERT_EQ(bmp.size(), 921654u);
    EXPECT_TRUE(near_colour(bmp_pixel(bmp, 640, 480, 320, 240), orange))
        << std::hex << bmp_pixel(bmp, 640, 480, 320, 240);
    EXPECT_TRUE(near_colour(bmp_pixel(bmp, 640, 480, 639, 479), grey));
    EXPECT_TRUE(near_colour(bmp_pixel(bmp, 640, 480, 0, 0), grey));
}

TEST(Dx3dScene, ColourKeyedTexelsAreNotDrawn)
{
    Stage s(true);
    set_camera();
    // A quad facing the camera at z = 4 covering x/z and y/z of +-0.25, textured with
    // keyed.tga (left half the colour key, right half green).
    const D3DLVERTEX v[4] = {{-1, 1, 4, 0, 0xFFFFFFFFu, 0, 0, 0},
                             {1, 1, 4, 0, 0xFFFFFFFFu, 0, 1, 0},
                             {1, -1, 4, 0, 0xFFFFFFFFu, 0, 1, 1},
                             {-1, -1, 4, 0, 0xFFFFFFFFu, 0, 0, 1}};
    const std::uint16_t idx[6] = {0, 1, 2, 0, 2, 3};
    const int quad = d3d_create_mesh(v, 4, idx, 6);
    const int tex = d3d_add_texture("keyed", -1);
    d3d_device.set_world_transform(d3d_identity_matrix);
    d3d_clear_viewport(D3DCLEAR_TARGET);
    ASSERT_EQ(d3d_device.begin_scene(), D3D_OK);
    d3d_set_mesh_texture(quad, tex);
    ASSERT_EQ(d3d_device.end_scene(), D3D_OK);
    EXPECT_TRUE(near_colour(screen_pixel(360, 240), 0x00C800u)) << std::hex << screen_pixel(360, 240);
    EXPECT_TRUE(near_colour(screen_pixel(280, 240), 0x404040u)) << std::hex << screen_pixel(280, 240);

    // With colour keying off the key colour's texels are drawn (black: the key value).
    ASSERT_EQ(d3d_device.set_render_state(D3DRENDERSTATE_COLORKEYENABLE, 0), D3D_OK);
    d3d_clear_viewport(D3DCLEAR_TARGET);
    ASSERT_EQ(d3d_device.begin_scene(), D3D_OK);
    d3d_draw_mesh(quad);
    ASSERT_EQ(d3d_device.end_scene(), D3D_OK);
    EXPECT_TRUE(near_colour(screen_pixel(280, 240), 0x000000u)) << std::hex << screen_pixel(280, 240);
}

} // namespace

namespace {

TEST(Dx3dScene, ModulateTakesTheVertexColourAndTextureCoordinatesWrap)
{
    Stage s(true);
    set_camera();
    // The quad of the test above with half-grey vertices and u, v running 0..2: the
    // texture appears twice across and twice down.
    const D3DCOLOR half = 0xFF808080u;
    const D3DLVERTEX v[4] = {{-1, 1, 4, 0, half, 0, 0, 0},
                             {1, 1, 4, 0, half, 0, 2, 0},
                             {1, -1, 4, 0, half, 0, 2, 2},
                             {-1, -1, 4, 0, half, 0, 0, 2}};
    const std::uint16_t idx[6] = {0, 1, 2, 0, 2, 3};
    const int quad = d3d_create_mesh(v, 4, idx, 6);
    const int tex = d3d_add_texture("tex64", -1);
    d3d_device.set_world_transform(d3d_identity_matrix);
    d3d_device.set_texture_blend(D3DTBLEND_MODULATE);
    d3d_clear_viewport(D3DCLEAR_TARGET);
    ASSERT_EQ(d3d_device.begin_scene(), D3D_OK);
    d3d_set_mesh_texture(quad, tex);
    ASSERT_EQ(d3d_device.end_scene(), D3D_OK);
    // Face rows 160..319: the texture's first row (white) at 160 and again at 240.
    EXPECT_TRUE(near_colour(screen_pixel(300, 200), 0x643219u)) << std::hex << screen_pixel(300, 200);
    EXPECT_TRUE(near_colour(screen_pixel(300, 160), 0x808080u)) << std::hex << screen_pixel(300, 160);
    EXPECT_TRUE(near_colour(screen_pixel(300, 240), 0x808080u)) << std::hex << screen_pixel(300, 240);
    EXPECT_TRUE(near_colour(screen_pixel(300, 239), 0x000080u)) << std::hex << screen_pixel(300, 239);
}

} // namespace
