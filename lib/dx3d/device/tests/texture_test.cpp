// Textures from the generated container: the mip strip, the dimension rules, TGA
// orientation, tiles, reload and restore.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "dx3d/material.hpp"
#include "dx3d/picture_files.hpp"
#include "stage.hpp"
#include "vezaroz/gfx.hpp"

using dx3d_test::Stage;
using namespace plat;

namespace {

std::uint32_t texel(const c_texture& t, int level, int x, int y)
{
    const PixelView pv = d3d_device.device()->texture_level(t.memory_texture, level);
    return pixel16_to_argb(pv.at(x, y), pv.format) & 0xFFFFFFu;
}

// The strongest channel of an RGB value: 'r', 'g', 'b' or '?' for none above the others.
char channel(std::uint32_t rgb)
{
    const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    if (r > 150 && g < 40 && b < 40)
        return 'r';
    if (g > 150 && r < 40 && b < 40)
        return 'g';
    if (b > 150 && r < 40 && g < 40)
        return 'b';
    if (r > 150 && g > 150 && b < 40)
        return 'y';
    return '?';
}

TEST(Dx3dMipLayout, LevelsAndRectanglesOfTheStrip)
{
    EXPECT_EQ(d3d_mip_levels(384, 256, 64, 64), 0);
    EXPECT_EQ(d3d_mip_levels(384, 256, 64, 16), 2);
    EXPECT_EQ(d3d_mip_levels(256, 256, 256, 16), 0); // no strip, no levels
    const DDRect r64 = d3d_mip_rect(256, 64), r16 = d3d_mip_rect(256, 16), full = d3d_mip_rect(256, 256);
    EXPECT_EQ((std::array<int, 4>{r64.left, r64.top, r64.right, r64.bottom}), (std::array<int, 4>{256, 128, 320, 192}));
    EXPECT_EQ((std::array<int, 4>{r16.left, r16.top, r16.right, r16.bottom}), (std::array<int, 4>{256, 224, 272, 240}));
    EXPECT_EQ((std::array<int, 4>{full.left, full.top, full.right, full.bottom}), (std::array<int, 4>{0, 0, 256, 256}));
}

TEST(Dx3dTextures, MipStripGivesTheLevelOfTheLoadDimensionAndItsChain)
{
    Stage s;
    d3d_device.minimum_texture_size = 16;
    d3d_device.mipmapping = 1;
    const int n = d3d_add_texture("mip96", 32);
    c_texture& t = *d3d_get_texture(n);
    EXPECT_EQ(t.width, 32);
    EXPECT_EQ(t.levels, 1);
    ASSERT_EQ(t.memory_surface.size(), 2u);
    EXPECT_EQ(channel(texel(t, 0, 16, 16)), 'r'); // the 32 x 32 level of the strip
    EXPECT_EQ(channel(texel(t, 1, 8, 8)), 'b');   // and the 16 x 16 one below it
    EXPECT_NE(t.handle, 0u);
    EXPECT_EQ(t.in_video_memory, 1); // the recording device is a hardware device
    EXPECT_NE(s.log().find("Location of texture 64,0,96,32\n"), std::string::npos);

    d3d_device.mipmapping = 0;
    const int whole = d3d_add_texture("mip96", -1);
    const c_texture& w = *d3d_get_texture(whole);
    EXPECT_EQ(w.width, 64);
    EXPECT_EQ(w.memory_surface.size(), 1u);
    EXPECT_EQ(channel(texel(w, 0, 5, 5)), 'g');
    EXPECT_NE(s.log().find("Illegal dimension specified, corrected to 64\n"), std::string::npos);
}

TEST(Dx3dTexturesDeathTest, DimensionRulesAndUnreadablePictures)
{
    EXPECT_EXIT(
        {
            Stage s;
            d3d_add_texture("tex64", 32);
        },
        ::testing::ExitedWithCode(1), "Fout: .*Could not load texture tex64 at given dimension \\(32\\)");
    EXPECT_EXIT(
        {
            Stage s;
            d3d_device.minimum_texture_size = 64;
            d3d_add_texture("mip96", 32);
        },
        ::testing::ExitedWithCode(1), "Fout: .*Requested texture dimension \\(32\\*32\\)is smaller then minimum");
    EXPECT_EXIT(
        {
            Stage s;
            d3d_add_texture("missing", -1);
        },
        ::testing::ExitedWithCode(1), "Fout: .*Cannot open file missing.tga");
    EXPECT_EXIT(
        {
            Stage s;
            auto bytes = dx3d_files::encode_tga(64, 64, std::vector<std::uint32_t>(64 * 64), false, false);
            bytes[16] = 16; // a 16-bit picture: the reader gives no surface
            Stage::add_container("own", {{"depth16.tga", bytes}});
            d3d_add_texture("depth16", -1);
        },
        ::testing::ExitedWithCode(1), "Fout: .*Could not read the picture depth16.tga of texture depth16");
    EXPECT_EXIT(
        {
            Stage s;
            auto bytes = dx3d_files::encode_tga(64, 64, std::vector<std::uint32_t>(64 * 64), false, false);
            bytes.resize(bytes.size() - 10);
            Stage::add_container("own", {{"short.tga", bytes}});
            d3d_add_texture("short", -1);
        },
        ::testing::ExitedWithCode(1), "Fout: .*Error reading TGA file short.tga");
    EXPECT_EXIT(
        {
            Stage s;
            d3d_reload_texture(20);
        },
        ::testing::ExitedWithCode(1), "Fout: .*Illegal texturenumber \\(20\\) to reload");
    EXPECT_EXIT(d3d_set_texture_partition(1.0f), ::testing::ExitedWithCode(1), "illegal texture partion 1.0");
    EXPECT_EXIT(d3d_set_texture_partition(300.0f), ::testing::ExitedWithCode(1), "illegal texture partion 300.0");
}

TEST(Dx3dTextures, TgaRowsGoBothWays)
{
    Stage s;
    int w = 0, h = 0;
    // Written bottom row first: the top row is white, the bottom row blue.
    auto bottom_up = load_tga("tex64.tga", &w, &h, DDSCAPS_SYSTEMMEMORY, dd_format_565());
    ASSERT_NE(bottom_up, nullptr);
    EXPECT_EQ(w, 64);
    auto px = [](DDSurface& surf, int x, int y) {
        const std::uint8_t* row = surf.pixels() + y * surf.pitch();
        return static_cast<std::uint16_t>(row[2 * x] | (row[2 * x + 1] << 8));
    };
    EXPECT_EQ(px(*bottom_up, 10, 0), 0xFFFF);
    EXPECT_EQ(px(*bottom_up, 10, 63), 0x001F);
    // Written top row first, after an image ID of 5 bytes: key colour left, green right.
    auto top_down = load_tga("keyed.tga", &w, &h, DDSCAPS_SYSTEMMEMORY, dd_format_565());
    ASSERT_NE(top_down, nullptr);
    EXPECT_EQ(px(*top_down, 5, 0), 0x0000); // the colour key colour becomes the key value
    EXPECT_EQ(channel(pixel16_to_argb(px(*top_down, 40, 0), pixel_format_565()) & 0xFFFFFF), 'g');
    // 32-bit pictures keep their alpha in a format that has it.
    DDPixelFormat argb1555 = dd_format_555();
    argb1555.flags |= DDPF_ALPHAPIXELS;
    argb1555.a_mask = 0x8000;
    auto with_alpha = load_tga("mip96.tga", &w, &h, DDSCAPS_SYSTEMMEMORY, argb1555);
    ASSERT_NE(with_alpha, nullptr);
    EXPECT_EQ(w, 96);
    EXPECT_EQ(px(*with_alpha, 70, 70 - 60) & 0x8000, 0x8000); // alpha 0x80 keeps the top bit
    EXPECT_EQ(px(*with_alpha, 95, 63) & 0x8000, 0x0000);      // alpha 0 outside the levels
}

// On an 8-bit display a TGA picture shows in the palette: each pixel takes the palette
// table's entry nearest its colour, never the transparent entry, black as it is (every
// pixel was entry 0, which left the loading screen's portrait a black box).
TEST(Dx3dTextures, TgaPixelsOnAnEightBitDisplayTakeThePalettesNearestEntries)
{
    Stage s;
    DDPaletteEntry* table = xvga_palette_table();
    std::vector<DDPaletteEntry> saved(table, table + 256);
    for (int i = 0; i < 256; ++i)
        table[i] = {128, 128, 128, 0};
    table[1] = {1, 0, 0, 0};
    table[10] = {204, 153, 153, 0};
    table[20] = {51, 102, 204, 0};
    table[kTransparentIndex] = {0, 0, 0, 0};
    const std::vector<std::uint32_t> pixels = {0xFFE0B090u, 0xFF3050D0u, 0xFF000000u, 0xFF808080u, 0xFFE0B090u};
    Stage::add_container("own", {{"pal8.tga", dx3d_files::encode_tga(5, 1, pixels, false, true)}});
    const int depth = xvga_screen_depth;
    xvga_screen_depth = 8;
    int w = 0, h = 0;
    auto surf = load_tga("pal8.tga", &w, &h, DDSCAPS_SYSTEMMEMORY, dd_format_8bit());
    xvga_screen_depth = depth;
    std::copy(saved.begin(), saved.end(), table);
    ASSERT_NE(surf, nullptr);
    ASSERT_EQ(w, 5);
    const std::vector<int> got(surf->pixels(), surf->pixels() + 5);
    EXPECT_EQ(got, (std::vector<int>{10, 20, 1, 0, 10}));
}

TEST(Dx3dTextures, TgaPixelsAreEachConvertedAsTheirOwnColour)
{
    Stage s;
    // Many colours, each several times and in no order (they share the converter's memo
    // slots), the colour key among them, and alpha levels on both sides of the top bit.
    const int n = 96;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(n) * n);
    std::uint32_t seed = 12345;
    for (std::uint32_t& p : pixels) {
        seed = seed * 1103515245u + 12345u;
        const std::uint32_t rgb = (seed >> 8) % 1500u * 0x2F1D3u & 0xFFFFFFu;
        p = (seed & 0x80u ? 0xFF000000u : 0x3F000000u) | rgb;
    }
    pixels[7] = 0xFF7F00FFu;
    pixels[900] = 0xFF000000u;
    Stage::add_container("own", {{"many24.tga", dx3d_files::encode_tga(n, n, pixels, false, true)},
                                 {"many32.tga", dx3d_files::encode_tga(n, n, pixels, true, true)}});
    DDPixelFormat argb1555 = dd_format_555();
    argb1555.flags |= DDPF_ALPHAPIXELS;
    argb1555.a_mask = 0x8000;
    struct Case {
        const char* name;
        DDPixelFormat format;
        int kind;
    };
    for (const Case& c : {Case{"many24.tga", dd_format_565(), 24}, Case{"many32.tga", dd_format_565(), 24},
                          Case{"many32.tga", argb1555, 32}}) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.kind));
        int w = 0, h = 0;
        auto surf = load_tga(c.name, &w, &h, DDSCAPS_SYSTEMMEMORY, c.format);
        ASSERT_NE(surf, nullptr);
        ASSERT_EQ(w, n);
        const DDPixelFormat& f = c.format;
        set_xvga_pixel_format(f.size, f.flags, f.fourcc, f.bit_count, f.r_mask, f.g_mask, f.b_mask, f.a_mask);
        int wrong = 0;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const std::uint32_t argb = pixels[static_cast<std::size_t>(y * n + x)];
                const std::uint32_t bgr = (argb & 0xFFu) << 16 | (argb & 0xFF00u) | (argb >> 16 & 0xFFu) |
                                          (c.kind == 32 ? argb & 0xFF000000u : 0);
                const std::uint8_t* row = surf->pixels() + y * surf->pitch();
                const auto got = static_cast<std::uint16_t>(row[2 * x] | (row[2 * x + 1] << 8));
                if (got != static_cast<std::uint16_t>(convert_color(bgr, c.kind)) && ++wrong <= 3)
                    ADD_FAILURE() << "pixel " << x << "," << y << " of colour " << std::hex << argb << " is " << got;
            }
        get_xvga_pixel_format();
        EXPECT_EQ(wrong, 0);
    }
}

