// The edit field driven by injected keys and text: typing stops at the maximum length,
// the caret keys and deletion edit in place, and the screen shows the text and caret.
#include <gtest/gtest.h>

#include "plat/gui.hpp"
#include "plat/window.hpp"

namespace {

namespace gui = plat::gui;

// The window layer's key codes.
using plat::VK_BACK;
using plat::VK_DELETE;
using plat::VK_END;
using plat::VK_HOME;
using plat::VK_LEFT;
using plat::VK_RIGHT;

// Freeing the application after each test takes its forms and controls along, so the next test
// starts with a new one.
class Edit : public ::testing::Test {
protected:
    void TearDown() override { gui::FreeApplication(); }
    static void key(int vk)
    {
        // A press with its release; the tests call ProcessMessages afterwards to have them
        // handled.
        gui::Application().InjectKey(vk, true);
        gui::Application().InjectKey(vk, false);
    }
};

TEST_F(Edit, TypingAndEditingKeys)
{
    auto& app = gui::Application();
    auto* form = app.CreateForm<gui::TForm>();
    auto* edit = new gui::TEdit(form);
    edit->SetParent(form);
    edit->SetBounds(10, 10, 150, 24);
    edit->SetMaxLength(8);
    int changes = 0;
    edit->OnChange = [&](dsk::TObject*) { ++changes; };
    form->Show();
    edit->SetFocus();
    struct Step {
        std::function<void()> input;
        std::string text;
        int caret;
    };
    // The steps build on one another: each starts from the text and caret the step before left
    // behind.
    const Step steps[] = {
        {[&] { app.InjectText("Testerxyz"); }, "Testerxy", 8}, // 9 typed, 8 kept
        {[&] { key(VK_BACK); }, "Testerx", 7},
        {[&] { key(VK_HOME), key(VK_DELETE); }, "esterx", 0},
        {[&] { key(VK_RIGHT), app.InjectText("\xE9"); }, "e\xE9sterx", 2}, // Windows-1252
        {[&] { key(VK_END), key(VK_LEFT), key(VK_BACK); }, "e\xE9stex", 5},
        {[&] { key(VK_HOME), key(VK_BACK), key(VK_LEFT); }, "e\xE9stex", 0},
    };
    for (const Step& s : steps) {
        s.input();
        app.ProcessMessages();
        EXPECT_EQ(edit->Text(), s.text);
        EXPECT_EQ(edit->SelStart(), s.caret);
    }
    // One change per real edit: 8 letters kept, then a Backspace, a Delete, the inserted letter
    // and another Backspace make 12. The refused ninth letter, the caret keys and Backspace at the
    // start of the text add none.
    EXPECT_EQ(changes, 12);
    // Text set by the program is cut to the maximum length too, and the caret goes to its end.
    edit->SetText("ABCDEFGHIJ");
    EXPECT_EQ(edit->Text(), "ABCDEFGH");
    EXPECT_EQ(edit->SelStart(), 8);
}

TEST_F(Edit, PaintsTheTextAndTheCaretWhileFocused)
{
    auto& app = gui::Application();
    auto* form = app.CreateForm<gui::TForm>();
    auto* edit = new gui::TEdit(form);
    edit->SetParent(form);
    edit->SetBounds(10, 10, 150, 24);
    edit->Font = {"Arial", 16, 0, plat::fqDefault, plat::clBlack};
    form->Show();
    form->SetActiveControl(nullptr); // no caret until focused
    // Repaints the whole screen and counts pure black pixels in the columns from x0 up to x1, over
    // rows inside the field.
    const auto dark = [&](int x0, int x1) {
        app.InvalidateScreen({0, 0, gui::kScreenWidth, gui::kScreenHeight});
        app.PaintScreen();
        int n = 0;
        for (int y = 12; y < 32; ++y)
            for (int x = x0; x < x1; ++x)
                n += app.Screen().View().ColorAt(x, y) == 0 ? 1 : 0;
        return n;
    };
    EXPECT_EQ(dark(11, 159), 0);
    EXPECT_EQ(app.Screen().View().ColorAt(80, 20), 0xFFFFFFu);
    edit->SetText("MM");
    // The count for the text alone is the base; the focused field must exceed it, which shows the
    // caret.
    const int text = dark(11, 159);
    EXPECT_GT(text, 20);
    edit->SetFocus();
    EXPECT_GT(dark(11, 159), text); // the caret
}

} // namespace
