// The palette modes' display: the moving sky on the 256-colour test screen, the surfaces of
// the render foci and the accumulator's picture dump.
#include <gtest/gtest.h>
#include <plat/d3d_recording.hpp>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dx3d/device.hpp"
#include "dx3d/mesh.hpp"
#include "dx3d/texture.hpp"
#include "engine/damage.hpp"
#include "fixture.hpp"
#include "game/race/game_display.hpp"
#include "game/race/moving_sky.hpp"
#include "game/race/race_load.hpp"
#include "game/race/texture_dump.hpp"
#include "quorsupport/debuglog.hpp"
#include "respack/respack.hpp"
#include "vezaroz/fileio.hpp"
#include "vezaroz/picfile.hpp"

namespace {

// The 2D layer at 640 x 480 in 256 colours, the stage container of the product (its sky
// strips, road textures and the accumulator picture) and a container of our own.
class PaletteDisplay : public gametest::GameFolder {
protected:
    // The order matters: the folder comes first, then the 256-colour screen, then the containers,
    // and last the race settings under which a sky is allowed. The tests change single settings
    // from this starting point. A failed ASSERT here keeps the test body from running.
    void SetUp() override
    {
        GameFolder::SetUp();
        new_case();
        ASSERT_EQ(xvga_start_test_screen(8), 1);
        const auto stage = testsupport::product_dir() / "Game" / "STAGE.IMG";
        ASSERT_TRUE(xvga_init_fileio(nullptr, stage.string().c_str()));
        // A sky exactly as wide as the screen, every column its own index.
        std::vector<std::uint8_t> px(640 * 320);
        // Each pixel is one higher than its left and upper neighbours, modulo 250, so a picture
        // shifted by a column or a row gives different bytes. Column 249 of row 0 holds 249 and
        // column 250 holds 0 again.
        for (int y = 0; y < 320; ++y)
            for (int x = 0; x < 640; ++x)
                px[static_cast<std::size_t>(y * 640 + x)] = static_cast<std::uint8_t>((x + y) % 250);
        // An all-black palette will do, because the sky tests compare palette indices and not
        // colours.
        const std::vector<std::uint8_t> palette(768, 0);
        respack::write_container(
            "own", respack::pack({{"WIDE.pcx", picfile::write_pcx(640, 320, px.data(), 640, palette.data())}}));
        // The second container is opened on top of the first and both stay readable: the tests
        // take the E00 skies from the stage container and WIDE.pcx from this one.
        ASSERT_TRUE(xvga_init_fileio(nullptr, "own.IMG"));
        g_PaletteMode = true;
        g_HiColourMode = false;
        g_ScreenSize = 1;
        game_body().render_focus = 1;
        StageRecord s;
        s.skies = {"E00_SKY1.pcx", "E00_SKY2.pcx"};
        g_RaceInfo.stages = {s};
        g_RaceInfo.etappe = 0;
        g_RaceInfo.background = 0;
    }
    // The sky goes first, while the containers and the 2D layer it was built on still exist.
    void TearDown() override
    {
        exit_moving_sky();
        set_debug_output(0, 0);
        xvga_exit_fileio();
        xvga_reset_for_tests();
        g_ScreenSize = 0;
    }
    // Takes effect at the next init_moving_sky, which reads the names from the stage record; SetUp
    // has put exactly one stage there.
    static void skies(const char* first, const char* second) { g_RaceInfo.stages[0].skies = {first, second}; }
    // The indices of a surface's row from column x, n wide.
    static std::vector<std::uint8_t> row(plat::DDSurface* s, int x, int y, int n)
    {
        // Rows are pitch bytes apart, which may be more than the visible width, so row y starts at
        // y * pitch. The bytes are copied out before the unlock because the pointer holds only
        // while the surface is locked.
        int pitch = 0;
        auto* px = static_cast<std::uint8_t*>(lock_surface(s, &pitch));
        std::vector<std::uint8_t> out(px + y * pitch + x, px + y * pitch + x + n);
        unlock_surface(s, px);
        return out;
    }
    // Screen 1 is the back screen that the sky is drawn on. The tests fill it with 7 so that
    // pixels nobody has drawn can be recognised.
    static void fill_back(std::uint8_t v) { clear_screen(1, v); }
};

TEST_F(PaletteDisplay, SetUpTakesThePictureOfTheModeOrStaysOff)
{
    // Where a sky is expected, the name that must not be used is missing.pcx: picking the wrong
    // one would leave the sky off and fail the width check. Screen size 0 uses the first name, 1
    // and 3 the second.
    const struct {
        const char* what;
        bool hi_colour;
        int background;
        int screen_size;
        const char* first;
        const char* second;
        int width; // 0: the sky stays off
        const char* logged;
    } cases[] = {
        {"textured mode", true, 0, 1, "E00_SKY2.pcx", "E00_SKY2.pcx", 0, nullptr},
        {"background on", false, 1, 1, "E00_SKY2.pcx", "E00_SKY2.pcx", 0, nullptr},
        {"mode 0 takes the first", false, 0, 0, "E00_SKY2.pcx", "missing.pcx", 1280, nullptr},
        {"mode 1 takes the second", false, 0, 1, "missing.pcx", "E00_SKY2.pcx", 1280, nullptr},
        {"mode 3 takes the second", false, 0, 3, "missing.pcx", "WIDE.pcx", 640, nullptr},
        {"missing picture", false, 0, 1, "E00_SKY2.pcx", "missing.pcx", 0,
         "sky picture <missing.pcx> could not be loaded; no moving sky"},
        {"narrower than the screen", false, 0, 1, "E00_SKY2.pcx", "E00_SKY1.pcx", 0,
         "sky picture <E00_SKY1.pcx> (320x134) is smaller than the strip (640x320); no moving sky"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with an empty log; otherwise a message from an earlier case could
        // satisfy the search below.
        quor_detail::reset_debug_log_for_tests();
        set_debug_output(0, 1);
        g_HiColourMode = c.hi_colour;
        g_PaletteMode = !c.hi_colour;
        g_RaceInfo.background = c.background;
        g_ScreenSize = c.screen_size;
        skies(c.first, c.second);
        init_moving_sky();
        set_debug_output(0, 0);
        EXPECT_EQ(moving_sky().on, c.width != 0);
        EXPECT_EQ(moving_sky().surface != nullptr, c.width != 0);
        if (c.width != 0) {
            EXPECT_EQ(moving_sky().width, c.width);
            // The strip and screen sizes are the same for the screen sizes 0, 1 and 3; only the
            // picture's width differs.
            EXPECT_EQ(moving_sky().strip_height, 320);
            EXPECT_EQ(moving_sky().screen_width, 640);
        }
        if (c.logged) {
            EXPECT_NE(testsupport::read_text("debug.txt").find(c.logged), std::string::npos);
        }
        // Drawing an off sky leaves the frame alone.
        fill_back(7);
        draw_moving_sky();
        if (c.width == 0) {
            EXPECT_EQ(row(xvga_back_screen.get(), 0, 0, 640), std::vector<std::uint8_t>(640, 7));
        }
        // Called after cases with the sky off as well, so it must cope with there being no
        // surface.
        exit_moving_sky();
    }
}

TEST_F(PaletteDisplay, AnotherScreenSizeIsFatal)
{
    // EXPECT_EXIT runs the call in a child process, so the exit does not take the other tests
    // along.
    g_ScreenSize = 4;
    EXPECT_EXIT(init_moving_sky(), ::testing::ExitedWithCode(1), "\\(init_moving_sky\\) .*: Invalid screen size");
}

TEST_F(PaletteDisplay, TheHeadingScrollsTheStripAndWrapsPastThePicturesEdge)
{
    // The offsets follow W/2 x (1 - h), wrapped at the picture's width W. For W = 1280, h = -0.25
    // gives 640 x 1.25 = 800, and h = -1 gives 1280, which wraps to 0. For W = 640, h = -0.99
    // gives 636.8, rounded to 637. The strip is split when offset + 640 exceeds W: 800 + 640 does,
    // 640 + 640 just fits.
    const struct {
        const char* sky;
        float h;
        int offset;
        bool split;
    } cases[] = {
        {"E00_SKY2.pcx", -1.0f, 0, false},  {"E00_SKY2.pcx", 0.0f, 640, false}, // W - W/2
        {"E00_SKY2.pcx", 0.5f, 320, false}, {"E00_SKY2.pcx", -0.25f, 800, true}, {"E00_SKY2.pcx", 1.0f, 0, false},
        {"WIDE.pcx", -1.0f, 0, false},      {"WIDE.pcx", -0.99f, 637, true},     {"WIDE.pcx", 0.0f, 320, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.sky) + " h " + std::to_string(c.h));
        // Screen size 1 uses the second name, so the first may be missing.
        skies("missing.pcx", c.sky);
        init_moving_sky();
        // The checks below lock the sky's surface, so the test has to stop here if there is none.
        ASSERT_TRUE(moving_sky().on);
        update_moving_sky_position(c.h);
        const MovingSky& s = moving_sky();
        EXPECT_EQ(s.offset, c.offset);
        EXPECT_EQ(s.split, c.split);
        fill_back(7);
        draw_moving_sky();
        // Each row of the strip is the picture's row from the offset, wrapped at its edge;
        // the rows below the strip are untouched.
        const int w = s.width;
        // The first row, one in the middle and the last of the 320 rows in the strip.
        for (int y : {0, 150, 319}) {
            // Builds the expected row from the piece right of the offset followed by a whole row
            // from column 0, then cuts it to 640. With offset 800 in a picture 1280 wide these are
            // 480 pixels from column 800 and 160 from column 0.
            std::vector<std::uint8_t> expected = row(s.surface.get(), c.offset, y, w - c.offset);
            const std::vector<std::uint8_t> wrapped = row(s.surface.get(), 0, y, w);
            expected.insert(expected.end(), wrapped.begin(), wrapped.end());
            expected.resize(640);
            EXPECT_EQ(row(xvga_back_screen.get(), 0, y, 640), expected) << "row " << y;
        }
        // Row 320 is the first one below the strip and must still hold the fill value.
        EXPECT_EQ(row(xvga_back_screen.get(), 0, 320, 640), std::vector<std::uint8_t>(640, 7));
        exit_moving_sky();
    }
}

TEST_F(PaletteDisplay, OnlyTheBufferScreensOfFocusOneAndTwoGetTheSky)
{
    for (int focus : {0, 3}) {
        SCOPED_TRACE(focus);
        init_moving_sky();
        // The focus is changed after the sky has been set up, so it is the drawing that has to
        // look at it.
        game_body().render_focus = focus;
        fill_back(7);
        draw_moving_sky();
        EXPECT_EQ(row(xvga_back_screen.get(), 0, 0, 640), std::vector<std::uint8_t>(640, 7));
        exit_moving_sky();
    }
    game_body().render_focus = 1;
    init_moving_sky();
    draw_moving_sky();
    // The last round above left the back screen filled with 7, and nothing has cleared it since,
    // so a row that differs proves that the sky was drawn.
    EXPECT_NE(row(xvga_back_screen.get(), 0, 0, 640), std::vector<std::uint8_t>(640, 7));
}

TEST_F(PaletteDisplay, SurfacesByFocus)
{
    EXPECT_EQ(get_surface_by_focus(0), xvga_screen.get());
    EXPECT_EQ(get_surface_by_focus(1), xvga_focus_surface(1));
    EXPECT_EQ(get_surface_by_focus(2), xvga_focus_surface(2));
    // 3 and -1 lie just outside the valid range 0 to 2 on either side.
    for (int focus : {3, -1})
        EXPECT_EXIT(get_surface_by_focus(focus), ::testing::ExitedWithCode(1),
                    "Unknown surface : focus=" + std::to_string(focus) + "!");
}

// The race's 3D library in palette mode on a recording device over the 256-colour screen.
class PaletteDump : public PaletteDisplay {
protected:
    // The 256-colour screen must exist before the 3D library starts on it, and the recording
    // factory must be in place before init_d3dlib, so that the library's device comes from the
    // recorder.
    void SetUp() override
    {
        PaletteDisplay::SetUp();
        d3d_set_screen(d3d_screen_info{});
        // The alternate-device choice is program-wide; a resolution test may have left it on.
        d3d_use_alternate_device(0);
        plat::set_direct3d_factory(plat::recording_direct3d_factory(m_rec));
        init_d3dlib(1, 10, 10, 4096);
        d3d_set_texture_source(0);
    }
    // Takes things down against the order of SetUp: meshes and objects before the library that
    // made them, the library before the factory is removed, and the screen underneath last.
    void TearDown() override
    {
        _d3d_mesh_ptr.destroy();
        d3d_exit_objects();
        free_damage_objects();
        d3d_set_object_mode(1);
        exit_d3dlib();
        plat::set_direct3d_factory(nullptr);
        d3d_set_texture_partition(16.0f);
        PaletteDisplay::TearDown();
    }
    // Returns the item's bytes as they are stored in whichever open container has it; a PCX
    // picture is still packed and has to be decoded by the caller.
    static std::vector<std::uint8_t> item(const char* name)
    {
        XvgaHandle h = xvga_src_fopen(name);
        EXPECT_NE(h, nullptr);
        const int n = xvga_src_filelength(h);
        std::vector<std::uint8_t> out(static_cast<std::size_t>(n));
        xvga_src_fseek(h, 0, 0);
        xvga_src_fread(h, out.data(), 1, n);
        xvga_src_fclose(h);
        return out;
    }
    // Shared with the factory, so the test can count the device's calls while the library is
    // running.
    std::shared_ptr<plat::D3DRecorder> m_rec = std::make_shared<plat::D3DRecorder>();
};

TEST_F(PaletteDump, AccumulatorHoldsTheRacePaletteAndItsPictureIsDumpedWithIt)
{
    init_3d_library();
    const c_texture& acc = *d3d_get_texture(0);
    ASSERT_EQ(acc.width, 512);
    // The screen's palette is init.pcx's (254 black), and textures are drawn in it.
    std::vector<std::uint8_t> init_palette(768);
    ASSERT_TRUE(picfile::pcx_read_palette(item("init.pcx"), init_palette.data()));
    // The palette read from the file needs this same adjustment before it can be compared with the
    // screen's, and also with the one at the end of the dump.
    picfile::pcx_fix_palette(init_palette.data());
    const auto pal = xvga_screen->palette();
    ASSERT_NE(pal, nullptr);
    // The bytes are red, green, blue triplets: entry 100 is at 300, 301 and 302.
    for (int i : {0, 100, 215, 254, 255}) {
        const plat::DDPaletteEntry& e = pal->entry(i);
        EXPECT_EQ(e.red, init_palette[static_cast<std::size_t>(3 * i)]) << i;
        EXPECT_EQ(e.green, init_palette[static_cast<std::size_t>(3 * i + 1)]) << i;
        EXPECT_EQ(e.blue, init_palette[static_cast<std::size_t>(3 * i + 2)]) << i;
    }
    // The accumulator's texture must be given its palette exactly once.
    EXPECT_EQ(m_rec->count("SetTexturePalette " + std::to_string(acc.memory_texture)), 1u);

    // Two road textures as tiles: the first and second cells of the grid of six.
    d3d_add_texture_tiled("E00_RD2");
    d3d_add_texture_tiled("E00_RD4");
    // Writes the accumulator to PICTURE.PCX in the current folder, which is read back and taken
    // apart below.
    debug_dump_textures();
    const std::vector<std::uint8_t> file = testsupport::read_bytes("PICTURE.PCX");
    picfile::PcxHeader h;
    ASSERT_EQ(picfile::pcx_read_header(file, h), picfile::PcxStatus::Ok);
    // These are fields of the PCX header: its signature, version 5, run-length packing, 8 bits per
    // pixel and, at byte 65, a single colour plane.
    EXPECT_EQ(file[0], 10);
    EXPECT_EQ(file[1], 5);
    EXPECT_EQ(file[2], 1);
    EXPECT_EQ(file[3], 8);
    EXPECT_EQ(file[65], 1);
    EXPECT_EQ(h.width, 512);
    EXPECT_EQ(h.height, 512);
    // The bytes per line, low byte first; they equal the width, so a decoded row has no padding.
    EXPECT_EQ(file[66] | (file[67] << 8), 512);
    std::vector<std::uint8_t> px;
    ASSERT_EQ(picfile::pcx_decode(file, h, px), picfile::PcxStatus::Ok);
    // Compares every 37th row, 14 in all from 0 to 481, with the accumulator's surface in memory.
    for (int y = 0; y < 512; y += 37)
        EXPECT_EQ(std::vector<std::uint8_t>(px.begin() + y * 512, px.begin() + (y + 1) * 512),
                  row(acc.memory_surface[0].get(), 0, y, 512))
            << "row " << y;
    // Green in the first cell (85 pixels wide), red in the second, the page's colour beyond.
    const std::vector<std::uint8_t> rd2 = item("E00_RD2.pcx"), rd4 = item("E00_RD4.pcx");
    std::vector<std::uint8_t> rd2_px, rd4_px;
    picfile::PcxHeader h2, h4;
    ASSERT_EQ(picfile::pcx_decode(rd2, h2, rd2_px), picfile::PcxStatus::Ok);
    ASSERT_EQ(picfile::pcx_decode(rd4, h4, rd4_px), picfile::PcxStatus::Ok);
    // Cells are 512 / 6 = 85 pixels wide, so column 40 is in the first (0 to 84) and column 125 =
    // 85 + 40 in the second (85 to 169). As each road texture is one plain colour, its first pixel
    // stands for all of it.
    EXPECT_EQ(px[40 * 512 + 40], rd2_px[0]);
    EXPECT_EQ(px[40 * 512 + 125], rd4_px[0]);
    // Row and column 300 fall in the fourth cell each way, far from both tiles.
    EXPECT_NE(px[300 * 512 + 300], rd2_px[0]);
    EXPECT_NE(px[300 * 512 + 300], rd4_px[0]);
    ASSERT_EQ(file.size() - 769 >= 128, true);
    // A 256-colour PCX ends with the marker byte 12 and 768 palette bytes, 769 in all; the check
    // before makes sure the 128-byte header fits in front of them.
    EXPECT_EQ(file[file.size() - 769], 12);
    // The dump must carry the adjusted race palette, or the right indices would show in the wrong
    // colours.
    EXPECT_EQ(std::vector<std::uint8_t>(file.end() - 768, file.end()), init_palette);
}

} // namespace
