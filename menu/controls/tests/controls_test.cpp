// The menu's controls on a headless GDI form: what the screen shows for each button state,
// the event sequence of a click, hit testing through see-through pixels, the dialog keys,
// radio groups and overlapping radio buttons (stacked in creation order), the definition's
// size and its going away; the picture control's size and removal; the label's automatic
// size and translucent text.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "desktop/finalize.hpp"
#include "menu/gdibutton.hpp"
#include "menu/gdigraphic.hpp"
#include "menu/gdilabel.hpp"
#include "menu/picfiles.hpp"
#include "menu/quortimer.hpp"
#include "menu/targa.hpp"
#include "plat/clock.hpp"
#include "testsupport/testsupport.hpp"

namespace {

using namespace menu;
namespace gui = plat::gui;

constexpr int VK_RETURN = 13, VK_ESCAPE = 27, VK_SPACE = 32, VK_TAB = 9;

// rgb is a COLORREF, blue in the high byte, while a pixel's bytes run blue, green, red: 0x000080
// is stored as 0, 0, 128, a dark red. bits has to be 24 or 32, and alpha counts for 32 alone.
void fill_picture(TDIB& p, int w, int h, int bits, std::uint32_t rgb, std::uint8_t alpha = 255)
{
    p.SetSize(w, h, bits);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* q = p.ScanLine(y) + x * (bits / 8);
            q[0] = static_cast<std::uint8_t>(rgb >> 16); // blue
            q[1] = static_cast<std::uint8_t>(rgb >> 8);
            q[2] = static_cast<std::uint8_t>(rgb);
            if (bits == 32)
                q[3] = alpha;
        }
}

// One colour per state (COLORREF 0x00BBGGRR), so the screen tells which picture shows.
constexpr std::uint32_t kStateColour[5] = {0x000080, 0x008000, 0x800000, 0x008080, 0x808000};

class Controls : public ::testing::Test {
protected:
    // The tests leave their forms standing; dropping the application here keeps one test's forms,
    // focus and mouse state out of the next.
    void TearDown() override { gui::FreeApplication(); }
    TGDIForm* make_form()
    {
        // The form sits at the screen's origin, so a control's place on the form is also its place
        // in screen(x, y) and InjectMouse.
        TGDIForm* f = gui::Application().CreateForm<TGDIForm>();
        f->SetBounds(0, 0, 400, 300);
        return f;
    }
    // A definition with an 80 x 30 picture per state (or only some states).
    TGDIButtonDefinition* make_definition(TGDIForm* form, std::vector<int> states = {0, 1, 2, 3, 4})
    {
        // The state numbers serve both as TGDIButtonState values and as indexes into kStateColour,
        // so the two orders must agree. A state left out of the list gets no picture of its own.
        auto* d = new TGDIButtonDefinition(form);
        for (const int s : states) {
            TDIB p;
            fill_picture(p, 80, 30, 24, kStateColour[s]);
            d->AssignState(static_cast<TGDIButtonState>(s), p);
        }
        return d;
    }
    template <class T>
    T* add(TGDIForm* form, int x, int y, TGDIButtonDefinition* d = nullptr)
    {
        // The parent comes before the bounds and the definition comes last, because a definition
        // sets the control's size to that of its pictures; until then the control keeps its
        // default width and height.
        T* c = new T(form);
        c->SetParent(form);
        c->SetBounds(x, y, c->Width(), c->Height());
        if (d)
            c->SetDefinition(d);
        return c;
    }
    // Shown with nothing focused (the activation focuses the first tab stop).
    static void show(gui::TCustomForm* form)
    {
        form->Show();
        form->SetActiveControl(nullptr);
    }
    static std::uint32_t screen(int x, int y) { return gui::Application().Screen().View().ColorAt(x, y); }
    static void paint()
    {
        // Pending messages run first, so state changes are settled, and then the whole screen is
        // marked for repainting. The pixel checks therefore show what a control paints, not
        // whether it asked to be painted.
        gui::Application().ProcessMessages();
        gui::Application().InvalidateScreen({0, 0, gui::kScreenWidth, gui::kScreenHeight});
        gui::Application().PaintScreen();
    }
    static void key(int vk)
    {
        gui::Application().InjectKey(vk, true);
        gui::Application().InjectKey(vk, false);
        gui::Application().ProcessMessages();
    }
};

const char* state_name(TGDIButtonState s)
{
    static const char* names[] = {"up", "down", "focused", "hovered", "disabled"};
    return names[s];
}

