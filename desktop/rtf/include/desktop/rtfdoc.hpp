#pragma once
// A rich-text document: paragraphs of runs, each run a piece of text (UTF-8) with one
// character format and, for a link, its target. Read from and written as RTF.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace dsk::rtf {

// Character effect bits (the rich edit's character-format record uses the same values).
enum : std::uint32_t {
    kBold = 0x1,
    kItalic = 0x2,
    kUnderline = 0x4,
    kStrikeOut = 0x8,
    kProtected = 0x10,
    kLink = 0x20,
    kSmallCaps = 0x40,
    kAllCaps = 0x80,
    kHidden = 0x100,
    kOutline = 0x200,
    kShadow = 0x400,
    kEmboss = 0x800,
    kImprint = 0x1000,
    kSubscript = 0x10000,
    kSuperscript = 0x20000,
    kAutoBackColor = 0x04000000,
    kAutoColor = 0x40000000,
};

// Underline kinds (0 none, 1 single, 2 words, 3 double, 4 dotted, 5 dash, 6 dash-dot,
// 7 dash-dot-dot, 8 wave, 9 thick).
struct CharFormat {
    std::uint32_t effects = kAutoColor | kAutoBackColor;
    int height = 240;        // twips
    int offset = 0;          // twips, up is positive
    std::uint32_t color = 0; // 0x00BBGGRR
    std::uint32_t backColor = 0;
    std::uint8_t charset = 0;
    std::uint8_t pitchAndFamily = 0; // low 2 bits pitch (1 fixed, 2 variable), high nibble family
    std::string face = "Arial";      // UTF-8
    std::uint16_t weight = 400;
    std::int16_t spacing = 0; // twips
    std::uint32_t lcid = 1033;
    std::uint16_t kerning = 0; // twips
    std::uint8_t underlineType = 0;
    std::uint8_t animation = 0;
    bool operator==(const CharFormat&) const = default;
};

enum class Align : std::uint8_t { Left, Center, Right, Justify };

struct ParaFormat {
    int leftIndent = 0;  // twips
    int rightIndent = 0; // twips
    int firstIndent = 0; // twips, relative to the left indent
    Align align = Align::Left;
    std::vector<int> tabs; // twips
    bool pageBreakBefore = false;
    bool operator==(const ParaFormat&) const = default;
};

struct Run {
    std::string text; // UTF-8; '\t' a tab, U+2028 a line break inside the paragraph
    CharFormat format;
    std::string link; // the target of a link run (its format has kLink)
    bool operator==(const Run&) const = default;
};

struct Paragraph {
    ParaFormat format;
    std::vector<Run> runs;
    bool operator==(const Paragraph&) const = default;
};

struct Document {
    std::vector<Paragraph> paragraphs; // never empty after Normalize
    int codePage = 1252;               // the code page the document was written in
    // Merges neighbouring runs of equal format and link, drops empty runs and gives an
    // empty document its one empty paragraph.
    void Normalize();
    // The text with paragraphs separated by "\n".
    std::string PlainText() const;
    bool operator==(const Document& o) const { return paragraphs == o.paragraphs; }
};

// One paragraph per line of text ("\r\n", "\r" or "\n" end a line) in one format.
Document FromPlainText(std::string_view utf8, const CharFormat& format = {});

struct ReadError {
    std::string message;
    std::size_t offset = 0;
};

// Reads RTF bytes. Anything it cannot read (no "{\rtf", unbalanced braces, groups nested
// deeper than kMaxDepth, a control word longer than 32 letters or a parameter out of
// range, "\bin" past the end, a "\'" without two hex digits) is an error.
constexpr int kMaxDepth = 200;
std::variant<Document, ReadError> Read(std::string_view bytes);

// Writes the document as RTF in code page `codePage`: characters outside it go as \uN.
std::string Write(const Document& doc, int codePage = 1252);

} // namespace dsk::rtf
