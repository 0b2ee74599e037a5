// The RTF writer: a font and a colour table from the runs, then one "\pard" group of
// settings per paragraph and "\plain" with the settings of each run.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "desktop/codepage.hpp"
#include "desktop/rtfdoc.hpp"

namespace dsk::rtf {

namespace {

// All three members take part in equality, so one face used with two charsets gets two font table
// entries. They must stay apart because Build picks the code page of a run from its charset.
struct FontKey {
    std::string face;
    std::uint8_t charset;
    std::uint8_t pitchAndFamily;
    bool operator==(const FontKey&) const = default;
};

// Only the high four bits choose the family: 0x22 masks to 0x20 and gives \fswiss. The low two
// bits are the pitch, which Build writes as \fprq.
const char* FamilyWord(std::uint8_t pitchAndFamily)
{
    switch (pitchAndFamily & 0xF0) {
    case 0x10:
        return "\\froman";
    case 0x20:
        return "\\fswiss";
    case 0x30:
        return "\\fmodern";
    case 0x40:
        return "\\fscript";
    case 0x50:
        return "\\fdecor";
    default:
        return "\\fnil";
    }
}

const char* UnderlineWord(std::uint8_t kind)
{
    static const char* const kWords[] = {"\\ul",     "\\ul",      "\\ulw",      "\\uldb",   "\\uld",
                                         "\\uldash", "\\uldashd", "\\uldashdd", "\\ulwave", "\\ulth"};
    return kind < 10 ? kWords[kind] : "\\ul";
}

class Writer {
public:
    Writer(const Document& doc, int codePage) : m_doc(doc), m_codePage(codePage) {}
    std::string Build();

private:
    // Entries are only appended, so an index already written into the body stays valid. Build
    // later numbers the table in the same order.
    int FontIndex(const CharFormat& f)
    {
        const FontKey key{f.face, f.charset, f.pitchAndFamily};
        const auto it = std::find(m_fonts.begin(), m_fonts.end(), key);
        if (it != m_fonts.end())
            return static_cast<int>(it - m_fonts.begin());
        m_fonts.push_back(key);
        return static_cast<int>(m_fonts.size()) - 1;
    }
    // The result counts from 1, because Build writes an empty entry ahead of the colours: the
    // first colour stored is \cf1.
    int ColorIndex(std::uint32_t rgb)
    {
        const auto it = std::find(m_colors.begin(), m_colors.end(), rgb);
        if (it != m_colors.end())
            return static_cast<int>(it - m_colors.begin()) + 1;
        m_colors.push_back(rgb);
        return static_cast<int>(m_colors.size());
    }
    void Text(const std::string& utf8, int codePage);
    void Format(const CharFormat& f);
    // Adds no delimiter after the number, so whatever follows must not begin with a digit. Callers
    // go on with another control word, a space or '?'.
    void Word(const char* w, long long param)
    {
        m_body += w;
        m_body += std::to_string(param);
    }

