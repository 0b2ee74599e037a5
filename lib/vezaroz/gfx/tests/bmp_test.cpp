#include "gfx_fixture.hpp"
#include "vezaroz/picfile.hpp"

namespace {

using gfxtest::GfxTest;

// The expected picture: the screen filled with `background` and a box of `box` at
// (10, 20)-(30, 25), both as 0x00RRGGBB.
std::vector<std::uint8_t> expected_bmp(int w, int h, std::uint32_t background, std::uint32_t box)
{
    std::vector<std::uint32_t> rgb(static_cast<std::size_t>(w * h), background);
    for (int y = 20; y < 25; ++y)
        for (int x = 10; x < 30; ++x)
            rgb[static_cast<std::size_t>(y * w + x)] = box;
    return picfile::write_bmp(w, h, rgb);
}

TEST_F(GfxTest, SaveBmpOf16BitScreenIsExact)
{
    start(9, false);
    clear_screen(1, 0x001F);                     // blue
    fill_screen_rect(1, 10, 20, 30, 25, 0xF800); // red
    flip_screen();
    save_bmp("shot.bmp");
    const auto got = testsupport::read_bytes("shot.bmp");
    ASSERT_EQ(got.size(), 921654u);
    EXPECT_EQ(got, expected_bmp(640, 480, 0x0000F8, 0xF80000));
    // The header fields.
    EXPECT_EQ(got[0], 'B');
    EXPECT_EQ(got[1], 'M');
    EXPECT_EQ(got[10], 54);
    EXPECT_EQ(got[28], 24);
}

TEST_F(GfxTest, SaveBmpOf555ScreenUsesItsOwnMasks)
{
    plat::dd_set_16bit_format(plat::dd_format_555());
    start(9, false);
    clear_screen(1, 0x03E0); // green in 5:5:5
    fill_screen_rect(1, 10, 20, 30, 25, 0x7C00);
    flip_screen();
    save_bmp("shot.bmp");
    EXPECT_EQ(testsupport::read_bytes("shot.bmp"), expected_bmp(640, 480, 0x00F800, 0xF80000));
}

TEST_F(GfxTest, SaveBmpOf8BitScreenGoesThroughThePalette)
{
    plat::dd_set_display_modes({{640, 480, 8}});
    start(3, false);
    plat::DDPaletteEntry entries[2] = {{10, 20, 30, 0}, {200, 100, 50, 0}};
    set_palette_entries(entries, 7, 2);
    clear_screen(1, 7);
    fill_screen_rect(1, 10, 20, 30, 25, 8);
    flip_screen();
    save_bmp("shot8.bmp");
    const auto got = testsupport::read_bytes("shot8.bmp");
    ASSERT_EQ(got.size(), 921654u);
    EXPECT_EQ(got, expected_bmp(640, 480, 0x0A141E, 0xC86432));
}

TEST_F(GfxTest, SaveBmpOf24BitScreenTakesThreeBytePixels)
{
    plat::dd_set_display_modes({{640, 480, 24}});
    start(17, false);
    clear_screen(1, 0x102030);
    fill_screen_rect(1, 10, 20, 30, 25, 0xC08040);
    flip_screen();
    save_bmp("shot24.bmp");
    const auto got = testsupport::read_bytes("shot24.bmp");
    ASSERT_EQ(got.size(), 921654u);
    EXPECT_EQ(got, expected_bmp(640, 480, 0x102030, 0xC08040));
}

TEST_F(GfxTest, SaveBmpNeedsAWritableFile)
{
    start(9, false);
    EXPECT_EXIT(save_bmp("no/such/folder/x.bmp"), ::testing::ExitedWithCode(1),
                "\\(save_bmp\\) can't create file no/such/folder/x.bmp\\.");
}

TEST(BmpFile, OddWidthsArePaddedToWholeWords)
{
    EXPECT_EQ(picfile::bmp_row_size(640), 1920u);
    EXPECT_EQ(picfile::bmp_row_size(1), 4u);
    EXPECT_EQ(picfile::bmp_row_size(3), 12u);
    const auto f = picfile::write_bmp(3, 1, {0x010203, 0x040506, 0x070809});
    EXPECT_EQ(f.size(), 54u + 12u);
    const std::vector<std::uint8_t> px(f.begin() + 54, f.end());
    EXPECT_EQ(px, (std::vector<std::uint8_t>{3, 2, 1, 6, 5, 4, 9, 8, 7, 0, 0, 0}));
}

} // namespace
