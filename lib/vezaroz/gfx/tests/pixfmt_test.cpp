/*
 * Checks how colours become pixels and how blits and clip limits treat rectangles that leave the
 * surface. The conversion tests rest on one shared state, the XvgaConversion channels derived from
 * the masks of the current format. Starting a mode fills it from the screen, and
 * set_xvga_pixel_format replaces it, so tests start a mode before they convert. The blit tests
 * fill a source with a pattern that tells positions apart and read back single pixels to see which
 * source pixel landed where. Resets and settings made before a start count, because the layer
 * picks up the display format when it starts.
 */
#include "gfx_fixture.hpp"

namespace {

using gfxtest::GfxTest;

// Position is the lowest bit of a channel's mask, width its number of bits, and shift is what an
// 8-bit component loses to fit. Green in 565 has the mask 0x07E0: position 5, width 6, shift 2.
TEST_F(GfxTest, ChannelsOf565And555)
{
    struct Case {
        plat::DDPixelFormat format;
        int pos[3], width[3];
    };
    const Case cases[] = {{plat::dd_format_565(), {11, 5, 0}, {5, 6, 5}},
                          {plat::dd_format_555(), {10, 5, 0}, {5, 5, 5}}};
    for (const Case& c : cases) {
        xvga_reset_for_tests();
        plat::dd_set_16bit_format(c.format);
        start(9, false);
        const XvgaConversion& k = xvga_conversion();
        const XvgaChannel* ch[3] = {&k.red, &k.green, &k.blue};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(ch[i]->position, c.pos[i]) << i;
            EXPECT_EQ(ch[i]->width, c.width[i]) << i;
            EXPECT_EQ(ch[i]->shift, 8 - c.width[i]) << i;
        }
        // Position 32 lies outside any pixel and marks a channel the format does not have.
        EXPECT_EQ(k.alpha.position, 32);
    }
}

// Colours here have red in the low byte, then green, then blue. Zero is kept for transparent
// pixels, so a colour that would come out as 0 without being the key gets the lowest red bit: 1 <<
// 11 in 565, 1 << 10 in 555. Grey 0x80 in 565 is 16 << 11 | 32 << 5 | 16 = 0x8410.
TEST_F(GfxTest, ConvertColorTables)
{
    struct Case {
        std::uint32_t colour, in565, in555;
    };
    const Case cases[] = {
        {0x00FFFFFF, 0xFFFF, 0x7FFF}, // white
        {0x000000FF, 0xF800, 0x7C00}, // pure red (red in the low byte)
        {0x0000FF00, 0x07E0, 0x03E0}, // green
        {0x00FF0000, 0x001F, 0x001F}, // blue
        {0x007F00FF, 0x0000, 0x0000}, // the colour key: transparent
        {0x00000000, 0x0800, 0x0400}, // black is nudged to red 1
        {0x00070307, 0x0800, 0x0400}, // too dark for the channels: nudged too
        {0x00808080, 0x8410, 0x4210}, // grey
    };
    for (int pass = 0; pass < 2; ++pass) {
        xvga_reset_for_tests();
        plat::dd_set_16bit_format(pass == 0 ? plat::dd_format_565() : plat::dd_format_555());
        start(9, false);
        // Set again in each pass, since the reset above starts the layer afresh.
        set_color_key_rgb(0x7F00FF);
        for (const Case& c : cases)
            EXPECT_EQ(convert_color(c.colour, 24), pass == 0 ? c.in565 : c.in555)
                << std::hex << c.colour << (pass == 0 ? " 565" : " 555");
    }
}

TEST_F(GfxTest, SquaringHalvesMidComponents)
{
    start(9, false);
    // 128 >> 3 = 16, and 16 << 11 = 0x8000; squaring halves the component first, which gives 8 <<
    // 11.
    EXPECT_EQ(convert_color(0x000080, 24), 0x8000u);
    set_color_squaring(1);
    EXPECT_EQ(convert_color(0x000080, 24), 0x4000u) << "128 * 128 / 256 = 64, then >> 3";
}

