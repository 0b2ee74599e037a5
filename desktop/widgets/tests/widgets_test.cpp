// The widget layer offscreen: focus moves in the layer's tab order with Enter and Exit,
// dialog keys, exceptions from handlers, modal forms, owner-drawn pixels, timers on the
// driven clock, message boxes, help and the base controls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "desktop/quormessages.hpp"
#include "desktop/quorobj.hpp"
#include "desktop/quorstack.hpp"
#include "desktop/stdctrls.hpp"
#include "plat/clock.hpp"
#include "plat/spawn.hpp"
#include "support/testform.hpp"
#include "testsupport/testsupport.hpp"

namespace {

using widgets_test::TestForm;

// GoogleTest builds a new fixture object for each test, so the clock and the transcript start
// fresh, while the Qt start-up is shared by the whole process.
class Widgets : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Qt reads this variable when its application object is made, so it has to be set before
        // the layer starts.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // A static local runs its initialiser once per process, at the first test; the comma
        // expression makes it true whatever the call returns.
        static const bool started = (dsk::StartDesktopBase(), true);
        (void)started;
        plat::set_clock(&clock);
        // The callback captures this fixture, so TearDown has to unset it before the fixture is
        // destroyed.
        dsk::SetTranscript([this](const std::string& line) { transcript.push_back(line); });
        dsk::Application().SetTitle("Testprogramma");
    }
    void TearDown() override
    {
        // The application goes first, while the transcript callback and the clock are still in
        // place for whatever its forms and timers do as they end. Both belong to this fixture and
        // are unset afterwards.
        dsk::FreeApplication();
        dsk::SetTranscript(nullptr);
        plat::set_clock(nullptr);
    }
    // The application owns the form, so a test need not delete it; TearDown frees it. Messages are
    // processed before returning, so what showing has queued is handled before the test looks at
    // the form.
    TestForm* ShowForm()
    {
        auto* f = new TestForm(&dsk::Application());
        f->Show();
        dsk::Application().ProcessMessages();
        return f;
    }
    // rfind with position 0 matches only at the start of a line, so this is a prefix test.
    // Transcript lines such as "show TTestForm" or "help 12" are left out, and the boxes keep
    // their order.
    std::vector<std::string> Boxes() const
    {
        std::vector<std::string> out;
        for (const std::string& l : transcript)
            if (l.rfind("box ", 0) == 0)
                out.push_back(l);
        return out;
    }

    plat::ManualClock clock;
    std::vector<std::string> transcript;
};

// Checks the whole log, not just the final focus, so an extra, missing or swapped Enter or Exit
// fails the test too.
TEST_F(Widgets, TabWalksTheLayersOrderWithEnterAndExit)
{
    TestForm* f = ShowForm();
    // The first control in the tab order has the focus once the form shows.
    ASSERT_TRUE(f->Edit2->Focused()) << testing::PrintToString(f->Log);
    EXPECT_EQ(f->Log, (std::vector<std::string>{"enter Edit2"}));
    f->Log.clear();
    // Eight presses lead from Edit2 through Edit1, MaskEdit1, Memo1, Check1, Combo1, Pages and OK
    // to Cancel. Each gives one exit and one enter, sixteen entries in all.
    for (int i = 0; i < 8; ++i)
        dsk::SendKey(dsk::VK_TAB);
    // PageEdit lies on the hidden page and is skipped; the panel is no tab stop.
    EXPECT_EQ(f->Log, (std::vector<std::string>{"exit Edit2", "enter Edit1", "exit Edit1", "enter MaskEdit1",
                                                "exit MaskEdit1", "enter Memo1", "exit Memo1", "enter Check1",
                                                "exit Check1", "enter Combo1", "exit Combo1", "enter Pages",
                                                "exit Pages", "enter OK", "exit OK", "enter Cancel"}));
    f->Log.clear();
    // Tab on the last control wraps to the first, Edit2. The first Shift+Tab wraps back to Cancel
    // and the second goes on to OK.
    dsk::SendKey(dsk::VK_TAB);
    dsk::SendKey(dsk::VK_TAB, dsk::ssShift);
    dsk::SendKey(dsk::VK_TAB, dsk::ssShift);
    EXPECT_EQ(f->Log, (std::vector<std::string>{"exit Cancel", "enter Edit2", "exit Edit2", "enter Cancel",
                                                "exit Cancel", "enter OK"}));
    EXPECT_EQ(f->ActiveControl(), f->OK);
}

TEST_F(Widgets, FocusMovesBySetFocusAndClicksReachTheHiddenPage)
{
    TestForm* f = ShowForm();
    // Drops the "enter Edit2" that showing the form has logged.
    f->Log.clear();
    f->PageEdit->SetFocus();
    EXPECT_EQ(f->Pages->ActivePage(), f->Sheet2);
    EXPECT_TRUE(f->PageEdit->Focused());
    dsk::SendClick(f->Memo1);
    EXPECT_TRUE(f->Memo1->Focused());
    // Focus goes from Edit2 straight to PageEdit: the page control switches its page without being
    // entered itself.
    EXPECT_EQ(f->Log, (std::vector<std::string>{"exit Edit2", "enter PageEdit", "exit PageEdit", "enter Memo1"}));
    // Alt and the label's accelerator focus the label's control.
    dsk::SendKey('N', dsk::ssAlt);
    EXPECT_TRUE(f->Edit1->Focused());
}

TEST_F(Widgets, ShowingAControlOnAHiddenPageActivatesThePage)
{
    TestForm* f = ShowForm();
    // Hiding first makes the later Show a real change from hidden to visible, made while the other
    // page is active.
    f->PageEdit->Hide();
    f->Pages->SetActivePage(f->Sheet1);
    f->PageEdit->Show();
    EXPECT_EQ(f->Pages->ActivePage(), f->Sheet2);
    EXPECT_TRUE(f->PageEdit->Showing());
}