TEST(Dx3dTextures, TilesFillTheAccumulatorAndMeshesAreMappedIntoTheirCell)
{
    Stage s;
    d3d_set_texture_partition(2.0f);
    d3d_init_textures(20);
    EXPECT_EQ(d3d_add_accumulator_texture("tex64"), 0);
    const int t1 = d3d_add_texture_tiled("keyed");
    const int t2 = d3d_add_texture_tiled("tex64");
    const c_texture& tile2 = *d3d_get_texture(t2);
    EXPECT_EQ(tile2.tile, 1);
    EXPECT_FLOAT_EQ(tile2.left, 0.5f);
    EXPECT_FLOAT_EQ(tile2.top, 0.0f);
    EXPECT_FLOAT_EQ(tile2.right, 1.0f);
    EXPECT_FLOAT_EQ(tile2.bottom, 0.5f);
    EXPECT_EQ(d3d_texture_handle(t1), 0u);
    // The first tile went into the top-left cell of the accumulator: keyed's green half.
    EXPECT_EQ(channel(texel(*d3d_get_texture(0), 0, 28, 10)), 'g');
    // A mesh drawn with a tile is mapped into its cell once.
    const int quad = d3d_load_mesh(2, "quad.d3d");
    ASSERT_EQ(d3d_device.begin_scene(), D3D_OK);
    d3d_set_mesh_texture(quad, t2);
    d3d_set_mesh_texture(quad, t2);
    ASSERT_EQ(d3d_device.end_scene(), D3D_OK);
    const c_mesh& m = d3d_get_mesh(quad);
    EXPECT_EQ(m.mapped_texture, t2);
    EXPECT_FLOAT_EQ(m.lvertices[1].tu, 1.0f); // u 1 -> right edge of the cell
    EXPECT_FLOAT_EQ(m.lvertices[0].tu, 0.5f); // u 0 -> left edge
    EXPECT_FLOAT_EQ(m.lvertices[2].tv, 0.5f); // v 1 -> bottom edge
    EXPECT_EQ(s.rec->count("DrawIndexedPrimitive 4 2 4 6"), 2u);

    d3d_add_texture_tiled("tex64"); // the third cell of four
    EXPECT_EXIT(d3d_add_texture_tiled("tex64"), ::testing::ExitedWithCode(1),
                "Fout: .*out of main texture space for software texture <tex64>");
}