TEST_F(Controls, OneClickRunsTheStatesAndEventsInOrder)
{
    TGDIForm* form = make_form();
    TGDIButtonDefinition* d = make_definition(form);
    auto* b = add<TGDIButton>(form, 50, 60, d);
    // The click handler logs the form's ModalResult, so the 7 in the log proves that the form had
    // the button's result before OnClick ran.
    b->ModalResult = 7;
    std::vector<std::string> log;
    d->OnButtonStateChange = [&](TGDIButtonDefinition*, TCustomGDIButton* who, TGDIButtonState o, TGDIButtonState n) {
        EXPECT_EQ(who, b);
        log.push_back(std::string(state_name(o)) + ">" + state_name(n));
    };
    b->OnMouseEnter = [&](dsk::TObject*) { log.push_back("enter"); };
    b->OnMouseLeave = [&](dsk::TObject*) { log.push_back("leave"); };
    b->OnClick = [&](dsk::TObject*) { log.push_back("click result " + std::to_string(form->ModalResult)); };
    show(form);
    paint();
    EXPECT_EQ(screen(60, 70), kStateColour[gbsUp]);
    log.clear(); // the focus the form's activation gave and took back

    auto& app = gui::Application();
    app.InjectMouse(gui::GuiEvent::MouseMove, 70, 70);
    paint();
    EXPECT_EQ(screen(60, 70), kStateColour[gbsHovered]);
    app.InjectMouse(gui::GuiEvent::MouseDown, 70, 70);
    paint();
    EXPECT_EQ(screen(60, 70), kStateColour[gbsDown]);
    app.InjectMouse(gui::GuiEvent::MouseUp, 70, 70);
    paint();
    EXPECT_EQ(screen(60, 70), kStateColour[gbsHovered]);
    app.InjectMouse(gui::GuiEvent::MouseMove, 300, 250);
    paint();
    EXPECT_EQ(screen(60, 70), kStateColour[gbsUp]);
    // Each state change is logged before its event: the button is hovered before OnMouseEnter, up
    // before OnMouseLeave, and back to hovered before OnClick.
    const std::vector<std::string> expected = {"up>hovered",     "enter",      "hovered>down", "down>hovered",
                                               "click result 7", "hovered>up", "leave"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(b->State(), gbsUp);
}

TEST_F(Controls, ReleaseOnTheRightEdgeKeepsHovered)
{
    TGDIForm* form = make_form();
    auto* b = add<TGDIButton>(form, 10, 10, make_definition(form));
    show(form);
    struct Case {
        int x, y;
        TGDIButtonState expected;
    };
    // The button is 80 x 30 and the release test includes its far edges: 80 and 30 still count as
    // inside, while 81, 31 and -1 do not.
    const Case cases[] = {
        {80, 15, gbsHovered}, {80, 30, gbsHovered}, {81, 15, gbsUp}, {-1, 15, gbsUp}, {40, 31, gbsUp}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        b->MouseDown(gui::mbLeft, 0, 5, 5);
        EXPECT_EQ(b->State(), gbsDown);
        b->MouseUp(gui::mbLeft, 0, c.x, c.y);
        EXPECT_EQ(b->State(), c.expected);
        b->MouseLeave();
    }
}

TEST_F(Controls, SeeThroughPixelsPassTheMouseToTheControlBeneath)
{
    TGDIForm* form = make_form();
    auto* lower = add<TGDIButton>(form, 20, 20, make_definition(form));
    lower->SetZValue(1);
    // A translucent definition whose picture's left half has alpha 0.
    auto* d = new TGDIButtonDefinition(form);
    TDIB p;
    fill_picture(p, 80, 30, 32, 0x0000FF, 255);
    // Both buttons cover screen x 20 to 99. Clearing the alpha byte for x below 40 opens the upper
    // one from 20 to 59, so the probe at 30 falls through and the one at 80 does not.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            p.ScanLine(y)[x * 4 + 3] = 0;
    d->AssignState(gbsUp, p);
    d->SetTranslucent(true);
    auto* upper = add<TGDIButton>(form, 20, 20, d);
    upper->SetZValue(2);
    int lowerClicks = 0, upperClicks = 0;
    lower->OnClick = [&](dsk::TObject*) { ++lowerClicks; };
    upper->OnClick = [&](dsk::TObject*) { ++upperClicks; };
    show(form);
    paint();
    // The lower button shows through the see-through half.
    EXPECT_EQ(screen(30, 30), kStateColour[gbsUp]);
    // Alpha 255 at factor 255 over the lower button's red 128: 128 + 127 * 255 / 256.
    EXPECT_EQ(screen(80, 30), 0x0000FEu);

    auto& app = gui::Application();
    EXPECT_EQ(app.ControlAtScreen({30, 30}), lower);
    EXPECT_EQ(app.ControlAtScreen({80, 30}), upper);
    app.InjectMouse(gui::GuiEvent::MouseDown, 30, 30);
    app.InjectMouse(gui::GuiEvent::MouseUp, 30, 30);
    app.InjectMouse(gui::GuiEvent::MouseDown, 80, 30);
    app.InjectMouse(gui::GuiEvent::MouseUp, 80, 30);
    app.ProcessMessages();
    EXPECT_EQ(lowerClicks, 1);
    EXPECT_EQ(upperClicks, 1);

    // A click-region picture decides instead: its bottom-left colour is see-through.
    TDIB region;
    // The region is black, its bottom-left colour, apart from a blue patch at x 60 to 79 in the
    // top ten rows. So black is see-through and the patch is the one place that takes the mouse.
    fill_picture(region, 80, 30, 24, 0x000000);
    for (int y = 0; y < 10; ++y)
        for (int x = 60; x < 80; ++x)
            region.ScanLine(y)[x * 3] = 255;
    d->Link(TGDIButtonDefinition::ClickRegionLink).Assign(&region);
    EXPECT_EQ(upper->HitTest(70, 5), 1);
    // The button's picture has alpha 255 here, yet the click region's black decides and the point
    // is missed.
    EXPECT_EQ(upper->HitTest(70, 20), -1);
    EXPECT_EQ(upper->HitTest(10, 5), -1);
}

TEST_F(Controls, DialogKeysAndAcceleratorsClick)
{
    TGDIForm* form = make_form();
    TGDIButtonDefinition* d = make_definition(form);
    auto* ok = add<TGDIButton>(form, 10, 10, d);
    // ok and cancel are reached without focus, by Enter and Escape; other has neither role and
    // depends on its accelerator.
    ok->SetDefault(true);
    ok->ModalResult = gui::mrOk;
    auto* cancel = add<TGDIButton>(form, 100, 10, d);
    cancel->SetCancel(true);
    cancel->ModalResult = gui::mrCancel;
    auto* other = add<TGDIButton>(form, 200, 10, d);
    other->SetCaption("&Go");
    std::vector<std::string> log;
    ok->OnClick = [&](dsk::TObject*) { log.push_back("ok"); };
    cancel->OnClick = [&](dsk::TObject*) { log.push_back("cancel"); };
    other->OnClick = [&](dsk::TObject*) { log.push_back("other"); };
    show(form);
    paint();
    // Nothing focused: the default button shows its focused picture.
    EXPECT_EQ(ok->State(), gbsFocused);
    EXPECT_EQ(screen(20, 20), kStateColour[gbsFocused]);
    EXPECT_EQ(cancel->State(), gbsUp);

    key(VK_RETURN);
    key(VK_ESCAPE);
    EXPECT_EQ(form->ModalResult, gui::mrCancel);
    gui::Application().InjectText("g");
    gui::Application().ProcessMessages();
    // The accelerator focused the button; Space clicks the focused one, Enter too.
    EXPECT_TRUE(other->Focused());
    // The default button gives up its focused picture once another button has the focus.
    EXPECT_EQ(ok->State(), gbsUp);
    key(VK_SPACE);
    key(VK_RETURN);
    // The three entries for other come from the accelerator, Space and Enter. Enter goes to the
    // focused button, not to the default one, or the last entry would be ok.
    const std::vector<std::string> expected = {"ok", "cancel", "other", "other", "other"};
    EXPECT_EQ(log, expected);
    // Space pressed and Escape before the release: no click.
    gui::Application().InjectKey(VK_SPACE, true);
    gui::Application().ProcessMessages();
    // The press alone puts the button down; Escape then clicks cancel, and the later release of
    // Space finds nothing to finish.
    EXPECT_EQ(other->State(), gbsDown);
    gui::Application().InjectKey(VK_ESCAPE, true);
    gui::Application().InjectKey(VK_SPACE, false);
    gui::Application().ProcessMessages();
    EXPECT_EQ(log.size(), 6u); // only the cancel button's Escape
    EXPECT_EQ(log.back(), "cancel");
}

TEST_F(Controls, CheckedAndDisabledPictures)
{
    TGDIForm* form = make_form();
    TGDIButtonDefinition* d = make_definition(form);
    auto* box = add<TGDICheckBox>(form, 10, 10, d);
    show(form);
    struct Case {
        bool checked, enabled;
        TGDIButtonState state;
    };
    // Checked shows as the down picture, but disabled wins over it, so both disabled cases expect
    // the same state.
    const Case cases[] = {
        {false, true, gbsUp}, {true, true, gbsDown}, {true, false, gbsDisabled}, {false, false, gbsDisabled}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.checked) + std::to_string(c.enabled));
        box->SetChecked(c.checked);
        box->SetEnabled(c.enabled);
        paint();
        EXPECT_EQ(box->State(), c.state);
        EXPECT_EQ(screen(50, 25), kStateColour[c.state]);
    }
    // A state without its own picture shows the up picture.
    TGDIButtonDefinition* upOnly = make_definition(form, {0});
    auto* b = add<TGDIButton>(form, 10, 100, upOnly);
    b->SetEnabled(false);
    paint();
    EXPECT_EQ(screen(50, 115), kStateColour[gbsUp]);
    // A click on a check box toggles it and then clicks.
    box->SetEnabled(true);
    box->SetChecked(false);
    bool seen = false;
    // Reading Checked inside the handler is what proves the order: a toggle after OnClick would
    // leave seen false.
    box->OnClick = [&](dsk::TObject*) { seen = box->Checked(); };
    gui::Application().ClickControl(box);
    gui::Application().ProcessMessages();
    EXPECT_TRUE(seen);
}