TEST_F(Widgets, FormsTellTheirLifeAndFreeTheirControls)
{
    std::vector<std::string> events;
    {
        auto* f = new TestForm(&dsk::Application());
        f->OnCreate = [&](dsk::TObject*) { events.push_back("create"); };
        f->OnShow = [&](dsk::TObject*) { events.push_back("show"); };
        f->OnHide = [&](dsk::TObject*) { events.push_back("hide"); };
        f->OnDestroy = [&](dsk::TObject*) { events.push_back("destroy"); };
        // The size is taken after the push. At the first Close it is 3 (create, show, closequery),
        // so 3 > 3 refuses; at the second it is 4 and the form may close.
        f->OnCloseQuery = [&](dsk::TObject*, bool& canClose) {
            events.push_back("closequery");
            canClose = events.size() > 3;
        };
        // The constructor has already run when OnCreate is assigned, so the "create" event is
        // raised by this separate call.
        f->Created();
        f->SetBorderStyle(dsk::bsDialog);
        f->Position = dsk::poScreenCenter;
        f->SetClientSize(400, 200);
        EXPECT_EQ(f->ClientWidth(), 400);
        f->Show();
        // Centred on the 800 x 600 offscreen screen.
        EXPECT_EQ(f->Left(), (dsk::Screen().Width() - 400) / 2);
        // Both sums use the client size, 400 by 200, so they count on no window frame being added.
        // On 800 by 600 each gives 200.
        EXPECT_EQ(f->Top(), (dsk::Screen().Height() - 200) / 2);
        f->Close(); // refused
        EXPECT_TRUE(f->Showing());
        f->Close();
        EXPECT_FALSE(f->Showing());
        // A control owned by the form but placed on another parent goes with the form.
        auto* panel = new dsk::TPanel(f);
        panel->SetParent(f);
        auto* inner = new dsk::TEdit(f);
        inner->SetParent(panel);
        // Parent and owner differ here: inner is owned by the form, so deleting its parent only
        // clears Parent(), and the form frees it later.
        delete panel;
        EXPECT_EQ(inner->Parent(), nullptr);
        // The destroy handler writes to events by reference, which is why that vector is declared
        // outside this block.
        delete f;
    }
    EXPECT_EQ(events, (std::vector<std::string>{"create", "show", "closequery", "closequery", "hide", "destroy"}));
}

TEST_F(Widgets, KeyPressesMayDropOrReplaceTypedCharacters)
{
    TestForm* f = ShowForm();
    f->Edit1->SetFocus();
    // The character comes by reference: 0 drops it, another value replaces it. Subtracting 32
    // turns 'a' (97) into 'A' (65), so "ab12c" ends as "ABC".
    f->Edit1->OnKeyPress = [](dsk::TObject*, char& ch) {
        if (ch >= '0' && ch <= '9')
            ch = 0;
        else if (ch >= 'a' && ch <= 'z')
            ch = static_cast<char>(ch - 32);
    };
    dsk::SendText("ab12c");
    EXPECT_EQ(f->Edit1->Text(), "ABC");
}

TEST_F(Widgets, MaxLengthRefusesTypingButNeverCutsAText)
{
    TestForm* f = ShowForm();
    int beeps = 0;
    // The recorder holds a reference to the local counter, so it is unset at the end of the test.
    dsk::SetBeepRecorder([&] { ++beeps; });
    f->Edit1->SetText("Jansen");
    // A limit below the present length leaves the six characters alone; it counts for typing only.
    f->Edit1->SetMaxLength(4);
    EXPECT_EQ(f->Edit1->Text(), "Jansen");
    f->Edit1->SetFocus();
    // Puts the caret behind the last character with nothing selected. The text is already over the
    // limit, so the "x" is refused with one beep.
    f->Edit1->SetSel(6, 0);
    dsk::SendText("x");
    EXPECT_EQ(f->Edit1->Text(), "Jansen");
    EXPECT_EQ(beeps, 1);
    // Typing over a selection, and after shortening, stays within the limit.
    f->Edit1->SetText("ab");
    f->Edit1->SetSel(2, 0);
    // Two characters are there and four may be: "c" and "d" fit, "e" and "f" are refused.
    dsk::SendText("cdef");
    EXPECT_EQ(f->Edit1->Text(), "abcd");
    f->Edit1->SetSel(0, 4);
    // The "w" replaces the four selected characters, which makes room for "xyz"; the "!" would be
    // the fifth and is refused.
    dsk::SendText("wxyz!");
    EXPECT_EQ(f->Edit1->Text(), "wxyz");
    // Zero means no limit, so the "!" refused before is now accepted.
    f->Edit1->SetMaxLength(0);
    dsk::SendText("!");
    EXPECT_EQ(f->Edit1->Text(), "wxyz!");
    dsk::SetBeepRecorder(nullptr);
}

TEST_F(Widgets, EditsSelectTheirTextWhenEnteredByKeyOnly)
{
    TestForm* f = ShowForm();
    f->Edit1->SetText("Jansen");
    dsk::SendKey(dsk::VK_TAB); // from Edit2
    EXPECT_EQ(f->Edit1->SelLength(), 6);
    f->Edit2->SetFocus();
    // Entering by mouse sets the caret and leaves nothing selected, although AutoSelect is still
    // on here.
    dsk::SendClick(f->Edit1);
    EXPECT_EQ(f->Edit1->SelLength(), 0);
    f->Edit2->SetFocus();
    f->Edit1->AutoSelect = false;
    // The same Tab from Edit2 as at the start, now with AutoSelect off, selects nothing.
    dsk::SendKey(dsk::VK_TAB);
    EXPECT_EQ(f->Edit1->SelLength(), 0);
}

