#pragma once
// The widget layer's rich edit: Qt's text editor holding a rich-text document (the
// model of desktop/rtf), with the reads and writes a rich-edit component builds on.
// Positions count UTF-16 units; a paragraph end counts one. Texts here are UTF-8.
#include <cstdint>
#include <string>

#include "desktop/quorstack.hpp"
#include "desktop/rtfdoc.hpp"
#include "desktop/widgets.hpp"

namespace dsk {

// Which fields of a rtf::CharFormat a format change sets (the effect bits say which
// effects). One bit per field.
enum : std::uint32_t {
    cfmEffects = 0x1,
    cfmHeight = 0x2,
    cfmOffset = 0x4,
    cfmColor = 0x8,
    cfmBackColor = 0x10,
    cfmCharset = 0x20,
    cfmPitchAndFamily = 0x40,
    cfmFace = 0x80,
    cfmWeight = 0x100,
    cfmSpacing = 0x200,
    cfmLcid = 0x400,
    cfmKerning = 0x800,
    cfmUnderlineType = 0x1000,
    cfmAnimation = 0x2000,
};

// The cursor shown over a link by default.
constexpr TCursor crHandPoint = -21;

class TCustomRichEdit : public TWinControl {
public:
    explicit TCustomRichEdit(TComponent* owner);
    const char* ClassName() const override { return "TCustomRichEdit"; }

    // The whole text, paragraphs ended by "\r" (none after the last).
    std::string TextUtf8() const;
    // The text in code page 1252 (lines ended by CR LF).
    std::string Caption() const override;
    void SetCaption(const std::string& text) override;
    int TextLength() const;
    std::string TextRangeUtf8(int start, int end) const;
    // Replaces the whole text (in the default format).
    void SetTextUtf8(const std::string& text);

    int SelStart() const;
    int SelLength() const;
    // Selects from `start` to `end` (the caret at `end`); clamped to the text.
    void SetSelection(int start, int end);
    // Replaces the selection with the text ("\r" or "\n" start paragraphs) in the format at
    // the selection; the caret ends after it. Undoable.
    void ReplaceSelectionUtf8(const std::string& text);

    // The format of the selection (its first character; at a caret the insertion format).
    rtf::CharFormat SelectionFormat() const;
    // Sets the fields `mask` names over the range (an empty range: the insertion format);
    // with cfmEffects, the effect bits `effectMask` names.
    void ApplyFormat(int start, int end, const rtf::CharFormat& f, std::uint32_t mask, std::uint32_t effectMask = ~0u);
    rtf::CharFormat DefaultFormat() const { return m_default; }
    void SetDefaultFormat(const rtf::CharFormat& f, std::uint32_t mask, std::uint32_t effectMask = ~0u);
    // The word around a position: [start, end).
    void WordAt(int pos, int& start, int& end) const;

    rtf::ParaFormat ParagraphFormat() const;
    void SetParagraphFormat(const rtf::ParaFormat& p);

    // The range as a document, and a document put in place of the selection (or of the
    // whole text).
    rtf::Document DocumentOf(int start, int end) const;
    void InsertDocument(const rtf::Document& doc, bool replaceAll);

    // Lines are paragraphs: their count (an empty text has one), the first position of a
    // line (-1 when there is none), its length without the end.
    int LineCount() const;
    int LineStart(int line) const;
    int LineLength(int line) const;
    int LineFromPosition(int pos) const;

    // Scrolling by lines as shown (a wrapped paragraph has several).
    void ScrollLines(int lines);
    int FirstVisibleLine() const;
    // The position under a point of the control, or -1; the caret's rectangle at a
    // position, in the control's pixels.
    int PositionAt(int x, int y) const;
    TRect PositionRect(int pos) const;

    bool ReadOnly() const;
    void SetReadOnly(bool v);
    bool WordWrap() const { return m_wordWrap; }
    void SetWordWrap(bool v);
    // The margin at the left where a click selects lines.
    void SetSelectionBarWidth(int pixels);
    int SelectionBarWidth() const { return m_selectionBar; }
    // The cursor the control shows now.
    TCursor ControlCursor() const { return m_cursor; }
    void SetControlCursor(TCursor c);
    // Undo steps kept (0: none).
    void SetUndoLimit(int steps);
    bool CanUndo() const;
    void Undo();

    // Prints the text as one job of `copies` copies (pages laid out in the page rectangle,
    // in printer pixels; an empty one: the page less an inch around) on the printer, paper
    // and pages chosen in the print dialog, copies collated as chosen; false when printing
    // failed or none of the pages chosen is in the text (no job is then made; LastPrint
    // tells which). The PDF seam spools every copy as a job of its own.
    bool PrintDocument(const std::string& title, const TRect& pageRect, int copies = 1);
    // The printer's resolution and page size in its pixels (the PDF seam: 300 dots per
    // inch on A4), or false when there is no printer.
    static bool PrinterPage(int& dpiX, int& dpiY, int& width, int& height);

protected:
    // Mouse over the text: a position under a link (start and end of the link), the
    // button released there, and the wheel (delta in eighths of a degree).
    virtual void LinkMove(int /*start*/, int /*end*/) {}
    virtual void LinkClick(int /*start*/, int /*end*/) {}
    virtual void Wheel(int delta);
    virtual void SelectionChanged() {}
    // The text or its formats changed (by a person or by code).
    virtual void ContentChanged() { Change(); }
    bool m_wordWrap = true;

private:
    friend class RichTextEdit;
    void MouseOverText(int x, int y, bool released);
    rtf::CharFormat m_default;
    int m_selectionBar = 0;
    TCursor m_cursor = crDefault;
};

// What the last PrintDocument found: the pages of the text, the pages chosen in the print
// dialog as it shows them ("5-6"; empty: all), and whether those lie wholly outside the
// text (nothing was then printed).
struct TLastPrint {
    int pages = 0;
    std::string chosen;
    bool outsideText = false;
};
TLastPrint LastPrint();

// The print dialog's answer for the next print (copies, or 0 for cancel): the run
// script's `answer-print`, or a test's. Without one a person is asked; headless, one copy.
void SetNextPrintAnswer(int copies);
// The print dialog: a person chooses the printer (or a PDF file), the paper, the pages and
// the number of copies (transcribed "print N" or "print cancel"); 0 when cancelled. The
// next prints go to the printer chosen, as chosen. With an answer set, under a run script
// or headless it is not shown.
int ExecutePrintDialog(int copies = 1);
// Tests: the choice the print dialog records when a person prints to a PDF file; the next
// prints go to that file through the dialog's printer, at its resolution (without
// RUZI_PRINT_DIR). An empty name forgets the choice.
void ChoosePrintToFile(const std::string& pdfFile);
// Tests: as ChoosePrintToFile, with what else the dialog records: the paper (by its key:
// "A4", "A5", "Letter", "A4Extra", ...), its orientation, the pages (from 1; none: all) and collated copies.
struct PrintToFileChoice {
    std::string paper = "A4";
    bool landscape = false;
    int fromPage = 0, toPage = 0;
    bool collate = true;
};
void ChoosePrintToFile(const std::string& pdfFile, const PrintToFileChoice& choice);
// The printer set-up dialog (transcribed "printer-setup"); not shown headless, under a run
// script or without a printer. True unless a person cancelled it.
bool ExecutePrinterSetupDialog();

} // namespace dsk
