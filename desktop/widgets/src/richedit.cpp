// The rich edit of the widget layer on QTextEdit. The document's formats carry the
// rich-text model's fields as user properties of Qt's formats (so they read back exactly)
// and Qt's own properties for what a person sees.
#include "desktop/richedit.hpp"

#include <QAbstractTextDocumentLayout>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QWheelEvent>

#include <algorithm>
#include <optional>
#include <vector>

#include "desktop/cp1252.hpp"
#include "qtbridge.hpp"
#include "richproperties.hpp"

namespace dsk {

namespace {

// Screen pixels of twips at the layer's 96 pixels per inch.
double TwipsToPixels(int twips)
{
    // An inch has 1440 twips and 1440 / 96 = 15, so an indent of 720 twips gives 48 pixels.
    return twips / 15.0;
}

// Red is in the lowest byte: 0x00FF0000 is pure blue. The top byte is ignored.
QColor RgbOf(std::uint32_t bgr)
{
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

// Writes the format twice: exactly, as user properties, and as Qt's look. FromQtFormat reads the
// user properties alone, so a new field needs a line in both functions or it is lost on reading
// back.
QTextCharFormat ToQtFormat(const rtf::CharFormat& f, const std::string& link)
{
    QTextCharFormat q;
    q.setProperty(kPropEffects, static_cast<qulonglong>(f.effects));
    q.setProperty(kPropHeight, f.height);
    q.setProperty(kPropOffset, f.offset);
    q.setProperty(kPropColor, static_cast<qulonglong>(f.color));
    q.setProperty(kPropBackColor, static_cast<qulonglong>(f.backColor));
    q.setProperty(kPropCharset, static_cast<int>(f.charset));
    q.setProperty(kPropPitch, static_cast<int>(f.pitchAndFamily));
    q.setProperty(kPropFace, QString::fromStdString(f.face));
    q.setProperty(kPropWeight, static_cast<int>(f.weight));
    q.setProperty(kPropSpacing, static_cast<int>(f.spacing));
    q.setProperty(kPropLcid, static_cast<qulonglong>(f.lcid));
    q.setProperty(kPropKerning, static_cast<int>(f.kerning));
    q.setProperty(kPropUnderline, static_cast<int>(f.underlineType));
    q.setProperty(kPropAnimation, static_cast<int>(f.animation));
    q.setProperty(kPropLink, QString::fromStdString(link));

    // What a person sees.
    q.setFontFamilies(QStringList{QString::fromStdString(f.face)});
    // The height is in twips, 20 to a point: 240 gives 12 points. The floor of 1 keeps a zero
    // height from becoming a font size Qt does not accept.
    q.setFontPointSize(std::max(1.0, f.height / 20.0));
    const bool bold = (f.effects & rtf::kBold) != 0;
    // The bold effect raises the weight to at least 700, so bold with weight 400 shows as 700.
    // Without it the weight itself counts, with 0 taken as the normal 400.
    q.setFontWeight(bold ? std::max<int>(700, f.weight) : std::min<int>(f.weight == 0 ? 400 : f.weight, 999));
    q.setFontItalic((f.effects & rtf::kItalic) != 0);
    q.setFontStrikeOut((f.effects & rtf::kStrikeOut) != 0);
    const bool isLink = (f.effects & rtf::kLink) != 0;
    if ((f.effects & rtf::kUnderline) || isLink) {
        static const QTextCharFormat::UnderlineStyle kStyles[] = {
            QTextCharFormat::SingleUnderline, QTextCharFormat::SingleUnderline, QTextCharFormat::SingleUnderline,
            QTextCharFormat::SingleUnderline, QTextCharFormat::DotLine,         QTextCharFormat::DashUnderline,
            QTextCharFormat::DashDotLine,     QTextCharFormat::DashDotDotLine,  QTextCharFormat::WaveUnderline,
            QTextCharFormat::SingleUnderline};
        // The remainder keeps the index inside the ten entries: type 8 gives a wave, type 13 falls
        // on entry 3, a single line. A link has a single line whatever its type.
        q.setUnderlineStyle(isLink ? QTextCharFormat::SingleUnderline : kStyles[f.underlineType % 10]);
    }
    // The link's blue wins over the run's own colour, which stays in kPropColor and shows again
    // once the link effect goes. With the automatic colour no foreground is set, so the widget's
    // own text colour applies.
    if (isLink)
        q.setForeground(QColor(0, 0, 255));
    else if (!(f.effects & rtf::kAutoColor))
        q.setForeground(RgbOf(f.color));
    if (!(f.effects & rtf::kAutoBackColor))
        q.setBackground(RgbOf(f.backColor));
    // Superscript wins over subscript, and both over a free offset. Qt takes the offset as a
    // percentage of the font height: 60 twips at height 240 gives 25. The height test also
    // prevents a division by zero.
    if (f.effects & rtf::kSuperscript)
        q.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else if (f.effects & rtf::kSubscript)
        q.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    else if (f.offset != 0 && f.height > 0)
        q.setBaselineOffset(100.0 * f.offset / f.height);
    if (f.effects & rtf::kAllCaps)
        q.setFontCapitalization(QFont::AllUppercase);
    else if (f.effects & rtf::kSmallCaps)
        q.setFontCapitalization(QFont::SmallCaps);
    if (f.spacing != 0) {
        q.setFontLetterSpacingType(QFont::AbsoluteSpacing);
        q.setFontLetterSpacing(TwipsToPixels(f.spacing));
    }
    q.setFontKerning(f.kerning != 0);
    if (isLink) {
        q.setAnchor(true);
        q.setAnchorHref(QString::fromStdString(link));
    }
    return q;
}

// kPropEffects marks a format made by ToQtFormat. Without it the fallback is returned and *link is
// left as it was, so callers start with an empty string.
rtf::CharFormat FromQtFormat(const QTextCharFormat& q, const rtf::CharFormat& fallback, std::string* link = nullptr)
{
    if (!q.hasProperty(kPropEffects))
        return fallback;
    rtf::CharFormat f;
    f.effects = static_cast<std::uint32_t>(q.property(kPropEffects).toULongLong());
    f.height = q.intProperty(kPropHeight);
    f.offset = q.intProperty(kPropOffset);
    f.color = static_cast<std::uint32_t>(q.property(kPropColor).toULongLong());
    f.backColor = static_cast<std::uint32_t>(q.property(kPropBackColor).toULongLong());
    f.charset = static_cast<std::uint8_t>(q.intProperty(kPropCharset));
    f.pitchAndFamily = static_cast<std::uint8_t>(q.intProperty(kPropPitch));
    f.face = q.stringProperty(kPropFace).toStdString();
    f.weight = static_cast<std::uint16_t>(q.intProperty(kPropWeight));
    f.spacing = static_cast<std::int16_t>(q.intProperty(kPropSpacing));
    f.lcid = static_cast<std::uint32_t>(q.property(kPropLcid).toULongLong());
    f.kerning = static_cast<std::uint16_t>(q.intProperty(kPropKerning));
    f.underlineType = static_cast<std::uint8_t>(q.intProperty(kPropUnderline));
    f.animation = static_cast<std::uint8_t>(q.intProperty(kPropAnimation));
    if (link)
        *link = q.stringProperty(kPropLink).toStdString();
    return f;
}

// Takes from f the fields named in mask and leaves the rest of base. For the effects, effectMask
// also picks the bits: base 5, f 2 and effectMask 3 give (5 & ~3) | (2 & 3) = 6. An effectMask
// without cfmEffects in mask changes nothing.
rtf::CharFormat Merge(rtf::CharFormat base, const rtf::CharFormat& f, std::uint32_t mask, std::uint32_t effectMask)
{
    if (mask & cfmEffects)
        base.effects = (base.effects & ~effectMask) | (f.effects & effectMask);
    if (mask & cfmHeight)
        base.height = f.height;
    if (mask & cfmOffset)
        base.offset = f.offset;
    if (mask & cfmColor)
        base.color = f.color;
    if (mask & cfmBackColor)
        base.backColor = f.backColor;
    if (mask & cfmCharset)
        base.charset = f.charset;
    if (mask & cfmPitchAndFamily)
        base.pitchAndFamily = f.pitchAndFamily;
    if (mask & cfmFace)
        base.face = f.face;
    if (mask & cfmWeight)
        base.weight = f.weight;
    if (mask & cfmSpacing)
        base.spacing = f.spacing;
    if (mask & cfmLcid)
        base.lcid = f.lcid;
    if (mask & cfmKerning)
        base.kerning = f.kerning;
    if (mask & cfmUnderlineType)
        base.underlineType = f.underlineType;
    if (mask & cfmAnimation)
        base.animation = f.animation;
    return base;
}

// Indents and tabs are kept in twips as user properties beside the pixel values for display, so
// rounding cannot creep in on reading back. Alignment and page break have no property of their
// own; FromQtBlock reads them from Qt's settings.
QTextBlockFormat ToQtBlock(const rtf::ParaFormat& p)
{
    QTextBlockFormat b;
    b.setProperty(kPropLeft, p.leftIndent);
    b.setProperty(kPropRight, p.rightIndent);
    b.setProperty(kPropFirst, p.firstIndent);
    QList<QVariant> tabs;
    QList<QTextOption::Tab> qtabs;
    for (int t : p.tabs) {
        tabs.push_back(t);
        qtabs.push_back(QTextOption::Tab(TwipsToPixels(t), QTextOption::LeftTab));
    }
    b.setProperty(kPropTabs, tabs);
    b.setTabPositions(qtabs);
    b.setLeftMargin(TwipsToPixels(p.leftIndent));
    b.setRightMargin(TwipsToPixels(p.rightIndent));
    b.setTextIndent(TwipsToPixels(p.firstIndent));
    static const Qt::Alignment kAlign[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignJustify};
    // Masking with 3 keeps the index inside the four entries.
    b.setAlignment(kAlign[static_cast<int>(p.align) & 3]);
    if (p.pageBreakBefore)
        b.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    return b;
}

// Missing properties read as zero or an empty list, so a block that did not come from ToQtBlock
// gives no indents and no tabs.
rtf::ParaFormat FromQtBlock(const QTextBlockFormat& b)
{
    rtf::ParaFormat p;
    p.leftIndent = b.intProperty(kPropLeft);
    p.rightIndent = b.intProperty(kPropRight);
    p.firstIndent = b.intProperty(kPropFirst);
    for (const QVariant& v : b.property(kPropTabs).toList())
        p.tabs.push_back(v.toInt());
    // The mask drops the vertical bits, which would make the comparisons below fail.
    const Qt::Alignment a = b.alignment() & Qt::AlignHorizontal_Mask;
    p.align = a == Qt::AlignHCenter   ? rtf::Align::Center
              : a == Qt::AlignRight   ? rtf::Align::Right
              : a == Qt::AlignJustify ? rtf::Align::Justify
                                      : rtf::Align::Left;
    p.pageBreakBefore = (b.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) != 0;
    return p;
}

// CR LF is reduced first, so that it makes one paragraph break; replacing CR before it would turn
// "a\r\nb" into three paragraphs.
QString ToQText(const std::string& utf8)
{
    QString s = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QChar('\r'), QChar(QChar::ParagraphSeparator));
    s.replace(QChar('\n'), QChar(QChar::ParagraphSeparator));
    return s;
}

// Each replacement puts one character in place of one, so up to the conversion to UTF-8 the
// indexes are still document positions. Byte offsets in the result differ from them once the text
// goes beyond ASCII.
std::string FromQText(QString s)
{
    s.replace(QChar(QChar::ParagraphSeparator), QChar('\r'));
    s.replace(QChar(0xFDD0), QChar('\r'));
    s.replace(QChar(0xFDD1), QChar('\r'));
    return s.toStdString();
}

} // namespace

// The editor: passes the mouse over the text, the wheel and the changes to its control.
class RichTextEdit : public QTextEdit {
public:
    // Runs while the owner is still under construction, before its base class, so the pointer may
    // be stored here but not used.
    explicit RichTextEdit(TCustomRichEdit* owner) : m_owner(owner)
    {
        // Without tracking Qt reports moves only while a button is held, and links could not react
        // to the pointer passing over them.
        viewport()->setMouseTracking(true);
        viewport()->installEventFilter(this);
    }
    void SetLeftMargin(int pixels) { setViewportMargins(pixels, 0, 0, 0); }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o == viewport() && HandleMouse(e, false))
            return true;
        return QTextEdit::eventFilter(o, e);
    }
    bool event(QEvent* e) override
    {
        // Input sent to the frame itself (simulated input) reaches the text too.
        if (HandleMouse(e, true))
            return true;
        return QTextEdit::event(e);
    }