TEST_F(Widgets, DeactivatingTheWindowLogsNoExit)
{
    TestForm* f = ShowForm();
    f->Edit1->SetFocus();
    f->Log.clear();
    std::vector<std::string> activation;
    f->OnActivate = [&](dsk::TObject*) { activation.push_back("form on"); };
    f->OnDeactivate = [&](dsk::TObject*) { activation.push_back("form off"); };
    dsk::Application().OnActivate = [&](dsk::TObject*) { activation.push_back("program on"); };
    dsk::Application().OnDeactivate = [&](dsk::TObject*) { activation.push_back("program off"); };
    // One call takes the window's activation away and gives it back, as the four entries show. The
    // form's event comes before the program's in both directions.
    dsk::SendDeactivate();
    EXPECT_EQ(activation, (std::vector<std::string>{"form off", "program off", "form on", "program on"}));
    // The streamed text is evaluated only when the check fails, and then the log has an entry, so
    // front() is not called on an empty vector.
    EXPECT_TRUE(f->Log.empty()) << f->Log.front();
    EXPECT_TRUE(f->Edit1->Focused());
    dsk::SendKey(dsk::VK_TAB);
    EXPECT_EQ(f->Log, (std::vector<std::string>{"exit Edit1", "enter MaskEdit1"}));
}

TEST_F(Widgets, ReturnPressesTheDefaultAndEscapeTheCancelButton)
{
    TestForm* f = ShowForm();
    // Each row gives the focused control, the key, the click expected and the memo's text
    // afterwards. The memo keeps Return for itself as a line break but lets Escape through to the
    // cancel button; a focused button takes Return before the default button does.
    const struct {
        dsk::TWinControl* focus;
        int key;
        const char* click; // nullptr: no button
        const char* memo;
    } table[] = {
        {f->Edit1, dsk::VK_RETURN, "click OK", ""},  {f->Edit1, dsk::VK_ESCAPE, "click Cancel", ""},
        {f->Check1, dsk::VK_RETURN, "click OK", ""}, {f->Cancel, dsk::VK_RETURN, "click Cancel", ""},
        {f->Memo1, dsk::VK_RETURN, nullptr, "\r\n"}, {f->Memo1, dsk::VK_ESCAPE, "click Cancel", ""},
    };
    for (const auto& row : table) {
        // Rows share one form, so each starts from a known state: without this reset the line
        // break typed in the fifth row would still be in the memo in the sixth. The modal result
        // is reset because a pressed button sets it.
        f->Memo1->SetCaption("");
        row.focus->SetFocus();
        f->Log.clear();
        f->SetModalResult(dsk::mrNone);
        dsk::SendKey(row.key);
        std::vector<std::string> clicks;
        for (const std::string& l : f->Log)
            if (l.rfind("click", 0) == 0)
                clicks.push_back(l);
        // A null click stands for an empty list, so the row also fails when a button is pressed
        // that should not be.
        EXPECT_EQ(clicks, row.click ? std::vector<std::string>{row.click} : std::vector<std::string>{})
            << row.focus->Name() << " key " << row.key;
        EXPECT_EQ(f->Memo1->Text(), row.memo) << row.focus->Name();
    }
    // The button Return presses is told, and shows the default look.
    f->Edit1->SetFocus();
    // OK has the default role while an edit is focused. A focused button takes that role over, so
    // Cancel gains it and OK loses it.
    EXPECT_TRUE(f->OK->ActiveDefault());
    f->Cancel->SetFocus();
    EXPECT_FALSE(f->OK->ActiveDefault());
    EXPECT_TRUE(f->Cancel->ActiveDefault());
    // With the default button disabled Return does nothing: the log, cleared after the focus
    // change, stays empty, so no other button is pressed instead.
    f->OK->SetEnabled(false);
    f->Edit1->SetFocus();
    f->Log.clear();
    dsk::SendKey(dsk::VK_RETURN);
    EXPECT_TRUE(f->Log.empty());
}

TEST_F(Widgets, AnExceptionFromAnExitHandlerIsShownOnceAndTheFocusComesBack)
{
    TestForm* f = ShowForm();
    f->Edit1->SetFocus();
    int exits = 0;
    // This replaces the form's logging handler, so "exit Edit1" no longer appears in the log. Only
    // the first call throws.
    f->Edit1->OnExit = [&](dsk::TObject*) {
        if (++exits == 1)
            throw dsk::EQuorvani("TTestForm", "Edit1Exit", "name check failed", "Ongeldige naam.");
    };
    f->Log.clear();
    dsk::SendKey(dsk::VK_TAB);
    EXPECT_TRUE(f->Edit1->Focused());
    EXPECT_EQ(f->ActiveControl(), f->Edit1);
    // Edit1 still logs its Enter, so an empty log shows that the focus came back without a second
    // Enter and that MaskEdit1 was not entered.
    EXPECT_TRUE(f->Log.empty());
    ASSERT_EQ(Boxes().size(), 1u);
    // The box shows the exception's last argument, not the "name check failed" before it. A box
    // line holds the title, the text, the buttons and the answer.
    EXPECT_EQ(Boxes()[0], "box \"Testprogramma\" \"Ongeldige naam.\" [OK] OK");
    // The next try succeeds.
    dsk::SendKey(dsk::VK_TAB);
    EXPECT_EQ(f->Log, (std::vector<std::string>{"enter MaskEdit1"}));
    EXPECT_EQ(Boxes().size(), 1u);
}

TEST_F(Widgets, ExceptionsFromEventsAndTimersReachTheDisplayAndTheProgramGoesOn)
{
    TestForm* f = ShowForm();
    // A standard exception is shown by its what() text, just as the layer's own exception is shown
    // by its message.
    f->Check1->OnClick = [](dsk::TObject*) { throw std::runtime_error("kapot"); };
    // Setting the state from code raises OnClick. The exception does not come out of this call, or
    // the test would end here.
    f->Check1->SetChecked(true);
    auto* timer = new dsk::TTimer(f);
    timer->SetInterval(100);
    timer->OnTimer = [](dsk::TObject*) { throw dsk::EQuorvani("TTimer", "Tick", "timer", "Tijd is op."); };
    // Moving the clock by exactly one interval makes the timer due once; its handler runs when
    // messages are processed.
    clock.advance_ms(100);
    dsk::Application().ProcessMessages();
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"box \"Testprogramma\" \"kapot\" [OK] OK",
                                                 "box \"Testprogramma\" \"Tijd is op.\" [OK] OK"}));
    // The new state stays although the handler threw.
    EXPECT_TRUE(f->Check1->Checked());
}

