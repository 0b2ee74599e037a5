// The drop-down list driven by injected keys and mouse presses: which item each key
// chooses, OnChange once per change, the list opening over the form's other controls and
// closing on a choice, Enter, Escape or the focus leaving.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "plat/combobox.hpp"
#include "plat/window.hpp"

namespace {

namespace gui = plat::gui;

// The window layer's key codes.
using plat::VK_DOWN;
using plat::VK_END;
using plat::VK_ESCAPE;
using plat::VK_F4;
using plat::VK_HOME;
using plat::VK_MENU;
using plat::VK_NEXT;
using plat::VK_PRIOR;
using plat::VK_RETURN;
using plat::VK_UP;

class ComboBox : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = gui::Application().CreateForm<gui::TForm>();
        form->SetBounds(0, 0, 400, 300);
        box = new gui::TComboBox(form);
        box->SetParent(form);
        box->SetBounds(20, 20, 150, 21);
        for (const char* t : {"Zero", "One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight", "Nine"})
            box->AddItem(t);
        box->DropDownCount = 4;
        box->OnChange = [this](dsk::TObject* sender) {
            EXPECT_EQ(sender, box);
            changes.push_back(box->ItemIndex());
        };
        // A control where the list opens: the list must lie over it.
        below = new gui::TEdit(form);
        below->SetParent(form);
        below->SetBounds(20, 45, 150, 40);
        below->Color = plat::clBlue;
        form->Show();
        box->SetFocus();
    }
    void TearDown() override { gui::FreeApplication(); }
    static void key(int vk, bool alt = false)
    {
        auto& app = gui::Application();
        if (alt)
            app.InjectKey(VK_MENU, true);
        app.InjectKey(vk, true);
        app.InjectKey(vk, false);
        if (alt)
            app.InjectKey(VK_MENU, false);
        app.ProcessMessages();
    }
    static void click(int x, int y)
    {
        auto& app = gui::Application();
        app.InjectMouse(gui::GuiEvent::MouseDown, x, y);
        app.InjectMouse(gui::GuiEvent::MouseUp, x, y);
        app.ProcessMessages();
    }
    static std::uint32_t screen(int x, int y)
    {
        auto& app = gui::Application();
        app.InvalidateScreen({0, 0, gui::kScreenWidth, gui::kScreenHeight});
        app.PaintScreen();
        return app.Screen().View().ColorAt(x, y);
    }
    gui::TForm* form = nullptr;
    gui::TComboBox* box = nullptr;
    gui::TEdit* below = nullptr;
    std::vector<int> changes;
};

TEST_F(ComboBox, KeysChooseItemsAndFireOnChangeOncePerChange)
{
    struct Step {
        int vk;
        bool alt;
        int index;
        bool dropped;
    };
    const Step steps[] = {
        {VK_DOWN, false, 0, false},  // from no choice to the first
        {VK_DOWN, false, 1, false},  //
        {VK_UP, false, 0, false},    //
        {VK_UP, false, 0, false},    // at the top: no change
        {VK_END, false, 9, false},   //
        {VK_DOWN, false, 9, false},  // at the bottom: no change
        {VK_PRIOR, false, 6, false}, // a page is the list's rows less one
        {VK_HOME, false, 0, false},  //
        {VK_NEXT, false, 3, false},  //
        {VK_DOWN, true, 3, true},    // Alt+Down opens
        {VK_DOWN, false, 4, true},   // and the keys still choose
        {VK_UP, true, 4, false},     // Alt+Up closes
        {VK_F4, false, 4, true},     //
        {VK_ESCAPE, false, 4, false} // closes, keeps the choice
    };
    int expectedChanges = 0, previous = box->ItemIndex();
    for (const Step& s : steps) {
        key(s.vk, s.alt);
        EXPECT_EQ(box->ItemIndex(), s.index) << "key " << s.vk;
        EXPECT_EQ(box->DroppedDown(), s.dropped) << "key " << s.vk;
        if (s.index != previous)
            ++expectedChanges;
        previous = s.index;
        EXPECT_EQ(static_cast<int>(changes.size()), expectedChanges) << "key " << s.vk;
    }
    // The program's own choice fires nothing; outside the list it chooses none.
    box->SetItemIndex(7);
    EXPECT_EQ(box->Text(), "Seven");
    box->SetItemIndex(12);
    EXPECT_EQ(box->ItemIndex(), -1);
    EXPECT_EQ(box->Text(), "");
    EXPECT_EQ(static_cast<int>(changes.size()), expectedChanges);
}

