// The multi progress bar on a headless GDI form: how many cells of a row are on for a
// value and range, the cells and labels following the rows, the fixed title position,
// and the on and off pictures on the screen.
#include <gtest/gtest.h>

#include "menu/gdimultiprogressbar.hpp"
#include "plat/gui.hpp"

namespace {

using namespace menu;
namespace gui = plat::gui;

void fill(TDIB& p, std::uint32_t rgb)
{
    p.SetSize(10, 10, 24);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            std::uint8_t* q = p.ScanLine(y) + x * 3;
            q[0] = static_cast<std::uint8_t>(rgb >> 16);
            q[1] = static_cast<std::uint8_t>(rgb >> 8);
            q[2] = static_cast<std::uint8_t>(rgb);
        }
}

class MultiProgressBar : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = gui::Application().CreateForm<TGDIForm>();
        form->SetBounds(0, 0, 500, 200);
        bar = new TGDIMultiProgressBar(form);
        bar->SetBounds(0, 0, 500, 200);
    }
    void TearDown() override { gui::FreeApplication(); }
    int on_cells(int first, int count) const
    {
        int on = 0;
        for (int i = first; i < first + count; ++i)
            on += bar->CellState(i) == 1 ? 1 : 0;
        return on;
    }
    TGDIForm* form = nullptr;
    TGDIMultiProgressBar* bar = nullptr;
};

TEST_F(MultiProgressBar, OnCellsFollowValueAndRange)
{
    struct Case {
        int min, max, value, on;
    };
    const Case cases[] = {
        {0, 100, 57, 6},   {0, 100, 44, 4}, {20, 120, 57, 6}, // the value is not shifted by Min
        {0, 100, 150, 10}, {0, 100, -5, 0}, {0, 100, 100, 10},
        {0, 100, 0, 0},    {0, 100, 25, 2}, {0, 100, 35, 4}, // halves round to the even count
        {50, 50, 57, 0},                                     // no range: nothing on
    };
    bar->AddItem({"Speed", 0, 10, ""});
    for (const Case& c : cases) {
        bar->SetMin(c.min);
        bar->SetMax(c.max);
        bar->SetItem(0, {"Speed", c.value, 10, ""});
        EXPECT_EQ(on_cells(0, 10), c.on) << c.min << ".." << c.max << " value " << c.value;
        for (int k = 0; k < 10; ++k)
            EXPECT_EQ(bar->CellState(k), k < c.on ? 1 : 2) << "cell " << k;
    }
}

TEST_F(MultiProgressBar, CellsAndLabelsFollowTheRows)
{
    bar->SetMax(100);
    bar->AddItem({"Upgrade", 66, 3, "  2/  3"});
    bar->AddItem({"Speed", 57, 10, " 57/100"});
    bar->AddItem({"Grip", 44, 10, " 44/100"});
    ASSERT_EQ(bar->CellCount(), 23);
    TGDIGraphic* firstOfLast = bar->Cell(13);
    EXPECT_EQ(on_cells(0, 3), 2);
    EXPECT_EQ(on_cells(3, 10), 6);
    EXPECT_EQ(on_cells(13, 10), 4);
    // Rows 21 pixels apart; the second caption 225 right of the first; cells 11 apart.
    EXPECT_EQ(bar->CaptionLabel(1)->Left(), 35);
    EXPECT_EQ(bar->CaptionLabel(1)->Top(), 56);
    EXPECT_EQ(bar->ValueLabel(1)->Left(), 260);
    EXPECT_EQ(bar->ValueLabel(1)->Caption(), " 57/100");
    EXPECT_EQ(bar->Cell(3)->Left(), 160);
    EXPECT_EQ(bar->Cell(3)->Top(), 60);
    EXPECT_EQ(bar->Cell(4)->Left(), 171);
    EXPECT_EQ(firstOfLast->Top(), 81);

    bar->DeleteItem(2);
    EXPECT_EQ(bar->CellCount(), 13);
    EXPECT_EQ(bar->ItemCount(), 2);
    EXPECT_EQ(bar->CaptionLabel(1)->Caption(), "Speed");

    // A second caption changed alone reaches its label through UpdateLabels.
    bar->SetItem(1, {"Speed", 57, 10, "new"});
    EXPECT_EQ(bar->ValueLabel(1)->Caption(), " 57/100");
    bar->UpdateLabels();
    EXPECT_EQ(bar->ValueLabel(1)->Caption(), "new");
}

TEST_F(MultiProgressBar, LayoutPropertiesReadTheFixedPositions)
{
    bar->SetTitle("Sport, Red club");
    bar->SetOffSetTitleX(100);
    bar->SetOffSetBarX(7);
    EXPECT_EQ(bar->TitleLabel()->Left(), 35);
    EXPECT_EQ(bar->TitleLabel()->Top(), 10);
    EXPECT_EQ(bar->OffSetTitleX(), 35);
    EXPECT_EQ(bar->OffSetBarX(), 160);
    EXPECT_EQ(bar->OffSetCaptionY(), 39);
    EXPECT_EQ(bar->TitleLabel()->Caption(), "Sport, Red club");
    // The caption step moves the labels, the bar step the cells, and the sizes read the
    // bar step.
    bar->SetSizeCaptionY(30);
    bar->SetSizeBarY(25);
    bar->AddItem({"A", 0, 1, ""});
    bar->AddItem({"B", 0, 1, ""});
    EXPECT_EQ(bar->CaptionLabel(1)->Top(), 65);
    EXPECT_EQ(bar->Cell(1)->Top(), 64);
    EXPECT_EQ(bar->SizeCaptionY(), 25);
}

TEST_F(MultiProgressBar, ScreenShowsTheOnAndOffPictures)
{
    TDIB on, off;
    fill(on, 0x00FF00);
    fill(off, 0x0000FF);
    bar->SetImageOn(on);
    bar->SetImageOff(off);
    bar->SetMax(100);
    bar->AddItem({"", 30, 10, ""});
    form->Show();
    gui::Application().ProcessMessages();
    gui::Application().InvalidateScreen({0, 0, gui::kScreenWidth, gui::kScreenHeight});
    gui::Application().PaintScreen();
    auto at = [](int x, int y) { return gui::Application().Screen().View().ColorAt(x, y); };
    // Translucent cells over the form's black: the colour's channel dominates.
    const std::uint32_t first = at(165, 44), fourth = at(165 + 33, 44);
    EXPECT_GT((first >> 8) & 0xFF, first & 0xFF) << std::hex << first;
    EXPECT_GT(fourth & 0xFF, (fourth >> 8) & 0xFF) << std::hex << fourth;
    // A change of the on picture reaches the cells that show it.
    fill(on, 0xFFFFFF);
    bar->SetImageOn(on);
    gui::Application().InvalidateScreen({0, 0, gui::kScreenWidth, gui::kScreenHeight});
    gui::Application().PaintScreen();
    const std::uint32_t again = at(165, 44);
    EXPECT_GT(again & 0xFF, 0u) << std::hex << again;
}

} // namespace