TEST_F(Widgets, AModalFormEndsWithItsButtonsResult)
{
    const struct {
        int key;
        int result;
        const char* click;
    } table[] = {{dsk::VK_RETURN, dsk::mrOk, "click OK"}, {dsk::VK_ESCAPE, dsk::mrCancel, "click Cancel"}};
    for (const auto& row : table) {
        auto* f = new TestForm(&dsk::Application());
        std::vector<std::string> order;
        // ShowModal does not return until the form closes, so the key has to be sent from an event
        // inside it. The guard ignores an activation outside the modal run or after a result has
        // been set.
        f->OnActivate = [&](dsk::TObject*) {
            if (!f->Modal() || f->ModalResult() != dsk::mrNone)
                return;
            f->Edit1->SetFocus();
            dsk::SendKey(row.key);
        };
        f->OnClose = [&](dsk::TObject*, dsk::TCloseAction&) { order.push_back("close"); };
        const int result = f->ShowModal();
        EXPECT_EQ(result, row.result);
        // The form is hidden and not freed when it ends: its widget still exists, its log can be
        // read, and the test deletes it.
        EXPECT_FALSE(f->Widget() == nullptr);
        EXPECT_FALSE(f->Showing());
        EXPECT_EQ(order, std::vector<std::string>{"close"});
        EXPECT_NE(std::find(f->Log.begin(), f->Log.end(), row.click), f->Log.end());
        delete f;
    }
    // These are the first two lines of the transcript, so they come from the first row's form.
    EXPECT_EQ(transcript.front(), "show TTestForm \"Testvenster\"");
    EXPECT_EQ(transcript[1], "close TTestForm");
}

// A modal form closed by its window's frame ends as Cancel ends it: OnCloseQuery and OnClose
// see the result Cancel; a query that refuses keeps the form open until it is closed again.
TEST_F(Widgets, AModalFormClosedByItsFrameEndsWithCancel)
{
    auto* f = new TestForm(&dsk::Application());
    std::vector<std::string> order;
    // An empty order means that no close has been tried yet, so a later activation does not send
    // another.
    f->OnActivate = [&](dsk::TObject*) {
        if (f->Modal() && order.empty())
            dsk::SendFrameClose(f);
    };
    f->OnCloseQuery = [&](dsk::TObject*, bool& canClose) {
        order.push_back("query " + std::to_string(f->ModalResult()));
        // The first query makes the size 1, and 1 > 1 refuses; the second makes it 2 and allows
        // the close.
        canClose = order.size() > 1;
        // The second close is posted, so it runs after this query has returned and not nested
        // inside it. Without it the form would stay open and ShowModal would not return.
        if (!canClose)
            dsk::PostCall(f, [f] { dsk::SendFrameClose(f); });
    };
    f->OnClose = [&](dsk::TObject*, dsk::TCloseAction&) {
        order.push_back("close " + std::to_string(f->ModalResult()));
    };
    EXPECT_EQ(f->ShowModal(), dsk::mrCancel);
    EXPECT_FALSE(f->Showing());
    const std::string cancel = std::to_string(dsk::mrCancel);
    EXPECT_EQ(order, (std::vector<std::string>{"query " + cancel, "query " + cancel, "close " + cancel}));
    delete f;
}

TEST_F(Widgets, AButtonSetsTheModalResultBeforeItsClickEvent)
{
    TestForm* f = ShowForm();
    // The form is not modal here, and -1 would remain if the handler did not run. The handler must
    // already see mrOk, so the result is set before the event.
    int seen = -1;
    f->OK->OnClick = [&](dsk::TObject*) { seen = f->ModalResult(); };
    dsk::SendClick(f->OK);
    EXPECT_EQ(seen, dsk::mrOk);
}