private:
    // Returns true where the event is used up. Moves and releases return false, so that Qt goes on
    // selecting text with them. MouseOverText expects viewport coordinates, so a point on the
    // frame is mapped first.
    bool HandleMouse(QEvent* e, bool onFrame)
    {
        switch (e->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease: {
            auto* me = static_cast<QMouseEvent*>(e);
            QPoint p = me->position().toPoint();
            if (onFrame)
                p = viewport()->mapFrom(this, p);
            const bool released = e->type() == QEvent::MouseButtonRelease && me->button() == Qt::LeftButton;
            Application().Guard([&] { m_owner->MouseOverText(p.x(), p.y(), released); });
            return false;
        }
        case QEvent::Wheel: {
            auto* we = static_cast<QWheelEvent*>(e);
            Application().Guard([&] { m_owner->Wheel(we->angleDelta().y()); });
            return true; // the editor's own wheel handling is not used
        }
        default:
            return false;
        }
    }
    TCustomRichEdit* m_owner;
};

namespace {

QTextEdit* Edit(const TCustomRichEdit* c)
{
    return static_cast<QTextEdit*>(c->Widget());
}

} // namespace

// The signals are connected last, so that the settings made here do not reach ContentChanged or
// SelectionChanged.
TCustomRichEdit::TCustomRichEdit(TComponent* owner) : TWinControl(owner, new RichTextEdit(this))
{
    SetTabStop(true);
    SetBounds(0, 0, 185, 89);
    SetColor(plat::clWindow);
    auto* e = Edit(this);
    e->setTabChangesFocus(false);
    // Rich text pasted from elsewhere would carry formats without the user properties, which
    // FromQtFormat could answer only with the default format.
    e->setAcceptRichText(false);
    e->document()->setUndoRedoEnabled(true);
    e->setCurrentCharFormat(ToQtFormat(m_default, {}));
    QObject::connect(e, &QTextEdit::textChanged, [this] { Application().Guard([&] { ContentChanged(); }); });
    QObject::connect(e, &QTextEdit::selectionChanged, [this] { Application().Guard([&] { SelectionChanged(); }); });
}

