/*
 * Checks the text drawing on real surfaces made under the Null window backend. The fixture creates
 * a window and a DirectDraw object for each test, and surface() makes small surfaces in a chosen
 * pixel format. The tests then read the pixels back to check cell size, colours, clipping and a
 * refused drawing context, while the colour conversion is tested without the fixture.
 */
#include <gtest/gtest.h>

#include "plat/text.hpp"
#include "plat/window.hpp"

namespace {

class TextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::set_window_backend(plat::WindowBackend::Null);
        plat::WindowParams p;
        window = plat::create_window(p);
        ASSERT_EQ(plat::direct_draw_create(nullptr, dd), plat::DD_OK);
        ASSERT_EQ(dd->set_cooperative_level(window, plat::DDSCL_NORMAL), plat::DD_OK);
    }
    void TearDown() override
    {
        // Drops any injected failure, so that it cannot reach the next test.
        plat::dd_clear_failures();
        plat::destroy_window(window);
        plat::reset_message_queue();
    }
    std::shared_ptr<plat::DDSurface> surface(const plat::DDPixelFormat& f, int w = 100, int h = 40)
    {
        plat::DDSurfaceDesc d;
        d.flags = plat::DDSD_CAPS | plat::DDSD_WIDTH | plat::DDSD_HEIGHT | plat::DDSD_PIXELFORMAT;
        d.width = w;
        d.height = h;
        d.format = f;
        std::shared_ptr<plat::DDSurface> s;
        EXPECT_EQ(dd->create_surface(d, s), plat::DD_OK);
        return s;
    }
    plat::Window* window = nullptr;
    std::unique_ptr<plat::DirectDraw> dd;
};

TEST_F(TextTest, FontLoadsWithAFixedCell)
{
    ASSERT_TRUE(plat::text_font_loaded());
    const plat::TextMetrics m = plat::text_metrics();
    EXPECT_EQ(m.width, 10);
    EXPECT_GE(m.height, 16);
    EXPECT_LE(m.height, 20);
    EXPECT_GT(m.ascent, 10);
}

TEST_F(TextTest, OpaqueCellsWithGlyphsInsideAndNothingOutside)
{
    auto s = surface(plat::dd_format_565());
    // The fill differs from both text colours, so a pixel drawn outside the cells shows up.
    s->blt(nullptr, nullptr, nullptr, plat::DDBLT_COLORFILL, 0x1234);
    ASSERT_EQ(plat::text_out(*s, 5, 3, "Hi", 0x00FFFF, 0xFF0000), plat::DD_OK);
    const plat::TextMetrics m = plat::text_metrics();
    int yellow = 0, blue = 0;
    for (int y = 0; y < s->height(); ++y) {
        for (int x = 0; x < s->width(); ++x) {
            const std::uint8_t* p = s->pixels() + y * s->pitch() + 2 * x;
            const int v = p[0] | (p[1] << 8);
            const bool in_box = x >= 5 && x < 5 + 2 * m.width && y >= 3 && y < 3 + m.height;
            if (!in_box) {
                ASSERT_EQ(v, 0x1234) << x << "," << y;
                continue;
            }
            // The text is yellow (0x00FFFF, in 565 0xFFE0) on blue (0xFF0000, in 565 0x001F); no
            // blended value may occur.
            ASSERT_TRUE(v == 0xFFE0 || v == 0x001F) << std::hex << v;
            (v == 0xFFE0 ? yellow : blue)++;
        }
    }
    EXPECT_GT(yellow, 20);
    EXPECT_GT(blue, yellow);
}

TEST_F(TextTest, SameTextSamePixels)
{
    auto a = surface(plat::dd_format_565());
    auto b = surface(plat::dd_format_565());
    plat::text_out(*a, 0, 0, "frameRate: 1.0", 0x00FFFF, 0xFF0000);
    // This second drawing takes its glyphs from the cache that the first one filled.
    plat::text_out(*b, 0, 0, "frameRate: 1.0", 0x00FFFF, 0xFF0000);
    EXPECT_EQ(a->to_argb(), b->to_argb());
}

TEST_F(TextTest, ClippedAtTheEdgesAndRefusedWithoutADrawingContext)
{
    auto s = surface(plat::dd_format_565(), 8, 8);
    // With cells 10 wide, the first covers x -5 to 4, the second 5 to 14, and the last two lie
    // wholly outside the 8-pixel surface.
    EXPECT_EQ(plat::text_out(*s, -5, -5, "WWWW", 0x00FFFF, 0xFF0000), plat::DD_OK);
    plat::dd_inject_failure(plat::DDCall::GetDC, plat::DDERR_SURFACEBUSY);
    s->blt(nullptr, nullptr, nullptr, plat::DDBLT_COLORFILL, 0);
    EXPECT_EQ(plat::text_out(*s, 0, 0, "A", 0x00FFFF, 0xFF0000), plat::DDERR_SURFACEBUSY);
    // Still the fill value: text_out returned before painting the background.
    EXPECT_EQ(s->pixels()[0], 0);
}

TEST(TextColour, ColorrefToPixelFormats)
{
    EXPECT_EQ(plat::colorref_to_pixel(0x00FFFF, plat::dd_format_565(), nullptr), 0xFFE0u);
    EXPECT_EQ(plat::colorref_to_pixel(0xFF0000, plat::dd_format_565(), nullptr), 0x001Fu);
    EXPECT_EQ(plat::colorref_to_pixel(0xFF0000, plat::dd_format_555(), nullptr), 0x001Fu);
    EXPECT_EQ(plat::colorref_to_pixel(0x0000FF, plat::dd_format_555(), nullptr), 0x7C00u);
    EXPECT_EQ(plat::colorref_to_pixel(0x0000FF, plat::dd_format_888(), nullptr), 0xFF0000u);
    plat::DDPaletteEntry entries[256] = {};
    // The other 255 entries are black, so entry 9 is the only one close to yellow.
    entries[9] = {250, 250, 0, 0};
    plat::DDPalette pal(entries);
    EXPECT_EQ(plat::colorref_to_pixel(0x00FFFF, plat::dd_format_8bit(), &pal), 9u);
}

} // namespace