// What Qt shows of an owner-drawn control is its canvas, pixel for pixel; a windowless
// control shows its parent where it paints nothing.
TEST_F(Widgets, OwnerDrawnControlsShowTheirCanvas)
{
    TestForm* f = ShowForm();
    plat::PixelBuffer canvas = f->Swatch1->PaintToBuffer();
    const dsk::TGrab grab = f->Swatch1->Grab();
    // Equal sizes are a must before the loops, which read both pictures by the grab's width and
    // height.
    ASSERT_EQ(grab.Width, canvas.Width());
    ASSERT_EQ(grab.Height, canvas.Height());
    int differences = 0;
    for (int y = 0; y < grab.Height; ++y)
        for (int x = 0; x < grab.Width; ++x) {
            const std::uint32_t c = canvas.View().ColorAt(x, y); // 0x00BBGGRR
            // Swaps red and blue, because the canvas holds BGR and the grab RGB: 0x0000C0 becomes
            // 0xC00000. Green stays in the middle byte.
            const std::uint32_t rgb = (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
            differences += grab.At(x, y) != rgb;
        }
    EXPECT_EQ(differences, 0);
    EXPECT_EQ(grab.At(2, 2), 0xC00000u);

    const dsk::TGrab form = f->Grab();
    // The plate is 40 wide and fills x 0 to 19, so offset 5 is painted and offset 30 is not. Its
    // colour 0x2050A0 reads as 0xA05020 in the grab.
    const int px = f->Plate1->Left(), py = f->Plate1->Top();
    EXPECT_EQ(form.At(px + 5, py + 5), 0xA05020u);  // painted
    EXPECT_EQ(form.At(px + 30, py + 5), 0xC0C0C0u); // the form's button face shows through
}

// A label shows "&&" as "&" and underlines the character after a single "&".
TEST_F(Widgets, LabelsShowTheirAmpersands)
{
    TestForm* f = ShowForm();
    auto* label = new dsk::TLabel(f);
    label->SetParent(f);
    label->SetCaption("R&&D");
    const dsk::TGrab shown = label->Grab();
    // The expected picture is drawn by hand at the label's own size: background first, then the
    // label's font in the window text colour.
    plat::PixelBuffer expected(shown.Width, shown.Height, 4);
    plat::Canvas c(expected.View());
    c.BrushColor = plat::clBtnFace;
    c.FillRect({0, 0, shown.Width, shown.Height});
    c.Font = label->Font();
    c.Font.color = plat::clWindowText;
    plat::PixRect r{0, 0, shown.Width, shown.Height};
    // DT_NOPREFIX draws the ampersand as it stands, so "R&D" here has to match the label's caption
    // "R&&D".
    c.DrawText("R&D", r, plat::DT_NOPREFIX);
    int differences = 0;
    for (int y = 0; y < shown.Height; ++y)
        for (int x = 0; x < shown.Width; ++x) {
            const std::uint32_t p = expected.View().ColorAt(x, y);
            differences += shown.At(x, y) != ((p & 0xFF) << 16 | (p & 0xFF00) | (p >> 16 & 0xFF));
        }
    EXPECT_EQ(differences, 0);
    // A doubled ampersand gives no accelerator, which reads as 0; the single one in "&Naam" gives
    // 'N'.
    EXPECT_EQ(label->Accelerator(), 0);
    EXPECT_EQ(f->NameLabel->Accelerator(), 'N');
}

TEST_F(Widgets, SpeedButtonsOfAGroupReleaseEachOther)
{
    TestForm* f = ShowForm();
    dsk::TSpeedButton* b[3];
    int clicks = 0;
    for (int i = 0; i < 3; ++i) {
        b[i] = new dsk::TSpeedButton(f);
        b[i]->SetParent(f);
        b[i]->SetBounds(8 + 30 * i, 240, 23, 22);
        // A shared group number other than 0 ties the three buttons together, so pressing one
        // releases the one that was down.
        b[i]->GroupIndex = 1;
        b[i]->OnClick = [&](dsk::TObject*) { ++clicks; };
    }
    dsk::SendClick(b[0]);
    dsk::SendClick(b[2]);
    EXPECT_FALSE(b[0]->Down());
    EXPECT_TRUE(b[2]->Down());
    dsk::SendClick(b[2]); // stays down without AllowAllUp
    EXPECT_TRUE(b[2]->Down());
    b[2]->AllowAllUp = true;
    dsk::SendClick(b[2]);
    EXPECT_FALSE(b[2]->Down());
    // The clicks are one on the first button and three on the last. The one that left the button
    // down counts as well.
    EXPECT_EQ(clicks, 4);
    // A press shown sunken: the top-left edge turns dark.
    EXPECT_EQ(b[1]->Grab().At(0, 0), 0xFFFFFFu);
    dsk::SendMouseDown(b[1], 5, 5);
    EXPECT_EQ(b[1]->Grab().At(0, 0), 0x808080u);
    // The buttons are 23 by 22, so (50, 50) lies outside: the press is dropped without a click or
    // a change of state.
    dsk::SendMouseUp(b[1], 50, 50); // released outside: no click
    EXPECT_EQ(clicks, 4);
    EXPECT_FALSE(b[1]->Down());
    // Never focused.
    EXPECT_TRUE(f->Edit2->Focused());
}

// Each handler writes what it sees to one list, so the test checks the order and the new values as
// well as the number of events.
TEST_F(Widgets, ChangesMadeByCodeNotifyAsUserChangesDo)
{
    TestForm* f = ShowForm();
    std::vector<std::string> seen;
    f->Edit1->OnChange = [&](dsk::TObject*) { seen.push_back("edit " + f->Edit1->Text()); };
    f->Check1->OnClick = [&](dsk::TObject*) { seen.push_back(f->Check1->Checked() ? "check on" : "check off"); };
    f->Combo1->OnChange = [&](dsk::TObject*) { seen.push_back("combo " + f->Combo1->Text()); };
    f->Edit1->SetText("Jan");
    f->Check1->SetChecked(true);
    f->Check1->SetChecked(true); // no change, no click
    // Index 1 is "Middag", the second item the form adds. A combo box changed by code raises
    // OnChange.
    f->Combo1->SetItemIndex(1);
    f->Edit1->SetFocus();
    f->Edit1->SetSel(3, 0); // after the text selected on entry
    dsk::SendText("s");
    // The box was on, so this user click turns it off and raises the same event as the change by
    // code did.
    dsk::SendClick(f->Check1);
    EXPECT_EQ(seen, (std::vector<std::string>{"edit Jan", "check on", "combo Middag", "edit Jans", "check off"}));
    // A grayed state when allowed.
    f->Check1->SetAllowGrayed(true);
    f->Check1->SetState(dsk::cbGrayed);
    EXPECT_EQ(f->Check1->State(), dsk::cbGrayed);
    // Grayed is a third state and does not count as checked.
    EXPECT_FALSE(f->Check1->Checked());
}

// Clicks walk the states as the desktop library's check box does: grayed only when
// allowed, and a grayed state set by code goes to checked.
TEST_F(Widgets, CheckBoxClicksWalkTheStates)
{
    TestForm* f = ShowForm();
    dsk::TCheckBox* c = f->Check1;
    struct Row {
        bool allowGrayed;
        dsk::TCheckBoxState from, to;
    };
    // With grayed allowed a click goes from unchecked to grayed, to checked and back to unchecked;
    // without it the box only switches between the two plain states. The third row starts in a
    // grayed state that the user could not have reached.
    const Row rows[] = {
        {false, dsk::cbUnchecked, dsk::cbChecked}, {false, dsk::cbChecked, dsk::cbUnchecked},
        {false, dsk::cbGrayed, dsk::cbChecked},    {true, dsk::cbUnchecked, dsk::cbGrayed},
        {true, dsk::cbGrayed, dsk::cbChecked},     {true, dsk::cbChecked, dsk::cbUnchecked},
    };
    for (const Row& row : rows) {
        c->SetAllowGrayed(row.allowGrayed);
        // SetState has to accept grayed even when AllowGrayed is off, or the third row would start
        // elsewhere.
        c->SetState(row.from);
        dsk::SendClick(c);
        EXPECT_EQ(c->State(), row.to) << row.allowGrayed << " " << row.from;
    }
}

TEST_F(Widgets, MasksAreWrittenTheLibrarysWay)
{
    // A mask holds up to three fields split by semicolons. Only the first and the last, the blank
    // character, reach Qt, and a missing blank becomes '_'. The digit codes swap: an optional 9
    // becomes 0 and a required 0 becomes 9, so "!90:00;1;_" gives "09:99;_". An escaped character
    // stays a literal, and "<>", which ends case conversion, becomes '!'.
    const struct {
        const char* mask;
        const char* qt;
    } table[] = {
        {"!90:00;1;_", "09:99;_"},  {"!90:00 <LL;1;_", "09:99 <AA;_"},
        {"000-aa;0;*", "999-nn;*"}, {"\\9\\0:0", "\\9\\0:9;_"},
        {"<>cC#", "!xX#;_"},
    };
    for (const auto& row : table)
        EXPECT_EQ(dsk::TMaskEdit::ToQtMask(row.mask), row.qt) << row.mask;

    TestForm* f = ShowForm();
    f->MaskEdit1->SetText("");
    // An empty masked edit still reads as five characters: spaces for the blanks and the colon of
    // the mask.
    EXPECT_EQ(f->MaskEdit1->Text(), "  :  ");
    f->MaskEdit1->SetFocus();
    f->MaskEdit1->SetSel(0, 0);
    // Four digits fill the positions around the colon, which is not typed.
    dsk::SendText("0930");
    EXPECT_EQ(f->MaskEdit1->Text(), "09:30");
    // Letters find no place in digit positions.
    f->MaskEdit1->SetText("");
    f->MaskEdit1->SetSel(0, 0);
    dsk::SendText("ab");
    EXPECT_EQ(f->MaskEdit1->Text(), "  :  ");
}

TEST_F(Widgets, ThePageControlAsksBeforeAUserSwitchOnly)
{
    TestForm* f = ShowForm();
    int asked = 0;
    bool allow = false;
    // The answer goes back through the reference: false keeps the present page.
    f->Pages->OnChanging = [&](dsk::TObject*, bool& a) {
        ++asked;
        a = allow;
    };
    EXPECT_FALSE(f->Pages->SelectPageByUser(f->Sheet2));
    EXPECT_EQ(f->Pages->ActivePage(), f->Sheet1);
    allow = true;
    EXPECT_TRUE(f->Pages->SelectPageByUser(f->Sheet2));
    EXPECT_EQ(asked, 2);
    // A switch made by code does not ask, so the count stays at 2.
    f->Pages->SetActivePage(f->Sheet1);
    EXPECT_EQ(asked, 2);
    // A page that is disabled or has its tab hidden cannot be chosen.
    f->Sheet2->SetTabVisible(false);
    // The handler would still allow the switch, so this refusal comes from the hidden tab; the
    // next one comes from the disabled page.
    EXPECT_FALSE(f->Pages->SelectPageByUser(f->Sheet2));
    f->Sheet2->SetTabVisible(true);
    f->Sheet2->SetEnabled(false);
    EXPECT_FALSE(f->Pages->SelectPageByUser(f->Sheet2));
    EXPECT_EQ(f->Pages->ActivePage(), f->Sheet1);
    f->Pages->SetTabHeight(30);
    EXPECT_EQ(f->Pages->TabHeight(), 30);
}

TEST_F(Widgets, TimersRunOnTheDrivenClock)
{
    TestForm* f = ShowForm();
    auto* t = new dsk::TTimer(f);
    t->SetInterval(250);
    int ticks = 0;
    t->OnTimer = [&](dsk::TObject*) { ++ticks; };
    // The clock stands at 249, 250, 350, 500 and 1500 after the steps. The last step covers four
    // intervals but gives one tick: missed ticks are not made up.
    const struct {
        unsigned advance;
        int ticks;
    } steps[] = {{249, 0}, {1, 1}, {100, 1}, {150, 2}, {1000, 3}};
    for (const auto& s : steps) {
        clock.advance_ms(s.advance);
        dsk::Application().ProcessMessages();
        EXPECT_EQ(ticks, s.ticks) << "after " << s.advance;
    }
    // A disabled timer stays quiet however far the clock moves.
    t->SetEnabled(false);
    clock.advance_ms(1000);
    dsk::Application().ProcessMessages();
    EXPECT_EQ(ticks, 3);
}

TEST_F(Widgets, MessageBoxesAnswerWithTheDefaultOrTheGivenButton)
{
    // Without an answer set beforehand the box does not wait for a person: the default button, No,
    // is the answer.
    EXPECT_EQ(dsk::QuorMessageBox("Opslaan?", dsk::qmtConfirmation, dsk::qmbYesNoCancel, dsk::qmdNo), dsk::qmrNo);
    // The answer is matched to the button's caption without regard to case, so "ja" picks "Ja"
    // over the default No.
    dsk::SetNextBoxAnswer("ja");
    EXPECT_EQ(dsk::QuorMessageBox("Opslaan?", dsk::qmtConfirmation, dsk::qmbYesNoCancel, dsk::qmdNo), dsk::qmrYes);
    // With no default button the first one, Yes, answers.
    EXPECT_EQ(dsk::QuorMessageBox("Verder?", dsk::qmtConfirmation, dsk::qmbYesNo, dsk::qmdNone), dsk::qmrYes);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"box \"Testprogramma\" \"Opslaan?\" [Ja|Nee|Annuleren] Nee",
                                                 "box \"Testprogramma\" \"Opslaan?\" [Ja|Nee|Annuleren] Ja",
                                                 "box \"Testprogramma\" \"Verder?\" [Ja|Nee] Ja"}));
}