std::string TCustomRichEdit::TextUtf8() const
{
    return FromQText(Edit(this)->document()->toRawText());
}

// Paragraph ends come out as CR LF here but count as one position in the document: the text "a",
// break, "b" has TextLength 3 and a caption of 4 characters.
std::string TCustomRichEdit::Caption() const
{
    std::string out;
    for (char ch : Utf8ToCp1252(TextUtf8())) {
        out += ch;
        if (ch == '\r')
            out += '\n';
    }
    return out;
}

void TCustomRichEdit::SetCaption(const std::string& text)
{
    SetTextUtf8(Cp1252ToUtf8(text));
}

int TCustomRichEdit::TextLength() const
{
    // The document's last paragraph end is not text.
    return Edit(this)->document()->characterCount() - 1;
}

// start is clamped first because it is then the lower bound for end: with 10 characters, 12 and 5
// become 10 and 10, an empty range. Positions count UTF-16 units, not bytes of the result.
std::string TCustomRichEdit::TextRangeUtf8(int start, int end) const
{
    const int len = TextLength();
    start = std::clamp(start, 0, len);
    end = std::clamp(end, start, len);
    QTextCursor c(Edit(this)->document());
    c.setPosition(start);
    c.setPosition(end, QTextCursor::KeepAnchor);
    return FromQText(c.selectedText());
}

