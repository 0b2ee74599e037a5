/*
 * Checks text output and keyboard reads of the graphics layer. The text tests print to one of the
 * focus surfaces and then count its pixels by colour inside and outside the box where the text
 * should lie, so they need no knowledge of glyph shapes. The key test injects presses into the
 * window and compares what get_key_state returns with and without the shift condition.
 */
#include "gfx_fixture.hpp"
#include "plat/text.hpp"

namespace {

using gfxtest::GfxTest;

// Counts the pixels of a 16-bit surface by value inside and outside a box.
struct Census {
    int yellow = 0, blue = 0, other_inside = 0, changed_outside = 0;
};
// The box is half-open: right and bottom are the first column and row outside it. Pixels outside
// that still have the background value are not counted, so changed_outside is 0 exactly when
// nothing was drawn beyond the box.
Census census(plat::DDSurface& s, int left, int top, int right, int bottom, std::uint16_t outside)
{
    Census c;
    for (int y = 0; y < s.height(); ++y) {
        for (int x = 0; x < s.width(); ++x) {
            // Rows are pitch bytes apart, which may be more than 2 * width. The low byte comes
            // first, so the bytes E0 FF read as 0xFFE0, yellow.
            const std::uint8_t* p = s.pixels() + y * s.pitch() + 2 * x;
            const int v = p[0] | (p[1] << 8);
            if (x >= left && x < right && y >= top && y < bottom) {
                if (v == 0xFFE0)
                    ++c.yellow;
                else if (v == 0x001F)
                    ++c.blue;
                else
                    ++c.other_inside;
            } else if (v != outside) {
                ++c.changed_outside;
            }
        }
    }
    return c;
}

TEST_F(GfxTest, PrintTextDrawsYellowOnBlueInsideItsBox)
{
    start(9, false);
    const plat::TextMetrics m = plat::text_metrics();
    EXPECT_EQ(print_text(1, 10, 100, "fps %d", 42), 0);
    // "fps 42" is six characters, hence a box six cells wide and one cell high.
    const Census c = census(*xvga_back_screen, 10, 100, 10 + 6 * m.width, 100 + m.height, 0);
    EXPECT_EQ(c.other_inside, 0);
    EXPECT_EQ(c.changed_outside, 0);
    EXPECT_GT(c.yellow, 30);
    EXPECT_GT(c.blue, c.yellow);
}

TEST_F(GfxTest, PrintTextCutsTheLineAt400Characters)
{
    start(9, false);
    const std::string long_text(500, 'x');
    EXPECT_EQ(print_text(2, 0, 0, "%s", long_text.c_str()), 0);
    // 400 cells of 10 pixels reach past the 640-pixel screen; the line is clipped.
    const Census c = census(*xvga_buffer_screen, 0, 0, 640, plat::text_metrics().height, 0);
    // The box is the whole top text row, so a zero here means the long line did not wrap onto the
    // rows below.
    EXPECT_EQ(c.changed_outside, 0);
    EXPECT_EQ(c.other_inside, 0);
}

TEST_F(GfxTest, PrintTextFocusRules)
{
    // This has to run before start, while there is no buffer screen yet; a missing surface is an
    // error code, but an unknown focus is fatal.
    EXPECT_EQ(print_text(2, 0, 0, "x"), 10001) << "no buffer screen yet";
    EXPECT_EXIT(print_text(3, 0, 0, "x"), ::testing::ExitedWithCode(1), "unidentified focus error");
    start(9, false);
    plat::dd_inject_failure(plat::DDCall::GetDC, plat::DDERR_SURFACEBUSY);
    EXPECT_EQ(print_text(1, 0, 0, "x"), 0);
    EXPECT_EQ(px16(*xvga_back_screen, 0, 0), 0) << "nothing drawn without a drawing context";
}

TEST_F(GfxTest, WindowedFocusZeroIsPlacedAtTheClientCorner)
{
    start(9, true);
    // The layer keeps the window at (0, 0), so the client corner is the screen's corner;
    // move it to see the offset applied.
    plat::move_window(xvga_window, 20, 30, 640, 480, false);
    print_text(0, 0, 0, "W");
    print_text(1, 0, 0, "W");
    const plat::TextMetrics m = plat::text_metrics();
    const Census on_screen = census(*xvga_screen, 20, 30, 20 + m.width, 30 + m.height, 0);
    EXPECT_EQ(on_screen.changed_outside, 0);
    EXPECT_GT(on_screen.yellow, 0);
    // Focus 1 takes no window offset, so its text stays at (0, 0) of the back screen.
    const Census on_back = census(*xvga_back_screen, 0, 0, m.width, m.height, 0);
    EXPECT_EQ(on_back.changed_outside, 0);
    EXPECT_GT(on_back.yellow, 0);
}

TEST_F(GfxTest, KeyStateWithShiftCondition)
{
    start(9, true);
    struct Case {
        bool shift, f1;
        int plain, shifted; // get_key_state of VK_F1 and of VK_F1 | 0x100
    };
    const Case cases[] = {
        {false, false, 0, 0},
        {false, true, -1, 0},
        {true, true, 0, -1},
        {true, false, 0, 0},
    };
    // Key states carry over from row to row: F1 goes down in the second row, stays down in the
    // third and is released in the fourth. With shift held, the plain query gives 0 even though F1
    // is down.
    for (const Case& c : cases) {
        plat::inject_key(xvga_window, plat::VK_LSHIFT, c.shift);
        plat::inject_key(xvga_window, plat::VK_F1, c.f1);
        EXPECT_EQ(get_key_state(plat::VK_F1), c.plain) << c.shift << c.f1;
        EXPECT_EQ(get_key_state(plat::VK_F1 | 0x100), c.shifted) << c.shift << c.f1;
    }
    // A tap that ended before the read counts once, then no more.
    plat::inject_key(xvga_window, plat::VK_LSHIFT, false);
    EXPECT_EQ(get_key_state(plat::VK_F1), 0);
    // Shift was still held after the last row and had to be released first, or the plain query for
    // this tap would give 0.
    plat::inject_key(xvga_window, plat::VK_BACK, true);
    plat::inject_key(xvga_window, plat::VK_BACK, false);
    EXPECT_EQ(get_key_state(plat::VK_BACK), -1);
    EXPECT_EQ(get_key_state(plat::VK_BACK), 0);
}

} // namespace