TEST_F(Controls, RadioGroupsAreOneContainerAndOneNumber)
{
    TGDIForm* form = make_form();
    TGDIButtonDefinition* d = make_definition(form);
    auto* a = add<TGDIRadioButton>(form, 0, 0, d);
    auto* b = add<TGDIRadioButton>(form, 0, 40, d);
    auto* otherGroup = add<TGDIRadioButton>(form, 0, 80, d);
    otherGroup->RadioGroupNumber = 1;
    // Same number, another container.
    auto* other = gui::Application().CreateForm<TGDIForm>();
    auto* elsewhere = add<TGDIRadioButton>(other, 0, 0, d);
    show(form);
    // b is checked last, so if the group were drawn too wide, by container or by number alone,
    // otherGroup or elsewhere would lose its check along with a.
    a->SetChecked(true);
    otherGroup->SetChecked(true);
    elsewhere->SetChecked(true);
    b->SetChecked(true);
    EXPECT_FALSE(a->Checked());
    EXPECT_TRUE(b->Checked());
    EXPECT_TRUE(otherGroup->Checked());
    EXPECT_TRUE(elsewhere->Checked());
    // The tab stop follows a change of the checked state; a radio button never checked
    // keeps its own.
    EXPECT_TRUE(b->TabStop);
    EXPECT_FALSE(a->TabStop);
    auto* never = add<TGDIRadioButton>(form, 0, 200, d);
    never->SetChecked(false);
    EXPECT_TRUE(never->TabStop);
    // Clicking a checked radio button leaves it checked.
    gui::Application().ClickControl(b);
    gui::Application().ProcessMessages();
    EXPECT_TRUE(b->Checked());
    gui::Application().ClickControl(a);
    gui::Application().ProcessMessages();
    EXPECT_TRUE(a->Checked());
    EXPECT_FALSE(b->Checked());
}

