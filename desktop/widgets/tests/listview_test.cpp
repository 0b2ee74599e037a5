// The list view offscreen: items in the four views, columns, pictures of the image lists,
// the selection and double clicks as a person gives them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "desktop/comctrls.hpp"
#include "desktop/quorstack.hpp"
#include "plat/clock.hpp"

namespace {

bool Near(std::uint32_t a, std::uint32_t b)
{
    for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 64)
            return false;
    return true;
}

class ListView : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static const bool started = (dsk::StartDesktopBase(), true);
        (void)started;
        plat::set_clock(&clock);
        form = new dsk::TForm(&dsk::Application());
        form->SetBounds(0, 0, 520, 300);
        lv = new dsk::TListView(form);
        lv->SetParent(form);
        lv->SetBounds(0, 0, 500, 260);
        large = new dsk::TImageList(form, 32, 32);
        small = new dsk::TImageList(form, 16, 16);
        for (plat::TColor c : {plat::TColor(0x0000FF), plat::TColor(0x00FF00)}) {
            plat::PixelBuffer pic(8, 8);
            plat::Canvas canvas(pic.View());
            canvas.BrushColor = 0xFF00FF; // transparent
            canvas.FillRect({0, 0, 8, 8});
            canvas.BrushColor = c;
            canvas.FillRect({2, 2, 6, 6});
            large->Add(pic, 0xFF00FF);
            small->Add(pic, 0xFF00FF);
        }
        lv->SetLargeImages(large);
        lv->SetSmallImages(small);
        lv->AddColumn("Naam", 135);
        lv->AddColumn("Omschrijving", 365);
        lv->AddItem("Rood", 0, "de rode", &red);
        lv->AddItem("Groen", 1, "de groene", &green);
        lv->OnSelectItem = [this](dsk::TObject*) { log.push_back("select " + std::to_string(lv->Selected())); };
        lv->OnDblClick = [this](dsk::TObject*) { log.push_back("dblclick " + std::to_string(lv->Selected())); };
        form->Show();
        dsk::Application().ProcessMessages();
    }
    void TearDown() override
    {
        dsk::FreeApplication();
        plat::set_clock(nullptr);
    }
    // Counts the pixels near the colour (a focused row may tint its picture a little)
    // inside the item's rectangle of the grab.
    int PixelsOf(std::uint32_t rgb, int item)
    {
        const dsk::TGrab g = lv->Grab();
        const dsk::TRect r = lv->ItemRect(item);
        int n = 0;
        for (int y = std::max(0, r.Top); y < std::min(g.Height, r.Bottom); ++y)
            for (int x = std::max(0, r.Left); x < std::min(g.Width, r.Right); ++x)
                n += Near(g.At(x, y), rgb);
        return n;
    }

    plat::ManualClock clock;
    dsk::TForm* form = nullptr;
    dsk::TListView* lv = nullptr;
    dsk::TImageList* large = nullptr;
    dsk::TImageList* small = nullptr;
    int red = 1, green = 2;
    std::vector<std::string> log;
};

TEST_F(ListView, ItemsHoldCaptionPictureSubItemAndData)
{
    ASSERT_EQ(lv->ItemCount(), 2);
    EXPECT_EQ(lv->Selected(), -1) << "nothing is selected by showing and focusing the view";
    lv->SetFocus();
    EXPECT_EQ(lv->Selected(), -1);
    EXPECT_EQ(lv->ItemCaption(1), "Groen");
    EXPECT_EQ(lv->ItemSubItem(1), "de groene");
    EXPECT_EQ(lv->ItemImageIndex(1), 1);
    EXPECT_EQ(lv->ItemData(0), &red);
    EXPECT_EQ(lv->Column(0).Caption, "Naam");
    EXPECT_EQ(lv->Column(0).Width, 135);
    EXPECT_EQ(lv->Column(1).Caption, "Omschrijving");
    EXPECT_EQ(lv->Column(1).Width, 365);
    lv->DeleteItem(0);
    EXPECT_EQ(lv->ItemCount(), 1);
    EXPECT_EQ(lv->ItemData(0), &green);
    lv->Clear();
    EXPECT_EQ(lv->ItemCount(), 0);
}

