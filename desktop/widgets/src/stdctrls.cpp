// The base controls over Qt's widgets and the owner-drawn ones on the layer's canvas: label,
// panel, bevel, shape, image, edits and the memo. The combo box, the buttons, the page
// control and the file dialogs have files of their own.
#include <QAbstractItemView>
#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

#include "desktop/cp1252.hpp"
#include "desktop/stdctrls.hpp"
#include "desktop/utils.hpp"
#include "plat/msgbox.hpp"
#include "qtbridge.hpp"

namespace dsk {

namespace {

// Draws a raised or lowered edge: light on the top and left, dark on the bottom and right.
void Edge(plat::Canvas& c, plat::PixRect r, plat::TColor topLeft, plat::TColor bottomRight)
{
    // Rectangles leave out their right and bottom edge here, so the light strips stop one pixel
    // short and the top right and bottom left corners go to the dark colour. In a 10 by 10 square
    // the light top covers x 0 to 8, and column 9 is dark from row 0 down.
    c.BrushColor = topLeft;
    c.FillRect({r.left, r.top, r.right - 1, r.top + 1});
    c.FillRect({r.left, r.top, r.left + 1, r.bottom - 1});
    c.BrushColor = bottomRight;
    c.FillRect({r.left, r.bottom - 1, r.right, r.bottom});
    c.FillRect({r.right - 1, r.top, r.right, r.bottom});
}

unsigned AlignFlags(TAlignment a)
{
    if (a == taCenter)
        return plat::DT_CENTER;
    return a == taRightJustify ? unsigned(plat::DT_RIGHT) : unsigned(plat::DT_LEFT);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Label

TLabel::TLabel(TComponent* owner) : TGraphicControl(owner)
{
    SetBounds(0, 0, 65, 13);
}

// The base stores the text first, because AdjustSize measures m_caption.
void TLabel::SetCaption(const std::string& text)
{
    TControl::SetCaption(text);
    AdjustSize();
}

void TLabel::SetAutoSize(bool v)
{
    m_autoSize = v;
    AdjustSize();
}

void TLabel::SetWordWrap(bool v)
{
    m_wordWrap = v;
    AdjustSize();
    Invalidate();
}

void TLabel::SetTransparent(bool v)
{
    m_transparent = v;
    Invalidate();
}

// Finds the letter after the first single ampersand, in upper case, or 0 if there is none. A
// doubled ampersand stands for the character itself and is skipped as a pair: "Save && E&xit"
// gives 'X'. An ampersand at the very end has no letter after it and is ignored.
char TLabel::Accelerator() const
{
    const std::string& s = m_caption;
    for (std::size_t i = 0; i + 1 < s.size(); ++i)
        if (s[i] == '&') {
            if (s[i + 1] != '&')
                return AnsiUpperChar(s[i + 1]);
            ++i;
        }
    return 0;
}

// Measures the caption with DT_CALCRECT, which works out the rectangle and draws nothing, so a
// canvas of one pixel is enough. The label's own font must be set on it first, or the size would
// be that of another font.
void TLabel::AdjustSize()
{
    if (!m_autoSize)
        return;
    plat::PixelBuffer scratch(1, 1, 4);
    plat::Canvas c(scratch.View());
    c.Font = Font();
    plat::PixRect r{0, 0, m_wordWrap ? Width() : 0, 0};
    // An empty caption is measured as one space, so the label keeps the height of a line instead
    // of shrinking to nothing.
    c.DrawText(m_caption.empty() ? " " : m_caption, r,
               plat::DT_CALCRECT | (m_wordWrap ? plat::DT_WORDBREAK : plat::DT_SINGLELINE));
    // With word wrap the width is given and the height alone follows the text; otherwise both
    // follow it.
    SetBounds(Left(), Top(), m_wordWrap ? Width() : r.Width(), r.Height());
}

void TLabel::Paint(plat::Canvas& c)
{
    const plat::PixRect all{0, 0, Width(), Height()};
    if (!m_transparent) {
        c.BrushColor = Color();
        c.FillRect(all);
    }
    c.Font.color = Enabled() ? Font().color : plat::clGrayText;
    plat::PixRect r = all;
    c.DrawText(m_caption, r, AlignFlags(Alignment) | (m_wordWrap ? unsigned(plat::DT_WORDBREAK) : 0u));
}

// ---------------------------------------------------------------------------------------
// Panel, bevel, shape, image

TPanel::TPanel(TComponent* owner) : TCustomControl(owner)
{
    SetTabStop(false);
    SetBounds(0, 0, 185, 41);
}

void TPanel::Paint(plat::Canvas& c)
{
    plat::PixRect r{0, 0, Width(), Height()};
    auto bevel = [&](TBevelCut cut) {
        if (cut == bvNone)
            return;
        // Each pass draws an edge one pixel wide and shrinks r by a pixel on every side, so the
        // inner bevel starts where the outer one ended and the caption gets what is left. With
        // both cuts drawn and BevelWidth 2, a panel of 185 by 41 leaves 177 by 33.
        for (int i = 0; i < BevelWidth; ++i) {
            Edge(c, r, cut == bvRaised ? plat::clBtnHighlight : plat::clBtnShadow,
                 cut == bvRaised ? plat::clBtnShadow : plat::clBtnHighlight);
            r = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
        }
    };
    bevel(BevelOuter);
    bevel(BevelInner);
    c.Font.color = plat::clBtnText;
    c.DrawText(Caption(), r, AlignFlags(Alignment) | plat::DT_VCENTER | plat::DT_SINGLELINE);
}

TBevel::TBevel(TComponent* owner) : TGraphicControl(owner)
{
    SetBounds(0, 0, 50, 50);
}

void TBevel::Paint(plat::Canvas& c)
{
    // a is the colour drawn first, at the top or left, and b the one after it; lowering the bevel
    // just swaps light and shadow.
    const plat::TColor a = Style == bsLoweredBevel ? plat::clBtnShadow : plat::clBtnHighlight;
    const plat::TColor b = Style == bsLoweredBevel ? plat::clBtnHighlight : plat::clBtnShadow;
    const int w = Width(), h = Height();
    switch (Shape) {
    case bsBox:
        Edge(c, {0, 0, w, h}, a, b);
        break;
    case bsFrame:
        // Two frames shifted by one pixel make a groove or a ridge. The second is drawn over the
        // first where they cross, so the order matters.
        c.BrushColor = a;
        c.FrameRect({0, 0, w - 1, h - 1});
        c.BrushColor = b;
        c.FrameRect({1, 1, w, h});
        break;
    case bsTopLine:
    case bsBottomLine: {
        // The line is two pixels thick, so at the bottom it starts at h - 2 and its second row is
        // the last one of the control.
        const int y = Shape == bsTopLine ? 0 : h - 2;
        c.BrushColor = a;
        c.FillRect({0, y, w, y + 1});
        c.BrushColor = b;
        c.FillRect({0, y + 1, w, y + 2});
        break;
    }
    case bsLeftLine:
    case bsRightLine: {
        const int x = Shape == bsLeftLine ? 0 : w - 2;
        c.BrushColor = a;
        c.FillRect({x, 0, x + 1, h});
        c.BrushColor = b;
        c.FillRect({x + 1, 0, x + 2, h});
        break;
    }
    }
}

TShape::TShape(TComponent* owner) : TGraphicControl(owner)
{
    SetBounds(0, 0, 65, 65);
}

void TShape::Paint(plat::Canvas& c)
{
    int w = Width(), h = Height();
    // A square takes the shorter side and stays at the top left.
    if (Shape == stSquare)
        w = h = std::min(w, h);
    if (Shape != stEllipse) {
        c.BrushColor = BrushColor;
        c.PenColor = PenColor;
        c.Rectangle({0, 0, w, h});
        return;
    }
    // Rows of the ellipse, then its outline as the first and last pixel of each row.
    const double rx = w / 2.0, ry = h / 2.0;
    for (int y = 0; y < h; ++y) {
        // The row is measured at its middle, hence the 0.5. At 65 by 65, row 32 has dy 0 and spans
        // x 0 to 64, while row 0 has dy of about -0.985, a half width of about 5.7, and spans x 27
        // to 37. The max keeps rounding from handing sqrt a negative number.
        const double dy = (y + 0.5 - ry) / ry;
        const double half = rx * std::sqrt(std::max(0.0, 1 - dy * dy));
        const int x0 = static_cast<int>(std::lround(rx - half)), x1 = static_cast<int>(std::lround(rx + half));
        // A row that rounds to no width has no pixels, and its outline would fall outside the
        // shape.
        if (x1 <= x0)
            continue;
        c.BrushColor = BrushColor;
        c.FillRect({x0, y, x1, y + 1});
        c.SetPixel(x0, y, PenColor);
        c.SetPixel(x1 - 1, y, PenColor);
    }
}

TImage::TImage(TComponent* owner) : TGraphicControl(owner)
{
    SetBounds(0, 0, 105, 105);
}

void TImage::Paint(plat::Canvas& c)
{
    if (Picture.Width() == 0)
        return;
    plat::PixelView v = Picture.View();
    // Transparent wins over Stretch: such a picture is drawn at its own size whatever the
    // control's size.
    if (Transparent)
        c.DrawKeyedAuto(0, 0, v);
    else if (Stretch)
        c.CopyRect({0, 0, Width(), Height()}, v, {0, 0, v.width, v.height});
    else
        c.CopyRect({0, 0, v.width, v.height}, v, {0, 0, v.width, v.height});
}

// ---------------------------------------------------------------------------------------
// Edits

TEdit::TEdit(TComponent* owner) : TWinControl(owner, new QLineEdit)
{
    Init();
}

// For derived edits that bring their own widget. It must be a QLineEdit or a class derived from
// it, since Init and the other methods use it as one.
TEdit::TEdit(TComponent* owner, QWidget* widget) : TWinControl(owner, widget)
{
    Init();
}

void TEdit::Init()
{
    SetTabStop(true);
    SetBounds(0, 0, 121, 21);
    SetColor(plat::clWindow);
    // Qt sends textChanged for text set by the program as well as for typing, so SetCaption with a
    // new text leads to Change too. The lambda holds this; ~TControl cuts the connection before
    // the widget goes.
    QObject::connect(Q<QLineEdit>(this), &QLineEdit::textChanged,
                     [this](const QString&) { Application().Guard([&] { Change(); }); });
}

void TEdit::DoEnter()
{
    // A click puts the caret where the user pointed, so the text is selected only when the focus
    // came another way. The base call comes last, so an OnEnter handler finds the selection made
    // and may change it.
    TCustomForm* f = Form();
    if (AutoSelect && !(f && f->FocusByMouse()))
        SelectAll();
    TWinControl::DoEnter();
}

// The text lives in the Qt widget; m_caption of the base is not used for edits.
std::string TEdit::Caption() const
{
    return FromQ(Q<QLineEdit>(this)->text());
}

void TEdit::SetCaption(const std::string& text)
{
    Q<QLineEdit>(this)->setText(ToQ(text));
}

bool TEdit::ReadOnly() const
{
    return Q<QLineEdit>(this)->isReadOnly();
}

void TEdit::SetReadOnly(bool v)
{
    Q<QLineEdit>(this)->setReadOnly(v);
}

void TEdit::KeyPress(char& key)
{
    // The selected part is left out of the count because the typed character replaces it. With a
    // limit of 5, "hello" with two letters selected counts as 3 and the key passes; with nothing
    // selected it is 5 and the key is refused. A refused key becomes 0 and does not reach
    // OnKeyPress.
    if (key != 0 && m_maxLength > 0 && !ReadOnly() && static_cast<int>(Caption().size()) - SelLength() >= m_maxLength) {
        key = 0;
        Beep();
        return;
    }
    TWinControl::KeyPress(key);
}

int TEdit::SelStart() const
{
    auto* e = Q<QLineEdit>(this);
    // Without a selection this is the caret's place, as Qt has no selection start to give then.
    return e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
}

int TEdit::SelLength() const
{
    return static_cast<int>(Q<QLineEdit>(this)->selectedText().size());
}

void TEdit::SetSel(int start, int length)
{
    Q<QLineEdit>(this)->setSelection(start, length);
}

void TEdit::SelectAll()
{
    Q<QLineEdit>(this)->selectAll();
}

void TEdit::SetAlignment(TAlignment a)
{
    const Qt::Alignment h = a == taCenter ? Qt::AlignHCenter : a == taRightJustify ? Qt::AlignRight : Qt::AlignLeft;
    Q<QLineEdit>(this)->setAlignment(h | Qt::AlignVCenter);
}

void TEdit::SetRightMargin(int pixels)
{
    Q<QLineEdit>(this)->setTextMargins(0, 0, pixels, 0);
}

void TEdit::SetPasswordChar(char c)
{
    m_passwordChar = c;
    // Any character but 0 turns the hiding on; the sign shown for each letter is Qt's, not the one
    // stored here.
    Q<QLineEdit>(this)->setEchoMode(c ? QLineEdit::Password : QLineEdit::Normal);
}

TMaskEdit::TMaskEdit(TComponent* owner) : TEdit(owner)
{
}

// Turns a mask of the form body;field;blank into Qt's form body;blank. The middle field is not
// used. "!99/99/00;1;_" becomes "00/00/99;_": the exclamation mark is dropped, the digits swap and
// the slashes stay.
std::string TMaskEdit::ToQtMask(const std::string& mask)
{
    const std::size_t semi = mask.find(';');
    const std::string body = mask.substr(0, semi);
    char blank = '_';
    if (semi != std::string::npos) {
        const std::size_t second = mask.find(';', semi + 1);
        // A mask without a third field, or with an empty one, keeps the underscore as its blank.
        if (second != std::string::npos && second + 1 < mask.size())
            blank = mask[second + 1];
    }
    // Characters with a meaning in Qt's masks. One that is plain text in our mask gets a
    // backslash, or Qt would read it as a place to fill: a plain D comes out as \D.
    static const std::string qtSpecial = "AaNnXx90DdHhBb#><!{}[]\\";
    std::string out;
    for (std::size_t i = 0; i < body.size(); ++i) {
        const char ch = body[i];
        switch (ch) {
        case '!':
            break; // blanks at the start are kept anyway
        case '0':
            // The two notations have 0 and 9 the other way round: here 0 is a digit that must be
            // there and 9 one that may be missing, in Qt the reverse. The letters below keep the
            // same split, capitals for required and small ones for optional.
            out += '9';
            break;
        case '9':
            out += '0';
            break;
        case 'L':
            out += 'A';
            break;
        case 'l':
            out += 'a';
            break;
        case 'A':
            out += 'N';
            break;
        case 'a':
            out += 'n';
            break;
        case 'C':
            out += 'X';
            break;
        case 'c':
            out += 'x';
            break;
        case '#':
            out += '#';
            break;
        case '<':
            // The pair "<>" ends the change of case, which Qt writes as an exclamation mark. It
            // must be tested before the single sign, and both characters are used up.
            if (i + 1 < body.size() && body[i + 1] == '>') {
                out += '!';
                ++i;
            } else
                out += '<';
            break;
        case '>':
            out += '>';
            break;
        case '\\':
            // The next character is plain text, and is escaped again only if Qt would give it a
            // meaning. A backslash at the end has nothing to escape and is dropped.
            if (i + 1 < body.size()) {
                ++i;
                if (qtSpecial.find(body[i]) != std::string::npos)
                    out += '\\';
                out += body[i];
            }
            break;
        default:
            if (qtSpecial.find(ch) != std::string::npos)
                out += '\\';
            out += ch;
            break;
        }
    }
    // The blank must stay the last character: Caption and SetCaption read it back from there.
    return out + ";" + blank;
}

void TMaskEdit::SetEditMask(const std::string& mask)
{
    m_mask = mask;
    // The mask is kept in its own notation in m_mask, whose emptiness decides the path in the
    // other methods; an empty string takes the mask off in Qt.
    Q<QLineEdit>(this)->setInputMask(mask.empty() ? QString() : QString::fromStdString(ToQtMask(mask)));
}

std::string TMaskEdit::Caption() const
{
    if (m_mask.empty())
        return TEdit::Caption();
    const std::string qt = ToQtMask(m_mask);
    const char blank = qt.back();
    // displayText keeps the unfilled places, which text() would leave out, so every character
    // stays at its position. With the mask "99/99/99;1;_" and 12 typed, "12/__/__" comes back with
    // spaces for the underscores.
    std::string text = FromQ(Q<QLineEdit>(this)->displayText());
    std::replace(text.begin(), text.end(), blank, ' ');
    return text;
}

void TMaskEdit::SetCaption(const std::string& text)
{
    if (m_mask.empty()) {
        TEdit::SetCaption(text);
        return;
    }
    // Blanks are spaces in the text and the mask's blank character in Qt's.
    const char blank = ToQtMask(m_mask).back();
    std::string t = text;
    std::replace(t.begin(), t.end(), ' ', blank);
    TEdit::SetCaption(t);
}

void TMaskEdit::KeyPress(char& key)
{
    // With a mask the mask itself bounds the length, so the limit check of TEdit is passed over;
    // OnKeyPress still gets the key.
    if (m_mask.empty())
        TEdit::KeyPress(key);
    else
        TWinControl::KeyPress(key);
}

// ---------------------------------------------------------------------------------------
// Memo

TMemo::TMemo(TComponent* owner) : TWinControl(owner, new QPlainTextEdit)
{
    SetTabStop(true);
    SetBounds(0, 0, 185, 89);
    SetColor(plat::clWindow);
    auto* e = Q<QPlainTextEdit>(this);
    e->setTabChangesFocus(true);
    ApplyScrollBars();
    QObject::connect(e, &QPlainTextEdit::textChanged, [this] { Application().Guard([&] { Change(); }); });
}

// Gives the text with "\r\n" line ends, while Qt's has "\n" alone. SetCaption goes the other way
// by dropping every "\r", so a lone one vanishes without breaking the line.
std::string TMemo::Caption() const
{
    std::string t = FromQ(Q<QPlainTextEdit>(this)->toPlainText());
    std::string out;
    for (char ch : t) {
        if (ch == '\n')
            out += '\r';
        out += ch;
    }
    return out;
}

void TMemo::SetCaption(const std::string& text)
{
    std::string t;
    for (char ch : text)
        if (ch != '\r')
            t += ch;
    Q<QPlainTextEdit>(this)->setPlainText(ToQ(t));
}

// Splits at the line breaks. An empty text has no lines, "a\n" has one, "\n" has one empty line
// and "a\n\nb" has three.
std::vector<std::string> TMemo::Lines() const
{
    std::vector<std::string> lines;
    const std::string t = FromQ(Q<QPlainTextEdit>(this)->toPlainText());
    if (t.empty())
        return lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t nl = t.find('\n', start);
        if (nl == std::string::npos) {
            lines.push_back(t.substr(start));
            break;
        }
        lines.push_back(t.substr(start, nl - start));
        start = nl + 1;
        if (start == t.size())
            break; // a closing line break starts no line
    }
    return lines;
}

void TMemo::SetLines(const std::vector<std::string>& lines)
{
    std::string t;
    // Breaks go between the lines, with none after the last. A last line that is empty therefore
    // ends up as a closing break: {"a", ""} becomes "a\n", which Lines reads as one line.
    for (std::size_t i = 0; i < lines.size(); ++i)
        t += (i ? "\n" : "") + lines[i];
    Q<QPlainTextEdit>(this)->setPlainText(ToQ(t));
}

int TMemo::LineCount() const
{
    return static_cast<int>(Lines().size());
}

// Counts rows as displayed, so a wrapped line counts once for each of its rows, where LineCount
// counts it once.
int TMemo::DisplayLineCount() const
{
    auto* e = Q<QPlainTextEdit>(this);
    QTextDocument* doc = e->document();
    int rows = 0;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        if (!b.next().isValid() && b.text().isEmpty())
            break;                                   // the empty row after a closing line break (or of an empty text)
        // This must come before lineCount, which reports the rows of the last layout.
        doc->documentLayout()->blockBoundingRect(b); // lays the block out
        rows += std::max(1, b.lineCount());
    }
    return rows;
}

void TMemo::Append(const std::string& line)
{
    // Qt starts a new paragraph for the text, except in an empty memo, where it becomes the first
    // line.
    Q<QPlainTextEdit>(this)->appendPlainText(ToQ(line));
}

bool TMemo::ReadOnly() const
{
    return Q<QPlainTextEdit>(this)->isReadOnly();
}

void TMemo::SetReadOnly(bool v)
{
    Q<QPlainTextEdit>(this)->setReadOnly(v);
}

void TMemo::SetWordWrap(bool v)
{
    m_wordWrap = v;
    ApplyScrollBars();
}

void TMemo::SetScrollBars(TScrollStyle s)
{
    m_scrollBars = s;
    ApplyScrollBars();
}

void TMemo::ShowVerticalScrollBar(bool show)
{
    m_verticalShown = show;
    ApplyScrollBars();
}

// Brings Qt's settings in line with the three fields. The setters store their value and call this,
// as each setting depends on more than one of them.
void TMemo::ApplyScrollBars()
{
    auto* e = Q<QPlainTextEdit>(this);
    // ShowVerticalScrollBar can hide a bar the style asks for, but cannot add one it lacks.
    const bool vertical = (m_scrollBars == ssVertical || m_scrollBars == ssBoth) && m_verticalShown;
    const bool horizontal = m_scrollBars == ssHorizontal || m_scrollBars == ssBoth;
    e->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    e->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    // A horizontal bar rules out wrapping. m_wordWrap keeps its value meanwhile, so wrapping
    // returns once the style drops the bar.
    e->setLineWrapMode(m_wordWrap && !horizontal ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

bool TMemo::VerticalScrollBarShown() const
{
    auto* e = Q<QPlainTextEdit>(this);
    // Asks whether the bar would show if the memo did, so the answer holds while the form is still
    // hidden.
    return e->verticalScrollBar()->isVisibleTo(e);
}

bool TMemo::HorizontalScrollBarShown() const
{
    auto* e = Q<QPlainTextEdit>(this);
    return e->horizontalScrollBar()->isVisibleTo(e);
}

int TMemo::TextHeight(const std::string& text) const
{
    (void)text; // every text of one line has the font's height
    return QFontMetrics(Widget()->font()).height();
}

int TMemo::InnerHeight() const
{
    return Q<QPlainTextEdit>(this)->viewport()->height();
}

// Tells whether the memo takes the key itself. Alt combinations are ruled out first, before the
// key is looked at.
bool TMemo::WantsKey(int key, unsigned shift) const
{
    if (shift & ssAlt)
        return false;
    // Ctrl+Enter counts as wanted even with WantReturns off, so a line break can still be typed.
    if (key == VK_RETURN)
        return WantReturns || (shift & ssCtrl);
    if (key == VK_TAB)
        return WantTabs;
    return key != VK_ESCAPE;
}

// ---------------------------------------------------------------------------------------

} // namespace dsk