// A radio button placed where the heap has already handed out higher addresses: each one
// made lies below the one made before it in memory, as after a freed screen.
class ReusedHeapRadio : public TGDIRadioButton {
public:
    using TGDIRadioButton::TGDIRadioButton;
    // Slots are handed out from the top of the array down, index 3 first and 0 last, so every
    // later button has a lower address. There is one slot for each of the four buttons the test
    // makes, and Reset has to run before the first.
    static void* operator new(std::size_t size)
    {
        EXPECT_LE(size, sizeof(Slot));
        EXPECT_GT(s_free, 0u);
        return &s_slots[--s_free];
    }
    static void operator delete(void*) noexcept {}
    static void Reset() { s_free = kSlots; }

private:
    static constexpr std::size_t kSlots = 4;
    struct alignas(std::max_align_t) Slot {
        unsigned char bytes[sizeof(TGDIRadioButton) + 64];
    };
    static inline Slot s_slots[kSlots];
    static inline std::size_t s_free = kSlots;
};

TEST_F(Controls, OverlappingRadioButtonsOfOneZValueStackInCreationOrderWhateverTheirAddresses)
{
    // Two columns of radio buttons whose see-through tails overlap the next column's
    // circles, as on the display options page: a 120 x 30 picture, an opaque 20 x 20
    // "circle" in the state's colour at 4, 5 and nothing else.
    TGDIForm* form = make_form();
    auto* d = new TGDIButtonDefinition(form);
    for (int s = 0; s < 5; ++s) {
        TDIB p;
        // The whole picture starts with alpha 0; the loop then makes x 4 to 23 and y 5 to 24
        // solid. At form x 10 the tail runs to 129 and lies over the next column's circles at 104
        // to 123.
        fill_picture(p, 120, 30, 32, 0, 0);
        for (int y = 5; y < 25; ++y)
            for (int x = 4; x < 24; ++x) {
                std::uint8_t* q = p.ScanLine(y) + x * 4;
                q[0] = static_cast<std::uint8_t>(kStateColour[s] >> 16);
                q[1] = static_cast<std::uint8_t>(kStateColour[s] >> 8);
                q[2] = static_cast<std::uint8_t>(kStateColour[s]);
                q[3] = 255;
            }
        d->AssignState(static_cast<TGDIButtonState>(s), p);
    }
    d->SetTranslucent(true);
    ReusedHeapRadio::Reset();
    auto* light = add<ReusedHeapRadio>(form, 10, 30, d);
    auto* dark = add<ReusedHeapRadio>(form, 10, 70, d);
    auto* minimal = add<ReusedHeapRadio>(form, 100, 30, d);
    auto* normal = add<ReusedHeapRadio>(form, 100, 70, d);
    for (TGDIRadioButton* b : {light, dark, minimal, normal})
        b->SetZValue(2);
    for (TGDIRadioButton* b : {minimal, normal})
        b->RadioGroupNumber = 1;
    // Light was made first and must therefore lie at the higher address. Stacking by address would
    // then put its tail above Minimal, the opposite of creation order, and the test would catch
    // it.
    ASSERT_TRUE(std::less<const void*>()(minimal, light)); // the fixture's point
    light->SetChecked(true);
    normal->SetChecked(true);
    show(form);
    paint();
    // Each circle's middle, as the screen shows it.
    const auto circles = [] {
        // The circle's middle is 14, 15 inside the picture: 10 + 14 = 24 and 30 + 15 = 45 for
        // light, 100 + 14 = 114 for the second column.
        return std::vector<std::uint32_t>{screen(24, 45), screen(24, 85), screen(114, 45), screen(114, 85)};
    };
    const std::uint32_t up = kStateColour[gbsUp], down = kStateColour[gbsDown];
    EXPECT_EQ(circles(), (std::vector<std::uint32_t>{down, up, up, down})) << "light, dark, minimal, normal";
    // A click on Minimal's circle chooses it, and the screen shows it chosen.
    auto& app = gui::Application();
    // This point is also inside Light's rectangle, at x 104 in its see-through tail, so the click
    // has to find Minimal although two buttons cover the place.
    app.InjectMouse(gui::GuiEvent::MouseDown, 114, 45);
    app.InjectMouse(gui::GuiEvent::MouseUp, 114, 45);
    app.ProcessMessages();
    EXPECT_TRUE(minimal->Checked());
    EXPECT_FALSE(normal->Checked());
    paint();
    EXPECT_EQ(circles(), (std::vector<std::uint32_t>{down, up, down, up})) << "light, dark, minimal, normal";
    EXPECT_TRUE(plat::SavePng(app.Screen().View(), "overlapping_radios.png"));
}

