// The radar picture on textures made here: the road's square box, the dots painted on the
// picture (textured: a road-coloured line with a dark outline on a plain background;
// palette: road-coloured squares on the tile), the clipping of dots at the picture's edge
// (in the palette modes at the tile's edge inside the page), a second painting that
// leaves the road as it was, and the fatal painting without a box.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "dx3d/texture.hpp"
#include "dx3d_anim/animsys.hpp"
#include "effects_fixture.hpp"
#include "engine/road_records.hpp"
#include "game/effects/particles.hpp"
#include "game/effects/radar.hpp"
#include "vezaroz/gfx.hpp"

namespace {

int g_RadarTextureNumber = -1;

int radar_no_mesh(int, const char*)
{
    return 0;
}

int radar_texture_loader(const char*, int)
{
    return g_RadarTextureNumber;
}

class Radar : public ::testing::Test {
protected:
    void TearDown() override
    {
        set_particle_animations(nullptr);
        m_Anims.exit();
        reset_animsys_loaders();
        d3d_release_textures();
        g_road.m_chunks.destroy();
        g_chunks.destroy();
        exit_xvga_lib();
        xvga_reset_for_tests();
    }
    // The 2D layer at the depth, and the radar picture (in the palette modes the tile at
    // (tile_x, tile_y) of a page) in the animations the radar reads.
    void Start(bool textured, int width, int height, int tile_x = 0, int tile_y = 0, int page = 0)
    {
        m_Textured = textured;
        ASSERT_EQ(xvga_start_test_screen(textured ? 16 : 8), 1);
        // The game palette's entries the map uses: black, the road's dark green, and the
        // transparent index.
        plat::DDPaletteEntry* palette = xvga_palette_table();
        palette[0] = {0, 0, 0, 0};
        palette[13] = {0, 102, 51, 0};
        palette[254] = {0, 0, 0, 0};
        d3d_init_textures(4);
        const plat::DDPixelFormat format = textured ? plat::dd_format_565() : plat::dd_format_8bit();
        if (textured) {
            g_RadarTextureNumber = _d3d_texture_ptr.get_new();
            Picture(g_RadarTextureNumber, width, height, format, 0x1234);
        } else {
            const int page_number = _d3d_texture_ptr.get_new();
            ASSERT_EQ(page_number, 0);
            Picture(page_number, page, page, format, 0x77);
            g_RadarTextureNumber = _d3d_texture_ptr.get_new();
            c_texture& tile = _d3d_texture_ptr[g_RadarTextureNumber];
            tile.tile = 1;
            tile.left = static_cast<float>(tile_x) / static_cast<float>(page);
            tile.top = static_cast<float>(tile_y) / static_cast<float>(page);
            tile.right = static_cast<float>(tile_x + width) / static_cast<float>(page);
            tile.bottom = static_cast<float>(tile_y + height) / static_cast<float>(page);
        }
        set_animsys_loaders({&radar_no_mesh, &radar_texture_loader, nullptr});
        m_Anims.init(2, 2, 2, 2);
        const int a = m_Anims.add_anim("RADAR", 1);
        m_Anims.add_frame(a, "RADAR.D3D", textured ? "HIRADAR.PCX" : "LORADAR.PCX", -1);
        set_particle_animations(&m_Anims);
    }
    static void Picture(int n, int width, int height, const plat::DDPixelFormat& format, std::uint32_t fill)
    {
        c_texture& t = _d3d_texture_ptr[n];
        t.width = width;
        t.height = height;
        t.memory_surface = {create_format_surface(width, height, 0, format)};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                Put(*t.memory_surface[0], x, y, fill);
    }
    static void Put(plat::DDSurface& s, int x, int y, std::uint32_t v)
    {
        const int bytes = static_cast<int>(s.pixel_format().bit_count / 8);
        std::memcpy(s.pixels() + y * s.pitch() + x * bytes, &v, static_cast<std::size_t>(bytes));
    }
    // The road's entry points.
    static void Road(const std::vector<D3DVECTOR>& points)
    {
        alloc_road_for_tests(static_cast<int>(points.size()));
        for (std::size_t i = 0; i < points.size(); ++i)
            g_road.chunk(static_cast<int>(i)).m_point = points[i];
    }
    static std::vector<D3DVECTOR> StraightAlongX(int chunks, float z)
    {
        std::vector<D3DVECTOR> out;
        for (int i = 0; i < chunks; ++i)
            out.push_back({10.0f * static_cast<float>(i), 0.0f, z});
        return out;
    }
    plat::DDSurface& Painted() const
    {
        return *_d3d_texture_ptr[m_Textured ? g_RadarTextureNumber : 0].memory_surface[0];
    }
    std::uint32_t Pixel(int x, int y) const
    {
        const plat::DDSurface& s = Painted();
        const int bytes = static_cast<int>(s.pixel_format().bit_count / 8);
        std::uint32_t v = 0;
        std::memcpy(&v, s.pixels() + y * s.pitch() + x * bytes, static_cast<std::size_t>(bytes));
        return v;
    }
    std::vector<std::uint8_t> Bytes() const
    {
        const plat::DDSurface& s = Painted();
        return {s.pixels(), s.pixels() + static_cast<std::ptrdiff_t>(s.pitch()) * s.height()};
    }
    // A palette colour as the painted surface holds it.
    static std::uint32_t Colour(std::uint32_t index) { return convert_color(index, 8); }

