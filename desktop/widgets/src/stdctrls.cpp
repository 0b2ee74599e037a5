// The base controls over Qt's widgets, and the owner-drawn ones on the layer's canvas.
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

template <typename W>
W* Q(const TControl* c)
{
    return static_cast<W*>(c->Widget());
}

// Draws a raised or lowered edge: light on the top and left, dark on the bottom and right.
void Edge(plat::Canvas& c, plat::PixRect r, plat::TColor topLeft, plat::TColor bottomRight)
{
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

void TLabel::AdjustSize()
{
    if (!m_autoSize)
        return;
    plat::PixelBuffer scratch(1, 1, 4);
    plat::Canvas c(scratch.View());
    c.Font = Font();
    plat::PixRect r{0, 0, m_wordWrap ? Width() : 0, 0};
    c.DrawText(m_caption.empty() ? " " : m_caption, r,
               plat::DT_CALCRECT | (m_wordWrap ? plat::DT_WORDBREAK : plat::DT_SINGLELINE));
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
    const plat::TColor a = Style == bsLoweredBevel ? plat::clBtnShadow : plat::clBtnHighlight;
    const plat::TColor b = Style == bsLoweredBevel ? plat::clBtnHighlight : plat::clBtnShadow;
    const int w = Width(), h = Height();
    switch (Shape) {
    case bsBox:
        Edge(c, {0, 0, w, h}, a, b);
        break;
    case bsFrame:
        c.BrushColor = a;
        c.FrameRect({0, 0, w - 1, h - 1});
        c.BrushColor = b;
        c.FrameRect({1, 1, w, h});
        break;
    case bsTopLine:
    case bsBottomLine: {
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
        const double dy = (y + 0.5 - ry) / ry;
        const double half = rx * std::sqrt(std::max(0.0, 1 - dy * dy));
        const int x0 = static_cast<int>(std::lround(rx - half)), x1 = static_cast<int>(std::lround(rx + half));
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

TEdit::TEdit(TComponent* owner, QWidget* widget) : TWinControl(owner, widget)
{
    Init();
}

void TEdit::Init()
{
    SetTabStop(true);
    SetBounds(0, 0, 121, 21);
    SetColor(plat::clWindow);
    QObject::connect(Q<QLineEdit>(this), &QLineEdit::textChanged,
                     [this](const QString&) { Application().Guard([&] { Change(); }); });
}

void TEdit::DoEnter()
{
    TCustomForm* f = Form();
    if (AutoSelect && !(f && f->FocusByMouse()))
        SelectAll();
    TWinControl::DoEnter();
}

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
    Q<QLineEdit>(this)->setEchoMode(c ? QLineEdit::Password : QLineEdit::Normal);
}

TMaskEdit::TMaskEdit(TComponent* owner) : TEdit(owner)
{
}

std::string TMaskEdit::ToQtMask(const std::string& mask)
{
    const std::size_t semi = mask.find(';');
    const std::string body = mask.substr(0, semi);
    char blank = '_';
    if (semi != std::string::npos) {
        const std::size_t second = mask.find(';', semi + 1);
        if (second != std::string::npos && second + 1 < mask.size())
            blank = mask[second + 1];
    }
    static const std::string qtSpecial = "AaNnXx90DdHhBb#><!{}[]\\";
    std::string out;
    for (std::size_t i = 0; i < body.size(); ++i) {
        const char ch = body[i];
        switch (ch) {
        case '!':
            break; // blanks at the start are kept anyway
        case '0':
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
    return out + ";" + blank;
}

void TMaskEdit::SetEditMask(const std::string& mask)
{
    m_mask = mask;
    Q<QLineEdit>(this)->setInputMask(mask.empty() ? QString() : QString::fromStdString(ToQtMask(mask)));
}

std::string TMaskEdit::Caption() const
{
    if (m_mask.empty())
        return TEdit::Caption();
    const std::string qt = ToQtMask(m_mask);
    const char blank = qt.back();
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
    for (std::size_t i = 0; i < lines.size(); ++i)
        t += (i ? "\n" : "") + lines[i];
    Q<QPlainTextEdit>(this)->setPlainText(ToQ(t));
}

int TMemo::LineCount() const
{
    return static_cast<int>(Lines().size());
}

int TMemo::DisplayLineCount() const
{
    auto* e = Q<QPlainTextEdit>(this);
    QTextDocument* doc = e->document();
    int rows = 0;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        if (!b.next().isValid() && b.text().isEmpty())
            break;                                   // the empty row after a closing line break (or of an empty text)
        doc->documentLayout()->blockBoundingRect(b); // lays the block out
        rows += std::max(1, b.lineCount());
    }
    return rows;
}

void TMemo::Append(const std::string& line)
{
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

void TMemo::ApplyScrollBars()
{
    auto* e = Q<QPlainTextEdit>(this);
    const bool vertical = (m_scrollBars == ssVertical || m_scrollBars == ssBoth) && m_verticalShown;
    const bool horizontal = m_scrollBars == ssHorizontal || m_scrollBars == ssBoth;
    e->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    e->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    e->setLineWrapMode(m_wordWrap && !horizontal ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

bool TMemo::VerticalScrollBarShown() const
{
    auto* e = Q<QPlainTextEdit>(this);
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

bool TMemo::WantsKey(int key, unsigned shift) const
{
    if (shift & ssAlt)
        return false;
    if (key == VK_RETURN)
        return WantReturns || (shift & ssCtrl);
    if (key == VK_TAB)
        return WantTabs;
    return key != VK_ESCAPE;
}

// ---------------------------------------------------------------------------------------
// Combo box

TComboBox::TComboBox(TComponent* owner) : TWinControl(owner, new QComboBox)
{
    SetTabStop(true);
    SetBounds(0, 0, 145, 21);
    SetColor(plat::clWindow);
    auto* cb = Q<QComboBox>(this);
    cb->setInsertPolicy(QComboBox::NoInsert);
    SetStyle(csDropDown);
    QObject::connect(cb, &QComboBox::currentIndexChanged, [this](int) {
        if (m_style == csDropDownList)
            Application().Guard([&] { Change(); });
    });
    QObject::connect(cb, &QComboBox::editTextChanged, [this](const QString&) {
        if (m_style == csDropDown)
            Application().Guard([&] { Change(); });
    });
    // A person choosing an entry (from the list or with the arrow keys) clicks the box.
    QObject::connect(cb, &QComboBox::activated, [this](int) { Application().Guard([&] { Click(); }); });
}

void TComboBox::SetStyle(TComboStyle s)
{
    m_style = s;
    auto* cb = Q<QComboBox>(this);
    cb->setEditable(s == csDropDown);
    // A plain combo box completes nothing by itself.
    if (s == csDropDown)
        cb->setCompleter(nullptr);
}

int TComboBox::SelStart() const
{
    const QLineEdit* e = Q<QComboBox>(this)->lineEdit();
    if (!e)
        return 0;
    return e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
}

int TComboBox::SelLength() const
{
    const QLineEdit* e = Q<QComboBox>(this)->lineEdit();
    return e && e->hasSelectedText() ? static_cast<int>(e->selectedText().size()) : 0;
}

void TComboBox::SetSel(int start, int length)
{
    if (QLineEdit* e = Q<QComboBox>(this)->lineEdit())
        e->setSelection(start, length);
}

std::string TComboBox::Caption() const
{
    return FromQ(Q<QComboBox>(this)->currentText());
}

void TComboBox::SetCaption(const std::string& text)
{
    auto* cb = Q<QComboBox>(this);
    if (m_style == csDropDown)
        cb->setEditText(ToQ(text));
    else
        cb->setCurrentIndex(IndexOf(text));
}

int TComboBox::AddItem(const std::string& text, TObject* object)
{
    auto* cb = Q<QComboBox>(this);
    int at = cb->count();
    if (m_sorted) {
        at = 0;
        while (at < cb->count() && CompareStrings(Item(at), text, 0) <= 0)
            ++at;
    }
    const QString keep = cb->currentText();
    if (m_style == csDropDownList && cb->currentIndex() < 0) {
        // Qt selects the first entry of an empty list; a drop-down list stays without a
        // selection until one is chosen.
        const QSignalBlocker quiet(cb);
        cb->insertItem(at, ToQ(text), QVariant::fromValue(reinterpret_cast<qulonglong>(object)));
        cb->setCurrentIndex(-1);
        return at;
    }
    cb->insertItem(at, ToQ(text), QVariant::fromValue(reinterpret_cast<qulonglong>(object)));
    if (m_style == csDropDown && cb->currentText() != keep)
        cb->setEditText(keep);
    return at;
}

void TComboBox::Clear()
{
    Q<QComboBox>(this)->clear();
}

int TComboBox::ItemCount() const
{
    return Q<QComboBox>(this)->count();
}

std::string TComboBox::Item(int i) const
{
    return FromQ(Q<QComboBox>(this)->itemText(i));
}

TObject* TComboBox::ItemObject(int i) const
{
    return reinterpret_cast<TObject*>(Q<QComboBox>(this)->itemData(i).toULongLong());
}

int TComboBox::IndexOf(const std::string& text) const
{
    for (int i = 0; i < ItemCount(); ++i)
        if (AnsiUpperCase(Item(i)) == AnsiUpperCase(text))
            return i;
    return -1;
}

void TComboBox::SetSorted(bool v)
{
    m_sorted = v;
    if (!v)
        return;
    std::vector<std::pair<std::string, TObject*>> items;
    for (int i = 0; i < ItemCount(); ++i)
        items.emplace_back(Item(i), ItemObject(i));
    std::stable_sort(items.begin(), items.end(),
                     [](const auto& a, const auto& b) { return CompareStrings(a.first, b.first, 0) < 0; });
    const std::string text = Caption();
    Clear();
    for (const auto& [t, o] : items)
        Q<QComboBox>(this)->addItem(ToQ(t), QVariant::fromValue(reinterpret_cast<qulonglong>(o)));
    SetCaption(text);
}

int TComboBox::ItemIndex() const
{
    auto* cb = Q<QComboBox>(this);
    if (m_style == csDropDown && cb->currentIndex() >= 0 && cb->currentText() != cb->itemText(cb->currentIndex()))
        return -1;
    return cb->currentIndex();
}

void TComboBox::SetItemIndex(int i)
{
    Q<QComboBox>(this)->setCurrentIndex(i);
}

bool TComboBox::DroppedDown() const
{
    return Q<QComboBox>(this)->view()->isVisible();
}

bool TComboBox::WantsKey(int key, unsigned shift) const
{
    if (shift & ssAlt)
        return false;
    if (key == VK_RETURN || key == VK_ESCAPE)
        return DroppedDown();
    return key != VK_TAB;
}

QWidget* TComboBox::FocusWidget() const
{
    return Widget();
}

// ---------------------------------------------------------------------------------------
// Check box, radio button, push button

namespace {

// A click moves unchecked to checked (or to grayed when grayed is allowed), checked to
// unchecked and grayed to checked; a grayed state set by code does not make the box
// cycle through grayed.
class LayerCheckBox : public QCheckBox {
public:
    bool allowGrayed = false;

protected:
    void nextCheckState() override
    {
        switch (checkState()) {
        case Qt::Unchecked:
            setCheckState(allowGrayed ? Qt::PartiallyChecked : Qt::Checked);
            break;
        case Qt::Checked:
            setCheckState(Qt::Unchecked);
            break;
        default:
            setCheckState(Qt::Checked);
            break;
        }
    }
};

} // namespace

TCheckBox::TCheckBox(TComponent* owner) : TWinControl(owner, new LayerCheckBox)
{
    SetTabStop(true);
    SetBounds(0, 0, 97, 17);
    QObject::connect(Q<QCheckBox>(this), &QCheckBox::stateChanged,
                     [this](int) { Application().Guard([&] { Click(); }); });
}

bool TCheckBox::Checked() const
{
    return Q<QCheckBox>(this)->checkState() == Qt::Checked;
}

void TCheckBox::SetChecked(bool v)
{
    SetState(v ? cbChecked : cbUnchecked);
}

TCheckBoxState TCheckBox::State() const
{
    switch (Q<QCheckBox>(this)->checkState()) {
    case Qt::Checked:
        return cbChecked;
    case Qt::PartiallyChecked:
        return cbGrayed;
    default:
        return cbUnchecked;
    }
}

void TCheckBox::SetState(TCheckBoxState s)
{
    Q<QCheckBox>(this)->setCheckState(s == cbChecked  ? Qt::Checked
                                      : s == cbGrayed ? Qt::PartiallyChecked
                                                      : Qt::Unchecked);
}

bool TCheckBox::AllowGrayed() const
{
    return Q<LayerCheckBox>(this)->allowGrayed;
}

void TCheckBox::SetAllowGrayed(bool v)
{
    Q<LayerCheckBox>(this)->allowGrayed = v;
}

void TCheckBox::SetCaption(const std::string& text)
{
    m_caption = text;
    Q<QCheckBox>(this)->setText(ToQ(text));
}

TRadioButton::TRadioButton(TComponent* owner) : TWinControl(owner, new QRadioButton)
{
    SetTabStop(true);
    SetBounds(0, 0, 113, 17);
    QObject::connect(Q<QRadioButton>(this), &QRadioButton::toggled, [this](bool on) {
        if (on)
            Application().Guard([&] { Click(); });
    });
}

bool TRadioButton::Checked() const
{
    return Q<QRadioButton>(this)->isChecked();
}

void TRadioButton::SetChecked(bool v)
{
    Q<QRadioButton>(this)->setChecked(v);
}

void TRadioButton::SetCaption(const std::string& text)
{
    m_caption = text;
    Q<QRadioButton>(this)->setText(ToQ(text));
}

namespace {
// The push button's widget: an owner-drawn button paints its canvas instead of Qt's look.
class OwnerPushButton : public QPushButton {
protected:
    void paintEvent(QPaintEvent* e) override
    {
        TControl* c = TControl::FromWidget(this);
        if (c && TLayer::OwnerDrawn(c))
            PaintOwnerDrawn(this, c);
        else
            QPushButton::paintEvent(e);
    }
};
} // namespace

TButton::TButton(TComponent* owner) : TWinControl(owner, new OwnerPushButton)
{
    SetTabStop(true);
    SetBounds(0, 0, 75, 25);
    auto* b = Q<QPushButton>(this);
    b->setAutoDefault(false);
    QObject::connect(b, &QPushButton::clicked, [this] { Application().Guard([&] { Click(); }); });
}

void TButton::SetCaption(const std::string& text)
{
    const bool changed = text != m_caption;
    m_caption = text;
    Q<QPushButton>(this)->setText(ToQ(text));
    if (changed)
        TextChanged();
}

void TButton::SetDefault(bool v)
{
    m_default = v;
    if (TCustomForm* f = Form())
        f->ButtonsChanged();
}

void TButton::Click()
{
    if (ModalResult != mrNone)
        if (TCustomForm* f = Form())
            f->SetModalResult(ModalResult);
    TWinControl::Click();
}

bool TButton::Pressed() const
{
    return Q<QPushButton>(this)->isDown();
}

bool TButton::WantsKey(int key, unsigned shift) const
{
    (void)shift;
    return key == VK_SPACE;
}

void TButton::SetActiveDefault(bool v)
{
    if (v == m_activeDefault)
        return;
    m_activeDefault = v;
    ActiveDefaultChanged(v);
}

void TButton::ActiveDefaultChanged(bool active)
{
    Q<QPushButton>(this)->setDefault(active);
}

// ---------------------------------------------------------------------------------------
// Speed button

TSpeedButton::TSpeedButton(TComponent* owner) : TGraphicControl(owner)
{
    SetBounds(0, 0, 23, 22);
}

void TSpeedButton::SetDown(bool v)
{
    if (v == m_down)
        return;
    m_down = v;
    if (v && GroupIndex != 0 && Parent())
        for (int i = 0; i < Parent()->ControlCount(); ++i)
            if (auto* other = dynamic_cast<TSpeedButton*>(Parent()->Control(i));
                other && other != this && other->GroupIndex == GroupIndex)
                other->SetDown(false);
    Invalidate();
}

plat::PixRect TSpeedButton::DrawFace(plat::Canvas& c)
{
    const plat::PixRect r{0, 0, Width(), Height()};
    c.BrushColor = plat::clBtnFace;
    c.FillRect(r);
    const bool sunken = m_pressed || m_down;
    if (!Flat || sunken) {
        c.BrushColor = sunken ? plat::clBtnShadow : plat::clBtnHighlight;
        c.FillRect({0, 0, r.right - 1, 1});
        c.FillRect({0, 0, 1, r.bottom - 1});
        c.BrushColor = sunken ? plat::clBtnHighlight : plat::cl3DDkShadow;
        c.FillRect({0, r.bottom - 1, r.right, r.bottom});
        c.FillRect({r.right - 1, 0, r.right, r.bottom});
        if (!sunken) {
            c.BrushColor = plat::clBtnShadow;
            c.FillRect({1, r.bottom - 2, r.right - 1, r.bottom - 1});
            c.FillRect({r.right - 2, 1, r.right - 1, r.bottom - 1});
        }
    }
    return {1, 1, r.right - 2, r.bottom - 2};
}

void TSpeedButton::Paint(plat::Canvas& c)
{
    plat::PixRect inner = DrawFace(c);
    if (m_pressed || m_down)
        inner = plat::Offset(inner, 1, 1);
    c.Font.color = Enabled() ? plat::clBtnText : plat::clGrayText;
    c.DrawText(Caption(), inner, plat::DT_CENTER | plat::DT_VCENTER | plat::DT_SINGLELINE);
}

void TSpeedButton::MouseDown(int button, unsigned, int, int)
{
    if (button != 0 || !Enabled())
        return;
    m_pressed = true;
    Repaint();
}

void TSpeedButton::MouseUp(int button, unsigned, int x, int y)
{
    if (button != 0 || !m_pressed)
        return;
    m_pressed = false;
    const bool inside = x >= 0 && y >= 0 && x < Width() && y < Height();
    if (inside && GroupIndex != 0)
        SetDown(AllowAllUp ? !m_down : true);
    Repaint();
    if (inside)
        Click();
}

// ---------------------------------------------------------------------------------------
// Page control

TTabSheet::TTabSheet(TComponent* owner) : TWinControl(owner, new QWidget)
{
    SetTabStop(false);
    Widget()->setFocusPolicy(Qt::NoFocus);
}

TTabSheet::~TTabSheet()
{
    if (m_pageControl)
        m_pageControl->RemovePage(this);
}

void TTabSheet::SetPageControl(TPageControl* pc)
{
    SetParent(pc);
}

void TTabSheet::SetParent(TWinControl* parent)
{
    if (m_pageControl)
        m_pageControl->RemovePage(this);
    TWinControl::SetParent(parent);
    m_pageControl = dynamic_cast<TPageControl*>(parent);
    if (m_pageControl)
        m_pageControl->AddPage(this);
}

void TTabSheet::SetCaption(const std::string& text)
{
    m_caption = text;
    if (m_pageControl)
        m_pageControl->RebuildTabs();
}

void TTabSheet::SetTabVisible(bool v)
{
    m_tabVisible = v;
    if (m_pageControl)
        m_pageControl->RebuildTabs();
}

void TTabSheet::SetEnabled(bool v)
{
    TWinControl::SetEnabled(v);
    if (m_pageControl)
        m_pageControl->RebuildTabs();
}

int TTabSheet::PageIndex() const
{
    if (!m_pageControl)
        return -1;
    const auto& p = m_pageControl->m_pages;
    return static_cast<int>(std::find(p.begin(), p.end(), this) - p.begin());
}

TPageControl::TPageControl(TComponent* owner) : TWinControl(owner, new QTabWidget)
{
    SetTabStop(true);
    SetBounds(0, 0, 289, 193);
    auto* tw = Q<QTabWidget>(this);
    tw->setFocusPolicy(Qt::TabFocus);
    QObject::connect(tw, &QTabWidget::currentChanged, [this](int index) {
        if (m_switching)
            return;
        TTabSheet* to = index >= 0 && index < PageCount() ? Page(index) : nullptr;
        if (to == m_active)
            return;
        bool allow = true;
        Application().Guard([&] {
            if (OnChanging)
                OnChanging(this, allow);
        });
        if (!allow) {
            m_switching = true;
            Q<QTabWidget>(this)->setCurrentIndex(ActivePageIndex());
            m_switching = false;
            return;
        }
        m_active = to;
        Application().Guard([&] { Change(); });
    });
}

TPageControl::~TPageControl()
{
    // Removing the pages is no switch of the user's.
    QObject::disconnect(Widget(), nullptr, nullptr, nullptr);
    m_switching = true;
    for (TTabSheet* p : m_pages)
        p->m_pageControl = nullptr;
    m_pages.clear();
}

void TPageControl::AddPage(TTabSheet* p)
{
    m_pages.push_back(p);
    RebuildTabs();
    if (!m_active)
        SetActivePage(p);
}

void TPageControl::RemovePage(TTabSheet* p)
{
    m_pages.erase(std::remove(m_pages.begin(), m_pages.end(), p), m_pages.end());
    if (m_active == p)
        m_active = m_pages.empty() ? nullptr : m_pages.front();
    RebuildTabs();
}

void TPageControl::RebuildTabs()
{
    auto* tw = Q<QTabWidget>(this);
    m_switching = true;
    while (tw->count() > 0)
        tw->removeTab(0);
    for (std::size_t i = 0; i < m_pages.size(); ++i) {
        TTabSheet* p = m_pages[i];
        const int at = tw->addTab(p->Widget(), ToQ(p->Caption()));
        tw->setTabVisible(at, p->TabVisible());
        tw->setTabEnabled(at, p->Enabled());
    }
    if (m_active)
        tw->setCurrentIndex(ActivePageIndex());
    m_switching = false;
}

void TPageControl::SetActivePage(TTabSheet* page)
{
    m_active = page;
    m_switching = true;
    Q<QTabWidget>(this)->setCurrentIndex(ActivePageIndex());
    m_switching = false;
}

int TPageControl::ActivePageIndex() const
{
    const auto it = std::find(m_pages.begin(), m_pages.end(), m_active);
    return it == m_pages.end() ? -1 : static_cast<int>(it - m_pages.begin());
}

void TPageControl::SetActivePageIndex(int i)
{
    SetActivePage(i >= 0 && i < PageCount() ? Page(i) : nullptr);
}

int TPageControl::TabHeight() const
{
    return m_tabHeight > 0 ? m_tabHeight : Q<QTabWidget>(this)->tabBar()->sizeHint().height();
}

void TPageControl::SetTabHeight(int h)
{
    m_tabHeight = h;
    Widget()->setStyleSheet(h > 0 ? QString("QTabBar::tab { height: %1px; }").arg(h) : QString());
}

void TPageControl::SetButtonTabs(bool v)
{
    m_buttonTabs = v;
    Q<QTabWidget>(this)->setDocumentMode(v);
}

bool TPageControl::SelectPageByUser(TTabSheet* page)
{
    const auto it = std::find(m_pages.begin(), m_pages.end(), page);
    if (it == m_pages.end() || !page->Enabled() || !page->TabVisible())
        return false;
    Q<QTabWidget>(this)->setCurrentIndex(static_cast<int>(it - m_pages.begin()));
    return m_active == page;
}

void TPageControl::ShowChild(TControl* child)
{
    if (auto* p = dynamic_cast<TTabSheet*>(child); p && p->PageControl() == this)
        SetActivePage(p);
    TWinControl::ShowChild(child);
}

// ---------------------------------------------------------------------------------------
// File dialogs

bool TOpenDialog::Execute()
{
    std::optional<std::string> answer;
    const bool scripted = TakeFileAnswer(answer);
    if (!scripted && !g_scriptActive && !plat::headless()) {
        const QString name = Saving() ? QFileDialog::getSaveFileName(nullptr, ToQ(Title), ToQ(InitialDir), ToQ(Filter))
                                      : QFileDialog::getOpenFileName(nullptr, ToQ(Title), ToQ(InitialDir), ToQ(Filter));
        if (!name.isEmpty())
            answer = FromQ(name);
    }
    Transcribe(std::string(Saving() ? "save-file" : "open-file") + " \"" + Cp1252ToUtf8(Title) + "\" " +
               (answer ? Cp1252ToUtf8(*answer) : "cancel"));
    if (!answer)
        return false;
    FileName = *answer;
    return true;
}

} // namespace dsk