TEST_F(GfxTest, PaletteIndexConversionAndTransparency)
{
    start(9, false);
    plat::DDPaletteEntry* t = xvga_palette_table();
    t[10] = {255, 0, 0, 0};
    // Indexes 11 and 254 hold the same black, so only the index can account for their different
    // results.
    t[11] = {0, 0, 0, 0};
    t[254] = {0, 0, 0, 0};
    EXPECT_EQ(convert_color(10, 8), 0xF800u);
    EXPECT_EQ(convert_color(11, 8), 0x0800u) << "a black that is not index 254 gets red 1";
    EXPECT_EQ(convert_color(254, 8), 0u) << "index 254 is transparent";
    // store_pixel builds the pixel without the nudge.
    std::uint8_t px[3] = {0xAA, 0xAA, 0xAA};
    // convert_color gives 0x0800 for this same index. Code that stores palette pixels directly
    // must have nudged its table beforehand if blacks are to stay visible.
    store_pixel(11, 8, px);
    EXPECT_EQ(px[0] | (px[1] << 8), 0);
    store_pixel(10, 8, px);
    EXPECT_EQ(px[0] | (px[1] << 8), 0xF800);
    EXPECT_EQ(px[2], 0xAA) << "a 16-bit store writes two bytes";
    // Black is the key colour while no other is set (0 at start).
    store_pixel(0x000000, 24, px);
    EXPECT_EQ(px[0] | (px[1] << 8), 0);
    set_color_key_rgb(0x7F00FF);
    // With another key set, black is an ordinary colour again, and the RGB path of store_pixel
    // does nudge it.
    store_pixel(0x000000, 24, px);
    EXPECT_EQ(px[0] | (px[1] << 8), 0x0800);
    // A 16-bit value for a 16-bit screen is stored unchanged, low byte first.
    store_pixel(0xBEEF, 16, px);
    EXPECT_EQ(px[0] | (px[1] << 8), 0xBEEF);
}

TEST_F(GfxTest, TwentyFourBitScreenConversions)
{
    plat::dd_set_display_modes({{640, 480, 24}});
    start(17, false);
    xvga_palette_table()[5] = {1, 2, 3, 0};
    // Red is in the highest byte of the result, the reverse of the 24-bit input colours. Stored
    // low byte first, that puts blue 3 at px[0] and red 1 at px[2].
    EXPECT_EQ(convert_color(5, 8), 0x010203u);
    std::uint8_t px[3] = {};
    store_pixel(5, 8, px);
    EXPECT_EQ(px[0], 3);
    EXPECT_EQ(px[2], 1);
    // A 16-bit value widened by the conversion format's masks.
    set_xvga_pixel_format(32, plat::DDPF_RGB, 0, 16, 0xF800, 0x07E0, 0x001F, 0);
    store_pixel(0xF800, 16, px);
    EXPECT_EQ(px[0], 0);
    EXPECT_EQ(px[1], 0);
    // The five red bits, 31, are shifted up by 3 and the low bits stay 0, so full red widens to
    // 0xF8 and not 0xFF.
    EXPECT_EQ(px[2], 0xF8);
    // Storing an RGB colour is only possible on 16-bit screens; the message names the depth.
    EXPECT_EXIT(store_pixel(0x123456, 24, px), ::testing::ExitedWithCode(1),
                "Translation from 24 bits to 24 bits not supported");
}

TEST_F(GfxTest, EightBitScreenRules)
{
    plat::dd_set_display_modes({{640, 480, 8}});
    start(3, false);
    EXPECT_EQ(get_color_mode(), 0);
    // On a palettised screen the index is the pixel value, so it passes through; deeper colours
    // have no index to map to and end the program.
    EXPECT_EQ(convert_color(77, 8), 77u);
    EXPECT_EXIT(convert_color(1, 16), ::testing::ExitedWithCode(1), "Fout: not yet supported");
    EXPECT_EXIT(convert_color(1, 24), ::testing::ExitedWithCode(1),
                "Translation from 24 bits to 8 bit palettized not supported");
}