// The new text takes the default format throughout; formats of the old text are dropped with it.
void TCustomRichEdit::SetTextUtf8(const std::string& text)
{
    rtf::Document doc = rtf::FromPlainText(text, m_default);
    InsertDocument(doc, true);
}

int TCustomRichEdit::SelStart() const
{
    return Edit(this)->textCursor().selectionStart();
}

int TCustomRichEdit::SelLength() const
{
    const QTextCursor c = Edit(this)->textCursor();
    return c.selectionEnd() - c.selectionStart();
}

// start becomes the anchor and end the caret, so an end before start selects backwards. SelStart
// still gives the lower of the two.
void TCustomRichEdit::SetSelection(int start, int end)
{
    const int len = TextLength();
    QTextCursor c = Edit(this)->textCursor();
    c.setPosition(std::clamp(start, 0, len));
    c.setPosition(std::clamp(end, 0, len), QTextCursor::KeepAnchor);
    Edit(this)->setTextCursor(c);
}

// A selection is replaced in the format of its first character, so the new text looks like what it
// replaces; without one the typing format applies. The caret ends up after the new text.
void TCustomRichEdit::ReplaceSelectionUtf8(const std::string& text)
{
    QTextEdit* e = Edit(this);
    QTextCursor c = e->textCursor();
    QTextCharFormat f = c.hasSelection() ? [&] {
        QTextCursor first(e->document());
        // A cursor's charFormat is that of the character before it, so the first selected
        // character is read from one position further on.
        first.setPosition(c.selectionStart() + 1);
        return first.charFormat();
    }()
                                         : e->currentCharFormat();
    c.insertText(ToQText(text), f);
    e->setTextCursor(c);
}

