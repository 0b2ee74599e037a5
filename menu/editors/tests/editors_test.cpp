// Editors over controls on a headless GDI form: clicks write the variable, every editor
// follows at once, out-of-range values leave the controls alone, unchanged picture
// indexes do not reload, and misuse asserts with its message.
#include <gtest/gtest.h>

#include <string>

#include "menu/simpleeditors.hpp"
#include "menu/soundcalls.hpp"
#include "testsupport/testsupport.hpp"

namespace {

using namespace menu;
namespace gui = plat::gui;

// The form is new for every test, and controls are constructed with it as their argument and not
// deleted by the tests. Editors are different: TearDown knows nothing of them, so a test that
// makes one calls Free on it before it ends. Otherwise the editor would still point at controls
// after FreeApplication.
class Editors : public ::testing::Test {
protected:
    // Recorded sounds outlive the form, so they are cleared here and again in TearDown; the tests
    // compare the whole recording.
    void SetUp() override
    {
        form = gui::Application().CreateForm<TGDIForm>();
        sound::Clear();
    }
    void TearDown() override
    {
        gui::FreeApplication();
        sound::Clear();
    }
    template <class T>
    T* add(int x, int y)
    {
        T* c = new T(form);
        c->SetParent(form);
        c->SetBounds(x, y, c->Width(), c->Height());
        return c;
    }
    std::vector<TGDIRadioButton*> radios(int n, int y)
    {
        std::vector<TGDIRadioButton*> out;
        for (int i = 0; i < n; ++i)
            out.push_back(add<TGDIRadioButton>(30 * i, y));
        return out;
    }
    // The click may only queue work, so the messages are processed before the caller looks at the
    // result.
    static void click(gui::TControl* c)
    {
        gui::Application().ClickControl(c);
        gui::Application().ProcessMessages();
    }
    static std::vector<bool> checked(const std::vector<TGDIRadioButton*>& r)
    {
        std::vector<bool> out;
        for (auto* b : r)
            out.push_back(b->Checked());
        return out;
    }
    TGDIForm* form = nullptr;
};

TEST_F(Editors, RadioEditorsOfOneVariableFollowEachOther)
{
    std::int32_t value = 5;
    const auto first = radios(3, 0);
    const auto second = radios(3, 100);
    // Both sets of buttons have the form as parent. A group number of its own lets the second set
    // keep a checked button while the first has one too, which the checks below rely on.
    for (auto* b : second)
        b->RadioGroupNumber = 1;
    auto* a = NewEditor<TRadioButtonEditor>(&value, first);
    auto* b = NewEditor<TRadioButtonEditor>(&value, second);
    form->Show();
    // 5 is no button: none checked.
    EXPECT_EQ(checked(first), (std::vector<bool>{false, false, false}));
    click(first[2]);
    EXPECT_EQ(value, 2);
    EXPECT_EQ(checked(first), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(checked(second), (std::vector<bool>{false, false, true}));
    click(second[0]);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(checked(first), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(sound::RecordedEffects(), (std::vector<TSndEffect>{SNDFX_RADIO, SNDFX_RADIO}));
    // A freed editor leaves its buttons alone.
    a->Free();
    // The variable goes from 0 to 1 here. Button 0 of the first set stays checked because its
    // editor is gone, and no longer follows.
    click(second[1]);
    EXPECT_EQ(value, 1);
    EXPECT_TRUE(first[0]->Checked());
    b->Free();
    EXPECT_EQ(EditorManager()->Count(), 0);
}

TEST_F(Editors, PictureEditorReloadsOnlyAChangedIndex)
{
    TTarga pictures[2];
    // The widths differ, 10 and 11, so the width of the image tells which picture was loaded.
    for (int i = 0; i < 2; ++i)
        pictures[i].SetSize(10 + i, 10, 24);
    auto* image = new TGDIGraphic(form);
    image->SetParent(form);
    std::int32_t value = 1;
    auto* e = NewEditor<TImageEditor>(&value, std::vector<TTarga*>{&pictures[0], &pictures[1]}, image);
    EXPECT_EQ(image->Width(), 11);
    form->Show();
    (void)form->Background();
    // The valid flag serves as the reload detector: asking for the background made it valid, and
    // loading a picture makes it invalid again. Without a valid start the checks below would prove
    // nothing.
    ASSERT_TRUE(form->BackgroundValid());
    TMenuEditor::RefreshAll();
    EXPECT_TRUE(form->BackgroundValid()); // unchanged: nothing reloaded
    value = 7;                            // out of range: left alone
    TMenuEditor::RefreshAll();
    EXPECT_TRUE(form->BackgroundValid());
    // Index 0 is in range and differs from the shown 1, so this refresh does reload: the
    // background turns invalid and the width drops to 10.
    value = 0;
    TMenuEditor::RefreshAll();
    EXPECT_FALSE(form->BackgroundValid());
    EXPECT_EQ(image->Width(), 10);
    EXPECT_EQ(e->IndexShown(), 0);
    e->Free();
}

TEST_F(Editors, CheckBoxEditorWritesOneOrZeroAlsoFromItsLabel)
{
    std::int32_t value = 0;
    auto* box = add<TGDICheckBox>(0, 0);
    auto* caption = new TGDILabel(form);
    caption->SetCaption("Show the controls");
    caption->SetBounds(40, 0, caption->Width(), caption->Height());
    auto* e = NewEditor<TCheckBoxEditor>(&value, box, caption);
    form->Show();
    struct Step {
        gui::TControl* target;
        std::int32_t value;
    };
    // The variable runs 0, 1, 0, 1, 0. The label is clicked once to switch off and once to switch
    // on, so both directions are covered for it as well as for the box.
    const Step steps[] = {{box, 1}, {caption, 0}, {caption, 1}, {box, 0}};
    for (const Step& s : steps) {
        click(s.target);
        EXPECT_EQ(value, s.value);
        EXPECT_EQ(box->Checked(), s.value == 1);
    }
    // A value written by code reaches the box through RefreshAll. It makes no sound: the count
    // stays at the four clicks above.
    value = 1;
    TMenuEditor::RefreshAll();
    EXPECT_TRUE(box->Checked());
    EXPECT_EQ(sound::RecordedEffects().size(), 4u);
    e->Free();
}

TEST_F(Editors, PageControlShowsThePageOfTheClickedTab)
{
    const auto tabs = radios(3, 0);
    std::vector<TGDIPanel*> pages;
    // The pages lie on the same spot, so the test looks at which one is visible, not at positions.
    for (int i = 0; i < 3; ++i)
        pages.push_back(add<TGDIPanel>(0, 100));
    auto* e = NewEditor<TPageControlEditor>(tabs, pages);
    // The tabs stand side by side, one pixel apart.
    EXPECT_EQ(tabs[1]->Left(), tabs[0]->Left() + tabs[0]->Width() + 1);
    form->Show();
    EXPECT_TRUE(pages[0]->Visible());
    EXPECT_FALSE(pages[1]->Visible());
    click(tabs[2]);
    EXPECT_EQ(e->CurrentPage(), 2);
    EXPECT_EQ(checked(tabs), (std::vector<bool>{false, false, true}));
    EXPECT_FALSE(pages[0]->Visible());
    EXPECT_TRUE(pages[2]->Visible());
    EXPECT_EQ(sound::RecordedEffects(), std::vector<TSndEffect>{SNDFX_OK});
    e->Free();
}

TEST_F(Editors, MisuseAssertsWithItsMessage)
{
    const auto tabs = radios(3, 0);
    // Two pages against three tabs give the mismatch for the first case.
    std::vector<TGDIPanel*> pages{add<TGDIPanel>(0, 0), add<TGDIPanel>(0, 0)};
    TTarga picture;
    struct Case {
        std::function<void()> make;
        std::string text;
    };
    // The double backslash in the first text stands for a backslash followed by the letter n, not
    // for a line break.
    const Case cases[] = {
        {[&] { NewEditor<TPageControlEditor>(tabs, pages); },
         "[TPageControlEditor.Create] The number of elements in arrays do not match!\\nNrButtons = 3\\nNrPanels  = "
         "2\\n"},
        {[&] { NewEditor<TRadioButtonEditor>(nullptr, tabs); },
         "TRadioButtonEditor.Setdata, Could not handle unassigned data"},
        {[&] { NewEditor<TImageEditor>(nullptr, std::vector<TTarga*>{&picture}, nullptr); },
         "TImageEditor.Create, Unable to create editor without Data"},
        {[&] {
             // With one picture the sole valid index is 0, so 1, equal to the size of the list, is
             // already too large.
             std::int32_t v = 1;
             NewEditor<TImageEditor>(&v, std::vector<TTarga*>{&picture}, nullptr);
         },
         "TImageEditor.Create, current index is larger than the list"},
    };
    // The text is searched for inside the message, so anything the assertion puts around it does
    // not matter.
    for (const Case& c : cases)
        EXPECT_NE(testsupport::raised_text<dsk::EAssertionFailed>(c.make).find(c.text), std::string::npos) << c.text;
    // An editor that failed to start is gone: a later refresh reaches none.
    EXPECT_EQ(EditorManager()->Count(), 0);
}

} // namespace