TEST_F(ListView, EachViewShowsTheItemsWithTheirPicturesOfItsSize)
{
    struct {
        dsk::TViewStyle style;
        int picture; // pixels of the picture's square: 32 pixels scaled from 8 give 16 x 16
    } cases[] = {{dsk::vsIcon, 16 * 16}, {dsk::vsSmallIcon, 8 * 8}, {dsk::vsList, 8 * 8}, {dsk::vsReport, 8 * 8}};
    for (const auto& c : cases) {
        lv->SetViewStyle(c.style);
        dsk::Application().ProcessMessages();
        const dsk::TRect r0 = lv->ItemRect(0), r1 = lv->ItemRect(1);

        EXPECT_GT(r0.Width(), 0) << c.style;
        EXPECT_NE(r0, r1) << c.style;
        EXPECT_EQ(PixelsOf(0xFF0000, 0), c.picture) << c.style; // red, as 0x00RRGGBB
        EXPECT_EQ(PixelsOf(0x00FF00, 1), c.picture) << c.style;
        EXPECT_EQ(PixelsOf(0xFF00FF, 0), 0) << "the transparent colour shows " << c.style;
    }
    // The list runs down, the small icons across.
    lv->SetViewStyle(dsk::vsList);
    EXPECT_GT(lv->ItemRect(1).Top, lv->ItemRect(0).Top);
    lv->SetViewStyle(dsk::vsSmallIcon);
    EXPECT_GT(lv->ItemRect(1).Left, lv->ItemRect(0).Left);
}

TEST_F(ListView, ClicksSelectAndDoubleClicksReachOnlyItems)
{
    for (dsk::TViewStyle style : {dsk::vsIcon, dsk::vsReport}) {
        lv->SetViewStyle(style);
        log.clear();
        const dsk::TRect r = lv->ItemRect(1);
        dsk::SendClickAt(lv, r.Left + r.Width() / 2, r.Top + r.Height() / 2, true);
        EXPECT_EQ(lv->Selected(), 1) << style;
        EXPECT_EQ(log, (std::vector<std::string>{"select 1", "dblclick 1"})) << style;
        log.clear();
        // Empty space below the items: the selection goes, no double click.
        dsk::SendClickAt(lv, 250, 240, true);
        EXPECT_EQ(lv->Selected(), -1) << style;
        EXPECT_EQ(log, (std::vector<std::string>{"select -1"})) << style;
        log.clear();
        lv->SetSelected(0);
        lv->SetSelected(-1);
        EXPECT_EQ(log, (std::vector<std::string>{"select 0", "select -1"})) << style;
    }
}

TEST_F(ListView, CheckBoxesAreToggledByAClickOnTheBoxAndByTheSpaceBar)
{
    lv->SetViewStyle(dsk::vsReport);
    EXPECT_FALSE(lv->ItemChecked(0)) << "no check boxes yet";
    lv->SetItemChecked(0, true);
    EXPECT_FALSE(lv->ItemChecked(0)) << "no check boxes yet";
    lv->SetCheckBoxes(true);
    lv->AddItem("Blauw", 0, "de blauwe", nullptr);
    dsk::Application().ProcessMessages();
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(lv->ItemChecked(i)) << i;
    lv->SetItemChecked(2, true);
    EXPECT_TRUE(lv->ItemChecked(2));
    // The box sits at the left of the row, before the picture.
    const dsk::TRect r = lv->ItemRect(1);
    const dsk::TGrab before = lv->Grab();
    dsk::SendClickAt(lv, r.Left + 10, r.Top + r.Height() / 2);
    EXPECT_TRUE(lv->ItemChecked(1));
    EXPECT_FALSE(lv->ItemChecked(0));
    dsk::Application().ProcessMessages();
    const dsk::TGrab after = lv->Grab();
    int changed = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Left + 20; ++x)
            changed += before.At(x, y) != after.At(x, y);
    EXPECT_GT(changed, 4) << "the tick shows";
    lv->SetFocus();
    lv->SetSelected(1);
    dsk::SendKey(' ');
    EXPECT_FALSE(lv->ItemChecked(1));
    lv->SetCheckBoxes(false);
    EXPECT_FALSE(lv->ItemChecked(2));
}

} // namespace