// A selection of mixed formats is described by its first character alone; without a selection this
// is the format for the next typed text.
rtf::CharFormat TCustomRichEdit::SelectionFormat() const
{
    QTextEdit* e = Edit(this);
    const QTextCursor c = e->textCursor();
    if (!c.hasSelection())
        return FromQtFormat(e->currentCharFormat(), m_default);
    QTextCursor first(e->document());
    first.setPosition(c.selectionStart() + 1);
    return FromQtFormat(first.charFormat(), m_default);
}

// Merges the change into each stretch of equal format separately, so that fields outside the mask
// keep their differences. An empty range changes just the typing format at the caret, wherever
// start lies.
void TCustomRichEdit::ApplyFormat(int start, int end, const rtf::CharFormat& f, std::uint32_t mask,
                                  std::uint32_t effectMask)
{
    QTextEdit* e = Edit(this);
    const int len = TextLength();
    start = std::clamp(start, 0, len);
    end = std::clamp(end, start, len);
    if (start == end) {
        std::string link;
        rtf::CharFormat now = FromQtFormat(e->currentCharFormat(), m_default, &link);
        e->setCurrentCharFormat(ToQtFormat(Merge(now, f, mask, effectMask), link));
        return;
    }
    struct Piece {
        int from, to;
        rtf::CharFormat format;
        std::string link;
    };
    // The pieces are collected before anything is changed, because setCharFormat can split and
    // join the fragments being walked. Their positions stay right, since formatting moves no text.
    std::vector<Piece> pieces;
    QTextDocument* doc = e->document();
    for (QTextBlock b = doc->findBlock(start); b.isValid() && b.position() < end; b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fr = it.fragment();
            // Clips the fragment to the range: one at 0 to 10 with a range of 4 to 6 gives the
            // piece 4 to 6, and one outside gives from >= to.
            const int from = std::max(start, fr.position());
            const int to = std::min(end, fr.position() + fr.length());
            if (from >= to)
                continue;
            Piece p{from, to, {}, {}};
            p.format = Merge(FromQtFormat(fr.charFormat(), m_default, &p.link), f, mask, effectMask);
            pieces.push_back(std::move(p));
        }
    }
    QTextCursor c(doc);
    // Makes the pieces one step for undo.
    c.beginEditBlock();
    for (const Piece& p : pieces) {
        c.setPosition(p.from);
        c.setPosition(p.to, QTextCursor::KeepAnchor);
        c.setCharFormat(ToQtFormat(p.format, p.link));
    }
    c.endEditBlock();
}

