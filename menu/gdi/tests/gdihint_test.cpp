// A GDI button's hint through the application's hint timing: the button picks the GDI
// hint window, which shows the hint as a control on the button's form and frees it once
// the application hides the hint; the form then shows again what lay beneath.
#include <gtest/gtest.h>

#include <vector>

#include "hint_definitions.hpp"
#include "menu/gdihint.hpp"
#include "plat/clock.hpp"
#include "raised.hpp"
#include "testsupport/testsupport.hpp"

namespace {

using namespace menu;
namespace gui = plat::gui;

using hinttest::NoPicture;

// A button that asks for the GDI hint window with itself as the data, drawn in one colour.
class Button : public TGDIControl, public IHintButton {
public:
    Button(gui::TComponent* owner, const IHintDefinition* definition) : TGDIControl(owner), m_definition(definition) {}
    bool IsTransparent() const override { return false; }
    const IHintDefinition* HintDefinition() const override { return m_definition; }
    void HintShow(gui::THintInfo& info, bool& canShow) override
    {
        info.HintWindowClass = gui::HintWindowClassOf<TGDIHintWindow>();
        info.HintData = this;
        TGDIControl::HintShow(info, canShow);
    }

protected:
    void Paint() override
    {
        plat::Canvas c = ImageCanvas();
        c.BrushColor = 0x2060A0;
        c.FillRect({0, 0, Width(), Height()});
    }

private:
    const IHintDefinition* m_definition;
};

using menutest::raised_assertion;

class GdiHints : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::set_clock(&clock);
        form = gui::Application().CreateForm<TGDIForm>();
        form->SetBounds(0, 0, 640, 480);
        button = make_button(form, 100, 100, &definition);
        form->Show();
        gui::Application().ProcessMessages();
    }
    void TearDown() override
    {
        gui::FreeApplication();
        plat::set_clock(nullptr);
    }
    Button* make_button(TGDIForm* on, int x, int y, const IHintDefinition* d)
    {
        auto* b = new Button(on, d);
        b->SetParent(on);
        b->SetBounds(x, y, 100, 50);
        b->Hint = "Start the race";
        b->SetShowHint(true);
        return b;
    }
    void move(int x, int y)
    {
        gui::Application().InjectMouse(gui::GuiEvent::MouseMove, x, y);
        gui::Application().ProcessMessages();
    }
    void wait(std::uint64_t ms)
    {
        clock.advance_ms(ms);
        gui::Application().ProcessMessages();
    }
    static TGDIHint* hint_on(TGDIForm* f)
    {
        for (int i = 0; i < f->GDIControlCount(); ++i)
            if (auto* h = dynamic_cast<TGDIHint*>(f->GetControl(i)))
                return h;
        return nullptr;
    }
    static TGDIHintWindow* window() { return dynamic_cast<TGDIHintWindow*>(gui::Application().HintWindow()); }
    static std::vector<std::uint32_t> pixels(const plat::PixRect& r)
    {
        std::vector<std::uint32_t> out;
        const plat::PixelView s = gui::Application().Screen().View();
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                out.push_back(s.ColorAt(x, y));
        return out;
    }
    static std::uint32_t screen(int x, int y) { return gui::Application().Screen().View().ColorAt(x, y); }

    plat::ManualClock clock{1000};
    NoPicture definition;
    TGDIForm* form = nullptr;
    Button* button = nullptr;
};

TEST_F(GdiHints, TheButtonsHintShowsOnItsFormAndLeavesWithTheMouse)
{
    move(150, 120);
    wait(499);
    EXPECT_EQ(hint_on(form), nullptr);
    wait(1);
    TGDIHintWindow* w = window();
    ASSERT_NE(w, nullptr);
    TGDIHint* hint = hint_on(form);
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(w->HintControl(), hint);
    EXPECT_EQ(w->HintForm(), form);
    EXPECT_EQ(hint->Button(), button);
    EXPECT_EQ(hint->ZValue(), 65535);
    // The window is an empty one at the hint's top-left, below the cursor.
    EXPECT_TRUE(w->Visible());
    EXPECT_EQ(w->Left(), 150);
    EXPECT_EQ(w->Top(), 140);
    EXPECT_EQ(w->Width(), 0);
    EXPECT_EQ(w->Height(), 0);
    // The hint control takes the place: the measured text + 6 wide, + 2 + 4 high.
    const plat::PixRect size = hint->CalcHintRect(640, "Start the race", button);
    EXPECT_EQ(hint->BoundsRect().left, 150);
    EXPECT_EQ(hint->BoundsRect().top, 140);
    EXPECT_EQ(hint->Width(), size.Width());
    EXPECT_EQ(hint->Height(), size.Height() + 4);
    EXPECT_EQ(hint->Caption(), "Start the race");
    // Over the button: the pen's frame, then the pale-yellow box.
    EXPECT_EQ(screen(152, 142), 0x000000u);
    EXPECT_EQ(screen(153, 143), 0xD0FFFFu);

    const plat::PixRect place = hint->ScreenRect();
    // Moving off the button hides the hint, frees the hint control and the form repaints
    // without it: the pixels equal a form that never showed a hint.
    move(400, 300);
    EXPECT_FALSE(w->Visible());
    EXPECT_EQ(hint_on(form), nullptr);
    EXPECT_EQ(w->HintControl(), nullptr);
    const std::vector<std::uint32_t> shown = pixels(place);
    gui::Application().InvalidateScreen({0, 0, gui::kScreenWidth, gui::kScreenHeight});
    gui::Application().PaintScreen();
    EXPECT_EQ(shown, pixels(place));
    EXPECT_EQ(screen(153, 143), 0x2060A0u);
    EXPECT_EQ(screen(place.right - 2, place.bottom - 2), 0xC0C0C0u);
}