    c_animsys m_Anims;
    bool m_Textured = true;
};

TEST_F(Radar, AStraightStageAlongXGivesASquareBoxAndARoadAcrossTheMiddleRow)
{
    Start(true, 128, 128);
    Road(StraightAlongX(100, 40.0f));
    init_radar(true, false);
    const RadarPicture& r = radar_picture();
    EXPECT_TRUE(r.set_up);
    EXPECT_FLOAT_EQ(r.max_x - r.min_x, 990.0f);
    EXPECT_FLOAT_EQ(r.max_z - r.min_z, 990.0f);
    EXPECT_FLOAT_EQ(r.box_centre.x, 495.0f);
    EXPECT_FLOAT_EQ(r.box_centre.z, 40.0f);
    EXPECT_EQ(r.picture_centre.x, 64.0f);
    EXPECT_EQ(r.picture_centre.z, 64.0f);

    const std::uint32_t road = Colour(13);
    const std::uint32_t border = Colour(0);
    const std::uint32_t background = Colour(254);
    ASSERT_NE(road, border);
    ASSERT_NE(road, background);
    // Rows 62 to 65 are road from the first dot to the last (the 5-pixel margins),
    // rows 60, 61, 66 and 67 its outline, the rest the background.
    for (int x = 5; x < 122; ++x) {
        for (int y = 62; y <= 65; ++y)
            EXPECT_EQ(Pixel(x, y), road) << x << "," << y;
        for (int y : {60, 61, 66, 67})
            EXPECT_EQ(Pixel(x, y), border) << x << "," << y;
    }
    for (int y : {0, 30, 59, 68, 100, 127})
        for (int x : {0, 64, 127})
            EXPECT_EQ(Pixel(x, y), background) << x << "," << y;
    EXPECT_EQ(Pixel(127, 64), background);
}

TEST_F(Radar, PaintingTheRoadAgainLeavesThePicture)
{
    // A diagonal road: each dot's outline overlaps the road of its neighbours.
    Start(true, 64, 64);
    std::vector<D3DVECTOR> road;
    for (int i = 0; i < 40; ++i)
        road.push_back({3.0f * static_cast<float>(i), 0.0f, 2.0f * static_cast<float>(i)});
    Road(road);
    init_radar(true, false);
    const std::vector<std::uint8_t> once = Bytes();
    paint_radar_road();
    EXPECT_EQ(Bytes(), once);
    EXPECT_EQ(Pixel(32, 32), Colour(13));
}

TEST_F(Radar, DotsAreCutAtThePicturesEdge)
{
    struct Case {
        const char* what;
        bool textured;
        int width, height, tile_x, tile_y;
    };
    const Case cases[] = {
        {"a textured picture", true, 64, 64, 0, 0},
        {"a tile inside its page", false, 40, 40, 64, 48},
        {"a tile at the page's corner", false, 40, 40, 0, 0},
        {"a flat tile", false, 40, 20, 100, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        Start(c.textured, c.width, c.height, c.tile_x, c.tile_y, 256);
        Road(StraightAlongX(50, 0.0f));
        init_radar(c.textured, true);
        const RadarPicture& r = radar_picture();
        EXPECT_EQ(r.offset_x, c.tile_x);
        EXPECT_EQ(r.offset_y, c.tile_y);
        // A point a dot beyond the box's top-left corner, painted on the finished map.
        const float scale = (r.max_x - r.min_x) / static_cast<float>(r.width - 10);
        g_road.chunk(0).m_point = {r.box_centre.x - (r.picture_centre.x - static_cast<float>(c.tile_x)) * scale, 0.0f,
                                   r.box_centre.z + (r.picture_centre.z - static_cast<float>(c.tile_y)) * scale};
        const std::vector<std::uint8_t> before = Bytes();
        paint_radar_road();
        const std::vector<std::uint8_t> after = Bytes();
        const plat::DDSurface& s = Painted();
        const int bytes = static_cast<int>(s.pixel_format().bit_count / 8);
        const std::uint32_t road = Colour(13);
        // The corner pixel is road; nothing outside the picture's rectangle changed.
        EXPECT_EQ(Pixel(c.tile_x, c.tile_y), road);
        EXPECT_EQ(Pixel(c.tile_x + 1, c.tile_y + 1), road);
        int changed_outside = 0;
        for (int y = 0; y < s.height(); ++y)
            for (int i = 0; i < s.width() * bytes; ++i) {
                const int x = i / bytes;
                const bool inside = x >= c.tile_x && x < c.tile_x + c.width && y >= c.tile_y && y < c.tile_y + c.height;
                const auto k = static_cast<std::size_t>(y * s.pitch() + i);
                if (!inside && before[k] != after[k])
                    ++changed_outside;
            }
        EXPECT_EQ(changed_outside, 0);
        if (!c.textured) {
            // The palette modes keep the tile's own picture round the dots.
            EXPECT_EQ(Pixel(c.tile_x + c.width - 1, c.tile_y), 0x77u);
        }
    }
}

TEST_F(Radar, ARoadOfOnePointPaintsOneDotAtTheCentre)
{
    Start(true, 32, 32);
    Road({{7.0f, 0.0f, 7.0f}, {7.0f, 0.0f, 7.0f}});
    init_radar(true, false);
    EXPECT_EQ(Pixel(16, 16), Colour(13));
    EXPECT_EQ(Pixel(14, 14), Colour(13));
    EXPECT_EQ(Pixel(12, 12), Colour(0));
    EXPECT_EQ(Pixel(0, 0), Colour(254));
}

using RadarDeathTest = Radar;

TEST_F(RadarDeathTest, PaintingWithoutABoxEndsTheGame)
{
    // The child starts afresh, before any radar was set up.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(paint_radar_road(), ::testing::ExitedWithCode(1),
                ::testing::HasSubstr("Road bounding box not initted!"));
}

} // namespace