// Kept outside the test because the viewer lambda captures nothing. It outlives a test, so it is
// cleared before use.
std::vector<std::pair<std::string, int>> g_helpShown;

TEST_F(Widgets, HelpOpensAtTheContextAndTheCursorFollowsTheStack)
{
    g_helpShown.clear();
    plat::set_help_viewer([](const std::string& file, int context) {
        g_helpShown.emplace_back(file, context);
        return true;
    });
    // The request fails and the viewer is not called, yet the transcript still gets "help 12".
    EXPECT_FALSE(dsk::Application().HelpContext(12)); // no help file yet
    dsk::Application().HelpFile = "Help/service.htm";
    EXPECT_TRUE(dsk::Application().HelpContext(40));
    EXPECT_EQ(g_helpShown, (std::vector<std::pair<std::string, int>>{{"Help/service.htm", 40}}));
    EXPECT_EQ(transcript, (std::vector<std::string>{"help 12", "help 40"}));

    // F1 asks for the nearest help context: the control's, else its parents', else the form's.
    dsk::Application().HelpFile = "Help/service.htm";
    TestForm* f = ShowForm();
    // PageEdit has no context of its own, so its parent Sheet2 answers with 21. Edit1 falls back
    // to the form's 7 until it gets its own 3.
    f->HelpContext = 7;
    f->Sheet2->HelpContext = 21;
    f->PageEdit->SetFocus();
    dsk::SendKey(dsk::VK_F1);
    f->Edit1->SetFocus();
    dsk::SendKey(dsk::VK_F1);
    f->Edit1->HelpContext = 3;
    dsk::SendKey(dsk::VK_F1);
    plat::set_help_viewer(nullptr);
    EXPECT_EQ(
        g_helpShown,
        (std::vector<std::pair<std::string, int>>{
            {"Help/service.htm", 40}, {"Help/service.htm", 21}, {"Help/service.htm", 7}, {"Help/service.htm", 3}}));

    // One push shows the hourglass, and the matching pop brings the default cursor back.
    dsk::PushCursor();
    EXPECT_EQ(dsk::Screen().Cursor(), dsk::crHourGlass);
    dsk::PopCursor();
    EXPECT_EQ(dsk::Screen().Cursor(), dsk::crDefault);
}