// Check boxes in the details view: a click on an item's box toggles it and tells the form;
// checks set by code tell it too; the later columns hold their own texts.
TEST_F(ListView, CheckBoxesToggleByClickAndColumnsHoldTheirTexts)
{
    lv->SetViewStyle(dsk::vsReport);
    lv->AddColumn("Datum", 70);
    lv->SetCheckBoxes(true);
    lv->SetItemColumns(0, {"13-05-2026"});
    int told = 0;
    lv->OnItemChecked = [&](dsk::TObject*) { ++told; };
    dsk::Application().ProcessMessages();
    EXPECT_EQ(lv->ItemColumnText(0, 0), "Rood");
    EXPECT_EQ(lv->ItemColumnText(0, 1), "de rode");
    EXPECT_EQ(lv->ItemColumnText(0, 2), "13-05-2026");
    EXPECT_EQ(lv->ItemColumnText(1, 2), "");
    EXPECT_FALSE(lv->ItemChecked(0));
    const dsk::TRect r = lv->ItemRect(1);
    // The check box sits at the left of the first cell.
    dsk::SendClickAt(lv, r.Left + 10, (r.Top + r.Bottom) / 2);
    dsk::Application().ProcessMessages();
    EXPECT_TRUE(lv->ItemChecked(1));
    EXPECT_FALSE(lv->ItemChecked(0));
    EXPECT_EQ(told, 1);
    lv->SetItemChecked(1, false);
    EXPECT_FALSE(lv->ItemChecked(1));
    EXPECT_EQ(told, 2);
}

// Names that differ only at their end, as the product's services are named (two reports of
// one day differ in their time), must look different in every view: a label cut short shows
// the same start and an ellipsis for both. Each pair has the same picture, so the pixels of
// their two items differ only where their labels do.
TEST_F(ListView, NamesThatDifferOnlyAtTheEndLookDifferentInEveryView)
{
    const std::pair<const char*, const char*> pairs[] = {
        {"Servicerapport 16-12-2026 10:15:00", "Servicerapport 16-12-2026 14:30:00"},
        {"Probleemoplosser", "Probleemoplossen"},
        {"Online Service", "Online Servicer"},
        {"Adreswijziging", "Adreswijzigingen"},
    };
    struct {
        dsk::TViewStyle style;
        const char* name;
    } views[] = {{dsk::vsIcon, "icons"}, {dsk::vsSmallIcon, "small icons"}, {dsk::vsList, "list"}};
    for (const auto& v : views) {
        // The short names first, as the main window adds its services.
        lv->Clear();
        lv->AddItem("Groen", 1, "", nullptr);
        for (const auto& [a, b] : pairs) {
            lv->AddItem(a, 0, "", nullptr);
            lv->AddItem(b, 0, "", nullptr);
        }
        lv->SetViewStyle(v.style);
        dsk::Application().ProcessMessages();
        const dsk::TGrab g = lv->Grab();
        // The pixels of the item's place, as wide as the wider of the pair.
        const auto pixels = [&](int item, int width) {
            const dsk::TRect r = lv->ItemRect(item);
            std::vector<std::uint32_t> out;
            for (int y = std::max(0, r.Top); y < std::min(g.Height, r.Bottom); ++y)
                for (int x = std::max(0, r.Left); x < std::min(g.Width, r.Left + width); ++x)
                    out.push_back(g.At(x, y));
            return out;
        };
        for (int i = 0; i < static_cast<int>(std::size(pairs)); ++i) {
            const int a = 1 + 2 * i, b = a + 1;
            const int width = std::max(lv->ItemRect(a).Width(), lv->ItemRect(b).Width());
            EXPECT_TRUE(pixels(a, width) != pixels(b, width))
                << v.name << ": \"" << pairs[i].first << "\" looks like \"" << pairs[i].second << "\"";
        }
    }
}