TEST(Dx3dTexturesDeathTest, GridOfSixHoldsThirtyFiveTiles)
{
    // p x p - 1 tiles fit: the cell that completes the grid is placed and ends the program.
    EXPECT_EXIT(
        {
            Stage s;
            d3d_set_texture_partition(6.0f);
            d3d_init_textures(40);
            d3d_add_accumulator_texture("tex64");
            for (int i = 1; i <= 35; ++i)
                d3d_add_texture_tiled("keyed");
            // The 35th tile sits in the fifth cell of the last row, from the whole texels its
            // picture begins at on the 64-texel page: 42 (of 42 2/3) across and 53 (of 53 1/3) down.
            const c_texture& last = *d3d_get_texture(35);
            if (last.left == 42.0f / 64 && last.top == 53.0f / 64)
                std::fprintf(stderr, "35 tiles placed\n");
            d3d_add_texture_tiled("keyed");
        },
        ::testing::ExitedWithCode(1), "35 tiles placed\n(.|\n)*out of main texture space for software texture <keyed>");
}

TEST(Dx3dTextures, LostVideoTexturesAreRestoredAndReloaded)
{
    Stage s;
    const int n = d3d_add_texture("tex64", -1);
    s.rec->clear();
    d3d_restore_textures();
    EXPECT_EQ(s.rec->count("RestoreTexture"), 0u);
    s.rec->lose_surfaces();
    d3d_restore_textures();
    const c_texture& t = *d3d_get_texture(n);
    EXPECT_EQ(s.rec->calls, (std::vector<std::string>{"RestoreTexture " + std::to_string(t.video_texture),
                                                      "LoadTexture " + std::to_string(t.video_texture) + " " +
                                                          std::to_string(t.memory_texture)}));
}

TEST(Dx3dTextures, WithoutHardwareTheMemoryTextureIsDrawn)
{
    Stage s;
    exit_d3dlib();
    s.rec->offer_hal = false;
    init_d3dlib(1, 10, 10, 4096);
    d3d_init_textures(20);
    const int n = d3d_add_texture("tex64", -1);
    const c_texture& t = *d3d_get_texture(n);
    EXPECT_EQ(t.video_texture, t.memory_texture);
    EXPECT_EQ(t.in_video_memory, 0);
    EXPECT_NE(s.log().find("************** NO HAL **************\n"), std::string::npos);
    // Mode 4 on hardware has no video texture and no handle; without hardware it has both.
    EXPECT_NE(d3d_texture_handle(d3d_add_texture_mode4("tex64", -1)), 0u);
}

} // namespace