// Formatted text keeps its look, since it carries its own properties; the new default serves text
// without them and text set later. The typing format follows only while the document is empty.
void TCustomRichEdit::SetDefaultFormat(const rtf::CharFormat& f, std::uint32_t mask, std::uint32_t effectMask)
{
    m_default = Merge(m_default, f, mask, effectMask);
    QTextEdit* e = Edit(this);
    QFont font(QString::fromStdString(m_default.face));
    font.setPointSizeF(std::max(1.0, m_default.height / 20.0));
    e->document()->setDefaultFont(font);
    if (TextLength() == 0)
        e->setCurrentCharFormat(ToQtFormat(m_default, {}));
}

void TCustomRichEdit::WordAt(int pos, int& start, int& end) const
{
    QTextCursor c(Edit(this)->document());
    c.setPosition(std::clamp(pos, 0, TextLength()));
    c.select(QTextCursor::WordUnderCursor);
    start = c.selectionStart();
    end = c.selectionEnd();
}

} // namespace dsk

namespace dsk {

rtf::ParaFormat TCustomRichEdit::ParagraphFormat() const
{
    return FromQtBlock(Edit(this)->textCursor().blockFormat());
}

// Qt applies the format to each paragraph the selection touches, or to the caret's paragraph
// without one. It replaces the whole block format, so a caller changing one field starts from
// ParagraphFormat.
void TCustomRichEdit::SetParagraphFormat(const rtf::ParaFormat& p)
{
    QTextCursor c = Edit(this)->textCursor();
    c.setBlockFormat(ToQtBlock(p));
}

rtf::Document TCustomRichEdit::DocumentOf(int start, int end) const
{
    const int len = TextLength();
    start = std::clamp(start, 0, len);
    end = std::clamp(end, start, len);
    rtf::Document doc;
    QTextDocument* qd = Edit(this)->document();
    // The comparison includes end, unlike ApplyFormat's, so a range ending just after a break
    // keeps that break: "a", break, "b" from 0 to 2 first gives "a" and an empty paragraph. An
    // empty document likewise yields one paragraph.
    for (QTextBlock b = qd->findBlock(start); b.isValid() && b.position() <= end; b = b.next()) {
        rtf::Paragraph para;
        para.format = FromQtBlock(b.blockFormat());
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fr = it.fragment();
            const int from = std::max(start, fr.position());
            const int to = std::min(end, fr.position() + fr.length());
            if (from >= to)
                continue;
            rtf::Run r;
            r.format = FromQtFormat(fr.charFormat(), m_default, &r.link);
            // Positions are the document's, the text the fragment's: for "hello" at 5 and a range
            // of 7 to 9, mid(2, 2) takes "ll".
            r.text = fr.text().mid(from - fr.position(), to - from).toStdString();
            para.runs.push_back(std::move(r));
        }
        doc.paragraphs.push_back(std::move(para));
    }
    doc.Normalize();
    return doc;
}

// Puts the document in place of the selection or of the whole text, as one step for undo. The
// first paragraph continues the block at the cursor and later ones split it: X and Y put between
// "a" and "b" give "aX" and "Yb".
void TCustomRichEdit::InsertDocument(const rtf::Document& doc, bool replaceAll)
{
    QTextEdit* e = Edit(this);
    QTextCursor c = e->textCursor();
    c.beginEditBlock();
    if (replaceAll) {
        c.select(QTextCursor::Document);
        c.removeSelectedText();
        // Removing the text leaves one empty block, which would otherwise keep the character
        // format of the old text.
        c.setBlockCharFormat(ToQtFormat(m_default, {}));
    } else {
        c.removeSelectedText();
    }
    for (std::size_t i = 0; i < doc.paragraphs.size(); ++i) {
        const rtf::Paragraph& p = doc.paragraphs[i];
        if (i > 0)
            c.insertBlock(ToQtBlock(p.format),
                          p.runs.empty() ? ToQtFormat(m_default, {}) : ToQtFormat(p.runs[0].format, p.runs[0].link));
        else if (replaceAll)
            c.setBlockFormat(ToQtBlock(p.format));
        for (const rtf::Run& r : p.runs)
            c.insertText(ToQText(r.text), ToQtFormat(r.format, r.link));
    }
    c.endEditBlock();
    if (replaceAll) {
        c.movePosition(QTextCursor::Start);
        e->setTextCursor(c);
        // With no text there is no character to take the typing format from, so it is set
        // outright.
        if (TextLength() == 0)
            e->setCurrentCharFormat(ToQtFormat(m_default, {}));
    } else {
        e->setTextCursor(c);
    }
}

