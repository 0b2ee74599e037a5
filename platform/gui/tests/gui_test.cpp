/*
 * Tests the form and control layer without a real window: modal loops, timers, mouse and keyboard
 * routing, closing and freeing, alignment, docking and repainting. A test builds forms under
 * Application(), injects input or runs the loop, and then compares a log, a result or bounds with
 * what it expects. Time comes from a manual clock installed by the fixture, so timers run without
 * real waiting. Logs and counters are locals captured by reference, so the handlers may run only
 * while their test does.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "plat/clock.hpp"
#include "plat/gui.hpp"

namespace {

using namespace plat::gui;

// Installs a clock starting at 1000 ms before the application exists. On the way out the
// application is freed first, while the clock is still in place, and the clock is detached before
// the member itself goes.
class Gui : public ::testing::Test {
protected:
    void SetUp() override { plat::set_clock(&clock); }
    void TearDown() override
    {
        FreeApplication();
        plat::set_clock(nullptr);
    }
    plat::ManualClock clock{1000};
};

// A control with a settable hit-test answer that records what reaches it.
class Probe : public TWinControl {
public:
    // The log is held by reference and must outlive the control; several probes share one log, so
    // it shows the order of events across them.
    Probe(TComponent* owner, TWinControl* parent, std::string name, int hit, std::vector<std::string>& log)
        : TWinControl(owner), m_hit(hit), m_log(log)
    {
        SetName(name);
        SetParent(parent);
    }
    // Inside the bounds it gives the chosen answer, outside always 0. The tests use 1 for a hit,
    // -1 for transparent and 0 for nowhere.
    int HitTest(int x, int y) override { return TWinControl::HitTest(x, y) ? m_hit : 0; }
    void MouseDown(TMouseButton, TShiftState, int x, int y) override { note("down", x, y); }
    void MouseUp(TMouseButton, TShiftState, int x, int y) override { note("up", x, y); }
    void MouseEnter() override { m_log.push_back(Name() + ".enter"); }
    void MouseLeave() override { m_log.push_back(Name() + ".leave"); }
    void Click() override { m_log.push_back(Name() + ".click"); }

private:
    // Writes entries such as "below.down@60,30", with the position relative to the control.
    void note(const char* what, int x, int y)
    {
        m_log.push_back(Name() + "." + what + "@" + std::to_string(x) + "," + std::to_string(y));
    }
    int m_hit;
    std::vector<std::string>& m_log;
};

TEST_F(Gui, TerminateInANestedModalLoopEndsBothWithCancel)
{
    auto& app = Application();
    auto* main = app.CreateForm<TForm>();
    auto* outer = app.CreateForm<TForm>();
    auto* inner = app.CreateForm<TForm>();
    int innerResult = -1, outerResult = -1;
    bool innerShown = false;
    // The outer form opens the inner one from a timer; the inner one terminates.
    TTimer* t = new TTimer(outer);
    t->SetInterval(10);
    t->OnTimer = [&](dsk::TObject*) {
        // Switched off before the nested loop starts, since that loop serves timers too and would
        // open the inner form again.
        t->SetEnabled(false);
        innerResult = inner->ShowModal();
    };
    inner->OnShow = [&](dsk::TObject*) { innerShown = true; };
    // Waiting for innerShown makes sure both modal loops are running when the program is told to
    // end.
    app.OnIdle = [&](bool&) {
        if (innerShown)
            app.Terminate();
    };
    main->OnActivate = [&](dsk::TObject*) {
        // Leaving -1 before ShowModal lets the outer form open once: when the main form is
        // activated again later, the handler finds another value and does nothing.
        if (outerResult == -1) {
            outerResult = 0;
            outerResult = outer->ShowModal();
        }
    };
    // Run activates the main form, whose handler shows the outer form; its timer shows the inner
    // one, and the idle handler terminates from there. Both ShowModal calls must then return
    // before Run can.
    app.Run();
    EXPECT_EQ(innerResult, mrCancel);
    EXPECT_EQ(outerResult, mrCancel);
    EXPECT_TRUE(app.Terminated());
    EXPECT_FALSE(inner->Visible());
    EXPECT_FALSE(outer->Visible());
}

TEST_F(Gui, ModalResultClosesAfterTheCloseQuery)
{
    auto& app = Application();
    auto* form = app.CreateForm<TForm>();
    auto* ok = new TButtonControl(form);
    ok->SetParent(form);
    ok->SetBounds(10, 10, 80, 20);
    ok->ModalResult = mrOk;
    int queries = 0;
    // Refuses the first query and allows the second, so the two clicks below give exactly one
    // refusal and one close.
    form->OnCloseQuery = [&](dsk::TObject*, bool& can) { can = ++queries > 1; };
    app.ClickControl(ok); // refused by the close query: the form stays
    app.ClickControl(ok);
    // The clicks were made beforehand and are handled by the modal loop. The refused one must not
    // end it, and the second must find the button's result working again.
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_EQ(queries, 2);
    EXPECT_FALSE(form->Visible());
}

TEST_F(Gui, ReleasedFormIsFreedOnTheNextPassAfterItsSuccessorExists)
{
    auto& app = Application();
    auto* first = app.CreateForm<TForm>();
    first->Show();
    std::vector<std::string> log;
    TForm* second = nullptr;
    // Looks at second at the moment of freeing, which records whether the successor already
    // existed.
    first->OnDestroy = [&](dsk::TObject*) {
        log.push_back(second ? "first freed, second exists" : "first freed alone");
    };
    auto* go = new TButtonControl(first);
    go->SetParent(first);
    go->SetBounds(0, 0, 50, 50);
    go->OnClick = [&](dsk::TObject*) {
        // Release is called from a click on a button that the form owns. Freeing on the spot would
        // destroy the button while its handler still runs, so the form has to last until the
        // handler is done.
        first->Release();
        log.push_back("released");
        second = app.CreateForm<TForm>();
        second->Show();
    };
    app.ClickControl(go);
    app.ProcessMessages();
    EXPECT_EQ(log, (std::vector<std::string>{"released", "first freed, second exists"}));
    // The first form has left the list, and the one created during the handler is now the active
    // one.
    ASSERT_EQ(app.Forms().size(), 1u);
    EXPECT_EQ(app.Forms()[0], second);
    EXPECT_EQ(app.ActiveForm(), second);
}

TEST_F(Gui, TimersFireOnTimeWithoutA32BitWrap)
{
    // From here the first firing, 250 ms on, already lies past the 32-bit limit. A due time kept
    // in 32 bits would come out as 149 and look long past.
    clock.advance_ms(0xFFFFFFFFull - 1000 - 100); // 100 ms before 2^32
    auto& app = Application();
    std::vector<std::uint64_t> fired;
    auto* t = new TTimer(&app);
    t->SetInterval(250);
    const std::uint64_t start = clock.now_ms();
    t->OnTimer = [&](dsk::TObject*) {
        // Stored relative to the start, so the expected values are plain multiples of the
        // interval.
        fired.push_back(clock.now_ms() - start);
        if (fired.size() == 4)
            app.Terminate();
    };
    app.Run();
    EXPECT_EQ(fired, (std::vector<std::uint64_t>{250, 500, 750, 1000}));
    EXPECT_GT(clock.now_ms(), 0xFFFFFFFFull);
    // The loop slept until each due time instead of spinning.
    EXPECT_EQ(app.Headless()->waited_ms, 1000u);
}

TEST_F(Gui, MouseGoesThroughTransparentPointsAndIsDroppedOnNowhere)
{
    auto& app = Application();
    auto* form = app.CreateForm<TForm>();
    std::vector<std::string> log;
    auto* below = new Probe(form, form, "below", 1, log);
    below->SetBounds(100, 100, 200, 100);
    auto* glass = new Probe(form, form, "glass", -1, log); // transparent everywhere
    glass->SetBounds(150, 120, 100, 50);
    auto* wall = new Probe(form, form, "wall", 0, log); // answers "nowhere"
    wall->SetBounds(400, 100, 50, 50);
    form->Show();

    // This point lies in both "below" and "glass". The glass was added later and lies on top, but
    // answers -1, so the mouse goes on to the control beneath.
    app.InjectMouse(GuiEvent::MouseMove, 160, 130);
    app.InjectMouse(GuiEvent::MouseDown, 160, 130);
    app.InjectMouse(GuiEvent::MouseUp, 160, 130);
    app.InjectMouse(GuiEvent::MouseDown, 410, 110);
    app.InjectMouse(GuiEvent::MouseUp, 410, 110);
    app.ProcessMessages();
    // Screen point 160,130 is 60,30 inside a control placed at 100,100. The press on the wall
    // leaves no entry at all.
    EXPECT_EQ(log, (std::vector<std::string>{"below.enter", "below.down@60,30", "below.up@60,30", "below.click"}));
    // Nowhere means no control, not even the form behind the wall; a free spot on the form gives
    // the form itself.
    EXPECT_EQ(app.ControlAtScreen({420, 120}), nullptr);
    EXPECT_EQ(app.ControlAtScreen({10, 10}), form);
}

TEST_F(Gui, CaptureKeepsTheMouseAndClickNeedsTheReleaseInside)
{
    auto& app = Application();
    auto* form = app.CreateForm<TForm>();
    std::vector<std::string> log;
    auto* a = new Probe(form, form, "a", 1, log);
    a->SetBounds(0, 0, 100, 100);
    auto* b = new Probe(form, form, "b", 1, log);
    b->SetBounds(200, 0, 100, 100);
    form->Show();
    app.InjectMouse(GuiEvent::MouseMove, 10, 10);
    app.InjectMouse(GuiEvent::MouseDown, 10, 10);
    app.InjectMouse(GuiEvent::MouseMove, 210, 10); // captured: no enter/leave yet
    app.InjectMouse(GuiEvent::MouseUp, 210, 10);   // released outside: no click
    app.InjectMouse(GuiEvent::MouseMove, 220, 10);
    app.ProcessMessages();
    // The release is still reported to "a", in its own coordinates, although the mouse is over "b"
    // by then. The leave and enter pair follows once the capture has ended.
    EXPECT_EQ(log, (std::vector<std::string>{"a.enter", "a.down@10,10", "a.up@210,10", "a.leave", "b.enter"}));
    // One of the two must hold the focus; the test leaves open which.
    EXPECT_TRUE(a->Focused() || b->Focused());
}

TEST_F(Gui, EnterAndEscapeReachDefaultAndCancelButtons)
{
    auto& app = Application();
    auto* form = app.CreateForm<TForm>();
    std::vector<std::string> log;
    auto make = [&](const char* name, bool def, bool cancel) {
        auto* b = new TButtonControl(form);
        b->SetName(name);
        b->SetParent(form);
        b->Default = def;
        b->Cancel = cancel;
        // The name is captured by value because the handler outlives this call of make, while the
        // log is a local of the test and can be taken by reference.
        b->OnClick = [&log, name](dsk::TObject*) { log.push_back(name); };
        return b;
    };
    auto* other = make("other", false, false);
    make("ok", true, false);
    make("cancel", false, true);
    auto* edit = new TWinControl(form); // a control that keeps Enter and Escape unhandled
    edit->SetParent(form);
    form->Show();
    edit->SetFocus();
    // Enter and Escape go to the focused control first; as it leaves them unhandled, the form
    // passes them to its default and cancel buttons.
    app.InjectKey(0x0D, true);
    app.InjectKey(0x0D, false);
    app.InjectKey(0x1B, true);
    app.ProcessMessages();
    EXPECT_EQ(log, (std::vector<std::string>{"ok", "cancel"}));
    // A focused button takes Enter itself.
    log.clear();
    // This button is not the default one, so its entry in the log shows that the focus comes
    // before Default.
    other->SetFocus();
    app.InjectKey(0x0D, true);
    app.ProcessMessages();
    EXPECT_EQ(log, std::vector<std::string>{"other"});
    // With KeyPreview the form sees keys first and may swallow them.
    log.clear();
    form->KeyPreview = true;
    // The key is passed by reference, and setting it to 0 ends its way there.
    form->OnKeyDown = [&](dsk::TObject*, int& key, TShiftState) {
        log.push_back("form " + std::to_string(key));
        if (key == 0x1B)
            key = 0;
    };
    app.InjectKey(0x1B, true);
    app.InjectKey(0x0D, true);
    app.ProcessMessages();
    // The form sees both keys. Escape stops at the form, so "cancel" is missing, while Enter goes
    // on to the focused button.
    EXPECT_EQ(log, (std::vector<std::string>{"form 27", "form 13", "other"}));
}

TEST_F(Gui, TabOrderAcceleratorsAndShiftState)
{
    auto& app = Application();
    auto* form = app.CreateForm<TForm>();
    std::vector<std::string> log;
    std::vector<TButtonControl*> b;
    for (const char* caption : {"&Quit", "&Next", "Save && E&xit"}) {
        auto* c = new TButtonControl(form);
        c->SetParent(form);
        c->SetCaption(caption);
        c->OnClick = [&log, caption](dsk::TObject*) { log.push_back(caption); };
        b.push_back(c);
    }
    // Moving the third button to the front makes the order third, first, second; Tab therefore
    // leads from the third to the first, and Shift+Tab back again.
    b[2]->SetTabOrder(0);
    form->Show();
    EXPECT_EQ(form->ActiveControl(), b[2]); // first in tab order
    app.InjectKey(0x09, true);
    app.ProcessMessages();
    EXPECT_EQ(form->ActiveControl(), b[0]);
    app.InjectKey(0x10, true);
    app.InjectKey(0x09, true);
    app.ProcessMessages();
    EXPECT_EQ(app.ShiftState() & ssShift, ssShift);
    EXPECT_EQ(form->ActiveControl(), b[2]);
    // Shift is let go before the letters, as its state would otherwise still be held.
    app.InjectKey(0x10, false);
    // Typed letters press the buttons whose captions mark them. In the third caption the doubled
    // ampersand stands for a plain one, so its accelerator is x.
    app.InjectText("nx");
    app.ProcessMessages();
    EXPECT_EQ(log, (std::vector<std::string>{"&Next", "Save && E&xit"}));
    // A doubled ampersand marks no letter, which gives 0; a marked letter comes back in upper
    // case.
    EXPECT_EQ(AcceleratorOf("A&&B"), 0);
    EXPECT_EQ(AcceleratorOf("&ok"), 'O');
}

TEST_F(Gui, CloseActions)
{
    auto& app = Application();
    // The first form created is the main one. It has to exist before the cases run, or closing the
    // first case's form would end the program.
    auto* main = app.CreateForm<TForm>();
    main->Show();
    const struct {
        TCloseAction action;
        bool visibleAfter, freed;
    } cases[] = {{caHide, false, false}, {caNone, true, false}, {caFree, false, true}};
    for (const auto& c : cases) {
        auto* f = app.CreateForm<TForm>();
        bool destroyed = false;
        f->OnDestroy = [&](dsk::TObject*) { destroyed = true; };
        // The handler replaces the proposed action, so each case decides by itself what Close
        // does.
        f->OnClose = [&](dsk::TObject*, TCloseAction& a) { a = c.action; };
        f->Show();
        f->Close();
        // Gives a form closed with caFree the pass it may need to be freed before the flag is
        // checked.
        app.ProcessMessages();
        EXPECT_EQ(destroyed, c.freed) << c.action;
        // Once destroyed the form must not be touched. A form that survived is checked and then
        // freed here, so it does not last into the next case.
        if (!destroyed) {
            EXPECT_EQ(f->Visible(), c.visibleAfter) << c.action;
            f->Free();
        }
    }
    // A refused close query keeps the form; closing the main form terminates.
    main->OnCloseQuery = [](dsk::TObject*, bool& can) { can = false; };
    main->Close();
    EXPECT_FALSE(app.Terminated());
    // With no handler set the query counts as allowed.
    main->OnCloseQuery = nullptr;
    main->Close();
    EXPECT_TRUE(app.Terminated());
}

TEST_F(Gui, ComponentsOwnersNamesAndFormClasses)
{
    auto& app = Application();
    std::vector<std::string> freed;
    // Logs its own name field when it is destroyed. That field is separate from the component name
    // given by SetName.
    struct Tracked : TComponent {
        Tracked(TComponent* o, std::vector<std::string>& l, std::string n) : TComponent(o), log(l), name(std::move(n))
        {
        }
        ~Tracked() override { log.push_back(name); }
        std::vector<std::string>& log;
        std::string name;
    };
    auto* form = app.CreateForm<TForm>();
    auto* a = new Tracked(form, freed, "a");
    a->SetName("Alpha");
    new Tracked(form, freed, "b");
    // Component names are compared without regard to case.
    EXPECT_EQ(form->FindComponent("ALPHA"), a);
    EXPECT_EQ(form->FindComponent("none"), nullptr);
    auto* dup = new Tracked(form, freed, "c");
    // "alpha" clashes with "Alpha" under the same owner, so the naming fails with an exception.
    EXPECT_THROW(dup->SetName("alpha"), dsk::Exception);
    // A control owned by the form but placed on a panel goes with the panel.
    auto* panel = new TWinControl(form);
    panel->SetParent(form);
    // The application owns this control and the panel is its parent, so it can vanish with the
    // form only by way of the parent.
    auto* onPanel = new TControl(&app);
    onPanel->SetParent(panel);
    EXPECT_EQ(panel->ControlCount(), 1);
    form->Free();
    // Owned components are freed in the reverse order of their creation.
    EXPECT_EQ(freed, (std::vector<std::string>{"c", "b", "a"}));
    EXPECT_EQ(app.ComponentCount(), 0); // onPanel went with its parent

    int created = 0;
    app.RegisterFormClass("TfrmSample", [&](TComponent* owner) {
        auto* f = new TForm(owner);
        // The handler is set inside the factory, so the count of 1 shows that OnCreate fires after
        // the factory has returned the form.
        f->OnCreate = [&](dsk::TObject*) { ++created; };
        return f;
    });
    // Class names are found regardless of case too, and the owner passed in reaches the new form.
    TCustomForm* f = app.CreateFormByClassName("tfrmsample", &app);
    EXPECT_EQ(created, 1);
    EXPECT_EQ(f->Owner(), &app);
    EXPECT_THROW(app.CreateFormByClassName("TfrmMissing", &app), dsk::Exception);
}

TEST_F(Gui, HandlerExceptionsGoToTheHookAndTheLoopGoesOn)
{
    auto& app = Application();
    auto* form = app.CreateForm<TForm>();
    auto* b = new TButtonControl(form);
    b->SetParent(form);
    b->SetBounds(0, 0, 10, 10);
    b->OnClick = [](dsk::TObject*) { throw dsk::EQuorvani("TTest", "Click", "broken"); };
    std::vector<std::string> seen;
    app.OnException = [&](std::exception_ptr e) {
        // An exception_ptr cannot be read directly; rethrowing it is the way to reach the message.
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& x) {
            seen.push_back(x.what());
        }
    };
    form->Show();
    app.ClickControl(b);
    // A second click shows that the first exception did not stop later events from being handled.
    app.ClickControl(b);
    app.ProcessMessages();
    EXPECT_EQ(seen, (std::vector<std::string>{"TTest.Click: broken", "TTest.Click: broken"}));
}

} // namespace

namespace {

TEST_F(Gui, AControlLeavingOrJoiningAShownParentRepaintsItsPlace)
{
    auto& app = Application();
    auto* form = app.CreateForm<TForm>();
    auto* child = new TWinControl(form);
    child->SetParent(form);
    child->SetBounds(10, 20, 30, 40);
    form->Show();
    app.ProcessMessages();
    // The checks below compare the whole invalid area, so it has to be empty before the first
    // change.
    ASSERT_TRUE(app.InvalidScreen().Empty());
    // Left, top, right and bottom of the child: 10 + 30 = 40 and 20 + 40 = 60.
    const plat::PixRect place{10, 20, 40, 60};
    child->SetParent(nullptr);
    EXPECT_EQ(app.InvalidScreen(), place);
    // Painting empties the invalid area, so the next check sees just what its own step added.
    app.PaintScreen();
    child->SetParent(form);
    EXPECT_EQ(app.InvalidScreen(), place);
    app.PaintScreen();
    child->Free();
    EXPECT_EQ(app.InvalidScreen(), place);
    app.PaintScreen();
    // Nothing to repaint under a hidden form.
    auto* other = new TWinControl(form);
    other->SetBounds(10, 20, 30, 40);
    // Hiding the form invalidates screen area itself; the paint after it clears that, so anything
    // left at the end would come from the child.
    form->Hide();
    app.PaintScreen();
    other->SetParent(form);
    other->Free();
    EXPECT_TRUE(app.InvalidScreen().Empty());
}

// A container whose children are aligned inside a margin of 5.
class Inset : public TWinControl {
public:
    using TWinControl::TWinControl;
    void AdjustClientRect(TRect& r) const override { r = {r.left + 5, r.top + 5, r.right - 5, r.bottom - 5}; }
};

// Left, top, right, bottom.
std::string bounds_of(const TControl* c)
{
    const TRect r = c->BoundsRect();
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

TEST_F(Gui, AlignedChildrenShareTheClientAreaEdgeByEdge)
{
    auto* form = Application().CreateForm<TForm>();
    auto* box = new Inset(form);
    box->SetParent(form);
    box->SetBounds(0, 0, 210, 110);
    // The size is set before the child joins the box and is aligned, since alignment keeps the
    // thickness across the edge and replaces the rest.
    auto child = [&](TAlign a, int w, int h) {
        auto* c = new TWinControl(form);
        c->SetBounds(0, 0, w, h);
        c->SetParent(box);
        c->SetAlign(a);
        return c;
    };
    // Each edge in turn: top, bottom, left, right, then the rest for the client one,
    // whatever the order they were made in.
    TWinControl* fill = child(alClient, 1, 1);
    TWinControl* right = child(alRight, 30, 1);
    TWinControl* top = child(alTop, 1, 20);
    TWinControl* left = child(alLeft, 40, 1);
    TWinControl* bottom = child(alBottom, 1, 10);
    TWinControl* loose = child(alNone, 7, 7);
    loose->SetBounds(3, 4, 7, 7);
    // The margin leaves 5,5 to 205,105. Top takes 20 and bottom 10 over the full width, left 40
    // and right 30 between them, and the client child gets 45 to 175 by 25 to 95.
    EXPECT_EQ(bounds_of(top), "5,5,205,25");
    EXPECT_EQ(bounds_of(bottom), "5,95,205,105");
    EXPECT_EQ(bounds_of(left), "5,25,45,95");
    EXPECT_EQ(bounds_of(right), "175,25,205,95");
    EXPECT_EQ(bounds_of(fill), "45,25,175,95");
    EXPECT_EQ(bounds_of(loose), "3,4,10,11");

    // A second top child below the first stays below it; the parent's new size and a
    // hidden child move the others.
    TWinControl* top2 = child(alNone, 1, 15);
    // Its position before aligning decides the order among top children: 50 lies below the first
    // one's 5, so it is placed second, from 25 to 40.
    top2->SetTop(50);
    top2->SetAlign(alTop);
    EXPECT_EQ(bounds_of(top2), "5,25,205,40");
    box->SetBounds(0, 0, 310, 210);
    // The client area now ends at 305,205. The two top children reach down to 40 and the bottom
    // one starts at 195, which bounds the right child.
    EXPECT_EQ(bounds_of(right), "275,40,305,195");
    EXPECT_EQ(bounds_of(fill), "45,40,275,195");
    top->SetVisible(false);
    // The hidden child gives up its 20 rows, so the second one moves up to 5 and the client child
    // starts at 20.
    EXPECT_EQ(bounds_of(top2), "5,5,305,20");
    EXPECT_EQ(bounds_of(fill), "45,20,275,195");
    // An aligned child's own new width moves its neighbour; one freed gives its room back.
    left->SetWidth(60);
    // The left child now reaches from 5 to 65, so the client child starts there.
    EXPECT_EQ(bounds_of(fill), "65,20,275,195");
    right->Free();
    EXPECT_EQ(bounds_of(fill), "65,20,305,195");
    // A client area smaller than the edges leaves nothing, never a negative size.
    box->SetBounds(0, 0, 50, 30);
    // The client area is 40 by 20, while the left child wants 60 across and the top and bottom
    // ones 15 + 10 down.
    EXPECT_EQ(fill->Width(), 0);
    EXPECT_EQ(fill->Height(), 0);
}

TEST_F(Gui, AutoSizeHoldsTheChildrenAndDockingNeedsADockSite)
{
    auto* form = Application().CreateForm<TForm>();
    auto* box = new Inset(form);
    box->SetParent(form);
    box->SetBounds(10, 10, 100, 100);
    auto* a = new TWinControl(form);
    a->SetBounds(5, 5, 30, 20);
    a->SetParent(box);
    // Without children nothing changes; with them the size is their extent plus the
    // margin.
    auto* empty = new Inset(form);
    empty->SetBounds(0, 0, 50, 40);
    empty->SetAutoSize(true);
    EXPECT_EQ(empty->Width(), 50);
    int resized = 0;
    box->OnResize = [&](dsk::TObject*) { ++resized; };
    box->SetAutoSize(true);
    // The child ends at 35,25; with the margin of 5 the box becomes 40 by 30, and its own position
    // stays at 10,10.
    EXPECT_EQ(bounds_of(box), "10,10,50,40");
    EXPECT_EQ(resized, 1);
    a->SetBounds(5, 5, 60, 20);
    // A child's later change resizes the box as well: 5 + 60 + 5 gives a width of 70.
    EXPECT_EQ(bounds_of(box), "10,10,80,40");

    auto* b = new TWinControl(form);
    b->SetBounds(0, 0, 12, 8);
    // Docking into a control that is not a dock site fails, and it fails before the parent is
    // changed.
    EXPECT_THROW(b->ManualDock(box, 5, 25), dsk::EAssertionFailed);
    EXPECT_EQ(b->Parent(), nullptr);
    std::vector<std::string> docked;
    box->DockSite = true;
    box->OnDockDrop = [&](dsk::TObject*, TControl* source, int x, int y) {
        // The comparison is written as 1 or 0, so "1@5,25" says that the source was b and gives
        // the drop position.
        docked.push_back(std::to_string(source == b) + "@" + std::to_string(x) + "," + std::to_string(y));
    };
    b->ManualDock(box, 5, 25);
    EXPECT_EQ(b->Parent(), box);
    EXPECT_EQ(bounds_of(b), "5,25,17,33");
    EXPECT_EQ(docked, (std::vector<std::string>{"1@5,25"}));
    // The docked child keeps its 12 by 8 size and ends at row 33, so the box grows to a height of
    // 38; the width is still set by the wider child.
    EXPECT_EQ(bounds_of(box), "10,10,80,48");
}

// A person typing on the headless backend: what is pushed before the loop runs was pressed
// while the screen was still coming; `onScreen` is pressed while the loop waits once the
// screen was drawn.
class TypingBackend : public HeadlessBackend {
public:
    void Present(const plat::PixelView&, const plat::PixRect&) override { drawn = true; }
    void Wait(std::uint64_t ms) override
    {
        // Happens once, on the first wait after something was drawn. Returning without waiting
        // lets the loop take up the pushed keys at once.
        if (drawn && !typed) {
            typed = true;
            for (const GuiEvent& e : onScreen)
                Push(e);
            return;
        }
        HeadlessBackend::Wait(ms);
    }
    std::vector<GuiEvent> onScreen;
    bool drawn = false, typed = false;
};

// Each letter's press, its text and its release.
std::vector<GuiEvent> typing(const std::string& letters)
{
    std::vector<GuiEvent> out;
    for (char c : letters) {
        GuiEvent e;
        // Key codes for letters are those of the capitals. The cast matters because toupper is
        // undefined for negative char values.
        e.key = std::toupper(static_cast<unsigned char>(c));
        e.kind = GuiEvent::KeyDown;
        out.push_back(e);
        // The same event serves for the release; the press was already copied into the list, and
        // the text goes in between.
        e.kind = GuiEvent::KeyUp;
        GuiEvent text;
        text.kind = GuiEvent::Text;
        text.text = std::string(1, c);
        out.push_back(text);
        out.push_back(e);
    }
    return out;
}

// After a movie ends (DropTypeAhead), letters pressed before the next screen was drawn are
// not typed into its field; letters pressed once it shows are, from the very first.
TEST_F(Gui, LettersPressedBeforeTheNextScreenShowsAreDroppedAndThoseOnItAreTyped)
{
    auto& app = Application();
    auto backend = std::make_unique<TypingBackend>();
    // The application takes over the backend, so this plain pointer is how the test still reaches
    // it; it is valid as long as the application keeps that backend.
    TypingBackend* typist = backend.get();
    app.SetBackend(std::move(backend));
    for (const GuiEvent& e : typing("ab"))
        typist->Push(e);
    typist->onScreen = typing("cd");
    // Called after "ab" was pushed and before the form exists, so those letters count as typed
    // ahead.
    app.DropTypeAhead();
    auto* form = app.CreateForm<TForm>();
    auto* edit = new TEdit(form);
    edit->SetParent(form);
    edit->SetBounds(10, 10, 150, 24);
    // Ending the loop before the letters were typed would leave the field empty, so the idle
    // handler waits for the backend's flag.
    app.OnIdle = [&](bool&) {
        if (typist->typed)
            app.Terminate();
    };
    // The test neither shows the form nor sets the focus; the loop does both, and the edit field
    // is the one control that can take the letters.
    app.Run();
    EXPECT_EQ(edit->Text(), "cd");
}

} // namespace
