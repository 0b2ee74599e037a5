// The rich edit's printing: the print dialog and what the person chose there, the printer
// set-up dialog, and the text laid out on pages and painted on a printer or into PDF jobs.
#include <QAbstractTextDocumentLayout>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "desktop/quormessages.hpp"
#include "desktop/richedit.hpp"
#include "plat/msgbox.hpp"
#include "qtbridge.hpp"
#include "richproperties.hpp"

namespace dsk {

namespace {

std::optional<int> g_printAnswer;
// What the person chose in the last print dialog: the printer, or the file to print to,
// and how to print on it (the paper and its orientation, the pages, the order of copies
// and pages, both sides, colour).
struct PrinterChoice {
    std::string name;
    QString outputFile;
    std::optional<QPageLayout> layout;
    QPrinter::PrintRange range = QPrinter::AllPages;
    QPageRanges pages;
    bool collate = true;
    QPrinter::PageOrder order = QPrinter::FirstPageFirst;
    QPrinter::DuplexMode duplex = QPrinter::DuplexNone;
    QPrinter::ColorMode color = QPrinter::Color;
};
std::optional<PrinterChoice> g_chosenPrinter;
// The paper and orientation chosen in the printer set-up: the print dialog starts from them.
std::optional<QPageLayout> g_setUpLayout;
std::atomic<int> g_printJobs{0};
TLastPrint g_lastPrint;

} // namespace

void SetNextPrintAnswer(int copies)
{
    g_printAnswer = copies;
}

int ExecutePrintDialog(int copies)
{
    int answer = copies;
    if (g_printAnswer) {
        answer = *g_printAnswer;
        g_printAnswer.reset();
    } else if (!g_scriptActive && !plat::headless()) {
        // A person prints: the print dialog asks for the printer and the copies.
        QPrinter printer(QPrinter::HighResolution);
        printer.setDocName(ToQ(ApplicationTitle()));
        printer.setCopyCount(std::max(1, copies));
        if (g_setUpLayout)
            printer.setPageLayout(*g_setUpLayout);
        QPrintDialog dialog(&printer, QApplication::activeWindow());
        dialog.setWindowTitle(ToQ("Afdrukken"));
        if (ExecDialog(dialog) == QDialog::Accepted) {
            answer = std::max(1, printer.copyCount());
            g_chosenPrinter = PrinterChoice{
                printer.printerName().toStdString(),
                printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName() : QString(),
                printer.pageLayout(),
                printer.printRange(),
                printer.pageRanges(),
                printer.collateCopies(),
                printer.pageOrder(),
                printer.duplex(),
                printer.colorMode(),
            };
        } else {
            answer = 0;
        }
    }
    answer = std::max(0, answer);
    Transcribe(answer > 0 ? "print " + std::to_string(answer) : std::string("print cancel"));
    return answer;
}

void ChoosePrintToFile(const std::string& pdfFile)
{
    if (pdfFile.empty())
        g_chosenPrinter.reset();
    else {
        g_chosenPrinter = PrinterChoice{};
        g_chosenPrinter->outputFile = QString::fromStdString(pdfFile);
    }
}

void ChoosePrintToFile(const std::string& pdfFile, const PrintToFileChoice& choice)
{
    ChoosePrintToFile(pdfFile);
    if (!g_chosenPrinter)
        return;
    QPageSize paper(QPageSize::A4);
    for (int id = 0; id <= QPageSize::LastPageSize; ++id)
        if (QPageSize::key(static_cast<QPageSize::PageSizeId>(id)) == QString::fromStdString(choice.paper))
            paper = QPageSize(static_cast<QPageSize::PageSizeId>(id));
    g_chosenPrinter->layout =
        QPageLayout(paper, choice.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
    if (choice.fromPage > 0 && choice.toPage >= choice.fromPage) {
        g_chosenPrinter->range = QPrinter::PageRange;
        g_chosenPrinter->pages.addRange(choice.fromPage, choice.toPage);
    }
    g_chosenPrinter->collate = choice.collate;
}

bool ExecutePrinterSetupDialog()
{
    Transcribe("printer-setup");
    if (g_scriptActive || plat::headless())
        return true;
    // Without a printer this is the set-up of the PDF printer the print dialog offers.
    QPrinter printer(QPrinter::HighResolution);
    if (g_setUpLayout)
        printer.setPageLayout(*g_setUpLayout);
    QPageSetupDialog dialog(&printer, QApplication::activeWindow());
    dialog.setWindowTitle(ToQ("Printerinstellingen"));
    if (ExecDialog(dialog) != QDialog::Accepted)
        return false;
    g_setUpLayout = printer.pageLayout();
    return true;
}

namespace {

// The folder print jobs go to as PDF files, or empty for the printer.
std::string PrintDir()
{
    const char* d = std::getenv("RUZI_PRINT_DIR");
    return d ? std::string(d) : std::string();
}

constexpr int kPdfDpi = 300;

// What Wingdings' characters show (the boxes and marks a form uses), for a printer that has
// no Wingdings: a box would print as the letter "o".
struct SymbolChar {
    char16_t code, shown;
};
constexpr SymbolChar kWingdings[] = {
    {0x6C, 0x25CF}, {0x6E, 0x25A0}, {0x6F, 0x25A1}, {0x71, 0x2751}, {0x72, 0x2752}, {0x78, 0x2327},
    {0xA8, 0x25FB}, {0xFB, 0x2717}, {0xFC, 0x2713}, {0xFD, 0x2612}, {0xFE, 0x2611},
};

// Rewrites the runs in Wingdings with the characters they show, in a font that has them.
void ShowSymbolFonts(QTextDocument& doc)
{
    struct Change {
        int position, length;
        QString text;
        QTextCharFormat format;
    };
    std::vector<Change> changes;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.charFormat().property(kPropFace).toString().compare("Wingdings", Qt::CaseInsensitive) != 0)
                continue;
            QString text = f.text();
            for (QChar& c : text)
                for (const SymbolChar& s : kWingdings)
                    if (c.unicode() == s.code)
                        c = QChar(s.shown);
            QTextCharFormat format = f.charFormat();
            format.setFontFamilies({QStringLiteral("DejaVu Sans")});
            changes.push_back({f.position(), f.length(), text, format});
        }
    for (auto it = changes.rbegin(); it != changes.rend(); ++it) {
        QTextCursor c(&doc);
        c.setPosition(it->position);
        c.setPosition(it->position + it->length, QTextCursor::KeepAnchor);
        c.insertText(it->text, it->format);
    }
}

// Removes the empty lines just before each page break: on paper they show nothing, and
// where the page before is full they would fill a sheet of their own, printed blank.
void DropBlankLinesBeforePageBreaks(QTextDocument& doc)
{
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        if (!(b.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore))
            continue;
        QTextBlock first = b;
        while (first.previous().isValid() && first.previous().text().trimmed().isEmpty() &&
               !first.previous().blockFormat().hasProperty(QTextFormat::PageBreakPolicy))
            first = first.previous();
        if (first == b || !first.previous().isValid())
            continue;
        // From the end of the last line with text to the start of the break's block.
        QTextCursor c(&doc);
        c.setPosition(first.previous().position() + first.previous().length() - 1);
        c.setPosition(b.position() - 1, QTextCursor::KeepAnchor);
        c.removeSelectedText();
        b = c.block();
    }
}

