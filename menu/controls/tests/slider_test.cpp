// The slider on a headless GDI form: where the needle sits for a value and which value a
// drag gives, the bounds' rules, a held press on the track on a driven clock, the keys,
// and the needle following the slider's visibility on the screen.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "menu/gdislider.hpp"
#include "plat/clock.hpp"

namespace {

using namespace menu;
namespace gui = plat::gui;

constexpr std::uint32_t kNeedleColour = 0x0000C0; // COLORREF: red

void fill_solid(TDIB& p, int w, int h, std::uint32_t colorref)
{
    p.SetSize(w, h, 24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* q = p.ScanLine(y) + x * 3;
            q[0] = static_cast<std::uint8_t>(colorref >> 16);
            q[1] = static_cast<std::uint8_t>(colorref >> 8);
            q[2] = static_cast<std::uint8_t>(colorref);
        }
}

class Slider : public ::testing::Test {
protected:
    void SetUp() override { plat::set_clock(&clock); }
    void TearDown() override
    {
        gui::FreeApplication();
        plat::set_clock(nullptr);
    }
    // A shown form with a slider at 100, 100 whose needle is `needleWidth` x 20.
    TGDISlider* make_slider(int width = 200, int needleWidth = 20)
    {
        form = gui::Application().CreateForm<TGDIForm>();
        form->SetBounds(0, 0, 400, 300);
        auto* d = new TGDIButtonDefinition(form);
        for (int s = 0; s < 5; ++s) {
            TDIB p;
            fill_solid(p, needleWidth, 20, kNeedleColour);
            d->AssignState(static_cast<TGDIButtonState>(s), p);
        }
        auto* s = new TGDISlider(form);
        s->SetParent(form);
        s->SetDefinition(d);
        s->SetBounds(100, 100, width, s->Height());
        form->Show();
        form->SetActiveControl(nullptr);
        gui::Application().ProcessMessages();
        return s;
    }
    static void mouse(gui::GuiEvent::Kind kind, int x, int y)
    {
        gui::Application().InjectMouse(kind, x, y);
        gui::Application().ProcessMessages();
    }
    static std::uint32_t screen(int x, int y)
    {
        auto& app = gui::Application();
        app.ProcessMessages();
        app.InvalidateScreen({0, 0, gui::kScreenWidth, gui::kScreenHeight});
        app.PaintScreen();
        return app.Screen().View().ColorAt(x, y);
    }
    plat::ManualClock clock{1000};
    TGDIForm* form = nullptr;
};

TEST_F(Slider, NeedlePlaceFollowsPositionAndADragGivesTheValue)
{
    struct Case {
        int min, max, width, needleWidth, position;
        int needleOffset; // from the slider's left
        int drag;         // pixels the mouse moves while holding the needle
        int dragged;      // Position afterwards
        int droppedOffset;
    };
    const Case cases[] = {
        {0, 100, 200, 20, 50, 90, -45, 25, 45}, // 45 of 180 pixels is a quarter
        {0, 100, 200, 200, 50, 0, 30, 0, 0},    // no room: always Min
        {-50, 50, 200, 20, 0, 90, 90, 50, 180}, // to the right end
        {0, 100, 200, 20, 10, 18, -300, 0, 0},  // held at the left end
        {0, 100, 200, 20, 0, 0, 500, 100, 180}, // held at the right end
        {0, 10, 200, 20, 3, 54, 17, 3, 71},     // truncation: 71 * 10 / 180 = 3
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.min) + ".." + std::to_string(c.max) + " needle " + std::to_string(c.needleWidth) +
                     " drag " + std::to_string(c.drag));
        TGDISlider* s = make_slider(c.width, c.needleWidth);
        s->SetMax(c.max);
        s->SetMin(c.min);
        s->SetPosition(c.position);
        ASSERT_EQ(s->Width(), c.width);
        ASSERT_EQ(s->Needle()->Width(), c.needleWidth);
        EXPECT_EQ(s->Needle()->Left() - s->Left(), c.needleOffset);
        EXPECT_EQ(s->Needle()->Top(), s->Top());

        std::vector<int> changes;
        s->OnChange = [&](dsk::TObject* sender) {
            EXPECT_EQ(sender, s);
            changes.push_back(s->Position());
        };
        const int x = s->Needle()->Left() + c.needleWidth / 2, y = 110;
        mouse(gui::GuiEvent::MouseDown, x, y);
        // In steps of at most 10 pixels, each move fires OnChange.
        int moved = 0, moves = 0;
        while (moved != c.drag) {
            const int step = c.drag > moved ? std::min(10, c.drag - moved) : std::max(-10, c.drag - moved);
            moved += step;
            ++moves;
            mouse(gui::GuiEvent::MouseMove, x + moved, y + 40); // far below: the needle holds the mouse
        }
        mouse(gui::GuiEvent::MouseUp, x + moved, y + 40);
        EXPECT_EQ(s->Position(), c.dragged);
        EXPECT_EQ(static_cast<int>(changes.size()), moves);
        if (!changes.empty()) {
            EXPECT_EQ(changes.back(), c.dragged);
        }
        // The needle stays where it was dropped.
        EXPECT_EQ(s->Needle()->Left() - s->Left(), c.droppedOffset);
        gui::FreeApplication();
    }
}