TEST_F(Controls, CaptionRectangleWithoutHeightUsesTheClientRectangle)
{
    TGDIForm* form = make_form();
    TGDIButtonDefinition* d = make_definition(form);
    // White is none of the state colours, so a white pixel in the button can come from the caption
    // alone.
    d->SetFont({"Arial", 12, 0, plat::fqDefault, plat::clWhite});
    auto* b = add<TGDIButton>(form, 0, 0, d);
    b->SetCaption("MMMM");
    show(form);
    // Rows of white ink in the button.
    const auto inkRows = [&] {
        paint();
        // The start values lie outside rows 0 to 29, so the first white pixel replaces both.
        // Pixels blended at a letter's edge are not pure white and are not counted.
        int top = 100, bottom = -1;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 80; ++x)
                if (screen(x, y) == 0xFFFFFFu) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        return std::pair<int, int>(top, bottom);
    };
    d->CaptionRect().SetRect({10, 0, 90, 10});
    d->SetLayout(tlTop);
    const auto topRect = inkRows();
    EXPECT_LT(topRect.second, 11);
    // Top and bottom are both 5, so the rectangle has no height and the text is laid out in the
    // whole button; bottom alignment then takes it past row 20, far from the rectangle's own row
    // 5.
    d->CaptionRect().SetRect({10, 5, 90, 5});
    d->SetLayout(tlBottom);
    const auto noHeight = inkRows();
    EXPECT_GT(noHeight.second, 20); // at the bottom of the whole button
    EXPECT_EQ(d->GetTextFlags(), unsigned(plat::DT_SINGLELINE | plat::DT_BOTTOM | plat::DT_CENTER));
}

TEST_F(Controls, DefinitionSizeFollowsThePicturesAndItsButtons)
{
    TGDIForm* form = make_form();
    auto* d = new TGDIButtonDefinition(form);
    EXPECT_EQ(d->Width(), 100);
    EXPECT_EQ(d->Height(), 50);
    auto* b1 = add<TGDIButton>(form, 0, 0, d);
    auto* b2 = add<TGDIButton>(form, 0, 100, d);
    std::vector<TCustomGDIButton*> order;
    d->OnButtonStateChange = [&](TGDIButtonDefinition*, TCustomGDIButton* b, TGDIButtonState, TGDIButtonState) {
        order.push_back(b);
    };
    TDIB p;
    fill_picture(p, 64, 20, 24, 0x00FF00);
    d->AssignState(gbsUp, p);
    EXPECT_EQ(d->Width(), 64);
    EXPECT_EQ(b1->Width(), 64);
    EXPECT_EQ(b2->Height(), 20);
    // Once a picture is present it fixes the size, for the definition and for its buttons alike:
    // 200 and 300 are asked for and 64 stays.
    d->SetWidth(200);
    EXPECT_EQ(d->Width(), 64);
    b1->SetWidth(300);
    EXPECT_EQ(b1->Width(), 64);
    // The last registered button hears first.
    b1->SetEnabled(false);
    b2->SetEnabled(false);
    order.clear();
    d->SetTranslucent(true);
    EXPECT_TRUE(order.empty()); // no state changed
    // A larger down picture grows every button.
    fill_picture(p, 70, 25, 24, 0x00FF00);
    // At 70 x 25 the down picture exceeds the 64 x 20 up picture both ways, and the buttons take
    // the new size although they are disabled and show another state.
    d->AssignState(gbsDown, p);
    EXPECT_EQ(b2->Width(), 70);
    EXPECT_EQ(b1->Height(), 25);
}

