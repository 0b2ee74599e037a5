/*
 * Drives a rich edit control on an offscreen form and checks its formats, lines, streams,
 * searches, links, drawing and printing. The fixture places one control before each test, and its
 * helpers send bytes through that control's line streams or search the transcript for a reported
 * text. Sizes go in as points and are checked in the control's own twips, twenty to the point.
 * Most strings hold single bytes of a Windows code page, so "\xEB" is one character, while the
 * UTF-8 reader shows what such a byte was taken for. Positions count characters, and the end of a
 * selection is exclusive.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "desktop/codepage.hpp"
#include "desktop/quorrichedit2.hpp"
#include "fixture.hpp"
#include "servicertf.hpp"
#include "support/richeditdemo.hpp"
#include "testsupport/scoped_env.hpp"
#include "testsupport/testsupport.hpp"

namespace {

using namespace dsk;

class RichEdit2 : public controls_test::Offscreen {
protected:
    // The base runs first, because the control is placed on the form it provides.
    void SetUp() override
    {
        Offscreen::SetUp();
        re = Place(new TQuorRichEdit2(form), 8, 8, 280, 120);
    }
    // The switch is global and outlives the test that sets it. Were it left on, controls in later
    // tests would start in fallback mode.
    void TearDown() override
    {
        SetRichEditLibraryMissingForTests(false);
        Offscreen::TearDown();
    }
    // The format is a property of the control and must be set before the stream is read. It stays
    // set afterwards. The bytes may hold zeros, as UTF-16 text does.
    void Load(const std::string& bytes, int format = IF_RTF)
    {
        re->InputFormat = format;
        TMemoryStream s(bytes);
        re->Lines().LoadFromStream(s);
    }
    // Leaves OutputFormat at the format asked for, so a later direct save uses it too.
    std::string Save(int format = OF_RTF)
    {
        re->OutputFormat = format;
        TMemoryStream s;
        re->Lines().SaveToStream(s);
        return s.Bytes();
    }
    // Matches part of a line anywhere in the transcript. It tells that something was reported, not
    // when or how often.
    bool Reported(const std::string& text) const
    {
        for (const std::string& l : transcript)
            if (l.find(text) != std::string::npos)
                return true;
        return false;
    }
    TQuorRichEdit2* re = nullptr;
};

TEST_F(RichEdit2, AttributeConversions)
{
    re->SetLines({"hello world"});
    TTextAttributes2& def = re->DefAttributes();
    // Points and twips.
    def.SetSize(12);
    // 12 points are 12 * 20 = 240 twips. The same factor turns 1.5 into 30, -1 into -20 and 0.5
    // into 10, so halves and negative values must survive.
    EXPECT_EQ(re->GetCharFormat(1).yHeight, 240);
    def.SetOffset(1.5);
    EXPECT_EQ(re->GetCharFormat(1).yOffset, 30);
    EXPECT_DOUBLE_EQ(def.Offset(), 1.5);
    def.SetSpacing(-1);
    EXPECT_EQ(re->GetCharFormat(1).sSpacing, -20);
    def.SetKerning(0.5);
    EXPECT_EQ(re->GetCharFormat(1).wKerning, 10);
    TCharFormat2 cf;
    // The mask names the members that count; the others in the structure are ignored. 250 twips
    // are 12.5 points, which reads back as 12.
    cf.dwMask = CFM_SIZE;
    cf.yHeight = 250;
    re->SetCharFormat(SCF_DEFAULT, cf);
    EXPECT_EQ(def.Size(), 12);
    // The window-text colour is the automatic colour.
    def.SetColor(plat::clWindowText);
    // The automatic colour is a flag and not a stored value, so setting a real colour has to clear
    // it again.
    EXPECT_TRUE(re->GetCharFormat(1).dwEffects & CFE_AUTOCOLOR);
    EXPECT_EQ(def.Color(), plat::clWindowText);
    def.SetColor(0x0000FF);
    EXPECT_FALSE(re->GetCharFormat(1).dwEffects & CFE_AUTOCOLOR);
    EXPECT_EQ(def.Color(), 0x0000FFu);
    // The pitch is written with the face name, so it takes effect.
    def.SetName("Courier New");
    def.SetPitch(fpFixed);
    EXPECT_EQ(def.Pitch(), fpFixed);
    EXPECT_EQ(def.Name(), "Courier New");
    // A face name of 33 characters is refused; the name stays.
    EXPECT_THROW(def.SetName(std::string(33, 'x')), ERangeError);
    EXPECT_EQ(def.Name(), "Courier New");
    // Both index bits: reported, and read as normal.
    cf = TCharFormat2{};
    // The structure was emptied first, so the size mask from above no longer applies. Setting both
    // effects is a contradiction the attribute setter can't produce, hence the raw call.
    cf.dwMask = CFM_SUBSCRIPT;
    cf.dwEffects = CFE_SUBSCRIPT | CFE_SUPERSCRIPT;
    re->SetCharFormat(SCF_DEFAULT, cf);
    EXPECT_EQ(def.IndexKind(), 0);
    EXPECT_TRUE(Reported("TTextAttributes2.GetIndexKind :  Unhandled case-part"));
    // The contradictory state must not stick: a normal setting replaces it.
    def.SetIndexKind(2);
    EXPECT_EQ(def.IndexKind(), 2);
}

TEST_F(RichEdit2, BoldOnACaretFormatsTheWordOnlyWithWordFormatting)
{
    for (bool word : {true, false}) {
        re->SetLines({"hello world"});
        re->WordFormatting = word;
        // The caret stands inside "hello", which covers 0 to 5. With word formatting that whole
        // word turns bold, and "world" at 6 to 11 must not.
        re->SetSelection(2, 2);
        re->SelAttributes().SetBold(true);
        re->SetSelection(0, 5);
        EXPECT_EQ(re->SelAttributes().Bold(), word);
        re->SetSelection(6, 11);
        EXPECT_FALSE(re->SelAttributes().Bold());
        // Bold set on a bare caret lasts only until the selection moves, and the checks above
        // moved it. So it is set again here and the text is typed at once.
        if (!word) { // the insertion point: what is typed there is bold
            re->SetSelection(2, 2);
            re->SelAttributes().SetBold(true);
            re->SetSelText("X");
            re->SetSelection(2, 3);
            EXPECT_TRUE(re->SelAttributes().Bold());
            EXPECT_EQ(re->SelText(), "X");
        }
    }
}

TEST_F(RichEdit2, AssignCopiesTwentyFourPropertiesOneRequestEach)
{
    auto* second = Place(new TQuorRichEdit2(form), 8, 130, 100, 50);
    second->DefAttributes().SetBold(true);
    second->DefAttributes().SetImprint(true);
    second->DefAttributes().SetSize(14);
    // Earlier setters have made requests already, so only the difference counts.
    const int before = re->FormatRequests();
    re->DefAttributes().Assign(second->DefAttributes());
    // One request for each copied property. A property added to Assign changes this number.
    EXPECT_EQ(re->FormatRequests() - before, 24);
    EXPECT_TRUE(re->DefAttributes().Bold());
    EXPECT_TRUE(re->DefAttributes().Imprint());
    EXPECT_EQ(re->DefAttributes().Size(), 14);

    // To and from a font: bold, italic, underline and strike-out travel.
    re->DefAttributes().Assign(TFontAttrs{
        "Arial", 10, plat::fsItalic | plat::fsUnderline | plat::fsStrikeOut | plat::fsBold, 0x00FF00, fpVariable, 0});
    TFontAttrs font;
    // The whole style set is compared, so a bit that is lost or added on the way out fails as
    // well.
    re->DefAttributes().AssignTo(font);
    EXPECT_EQ(font.Style, plat::fsItalic | plat::fsUnderline | plat::fsStrikeOut | plat::fsBold);
    EXPECT_EQ(font.Name, "Arial");
    EXPECT_EQ(font.Size, 10);
    EXPECT_EQ(font.Color, 0x00FF00u);
    EXPECT_EQ(font.Pitch, fpVariable);
}

TEST_F(RichEdit2, FallbackModeAttributes)
{
    // Must come before the control is made, so that this one starts in fallback mode.
    SetRichEditLibraryMissingForTests(true);
    auto* fb = Place(new TQuorRichEdit2(form), 8, 130, 100, 50);
    ASSERT_TRUE(fb->FallbackMode());
    TTextAttributes2& a = fb->DefAttributes();
    // In this mode the weight only reflects bold: 400 without it and 700 with it. A weight of its
    // own can't be set.
    EXPECT_EQ(a.Weight(), 400);
    a.SetBold(true);
    EXPECT_EQ(a.Weight(), 700);
    a.SetWeight(100); // does nothing
    EXPECT_EQ(a.Weight(), 700);
    EXPECT_EQ(a.BackColor(), 0x1FFFFFFFu);
    EXPECT_EQ(a.LCID(), 2048);
    // Attributes this mode can't hold are dropped without an exception and read back as their
    // neutral value.
    a.SetLink(true);
    EXPECT_FALSE(a.Link());
    a.SetOffset(3);
    EXPECT_EQ(a.Offset(), 0.0);
    // Underlining is only on or off here, so type 5 reads back as 1.
    a.SetUnderlineType(5);
    EXPECT_EQ(a.UnderlineType(), 1);
    a.SetSize(20);
    EXPECT_EQ(a.Size(), 20);
}

TEST_F(RichEdit2, ParagraphAttributes)
{
    re->SetLines({"eerste", "tweede"});
    // An empty selection is enough: paragraph attributes work on the paragraph that holds the
    // caret.
    re->SetSelection(0, 0);
    TParaAttributes2& p = re->Paragraph();
    p.SetAlignment(TParaAttributes2::taCenter);
    p.SetFirstIndent(10);
    p.SetLeftIndent(5); // the other lines, relative to the first
    p.SetRightIndent(3);
    p.SetTabs({36, 72});
    EXPECT_EQ(p.Alignment(), TParaAttributes2::taCenter);
    EXPECT_EQ(p.FirstIndent(), 10);
    EXPECT_EQ(p.LeftIndent(), 5);
    EXPECT_EQ(p.RightIndent(), 3);
    EXPECT_EQ(p.Tabs(), (std::vector<int>{36, 72}));
    // In twips in the document; the second paragraph keeps its own format.
    const rtf::Document doc = re->DocumentOf(0, re->TextLength());
    // The document stores the indents the other way round: the left indent is absolute and the
    // first line is relative to it. (10 + 5) * 20 = 300 for the left and -5 * 20 = -100 for the
    // first line. The tabs become 36 * 20 = 720 and 72 * 20 = 1440.
    EXPECT_EQ(doc.paragraphs[0].format.leftIndent, 300);
    EXPECT_EQ(doc.paragraphs[0].format.firstIndent, -100);
    EXPECT_EQ(doc.paragraphs[0].format.tabs, (std::vector<int>{720, 1440}));
    EXPECT_EQ(doc.paragraphs[1].format, rtf::ParaFormat{});
}

TEST_F(RichEdit2, LineRules)
{
    TRichEditStrings2& lines = re->Lines();
    re->SetLines({"one", "two"});
    lines.Insert(lines.GetCount(), "x"); // after a non-empty last line: a new line
    EXPECT_EQ(lines.Text(), "one\r\ntwo\r\nx\r\n");
    re->SetLines({"one", ""});
    // An empty last line is not counted, so the valid insert positions here are 0 and 1.
    EXPECT_EQ(lines.GetCount(), 1);
    lines.Insert(2, "x"); // past an empty last line: nothing
    EXPECT_EQ(lines.Text(), "one\r\n");
    lines.Insert(1, "y"); // at the empty last line: before it
    EXPECT_EQ(lines.Text(), "one\r\ny\r\n");
    re->SetLines({"a", "b"});
    // With two lines, 2 is just past the end. Insert accepts that index, but Put and Delete ignore
    // it, as they do a negative one, without an exception.
    for (int bad : {-1, 2, 99}) {
        lines.Put(bad, "z");
        lines.Delete(bad);
    }
    EXPECT_EQ(lines.Text(), "a\r\nb\r\n");
    // The accented line is written at index 1 and moves to 0 when the first line goes. Get returns
    // it without its line end.
    lines.Put(1, "B\xEB");
    lines.Delete(0);
    EXPECT_EQ(lines.Text(), "B\xEB\r\n");
    EXPECT_EQ(lines.Get(0), "B\xEB");
}

TEST_F(RichEdit2, GeneratedCaseReportLoadsWholeWithItsAccents)
{
    re->Lines().LoadFromFile((testsupport::product_dir() / "Service/Reports/Unknown/Report01/CASE.RTF").string());
    ASSERT_EQ(re->Lines().GetCount(), 3);
    EXPECT_NE(re->Lines().Get(0).find("Zo\xEB's na\xEFve race"), std::string::npos);
    // The length of the last line shows that the load wasn't cut short. Each character counts as
    // one byte here.
    EXPECT_EQ(re->Lines().Get(2).size(), 9995u);
}

TEST_F(RichEdit2, StreamFormats)
{
    // A broken RTF shows as its plain text.
    Load("{\\rtf1 broken {\\b bold");
    // The closing braces are missing, so the RTF can't be read and its source appears as text.
    EXPECT_EQ(re->Lines().Text(), "{\\rtf1 broken {\\b bold\r\n");
    // UTF-16 in and out.
    const std::string utf16("h\0\xEB\0\r\0\n\0\x34\x04", 10);
    // The bytes were built with an explicit length of 10, since they hold zeros. They are five
    // units: h, e with diaeresis, CR, LF and a Cyrillic letter.
    Load(utf16, IF_UNICODE);
    // This reader separates paragraphs with a single CR, where Text() and the saved streams use CR
    // LF.
    EXPECT_EQ(re->TextUtf8(), "h\xC3\xAB\r\xD0\xB4");
    EXPECT_EQ(Save(OF_UNICODE), utf16);
    // The Cyrillic letter isn't in the code page, so plain text gets a question mark for it.
    EXPECT_EQ(Save(OF_TEXT), "h\xEB\r\n?");
    // Selection only.
    re->SetLines({"alpha beta"});
    // Works in both directions. A save writes only "beta", without a line end, and a load replaces
    // only the selection.
    re->SelectedInOut = true;
    re->SetSelection(6, 10);
    EXPECT_EQ(Save(OF_TEXT), "beta");
    Load("gamma", IF_TEXT);
    re->SelectedInOut = false;
    EXPECT_EQ(re->Lines().Get(0), "alpha gamma");
}

// Holds data like any memory stream but throws on the first read, with an exception type the
// control doesn't raise itself.
class FailingStream : public TMemoryStream {
public:
    using TMemoryStream::TMemoryStream;
    std::size_t Read(void*, std::size_t) override { throw std::runtime_error("disk error"); }
};

TEST_F(RichEdit2, FailedLoadsKeepTheText)
{
    for (int format : {IF_TEXT, IF_RTF, IF_UNICODE}) {
        re->SetLines({"kept"});
        re->InputFormat = format;
        FailingStream s("new");
        // The stream's own error must come out as the control's error with a fixed text, whatever
        // the format.
        EXPECT_EQ(testsupport::raised_text<EOutOfResources>([&] { re->Lines().LoadFromStream(s); }),
                  "Failed to Load Stream");
        EXPECT_EQ(re->Lines().Text(), "kept\r\n");
    }
    // An exception from the progress handler ends the load with it.
    re->OnLoadProgress = [](TObject*, std::size_t pos, std::size_t) {
        // The first call comes at position 0, before any data. Waiting for a later one stops the
        // load halfway.
        if (pos > 0)
            throw EConvertError("stopped");
    };
    // Unlike a stream error, the handler's exception keeps its own type and text. The text set in
    // the last round of the loop must still be there.
    EXPECT_EQ(testsupport::raised_text<EConvertError>([&] { Load(std::string(10000, 'a'), IF_TEXT); }), "stopped");
    EXPECT_EQ(re->Lines().Text(), "kept\r\n");
}

TEST_F(RichEdit2, ProgressReachesTheStreamSize)
{
    std::vector<std::size_t> loads, saves;
    re->OnLoadProgress = [&](TObject* sender, std::size_t pos, std::size_t size) {
        EXPECT_EQ(sender, re);
        EXPECT_EQ(size, 10000u);
        loads.push_back(pos);
    };
    re->OnSaveProgress = [&](TObject*, std::size_t pos, std::size_t) { saves.push_back(pos); };
    Load(std::string(10000, 'a'), IF_TEXT);
    // The stream is read in blocks of 4096: 8192 after two, and the last 1808 bytes reach 10000. A
    // load also reports its start at 0, which a save doesn't.
    EXPECT_EQ(loads, (std::vector<std::size_t>{0, 4096, 8192, 10000}));
    Save(OF_TEXT);
    EXPECT_EQ(saves, (std::vector<std::size_t>{4096, 8192, 10000}));
}

TEST_F(RichEdit2, ServiceRtfReadsWritesAndReadsAgain)
{
    for (const auto& lines : {rtf_test::ReportHead(), rtf_test::AddressChangeHead()}) {
        Load(rtf_test::JoinCrLf(lines));
        const rtf::Document first = re->DocumentOf(0, re->TextLength());
        EXPECT_EQ(re->Lines().Get(0), lines == rtf_test::ReportHead() ? "Servicerapport" : "Adreswijziging");
        const std::string saved = Save(OF_RTF);
        Load(saved);
        // The documents are compared, not the bytes, because the writer needn't produce the same
        // RTF as the source.
        EXPECT_EQ(re->DocumentOf(0, re->TextLength()), first);
        // From the first save on the bytes must be stable. The format without objects gives the
        // same result, as this text has none.
        EXPECT_EQ(Save(OF_RTF_NO_OBJ), saved);
    }
}

TEST_F(RichEdit2, FindText)
{
    std::string text(120, '.');
    text.replace(79, 3, "abc");
    text.replace(85, 3, "abc");
    re->SetLines({text});
    // The third argument is a length and not an end position. Backwards from 100 over 20
    // characters reaches 80, so the hit at 85 lies inside and the one at 79 doesn't.
    EXPECT_EQ(re->FindText("abc", 100, 20, FT_BACKWARD), 85);
    text.replace(85, 3, "...");
    re->SetLines({text});
    EXPECT_EQ(re->FindText("abc", 100, 20, FT_BACKWARD), -1); // 79 is before the range
    EXPECT_EQ(re->FindText("abc", 100, 0, FT_BACKWARD), 79);  // 0: to the start
    EXPECT_EQ(re->FindText("abc", 0, 0, 0), 79);              // 0: to the end
    // The hit covers 79 to 81 and so ends at 82, one character beyond a range of 81.
    EXPECT_EQ(re->FindText("abc", 0, 81, 0), -1);             // the hit must fit the range

    // The words start at 0, 4, 11, 15 and 19. Upper and lower case are equal without FT_MATCHCASE,
    // also for accented letters, but an accented letter never equals the plain one. So "zoe" skips
    // position 0 and first matches inside "zoeken".
    re->SetLines({"Zo\xEB zoeken Zoe ZOE zoe"});
    const struct {
        const char* what;
        std::uint8_t options;
        int expected;
    } cases[] = {
        {"zoe", 0, 4},
        {"zoe", FT_WHOLEWORD, 11},
        {"zoe", FT_MATCHCASE, 4},
        {"zoe", FT_MATCHCASE | FT_WHOLEWORD, 19},
        {"ZOE", FT_MATCHCASE, 15},
        {"zo\xCB", 0, 0},
        {"zo\xCB", FT_MATCHCASE, -1},
        {"zoe", FT_BACKWARD, 19},
    };
    // A backward search starts at 23, past the last word, so that the final "zoe" lies wholly
    // inside the range.
    for (const auto& c : cases)
        EXPECT_EQ(re->FindText(c.what, c.options & FT_BACKWARD ? 23 : 0, 0, c.options), c.expected)
            << c.what << " " << int(c.options);
}

TEST_F(RichEdit2, LinksPassTheirTextAndShowTheHand)
{
    form->Show();
    // Detection is switched on before the text is set, so the address is marked as the lines
    // arrive.
    re->SetAutoURLDetect(true);
    re->SetLines({"Zie ook: http://velorne.nl/hulp, of bel."});
    // The address covers characters 9 to 30 ("http://velorne.nl/hulp").
    std::vector<std::string> clicks, moves;
    re->OnURLClick = [&](TObject* sender, const std::string& url) {
        EXPECT_EQ(sender, re);
        clicks.push_back(url);
    };
    re->OnURLMove = [&](TObject*, const std::string& url) { moves.push_back(url); };
    // Character 15 lies well inside the address. The mouse goes two pixels right of its left edge
    // and to the middle of its height, so the hit doesn't depend on the font.
    const TRect at = re->PositionRect(15);
    SendMouseMove(re, at.Left + 2, (at.Top + at.Bottom) / 2);
    EXPECT_EQ(re->ControlCursor(), crHandPoint);
    // Releasing the button is what counts as a click; no press is sent. The release must not add a
    // move event.
    SendMouseUp(re, at.Left + 2, (at.Top + at.Bottom) / 2);
    EXPECT_EQ(clicks, std::vector<std::string>{"http://velorne.nl/hulp"});
    EXPECT_EQ(moves, std::vector<std::string>{"http://velorne.nl/hulp"});
    // Off the link: the normal cursor, no events.
    const TRect off = re->PositionRect(2);
    SendMouseMove(re, off.Left + 2, (off.Top + off.Bottom) / 2);
    EXPECT_NE(re->ControlCursor(), crHandPoint);
    EXPECT_EQ(moves.size(), 1u);

    // A link made by its attribute over characters 10 to 29.
    re->SetAutoURLDetect(false);
    // Detection is off and nothing separates the letters, so only the link attribute can tell
    // where the link starts and ends.
    re->SetLines({std::string(10, 'a') + std::string(20, 'L') + std::string(10, 'b')});
    re->SetSelection(10, 30);
    re->SelAttributes().SetLink(true);
    // Drops the selection, so that the click isn't made on selected text.
    re->SetSelection(0, 0);
    clicks.clear();
    const TRect l = re->PositionRect(20);
    SendMouseUp(re, l.Left + 2, (l.Top + l.Bottom) / 2);
    EXPECT_EQ(clicks, std::vector<std::string>{std::string(20, 'L')});
}

TEST_F(RichEdit2, DetectedAddressesFollowTheText)
{
    re->SetAutoURLDetect(true);
    re->SetLines({"zie www.velorne.nl."});
    // Reads the attribute by selecting one character. This moves the selection, so the test has to
    // select again before it edits.
    auto linkAt = [&](int pos) {
        re->SetSelection(pos, pos + 1);
        return re->SelAttributes().Link();
    };
    // The address has 14 characters and covers 4 to 17. The four probes are the characters on both
    // sides of each edge.
    EXPECT_FALSE(linkAt(3));
    EXPECT_TRUE(linkAt(4));
    EXPECT_TRUE(linkAt(17));
    EXPECT_FALSE(linkAt(18)); // the closing full stop is no part of it
    re->SetSelection(4, 8);
    re->SetSelText("web"); // "webvelorne.nl" is no address
    EXPECT_FALSE(linkAt(4));
    re->SetAutoURLDetect(false);
    re->SetLines({"mailto:hulp@velorne.nl"});
    EXPECT_FALSE(linkAt(0));
}

TEST_F(RichEdit2, LinksAreDrawnBlue)
{
    form->Show();
    re->SetAutoURLDetect(true);
    re->SetLines({"www.velorne.nl"});
    Application().ProcessMessages();
    const TGrab g = re->Grab();
    int blue = 0;
    // The picture holds red in the high byte and blue in the low one, the reverse of the colour
    // properties, where 0x0000FF is red. The limits leave room for the softened edges of the
    // letters.
    for (std::uint32_t p : g.Pixels)
        blue += ((p & 0xFF) > 0xA0 && ((p >> 16) & 0xFF) < 0x60) ? 1 : 0;
    EXPECT_GT(blue, 20);
}

TEST_F(RichEdit2, WhatAPersonSeesOfTheFormattedText)
{
    controls_test::RichEditDemo d = controls_test::BuildRichEditDemo(form);
    d.form->Show();
    Application().ProcessMessages();
    EXPECT_EQ(d.edit->Lines().Text(),
              "Servicerapport\r\nGewoon, vet, schuin, onderstreept en rood.\r\nZie http://velorne.nl/hulp\r\n");
    const TGrab g = d.edit->Grab();
    // Rows that hold ink, and the colours of the red word and the blue link.
    auto rowsWithInk = [&](int from, int to) {
        // Counts the rows with at least one dark pixel. Four columns on each side are skipped to
        // leave out the border. Only green and blue are tested, so red text counts as ink and the
        // blue link doesn't.
        int rows = 0;
        for (int y = from; y < to; ++y) {
            bool ink = false;
            for (int x = 4; x < g.Width - 4 && !ink; ++x)
                ink = (g.At(x, y) & 0xFF) < 0x80 && ((g.At(x, y) >> 8) & 0xFF) < 0x80;
            rows += ink ? 1 : 0;
        }
        return rows;
    };
    int red = 0, blue = 0;
    for (std::uint32_t p : g.Pixels) {
        const int r = (p >> 16) & 0xFF, gr = (p >> 8) & 0xFF, b = p & 0xFF;
        red += r > 0x90 && gr < 0x50 && b < 0x50;
        blue += b > 0x90 && r < 0x50 && gr < 0x50;
    }
    EXPECT_GT(red, 10);
    EXPECT_GT(blue, 10);
    // The 16-point title stands taller than the 10-point lines.
    const TRect title = d.edit->PositionRect(0);
    const TRect body = d.edit->PositionRect(d.edit->LineStart(1));
    // The line boxes are compared first and then the rows really drawn, as a tall box alone could
    // still hold small letters.
    EXPECT_GT(title.Height(), body.Height());
    EXPECT_GT(rowsWithInk(title.Top, title.Bottom), rowsWithInk(body.Top, body.Bottom));
    // The centred link line starts right of the left-aligned lines.
    EXPECT_GT(d.edit->PositionRect(d.edit->LineStart(2)).Left, body.Left + 20);
}

TEST_F(RichEdit2, ThreeWheelNotchesScrollNineLines)
{
    form->Show();
    std::vector<std::string> lines;
    // Forty lines are far more than the control's height can show, so the end of the text doesn't
    // limit the scrolling.
    for (int i = 0; i < 40; ++i)
        lines.push_back("line " + std::to_string(i));
    re->SetLines(lines);
    EXPECT_EQ(re->FirstVisibleLine(), 0);
    // One notch is 120 units and moves three lines, so three notches down give 9 and one back
    // gives 6. A negative value scrolls down.
    for (int i = 0; i < 3; ++i)
        SendWheel(re, -120);
    EXPECT_EQ(re->FirstVisibleLine(), 9);
    SendWheel(re, 120);
    EXPECT_EQ(re->FirstVisibleLine(), 6);
}

TEST_F(RichEdit2, StoredRtfProperty)
{
    // An empty control has nothing to store, which differs from storing an empty text.
    EXPECT_FALSE(re->StoredRTF().has_value());
    re->SetLines({"Zo\xEB"});
    re->SelAttributes().SetBold(true);
    const auto stored = re->StoredRTF();
    ASSERT_TRUE(stored.has_value());
    // The stored value ends with a zero byte, and the loader takes it with that byte.
    EXPECT_EQ(stored->back(), '\0');
    auto* second = Place(new TQuorRichEdit2(form), 8, 130, 100, 50);
    int changes = 0;
    second->OnChange = [&](TObject*) { ++changes; };
    second->LoadStoredRTF(*stored);
    // Loading a stored value is no edit and raises no event. The handler must still be attached
    // afterwards.
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(second->OnChange != nullptr);
    EXPECT_EQ(second->Lines().Get(0), "Zo\xEB");
}

TEST_F(RichEdit2, WindowChangesKeepTheTextAndObjectsAreRefused)
{
    re->SetLines({"blijft staan"});
    // Changing the selection bar must not cost the text.
    re->SetShowSelectionBar(true);
    EXPECT_EQ(re->Lines().Text(), "blijft staan\r\n");
    EXPECT_EQ(re->SelectionBarWidth(), 8);
    // A refused call raises its own message and leaves the text alone.
    EXPECT_EQ(testsupport::raised_text<EOleError>([&] { re->SetIncludeOLE(true); }), "Unable to get OLE-interface");
    EXPECT_EQ(testsupport::raised_text<EOleError>([&] { re->DoVerb(1); }), "Invalid Verb");
    EXPECT_EQ(re->Lines().Text(), "blijft staan\r\n");
}

TEST_F(RichEdit2, ChangeSuppressionAndLanguage)
{
    int changes = 0;
    re->OnChange = [&](TObject*) { ++changes; };
    re->Lines().BeginUpdate();
    re->Lines().Add("a");
    re->Lines().Add("b");
    EXPECT_EQ(changes, 0);
    re->Lines().EndUpdate();
    // Two additions between BeginUpdate and EndUpdate give one event, and it comes at the end.
    EXPECT_EQ(changes, 1);
    changes = 0;
    re->OutputFormat = OF_RTF;
    TMemoryStream s;
    re->Lines().SaveToStream(s);
    EXPECT_EQ(changes, 0);
    // The calls above are balanced, so this end has no matching start and raises.
    EXPECT_THROW(re->EndSuppressChange(), EAssertionFailed);

    re->SetLanguage(0x0419); // Russian: code page 1251
    EXPECT_EQ(re->CodePage(), 1251);
    // The same byte means another character in each code page: 0xE4 is a Cyrillic letter in 1251.
    // The language must be set before the bytes are.
    re->SetLines({"\xE4"});
    EXPECT_EQ(re->TextUtf8(), "\xD0\xB4");
    re->SetLanguage(0x0439); // no ANSI code page of its own
    // The control falls back to the Western code page and doesn't keep 1251.
    EXPECT_EQ(re->CodePage(), 1252);
}

TEST_F(RichEdit2, FontChangeSetsTheDefaults)
{
    plat::FontSpec f;
    f.name = "Arial";
    // Height in pixels to points: 16 * 72 / 96 = 12.
    f.height = 16; // 12 points at 96 pixels per inch
    f.style = plat::fsBold;
    re->SetFont(f);
    EXPECT_EQ(re->DefAttributes().Name(), "Arial");
    EXPECT_EQ(re->DefAttributes().Size(), 12);
    EXPECT_TRUE(re->DefAttributes().Bold());
}

// Returns what a shell command writes to its standard output. The exit status is ignored, and a
// command that can't run gives an empty string, so callers must check the text.
std::string RunOutput(const std::string& command)
{
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        // Appends by count, so zero bytes in the output are kept.
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        pclose(p);
    }
    return out;
}

TEST_F(RichEdit2, PrintDialogAnswers)
{
    // A prepared answer serves one dialog only. 0 stands for cancel, and the third call finds no
    // answer left.
    SetNextPrintAnswer(3);
    EXPECT_EQ(ExecutePrintDialog(), 3);
    SetNextPrintAnswer(0);
    EXPECT_EQ(ExecutePrintDialog(), 0);
    EXPECT_EQ(ExecutePrintDialog(2), 2); // headless without an answer: the copies asked
    EXPECT_TRUE(Reported("print 3"));
    EXPECT_TRUE(Reported("print cancel"));
    EXPECT_TRUE(Reported("print 2"));
}

TEST_F(RichEdit2, PrintingWritesOnePdfPerJob)
{
    testsupport::ScratchDir scratch;
    // The test doesn't create this directory. Printing has to, or listing it below throws.
    const std::filesystem::path dir = scratch.path() / "printed";
    testsupport::ScopedEnv env;
    env.set("RUZI_PRINT_DIR", dir.string().c_str());
    // Three pages: two page breaks.
    Load("{\\rtf1 Eerste regel van het rapport\\par tweede\\page derde\\par\\pagebb vierde}");
    int dpiX = 0, dpiY = 0, w = 0, h = 0;
    // Gives the page in printer pixels, the unit PageRect needs.
    ASSERT_TRUE(TCustomRichEdit::PrinterPage(dpiX, dpiY, w, h));
    EXPECT_EQ(dpiX, 300);
    // A left margin of two inches (144 points in the PDF).
    re->PageRect = TRect{600, 300, w - 300, h - 300};
    // The margin of 600 pixels at 300 per inch is 2 inches, or 2 * 72 = 144 points.
    ASSERT_TRUE(re->Print("Servicerapport"));
    std::vector<std::filesystem::path> pdfs;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        pdfs.push_back(e.path());
    ASSERT_EQ(pdfs.size(), 1u);
    // The quotes keep the path one argument for the shell.
    const std::string pdf = "'" + pdfs[0].string() + "'";
    const std::string info = RunOutput("pdfinfo " + pdf);
    const std::size_t pages = info.find("Pages:");
    ASSERT_NE(pages, std::string::npos) << info;
    // "Pages:" has six characters, and stoi skips the spaces before the number.
    EXPECT_EQ(std::stoi(info.substr(pages + 6)), 3) << info;
    const std::string text = RunOutput("pdftotext " + pdf + " -");
    // Searching backwards from position 0 finds the text only at the very start, so nothing may be
    // printed before it.
    EXPECT_EQ(text.rfind("Eerste regel van het rapport", 0), 0u) << text;
    // The first word's left edge in points.
    const std::string box = RunOutput("pdftotext -bbox " + pdf + " -");
    const std::size_t at = box.find("xMin=\"");
    ASSERT_NE(at, std::string::npos) << box;
    // Skips the six characters of the attribute's opening; stod stops at the closing quote.
    const double xMin = std::stod(box.substr(at + 6));
    // The three points allow for the rounding and for the small space a letter keeps at its left.
    EXPECT_NEAR(xMin, 144.0, 3.0);
    EXPECT_TRUE(Reported("printed \"Servicerapport\" 3 page(s)"));
}

} // namespace
