// The gradient panel: bands, border, colours and when the buffer is built again.
#include <set>
#include <string>

#include "desktop/quorgradient.hpp"
#include "fixture.hpp"

namespace {

using controls_test::Offscreen;
using Gradient = Offscreen;

// The runs of one colour along row y from x0 to x1 (exclusive): their widths.
std::vector<int> Runs(const plat::PixelBuffer& b, int y, int x0, int x1)
{
    // Each pixel is compared with its left neighbour, and a new run opens where the colour
    // changes: colours A A B give {2, 1}. The x == x0 test comes first so that the pixel left of
    // the range is never read and so that back() has a run to count in. An empty range gives an
    // empty vector.
    std::vector<int> runs;
    for (int x = x0; x < x1; ++x) {
        if (x == x0 || b.ColorAt(x, y) != b.ColorAt(x - 1, y))
            runs.push_back(0);
        ++runs.back();
    }
    return runs;
}

TEST_F(Gradient, OnePixelBandsFromRedToTheFaceInsideTheBorder)
{
    // A border of one pixel on each side leaves columns 1 to 63, that is 63 pixels for 63 bands.
    // The panel's default colours are used here, so this also fixes those defaults.
    auto* g = Place(new dsk::TQuorGradient(form), 0, 0, 65, 65);
    const plat::PixelBuffer px = g->PaintToBuffer();
    const std::uint32_t face = plat::ColorToRGB(plat::clBtnFace); // 0xC0C0C0
    const std::uint32_t shadow = plat::ColorToRGB(plat::clBtnShadow);
    EXPECT_EQ(px.ColorAt(0, 30), shadow);
    EXPECT_EQ(px.ColorAt(64, 30), shadow);
    EXPECT_EQ(px.ColorAt(30, 0), shadow);
    EXPECT_EQ(px.ColorAt(30, 64), shadow);
    EXPECT_EQ(px.ColorAt(1, 30), 0x0000FFu); // red (as 0x00BBGGRR)
    EXPECT_EQ(px.ColorAt(63, 30), face);
    // Each band must differ from its neighbour for this to hold. It does, because all three
    // channels move by more than 1 per step.
    EXPECT_EQ(Runs(px, 30, 1, 64), std::vector<int>(63, 1));
    // Red falls and green and blue rise by 63 steps of (192 - 255) / 62 and 192 / 62.
    const std::vector<std::uint32_t>& bands = g->BandColors();
    ASSERT_EQ(bands.size(), 63u);
    EXPECT_EQ(bands[1], 0x0303FEu);  // 255 - 1.016 -> 254, 3.097 -> 3
    EXPECT_EQ(bands[31], 0x6060DFu); // 255 - 31.5 -> 255 - 32 = 223 (ties to even), 96
    for (int i = 0; i < 63; ++i)
        EXPECT_EQ(px.ColorAt(1 + i, 30), bands[static_cast<std::size_t>(i)]) << i;
}

TEST_F(Gradient, AWidePanelUses64BandsEndingExactlyInColor)
{
    // 302 less two border columns is 300 pixels. Over 64 bands that is 4.6875 each, so widths of 4
    // and 5 must mix: 44 bands of 5 and 20 of 4.
    auto* g = Place(new dsk::TQuorGradient(form), 0, 0, 302, 40);
    g->SetFromColor(0x000000);
    g->SetColor(0x123456);
    const plat::PixelBuffer px = g->PaintToBuffer();
    const std::vector<int> runs = Runs(px, 20, 1, 301);
    // Runs would join two bands of equal colour and count too few. The red byte rises by 86 over
    // 63 steps, about 1.37 a band, so rounding can't make neighbours equal.
    ASSERT_EQ(runs.size(), 64u);
    int total = 0;
    for (int w : runs) {
        EXPECT_TRUE(w == 4 || w == 5) << w;
        total += w;
    }
    EXPECT_EQ(total, 300);
    EXPECT_EQ(px.ColorAt(300, 20), 0x123456u);
    EXPECT_EQ(px.ColorAt(1, 20), 0u);
}

TEST_F(Gradient, DirectionsPlainPanelsAndNoInside)
{
    // The probes sit at 1 and 63, the first and last pixels inside the border, where the two end
    // colours must appear exact and not blended.
    struct Case {
        dsk::TFillDirection direction;
        int x, y;           // where FromColor shows
        int otherX, otherY; // where Color shows
    } cases[] = {{dsk::fdLeftToRight, 1, 30, 63, 30},
                 {dsk::fdRightToLeft, 63, 30, 1, 30},
                 {dsk::fdTopToBottom, 30, 1, 30, 63},
                 {dsk::fdBottomToTop, 30, 63, 30, 1}};
    for (const Case& c : cases) {
        auto* g = Place(new dsk::TQuorGradient(form), 0, 0, 65, 65);
        g->SetDirection(c.direction);
        const plat::PixelBuffer px = g->PaintToBuffer();
        EXPECT_EQ(px.ColorAt(c.x, c.y), 0x0000FFu) << c.direction;
        EXPECT_EQ(px.ColorAt(c.otherX, c.otherY), plat::ColorToRGB(plat::clBtnFace)) << c.direction;
        // The panel goes before the next case places another one on the same rectangle.
        delete g;
    }
    {
        auto* g = Place(new dsk::TQuorGradient(form), 0, 0, 100, 50);
        g->SetFromColor(0x336699);
        g->SetColor(0x336699);
        // With no border and two equal end colours, every pixel out to the corners must have the
        // one colour, so the set shrinks to a single entry.
        g->SetBorderWidth(0);
        const plat::PixelBuffer px = g->PaintToBuffer();
        std::set<std::uint32_t> colours;
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 100; ++x)
                colours.insert(px.ColorAt(x, y));
        EXPECT_EQ(colours, std::set<std::uint32_t>{0x336699u});
        delete g;
    }
    {
        auto* g = Place(new dsk::TQuorGradient(form), 0, 0, 5, 5);
        // Two borders of 3 need 6 pixels and the panel has 5, so nothing is left inside. The
        // border colour then fills it all and there are no bands.
        g->SetBorderWidth(3);
        const plat::PixelBuffer px = g->PaintToBuffer();
        EXPECT_TRUE(g->BandColors().empty());
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(px.ColorAt(x, y), plat::ColorToRGB(plat::clBtnShadow));
    }
}