TEST_F(Controls, FreedDefinitionLeavesBevelledButtons)
{
    TGDIForm* form = make_form();
    auto* d = make_definition(form);
    auto* b = add<TGDIButton>(form, 10, 10, d);
    auto* box = add<TGDICheckBox>(form, 200, 10, d);
    show(form);
    paint();
    EXPECT_EQ(screen(20, 20), kStateColour[gbsUp]);
    // The buttons outlive their definition, which has to clear their pointers to it as it goes;
    // they fall back to 100 x 50, the size of a button without pictures.
    d->Free();
    EXPECT_EQ(b->Definition(), nullptr);
    EXPECT_EQ(b->Width(), 100);
    EXPECT_EQ(b->Height(), 50);
    EXPECT_EQ(box->Width(), 100);
    paint();
    // The bevel of style 0 over 100 x 50: face inside, the frames at the edges.
    const std::uint32_t face = plat::ColorToRGB(plat::clBtnFace);
    EXPECT_EQ(screen(60, 35), face);
    // The button covers 10 to 109 across and 10 to 59 down, so the outer frame is read at 109, 59
    // and 10, 10, and the inner one a pixel further in.
    EXPECT_EQ(screen(109, 59), plat::ColorToRGB(plat::clBtnHighlight));
    EXPECT_EQ(screen(10, 10), plat::ColorToRGB(plat::cl3DDkShadow));
    EXPECT_EQ(screen(11, 11), plat::ColorToRGB(plat::clBtnShadow));
    EXPECT_EQ(screen(108, 58), plat::ColorToRGB(plat::cl3DLight));
    // The check box draws its mark instead.
    EXPECT_EQ(screen(250, 35), plat::ColorToRGB(plat::clWindow));
}

TEST_F(Controls, HintOfAButtonShowsInsideItsForm)
{
    plat::ManualClock clock;
    // The manual clock lets the test pass the hint pause without waiting. It is a local object, so
    // the application has to be freed and the clock taken out before the test returns.
    plat::set_clock(&clock);
    TGDIForm* form = make_form();
    TGDIButtonDefinition* d = make_definition(form);
    d->SetHintFont({"MS Sans Serif", 11, 0, plat::fqDefault, plat::clBlack});
    auto* b = add<TGDIButton>(form, 50, 60, d);
    b->Hint = "Leave the game";
    b->SetShowHint(true);
    auto* plain = add<TGDIButton>(form, 200, 60); // no definition: the plain hint window
    plain->Hint = "Plain";
    plain->SetShowHint(true);
    show(form);
    auto& app = gui::Application();
    struct Case {
        gui::TControl* button;
        bool gdi;
    };
    for (const Case& c : {Case{b, true}, Case{plain, false}}) {
        const gui::TPoint p = c.button->ClientToScreen({10, 10});
        app.InjectMouse(gui::GuiEvent::MouseMove, p.x, p.y);
        app.ProcessMessages();
        clock.sleep_ms(app.HintPause + 10);
        app.ProcessMessages();
        ASSERT_TRUE(app.HintActive()) << c.button->Hint;
        auto* window = dynamic_cast<TGDIHintWindow*>(app.HintWindow());
        EXPECT_EQ(window != nullptr, c.gdi) << c.button->Hint;
        if (window) {
            ASSERT_NE(window->HintControl(), nullptr);
            EXPECT_EQ(window->HintControl()->Button(), c.button);
            EXPECT_EQ(window->HintControl()->Caption(), "Leave the game");
        }
        // An empty corner of the form, so the pointer leaves the first button and the second case
        // starts with no hint showing.
        app.InjectMouse(gui::GuiEvent::MouseMove, 390, 290);
        app.ProcessMessages();
        app.CancelHint();
        app.ProcessMessages();
    }
    // TearDown will call this again; here it comes early so that no application is left running on
    // the clock about to be removed.
    gui::FreeApplication();
    plat::set_clock(nullptr);
}

// --- picture control and label -----------------------------------------------------

// A form with a white background.
class WhiteForm : public TGDIForm {
public:
    using TGDIForm::TGDIForm;

protected:
    void PaintNonWindowed(TDIB& background) override
    {
        plat::Canvas c(ViewOf(background));
        c.BrushColor = plat::clWhite;
        c.FillRect({0, 0, background.Width(), background.Height()});
        TGDIForm::PaintNonWindowed(background);
    }
};