// The file dialog a person sees: the Windows-style filter lists only what it names (without
// case), the save dialog proposes its default name and completes a bare name with the
// default extension, and the path chosen is the file system's own, also outside ASCII.
TEST_F(Widgets, FileDialogsListWhatTheirFilterNamesAndCompleteTheName)
{
    testsupport::ScratchDir dir;
    // The folder's name holds a UTF-8 character too, so the whole path, not just a file name, has
    // to survive the dialog.
    const std::string cafe = (dir.path() / "caf\xC3\xA9").string();
    for (const char* name : {"a.zip", "B.ZIP", "notes.txt", "zonder punt", "\xC3\x86r\xC3\xB8.zip"})
        testsupport::write_text(std::filesystem::path(cafe) / name, "x");
    // A folder shows under each of the filters, so "map" is in the expected lists although no
    // pattern names it.
    std::filesystem::create_directories(std::filesystem::path(cafe) / "map");
    // The listed names are in byte order, as std::sort leaves them: "B.ZIP" before "a.zip", and
    // the name that starts with a UTF-8 byte last.
    struct {
        const char* what;
        bool saving;
        std::string filter, defaultExt, fileName, answer;
        std::vector<std::string> listed;
        std::string proposed, chosen;
    } cases[] = {
        {"ZIP files",
         false,
         "ZIP-bestand (*.zip)|*.ZIP",
         "",
         "",
         cafe + "/a.zip",
         {"B.ZIP", "a.zip", "map", "\xC3\x86r\xC3\xB8.zip"},
         "",
         cafe + "/a.zip"},
        {"every file",
         false,
         "Alle bestanden (*.*)|*.*",
         "",
         "",
         cafe + "/zonder punt",
         {"B.ZIP", "a.zip", "map", "notes.txt", "zonder punt", "\xC3\x86r\xC3\xB8.zip"},
         "",
         cafe + "/zonder punt"},
        {"two patterns of one kind",
         false,
         "Tekst of ZIP|*.txt;*.zip",
         "",
         "",
         cafe + "/notes.txt",
         {"B.ZIP", "a.zip", "map", "notes.txt", "\xC3\x86r\xC3\xB8.zip"},
         "",
         cafe + "/notes.txt"},
        {"a bare name saved",
         true,
         "ZIP-bestand (*.zip)|*.ZIP",
         "zip",
         "Case.zip",
         cafe + "/rapport",
         {"B.ZIP", "a.zip", "map", "\xC3\x86r\xC3\xB8.zip"},
         "Case.zip",
         cafe + "/rapport.zip"},
        {"a name with its extension saved",
         true,
         "ZIP-bestand (*.zip)|*.ZIP",
         "zip",
         "Case.zip",
         cafe + "/\xC3\x86r\xC3\xB8 2.ZIP",
         {"B.ZIP", "a.zip", "map", "\xC3\x86r\xC3\xB8.zip"},
         "Case.zip",
         cafe + "/\xC3\x86r\xC3\xB8 2.ZIP"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<dsk::TOpenDialog> dialog(c.saving ? new dsk::TSaveDialog(&dsk::Application())
                                                          : new dsk::TOpenDialog(&dsk::Application()));
        dialog->Filter = c.filter;
        dialog->DefaultExt = c.defaultExt;
        dialog->FileName = c.fileName;
        dialog->InitialDir = cafe;
        dsk::TFileDialogView seen;
        // The probe receives what the dialog shows and copies it into a local of this loop turn,
        // so it is unset right after Execute.
        dsk::SetFileDialogProbe([&](const dsk::TFileDialogView& v) { seen = v; });
        // Stands in for the person's choice, as a full path.
        dsk::SetNextFileAnswer(c.answer);
        EXPECT_TRUE(dialog->Execute());
        dsk::SetFileDialogProbe(nullptr);
        std::vector<std::string> listed = seen.listed;
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(listed, c.listed);
        EXPECT_EQ(seen.proposed, c.proposed);
        // When saving, "rapport" becomes "rapport.zip", but a name that already ends in ".ZIP"
        // gets no second extension.
        EXPECT_EQ(dialog->FileName, c.chosen);
        // Only a file to open has to exist; the save dialog returns a name and writes nothing.
        EXPECT_TRUE(c.saving || std::filesystem::exists(dialog->FileName)) << dialog->FileName;
    }
    // Cancelled, and headless without an answer: nothing chosen.
    dsk::TOpenDialog open(&dsk::Application());
    open.FileName = "kept";
    // An empty optional is a cancel and serves the first Execute. The second finds no answer at
    // all and ends the same way, and FileName keeps its value both times.
    dsk::SetNextFileAnswer(std::nullopt);
    EXPECT_FALSE(open.Execute());
    EXPECT_FALSE(open.Execute());
    EXPECT_EQ(open.FileName, "kept");
}

TEST_F(Widgets, ComboBoxesKeepObjectsSortAndFindItems)
{
    TestForm* f = ShowForm();
    dsk::TComboBox* c = f->Combo1;
    // Removes the three items the form put in, so the indexes below count the test's own items
    // only.
    c->Clear();
    c->SetStyle(dsk::csDropDown);
    dsk::TObject a, b;
    c->AddItem("zomer", &a);
    c->AddItem("Appel", &b);
    // Sorting takes each object along with its text, and an item added later goes to its sorted
    // place: Appel, banaan, zomer.
    c->SetSorted(true);
    c->AddItem("banaan");
    ASSERT_EQ(c->ItemCount(), 3);
    EXPECT_EQ(c->Item(0), "Appel");
    EXPECT_EQ(c->Item(1), "banaan");
    EXPECT_EQ(c->ItemObject(0), &b);
    EXPECT_EQ(c->ItemObject(2), &a);
    EXPECT_EQ(c->IndexOf("ZOMER"), 2);
    // A text that is no item clears the choice, so ItemIndex() becomes -1; choosing an item by
    // index replaces the text again.
    c->SetText("vrije tekst");
    EXPECT_EQ(c->Text(), "vrije tekst");
    EXPECT_EQ(c->ItemIndex(), -1);
    c->SetItemIndex(1);
    EXPECT_EQ(c->Text(), "banaan");
    // Typing completes nothing by itself; the edit field's selection is reachable.
    c->SetFocus();
    c->SetText("");
    dsk::SendText("ba");
    EXPECT_EQ(c->Text(), "ba");
    c->SetText("banaan");
    // The arguments are start and length: four characters from position 2.
    c->SetSel(2, 4);
    EXPECT_EQ(c->SelStart(), 2);
    EXPECT_EQ(c->SelLength(), 4);
}

TEST_F(Widgets, ChoosingAComboBoxEntryClicksItButCodeDoesNot)
{
    TestForm* f = ShowForm();
    // Runs the same steps for the editable style and the list-only style; the style is streamed to
    // tell which one failed.
    for (dsk::TComboStyle style : {dsk::csDropDown, dsk::csDropDownList}) {
        dsk::TComboBox* c = f->Combo1;
        c->Clear();
        c->SetStyle(style);
        c->AddItem("een");
        c->AddItem("twee");
        int clicks = 0;
        c->OnClick = [&](dsk::TObject*) { ++clicks; };
        c->SetItemIndex(0);
        EXPECT_EQ(clicks, 0) << style;
        c->SetFocus();
        // The Down key moves the choice from item 0 to item 1 as a user would, and that gives
        // exactly one click.
        dsk::SendKey(dsk::VK_DOWN);
        EXPECT_EQ(c->ItemIndex(), 1) << style;
        EXPECT_EQ(clicks, 1) << style;
        // The handler refers to a counter that ends with this loop turn, so it is removed before
        // the combo box is used again.
        c->OnClick = nullptr;
    }
}

TEST_F(Widgets, TextsCrossAsCodePage1252)
{
    TestForm* f = ShowForm();
    // In code page 1252 \xE9 is an accented e and \x80 the euro sign. The text must come back byte
    // for byte, one byte per character.
    const std::string text = "Caf\xE9 \x80 5";
    f->Edit1->SetText(text);
    EXPECT_EQ(f->Edit1->Text(), text);
    f->Memo1->SetLines({"\xEB\xE9n", "twee"});
    // Lines are joined with a carriage return and line feed, with none after the last.
    EXPECT_EQ(f->Memo1->Text(), "\xEB\xE9n\r\ntwee");
    EXPECT_EQ(f->Memo1->LineCount(), 2);
}

} // namespace

