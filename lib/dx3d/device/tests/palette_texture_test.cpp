// The 8-bit display: the ramp device, palettised textures drawn in the screen's palette,
// and tiles of the accumulator drawn from their cell.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "dx3d/material.hpp"
#include "dx3d/texture_format.hpp"
#include "stage.hpp"
#include "vezaroz/picfile.hpp"

using dx3d_test::Stage;
using namespace plat;

namespace {

// A 256-colour palette of distinct colours (as the PCX file stores it: red, green, blue).
std::vector<std::uint8_t> test_palette()
{
    std::vector<std::uint8_t> p(768);
    for (int i = 0; i < 256; ++i) {
        p[static_cast<std::size_t>(3 * i)] = static_cast<std::uint8_t>(i);
        p[static_cast<std::size_t>(3 * i + 1)] = static_cast<std::uint8_t>(255 - i);
        p[static_cast<std::size_t>(3 * i + 2)] = static_cast<std::uint8_t>((i * 7) & 255);
    }
    return p;
}

// An edge x edge picture: the left half index `a`, the right half index `b`.
std::vector<std::uint8_t> halves(int edge, std::uint8_t a, std::uint8_t b)
{
    std::vector<std::uint8_t> px(static_cast<std::size_t>(edge * edge));
    for (int y = 0; y < edge; ++y)
        for (int x = 0; x < edge; ++x)
            px[static_cast<std::size_t>(y * edge + x)] = x < edge / 2 ? a : b;
    return px;
}

// The 8-bit stage: its screen palette from test_palette, PCX textures, our pictures.
struct Stage8 : Stage {
    explicit Stage8(bool gl = false) : Stage(gl, 8)
    {
        const auto pal = test_palette();
        DDPaletteEntry entries[256];
        for (int i = 0; i < 256; ++i)
            entries[i] = {pal[static_cast<std::size_t>(3 * i)], pal[static_cast<std::size_t>(3 * i + 1)],
                          pal[static_cast<std::size_t>(3 * i + 2)], 0};
        set_palette_entries(entries, 0, 256);
        d3d_set_texture_source(0);
        const auto h64 = halves(64, 10, 20), h32 = halves(32, 30, 40);
        add_container("own", {{"acc.pcx", picfile::write_pcx(64, 64, halves(64, 1, 1).data(), 64, pal.data())},
                              {"h64.pcx", picfile::write_pcx(64, 64, h64.data(), 64, pal.data())},
                              {"h32.pcx", picfile::write_pcx(32, 32, h32.data(), 32, pal.data())}});
    }
};

TEST(Dx3dPalette, EightBitScreenTakesTheRampDeviceAndPalettisedTexturesInItsPalette)
{
    Stage8 s;
    EXPECT_EQ(s.rec->calls_starting("CreateDevice"), std::vector<std::string>{"CreateDevice RAMP"});
    EXPECT_EQ(d3d_device.device_type, D3D_DEVICE_RAMP);
    EXPECT_EQ(d3d_texture_format_kind(), TXF_8BPP_RAMP);
    EXPECT_NE(s.log().find("TXF_8BPP_RAMP selected = "), std::string::npos);
    EXPECT_EQ(s.log().find("Could not create HAL device"), std::string::npos);

    s.rec->clear();
    const int n = d3d_add_texture("h64", -1);
    const c_texture& t = *d3d_get_texture(n);
    EXPECT_EQ(s.rec->count("SetTexturePalette " + std::to_string(t.memory_texture)), 1u);
    EXPECT_NE(s.log().find("Setting texture palette\n"), std::string::npos);
    // The texels are the picture's indices, every one of each row; the key is index 254.
    const PixelView pv = d3d_device.device()->texture_level(t.memory_texture, 0);
    ASSERT_TRUE(pv.indexed());
    ASSERT_NE(pv.palette, nullptr);
    for (int y : {0, 63})
        for (int x : {0, 31, 32, 63})
            EXPECT_EQ(pv.at8(x, y), x < 32 ? 10 : 20) << x << "," << y;
    EXPECT_EQ((*pv.palette)[20] & 0xFFFFFFu, 0x14EB8Cu);
    EXPECT_EQ(s.rec->count("SetColorKey " + std::to_string(t.memory_texture) + " 1 0x00FE"), 1u);
}

TEST(Dx3dPaletteDeathTest, RefusedTexturePaletteIsFatal)
{
    EXPECT_EXIT(
        {
            Stage8 s;
            s.rec->fail("SetTexturePalette", D3DERR_INVALIDPALETTE);
            d3d_add_texture("h64", -1);
        },
        ::testing::ExitedWithCode(1), "D3DError setting device texture palette : D3DERR_INVALIDPALETTE");
}

TEST(Dx3dPalette, TileDrawnFromItsCellShowsItsIndicesOnTheScreen)
{
    Stage8 s(true);
    d3d_set_texture_partition(2.0f);
    d3d_init_textures(20);
    ASSERT_EQ(d3d_add_accumulator_texture("acc"), 0);
    d3d_add_texture_tiled("h32");               // top-left cell
    const int t = d3d_add_texture_tiled("h64"); // top-right cell, scaled to 32 x 32
    // The accumulator's second cell holds h64's indices.
    const PixelView acc = d3d_device.device()->texture_level(d3d_get_texture(0)->memory_texture, 0);
    EXPECT_EQ(acc.at8(33, 5), 10);
    EXPECT_EQ(acc.at8(63, 5), 20);
    EXPECT_EQ(acc.at8(5, 5), 30);

    // A mesh textured with the tile is mapped into its cell.
    const int quad = d3d_load_mesh(2, "quad.d3d");
    ASSERT_EQ(d3d_device.begin_scene(), D3D_OK);
    d3d_set_mesh_texture(quad, t);
    ASSERT_EQ(d3d_device.end_scene(), D3D_OK);
    const c_mesh& m = d3d_get_mesh(quad);
    EXPECT_FLOAT_EQ(m.lvertices[0].tu, 0.5f);
    EXPECT_FLOAT_EQ(m.lvertices[1].tu, 1.0f);

    // The accumulator drawn with the cell's corners over the whole screen, with COPY: the
    // screen shows the tile's indices, 10 on the left half and 20 on the right.
    const c_texture& tile = *d3d_get_texture(t);
    const auto lv = [](float x, float y, float u, float v) { return D3DLVERTEX{x, y, 0.5f, 0, 0xFF808080u, 0, u, v}; };
    const D3DLVERTEX v[4] = {lv(-1, 0.75f, tile.left, tile.top), lv(1, 0.75f, tile.right, tile.top),
                             lv(1, -0.75f, tile.right, tile.bottom), lv(-1, -0.75f, tile.left, tile.bottom)};
    d3d_device.set_world_transform(d3d_identity());
    d3d_device.set_view_transform(d3d_identity());
    d3d_device.set_projection_transform(d3d_identity());
    d3d_device.set_texture(0);
    d3d_device.set_texture_blend(D3DTBLEND_COPY);
    ASSERT_EQ(d3d_checked_device().set_render_state(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE), D3D_OK);
    ASSERT_EQ(d3d_device.begin_scene(), D3D_OK);
    ASSERT_EQ(d3d_device.draw_primitive(D3DPT_TRIANGLEFAN, D3DVT_LVERTEX, v, 4, 0), D3D_OK);
    ASSERT_EQ(d3d_device.end_scene(), D3D_OK);
    int pitch = 0;
    const auto* px = static_cast<const std::uint8_t*>(lock_surface(xvga_back_screen.get(), &pitch));
    ASSERT_NE(px, nullptr);
    const std::uint8_t left = px[240 * pitch + 100], right = px[240 * pitch + 540];
    unlock_surface(xvga_back_screen.get(), const_cast<std::uint8_t*>(px));
    EXPECT_EQ(left, 10);
    EXPECT_EQ(right, 20);
}

// The screen's palette indices (rows from the top) after a frame drawn with identity
// transforms and COPY (no vertex colour in the picture); empty when the screen cannot be read.
std::vector<std::uint8_t> drawn_screen(const std::function<void()>& draw)
{
    d3d_device.set_world_transform(d3d_identity());
    d3d_device.set_view_transform(d3d_identity());
    d3d_device.set_projection_transform(d3d_identity());
    d3d_device.set_texture_blend(D3DTBLEND_COPY);
    EXPECT_EQ(d3d_checked_device().set_render_state(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE), D3D_OK);
    EXPECT_EQ(d3d_device.begin_scene(), D3D_OK);
    draw();
    EXPECT_EQ(d3d_device.end_scene(), D3D_OK);
    int pitch = 0;
    const auto* px = static_cast<const std::uint8_t*>(lock_surface(xvga_back_screen.get(), &pitch));
    if (px == nullptr)
        return {};
    const int w = xvga_back_screen->width(), h = xvga_back_screen->height();
    std::vector<std::uint8_t> out;
    for (int y = 0; y < h; ++y)
        out.insert(out.end(), px + y * pitch, px + y * pitch + w);
    unlock_surface(xvga_back_screen.get(), const_cast<std::uint8_t*>(px));
    return out;
}

// The indices at the left and the right of the screen's middle row after such a frame.
std::pair<int, int> drawn_indices(const std::function<void()>& draw)
{
    const std::vector<std::uint8_t> px = drawn_screen(draw);
    if (px.size() < 640 * 480)
        return {-1, -1};
    return {px[240 * 640 + 100], px[240 * 640 + 540]};
}

// A tile draws from its cell of the accumulator whatever texture was current before: a mesh
// given the tile, and a drawing of the program's own vertices (the effects') after the tile
// was set as the texture, whose coordinates cover the whole picture of the tile. The screen
// shows the tile's indices, 10 on the left half and 20 on the right.
TEST(Dx3dPalette, ATileDrawsFromItsCellWhateverTextureWasCurrentBefore)
{
    Stage8 s(true);
    d3d_set_texture_partition(2.0f);
    d3d_init_textures(20);
    ASSERT_EQ(d3d_add_accumulator_texture("acc"), 0);
    const int other = d3d_add_texture_tiled("h32"); // top-left cell: 30 and 40
    const int t = d3d_add_texture_tiled("h64");     // top-right cell: 10 and 20
    const auto lv = [](float x, float y, float u, float v) { return D3DLVERTEX{x, y, 0.5f, 0, 0xFF808080u, 0, u, v}; };
    const D3DLVERTEX corners[4] = {lv(-1, 0.75f, 0, 0), lv(1, 0.75f, 1, 0), lv(1, -0.75f, 1, 1), lv(-1, -0.75f, 0, 1)};
    const std::uint16_t fan[6] = {0, 1, 2, 0, 2, 3};
    const int quad = d3d_create_mesh(corners, 4, fan, 6);
    for (const int before : {-1, other}) {
        SCOPED_TRACE(before);
        d3d_device.set_texture(before);
        EXPECT_EQ(drawn_indices([&] { d3d_set_mesh_texture(quad, t); }), std::make_pair(10, 20)) << "the mesh";
        d3d_device.set_texture(before);
        d3d_device.set_texture(t);
        HRESULT r = D3D_OK;
        EXPECT_EQ(
            drawn_indices([&] { r = d3d_device.draw_primitive(D3DPT_TRIANGLEFAN, D3DVT_LVERTEX, corners, 4, 0); }),
            std::make_pair(10, 20))
            << "the program's own vertices";
        EXPECT_EQ(r, D3D_OK);
    }
    // The caller's vertices are left as they were.
    EXPECT_FLOAT_EQ(corners[1].tu, 1.0f);
}

// In a grid of six cells a cell of the 64-texel page is 10 2/3 texels across, and the cells
// are 10 or 11 whole texels. Each tile's picture (a frame two pixels wide round its middle,
// both its own indices) is copied into the whole texels of its cell, and a quad drawn with the
// tile over the screen shows that picture alone: its frame along all four edges of the quad,
// to the last row and column, and nowhere the first texels of the next cell or the page.
TEST(Dx3dPalette, InAGridOfSixEachTileShowsItsWholePictureAndNothingBeyondIt)
{
    Stage8 s(true);
    const auto pal = test_palette();
    std::vector<respack::Item> items{{"acc.pcx", picfile::write_pcx(64, 64, halves(64, 1, 1).data(), 64, pal.data())}};
    constexpr int kTiles = 9; // the first row and three cells of the second
    const auto frame = [](int i) { return 100 + i; };
    const auto middle = [](int i) { return 150 + i; };
    for (int i = 0; i < kTiles; ++i) {
        std::vector<std::uint8_t> px(16 * 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                px[static_cast<std::size_t>(y * 16 + x)] =
                    static_cast<std::uint8_t>(x < 2 || y < 2 || x >= 14 || y >= 14 ? frame(i) : middle(i));
        items.push_back({"cell" + std::to_string(i) + ".pcx", picfile::write_pcx(16, 16, px.data(), 16, pal.data())});
    }
    Stage::add_container("grid", items);
    d3d_set_texture_partition(6.0f);
    d3d_init_textures(20);
    ASSERT_EQ(d3d_add_accumulator_texture("acc"), 0);
    std::vector<int> tiles;
    for (int i = 0; i < kTiles; ++i)
        tiles.push_back(d3d_add_texture_tiled(("cell" + std::to_string(i)).c_str()));
    const auto lv = [](float x, float y, float u, float v) { return D3DLVERTEX{x, y, 0.5f, 0, 0xFF808080u, 0, u, v}; };
    const D3DLVERTEX corners[4] = {lv(-1, 0.75f, 0, 0), lv(1, 0.75f, 1, 0), lv(1, -0.75f, 1, 1), lv(-1, -0.75f, 0, 1)};
    const std::uint16_t fan[6] = {0, 1, 2, 0, 2, 3};
    // The quad covers the whole screen.
    constexpr int kTop = 0, kBottom = 479, kRight = 639;
    for (int i = 0; i < kTiles; ++i) {
        SCOPED_TRACE("cell " + std::to_string(i));
        const int quad = d3d_create_mesh(corners, 4, fan, 6);
        const std::vector<std::uint8_t> px = drawn_screen([&] { d3d_set_mesh_texture(quad, tiles[i]); });
        ASSERT_EQ(px.size(), 640u * 480u);
        const auto at = [&](int x, int y) { return static_cast<int>(px[static_cast<std::size_t>(y * 640 + x)]); };
        int foreign = 0;
        std::map<int, int> seen;
        for (int y = kTop; y <= kBottom; ++y)
            for (int x = 0; x <= kRight; ++x)
                if (at(x, y) != frame(i) && at(x, y) != middle(i)) {
                    ++foreign;
                    ++seen[at(x, y)];
                }
        std::string indices;
        for (const auto& [index, n] : seen)
            indices += " " + std::to_string(n) + " of index " + std::to_string(index);
        EXPECT_EQ(foreign, 0) << "pixels of another picture:" << indices;
        const std::map<std::string, std::pair<int, int>> edges{{"first row", {kRight / 2, kTop}},
                                                               {"last row", {kRight / 2, kBottom}},
                                                               {"first column", {0, (kTop + kBottom) / 2}},
                                                               {"last column", {kRight, (kTop + kBottom) / 2}}};
        for (const auto& [edge, p] : edges)
            EXPECT_EQ(at(p.first, p.second), frame(i)) << "the " << edge << " shows index " << at(p.first, p.second);
    }
}

} // namespace