TEST_F(Slider, BoundsNeverCrossAndPositionIsClampedOnlyWhenSet)
{
    TGDISlider* s = make_slider();
    int changes = 0;
    s->OnChange = [&](dsk::TObject*) { ++changes; };
    s->SetPosition(40);
    EXPECT_EQ(changes, 1);
    s->SetMax(30); // Position is not clamped by a bound
    EXPECT_EQ(s->Position(), 40);
    EXPECT_EQ(s->Needle()->Left() - s->Left(), 180 * 40 / 30); // past the track's end
    s->SetMin(20);
    s->SetMax(10); // below Min: Min is stored
    EXPECT_EQ(s->Max(), 20);
    // Equal bounds leave a single value: the needle's placement takes it.
    EXPECT_EQ(s->Position(), 20);
    EXPECT_EQ(s->Needle()->Left(), s->Left());
    EXPECT_EQ(changes, 1);
    s->SetMin(90); // above Max: Max is stored
    EXPECT_EQ(s->Min(), 20);
    s->SetMax(100);
    s->SetPosition(150);
    EXPECT_EQ(s->Position(), 100);
    s->SetPosition(-5);
    EXPECT_EQ(s->Position(), 20);
    s->SetPosition(20); // unchanged: no event
    EXPECT_EQ(changes, 3);
    // Without a needle nothing is placed and Position keeps its value.
    s->Needle()->Free();
    s->SetPosition(60);
    s->SetMax(10);
    EXPECT_EQ(s->Max(), 20);
    EXPECT_EQ(s->Position(), 60);
}

TEST_F(Slider, HoldingOnTheTrackStepsUntilTheNeedleIsUnderTheCursor)
{
    TGDISlider* s = make_slider();
    std::vector<std::pair<std::uint64_t, int>> steps;
    const std::uint64_t start = plat::clock().now_ms();
    s->OnChange = [&](dsk::TObject*) { steps.emplace_back(plat::clock().now_ms() - start, s->Position()); };
    mouse(gui::GuiEvent::MouseDown, 250, 110); // right of the needle
    for (int i = 0; i < 60; ++i) {
        clock.sleep_ms(25);
        gui::Application().ProcessMessages();
    }
    // Once at the press, again at 250 ms, then every 50 ms; at 75 the needle (135..155)
    // covers the cursor (150) and the stepping ends.
    std::vector<std::pair<std::uint64_t, int>> expected = {{0, 5}, {250, 10}};
    for (int p = 15; p <= 75; p += 5)
        expected.emplace_back(250 + (p - 10) * 10, p);
    EXPECT_EQ(steps, expected);
    EXPECT_FALSE(s->DelayTimer().Enabled());
    EXPECT_FALSE(s->RepeatTimer().Enabled());
    mouse(gui::GuiEvent::MouseUp, 250, 110);

    // A press left of the needle steps down; releasing before the delay ends it.
    steps.clear();
    mouse(gui::GuiEvent::MouseDown, 105, 110);
    mouse(gui::GuiEvent::MouseUp, 105, 110);
    clock.sleep_ms(1000);
    gui::Application().ProcessMessages();
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].second, 70);
}

TEST_F(Slider, KeysMoveThePosition)
{
    constexpr int PRIOR = 33, NEXT = 34, END = 35, HOME = 36, LEFT = 37, UP = 38, RIGHT = 39, DOWN = 40;
    struct Case {
        int key;
        int expected;
    };
    const Case cases[] = {{NEXT, 55}, {PRIOR, 45}, {END, 100},  {HOME, 0},
                          {LEFT, 49}, {UP, 49},    {RIGHT, 51}, {DOWN, 51}};
    TGDISlider* s = make_slider();
    s->SetFocus();
    for (const Case& c : cases) {
        s->SetPosition(50);
        gui::Application().InjectKey(c.key, true);
        gui::Application().InjectKey(c.key, false);
        gui::Application().ProcessMessages();
        EXPECT_EQ(s->Position(), c.expected) << "key " << c.key;
        EXPECT_EQ(s->Needle()->Left() - s->Left(), c.expected * 180 / 100) << "key " << c.key;
    }
    // A key on the needle reaches the slider too.
    s->SetPosition(50);
    int key = END;
    s->Needle()->KeyDown(key, 0);
    EXPECT_EQ(s->Position(), 100);
}

TEST_F(Slider, AHiddenOrDisabledSliderHidesItsNeedle)
{
    TGDISlider* s = make_slider();
    s->SetPosition(50); // the needle at 190..210
    EXPECT_EQ(screen(200, 110), kNeedleColour);
    s->SetVisible(false);
    EXPECT_FALSE(s->Needle()->Visible());
    EXPECT_NE(screen(200, 110), kNeedleColour);
    s->SetVisible(true);
    EXPECT_EQ(screen(200, 110), kNeedleColour);
    s->SetEnabled(false);
    EXPECT_FALSE(s->Needle()->Visible());
    EXPECT_NE(screen(200, 110), kNeedleColour);
    s->SetEnabled(true);
    EXPECT_TRUE(s->Needle()->Visible());
}

TEST_F(Slider, TheTrackPictureSizesAndPaintsTheSlider)
{
    TGDISlider* s = make_slider();
    TDIB track;
    fill_solid(track, 150, 20, 0x00C000);
    s->LinkedGraphic().Assign(&track);
    EXPECT_EQ(s->Width(), 150);
    s->SetBounds(100, 100, 300, 40); // the picture's size holds
    EXPECT_EQ(s->Width(), 150);
    EXPECT_EQ(s->Height(), 20);
    EXPECT_EQ(screen(240, 110), 0x00C000u);
    EXPECT_EQ(screen(105, 110), kNeedleColour);
}

TEST_F(Slider, FreeingTheSliderOrItsFormFreesTheNeedleOnce)
{
    TGDISlider* s = make_slider();
    s->Free();
    EXPECT_EQ(form->GDIControlCount(), 0);
    make_slider();
    gui::FreeApplication(); // the needle goes before its slider
}

} // namespace
