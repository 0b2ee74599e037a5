#include "gfx_fixture.hpp"
#include "vezaroz/picfile.hpp"

namespace {

using gfxtest::GfxTest;

std::uint32_t le(const std::vector<std::uint8_t>& f, std::size_t at, int bytes)
{
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= static_cast<std::uint32_t>(f.at(at + static_cast<std::size_t>(i))) << (8 * i);
    return v;
}

// The 54-byte header of a 24-bit BMP, field by field against the values a reader expects.
void expect_bmp_header(const std::vector<std::uint8_t>& f, std::uint32_t file_size, std::uint32_t width,
                       std::uint32_t height)
{
    ASSERT_GE(f.size(), 54u);
    const struct {
        const char* field;
        std::size_t offset;
        int bytes;
        std::uint32_t value;
    } fields[] = {
        {"magic", 0, 2, 0x4D42}, // "BM"
        {"file size", 2, 4, file_size},
        {"reserved", 6, 4, 0},
        {"pixel offset", 10, 4, 54},
        {"info header size", 14, 4, 40},
        {"width", 18, 4, width},
        {"height (bottom-up)", 22, 4, height},
        {"planes", 26, 2, 1},
        {"bit count", 28, 2, 24},
        {"compression", 30, 4, 0},
        {"image size", 34, 4, 0},
        {"x pixels per metre", 38, 4, 0},
        {"y pixels per metre", 42, 4, 0},
        {"colours used", 46, 4, 0},
        {"important colours", 50, 4, 0},
    };
    for (const auto& c : fields)
        EXPECT_EQ(le(f, c.offset, c.bytes), c.value) << c.field;
    EXPECT_EQ(f.size(), file_size);
}

// The expected pixels of a 640x480 shot: the screen filled with `background` and a box of
// `box` at (10, 20)-(30, 25), both as 0x00RRGGBB. Rows are stored bottom-up as B, G, R;
// 640 * 3 = 1920 bytes is already a multiple of 4, so these rows carry no padding.
std::vector<std::uint8_t> expected_shot_pixels(std::uint32_t background, std::uint32_t box)
{
    std::vector<std::uint8_t> px;
    px.reserve(1920u * 480u);
    for (int row = 0; row < 480; ++row) {
        const int y = 479 - row;
        for (int x = 0; x < 640; ++x) {
            const std::uint32_t c = (y >= 20 && y < 25 && x >= 10 && x < 30) ? box : background;
            px.push_back(static_cast<std::uint8_t>(c));
            px.push_back(static_cast<std::uint8_t>(c >> 8));
            px.push_back(static_cast<std::uint8_t>(c >> 16));
        }
    }
    return px;
}

// A 640x480 shot: the literal header, then the pixels.
void expect_shot(const std::vector<std::uint8_t>& got, std::uint32_t background, std::uint32_t box)
{
    expect_bmp_header(got, 921654, 640, 480); // 54 + 1920 * 480
    ASSERT_EQ(got.size(), 921654u);
    EXPECT_TRUE(std::vector<std::uint8_t>(got.begin() + 54, got.end()) == expected_shot_pixels(background, box));
}

TEST_F(GfxTest, SaveBmpOf16BitScreenIsExact)
{
    start(9, false);
    clear_screen(1, 0x001F);                     // blue
    fill_screen_rect(1, 10, 20, 30, 25, 0xF800); // red
    flip_screen();
    save_bmp("shot.bmp");
    expect_shot(testsupport::read_bytes("shot.bmp"), 0x0000F8, 0xF80000);
}

TEST_F(GfxTest, SaveBmpOf555ScreenUsesItsOwnMasks)
{
    plat::dd_set_16bit_format(plat::dd_format_555());
    start(9, false);
    clear_screen(1, 0x03E0); // green in 5:5:5
    fill_screen_rect(1, 10, 20, 30, 25, 0x7C00);
    flip_screen();
    save_bmp("shot.bmp");
    expect_shot(testsupport::read_bytes("shot.bmp"), 0x00F800, 0xF80000);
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
    expect_shot(testsupport::read_bytes("shot8.bmp"), 0x0A141E, 0xC86432);
}

TEST_F(GfxTest, SaveBmpOf24BitScreenTakesThreeBytePixels)
{
    plat::dd_set_display_modes({{640, 480, 24}});
    start(17, false);
    clear_screen(1, 0x102030);
    fill_screen_rect(1, 10, 20, 30, 25, 0xC08040);
    flip_screen();
    save_bmp("shot24.bmp");
    expect_shot(testsupport::read_bytes("shot24.bmp"), 0x102030, 0xC08040);
}

// A screenshot shows the frame flipped last: neither an older one nor what is drawn on the
// back screen after the flip.
TEST_F(GfxTest, SaveBmpShowsTheFrameFlippedLast)
{
    for (const bool windowed : {false, true}) {
        SCOPED_TRACE(windowed ? "windowed" : "full screen");
        xvga_reset_for_tests();
        start(9, windowed);
        clear_screen(1, 0x001F);                     // blue
        fill_screen_rect(1, 10, 20, 30, 25, 0xF800); // red
        flip_screen();
        fill_screen_rect(1, 10, 20, 30, 25, 0x07E0); // green, not flipped yet
        save_bmp("first.bmp");
        expect_shot(testsupport::read_bytes("first.bmp"), 0x0000F8, 0xF80000);
        clear_screen(1, 0x07E0);
        fill_screen_rect(1, 10, 20, 30, 25, 0xF800);
        flip_screen();
        save_bmp("second.bmp");
        expect_shot(testsupport::read_bytes("second.bmp"), 0x00FC00, 0xF80000);
        // Flipped again, then the back screen cleared before the shot.
        clear_screen(1, 0x001F);
        fill_screen_rect(1, 10, 20, 30, 25, 0x07E0);
        flip_screen();
        clear_screen(1, 0);
        save_bmp("third.bmp");
        expect_shot(testsupport::read_bytes("third.bmp"), 0x0000F8, 0x00FC00);
    }
}

TEST_F(GfxTest, SaveBmpNeedsAWritableFile)
{
    start(9, false);
    EXPECT_EXIT(save_bmp("no/such/folder/x.bmp"), ::testing::ExitedWithCode(1),
                "\\(save_bmp\\) can't create file no/such/folder/x.bmp\\.");
}

// Every BMP row is padded with zero bytes to a multiple of 4 bytes: readers step from row
// to row by that padded size, so a file without the padding is not a valid BMP.
TEST(BmpFile, OddWidthsArePaddedToWholeWords)
{
    EXPECT_EQ(picfile::bmp_row_size(640), 1920u);
    EXPECT_EQ(picfile::bmp_row_size(1), 4u);
    EXPECT_EQ(picfile::bmp_row_size(3), 12u);
    EXPECT_EQ(picfile::bmp_row_size(4), 12u);
    // Two rows of three pixels, top row first in the input, bottom row first in the file.
    const auto f = picfile::write_bmp(3, 2, {0x010203, 0x040506, 0x070809, 0x0A0B0C, 0x0D0E0F, 0x101112});
    expect_bmp_header(f, 54 + 2 * 12, 3, 2);
    const std::vector<std::uint8_t> px(f.begin() + 54, f.end());
    EXPECT_EQ(px, (std::vector<std::uint8_t>{0x0C, 0x0B, 0x0A, 0x0F, 0x0E, 0x0D, 0x12, 0x11, 0x10, 0, 0, 0, //
                                             3,    2,    1,    6,    5,    4,    9,    8,    7,    0, 0, 0}));
}

} // namespace
