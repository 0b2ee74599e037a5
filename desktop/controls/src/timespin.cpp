/*
 * Implements an edit box for a time of day with a pair of arrow buttons inside it. The innermost
 * button repeats its click by timer while the mouse is held, the spin button joins two of them and
 * handles focus and keys, and the edit turns their clicks and its own arrow keys into steps of
 * MinuteIncrement. The text and m_time are separate state: typed text reaches m_time only through
 * ParseTime, which runs before each step and when the field is left. A step then writes the new
 * time back as text.
 */
#include "desktop/timespin.hpp"

#include <algorithm>

#include "desktop/cp1252.hpp"
#include "desktop/quormessages.hpp"

namespace dsk {

namespace {

constexpr int kButtonWidth = 15;
constexpr int kGlyphWidth = 10, kGlyphHeight = 5;

// Half of n rounded to the nearest integer, a half to the even neighbour.
int HalfToEven(int n)
{
    // For 25 the floor 12 is even and stays; for 27 the floor 13 is odd and becomes 14.
    const int floor = n / 2;
    if (n % 2 == 0)
        return floor;
    return floor % 2 == 0 ? floor : floor + 1;
}

// A run of digits after optional leading blanks; nothing else.
bool ParseNumber(const std::string& s, int& out)
{
    // " 8" gives 8, while "8 ", "_8", an empty string and blanks alone fail. out is written only
    // on success. The callers pass two characters, so the sum cannot overflow.
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    if (i == s.size())
        return false;
    int v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9')
            return false;
        v = v * 10 + (s[i] - '0');
    }
    out = v;
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------

TTimerSpeedButton::TTimerSpeedButton(TComponent* owner) : TSpeedButton(owner)
{
}

void TTimerSpeedButton::SetShowFocusRect(bool v)
{
    if (v == m_showFocusRect)
        return;
    m_showFocusRect = v;
    Invalidate();
}

void TTimerSpeedButton::MouseDown(int button, unsigned shift, int x, int y)
{
    // OnPress comes before the first click, so the spin button has already moved the focus when
    // the click changes the value.
    if (button == 0 && Enabled() && OnPress)
        OnPress(this);
    TSpeedButton::MouseDown(button, shift, x, y);
    if (button != 0 || !Enabled() || !AutoRepeat)
        return;
    if (!m_timer) {
        m_timer = new TTimer(this);
        m_timer->OnTimer = [this](TObject*) { Tick(); };
    }
    // Switching the timer off and on starts a full 400 ms wait for each press, even if the last
    // one left the interval at 100. The timer is made at the first press and then kept.
    m_timer->SetEnabled(false);
    m_timer->SetInterval(400);
    m_timer->SetEnabled(true);
    Click(); // the first click comes at once
}

void TTimerSpeedButton::Tick()
{
    // After the first wait the repeats come every 100 ms.
    m_timer->SetInterval(100);
    // A tick without a pressed button or mouse capture skips its click but leaves the timer
    // running, so the repeats can resume while the mouse is still held.
    if (!Pressed() || !MouseCaptured())
        return;
    try {
        Click();
    } catch (...) {
        // Without this a failing click would raise its error again every 100 ms.
        m_timer->SetEnabled(false);
        throw;
    }
}

void TTimerSpeedButton::MouseUp(int button, unsigned shift, int x, int y)
{
    if (m_timer)
        m_timer->SetEnabled(false);
    // The point (-1, -1) lies outside the button, so the inherited method sees a release that does
    // not count as a click.
    if (AutoRepeat && button == 0) {
        // The clicks came while it was held; releasing adds none.
        TSpeedButton::MouseUp(button, shift, -1, -1);
        return;
    }
    TSpeedButton::MouseUp(button, shift, x, y);
}

void TTimerSpeedButton::Paint(plat::Canvas& c)
{
    plat::PixRect inner = DrawFace(c);
    const int shift = Pressed() || Down() ? 1 : 0;
    if (Glyph && Glyph->Width() > 0) {
        // The cast is there only to obtain a view; the drawing reads the glyph and does not change
        // it.
        plat::PixelBuffer& g = const_cast<plat::PixelBuffer&>(*Glyph);
        const int x = (Width() - g.Width()) / 2 + shift, y = (Height() - g.Height()) / 2 + shift;
        c.DrawKeyedAuto(x, y, g.View());
    } else {
        inner = plat::Offset(inner, shift, shift);
        c.Font.color = Enabled() ? plat::clBtnText : plat::clGrayText;
        c.DrawText(Caption(), inner, plat::DT_CENTER | plat::DT_VCENTER | plat::DT_SINGLELINE);
    }
    if (m_showFocusRect) {
        // A dotted frame 3 pixels inside the bounds.
        const plat::PixRect r = plat::Offset({3, 3, Width() - 3, Height() - 3}, shift, shift);
        // Every second pixel counted from the corner is set, so the dots fall on 3, 5, 7 and so
        // on, moved by one while pressed.
        for (int x = r.left; x < r.right; ++x)
            if ((x - r.left) % 2 == 0) {
                c.SetPixel(x, r.top, plat::clBlack);
                c.SetPixel(x, r.bottom - 1, plat::clBlack);
            }
        for (int y = r.top; y < r.bottom; ++y)
            if ((y - r.top) % 2 == 0) {
                c.SetPixel(r.left, y, plat::clBlack);
                c.SetPixel(r.right - 1, y, plat::clBlack);
            }
    }
}

// ---------------------------------------------------------------------------------------

plat::PixelBuffer TSpinButton::DefaultGlyph(bool up)
{
    // The flat scroll-bar arrow of a 16 x 16 cell placed at (-3, -6): a triangle of four
    // rows, 1, 3, 5 and 7 pixels wide, on a clear ground (the bottom-left pixel's colour).
    plat::PixelBuffer g(kGlyphWidth, kGlyphHeight, 4);
    plat::Canvas c(g.View());
    c.BrushColor = plat::clWhite;
    c.FillRect({0, 0, kGlyphWidth, kGlyphHeight});
    c.SetPixel(0, kGlyphHeight - 1, plat::clWhite);
    // Row 0 is the tip. Pointing up it lies at y = 1 with the base at y = 4; pointing down the tip
    // is at y = 3 and the base at y = 0. The widest row covers x = 1 to 7 and leaves column 0
    // clear.
    for (int row = 0; row < 4; ++row) {
        const int y = up ? 1 + row : 3 - row;
        c.BrushColor = plat::clBtnText;
        c.FillRect({4 - row, y, 5 + row, y + 1});
    }
    // The clear colour must stay at the bottom-left corner.
    c.SetPixel(0, kGlyphHeight - 1, plat::clWhite);
    return g;
}

// m_focused starts at the upper button and afterwards only changes to the other one or back, so it
// is used without a null check.
TSpinButton::TSpinButton(TComponent* owner)
    : TCustomControl(owner), m_up(new TTimerSpeedButton(this)), m_down(new TTimerSpeedButton(this)), m_focused(m_up),
      m_upArrow(DefaultGlyph(true)), m_downArrow(DefaultGlyph(false))
{
    SetTabStop(false);
    for (TTimerSpeedButton* b : {m_up, m_down}) {
        b->SetParent(this);
        b->AutoRepeat = true;
        b->OnPress = [this](TTimerSpeedButton* pressed) { Pressed(pressed); };
    }
    m_up->SetName("UpButton");
    m_down->SetName("DownButton");
    // The buttons hold plain pointers to these members, which therefore have to exist as long as
    // the buttons may paint.
    m_up->Glyph = &m_upArrow;
    m_down->Glyph = &m_downArrow;
    m_up->OnClick = [this](TObject*) {
        if (OnUpClick)
            OnUpClick(this);
    };
    m_down->OnClick = [this](TObject*) {
        if (OnDownClick)
            OnDownClick(this);
    };
    SetBounds(0, 0, 20, 25);
}

void TSpinButton::SetUpGlyph(const plat::PixelBuffer* glyph)
{
    // Only the pointer is kept, so the caller's image must outlive its use here. Null brings back
    // the built-in arrow.
    m_up->Glyph = glyph ? glyph : &m_upArrow;
    m_up->Invalidate();
}

void TSpinButton::SetDownGlyph(const plat::PixelBuffer* glyph)
{
    m_down->Glyph = glyph ? glyph : &m_downArrow;
    m_down->Invalidate();
}

void TSpinButton::Adjust()
{
    const int w = std::max(Width(), kButtonWidth);
    const int h = Height();
    // The lower button gets what the upper one leaves, so together they fill the height: 25 splits
    // into 12 and 13.
    const int upHeight = HalfToEven(h);
    m_up->SetBounds(0, 0, w, upHeight);
    m_down->SetBounds(0, upHeight, w, h - upHeight);
    // Done last, since setting the width may bring another resize; that one finds the width
    // already right and stops here.
    if (w != Width())
        SetWidth(w);
}

void TSpinButton::Resized()
{
    Adjust();
}

void TSpinButton::SetFocusButton(TTimerSpeedButton* b)
{
    if (b == m_focused)
        return;
    // The dotted frame moves along only if this control has the focus; otherwise DoEnter draws it
    // later on the button remembered here.
    const bool focused = Focused();
    m_focused->SetShowFocusRect(false);
    m_focused = b;
    if (focused)
        m_focused->SetShowFocusRect(true);
}

void TSpinButton::Pressed(TTimerSpeedButton* b)
{
    if (TabStop() && CanFocus())
        SetFocusButton(b);
    // The linked control goes first, so in the time edit a press on an arrow puts the focus in the
    // text. The spin button takes it itself only as a tab stop, which the constructor switches
    // off.
    if (FocusControl && FocusControl->TabStop() && FocusControl->CanFocus() && !FocusControl->Focused())
        FocusControl->SetFocus();
    else if (TabStop() && CanFocus() && !Focused())
        SetFocus();
}

bool TSpinButton::WantsKey(int key, unsigned shift) const
{
    (void)shift;
    return key == VK_UP || key == VK_DOWN || key == VK_SPACE;
}

void TSpinButton::KeyDown(int& key, unsigned shift)
{
    // The key goes by reference, so the switch sees whatever the inherited call left in it; a key
    // set to 0 there does nothing more.
    TCustomControl::KeyDown(key, shift);
    switch (key) {
    case VK_SPACE:
        m_focused->Click();
        break;
    case VK_UP:
        SetFocusButton(m_up);
        m_up->Click();
        break;
    case VK_DOWN:
        SetFocusButton(m_down);
        m_down->Click();
        break;
    default:
        break;
    }
}

void TSpinButton::DoEnter()
{
    m_focused->SetShowFocusRect(true);
    TCustomControl::DoEnter();
}

void TSpinButton::DoExit()
{
    m_focused->SetShowFocusRect(false);
    TCustomControl::DoExit();
}

// ---------------------------------------------------------------------------------------

TTimeSpinEdit::TTimeSpinEdit(TComponent* owner)
    : TMaskEdit(owner), m_button(new TSpinButton(this)), m_separator(FormatSettings().TimeSeparator)
{
    m_button->SetName("SpinButton");
    m_button->SetParent(this);
    m_button->SetBounds(0, 0, kButtonWidth, 17);
    // A press on an arrow thus brings the focus to the edit, and leaving the edit is what has the
    // typed text checked.
    m_button->FocusControl = this;
    m_button->OnUpClick = [this](TObject*) { UpClick(); };
    m_button->OnDownClick = [this](TObject*) { DownClick(); };
    SetAlignment(taRightJustify);
    // The format goes before the text, because it sets the mask the text has to fit. SetText does
    // not touch m_time; the 08:00 arrives there with the first ParseTime.
    SetTimeFormat(tfTwentyFourHour);
    SetText("08:00");
    Resized();
}

void TTimeSpinEdit::SetTimeFormat(TTimeFormat f)
{
    // The mask rules typing and m_format rules output, and both must keep the same columns: hours
    // at 0, minutes at 3, am or pm at 6. The "1" in the mask keeps the literal characters in the
    // text, and ParseTime counts on that. Text already shown is not rewritten here.
    m_timeFormat = f;
    const std::string sep(1, m_separator);
    if (f == tfTwelveHour) {
        SetEditMask("!90:00 <LL;1;_");
        m_format = "hh" + sep + "nn am/pm";
    } else {
        SetEditMask("!90:00;1;_");
        m_format = "hh" + sep + "nn";
    }
}

void TTimeSpinEdit::SetTime(TDateTime t)
{
    // The value is kept whole, though the text shows only hours and minutes. The next successful
    // ParseTime replaces it with what the text says, without date or seconds.
    m_time = t;
    SetText(FormatDateTime(m_format, m_time));
}

void TTimeSpinEdit::ParseTime()
{
    const std::string text = Text();
    int hours = 0, minutes = 0;
    // The fields are taken by position and the character between them is not checked. A text such
    // as "8:05" is too short and fails, while " 8:05" passes.
    bool good = text.size() >= 5 && ParseNumber(text.substr(0, 2), hours) && ParseNumber(text.substr(3, 2), minutes);
    // Twelve is the special case: "12:30 am" becomes 0:30 and "12:00 pm" stays 12, while "01:15
    // pm" becomes 13:15.
    if (good && m_timeFormat == tfTwelveHour) {
        const std::string half = text.size() >= 8 ? AnsiUpperCase(text.substr(6, 2)) : "";
        if (half == "PM" && hours != 12)
            hours += 12;
        else if (half == "AM" && hours == 12)
            hours = 0;
    }
    good = good && hours >= 0 && hours <= 23 && minutes >= 0 && minutes <= 59;
    if (good) {
        m_time = EncodeTime(hours, minutes, 0, 0);
        return;
    }
    // A text of blanks and the separator (the empty mask, in either format) is no time.
    const bool blank = text.find_first_not_of(std::string(" ") + m_separator) == std::string::npos;
    // An empty field is accepted without a message and stands for 0, midnight.
    if (blank) {
        m_time = 0;
        return;
    }
    // m_time keeps its last good value. When the call came from Step, the step goes on from that
    // value and its text replaces the wrong one.
    QuorMessageBox("U heeft geen juiste tijd ingevoerd.", qmtWarning, qmbOK, qmdOK);
    SetFocus();
}

void TTimeSpinEdit::Step(int minutes)
{
    ParseTime();
    // Read-only or with an increment of 0 the time stays as it is, but the text is still written
    // again in its standard form.
    if (ReadOnly()) {
        Beep();
    } else if (MinuteIncrement != 0) {
        int h = 0, m = 0, s = 0, ms = 0;
        DecodeTime(m_time, h, m, s, ms);
        // The minute of the day, modulo a day (also for a negative increment).
        int total = ((h * 60 + m + minutes) % 1440 + 1440) % 1440;
        // Steps wrap round midnight: 23:50 plus 15 is 1445, which gives 5 and so 00:05; 00:10
        // minus 15 is -5, which gives 1435 and so 23:55. Seconds are dropped.
        m_time = EncodeTime(total / 60, total % 60, 0, 0);
    }
    SetText(FormatDateTime(m_format, m_time));
}

void TTimeSpinEdit::UpClick()
{
    Step(MinuteIncrement);
}

void TTimeSpinEdit::DownClick()
{
    Step(-MinuteIncrement);
}

int TTimeSpinEdit::MinHeight() const
{
    plat::PixelBuffer scratch(1, 1, 4);
    plat::Canvas c(scratch.View());
    c.Font = Font();
    // The text is measured in the control's font and in the default font of the same height, and a
    // quarter of the smaller result is added as room. Heights of 16 and 13 give 16 + 3 + 4 + 2 =
    // 25.
    const int own = c.TextHeight("0");
    c.Font = plat::FontSpec{};
    c.Font.height = Font().height;
    const int system = c.TextHeight("0");
    constexpr int kBorderHeight = 1;
    return own + std::min(system, own) / 4 + 4 * kBorderHeight + 2;
}

void TTimeSpinEdit::Resized()
{
    const int min = MinHeight();
    // The new height is not always reported back (a widget not shown yet gets no resize
    // of its own): the button is placed for it here in any case.
    if (Height() < min)
        SetHeight(min);
    // The 4 pixels taken off width and height leave room for the edit's frame: at 100 by 25 the
    // button stands at x = 81 and is 21 high.
    m_button->SetBounds(Width() - kButtonWidth - 4, 0, kButtonWidth, Height() - 4);
    // The text keeps to the left of the button.
    SetRightMargin(kButtonWidth + 2);
}

void TTimeSpinEdit::EnabledChanged()
{
    m_button->SetEnabled(Enabled());
}

bool TTimeSpinEdit::WantsKey(int key, unsigned shift) const
{
    (void)shift;
    return key == VK_UP || key == VK_DOWN;
}

void TTimeSpinEdit::KeyDown(int& key, unsigned shift)
{
    TMaskEdit::KeyDown(key, shift);
    if (key == VK_UP) {
        UpClick();
        // Clearing the key marks it as used, so code that looks at it after this method does not
        // act on it again.
        key = 0;
    } else if (key == VK_DOWN) {
        DownClick();
        key = 0;
    }
}

void TTimeSpinEdit::DoExit()
{
    // Parsing comes before the inherited call, so whatever that call triggers already finds the
    // new time. A wrong text calls the focus back from within ParseTime.
    ParseTime();
    TMaskEdit::DoExit();
}

} // namespace dsk