TEST_F(Controls, GraphicKeepsItsPictureSizeAndLeavesWhenHidden)
{
    auto* form = gui::Application().CreateForm<WhiteForm>();
    auto* g = new TGDIGraphic(form);
    g->SetParent(form);
    // The requested 300 x 200 is ignored: without a picture the control stays at 100 x 50, with
    // one it takes the picture's size.
    g->SetBounds(10, 10, 300, 200);
    EXPECT_EQ(g->Width(), 100);
    EXPECT_EQ(g->Height(), 50);
    TDIB p;
    fill_picture(p, 64, 64, 24, 0x0000FF);
    g->LinkedGraphic().Assign(&p);
    EXPECT_EQ(g->Width(), 64);
    g->SetBounds(20, 20, 300, 200);
    EXPECT_EQ(g->Width(), 64);
    EXPECT_EQ(g->Height(), 64);
    // A translucent label over it shows the picture beneath.
    show(form);
    paint();
    // With the control at 20, 20 the point is 30, 30 inside the 64 x 64 picture; once hidden, the
    // form's white shows there.
    EXPECT_EQ(screen(50, 50), 0x0000FFu);
    g->SetVisible(false);
    paint();
    EXPECT_EQ(screen(50, 50), 0xFFFFFFu);
    // Owned by anything but a GDI form: an assertion.
    EXPECT_NE(testsupport::raised_text<dsk::EAssertionFailed>([] {
                  new TGDIGraphic(nullptr);
              }).find("can only be used at GDIForms"),
              std::string::npos);
}

TEST_F(Controls, LabelSizesAndTranslucentText)
{
    auto* form = gui::Application().CreateForm<WhiteForm>();
    auto* empty = new TGDILabel(form);
    // Nothing is drawn on this one pixel; it exists so that a canvas can measure a space in the
    // label's font, the size an empty label takes.
    plat::PixelBuffer scratch(1, 1);
    plat::Canvas measure(scratch.View());
    measure.Font = empty->Font;
    EXPECT_EQ(empty->Height(), measure.TextHeight(" "));
    EXPECT_EQ(empty->Width(), measure.TextWidth(" "));

    auto* right = new TGDILabel(form);
    right->SetAlignment(taRightJustify);
    right->SetBounds(300, 10, 10, 10);
    right->SetCaption("ab");
    // The edge is read after the first caption, since automatic sizing has already changed the
    // width by then. A longer caption then has to grow to the left.
    const int edge = right->Left() + right->Width();
    right->SetCaption("a much longer caption");
    EXPECT_EQ(right->Left() + right->Width(), edge);
    EXPECT_GT(right->Width(), 50);

    auto* grey = new TGDILabel(form);
    // At this size the strokes of the letter have fully covered pixels, so the darkest one found
    // is the pure text colour after blending, not a softened edge.
    grey->SetFont({"DejaVu Sans", 40, 0, plat::fqDefault, plat::clBlack});
    grey->SetCaption("M");
    grey->SetBounds(50, 100, grey->Width(), grey->Height());
    grey->SetTranslucent(true);
    grey->SetTranslucencyFactor(128);
    show(form);
    paint();
    std::uint32_t darkest = 0xFFFFFF;
    // In greys all three bytes are equal, so the smallest number is the darkest pixel: 255 - 255 *
    // 128 / 256 = 127.5, cut to 127, or 0x7F.
    for (int y = 100; y < 100 + grey->Height(); ++y)
        for (int x = 50; x < 50 + grey->Width(); ++x)
            darkest = std::min(darkest, screen(x, y));
    // White + (black - white) * 128 / 256.
    EXPECT_EQ(darkest, 0x7F7F7Fu);
    // The label's corner has no ink and stays white, so the text is blended and its rectangle is
    // not.
    EXPECT_EQ(screen(50, 100), 0xFFFFFFu);
}

TEST_F(Controls, LinkedGraphicMakesThePictureByExtension)
{
    const testsupport::ScratchDir scratch;
    const std::filesystem::path dir = scratch.path();
    TTarga t;
    fill_picture(t, 4, 3, 24, 0x123456);
    t.SaveToFile((dir / "p.tga").string());
    TDIB b;
    fill_picture(b, 5, 2, 24, 0x123456);
    b.SaveToFile((dir / "p.bmp").string());

    TQuorLinkedGraphic g;
    int changes = 0, files = 0;
    g.SetOnChange([&](TQuorLinkedGraphic*) { ++changes; });
    g.OnChangeFile = [&](TQuorLinkedGraphic*) { ++files; };
    g.SetFilename((dir / "p.tga").string());
    EXPECT_NE(dynamic_cast<TTarga*>(&g.Graphic()), nullptr);
    EXPECT_EQ(g.Graphic().Width(), 4);
    EXPECT_EQ(files, 1);
    // How often a load reports a change is left open, so the test notes the count and requires
    // that the same name adds nothing.
    const int seen = changes;
    g.SetFilename((dir / "p.tga").string());
    EXPECT_EQ(changes, seen);
    EXPECT_EQ(files, 1);
    g.SetFilename((dir / "p.bmp").string());
    EXPECT_EQ(dynamic_cast<TTarga*>(&g.Graphic()), nullptr);
    EXPECT_EQ(g.Graphic().Width(), 5);
    EXPECT_NE(testsupport::raised_text<dsk::EAssertionFailed>([&] {
                  g.SetFilename((dir / "missing.tga").string());
              }).find("not found"),
              std::string::npos);
    g.Storage = SL_INTERNAL;
    // With internal storage the name is ignored before the file check, so a missing file raises
    // nothing and the 5 wide bitmap remains.
    g.SetFilename((dir / "missing.tga").string());
    EXPECT_EQ(g.Graphic().Width(), 5);
    struct Case {
        const char* name;
        int type;
    };
    for (const Case& c : {Case{"a.BMP", 1}, Case{"a.tga", 2}, Case{"x.QaD", 3}, Case{"a.avi", 4}, Case{"a.png", 0},
                          Case{"dir.tga/a", 0}})
        EXPECT_EQ(TQuorLinkedGraphic::GraphicTypeFromExtension(c.name), c.type) << c.name;
}