// No mode is started here, so no format is known. The check comes before any write, which is why a
// null target can be passed to store_pixel.
TEST_F(GfxTest, ConversionNeedsTheFormatFirst)
{
    EXPECT_EXIT(convert_color(1, 24), ::testing::ExitedWithCode(1), "please use get_xvga_pixel_format first");
    EXPECT_EXIT(store_pixel(1, 8, nullptr), ::testing::ExitedWithCode(1), "please use get_xvga_pixel_format first");
}

TEST_F(GfxTest, AlphaFormatsAndTheirLogLines)
{
    start(9, false);
    // Starting the mode writes to the log as well; emptying it leaves just the lines of the two
    // format changes to count.
    clear_log();
    set_xvga_pixel_format(32, plat::DDPF_RGB | plat::DDPF_ALPHAPIXELS, 0, 16, 0x0F00, 0x00F0, 0x000F, 0xF000);
    set_color_key_rgb(0x7F00FF);
    // Alpha 0x80 >> 4 = 8 goes into the top four bits, above the full 0xFFF of white.
    EXPECT_EQ(convert_color(0x80FFFFFFu, 32), 0x8FFFu);
    EXPECT_EQ(convert_color(0xFF7F00FFu, 32), 0u) << "the key colour is transparent whatever its alpha";
    set_xvga_pixel_format(32, plat::DDPF_RGB, 0, 16, 0xF800, 0x07E0, 0x001F, 0);
    const auto lines = log_lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], " RGBA: 4:4:4:4");
    EXPECT_EQ(lines[1], " RGB: 5:6:5");
    // A palettised format changes nothing.
    set_xvga_pixel_format(32, plat::DDPF_PALETTEINDEXED8 | plat::DDPF_RGB, 0, 8, 0, 0, 0, 0);
    EXPECT_EQ(xvga_conversion().red.position, 11);
}

TEST_F(GfxTest, ChannelWithoutMaskGivesNothing)
{
    start(9, false);
    // A format without blue bits: blue sits at position 32 and is left out.
    set_xvga_pixel_format(32, plat::DDPF_RGB, 0, 16, 0xF800, 0x07E0, 0, 0);
    EXPECT_EQ(xvga_conversion().blue.position, 32);
    // White without blue is 0xF800 | 0x07E0 = 0xFFE0.
    EXPECT_EQ(convert_color(0x00FFFFFF, 24), 0xFFE0u);
    EXPECT_EQ(convert_color(0x00FF0000, 24), 0x0800u) << "pure blue is black here: nudged to red 1";
    // Only the depth is changed, which sends store_pixel down its 24-bit path while the format
    // without blue stays in force.
    xvga_screen_depth = 24;
    std::uint8_t px[3] = {0xAA, 0xAA, 0xAA};
    store_pixel(0xFFFF, 16, px);
    EXPECT_EQ(px[0], 0) << "no blue to widen";
    EXPECT_EQ(px[2], 0xF8);
}

// Fills the buffer screen with a pattern whose pixel (x, y) is x + 640 y (16 bits).
void fill_pattern(plat::DDSurface& s)
{
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x) {
            // The value is x + 7y in 16 bits, low byte first, so pixel (620, 470) holds 620 + 3290
            // = 3910.
            const int v = (x + 7 * y) & 0xFFFF;
            s.pixels()[y * s.pitch() + 2 * x] = static_cast<std::uint8_t>(v);
            s.pixels()[y * s.pitch() + 2 * x + 1] = static_cast<std::uint8_t>(v >> 8);
        }
}