// The printer the person chose in the print dialog (a printer, or a PDF file), else the
// default printer; null when there is none.
std::unique_ptr<QPrinter> ChosenPrinter()
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    bool chosen = false;
    if (g_chosenPrinter && !g_chosenPrinter->outputFile.isEmpty()) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(g_chosenPrinter->outputFile);
        chosen = true;
    } else if (g_chosenPrinter && !QPrinterInfo::printerInfo(QString::fromStdString(g_chosenPrinter->name)).isNull()) {
        printer->setPrinterName(QString::fromStdString(g_chosenPrinter->name));
        chosen = true;
    } else if (QPrinterInfo::defaultPrinter().isNull()) {
        return nullptr;
    }
    if (chosen) {
        const PrinterChoice& c = *g_chosenPrinter;
        if (c.layout)
            printer->setPageLayout(*c.layout);
        printer->setPrintRange(c.range);
        if (c.range == QPrinter::PageRange)
            printer->setPageRanges(c.pages);
        printer->setCollateCopies(c.collate);
        printer->setPageOrder(c.order);
        printer->setDuplex(c.duplex);
        printer->setColorMode(c.color);
    }
    return printer;
}

// The pages of `pages` (numbered from 0) a device prints, in its order: the chosen range,
// first or last page first.
std::vector<int> PagesToPrint(const QPrinter* printer, int pages)
{
    std::vector<int> out;
    for (int p = 0; p < pages; ++p)
        if (!printer || printer->printRange() != QPrinter::PageRange || printer->pageRanges().isEmpty() ||
            printer->pageRanges().contains(p + 1))
            out.push_back(p);
    if (printer && printer->pageOrder() == QPrinter::LastPageFirst)
        std::reverse(out.begin(), out.end());
    return out;
}

