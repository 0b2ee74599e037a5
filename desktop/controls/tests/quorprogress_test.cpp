// The block progress bar: blocks, limits and their events, and the pixels it leaves to
// its parent.
#include <climits>
#include <string>

#include "desktop/quorprogress.hpp"
#include "fixture.hpp"

namespace {

using controls_test::Offscreen;
using ProgressBar = Offscreen;

TEST_F(ProgressBar, Blocks)
{
    // The count is the share of the range times 20, rounded down: 1 of 3 gives 6.67, so 6. Equal
    // limits give 0 and no division by zero. The large cases need arithmetic wider than int:
    // 1500000000 * 20 overflows 32 bits, and so does the range INT_MIN..INT_MAX by itself.
    struct Case {
        int min, max, position, complete;
    } cases[] = {
        {0, 100, 0, 0},
        {0, 3, 1, 6},
        {0, 3, 3, 20},
        {5, 5, 5, 0},
        {-10, 10, 0, 10},
        {0, 2000000000, 1500000000, 15},
        {INT_MIN, INT_MAX, INT_MAX, 20},
        {INT_MIN, INT_MAX, 0, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.min) + ".." + std::to_string(c.max) + " @" + std::to_string(c.position));
        // Twenty blocks of 3 and nineteen gaps of 1 make 79 pixels.
        auto* bar = Place(new dsk::TQuorProgressBar(form), 4, 4, 79, 14);
        EXPECT_EQ(bar->BlockCount(), 20);
        // The order matters. Each maximum here is at least the starting minimum of 0, and each
        // minimum is at most its new maximum, so neither setter refuses. The position comes last
        // because it is clamped to the limits.
        bar->SetMax(c.max);
        bar->SetMin(c.min);
        bar->SetPosition(c.position);
        EXPECT_EQ(bar->CompleteBlocks(), c.complete);
        // What is painted: complete blocks, then the others, each 3 wide with a 1 gap.
        plat::PixelBuffer px = bar->PaintToBuffer();
        // Block i covers columns 4i to 4i + 2, so 4i + 1 is its middle and 4i + 3 the gap after
        // it.
        for (int i = 0; i < 20; ++i) {
            const plat::TColor want = i < c.complete ? bar->ColorComplete() : bar->ColorUncomplete();
            EXPECT_EQ(px.ColorAt(4 * i + 1, 7), plat::ColorToRGB(want)) << "block " << i;
            // The last block has no gap: 4 * 19 + 3 = 79 is already past the last column, 78.
            if (i < 19) {
                // The fourth byte of the pixel stays 0, which leaves the gap to the parent.
                EXPECT_EQ(px.View().At(4 * i + 3, 7)[3], 0) << "gap " << i;
            }
        }
        delete bar;
    }
}

TEST_F(ProgressBar, BlockCountFromWidthBarAndGap)
{
    // The last block needs no gap, so the count is (width + gap) / (bar + gap) rounded down: (79 +
    // 1) / 4 = 20, but (78 + 1) / 4 = 19. A width of 2 gives 3 / 4, so no block.
    struct Case {
        int width, bar, gap, blocks;
    } cases[] = {{79, 3, 1, 20}, {78, 3, 1, 19}, {80, 3, 1, 20}, {10, 1, 0, 10}, {0, 3, 1, 0}, {2, 3, 1, 0}};
    for (const Case& c : cases) {
        auto* bar = Place(new dsk::TQuorProgressBar(form), 0, 0, c.width, 14);
        bar->SetBarWidth(c.bar);
        bar->SetSeperatorWidth(c.gap);
        EXPECT_EQ(bar->BlockCount(), c.blocks) << c.width << " " << c.bar << "+" << c.gap;
        delete bar;
    }
}

TEST_F(ProgressBar, LimitsAndEvents)
{
    auto* bar = Place(new dsk::TQuorProgressBar(form), 4, 4, 79, 14);
    int events = 0;
    bar->OnPositionChange = [&](dsk::TObject* sender) {
        EXPECT_EQ(sender, bar);
        ++events;
    };
    // 500 is pulled back to the maximum of 100. The event depends on the value asked for, not on
    // the clamped one, as the next two calls show.
    bar->SetPosition(500);
    EXPECT_EQ(bar->Position(), 100);
    EXPECT_EQ(events, 1);
    bar->SetPosition(500); // clamped back to the same position: still an event
    EXPECT_EQ(events, 2);
    bar->SetPosition(100); // the same value: none
    EXPECT_EQ(events, 2);

    // Caught by hand because the message is compared too, with its double space and the missing
    // space before "has".
    try {
        bar->SetMin(101);
        ADD_FAILURE() << "no assertion";
    } catch (const dsk::EAssertionFailed& e) {
        EXPECT_NE(std::string(e.what()).find("TQuorProgressBar.SetMin:  Parameter 'aValue'has an illegal value"),
                  std::string::npos)
            << e.what();
    }
    // A refused limit must leave the old one in place.
    EXPECT_EQ(bar->Min(), 0);
    EXPECT_THROW(bar->SetMax(-1), dsk::EAssertionFailed);
    EXPECT_EQ(bar->Max(), 100);

    bar->SetMax(40); // pulls the position down, no event
    EXPECT_EQ(bar->Position(), 40);
    bar->SetPosition(0);
    // Going from 40 to 0 raised an event, so the counter starts again before the silent move.
    events = 0;
    bar->SetMin(10); // pulls the position up, no event
    EXPECT_EQ(bar->Position(), 10);
    EXPECT_EQ(events, 0);
    // A bar is at least 1 wide and a gap at least 0, so their sum, which divides the width, can't
    // become zero.
    bar->SetBarWidth(0);
    bar->SetSeperatorWidth(-3);
    EXPECT_EQ(bar->BarWidth(), 1);
    EXPECT_EQ(bar->SeperatorWidth(), 0);
}

TEST_F(ProgressBar, ATransparentBarShowsItsParentInTheGaps)
{
    auto* panel = Place(new dsk::TPanel(form), 0, 0, 120, 40);
    // No bevel and a strong colour: lime in the picture can then only be the panel's background.
    panel->BevelOuter = dsk::bvNone;
    panel->SetColor(plat::clLime);
    auto* bar = new dsk::TQuorProgressBar(form);
    bar->SetParent(panel);
    bar->SetBounds(10, 10, 81, 14); // 20 blocks and one pixel after them
    bar->SetMax(4);
    bar->SetPosition(2);
    form->Show();
    dsk::Application().ProcessMessages();
    const dsk::TGrab g = panel->Grab();
    const std::uint32_t lime = 0x00FF00;
    // The picture is the panel's, so the bar's left edge of 10 is added. Offsets 3 and 43 both
    // leave 3 when divided by 4, so both are gaps, one among the complete blocks and one among the
    // others.
    EXPECT_EQ(g.At(10 + 3, 15), lime);  // a gap
    EXPECT_EQ(g.At(10 + 43, 15), lime); // a gap
    EXPECT_NE(g.At(10 + 1, 15), lime);  // a block
    EXPECT_EQ(g.At(10 + 80, 15), lime); // after the last block

    // An opaque bar fills its gaps itself. ParentColor is off so that it uses its own white and
    // not the panel's lime.
    bar->SetTransparent(false);
    bar->ParentColor = false;
    bar->SetColor(plat::clWhite);
    dsk::Application().ProcessMessages();
    const dsk::TGrab o = panel->Grab();
    EXPECT_EQ(o.At(10 + 3, 15), 0xFFFFFFu);
}

} // namespace