    const Document& m_doc;
    int m_codePage;
    std::vector<FontKey> m_fonts;
    std::vector<std::uint32_t> m_colors; // entry 0 is the automatic colour
    std::string m_body;
};

void Writer::Text(const std::string& utf8, int codePage)
{
    char hex[8];
    for (char32_t c : Utf8ToCodePoints(utf8)) {
        if (c == '\\' || c == '{' || c == '}') {
            m_body += '\\';
            m_body += static_cast<char>(c);
        } else if (c == '\t') {
            m_body += "\\tab ";
        } else if (c == 0x2028) {
            m_body += "\\line ";
        } else if (c >= 0x20 && c < 0x80) {
            m_body += static_cast<char>(c);
        } else if (c < 0x20) {
            continue; // other control characters are not text
        } else if (const auto ansi = CodePointToAnsi(c, codePage)) {
            for (char b : *ansi) {
                // Each byte of a multibyte character gets its own escape. Without the cast a
                // negative char would be widened, and 0xEB would no longer print as \'eb.
                std::snprintf(hex, sizeof hex, "\\'%02x", static_cast<unsigned char>(b));
                m_body += hex;
            }
        } else {
            auto unit = [&](unsigned u) {
                Word("\\u", u >= 0x8000 ? static_cast<long long>(u) - 65536 : u);
                m_body += '?';
            };
            if (c >= 0x10000) {
                unit(0xD800 + ((c - 0x10000) >> 10));
                unit(0xDC00 + ((c - 0x10000) & 0x3FF));
            } else {
                unit(c);
            }
        }
    }
}

// \plain drops the settings of the run before, so only what differs from the defaults has to
// follow.
void Writer::Format(const CharFormat& f)
{
    m_body += "\\plain";
    Word("\\lang", f.lcid);
    Word("\\f", FontIndex(f));
    // Height is in twentieths of a point and \fs in half points: 320 becomes \fs32, which is 16
    // pt.
    Word("\\fs", f.height / 10);
    Word("\\cf", (f.effects & kAutoColor) ? 0 : ColorIndex(f.color));
    if (!(f.effects & kAutoBackColor))
        Word("\\highlight", ColorIndex(f.backColor));
    if (f.effects & kBold)
        m_body += "\\b";
    if (f.effects & kItalic)
        m_body += "\\i";
    if (f.effects & kUnderline)
        m_body += UnderlineWord(f.underlineType);
    if (f.effects & kStrikeOut)
        m_body += "\\strike";
    if (f.effects & kProtected)
        m_body += "\\protect";
    if (f.effects & kSmallCaps)
        m_body += "\\scaps";
    if (f.effects & kAllCaps)
        m_body += "\\caps";
    if (f.effects & kHidden)
        m_body += "\\v";
    if (f.effects & kOutline)
        m_body += "\\outl";
    if (f.effects & kShadow)
        m_body += "\\shad";
    if (f.effects & kEmboss)
        m_body += "\\embo";
    if (f.effects & kImprint)
        m_body += "\\impr";
    if (f.effects & kSuperscript)
        m_body += "\\super";
    else if (f.effects & kSubscript)
        m_body += "\\sub";
    if (f.offset > 0)
        Word("\\up", f.offset / 10);
    else if (f.offset < 0)
        Word("\\dn", -f.offset / 10);
    if (f.spacing != 0)
        Word("\\expndtw", f.spacing);
    if (f.kerning != 0)
        Word("\\kerning", f.kerning / 10);
    if (f.animation != 0)
        Word("\\animtext", f.animation);
    // Ends the last control word. Without it \b and the text "x" would run together as \bx; a
    // reader swallows this space.
    m_body += ' ';
}

// The body is built first because Format fills the font and colour tables on the way; only then
// can the header be written.
std::string Writer::Build()
{
    for (std::size_t i = 0; i < m_doc.paragraphs.size(); ++i) {
        const Paragraph& p = m_doc.paragraphs[i];
        // \par separates paragraphs and does not end them, so a trailing one would add an empty
        // paragraph on reading.
        if (i > 0)
            m_body += "\\par\r\n";
        m_body += "\\pard";
        if (p.format.pageBreakBefore)
            m_body += "\\pagebb";
        for (int t : p.format.tabs)
            Word("\\tx", t);
        if (p.format.leftIndent != 0)
            Word("\\li", p.format.leftIndent);
        if (p.format.rightIndent != 0)
            Word("\\ri", p.format.rightIndent);
        if (p.format.firstIndent != 0)
            Word("\\fi", p.format.firstIndent);
        static const char* const kAlign[] = {"\\ql", "\\qc", "\\qr", "\\qj"};
        m_body += kAlign[static_cast<int>(p.format.align) & 3];
        for (const rtf::Run& r : p.runs) {
            // A charset without a code page of its own, reported as 0, falls back to the code page
            // of the document.
            const int cp =
                CodePageFromCharset(r.format.charset) != 0 ? CodePageFromCharset(r.format.charset) : m_codePage;
            const bool link = (r.format.effects & kLink) != 0;
            if (link) {
                m_body += "{\\field{\\*\\fldinst{HYPERLINK \"";
                Text(r.link.empty() ? r.text : r.link, m_codePage);
                m_body += "\"}}{\\fldrslt{";
            }
            CharFormat f = r.format;
            f.effects &= ~kLink; // the field gives it back
            Format(f);
            Text(r.text, cp);
            if (link)
                m_body += "}}}";
        }
    }
    std::string head = "{\\rtf1\\ansi\\ansicpg" + std::to_string(m_codePage) + "\\deff0\\uc1{\\fonttbl";
    // Without runs no font was collected, yet \deff0 needs an entry to point to.
    if (m_fonts.empty())
        m_fonts.push_back(FontKey{"Arial", 0, 0x22});
    for (std::size_t i = 0; i < m_fonts.size(); ++i) {
        const FontKey& k = m_fonts[i];
        head += "{\\f" + std::to_string(i) + FamilyWord(k.pitchAndFamily);
        if (k.pitchAndFamily & 3)
            head += "\\fprq" + std::to_string(k.pitchAndFamily & 3);
        head += "\\fcharset" + std::to_string(k.charset) + " ";
        const int cp = CodePageFromCharset(k.charset) != 0 ? CodePageFromCharset(k.charset) : m_codePage;
        // Text can only append to m_body, so the finished body is swapped out while the face name
        // is escaped, and the second swap puts it back.
        std::string body;
        std::swap(body, m_body);
        Text(k.face, cp);
        std::swap(body, m_body);
        head += body + ";}";
    }
    head += "}\r\n{\\colortbl ;";
    char rgb[48];
    for (std::uint32_t c : m_colors) {
        // Red is in the lowest byte: 0x0000FF gives \red255\green0\blue0.
        std::snprintf(rgb, sizeof rgb, "\\red%u\\green%u\\blue%u;", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
        head += rgb;
    }
    head += "}\r\n";
    return head + m_body + "}\r\n";
}

} // namespace

std::string Write(const Document& doc, int codePage)
{
    return Writer(doc, codePage).Build();
}

} // namespace dsk::rtf