namespace {

// The generated stage's map on the generated "hiradar" picture, drawn on a quad facing the
// camera in an OpenGL frame: every chunk's entry point shows the road's green where the
// map puts it, the picture's corners do not.
class RadarFrame : public gametest::EffectsFrame {};

TEST_F(RadarFrame, AQuadWithTheRadarTextureShowsTheStagesRoad)
{
    LoadAnimation("ANIMGEN.INI", "RADAR");
    // The game palette's entries the map uses (the race loads the whole palette).
    plat::DDPaletteEntry* palette = xvga_palette_table();
    palette[0] = {0, 0, 0, 0};
    palette[13] = {0, 102, 51, 0};
    palette[254] = {0, 0, 0, 0};
    init_radar(true, false);
    const RadarPicture& r = radar_picture();
    ASSERT_EQ(r.width, 128);
    d3d_look_at_matrix(m_View, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {0, 1, 0}, 0.0f);
    d3d_device.set_view_transform(m_View);
    constexpr float kHalf = 4.0f, kDepth = 10.0f;
    constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
    const plat::D3DLVERTEX quad[4] = {{-kHalf, kHalf, kDepth, 0, kWhite, 0, 0.0f, 0.0f},
                                      {kHalf, kHalf, kDepth, 0, kWhite, 0, 1.0f, 0.0f},
                                      {kHalf, -kHalf, kDepth, 0, kWhite, 0, 1.0f, 1.0f},
                                      {-kHalf, -kHalf, kDepth, 0, kWhite, 0, 0.0f, 1.0f}};
    d3d_clear_viewport(plat::D3DCLEAR_TARGET | plat::D3DCLEAR_ZBUFFER);
    ASSERT_EQ(d3d_device.begin_scene(), plat::D3D_OK);
    d3d_device.set_fog_enable(0);
    d3d_device.set_texture(r.picture_texture);
    d3d_device.set_world_transform(d3d_identity());
    ASSERT_EQ(d3d_device.draw_primitive(plat::D3DPT_TRIANGLEFAN, plat::D3DVT_LVERTEX, quad, 4, 0), plat::D3D_OK);
    d3d_device.end_scene();
    gametest::ReadBackScreen(kWidth, kHeight, m_Pixels);
    SaveBmp("radar_map.bmp");

    const auto green = [](std::uint32_t p) {
        const int red = static_cast<int>((p >> 16) & 0xFF), g = static_cast<int>((p >> 8) & 0xFF),
                  b = static_cast<int>(p & 0xFF);
        return g > red + 40 && g > b + 20;
    };
    // The map's dots in the picture, and the green's extent on the screen.
    const float scale = (r.max_x - r.min_x) / 118.0f;
    std::vector<std::pair<float, float>> dots;
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (int i = 0; i < g_road.chunk_count(); ++i) {
        const D3DVECTOR& p = g_road.chunk(i).m_point;
        const float px = std::trunc((p.x - r.box_centre.x) / scale + 64.0f);
        const float py = std::trunc(-(p.z - r.box_centre.z) / scale + 64.0f);
        dots.emplace_back(px, py);
        x0 = std::min(x0, px - 2.0f), x1 = std::max(x1, px + 2.0f);
        y0 = std::min(y0, py - 2.0f), y1 = std::max(y1, py + 2.0f);
    }
    int sx0 = kWidth, sy0 = kHeight, sx1 = -1, sy1 = -1;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (green(Pixel(x, y))) {
                sx0 = std::min(sx0, x), sx1 = std::max(sx1, x);
                sy0 = std::min(sy0, y), sy1 = std::max(sy1, y);
            }
    ASSERT_GT(sx1, sx0 + 50) << "no road shown";
    ASSERT_GT(sy1, sy0 + 50) << "no road shown";
    // Each dot, placed within the screen's extent as within the picture's, shows green;
    // the middle of the box (inside the loop) and the outside do not.
    const auto at = [&](float px, float py) {
        const auto x =
            static_cast<int>(static_cast<float>(sx0) + (px - x0) / (x1 - x0) * static_cast<float>(sx1 - sx0));
        const auto y =
            static_cast<int>(static_cast<float>(sy0) + (py - y0) / (y1 - y0) * static_cast<float>(sy1 - sy0));
        return Pixel(x, y);
    };
    int shown = 0;
    for (const auto& [px, py] : dots)
        shown += green(at(px, py)) ? 1 : 0;
    EXPECT_EQ(shown, static_cast<int>(dots.size()));
    EXPECT_FALSE(green(at((x0 + x1) / 2.0f + 4.0f, (y0 + y1) / 2.0f)));
    EXPECT_FALSE(green(Pixel(sx0 - 10, sy0 - 10)));
    EXPECT_FALSE(green(Pixel(sx1 + 10, sy1 + 10)));
    // The picture is square: the stage's loop shows taller than wide, as in the world.
    EXPECT_NEAR(static_cast<float>(sy1 - sy0) / static_cast<float>(sx1 - sx0), (y1 - y0) / (x1 - x0), 0.3f);
}

} // namespace
