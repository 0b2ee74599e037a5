// The memo shows its vertical scroll bar only while the text has more lines than fit.
#include <string>
#include <vector>

#include "desktop/quormemo.hpp"
#include "fixture.hpp"

namespace {

using controls_test::Offscreen;

// Numbers the lines from 1, and gives an empty list for n = 0.
std::vector<std::string> LinesOf(int n)
{
    std::vector<std::string> lines;
    for (int i = 0; i < n; ++i)
        lines.push_back("regel " + std::to_string(i + 1));
    return lines;
}

class Memo : public Offscreen {
protected:
    // A memo with room for exactly 5 lines.
    dsk::TQuorMemo* MakeMemo(dsk::TScrollStyle bars)
    {
        // The bars are set before the height is measured, so that the room they take is already
        // counted. The height then grows by one pixel at a time and stops at the first one that
        // holds five lines. The limit of 200 ends the loop even if that is never reached.
        auto* m = Place(new dsk::TQuorMemo(form), 8, 8, 200, 20);
        m->SetScrollBars(bars);
        for (int h = 20; h < 200 && m->VisibleLines() < 5; ++h)
            m->SetHeight(h);
        return m;
    }
};

TEST_F(Memo, TheBarShowsOnlyWhileTheLinesDoNotFit)
{
    form->Show();
    for (dsk::TScrollStyle bars : {dsk::ssVertical, dsk::ssBoth}) {
        dsk::TQuorMemo* m = MakeMemo(bars);
        ASSERT_EQ(m->VisibleLines(), 5);
        // Until the switch is set the bar stays visible, even for an empty memo.
        EXPECT_TRUE(m->VerticalScrollBarShown());
        m->SetHideScrollBar(true);
        // The rows run in order on one memo, so they test the change in both directions. Five
        // lines just fit and six are the first that don't. The later 5 and 1 must take away a bar
        // that is already there.
        const struct {
            int lines;
            bool bar;
        } table[] = {{0, false}, {5, false}, {6, true}, {20, true}, {5, false}, {1, false}};
        for (const auto& row : table) {
            m->SetLines(LinesOf(row.lines));
            EXPECT_EQ(m->VerticalScrollBarShown(), row.bar) << row.lines << " lines";
        }
        // The last table row left one line, so this makes two, whatever number the text holds.
        m->Append("regel 6");
        EXPECT_EQ(m->LineCount(), 2);
        // Five lines fit and the appended sixth doesn't, so Append has to count again just as
        // SetLines does.
        m->SetLines(LinesOf(5));
        m->Append("regel 6");
        EXPECT_TRUE(m->VerticalScrollBarShown());
        // Switching it off shows the bar at once.
        m->SetLines(LinesOf(1));
        EXPECT_FALSE(m->VerticalScrollBarShown());
        m->SetHideScrollBar(false);
        EXPECT_TRUE(m->VerticalScrollBarShown());
        delete m;
    }
}

// A long line that wraps takes rows as a person sees them.
TEST_F(Memo, WrappedRowsCountAsLines)
{
    form->Show();
    dsk::TQuorMemo* m = MakeMemo(dsk::ssVertical);
    m->SetHideScrollBar(true);
    std::string words;
    for (int i = 0; i < 5; ++i)
        words += "een regel die niet op een rij past ";
    m->SetLines({"kort", words});
    // LineCount counts the lines of the text, while DisplayLineCount counts the rows after
    // wrapping. The bar goes by the rows: two lines here, but more than five rows.
    EXPECT_EQ(m->LineCount(), 2);
    EXPECT_GT(m->DisplayLineCount(), 5);
    EXPECT_TRUE(m->VerticalScrollBarShown());
    // Without wrapping each line takes one row, so the same text needs two rows and fits.
    m->SetWordWrap(false);
    m->SetLines({"kort", words});
    EXPECT_EQ(m->DisplayLineCount(), 2);
    EXPECT_FALSE(m->VerticalScrollBarShown());
}

TEST_F(Memo, WithoutAVerticalBarTheSwitchDoesNothing)
{
    form->Show();
    for (dsk::TScrollStyle bars : {dsk::ssNone, dsk::ssHorizontal}) {
        dsk::TQuorMemo* m = MakeMemo(bars);
        m->SetHideScrollBar(true);
        // One line fits and ten don't, but without a vertical bar in the style neither may bring
        // one up. The horizontal bar must follow the style alone.
        for (int lines : {1, 10}) {
            m->SetLines(LinesOf(lines));
            EXPECT_FALSE(m->VerticalScrollBarShown());
            EXPECT_EQ(m->HorizontalScrollBarShown(), bars == dsk::ssHorizontal);
        }
        // Elsewhere switching this off shows the bar at once; here there is none to show.
        m->SetHideScrollBar(false);
        EXPECT_FALSE(m->VerticalScrollBarShown());
        delete m;
    }
}

TEST_F(Memo, ResizingCountsTheLinesAgain)
{
    form->Show();
    dsk::TQuorMemo* m = MakeMemo(dsk::ssVertical);
    m->SetHideScrollBar(true);
    m->SetLines(LinesOf(6));
    EXPECT_TRUE(m->VerticalScrollBarShown());
    // This height holds five rows plus the memo's edges. Doubling it counts the edges twice as
    // well, so at least ten rows must fit.
    const int five = m->Height();
    m->SetHeight(five * 2);
    EXPECT_GE(m->VisibleLines(), 10);
    // The bar follows at the next change.
    EXPECT_TRUE(m->VerticalScrollBarShown());
    // Seven lines fit in ten rows. The resize left the bar as it was, and this change of the text
    // is what takes it away.
    m->Append("regel 7");
    EXPECT_FALSE(m->VerticalScrollBarShown());
    int changes = 0;
    // Set last, so that the earlier edits aren't counted. Replacing the text must give one event.
    m->OnChange = [&](dsk::TObject*) { ++changes; };
    m->SetText("een");
    EXPECT_EQ(changes, 1);
}

} // namespace