TEST_F(GdiHints, TheHidePauseAClickOrAKeyFreeTheHintControl)
{
    const std::vector<std::pair<const char*, std::function<void()>>> enders = {
        {"the hide pause", [&] { clock.advance_ms(2500); }},
        {"a click", [] { gui::Application().InjectMouse(gui::GuiEvent::MouseDown, 160, 120); }},
        {"a key", [] { gui::Application().InjectKey(0x41, true); }},
    };
    for (const auto& [what, end] : enders) {
        SCOPED_TRACE(what);
        move(150, 120);
        wait(500);
        const TGDIHint* hint = hint_on(form);
        ASSERT_NE(hint, nullptr);
        const plat::PixRect place = hint->ScreenRect();
        end();
        gui::Application().ProcessMessages();
        EXPECT_EQ(hint_on(form), nullptr);
        EXPECT_EQ(screen(place.left + 3, place.top + 3), 0x2060A0u);
        EXPECT_EQ(screen(place.right - 2, place.bottom - 2), 0xC0C0C0u);
        gui::Application().InjectMouse(gui::GuiEvent::MouseUp, 160, 120);
        move(400, 300);
    }
    // A new hint makes a new control.
    move(150, 120);
    wait(500);
    EXPECT_NE(hint_on(form), nullptr);
    // A text change of the window goes on to the control, which fits the text.
    window()->SetCaption("Go");
    plat::PixelBuffer scratch(1, 1, 4);
    plat::Canvas measure(scratch.View());
    measure.Font = hint_on(form)->Font;
    EXPECT_EQ(hint_on(form)->Caption(), "Go");
    EXPECT_EQ(hint_on(form)->Width(), measure.TextWidth("Go") + 6);
    // Releasing the window takes the control with it.
    window()->ReleaseHandle();
    EXPECT_FALSE(window()->HandleAllocated());
    EXPECT_EQ(hint_on(form), nullptr);
}

TEST_F(GdiHints, NearTheFormsEdgesTheHintEndsTwentyPixelsInside)
{
    button->SetBounds(540, 400, 100, 80);
    move(630, 470);
    wait(500);
    const TGDIHint* hint = hint_on(form);
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->Left() + hint->Width(), 620);
    EXPECT_EQ(hint->Top() + hint->Height(), 460);
}

TEST_F(GdiHints, AFormFreedUnderItsHintLeavesTheWindowSound)
{
    auto* other = new TGDIForm(form);
    other->SetBounds(0, 0, 640, 480);
    Button* b = make_button(other, 300, 300, &definition);
    other->Show();
    move(320, 320);
    wait(500);
    ASSERT_NE(hint_on(other), nullptr);
    ASSERT_EQ(b->Form(), other);
    other->Release();
    gui::Application().ProcessMessages();
    EXPECT_EQ(window()->HintControl(), nullptr);
    wait(3000);
    // The first form's button shows its hint again on its own form.
    move(150, 120);
    wait(500);
    EXPECT_NE(hint_on(form), nullptr);
    EXPECT_EQ(window()->HintForm(), form);
}

TEST_F(GdiHints, DataWithoutAFormOrAButtonWithoutADefinitionFailTheAssertions)
{
    auto* w = new TGDIHintWindow(&gui::Application());
    const std::string noForm = "TGDIHintWindowGetHintFormFromData: Could not acquire the form for the Hint";
    auto* plain = new gui::TWinControl(form);
    EXPECT_EQ(raised_assertion([&] { w->ActivateHintData({0, 0, 10, 10}, "x", nullptr); }), noForm);
    EXPECT_EQ(raised_assertion([&] { w->CalcHintRect(100, "x", plain); }), noForm);
    EXPECT_EQ(raised_assertion([&] { w->ActivateHintData({0, 0, 10, 10}, "x", plain); }), noForm);

    Button* bare = make_button(form, 300, 300, nullptr);
    EXPECT_EQ(raised_assertion([&] {
                  w->ActivateHintData({0, 0, 10, 10}, "x", bare);
              }),
              "TGDIHint.SetButton: the button has no definition");
    EXPECT_EQ(raised_assertion([&] { w->CalcHintRect(100, "x", bare); }),
              "TGDIHint.CalcHintRect: the button has no definition");

    // Through the application: the failure reaches its exception handling and no hint shows.
    w->Free();
    std::string seen;
    gui::Application().OnException = [&](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const dsk::EAssertionFailed& x) {
            seen = x.what();
        }
    };
    move(320, 320);
    wait(500);
    EXPECT_EQ(seen, "TGDIHint.CalcHintRect: the button has no definition");
    ASSERT_NE(window(), nullptr);
    EXPECT_FALSE(window()->Visible());
}

} // namespace