TEST_F(Gradient, TheBufferIsBuiltAgainOnlyAfterSizeColourBorderOrDirection)
{
    auto* g = Place(new dsk::TQuorGradient(form), 0, 0, 65, 65);
    g->PaintToBuffer();
    EXPECT_EQ(g->BuildCount(), 1);
    g->SetCaption("Titel");
    g->PaintToBuffer();
    // Red is the start colour the panel already has. A setter given the current value must leave
    // the buffer valid.
    g->SetFromColor(plat::clRed); // unchanged
    g->PaintToBuffer();
    EXPECT_EQ(g->BuildCount(), 1);
    // The new width leaves 128 pixels inside, more than the limit of 64 bands, so the bands become
    // two pixels wide.
    g->SetBounds(0, 0, 130, 65);
    g->PaintToBuffer();
    EXPECT_EQ(g->BuildCount(), 2);
    EXPECT_EQ(g->BandColors().size(), 64u);
    int builds = 2;
    // Each change gives a value other than the current one, and each must cost exactly one build.
    // The changes add up: after the last two the border is 2 wide and the bands run downwards, so
    // row 62 is the last inner row and shows the end colour.
    const std::function<void()> changes[] = {
        [&] { g->SetColor(plat::clWhite); },          [&] { g->SetFromColor(plat::clBlue); },
        [&] { g->SetBorderColor(plat::clBlack); },    [&] { g->SetBorderWidth(2); },
        [&] { g->SetDirection(dsk::fdTopToBottom); },
    };
    for (const auto& change : changes) {
        change();
        g->PaintToBuffer();
        EXPECT_EQ(g->BuildCount(), ++builds);
    }
    // The new colour is in the new buffer.
    EXPECT_EQ(g->PaintToBuffer().ColorAt(60, 62), 0xFFFFFFu);
}

TEST_F(Gradient, TheCaptionIsDrawnOnTheBands)
{
    auto* g = Place(new dsk::TQuorGradient(form), 0, 0, 120, 40);
    g->SetFromColor(plat::clWhite);
    g->SetColor(plat::clWhite);
    // Both ends are white, so the bands add no contrast. A pixel that differs between the two
    // pictures can only come from the caption.
    const plat::PixelBuffer plain = g->PaintToBuffer();
    g->SetCaption("Titel");
    const plat::PixelBuffer titled = g->PaintToBuffer();
    int dark = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x)
            dark += titled.ColorAt(x, y) != plain.ColorAt(x, y);
    EXPECT_GT(dark, 10);
    // The colours were set before the first paint, and the caption is drawn over the finished
    // bands at each paint, so the count stays at one.
    EXPECT_EQ(g->BuildCount(), 1);
}

} // namespace
