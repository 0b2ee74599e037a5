// Hints on the clock in force: the pauses, what ends a hint, the control's and the
// application's say over the hint record, and the plain hint window on the screen.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "plat/clock.hpp"
#include "plat/gui.hpp"

namespace {

using namespace plat::gui;

// A form painted in one colour, so the screen shows what the hint window covers.
class Plain : public TForm {
public:
    explicit Plain(TComponent* owner) : TForm(owner) {}
    void PaintWindow(plat::Canvas& screen, const plat::PixRect&) override
    {
        screen.BrushColor = 0x404040;
        screen.FillRect(ScreenRect());
    }
};

// A hint window that records what the application asks of it.
class Recorder : public THintWindow {
public:
    explicit Recorder(TComponent* owner) : THintWindow(owner) { ++made; }
    ~Recorder() override { --made; }
    void ActivateHintData(const TRect& rect, const std::string& hint, dsk::TObject* data) override
    {
        lastRect = rect;
        lastData = data;
        THintWindow::ActivateHintData(rect, hint, data);
    }
    bool IsHintMsg(const GuiEvent& msg) override
    {
        seen.push_back(msg.kind);
        return THintWindow::IsHintMsg(msg);
    }
    static inline int made = 0;
    static inline TRect lastRect;
    static inline dsk::TObject* lastData = nullptr;
    static inline std::vector<GuiEvent::Kind> seen;
};

class Hints : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::set_clock(&clock);
        form = app().CreateForm<Plain>();
        alpha = control(100, 100, "Alpha");
        beta = control(300, 100, "Beta");
        plain = control(500, 100, "");
        plain->SetShowHint(false);
        form->Show();
        app().ProcessMessages();
        Recorder::seen.clear();
    }
    void TearDown() override
    {
        FreeApplication();
        plat::set_clock(nullptr);
    }
    TApplication& app() { return Application(); }
    TWinControl* control(int x, int y, const std::string& hint)
    {
        auto* c = new TWinControl(form);
        c->SetParent(form);
        c->SetBounds(x, y, 100, 50);
        c->Hint = hint;
        c->SetShowHint(true);
        return c;
    }
    void move(int x, int y)
    {
        app().InjectMouse(GuiEvent::MouseMove, x, y);
        app().ProcessMessages();
    }
    void wait(std::uint64_t ms)
    {
        clock.advance_ms(ms);
        app().ProcessMessages();
    }
    bool shown() const
    {
        return HasApplication() && Application().HintWindow() && Application().HintWindow()->Visible();
    }
    std::string text() const { return shown() ? Application().HintWindow()->Caption() : std::string(); }

    plat::ManualClock clock{1000};
    TForm* form = nullptr;
    TWinControl *alpha = nullptr, *beta = nullptr, *plain = nullptr;
};

TEST_F(Hints, AHintShowsAfterThePauseBelowTheCursorAndHidesAfterTheHidePause)
{
    move(120, 110);
    wait(300);
    // Moving inside the control does not start the pause over.
    move(150, 130);
    wait(199);
    EXPECT_FALSE(shown());
    EXPECT_EQ(app().HintControl(), alpha);
    wait(1);
    ASSERT_TRUE(shown());
    EXPECT_EQ(text(), "Alpha");
    EXPECT_TRUE(app().HintActive());
    // Below the cursor's last place, the text's size grown by 6 and 2, the bottom by 4.
    const TRect want = app().HintWindow()->CalcHintRect(kScreenWidth, "Alpha", nullptr);
    EXPECT_EQ(app().HintWindow()->Left(), 150);
    EXPECT_EQ(app().HintWindow()->Top(), 130 + 20);
    EXPECT_EQ(app().HintWindow()->Width(), want.Width());
    EXPECT_EQ(app().HintWindow()->Height(), want.Height() + 4);

    wait(2499);
    EXPECT_TRUE(shown());
    wait(1);
    EXPECT_FALSE(shown());
    EXPECT_EQ(app().HintControl(), nullptr);
    // A later move over the same control waits the whole pause again.
    move(151, 130);
    wait(499);
    EXPECT_FALSE(shown());
    wait(1);
    EXPECT_TRUE(shown());
}

TEST_F(Hints, MovingOnWhileAHintShowsWaitsOnlyTheShortPause)
{
    move(120, 110);
    wait(500);
    ASSERT_EQ(text(), "Alpha");
    move(320, 110);
    // The old hint goes at once; the new one comes after the short pause.
    EXPECT_FALSE(shown());
    wait(49);
    EXPECT_FALSE(shown());
    wait(1);
    EXPECT_EQ(text(), "Beta");
    // Without a hint showing, moving on waits the whole pause.
    app().CancelHint();
    move(120, 110);
    wait(499);
    EXPECT_FALSE(shown());
    wait(1);
    EXPECT_EQ(text(), "Alpha");
}