// Lines here and in the three methods below are paragraphs, whatever the word wrap. ScrollLines
// and FirstVisibleLine count lines as shown instead, so the two kinds of number must not be mixed.
int TCustomRichEdit::LineCount() const
{
    return Edit(this)->document()->blockCount();
}

int TCustomRichEdit::LineStart(int line) const
{
    if (line < 0)
        return -1;
    const QTextBlock b = Edit(this)->document()->findBlockByNumber(line);
    return b.isValid() ? b.position() : -1;
}

int TCustomRichEdit::LineLength(int line) const
{
    if (line < 0)
        return -1;
    const QTextBlock b = Edit(this)->document()->findBlockByNumber(line);
    // A block's length includes its paragraph end, hence one less; an empty line gives 0 and a
    // missing one -1.
    return b.isValid() ? b.length() - 1 : -1;
}

int TCustomRichEdit::LineFromPosition(int pos) const
{
    return Edit(this)->document()->findBlock(std::clamp(pos, 0, TextLength())).blockNumber();
}

namespace {

// The tops of the lines as shown, in document pixels, and each line's height.
std::vector<std::pair<double, double>> ShownLines(QTextEdit* e)
{
    std::vector<std::pair<double, double>> lines;
    QTextDocument* doc = e->document();
    QAbstractTextDocumentLayout* layout = doc->documentLayout();
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        const QRectF r = layout->blockBoundingRect(b);
        const QTextLayout* tl = b.layout();
        // A block not laid out yet still gets one entry, taken from its rectangle, so no paragraph
        // drops out of the count.
        if (!tl || tl->lineCount() == 0) {
            lines.emplace_back(r.top(), r.height());
            continue;
        }
        for (int i = 0; i < tl->lineCount(); ++i) {
            const QTextLine l = tl->lineAt(i);
            // A line's y is relative to its block, so the block's top is added.
            lines.emplace_back(r.top() + l.y(), l.height());
        }
    }
    return lines;
}

} // namespace

void TCustomRichEdit::ScrollLines(int lines)
{
    QTextEdit* e = Edit(this);
    const auto shown = ShownLines(e);
    if (shown.empty())
        return;
    const int target = std::clamp(FirstVisibleLine() + lines, 0, static_cast<int>(shown.size()) - 1);
    const double margin = e->document()->documentMargin();
    e->verticalScrollBar()->setValue(
        static_cast<int>(std::lround(shown[static_cast<std::size_t>(target)].first - margin)));
}

int TCustomRichEdit::FirstVisibleLine() const
{
    QTextEdit* e = Edit(this);
    const auto shown = ShownLines(e);
    const double top = e->verticalScrollBar()->value() + e->document()->documentMargin();
    for (std::size_t i = 0; i < shown.size(); ++i)
        if (shown[i].first + shown[i].second > top + 0.5)
            return static_cast<int>(i);
    return shown.empty() ? 0 : static_cast<int>(shown.size()) - 1;
}

// The point is in the control's coordinates, while Qt wants the viewport's, which starts further
// right when there is a selection bar. PositionRect maps the other way.
int TCustomRichEdit::PositionAt(int x, int y) const
{
    QTextEdit* e = Edit(this);
    const QPoint p = e->viewport()->mapFrom(e, QPoint(x, y));
    const QTextCursor c = e->cursorForPosition(p);
    return c.isNull() ? -1 : c.position();
}

TRect TCustomRichEdit::PositionRect(int pos) const
{
    QTextEdit* e = Edit(this);
    QTextCursor c(e->document());
    c.setPosition(std::clamp(pos, 0, TextLength()));
    const QRect r = e->cursorRect(c);
    const QPoint tl = e->viewport()->mapTo(e, r.topLeft());
    return TRect{tl.x(), tl.y(), tl.x() + r.width(), tl.y() + r.height()};
}