namespace {

// The font follows the pixels per inch the layer lays out for: 8 points are 11 pixels at
// 96 and 13 at 120.
TEST(WidgetsScreen, TheFontFollowsThePixelsPerInch)
{
    // This test does not use the fixture, so it has to choose the platform itself.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    for (const auto& [ppi, pixels] : {std::pair{96, 11}, std::pair{120, 13}}) {
        dsk::SetPixelsPerInchForTests(ppi);
        // Dropping the application makes the next use build a new one with the changed value. The
        // forms go with it, so each turn makes its own.
        dsk::FreeApplication();
        EXPECT_EQ(dsk::Screen().PixelsPerInch(), ppi);
        auto* f = new dsk::TForm(&dsk::Application());
        auto* label = new dsk::TLabel(f);
        label->SetParent(f);
        label->SetCaption("Versie");
        // The height is points times pixels per inch over 72, rounded: 8 * 96 / 72 is 10.67, so
        // 11, and 8 * 120 / 72 is 13.33, so 13.
        EXPECT_EQ(label->Font().height, pixels);
        EXPECT_EQ(label->Font().name, "MS Sans Serif");
    }
    // Takes the override back and drops the application built with it, so that 120 does not carry
    // over into a later test.
    dsk::SetPixelsPerInchForTests(0);
    dsk::FreeApplication();
}

} // namespace