// Prints the edit's text on the device in the page rectangle (device pixels), `runs` times
// over; `printer`, when the device is one, gives the pages chosen and the order of copies.
bool PrintPages(const TCustomRichEdit* edit, const std::string& title, const TRect& pageRect, QPagedPaintDevice& device,
                int runs, const QPrinter* printer)
{
    const int dpi = device.logicalDpiX();
    const QRect full(0, 0, device.width(), device.height());
    QRect area(pageRect.Left, pageRect.Top, pageRect.Width(), pageRect.Height());
    if (area.width() <= 0 || area.height() <= 0)
        area = full.adjusted(dpi, dpi, -dpi, -dpi);

    // The text is laid out as on the screen, in pixels of 96 to the inch (fonts in points,
    // indents and tab stops in screen pixels), on a page of the area's size in those pixels,
    // and the painter scales it to the device. Laid out at the device's own resolution,
    // the layout scales tab stops by that resolution on its own terms, and at a printer's
    // each tab ran past the line's end.
    double scale = dpi / 96.0;
    // On a sheet narrower than A4 the text is laid out as on A4 at the same side margins
    // and scaled down to the sheet: a form's columns are set for A4, and laid out narrower
    // each column's text would wrap onto lines of its own.
    const double a4Width = 210.0 / 25.4 * 96.0 - (full.width() - area.width()) / scale;
    if (area.width() / scale < a4Width)
        scale = area.width() / a4Width;
    std::unique_ptr<QTextDocument> doc(RichEditWidget(edit)->document()->clone());
    ShowSymbolFonts(*doc);
    DropBlankLinesBeforePageBreaks(*doc);
    doc->setDocumentMargin(0);
    const QSizeF page(area.width() / scale, area.height() / scale);
    doc->setPageSize(page);
    const int pages = std::max(1, doc->pageCount());
    const std::vector<int> chosen = PagesToPrint(printer, pages);
    g_lastPrint.pages = pages;
    g_lastPrint.chosen = printer && printer->printRange() == QPrinter::PageRange && !printer->pageRanges().isEmpty()
                             ? printer->pageRanges().toString().toStdString()
                             : std::string();
    // The sheets in order: each copy whole after the other (collated), or each page as
    // many times as there are copies.
    std::vector<int> sheets;
    const bool collate = !printer || printer->collateCopies();
    for (int outer = 0; outer < (collate ? runs : 1); ++outer)
        for (int p : chosen)
            for (int inner = 0; inner < (collate ? 1 : runs); ++inner)
                sheets.push_back(p);
    if (sheets.empty()) {
        // The pages chosen are not in the text: no job is made, and the caller tells so.
        g_lastPrint.outsideText = true;
        Transcribe("printed \"" + title + "\" 0 page(s)");
        return false;
    }
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        const int p = sheets[i];
        if (i > 0)
            device.newPage();
        painter.save();
        painter.translate(area.left(), area.top());
        painter.scale(scale, scale);
        painter.translate(0, -p * page.height());
        const QRectF clip(0, p * page.height(), page.width(), page.height());
        painter.setClipRect(clip);
        // The layout draws what touches its clip, edges included: the line that begins the
        // next page (or ends the one before) would go into this page's text too, hidden by
        // the painter's clip. Its clip keeps inside the page.
        QAbstractTextDocumentLayout::PaintContext ctx;
        ctx.clip = clip.adjusted(0, 0.5, 0, -0.5);
        doc->documentLayout()->draw(&painter, ctx);
        painter.restore();
    }
    painter.end();
    Transcribe("printed \"" + title + "\" " + std::to_string(chosen.size()) + " page(s)");
    return true;
}

} // namespace

bool TCustomRichEdit::PrinterPage(int& dpiX, int& dpiY, int& width, int& height)
{
    if (!PrintDir().empty()) {
        dpiX = dpiY = kPdfDpi;
        width = static_cast<int>(std::lround(210.0 / 25.4 * kPdfDpi));
        height = static_cast<int>(std::lround(297.0 / 25.4 * kPdfDpi));
        return true;
    }
    const std::unique_ptr<QPrinter> chosen = ChosenPrinter();
    if (!chosen)
        return false;
    QPrinter& printer = *chosen;
    dpiX = printer.logicalDpiX();
    dpiY = printer.logicalDpiY();
    const QRect page = printer.pageLayout().fullRectPixels(printer.resolution());
    width = page.width();
    height = page.height();
    return true;
}

TLastPrint LastPrint()
{
    return g_lastPrint;
}

bool TCustomRichEdit::PrintDocument(const std::string& title, const TRect& pageRect, int copies)
{
    g_lastPrint = TLastPrint{};
    copies = std::max(1, copies);
    const std::string dir = PrintDir();
    if (!dir.empty()) {
        // The seam's spooler takes every copy as a job of its own.
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        for (int copy = 0; copy < copies; ++copy) {
            const std::string file =
                (std::filesystem::path(dir) / ("job" + std::to_string(++g_printJobs) + ".pdf")).string();
            QPdfWriter pdf(QString::fromStdString(file));
            pdf.setResolution(kPdfDpi);
            pdf.setPageSize(QPageSize(QPageSize::A4));
            pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
            pdf.setTitle(QString::fromStdString(title));
            if (!PrintPages(this, title, pageRect, pdf, 1, nullptr))
                return false;
        }
        return true;
    }
    const std::unique_ptr<QPrinter> printer = ChosenPrinter();
    if (!printer)
        return false;
    printer->setDocName(QString::fromStdString(title));
    printer->setFullPage(true);
    // A printer that makes copies itself gets one job of them; into a file every copy is
    // printed.
    int runs = copies;
    if (printer->supportsMultipleCopies()) {
        printer->setCopyCount(copies);
        runs = 1;
    } else {
        printer->setCopyCount(1);
    }
    return PrintPages(this, title, pageRect, *printer, runs, printer.get());
}

} // namespace dsk