bool TCustomRichEdit::ReadOnly() const
{
    return Edit(this)->isReadOnly();
}

void TCustomRichEdit::SetReadOnly(bool v)
{
    // Comes first because setReadOnly picks interaction flags of its own, which the next call
    // replaces to allow selecting by keyboard too.
    Edit(this)->setReadOnly(v);
    // A read-only editor still shows its links' cursor and takes link clicks.
    Edit(this)->setTextInteractionFlags(v ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard
                                          : Qt::TextEditorInteraction);
}

void TCustomRichEdit::SetWordWrap(bool v)
{
    m_wordWrap = v;
    Edit(this)->setLineWrapMode(v ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
}

void TCustomRichEdit::SetSelectionBarWidth(int pixels)
{
    m_selectionBar = std::max(0, pixels);
    // The cast holds because the constructor makes the widget a RichTextEdit.
    static_cast<RichTextEdit*>(Edit(this))->SetLeftMargin(m_selectionBar);
}

// Set on the viewport, which lies over the text. Anything but the hand shows as the text beam,
// while m_cursor keeps the value asked for, which MouseOverText compares.
void TCustomRichEdit::SetControlCursor(TCursor c)
{
    m_cursor = c;
    QWidget* v = Edit(this)->viewport();
    if (c == crHandPoint)
        v->setCursor(Qt::PointingHandCursor);
    else
        v->setCursor(Qt::IBeamCursor);
}

void TCustomRichEdit::SetUndoLimit(int steps)
{
    QTextDocument* d = Edit(this)->document();
    d->setUndoRedoEnabled(steps > 0);
    d->setMaximumBlockCount(0);
}

bool TCustomRichEdit::CanUndo() const
{
    return Edit(this)->document()->isUndoAvailable();
}

void TCustomRichEdit::Undo()
{
    Edit(this)->undo();
}

// The distance does not depend on the size of delta: 120 and 240 both go three shown lines up.
void TCustomRichEdit::Wheel(int delta)
{
    ScrollLines(delta <= 0 ? 3 : -3);
}

// Takes viewport coordinates. Looks for a link character on either side of the nearest position,
// widens it to the link's range and reports that range as a click or a move.
void TCustomRichEdit::MouseOverText(int x, int y, bool released)
{
    QTextEdit* e = Edit(this);
    const QTextCursor c = e->cursorForPosition(QPoint(x, y));
    const int pos = c.position();
    // The character under the point: the one after the position when the point is in
    // its left half, else the one before.
    QTextCursor at(e->document());
    // charFormat describes the character before the cursor, so pos + 1 reads the one after the
    // point and pos, tried next, the one before it.
    at.setPosition(std::clamp(pos + 1, 0, TextLength()));
    std::string link;
    rtf::CharFormat f = FromQtFormat(at.charFormat(), m_default, &link);
    if (!(f.effects & rtf::kLink)) {
        at.setPosition(std::clamp(pos, 0, TextLength()));
        f = FromQtFormat(at.charFormat(), m_default, &link);
    }
    // At position 0 there is no character before the cursor, and the index computed below would be
    // -1.
    if (!(f.effects & rtf::kLink) || at.position() == 0) {
        if (m_cursor != crDefault)
            SetControlCursor(crDefault);
        return;
    }
    // The link's range: its neighbouring characters with the link effect.
    const int p = at.position() - 1;
    auto isLink = [&](int i) {
        QTextCursor k(e->document());
        k.setPosition(i + 1);
        // A paragraph end stops the range even when it carries the link effect, so a link stays
        // within its paragraph.
        return (FromQtFormat(k.charFormat(), m_default).effects & rtf::kLink) != 0 &&
               e->document()->characterAt(i) != QChar(QChar::ParagraphSeparator);
    };
    // The range is half open: with link characters 5 to 8 and p at 6, start goes down to 5 and end
    // up to 9. The bounds in the loops keep the cursor in isLink inside the document.
    int start = p, end = p + 1;
    while (start > 0 && isLink(start - 1))
        --start;
    while (end < TextLength() && isLink(end))
        ++end;
    if (released)
        LinkClick(start, end);
    else
        LinkMove(start, end);
}

} // namespace dsk
