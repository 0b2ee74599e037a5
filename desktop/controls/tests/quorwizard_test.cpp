// The wizard form: its layout, the page flow by buttons, keys and code, the events, the
// buttons' captions and states, help and cancel, and its picture.
#include <stdexcept>
#include <string>
#include <vector>

#include "desktop/quorwizard.hpp"
#include "fixture.hpp"
#include "support/wizarddemo.hpp"

namespace {

using controls_test::Offscreen;
using controls_test::WizardDemo;

// Drives a three-page wizard form with clicks, keys and direct calls, and compares what it shows
// and reports with literal expectations. Each test builds its form through Make, which hooks the
// page events, then shows it, since showing is what enters the first page. The hooks append to the
// shared events list and answer exit requests from allowExit, so a test can change the answer
// between two steps. Seen folds title, progress and buttons into one string, which lets a single
// comparison catch a change in any of them.
class Wizard : public Offscreen {
protected:
    void SetUp() override
    {
        Offscreen::SetUp();
        dsk::ResetKindResourceForTests();
    }
    void TearDown() override
    {
        // Geometry leaves 120 pixels per inch set when it ends, so the override is taken back
        // here, before the base tear-down and also after a failed assertion.
        dsk::SetPixelsPerInchForTests(0);
        Offscreen::TearDown();
    }
    // The hooks capture the fixture and not the local w, so returning w by value leaves them
    // valid. A test that needs another handler assigns over these after the call.
    WizardDemo Make(int pageWidth = 400)
    {
        WizardDemo w = controls_test::BuildWizard(&dsk::Application(), pageWidth);
        w.form->OnEnterPage = [this](dsk::TObject*, dsk::TTabSheet* p, dsk::TWizardDirection d) {
            events.push_back("enter " + p->Caption() + (d == dsk::wdForward ? " >" : " <"));
        };
        w.form->OnExitPage = [this](dsk::TObject*, dsk::TTabSheet* p, dsk::TWizardDirection d, bool& allow) {
            // The exit is logged before the answer is given, so a refused exit also appears in
            // events.
            events.push_back("exit " + p->Caption() + (d == dsk::wdForward ? " >" : " <"));
            allow = allowExit;
        };
        return w;
    }
    // Page, progress and the button row as a person reads them.
    static std::string Seen(const WizardDemo& w)
    {
        const dsk::TQuorWizardForm& f = *w.form;
        // A "-" before Back's or Help's caption means that button is disabled. Next and Cancel
        // carry no such mark, so their enabled state does not show in this string.
        return f.TitleLabel()->Caption() + " " + std::to_string(f.ProgressBar()->Position()) + "/" +
               std::to_string(f.ProgressBar()->Max()) + " [" + (f.BackButton()->Enabled() ? "" : "-") +
               f.BackButton()->Caption() + "] [" + f.NextButton()->Caption() + "] [" + f.CancelButton()->Caption() +
               "] [" + (f.HelpButton()->Enabled() ? "" : "-") + f.HelpButton()->Caption() + "]";
    }
    // Grows in firing order until a test clears it, and showing the form already adds one entry.
    std::vector<std::string> events;
    bool allowExit = true;
};

TEST_F(Wizard, NextWalksThePagesAndFinishesOnTheLast)
{
    WizardDemo w = Make();
    w.form->Show();
    EXPECT_EQ(w.pages->ActivePage(), w.a);
    EXPECT_EQ(Seen(w), "Welkom 1/3 [-Vorige] [Volgende] [Annuleren] [-Help]");
    EXPECT_EQ(w.form->NextButton()->Kind(), "QK_RIGHT");
    EXPECT_TRUE(w.form->NextButton()->Default());
    EXPECT_TRUE(w.form->CancelButton()->Cancel);

    dsk::SendClick(w.form->NextButton());
    EXPECT_EQ(Seen(w), "Gegevens 2/3 [Vorige] [Volgende] [Annuleren] [-Help]");
    dsk::SendClick(w.form->NextButton());
    EXPECT_EQ(Seen(w), "Klaar 3/3 [Vorige] [Voltooien] [Annuleren] [-Help]");
    EXPECT_EQ(w.form->NextButton()->Kind(), "QK_CUSTOM");
    // Reaching the last page does not end the wizard; only the next click on the same button, now
    // captioned Voltooien, sets a result.
    EXPECT_EQ(w.form->ModalResult(), dsk::mrNone);

    events.clear();
    dsk::SendClick(w.form->NextButton());
    EXPECT_EQ(w.form->ModalResult(), dsk::mrOk);
    // Finishing still asks the last page's exit event, but no enter follows because the page stays
    // active.
    EXPECT_EQ(events, (std::vector<std::string>{"exit Klaar >"}));
    EXPECT_EQ(w.pages->ActivePage(), w.c);

    // Puts back the mrOk of the finish, then checks that Back still works from the last page.
    w.form->SetModalResult(dsk::mrNone);
    dsk::SendClick(w.form->BackButton());
    EXPECT_EQ(Seen(w), "Gegevens 2/3 [Vorige] [Volgende] [Annuleren] [-Help]");
    EXPECT_EQ(events.back(), "enter Gegevens <");
    EXPECT_FALSE(w.form->ChangingPage());
}

TEST_F(Wizard, EveryShowStartsAtTheFirstPageAndEntersIt)
{
    WizardDemo w = Make();
    w.form->Show();
    // The first page is entered in the forward direction, and no exit comes before it.
    EXPECT_EQ(events, (std::vector<std::string>{"enter Welkom >"}));
    // Moves to the second page, so that the next Show has a position to reset. The expected list
    // after it also shows that the page left behind gets no exit event.
    w.form->NextClick();
    w.form->Hide();
    events.clear();
    w.form->Show();
    EXPECT_EQ(w.pages->ActivePage(), w.a);
    EXPECT_EQ(events, (std::vector<std::string>{"enter Welkom >"}));
    EXPECT_EQ(Seen(w), "Welkom 1/3 [-Vorige] [Volgende] [Annuleren] [-Help]");
}

TEST_F(Wizard, ARefusingExitKeepsPageButtonsAndProgress)
{
    WizardDemo w = Make();
    w.form->Show();
    w.form->NextClick();
    const std::string before = Seen(w);
    allowExit = false;
    events.clear();
    // Both directions are tried from the middle page, where neither is stopped for lack of a
    // neighbour. Each asks once, is refused, and no enter event follows.
    w.form->NextClick();
    w.form->BackClick();
    EXPECT_EQ(w.pages->ActivePage(), w.b);
    EXPECT_EQ(Seen(w), before);
    EXPECT_EQ(events, (std::vector<std::string>{"exit Gegevens >", "exit Gegevens <"}));
    EXPECT_EQ(w.form->ModalResult(), dsk::mrNone);
}

TEST_F(Wizard, DisabledAndHiddenPages)
{
    {
        WizardDemo w = Make();
        // A disabled page drops out of the count as well as the walk: three pages become two, the
        // second page stands at 1/2, and Back is disabled because nothing usable comes before it.
        w.a->SetEnabled(false);
        w.form->Show();
        EXPECT_EQ(w.pages->ActivePage(), w.b);
        EXPECT_EQ(Seen(w), "Gegevens 1/2 [-Vorige] [Volgende] [Annuleren] [-Help]");
        w.form->Hide();
    }
    {
        // A hidden tab is skipped both ways but counts while enabled.
        WizardDemo w = Make();
        w.b->SetTabVisible(false);
        w.form->Show();
        EXPECT_EQ(Seen(w), "Welkom 1/3 [-Vorige] [Volgende] [Annuleren] [-Help]");
        w.form->NextClick();
        // Progress jumps from 1 to 3, because the hidden page keeps its place in the count.
        EXPECT_EQ(Seen(w), "Klaar 3/3 [Vorige] [Voltooien] [Annuleren] [-Help]");
        w.form->BackClick();
        EXPECT_EQ(w.pages->ActivePage(), w.a);
    }
}

TEST_F(Wizard, BackOnTheFirstPageChangesNothing)
{
    WizardDemo w = Make();
    w.form->Show();
    // Drops the enter event of Show, so the empty list at the end proves that not even an exit was
    // asked.
    events.clear();
    w.form->BackClick();
    w.form->ChangePage(dsk::wdBackward);
    EXPECT_EQ(w.pages->ActivePage(), w.a);
    EXPECT_EQ(w.form->ModalResult(), dsk::mrNone);
    EXPECT_TRUE(events.empty());
}

TEST_F(Wizard, PageKeysPressBackAndNextAndStillReachTheFocusedControl)
{
    WizardDemo w = Make();
    std::vector<int> editKeys;
    w.edit->OnKeyDown = [&](dsk::TObject*, int& key, unsigned) { editKeys.push_back(key); };
    w.form->Show();
    // Lets pending messages run so that the focus has settled before it is checked.
    dsk::Application().ProcessMessages();
    // The keys below are meant for the focused control, so without focus the remaining checks
    // would say nothing.
    ASSERT_TRUE(w.edit->Focused());
    dsk::SendKey(dsk::VK_PRIOR);
    EXPECT_EQ(w.pages->ActivePage(), w.a);
    // The first page has nothing before it, so the page stays, yet the edit still receives the
    // key.
    EXPECT_EQ(editKeys, (std::vector<int>{dsk::VK_PRIOR}));
    dsk::SendKey(dsk::VK_NEXT);
    EXPECT_EQ(w.pages->ActivePage(), w.b);
    dsk::SendKey(dsk::VK_NEXT);
    EXPECT_EQ(w.pages->ActivePage(), w.c);
    dsk::SendKey(dsk::VK_PRIOR);
    EXPECT_EQ(w.pages->ActivePage(), w.b);
}

TEST_F(Wizard, ThePageControlRefusesItsOwnTabSwitching)
{
    WizardDemo w = Make();
    w.form->Show();
    // The user's way of switching tabs is turned down even for an enabled, visible page; moves go
    // through the form's own buttons and calls.
    EXPECT_FALSE(w.pages->SelectPageByUser(w.c));
    EXPECT_EQ(w.pages->ActivePage(), w.a);
    EXPECT_EQ(w.pages->TabHeight(), 1);
    EXPECT_TRUE(w.pages->ButtonTabs());
    EXPECT_FALSE(w.pages->TabStop());
}

TEST_F(Wizard, Geometry)
{
    struct Case {
        int ppi, pageWidth, clientWidth, headerHeight;
    } cases[] = {{96, 400, 432, 33}, {96, 500, 500, 33}, {120, 400, 432, 42}};
    for (const Case& c : cases) {
        // Gives each case its own number in a failure message, such as 96500 for 96 pixels per
        // inch and a 500 wide page.
        SCOPED_TRACE(c.ppi * 1000 + c.pageWidth);
        // Set before the form is built, so that building and showing it both work with this
        // resolution.
        dsk::SetPixelsPerInchForTests(c.ppi);
        WizardDemo w = Make(c.pageWidth);
        w.form->Show();
        EXPECT_EQ(w.form->ClientWidth(), c.clientWidth);
        EXPECT_EQ(w.form->HeaderPanel()->Height(), c.headerHeight);
        // The page's height, the header and the rest of the frame and buttons.
        EXPECT_EQ(w.form->ClientHeight(), 200 + c.headerHeight + 69);
        EXPECT_EQ(w.form->TitleLabel()->Height(), c.ppi == 96 ? 24 : 30);
        // The button row ends 16 pixels from the right edge.
        EXPECT_EQ(w.form->HelpButton()->Left() + 100, c.clientWidth - 16);
        // The row takes 400 pixels. At a client width of 432 it starts at 16, and at 500 it starts
        // at 84, so it follows the right edge.
        EXPECT_EQ(w.form->BackButton()->Left(), c.clientWidth - 416);
        EXPECT_EQ(w.form->ProgressBar()->Left(), c.clientWidth - 15 - 79);
        w.form->Hide();
        // Make asks for the application again in the next round, after the new resolution is set.
        // The form was built on this one, so w is not used past this point.
        dsk::FreeApplication();
    }
}

TEST_F(Wizard, HelpAndCancel)
{
    {
        WizardDemo w = Make();
        w.form->Show();
        EXPECT_FALSE(w.form->HelpButton()->Enabled());
        w.form->Hide();
    }
    {
        WizardDemo w = Make();
        // The page's own context wins over that of the page control. The second page is given none
        // here, so its help falls back to 5.
        w.a->HelpContext = 77;
        w.pages->HelpContext = 5;
        w.form->Show();
        EXPECT_TRUE(w.form->HelpButton()->Enabled());
        dsk::SendClick(w.form->HelpButton());
        EXPECT_EQ(transcript.back(), "help 77");
        w.form->NextClick();
        dsk::SendClick(w.form->HelpButton());
        EXPECT_EQ(transcript.back(), "help 5");
        EXPECT_EQ(w.form->ModalResult(), dsk::mrNone);

        dsk::SendClick(w.form->CancelButton());
        EXPECT_EQ(w.form->ModalResult(), dsk::mrCancel);
        // Clears the mrCancel of the default action, so that mrNone further down proves the
        // handler took its place.
        w.form->SetModalResult(dsk::mrNone);

        // A handler replaces the default cancel action; Close keeps the Cancel role.
        int cancels = 0;
        w.form->OnCancelClick = [&](dsk::TObject* sender) {
            EXPECT_EQ(sender, w.form->CancelButton());
            ++cancels;
        };
        w.form->SetCancelButtonClose();
        EXPECT_EQ(w.form->CancelButton()->Caption(), "Sluiten");
        EXPECT_EQ(w.form->CancelButton()->Kind(), "QK_CLOSE");
        EXPECT_TRUE(w.form->CancelButton()->Cancel);
        // Escape presses the button through its Cancel role. The handler only counts, so no result
        // is set.
        dsk::SendKey(dsk::VK_ESCAPE);
        EXPECT_EQ(cancels, 1);
        EXPECT_EQ(w.form->ModalResult(), dsk::mrNone);
    }
}

// Closing the wizard by its window's frame is its Cancel button: the cancel handler runs
// and decides, else the wizard ends with Cancel.
TEST_F(Wizard, ClosingItByItsFrameIsItsCancel)
{
    // Both rounds end in mrCancel, so the count is what tells them apart: 0 when the form cancels
    // by itself, 1 when the handler did it.
    for (const bool handler : {false, true}) {
        SCOPED_TRACE(handler ? "with a cancel handler" : "without");
        WizardDemo w = Make();
        int cancels = 0;
        if (handler)
            w.form->OnCancelClick = [&](dsk::TObject*) {
                ++cancels;
                // With a handler in place the form leaves the result to it, so the handler must
                // set one for ShowModal to return.
                w.form->SetModalResult(dsk::mrCancel);
            };
        bool closed = false;
        // ShowModal does not return until the form is done, so the close has to come from an event
        // inside it. The closed flag keeps a second activation from sending another close.
        w.form->OnActivate = [&](dsk::TObject*) {
            if (w.form->Modal() && !closed) {
                closed = true;
                dsk::SendFrameClose(w.form);
            }
        };
        EXPECT_EQ(w.form->ShowModal(), dsk::mrCancel);
        EXPECT_EQ(cancels, handler ? 1 : 0);
    }
}

TEST_F(Wizard, AnEnterEventThatThrowsLeavesTheFlagClear)
{
    WizardDemo w = Make();
    w.form->Show();
    // Hooked after Show, because Show enters the first page and would already throw there.
    w.form->OnEnterPage = [](dsk::TObject*, dsk::TTabSheet*, dsk::TWizardDirection) {
        throw std::runtime_error("kapot");
    };
    // The exception passes through NextClick to the caller, and the changing flag has to be
    // cleared on that way out too.
    EXPECT_THROW(w.form->NextClick(), std::runtime_error);
    EXPECT_FALSE(w.form->ChangingPage());
    // The switch had been made when the event ran; it stays, and the page control still
    // refuses its own switching.
    EXPECT_EQ(w.pages->ActivePage(), w.b);
    EXPECT_FALSE(w.pages->SelectPageByUser(w.c));
}

TEST_F(Wizard, AnExceptionWhileShowingNamesTheFormAndDoShow)
{
    WizardDemo w = Make();
    w.form->OnShow = [](dsk::TObject*) { throw dsk::Exception("Geen verbinding"); };
    try {
        w.form->Show();
        FAIL() << "no exception";
    } catch (const dsk::Exception& e) {
        // The message gains the form's class and method as a suffix, while the exception can still
        // be caught as dsk::Exception.
        EXPECT_STREQ(e.what(), "Geen verbinding <TQuorWizardForm.DoShow>");
    }
}

TEST_F(Wizard, WithImagesTheRequestedPictureShowsBesideThePages)
{
    // The form is given a pointer to this vector, so it must stay alive and in place while the
    // form uses it.
    std::vector<dsk::TBitmap> images;
    for (plat::TColor colour : {plat::clRed, plat::clBlue}) {
        dsk::TBitmap b(32, 32);
        plat::Canvas c = b.Canvas();
        c.BrushColor = colour;
        c.FillRect({0, 0, 32, 32});
        // The page image is transparent: its bottom-left colour does not show.
        b.SetPixel(0, 31, plat::clWhite);
        images.push_back(b);
    }
    WizardDemo w = Make(200);
    w.form->Images = &images;
    w.form->OnImageRequest = [&](dsk::TObject*, dsk::TTabSheet* page, int& index) {
        // The third page asks for index 7 in a list of two, to reach the out-of-range case.
        index = page == w.a ? 0 : page == w.b ? 1 : 7;
    };
    w.form->Show();
    // A narrow page still leaves the client 432 wide.
    EXPECT_EQ(w.form->ClientWidth(), 432);
    ASSERT_NE(w.form->PageImage(), nullptr);
    // ColorAt gives 0x00BBGGRR, so 0x0000FF is red here and 0xFF0000 is blue. The grab further
    // down has the opposite order.
    EXPECT_EQ(w.form->PageImage()->Picture.ColorAt(5, 5), 0x0000FFu);
    w.form->NextClick();
    EXPECT_EQ(w.form->PageImage()->Picture.ColorAt(5, 5), 0xFF0000u);
    // An index outside the list keeps the last picture.
    w.form->NextClick();
    EXPECT_EQ(w.form->PageImage()->Picture.ColorAt(5, 5), 0xFF0000u);
    const dsk::TGrab g = w.form->Grab();
    const dsk::TControl* img = w.form->PageImage();
    // The image's position is relative to its background panel, so both offsets are added to get
    // form coordinates. The extra 16 lands in the middle of a 32 pixel picture, away from its
    // transparent corner.
    const int x = w.form->ImageBackground()->Left() + img->Left() + 16;
    const int y = w.form->ImageBackground()->Top() + img->Top() + 16;
    EXPECT_EQ(g.At(x, y), 0x0000FFu); // blue, as 0x00RRGGBB
}

TEST_F(Wizard, WhatAPersonSees)
{
    WizardDemo w = Make();
    w.form->Show();
    w.form->NextClick();
    dsk::Application().ProcessMessages();
    const dsk::TGrab g = w.form->Grab();
    // The pixel positions below are worked out for this width, so another width must stop the
    // test.
    ASSERT_EQ(g.Width, 432);
    EXPECT_TRUE(g.SavePng("wizard.png"));
    const std::uint32_t shadow = plat::ColorToRGB(plat::clBtnShadow);
    // Swaps red and blue to match the grab's order: 0x00112233 becomes 0x00332211.
    const std::uint32_t shadowRgb = (shadow & 0xFF) << 16 | (shadow & 0xFF00) | (shadow >> 16 & 0xFF);
    // The header in the shadow colour, the progress bar's second complete block at 2 of 3
    // in the active caption colour and a gap after it.
    EXPECT_EQ(g.At(8, 20), shadowRgb);
    // Gives 338 and 9; the halved 19 is rounded down.
    const int barLeft = 432 - 15 - 79, barTop = (33 - 14) / 2;
    // Blocks repeat every 4 pixels. At 2 of 3 the 79 wide bar is filled to about 52, so offset 49
    // lies in a filled block and offset 73 in an unfilled one.
    const std::uint32_t complete = g.At(barLeft + 4 * 12 + 1, barTop + 5);
    const std::uint32_t incomplete = g.At(barLeft + 4 * 18 + 1, barTop + 5);
    EXPECT_NE(complete, incomplete);
    EXPECT_EQ(g.At(barLeft + 3, barTop + 5), shadowRgb);
    // The title in white, bold, on the header.
    bool white = false;
    // Searches an area instead of one point, since where the glyphs fall depends on the font. One
    // fully white pixel is enough.
    for (int x = 18; x < 120 && !white; ++x)
        for (int y = 4; y < 28 && !white; ++y)
            white = g.At(x, y) == 0xFFFFFFu;
    EXPECT_TRUE(white);
    // No tab row shows between the header and the page.
    const int tabRow = w.pages->Top() + 3;
    EXPECT_EQ(g.At(200, tabRow), g.At(200, 33 + 2));
}

} // namespace
