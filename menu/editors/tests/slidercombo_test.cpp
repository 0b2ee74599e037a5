// The slider and combo-box editors on a headless GDI form: the controls follow the
// variable at a refresh, user changes write it, and the nested refresh a slider move
// causes stays a single one.
#include <gtest/gtest.h>

#include <vector>

#include "menu/simpleeditors.hpp"
#include "menu/soundcalls.hpp"

namespace {

using namespace menu;
namespace gui = plat::gui;

// Counts the refreshes it sees.
class RefreshProbe : public TMenuEditor {
public:
    void UpdateControls() override { ++refreshes; }
    int refreshes = 0;
};

class SliderComboEditors : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = gui::Application().CreateForm<TGDIForm>();
        form->SetBounds(0, 0, 400, 300);
        sound::Clear();
    }
    void TearDown() override
    {
        gui::FreeApplication();
        sound::Clear();
    }
    TGDIForm* form = nullptr;
};

TEST_F(SliderComboEditors, SliderFollowsTheVariableAndWritesItBack)
{
    auto* slider = new TGDISlider(form);
    slider->SetParent(form);
    slider->SetBounds(50, 50, 200, slider->Height());
    std::int32_t value = 30;
    auto* e = NewEditor<TSliderEditor>(&value, slider);
    std::vector<int> ownChanges;
    e->OnChange = [&](dsk::TObject* sender) {
        EXPECT_EQ(sender, e);
        ownChanges.push_back(value);
    };
    auto* probe = NewEditor<RefreshProbe>();
    EXPECT_EQ(slider->Position(), 30);
    EXPECT_EQ(slider->Needle()->Left() - slider->Left(), 54);

    // Changed elsewhere: the next refresh moves the needle; the slider's change writes the
    // same value back once and runs one nested refresh.
    value = 70;
    probe->refreshes = 0;
    ownChanges.clear();
    TMenuEditor::RefreshAll();
    EXPECT_EQ(slider->Position(), 70);
    EXPECT_EQ(slider->Needle()->Left() - slider->Left(), 126);
    EXPECT_EQ(ownChanges, std::vector<int>{70});
    EXPECT_EQ(probe->refreshes, 2);

    // The user's key writes the variable.
    form->Show();
    slider->SetFocus();
    gui::Application().InjectKey(36, true); // Home
    gui::Application().ProcessMessages();
    EXPECT_EQ(value, 0);
    EXPECT_EQ(ownChanges.back(), 0);
    EXPECT_TRUE(sound::RecordedEffects().empty());

    e->Free();
    EXPECT_FALSE(slider->OnChange);
    probe->Free();
}

TEST_F(SliderComboEditors, ComboBoxWritesOnlyAChosenItem)
{
    auto* box = new gui::TComboBox(form);
    box->SetParent(form);
    for (const char* t : {"First card", "Second card", "Third card"})
        box->AddItem(t);
    std::int32_t value = 1;
    auto* e = NewEditor<TComboBoxEditor>(&value, box);
    auto* probe = NewEditor<RefreshProbe>();
    EXPECT_EQ(box->ItemIndex(), 1);

    struct Case {
        std::int32_t set; // written elsewhere, then refreshed
        int shown;        // the box's choice afterwards
    };
    const Case cases[] = {{2, 2}, {3, 2}, {-1, 2}, {0, 0}};
    for (const Case& c : cases) {
        value = c.set;
        TMenuEditor::RefreshAll();
        EXPECT_EQ(box->ItemIndex(), c.shown) << c.set;
        EXPECT_EQ(value, c.set) << "a refresh never corrects the variable";
    }

    form->Show();
    box->SetFocus();
    probe->refreshes = 0;
    gui::Application().InjectKey(0x28, true); // Down
    gui::Application().ProcessMessages();
    EXPECT_EQ(value, 1);
    EXPECT_EQ(probe->refreshes, 1);

    // A change that leaves nothing chosen writes nothing and refreshes nothing.
    box->SetItemIndex(-1);
    box->OnChange(box);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(probe->refreshes, 1);
    e->Free();
    EXPECT_FALSE(box->OnChange);
    probe->Free();
}

} // namespace