// Focus 2 is the buffer screen and focus 1 the back screen. The first four numbers after them are
// the source rectangle, the next four the destination; right and bottom are exclusive.
TEST_F(GfxTest, ClipBlitClipsTheSourceAtEveryEdge)
{
    start(9, false);
    fill_pattern(*xvga_buffer_screen);
    // Negative left and top are raised to 0; the destination stays as given.
    clip_blit(2, 1, -10, -10, 100, 100, 0, 0, 100, 100, 0);
    EXPECT_EQ(px16(*xvga_back_screen, 0, 0), 0);
    EXPECT_EQ(px16(*xvga_back_screen, 99, 99), 99 + 7 * 99);
    // Right and bottom beyond the screen are lowered; the clipped source is stretched
    // over the whole destination.
    clear_screen(1, 0);
    // The source is cut to 620..640 by 470..480, which is 20 by 10, and fills 40 by 20. Each
    // source pixel covers two by two, so destination column 2 shows source column 621.
    clip_blit(2, 1, 620, 470, 700, 500, 0, 0, 40, 20, 0);
    EXPECT_EQ(px16(*xvga_back_screen, 0, 0), 620 + 7 * 470);
    EXPECT_EQ(px16(*xvga_back_screen, 2, 0), 621 + 7 * 470);
    EXPECT_EQ(px16(*xvga_back_screen, 39, 19), 639 + 7 * 479);
    // Entirely outside or empty: nothing.
    clear_screen(1, 0x5555);
    // One rectangle beyond each edge in turn, then one of zero width. The fill 0x5555 would be
    // overwritten by any drawing.
    const int outside[][4] = {{-50, 0, -1, 10}, {641, 0, 700, 10}, {0, -30, 10, -1}, {0, 481, 10, 500}, {5, 5, 5, 9}};
    for (const auto& r : outside) {
        clip_blit(2, 1, r[0], r[1], r[2], r[3], 0, 0, 10, 10, 0);
        EXPECT_EQ(px16(*xvga_back_screen, 0, 0), 0x5555) << r[0] << "," << r[1];
    }
    // An unknown source focus does nothing; an unknown destination is fatal.
    clip_blit(5, 1, 0, 0, 10, 10, 0, 0, 10, 10, 0);
    EXPECT_EQ(px16(*xvga_back_screen, 0, 0), 0x5555);
    EXPECT_EXIT(clip_blit(2, 4, 0, 0, 10, 10, 0, 0, 10, 10, 0), ::testing::ExitedWithCode(1),
                "unidentified focus error \\(4\\)");
}

TEST_F(GfxTest, BlitsWithTheSourceKey)
{
    start(9, false);
    set_color_mode(1);
    clear_screen(2, 0x1111);
    // The top left 5 by 5 of the buffer takes the key value, so (2, 2) is a key pixel and (7, 7)
    // is not.
    fill_screen_rect(2, 0, 0, 5, 5, xvga_buffer_screen->color_key().low);
    clear_screen(1, 0x2222);
    clip_blit(2, 1, 0, 0, 10, 10, 0, 0, 10, 10, 8);
    EXPECT_EQ(px16(*xvga_back_screen, 2, 2), 0x2222) << "key pixels are skipped";
    EXPECT_EQ(px16(*xvga_back_screen, 7, 7), 0x1111);
    // Flag 8 above asks for the source key; with 0 the key pixels are copied like the rest.
    clip_blit(2, 1, 0, 0, 10, 10, 0, 0, 10, 10, 0);
    EXPECT_EQ(px16(*xvga_back_screen, 2, 2), xvga_buffer_screen->color_key().low);
}