TEST_F(ComboBox, EnterClosesTheOpenListWithoutPressingTheDefaultButton)
{
    auto* ok = new gui::TButtonControl(form);
    ok->SetParent(form);
    ok->SetBounds(300, 250, 60, 20);
    ok->Default = true;
    int okClicks = 0;
    ok->OnClick = [&](dsk::TObject*) { ++okClicks; };
    key(VK_F4);
    ASSERT_TRUE(box->DroppedDown());
    key(VK_RETURN);
    EXPECT_FALSE(box->DroppedDown());
    EXPECT_EQ(okClicks, 0);
    key(VK_RETURN); // closed: the form's default button takes it
    EXPECT_EQ(okClicks, 1);
}

TEST_F(ComboBox, TheMouseOpensTheListOverTheFormAndChoosesAnItem)
{
    box->SetItemIndex(1);
    const std::uint32_t blue = plat::ColorToRGB(plat::clBlue);
    EXPECT_EQ(screen(100, 60), blue);
    click(100, 30);
    ASSERT_TRUE(box->DroppedDown());
    ASSERT_NE(box->List(), nullptr);
    // Four rows of 16 below the box, over the edit field; the chosen row is marked.
    const plat::PixRect list = box->List()->ScreenRect();
    EXPECT_EQ(list.left, 20);
    EXPECT_EQ(list.top, 41);
    EXPECT_EQ(list.bottom - list.top, 4 * 16 + 2);
    EXPECT_EQ(screen(30, 41 + 1 + 16 + 2), plat::ColorToRGB(plat::clHighlight)); // row of "One"
    EXPECT_EQ(screen(30, 41 + 1 + 2), plat::ColorToRGB(plat::clWindow));         // row of "Zero"
    EXPECT_EQ(screen(100, 80), plat::ColorToRGB(plat::clWindow));                // not the edit's blue

    // Moving over a row marks it; a press on it chooses it and closes the list.
    gui::Application().InjectMouse(gui::GuiEvent::MouseMove, 60, 41 + 1 + 2 * 16 + 5);
    gui::Application().ProcessMessages();
    EXPECT_EQ(box->List()->HotIndex(), 2);
    click(60, 41 + 1 + 3 * 16 + 5);
    EXPECT_FALSE(box->DroppedDown());
    EXPECT_EQ(box->ItemIndex(), 3);
    EXPECT_EQ(changes, std::vector<int>{3});
    EXPECT_EQ(screen(100, 60), blue);

    // Choosing the chosen item again changes nothing.
    click(100, 30);
    click(60, 41 + 1 + 5); // the list scrolled to keep "Three" on its last row: row 0 is "Zero"
    EXPECT_EQ(box->ItemIndex(), 0);
    click(100, 30);
    click(60, 41 + 1 + 5);
    EXPECT_EQ(changes, (std::vector<int>{3, 0}));
}

TEST_F(ComboBox, TheListClosesWhenTheFocusLeavesOrTheBoxHides)
{
    click(100, 30);
    ASSERT_TRUE(box->DroppedDown());
    below->SetFocus();
    EXPECT_FALSE(box->DroppedDown());
    box->SetFocus();
    box->SetDroppedDown(true);
    box->SetVisible(false);
    EXPECT_FALSE(box->DroppedDown());
    EXPECT_FALSE(box->List()->Visible());
    box->SetDroppedDown(true); // a hidden box does not open
    EXPECT_FALSE(box->DroppedDown());
    EXPECT_TRUE(changes.empty());
    box->Free(); // the list goes with it
    gui::Application().ProcessMessages();
}

TEST_F(ComboBox, TheBoxShowsTheChosenItemMarkedWhileFocused)
{
    box->SetItemIndex(2);
    // The field inside the sunken edge, left of the arrow button.
    EXPECT_EQ(screen(23, 30), plat::ColorToRGB(plat::clHighlight));
    below->SetFocus();
    EXPECT_EQ(screen(23, 30), plat::ColorToRGB(plat::clWindow));
    EXPECT_EQ(screen(160, 23), plat::ColorToRGB(plat::clBtnFace)); // the arrow button
}

} // namespace
