/*
 * Checks the RTF reader and writer against each other, and the code page conversions on their own.
 * Most cases read a small RTF text, check the resulting document, then write it and read it again,
 * expecting an equal document or at least equal text. Expected values are thus stated for the
 * reader, while the writer is mostly judged by what the reader makes of its output. Damaged input
 * goes straight to Read, since there an error may be the right result.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <variant>

#include "desktop/codepage.hpp"
#include "desktop/rtfdoc.hpp"
#include "servicertf.hpp"
#include "testsupport/testsupport.hpp"

namespace {

using namespace dsk::rtf;

// ASSERT macros need a void function, so an error is recorded with ADD_FAILURE and a default
// Document is returned. The calling test then carries on and its own checks run against that.
Document ReadOk(std::string_view text)
{
    auto r = Read(text);
    if (const auto* e = std::get_if<ReadError>(&r)) {
        ADD_FAILURE() << "read error: " << e->message << " at " << e->offset;
        return {};
    }
    return std::get<Document>(r);
}

// Joins the runs, so that a check on text does not depend on where the formatting splits it.
std::string ParaText(const Paragraph& p)
{
    std::string s;
    for (const dsk::rtf::Run& r : p.runs)
        s += r.text;
    return s;
}

// Uses a report file from the product directory, which has to be present; the test stops at once
// if it can't be opened.
TEST(RtfRead, GeneratedCaseReportLoadsWithItsAccentsAndLongLine)
{
    const auto path = testsupport::product_dir() / "Service/Reports/Unknown/Report01/CASE.RTF";
    // Binary mode keeps CR and LF as they are in the file, so the reader itself has to deal with
    // them.
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    std::stringstream ss;
    ss << in.rdbuf();
    const Document doc = ReadOk(ss.str());
    // ASSERT rather than EXPECT, because the lines below index paragraphs 0 and 2.
    ASSERT_EQ(doc.paragraphs.size(), 3u);
    EXPECT_NE(ParaText(doc.paragraphs[0]).find("Zo\xC3\xAB's na\xC3\xAFve race"), std::string::npos);
    EXPECT_EQ(doc.paragraphs[0].runs[0].format.face, "Arial");
    // "\par " and 9,995 letters: the line break of the file is no text.
    EXPECT_EQ(ParaText(doc.paragraphs[2]).size(), 9995u);
}

// The first output can't be compared with the input, as the writer numbers fonts and colours by
// first use. Documents are compared instead, and a second write must then repeat the first byte
// for byte.
TEST(RtfRead, ServiceTextsReadWriteAndReadAgainToTheSameDocument)
{
    for (const auto& lines : {rtf_test::ReportHead(), rtf_test::AddressChangeHead()}) {
        const Document first = ReadOk(rtf_test::JoinCrLf(lines));
        const std::string written = Write(first);
        const Document second = ReadOk(written);
        EXPECT_EQ(first, second) << written;
        EXPECT_EQ(Write(second), written);
    }
}

TEST(RtfRead, ReportHeadFormatting)
{
    const Document doc = ReadOk(rtf_test::JoinCrLf(rtf_test::ReportHead()));
    // Line N of the head (from 5 to 25) is paragraph N - 3. The title: bold Arial 16 pt; the
    // separator: tab stop 2556 and 116 dashes.
    const dsk::rtf::Run& title = doc.paragraphs[0].runs[0];
    EXPECT_EQ(title.text, "Servicerapport");
    EXPECT_TRUE(title.format.effects & kBold);
    // Twentieths of a point: 16 pt times 20.
    EXPECT_EQ(title.format.height, 320);
    EXPECT_EQ(title.format.face, "Arial");
    // 0x20 is the swiss family and the low 2 the variable pitch, the value the writer turns into
    // \fswiss\fprq2.
    EXPECT_EQ(title.format.pitchAndFamily, 0x22);
    EXPECT_EQ(title.format.lcid, 1033u);
    EXPECT_FALSE(title.format.effects & kAutoColor); // \cf0 is the table's black
    const Paragraph& sep = doc.paragraphs[25];
    EXPECT_EQ(sep.format.tabs, std::vector<int>{2556});
    EXPECT_EQ(ParaText(sep), rtf_test::Dashes());
    // The Wingdings boxes use font 4 with the symbol character set.
    bool wingdings = false;
    // One matching run is enough, wherever it stands in the paragraph, so the result is gathered
    // over all of them.
    for (const dsk::rtf::Run& r : doc.paragraphs[7].runs)
        wingdings |= r.format.face == "Wingdings" && r.text == "o" && r.format.charset == 2;
    EXPECT_TRUE(wingdings);
    EXPECT_EQ(ParaText(doc.paragraphs[6]), "1234 AB  Zo\xC3\xAB"
                                           "stad ");
    // The outer parentheses keep the preprocessor from taking the comma in the braces for a
    // separator of macro arguments.
    EXPECT_EQ(doc.paragraphs[2].format.tabs, (std::vector<int>{4828, 6816}));
}

TEST(RtfRead, AttributesTable)
{
    // The lone ';' is colour 0, so red is \cf1 and blue is colour 2.
    const std::string head = "{\\rtf1\\ansi{\\fonttbl{\\f0\\froman Times;}}{\\colortbl ;\\red255\\green0\\blue0;"
                             "\\red0\\green0\\blue255;}";
    const struct {
        const char* body;
        std::uint32_t effectsSet;
        int height, offset;
    } cases[] = {
        {"\\b x", kBold, 240, 0},
        {"\\i\\strike x", kItalic | kStrikeOut, 240, 0},
        {"\\ul x", kUnderline, 240, 0},
        {"\\protect\\caps\\scaps\\v x", kProtected | kAllCaps | kSmallCaps | kHidden, 240, 0},
        {"\\outl\\shad\\embo\\impr x", kOutline | kShadow | kEmboss | kImprint, 240, 0},
        {"\\super x", kSuperscript, 240, 0},
        {"\\sub x", kSubscript, 240, 0},
        {"\\fs25 x", 0, 250, 0},
        {"\\up3 x", 0, 240, 30},
        {"\\dn4 x", 0, 240, -40},
    };
    for (const auto& c : cases) {
        const Document doc = ReadOk(head + c.body + "}");
        ASSERT_EQ(doc.paragraphs[0].runs.size(), 1u) << c.body;
        const CharFormat& f = doc.paragraphs[0].runs[0].format;
        // Masked, because other bits such as the automatic colours may be set as well.
        EXPECT_EQ(f.effects & c.effectsSet, c.effectsSet) << c.body;
        EXPECT_EQ(f.height, c.height) << c.body;
        EXPECT_EQ(f.offset, c.offset) << c.body;
        EXPECT_EQ(ReadOk(Write(doc)), doc) << c.body;
    }
    const Document colours = ReadOk(head + "\\cf1\\highlight2\\lang1043\\expndtw-20\\kerning12\\uldb x}");
    const CharFormat& f = colours.paragraphs[0].runs[0].format;
    // Colours hold red in the lowest byte and blue in the third, so pure red is 0x0000FF and pure
    // blue 0xFF0000.
    EXPECT_EQ(f.color, 0x0000FFu);
    EXPECT_EQ(f.backColor, 0xFF0000u);
    EXPECT_FALSE(f.effects & (kAutoColor | kAutoBackColor));
    EXPECT_EQ(f.lcid, 1043u);
    EXPECT_EQ(f.spacing, -20);
    // Kerning is scaled by ten as heights are, while \expndtw above is taken over unchanged.
    EXPECT_EQ(f.kerning, 120);
    EXPECT_EQ(f.underlineType, 3);
    EXPECT_EQ(ReadOk(Write(colours)), colours);
    // Groups keep their formatting to themselves; \plain resets; \ulnone ends underline.
    const Document groups = ReadOk(head + "a{\\b b}c\\ul d\\ulnone e\\b f\\plain g}");
    std::string bold;
    for (const dsk::rtf::Run& r : groups.paragraphs[0].runs)
        if (r.format.effects & kBold)
            bold += r.text;
    // b is bold inside its group only, and f from \b up to \plain; e comes before the \b.
    EXPECT_EQ(bold, "bf");
    EXPECT_EQ(groups.PlainText(), "abcdefg");
}

TEST(RtfRead, TextForms)
{
    const struct {
        const char* rtf;
        const char* text;
    } cases[] = {
        {"{\\rtf1 a\\'e9b}", "a\xC3\xA9"
                             "b"},
        {"{\\rtf1\\ansi\\ansicpg1251 \\'e4}", "\xD0\xB4"}, // Cyrillic de
        {"{\\rtf1\\uc1 \\u8364?x}", "\xE2\x82\xACx"},
        {"{\\rtf1\\uc2 \\u-4064\\'3f\\'3fx}", "\xEF\x80\xA0x"},
        {"{\\rtf1\\uc0 \\u233 x}", "\xC3\xA9x"},
        {"{\\rtf1 \\u-10179?\\u-8704?}", "\xF0\x9F\x98\x80"},
        {"{\\rtf1 a\\tab b\\line c}", "a\tb\xE2\x80\xA8"
                                      "c"},
        {"{\\rtf1 \\{\\}\\\\}", "{}\\"},
        {"{\\rtf1 a\\par b}", "a\nb"},
        {"{\\rtf1 a\r\n\\par\r\nb}", "a\nb"},
        {"{\\rtf1 {\\*\\unknown x}{\\info{\\title t}}{\\stylesheet{\\s0 Normal;}}y}", "y"},
        {"{\\rtf1 {\\pict\\bin3 }}}}z}", "z"},
        {"{\\rtf1 {\\object{\\objdata 0102}}w}", "w"},
        {"{\\rtf1 a\\page b}", "a\nb"},
    };
    for (const auto& c : cases) {
        const Document doc = ReadOk(c.rtf);
        EXPECT_EQ(doc.PlainText(), c.text) << c.rtf;
        // Only the text is compared after the round trip, not the formatting.
        EXPECT_EQ(ReadOk(Write(doc)).PlainText(), c.text) << c.rtf;
    }
}

TEST(RtfRead, HyperlinkFieldsBecomeLinkRuns)
{
    const Document doc = ReadOk("{\\rtf1 see {\\field{\\*\\fldinst{HYPERLINK \"http://velorne.nl/a b\"}}"
                                "{\\fldrslt{\\ul the site}}} now}");
    // The text before the field, the link itself and the text after it.
    ASSERT_EQ(doc.paragraphs[0].runs.size(), 3u);
    const dsk::rtf::Run& lnk = doc.paragraphs[0].runs[1];
    EXPECT_EQ(lnk.text, "the site");
    EXPECT_EQ(lnk.link, "http://velorne.nl/a b");
    EXPECT_TRUE(lnk.format.effects & kLink);
    // The link must end with its field and not spread to the text behind it.
    EXPECT_FALSE(doc.paragraphs[0].runs[2].format.effects & kLink);
    EXPECT_EQ(ReadOk(Write(doc)), doc);
}

// Two \par and one \page make four paragraphs. The page break becomes a property of the paragraph
// after it, which the writer gives back as \pagebb, so the final comparison also covers that form.
TEST(RtfRead, ParagraphFormatsRoundTrip)
{
    const Document doc = ReadOk("{\\rtf1 \\pard\\li720\\ri360\\fi-360\\qc\\tx100\\tx200 a\\par\\pard\\qr b\\par"
                                "\\pard\\qj c\\page d}");
    ASSERT_EQ(doc.paragraphs.size(), 4u);
    EXPECT_EQ(doc.paragraphs[0].format.leftIndent, 720);
    EXPECT_EQ(doc.paragraphs[0].format.rightIndent, 360);
    EXPECT_EQ(doc.paragraphs[0].format.firstIndent, -360);
    EXPECT_EQ(doc.paragraphs[0].format.align, Align::Center);
    EXPECT_EQ(doc.paragraphs[1].format.align, Align::Right);
    EXPECT_EQ(doc.paragraphs[2].format.align, Align::Justify);
    EXPECT_TRUE(doc.paragraphs[3].format.pageBreakBefore);
    EXPECT_EQ(ReadOk(Write(doc)), doc);
}

TEST(RtfWrite, CharactersOutsideTheCodePageGoAsUnicode)
{
    Document doc = FromPlainText("\xC3\xABz \xE2\x82\xAC \xD0\xB4 \xF0\x9F\x98\x80 {x}");
    const std::string rtf = Write(doc);
    EXPECT_NE(rtf.find("\\'eb"), std::string::npos);
    EXPECT_NE(rtf.find("\\'80"), std::string::npos); // the euro sign is in 1252
    EXPECT_NE(rtf.find("\\u1076?"), std::string::npos);
    EXPECT_NE(rtf.find("\\{x\\}"), std::string::npos);
    EXPECT_EQ(ReadOk(rtf).PlainText(), doc.PlainText());
}

// The flag says whether Read must accept the sample. An accepted one must have at least one
// paragraph, and the writer's output for it must be readable too.
TEST(RtfRead, CorruptAndTruncatedSamplesGiveAnErrorOrText)
{
    const std::string nested(100000, '{');
    const struct {
        std::string bytes;
        bool readable;
    } cases[] = {
        {"", false},
        {"plain text", false},
        {"{\\rtf1 abc", false},                                  // unbalanced: never closed
        {"{\\rtf1 {abc}", false},                                // unbalanced: inner group open
        {"{\\rtf1 abc}}}", true},                                // text after the end is left
        {"{\\rtf1 " + nested + "}", false},                      // nested too deeply
        {"{\\rtf1 \\bin99999999 ab}", false},                    // \bin past the end
        {"{\\rtf1 \\bin-5 ab}", false},                          // negative \bin
        {"{\\rtf1 \\'", false},                                  // \' at the end
        {"{\\rtf1 \\'4", false},                                 // \' with one digit
        {"{\\rtf1 \\'zz}", false},                               // \' without hex digits
        {"{\\rtf1 \\u70000?}", false},                           // \u out of range
        {"{\\rtf1 \\u-40000?}", false},                          // \u out of range
        {"{\\rtf1 \\" + std::string(1 << 20, 'a') + "}", false}, // a 1 MB control word
        {"{\\rtf1 \\fs99999999999 x}", false},                   // parameter too long
        {"{\\rtf1 \\fs2147483648 x}", false},                    // parameter out of range
        {"{\\rtf1 \\fs2147483647 x}", true},                     // in range: clamped
        {"{\\rtf1 \\", false},                                   // backslash at the end
        {"{\\rtf1 {\\fonttbl{\\f0 Arial", false},                // truncated table
        {"{\\rtf1 {\\colortbl\\red300;}\\cf5\\f9 x}", true},     // unknown colour and font
        {"{\\rtf1 \\uc99999 \\u65 abc}", true},
        {"{\\rtf1 {\\field{\\fldrslt x}}}", true}, // a field without instruction
        {"{\\rtf1 \\u-10179?}", true},             // a lone surrogate
    };
    for (const auto& c : cases) {
        const auto r = Read(c.bytes);
        // Only the first 40 bytes go into the message, since some samples are 100,000 bytes or
        // more.
        EXPECT_EQ(std::holds_alternative<Document>(r), c.readable) << c.bytes.substr(0, 40);
        if (const auto* d = std::get_if<Document>(&r)) {
            EXPECT_FALSE(d->paragraphs.empty());
            EXPECT_TRUE(std::holds_alternative<Document>(Read(Write(*d))));
        }
    }
}

// Characters the code page lacks come back as '?', here the Cyrillic letter in 1252 and 1250. The
// literal is split before the b so that it isn't read as part of the hex escape.
TEST(CodePage, ConversionsAndLanguages)
{
    EXPECT_EQ(dsk::AnsiToUtf8CP("", 1250), "");
    EXPECT_EQ(dsk::Utf8ToAnsiCP("", 1250), "");
    EXPECT_EQ(dsk::AnsiToUtf8CP("\x9A", 1250), "\xC5\xA1");
    EXPECT_EQ(dsk::Utf8ToAnsiCP("\xC5\xA1", 1250), "\x9A");
    EXPECT_EQ(dsk::Utf8ToAnsiCP("\xD0\xB4", 1252), "?");
    EXPECT_EQ(dsk::Utf8ToAnsiCP("a\xD0\xB4"
                                "b",
                                1250),
              "a?b");
    // 0x0404 and 0x0804 differ only in the high byte yet need code pages 950 and 936, so the
    // lookup can't go by the low byte alone. Language 0 expects 1252 and charset 0.
    const struct {
        std::uint16_t language;
        int codePage, charset;
    } langs[] = {
        {0x0413, 1252, 0},  {0x0419, 1251, 204}, {0x0405, 1250, 238}, {0x0408, 1253, 161},
        {0x0411, 932, 128}, {0x0404, 950, 136},  {0x0804, 936, 134},  {0x0439, 1252, 0}, // Hindi: none of its own
        {0x0000, 1252, 0},
    };
    for (const auto& l : langs) {
        EXPECT_EQ(dsk::CodePageFromLanguage(l.language), l.codePage) << l.language;
        EXPECT_EQ(dsk::CharsetFromLanguage(l.language), l.charset) << l.language;
    }
}

} // namespace