TEST_F(Hints, LeavingClickingOrTypingEndsTheHint)
{
    const std::vector<std::pair<const char*, std::function<void(TApplication&)>>> enders = {
        {"onto a control without a hint", [](TApplication& a) { a.InjectMouse(GuiEvent::MouseMove, 520, 110); }},
        {"out of the window",
         [](TApplication& a) {
             GuiEvent e;
             e.kind = GuiEvent::Leave;
             a.Headless()->Push(e);
         }},
        {"a press", [](TApplication& a) { a.InjectMouse(GuiEvent::MouseDown, 150, 130); }},
        {"a release", [](TApplication& a) { a.InjectMouse(GuiEvent::MouseUp, 150, 130); }},
        {"a key", [](TApplication& a) { a.InjectKey(0x41, true); }},
        {"a key released", [](TApplication& a) { a.InjectKey(0x41, false); }},
        {"typed text", [](TApplication& a) { a.InjectText("x"); }},
    };
    for (const auto& [what, end] : enders) {
        SCOPED_TRACE(what);
        move(150, 130);
        wait(500);
        ASSERT_TRUE(shown());
        end(app());
        app().ProcessMessages();
        EXPECT_FALSE(shown());
        EXPECT_EQ(app().HintControl(), nullptr);
        EXPECT_FALSE(app().HintActive());
        // Nothing comes back by itself.
        wait(5000);
        EXPECT_FALSE(shown());
        move(10, 10); // off every hinted control, ready for the next round
    }
}

TEST_F(Hints, ShowHintFollowsTheParentUntilSet)
{
    auto* inner = new TWinControl(form);
    inner->SetParent(alpha);
    inner->SetBounds(10, 10, 20, 20);
    EXPECT_TRUE(inner->ParentShowHint);
    EXPECT_TRUE(inner->ShowHint());
    alpha->SetShowHint(false);
    EXPECT_FALSE(inner->ShowHint());
    // A form answers for itself: false until set.
    EXPECT_FALSE(form->ShowHint());
    inner->SetShowHint(true);
    EXPECT_FALSE(inner->ParentShowHint);
    alpha->SetShowHint(true);
    inner->SetShowHint(false);
    EXPECT_FALSE(inner->ShowHint());

    // A control without ShowHint hands its hint to the nearest parent that shows one.
    inner->ParentShowHint = false;
    move(115, 115);
    EXPECT_EQ(app().HintControl(), alpha);
    wait(500);
    EXPECT_EQ(text(), "Alpha");

    // A hinted control with no text shows nothing.
    beta->Hint.clear();
    move(320, 110);
    wait(1000);
    EXPECT_FALSE(shown());
    EXPECT_FALSE(app().HintActive());
}

TEST_F(Hints, TheControlChoosesTheWindowClassItsDataAndThePlace)
{
    dsk::TObject data;
    alpha->OnHintShow = [&](dsk::TObject* sender, THintInfo& info, bool&) {
        EXPECT_EQ(sender, alpha);
        EXPECT_EQ(info.HintControl, alpha);
        EXPECT_EQ(info.HintStr, "Alpha");
        EXPECT_EQ(info.CursorPos.x, 30);
        EXPECT_EQ(info.CursorPos.y, 20);
        EXPECT_EQ(info.HintMaxWidth, kScreenWidth);
        EXPECT_EQ(info.HintWindowClass, HintWindowClassOf<THintWindow>());
        info.HintWindowClass = HintWindowClassOf<Recorder>();
        info.HintData = &data;
        info.HintPos = {40, 60};
        info.HintStr = "Changed";
    };
    move(130, 120);
    wait(500);
    ASSERT_TRUE(shown());
    EXPECT_EQ(Recorder::made, 1);
    EXPECT_NE(dynamic_cast<Recorder*>(app().HintWindow()), nullptr);
    EXPECT_EQ(Recorder::lastData, &data);
    const TRect size = app().HintWindow()->CalcHintRect(kScreenWidth, "Changed", nullptr);
    EXPECT_EQ(Recorder::lastRect.left, 40);
    EXPECT_EQ(Recorder::lastRect.top, 60);
    EXPECT_EQ(Recorder::lastRect.Width(), size.Width());
    EXPECT_EQ(text(), "Changed");

    // The window sees each message; after it is hidden it still sees one more pass.
    move(520, 110);
    EXPECT_FALSE(shown());
    ASSERT_FALSE(Recorder::seen.empty());
    EXPECT_EQ(Recorder::seen.back(), GuiEvent::Null);

    // Another class replaces the window; a control that says no keeps the hint hidden.
    beta->OnHintShow = [](dsk::TObject*, THintInfo&, bool& canShow) { canShow = false; };
    move(320, 110);
    wait(1000);
    EXPECT_FALSE(shown());
    alpha->OnHintShow = nullptr;
    move(130, 120);
    wait(500);
    EXPECT_EQ(Recorder::made, 0);
    EXPECT_EQ(text(), "Alpha");
}