// A button that counts its redraws.
struct CountingButton : TGDIButton {
    using TGDIButton::TGDIButton;
    void Redraw() override
    {
        ++redraws;
        TGDIButton::Redraw();
    }
    int redraws = 0;
};

// Animations held by a linked graphic play, show their frame through the holder's picture
// and, as a button's up picture, redraw only the buttons that show it.
TEST_F(Controls, LinkedGraphicPlaysAnimations)
{
    plat::ManualClock clock{1000};
    plat::set_clock(&clock);
    {
        const testsupport::ScratchDir scratch;
        // A strip of two 80 x 30 frames: the up colour, then the hovered colour.
        TDIB strip;
        strip.SetSize(160, 30, 24);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 160; ++x) {
                // The first 80 columns are frame 0 and the next 80 frame 1, as the FrameWidth of
                // 80 in up.qad divides the strip.
                const std::uint32_t c = kStateColour[x < 80 ? gbsUp : gbsHovered];
                std::uint8_t* q = strip.ScanLine(y) + x * 3;
                q[0] = static_cast<std::uint8_t>(c >> 16), q[1] = static_cast<std::uint8_t>(c >> 8);
                q[2] = static_cast<std::uint8_t>(c);
            }
        strip.SaveToFile("strip.bmp");
        testsupport::write_text("up.qad", "[Properties]\nFrameCount=2\nFramesPerSecond=10\nFrameWidth=80\n"
                                          "FrameHeight=30\n[Frames]\n0=strip.bmp\n");
        {
            TQuorLinkedGraphic g;
            int changes = 0, files = 0;
            g.SetOnChange([&](TQuorLinkedGraphic*) { ++changes; });
            g.OnChangeFile = [&](TQuorLinkedGraphic*) { ++files; };
            g.SetFilename("up.qad");
            ASSERT_NE(g.Animation(), nullptr);
            EXPECT_TRUE(g.Animation()->Playing());
            EXPECT_EQ(g.Graphic().Width(), 80);
            EXPECT_EQ(g.Graphic().PixelColor(5, 5), kStateColour[gbsUp]);
            EXPECT_EQ(files, 1);
            const int seen = changes;
            g.SetFilename("up.qad"); // the same name: nothing loaded
            EXPECT_EQ(changes, seen);
            EXPECT_EQ(files, 1);
            g.SetFilename("strip.bmp");
            EXPECT_EQ(g.Animation(), nullptr);
            EXPECT_EQ(g.Graphic().Width(), 160);
        }

        TGDIForm* form = make_form();
        TGDIButtonDefinition* d = make_definition(form, {gbsDisabled});
        d->Link(gbsUp).SetFilename("up.qad");
        auto* plain = add<CountingButton>(form, 10, 10, d);
        auto* disabled = add<CountingButton>(form, 10, 100, d);
        disabled->SetEnabled(false);
        show(form);
        paint();
        EXPECT_EQ(screen(50, 25), kStateColour[gbsUp]);
        EXPECT_EQ(screen(50, 115), kStateColour[gbsDisabled]);
        plain->redraws = disabled->redraws = 0;
        // Ten frames a second make 100 ms one frame. The shared timer's handler is called by hand,
        // because the manual clock does not move by itself.
        clock.advance_ms(100);
        TQuorSharedTimer::Instance().OnSystemTimer(nullptr);
        paint();
        EXPECT_GE(plain->redraws, 1);
        // The disabled button shows its own still picture, so a new up frame is no reason to
        // redraw it.
        EXPECT_EQ(disabled->redraws, 0);
        EXPECT_EQ(screen(50, 25), kStateColour[gbsHovered]);
        EXPECT_EQ(screen(50, 115), kStateColour[gbsDisabled]);
        // Release leaves the freeing to the message queue, so the messages are processed before
        // the block ends.
        form->Release();
        gui::Application().ProcessMessages();
    }
    // The clock goes last: the application and the finalised objects may still read it, and it is
    // a local of this test.
    gui::FreeApplication();
    dsk::TFinalizationList::Finalize();
    plat::set_clock(nullptr);
}

} // namespace