TEST_F(GfxTest, BltSurfToSurfClipsBothRectangles)
{
    start(9, false);
    auto src = create_plain_surface(16, 8);
    auto dst = create_plain_surface(32, 32);
    fill_pattern(*src);
    clear_surface(dst.get(), 0x7777);
    // A source entirely right of the source surface: nothing, no error.
    EXPECT_EQ(blt_surf_2_surf(src.get(), dst.get(), 20, 0, 30, 8, 0, 0, 10, 8, 0), 0);
    EXPECT_EQ(px16(*dst, 0, 0), 0x7777);
    // A destination hanging over the top left corner is cut there (and the source is
    // then stretched over what is left).
    EXPECT_EQ(blt_surf_2_surf(src.get(), dst.get(), 0, 0, 4, 4, -4, -4, 4, 4, 0), 0);
    // Four by four source pixels fill the four by four that is left, so (0, 0) shows source (0,
    // 0), although that corner was first aimed at (-4, -4).
    EXPECT_EQ(px16(*dst, 0, 0), 0);
    EXPECT_EQ(px16(*dst, 3, 3), 3 + 7 * 3);
    // Right and bottom beyond the surfaces are lowered.
    clear_surface(dst.get(), 0x7777);
    // The 16 by 8 source is cut to 12..16 by 4..8 and the destination already ends at 32, so both
    // are 4 by 4 and the last pixel is source (15, 7).
    EXPECT_EQ(blt_surf_2_surf(src.get(), dst.get(), 12, 4, 40, 40, 28, 28, 32, 32, 0), 0);
    EXPECT_EQ(px16(*dst, 28, 28), 12 + 7 * 4);
    EXPECT_EQ(px16(*dst, 31, 31), 15 + 7 * 7);
    // Empty or inverted rectangles draw nothing.
    clear_surface(dst.get(), 0x7777);
    // Zero width first, then right less than left. Both return 0, so a caller cannot tell them
    // from a blit that drew.
    EXPECT_EQ(blt_surf_2_surf(src.get(), dst.get(), 4, 0, 4, 8, 0, 0, 8, 8, 0), 0);
    EXPECT_EQ(blt_surf_2_surf(src.get(), dst.get(), 10, 0, 5, 8, 0, 0, 8, 8, 0), 0);
    EXPECT_EQ(px16(*dst, 0, 0), 0x7777);
    plat::dd_inject_failure(plat::DDCall::GetSurfaceDesc, plat::DDERR_SURFACELOST);
    EXPECT_EXIT(blt_surf_2_surf(src.get(), dst.get(), 0, 0, 4, 4, 0, 0, 4, 4, 0), ::testing::ExitedWithCode(1),
                "getting source surface desc \\(access to surface denied because memory is gone\\)");
}

TEST_F(GfxTest, ClipLimits)
{
    start(9, false);
    // After a start the limits span the screen; right is 640, one past the last column.
    EXPECT_TRUE(xvga_clip_limits().set);
    EXPECT_EQ(xvga_clip_limits().right, 640);
    set_clip_limits(10, 20, 30, 40);
    EXPECT_EQ(xvga_clip_limits().top, 20);
    EXPECT_EXIT(set_clip_limits(-1, 0, 10, 10), ::testing::ExitedWithCode(1), "illegal clipping limit top x");
    // A top below the bottom is reported as a bad top, though both values are on the screen.
    EXPECT_EXIT(set_clip_limits(0, 5, 10, 4), ::testing::ExitedWithCode(1), "illegal clipping limit top y");
    EXPECT_EXIT(set_clip_limits(0, 0, 641, 10), ::testing::ExitedWithCode(1), "illegal clipping limit bottom x");
    EXPECT_EXIT(set_clip_limits(0, 0, 10, 481), ::testing::ExitedWithCode(1), "illegal clipping limit bottom y");
}

TEST_F(GfxTest, DataPathPrefersTheCurrentFolder)
{
    char path[260];
    // The name is looked up in the current folder first, so the folder part of the wanted path is
    // dropped once rc.img exists here.
    testsupport::write_text("rc.img", "x");
    EXPECT_STREQ(get_data_path(path, "C:\\GAME\\DATA\\rc.img"), "rc.img");
    EXPECT_STREQ(get_data_path(path, "rc.ind"), "rc.ind") << "no root set: the bare name";
    set_data_root("D:", "\\GAME\\");
    // rc.ind is not in the current folder, so the drive and root are put in front of the bare name
    // and "sub" is lost.
    EXPECT_STREQ(get_data_path(path, "sub\\rc.ind"), "D:\\GAME\\rc.ind");
    const auto lines = log_lines();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "path=rc.img");
    EXPECT_EQ(lines[4], "failed goto path=D:\\GAME\\rc.ind");
}

} // namespace