TEST_F(Hints, TheApplicationsHandlersRunLastMadeFirstUntilOneCancels)
{
    std::vector<std::string> order;
    app().OnShowHint = [&](std::string& hint, bool&, THintInfo&) { order.push_back("app:" + hint); };
    auto* first = new TApplicationEvents(form);
    first->OnShowHint = [&](std::string&, bool&, THintInfo&) { order.push_back("first"); };
    auto* second = new TApplicationEvents(form);
    second->OnShowHint = [&](std::string& hint, bool&, THintInfo& info) {
        order.push_back("second");
        hint = "From second";
        info.HintWindowClass = HintWindowClassOf<Recorder>();
        second->CancelDispatch();
    };
    move(130, 120);
    wait(500);
    EXPECT_EQ(order, (std::vector<std::string>{"app:Alpha", "second"}));
    EXPECT_EQ(text(), "From second");
    EXPECT_NE(dynamic_cast<Recorder*>(app().HintWindow()), nullptr);

    // Without the cancel both hear it; a freed component hears nothing; can-show false
    // from a handler keeps the hint hidden.
    order.clear();
    second->Free();
    first->OnShowHint = [&](std::string&, bool& canShow, THintInfo&) {
        order.push_back("first");
        canShow = false;
    };
    move(320, 110);
    wait(1000);
    EXPECT_EQ(order, (std::vector<std::string>{"app:Beta", "first"}));
    EXPECT_FALSE(shown());
}

TEST_F(Hints, ThePlainWindowPaintsAPaleYellowBoxAboveTheFormsAndStaysOnTheScreen)
{
    alpha->SetBounds(700, 520, 100, 80);
    move(790, 590);
    wait(500);
    ASSERT_TRUE(shown());
    THintWindow* w = app().HintWindow();
    // Below the cursor would leave the screen: it moves back inside at the right and bottom.
    EXPECT_EQ(w->Left() + w->Width(), kScreenWidth);
    EXPECT_EQ(w->Top() + w->Height(), kScreenHeight);
    const plat::PixelView s = app().Screen().View();
    EXPECT_EQ(s.ColorAt(w->Left(), w->Top()), 0x000000u);         // the frame
    EXPECT_EQ(s.ColorAt(w->Left() + 1, w->Top() + 1), 0xE1FFFFu); // the box
    EXPECT_EQ(s.ColorAt(w->Left() + w->Width() - 2, w->Top() + 1), 0xE1FFFFu);
    EXPECT_EQ(s.ColorAt(w->Left() - 1, w->Top()), 0x404040u); // the form
    // The text is drawn in the box.
    bool text = false;
    for (int y = w->Top() + 3; y < w->Top() + w->Height() - 1; ++y)
        for (int x = w->Left() + 3; x < w->Left() + w->Width() - 1; ++x)
            text = text || s.ColorAt(x, y) == 0x000000u;
    EXPECT_TRUE(text);
    const plat::PixRect was = w->ScreenRect();
    wait(2500);
    EXPECT_FALSE(shown());
    for (int y = was.top; y < was.bottom; ++y)
        for (int x = was.left; x < was.right; ++x)
            ASSERT_EQ(s.ColorAt(x, y), 0x404040u) << x << "," << y;
}

TEST_F(Hints, TheLoopWakesForTheHintWithoutEvents)
{
    // Pauses that are no multiple of the loop's longest sleep.
    app().HintPause = 530;
    app().HintHidePause = 2530;
    move(130, 120);
    const std::uint64_t start = clock.now_ms();
    for (int i = 0; i < 20 && !shown(); ++i)
        app().HandleMessage();
    ASSERT_TRUE(shown());
    EXPECT_EQ(clock.now_ms(), start + 530);
    for (int i = 0; i < 50 && shown(); ++i)
        app().HandleMessage();
    EXPECT_FALSE(shown());
    EXPECT_EQ(clock.now_ms(), start + 530 + 2530);
}

TEST_F(Hints, AFreedControlOrTheHintsOffEndTheHint)
{
    move(130, 120);
    wait(500);
    ASSERT_TRUE(shown());
    alpha->Free();
    EXPECT_FALSE(shown());
    EXPECT_EQ(app().HintControl(), nullptr);
    wait(3000);

    move(320, 110);
    wait(500);
    ASSERT_TRUE(shown());
    app().SetShowHint(false);
    EXPECT_EQ(app().HintWindow(), nullptr);
    EXPECT_EQ(app().HintControl(), nullptr);
    move(330, 110);
    wait(1000);
    EXPECT_EQ(app().HintWindow(), nullptr);
    app().SetShowHint(true);
    move(340, 110);
    wait(500);
    EXPECT_EQ(text(), "Beta");
}

} // namespace
