// The time spin edit: steps, parsing, the warning for a wrong time, read-only beeps, the
// held button's repeat on the driven clock, and its layout.
#include <string>
#include <vector>

#include "desktop/datetime.hpp"
#include "desktop/timespin.hpp"
#include "fixture.hpp"
#include "plat/canvas.hpp"

namespace {

using controls_test::Offscreen;

// Puts one time spin edit on the fixture's form as the first tab stop, so that Tab leaves it for
// the fixture's other control.
class TimeSpin : public Offscreen {
protected:
    void SetUp() override
    {
        // The base goes first, because the edit is placed on the form it sets up.
        Offscreen::SetUp();
        edit = Place(new dsk::TTimeSpinEdit(form), 8, 8, 121, 25);
        edit->SetName("TimeEdit");
        edit->SetTabOrder(0);
    }
    dsk::TTimeSpinEdit* edit = nullptr;
};

// Steps count in minutes modulo a day of 1440. 23:45 plus 30 is 1455, which wraps to 15, or 00:15.
// A negative increment turns the direction round, and one longer than a day still lands inside it:
// 600 - 1500 = -900, plus 1440 is 540, or 09:00. An increment of 0 keeps the time but still
// rewrites the text, so " 7:05" becomes "07:05".
TEST_F(TimeSpin, StepsWrapAroundTheDay)
{
    const struct {
        const char* text;
        int increment;
        bool up;
        const char* result;
    } table[] = {
        {"23:45", 30, true, "00:15"},    {"00:15", 30, false, "23:45"},  {"22:50", 90, true, "00:20"},
        {"01:20", 90, false, "23:50"},   {"12:34", 0, true, "12:34"},    {" 7:05", 0, false, "07:05"},
        {"00:10", -30, true, "23:40"},   {"23:40", -30, false, "00:10"}, {"10:00", 1440, true, "10:00"},
        {"10:00", -1500, true, "09:00"},
    };
    for (const auto& row : table) {
        edit->SetText(row.text);
        edit->MinuteIncrement = row.increment;
        if (row.up)
            edit->UpClick();
        else
            edit->DownClick();
        EXPECT_EQ(edit->Text(), row.result) << row.text << (row.up ? " up " : " down ") << row.increment;
    }
    // Wrapping past midnight is an ordinary step, with neither a beep nor a message box.
    EXPECT_EQ(beeps, 0);
    EXPECT_TRUE(Boxes().empty());
}

// In this format 12 AM is hour 0 and 12 PM is hour 12, and the marker is read in either case but
// written in lower case. Stepping goes through the same minutes of the day: 11:45 PM is 1425, plus
// 30 wraps to 15, written as 12:15 am.
TEST_F(TimeSpin, TwelveHourTextsParseAndWrite)
{
    edit->SetTimeFormat(dsk::tfTwelveHour);
    EXPECT_EQ(edit->FormatString(), "hh:nn am/pm");
    const struct {
        const char* text;
        int hour, minute;
    } table[] = {
        {"12:30 AM", 0, 30}, {"12:30 PM", 12, 30}, {"01:15 PM", 13, 15}, {"01:15 am", 1, 15}, {"11:59 pm", 23, 59}};
    for (const auto& row : table) {
        edit->SetText(row.text);
        edit->ParseTime();
        EXPECT_EQ(edit->Time(), dsk::EncodeTime(row.hour, row.minute, 0, 0)) << row.text;
    }
    edit->SetText("11:45 PM");
    edit->MinuteIncrement = 30;
    edit->UpClick();
    EXPECT_EQ(edit->Text(), "12:15 am");
    // The empty mask of this format is blank too.
    edit->SetText("");
    // Blank text counts as time zero and not as a wrong time, so it raises no box.
    edit->ParseTime();
    EXPECT_EQ(edit->Time(), 0.0);
    EXPECT_TRUE(Boxes().empty());
}

// A wrong time is judged when Tab leaves the edit: the box appears, the last good time stays and
// the focus does not move. Blank and valid texts are accepted and let the focus go on.
TEST_F(TimeSpin, LeavingAWrongTimeWarnsAndKeepsTheFocus)
{
    form->Show();
    edit->SetText("10:30");
    // Stores 10:30 as the last good time, which the failing rows must leave untouched. The time
    // carries over from row to row, so rows that warn have to come before those that change it.
    edit->ParseTime();
    const struct {
        const char* text;
        bool warns;
        double time;
    } table[] = {
        {"25:00", true, dsk::EncodeTime(10, 30, 0, 0)}, {"12:60", true, dsk::EncodeTime(10, 30, 0, 0)},
        {"1 :30", true, dsk::EncodeTime(10, 30, 0, 0)}, {"", false, 0.0},
        {"09:15", false, dsk::EncodeTime(9, 15, 0, 0)},
    };
    for (const auto& row : table) {
        // Needed in each round, since an accepted row has moved the focus to the other control.
        edit->SetFocus();
        ASSERT_TRUE(edit->Focused());
        edit->SetText(row.text);
        // Drops the boxes of earlier rows, so the check sees only what this Tab caused.
        transcript.clear();
        dsk::SendKey(dsk::VK_TAB);
        EXPECT_EQ(edit->Time(), row.time) << row.text;
        if (row.warns) {
            EXPECT_EQ(Boxes(),
                      std::vector<std::string>{"box \"Dienst\" \"U heeft geen juiste tijd ingevoerd.\" [OK] OK"})
                << row.text;
            EXPECT_TRUE(edit->Focused()) << row.text;
        } else {
            EXPECT_TRUE(Boxes().empty()) << row.text;
            EXPECT_TRUE(other->Focused()) << row.text;
        }
    }
}

// A time typed key by key, over the selected text or from the start, with no length limit
// and with one of the mask's own length: every digit lands in the mask and leaving reads
// the time without a warning.
TEST_F(TimeSpin, TypedDigitsFillTheMask)
{
    form->Show();
    const struct {
        bool home;
        const char* keys;
        const char* shown;
    } table[] = {
        {false, "17:00", "17:00"}, {false, "0900", "09:00"}, {true, "0930", "09:30"},
        {true, "1745", "17:45"},   {true, "23:59", "23:59"},
    };
    // Both limits run the same rows: with 5, the starting text already fills the allowed length,
    // so typing must replace characters and not be refused.
    for (const int maxLength : {0, 5})
        for (const auto& row : table) {
            const std::string what = std::string(row.keys) + (row.home ? " after Home" : " over all") +
                                     ", max length " + std::to_string(maxLength);
            edit->SetMaxLength(maxLength);
            // Every row starts from the same full text, so digits left over from a former row
            // cannot pass for typed ones.
            edit->SetText("08:00");
            edit->SetFocus();
            ASSERT_TRUE(edit->Focused());
            if (row.home)
                dsk::SendKey(dsk::VK_HOME);
            else
                edit->SelectAll();
            transcript.clear();
            beeps = 0;
            dsk::SendText(row.keys);
            EXPECT_EQ(edit->Text(), row.shown) << what;
            EXPECT_EQ(beeps, 0) << what;
            dsk::SendKey(dsk::VK_TAB);
            // std::stoi stops at the colon, and shown + 3 skips the hour and the colon: "17:45"
            // gives 17 and 45.
            EXPECT_EQ(edit->Time(), dsk::EncodeTime(std::stoi(row.shown), std::stoi(row.shown + 3), 0, 0)) << what;
            EXPECT_TRUE(Boxes().empty()) << what;
        }
}

// A step on a read-only edit is refused with one beep, yet the text is still parsed and written
// back. " 9:30" therefore turns into "09:30" and not into 10:00.
TEST_F(TimeSpin, AReadOnlyEditBeepsAndShowsTheParsedTime)
{
    edit->SetReadOnly(true);
    edit->SetText(" 9:30");
    edit->UpClick();
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(edit->Text(), "09:30");
    EXPECT_EQ(edit->Time(), dsk::EncodeTime(9, 30, 0, 0));
}

// Relies on the default increment of 30 minutes: one step up from 08:00 and two down give 07:30,
// and the click on the lower button gives 07:00. That click must leave the focus in the edit.
TEST_F(TimeSpin, ArrowKeysAndTheButtonsStep)
{
    form->Show();
    edit->SetFocus();
    edit->SetText("08:00");
    dsk::SendKey(dsk::VK_UP);
    EXPECT_EQ(edit->Text(), "08:30");
    dsk::SendKey(dsk::VK_DOWN);
    dsk::SendKey(dsk::VK_DOWN);
    EXPECT_EQ(edit->Text(), "07:30");
    dsk::SendClick(edit->Button()->DownButton());
    EXPECT_EQ(edit->Text(), "07:00");
    EXPECT_TRUE(edit->Focused());
}

// An arrow key does two things at once: it moves the mark to its own button and clicks it. Space
// clicks whichever button is marked. Down, Space, Up therefore record down, down, up and leave the
// mark on the upper button.
TEST_F(TimeSpin, AFocusedSpinButtonMarksAndStepsWithTheArrowKeys)
{
    auto* spin = Place(new dsk::TSpinButton(form), 200, 60, 20, 30);
    spin->SetTabStop(true);
    std::vector<std::string> clicks;
    spin->OnUpClick = [&](dsk::TObject*) { clicks.push_back("up"); };
    spin->OnDownClick = [&](dsk::TObject*) { clicks.push_back("down"); };
    form->Show();
    EXPECT_FALSE(spin->UpButton()->ShowFocusRect());
    spin->SetFocus();
    EXPECT_TRUE(spin->UpButton()->ShowFocusRect());
    dsk::SendKey(dsk::VK_DOWN);
    EXPECT_FALSE(spin->UpButton()->ShowFocusRect());
    EXPECT_TRUE(spin->DownButton()->ShowFocusRect());
    dsk::SendKey(dsk::VK_SPACE);
    dsk::SendKey(dsk::VK_UP);
    EXPECT_EQ(clicks, (std::vector<std::string>{"down", "down", "up"}));
    EXPECT_EQ(spin->FocusedButton(), spin->UpButton());
    // The focus mark is drawn: a dotted frame 3 pixels inside the button.
    const dsk::TGrab marked = spin->UpButton()->Grab();
    EXPECT_EQ(marked.At(3, 3), 0x000000u);
    // Tab takes the focus away, and the mark must go from both the property and the drawn pixel.
    dsk::SendKey(dsk::VK_TAB);
    EXPECT_FALSE(spin->UpButton()->ShowFocusRect());
    EXPECT_NE(spin->UpButton()->Grab().At(3, 3), 0x000000u);
    // Pressing a button of a spin button that serves an edit focuses the edit.
    spin->FocusControl = edit;
    // Moves the focus elsewhere first, so that finding it on the edit afterwards proves the press
    // put it there.
    other->SetFocus();
    dsk::SendMouseDown(spin->DownButton(), 3, 3);
    dsk::SendMouseUp(spin->DownButton(), 3, 3);
    EXPECT_TRUE(edit->Focused());
    EXPECT_EQ(spin->FocusedButton(), spin->DownButton());
}

// The first click comes with the press, the next after 400 ms and further ones every 100 ms. The
// button is held for 65 steps of 10 ms, so it is released at 650, before the click due at 700. The
// 500 ms that follow show that the release stopped the repeat.
TEST_F(TimeSpin, AHeldButtonRepeatsOnTheClock)
{
    form->Show();
    std::vector<std::uint64_t> clicks;
    // Click times are kept relative to this moment, just before the press.
    const std::uint64_t start = clock.now_ms();
    edit->Button()->OnUpClick = [&](dsk::TObject*) { clicks.push_back(clock.now_ms() - start); };
    dsk::TTimerSpeedButton* up = edit->Button()->UpButton();
    dsk::SendMouseDown(up, 5, 5);
    for (int step = 0; step < 65; ++step) {
        clock.advance_ms(10);
        // Messages are handled after each small advance, so a click is recorded at the time it
        // falls due and not at the end of a long jump.
        dsk::Application().ProcessMessages();
    }
    dsk::SendMouseUp(up, 5, 5);
    for (int step = 0; step < 50; ++step) {
        clock.advance_ms(10);
        dsk::Application().ProcessMessages();
    }
    EXPECT_EQ(clicks, (std::vector<std::uint64_t>{0, 400, 500, 600}));
}

// The spin button is 4 pixels lower than the edit, and its upper half is rounded to the even
// number when the height is odd: 25 leaves 21, half is 10.5 and gives 10, while 23 leaves 19, half
// is 9.5 and also gives 10. The lower button takes what remains, 11 and 9 in these cases.
TEST_F(TimeSpin, TheButtonSitsAtTheRightAndTheHeightKeepsItsMinimum)
{
    form->Show();
    const struct {
        int width, height, upHeight;
    } table[] = {{121, 25, 10}, {80, 30, 13}, {100, 23, 10}};
    for (const auto& row : table) {
        edit->SetBounds(8, 8, row.width, row.height);
        dsk::TSpinButton* b = edit->Button();
        EXPECT_EQ(b->Left(), row.width - 19);
        EXPECT_EQ(b->Top(), 0);
        EXPECT_EQ(b->Width(), 15);
        EXPECT_EQ(b->Height(), row.height - 4);
        EXPECT_EQ(b->UpButton()->Height(), row.upHeight) << row.height;
        EXPECT_EQ(b->DownButton()->Top(), row.upHeight);
        EXPECT_EQ(b->DownButton()->Height(), row.height - 4 - row.upHeight);
    }
    // Text height 13 and a quarter of it (3), four borders and 2.
    const int min = edit->MinHeight();
    // 13 + 3 + 2 is 18 without any border width, so the range leaves up to 6 pixels for the four
    // borders.
    EXPECT_GE(min, 18);
    EXPECT_LE(min, 24);
    // A height below the minimum is raised to it and not refused.
    edit->SetBounds(8, 8, 121, 5);
    EXPECT_EQ(edit->Height(), min);
    // The spin button is never narrower than 15.
    edit->Button()->SetWidth(4);
    EXPECT_EQ(edit->Button()->Width(), 15);
    edit->SetEnabled(false);
    EXPECT_FALSE(edit->Button()->Enabled());
}

// An edit made lower than its minimum height (as forms place it, before they show) takes
// that height and still shows its button at the right edge: the screen holds the button's
// face there and the text's white at the left.
TEST_F(TimeSpin, MadeTooLowItGrowsAndShowsItsButtonAtTheRight)
{
    auto* low = Place(new dsk::TTimeSpinEdit(form), 8, 40, 80, 10);
    form->Show();
    dsk::Application().ProcessMessages();
    EXPECT_EQ(low->Height(), low->MinHeight());
    EXPECT_EQ(low->Button()->Left(), low->Width() - 19);
    EXPECT_EQ(low->Button()->Height(), low->Height() - 4);
    const dsk::TGrab g = form->Grab();
    const std::uint32_t face = plat::ColorToRGB(plat::clBtnFace) & 0xFFFFFF;
    // Counts the pixels in the button face colour between two columns, given relative to the
    // edit's left edge; the end column is excluded. The rows stay clear of the edit's top and
    // bottom borders.
    auto faces = [&](int from, int to) {
        int n = 0;
        for (int y = low->Top() + 2; y < low->Top() + low->Height() - 4; ++y)
            for (int x = low->Left() + from; x < low->Left() + to; ++x)
                n += (g.At(x, y) & 0xFFFFFF) == face;
        return n;
    };
    // At a width of 80 the button starts at column 61 and is 15 wide, so columns 63 to 73 lie
    // within it.
    EXPECT_GT(faces(low->Width() - 17, low->Width() - 6), 20) << "the button at the right";
    EXPECT_EQ(faces(3, 17), 0) << "no button at the left";
}

// The default arrows show on the buttons: a triangle of 1, 3, 5 and 7 dark pixels on
// each, pointing up on the upper button and down on the lower.
TEST_F(TimeSpin, TheButtonsShowTheirArrows)
{
    form->Show();
    for (dsk::TTimerSpeedButton* b : {edit->Button()->UpButton(), edit->Button()->DownButton()}) {
        const dsk::TGrab g = b->Grab();
        std::vector<int> rows;
        for (int y = 0; y < g.Height - 2; ++y) {
            int dark = 0;
            for (int x = 0; x < g.Width - 2; ++x) // inside the dark frame
                dark += g.At(x, y) == 0x000000;
            // Rows without dark pixels are left out, so the list describes the arrow's shape
            // wherever it sits in the button. The order of the counts then tells which way it
            // points.
            if (dark > 0)
                rows.push_back(dark);
        }
        if (b == edit->Button()->UpButton())
            EXPECT_EQ(rows, (std::vector<int>{1, 3, 5, 7}));
        else
            EXPECT_EQ(rows, (std::vector<int>{7, 5, 3, 1}));
    }
}

} // namespace
