// The RTF reader: one pass over the bytes with a stack of group states.
#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "desktop/codepage.hpp"
#include "desktop/rtfdoc.hpp"

namespace dsk::rtf {

namespace {

// Where the bytes of a group go. A nested group starts with its parent's value, so skipping a
// group skips what is nested in it.
enum class Dest : std::uint8_t { Text, FontTable, ColorTable, FieldInst, FieldResult, Skip };

// One font of the font table. The name can only be decoded once the entry ends, since the
// character set that decides its code page may come at any point before that.
struct FontEntry {
    std::string name; // bytes in the font's code page until the entry ends
    int charset = 0;
    std::uint8_t pitchAndFamily = 0;
};

// A field's instruction gathered as text, and the link target taken from it when the field's
// result begins.
struct Field {
    std::string instruction;
    std::string target;
};

// Everything that a closing brace undoes. An opening brace pushes a copy, so changes inside a
// group end with it.
struct GroupState {
    CharFormat chr;
    // Kept as an index apart from chr and looked up when a run is made, so text without a font of
    // its own follows the default font.
    int font = -1; // -1: the default font
    ParaFormat para;
    int uc = 1;
    Dest dest = Dest::Text;
    // An index and not a pointer, because m_fields may move its elements when it grows.
    int field = -1;   // the field whose group this is in
    int fontDef = -1; // in the font table: the entry being read
};

// Reads one text once: Parse moves the finished document out of the object.
class Reader {
public:
    explicit Reader(std::string_view in) : m_in(in) {}

    std::variant<Document, ReadError> Parse();

private:
    // Keeps the first error only, with the position reached. The false result lets callers leave
    // at once, but it is m_error that stops the loop in Parse.
    bool Fail(std::string message)
    {
        if (!m_error)
            m_error = ReadError{std::move(message), m_pos};
        return false;
    }
    bool ControlWord();
    bool ControlSymbol(char c);
    bool Word(const std::string& word, bool hasParam, int param);
    void TextByte(char c);
    void CodePoint(char32_t c);
    void Unicode(int value);
    void FlushText();
    void AppendRun(std::string text);
    CharFormat Resolved() const;
    int TextCodePage() const;
    void EndParagraph(bool pageBreakAfter);
    void ApplyFont(int index);
    CharFormat PlainFormat() const;
    void FinishFontEntry();
    // Needs an open group. Parse ensures this by accepting only text that starts with a brace and
    // stopping when the first group closes. The reference does not survive a push onto the stack.
    GroupState& St() { return m_stack.back(); }
    const GroupState& St() const { return m_stack.back(); }
    // True for the destinations whose characters end up in the document.
    bool InText() const { return St().dest == Dest::Text || St().dest == Dest::FieldResult; }

    std::string_view m_in;
    std::size_t m_pos = 0;
    std::optional<ReadError> m_error;
    std::vector<GroupState> m_stack;
    Document m_doc;
    Paragraph m_para;
    // Set by \page and used up by the paragraph that ends next.
    bool m_nextPageBreak = false;
    std::string m_pending; // text bytes in TextCodePage() not yet decoded
    int m_pendingCodePage = 1252;
    int m_ucSkip = 0;
    char32_t m_highSurrogate = 0;
    bool m_ignorable = false; // "\*" seen at the start of this group
    int m_codePage = 1252;
    int m_defFont = 0;
    std::uint32_t m_defLang = 1033;
    std::map<int, FontEntry> m_fonts;
    // An entry without a value stands for the automatic colour.
    std::vector<std::optional<std::uint32_t>> m_colors;
    std::uint32_t m_red = 0, m_green = 0, m_blue = 0;
    bool m_colorSet = false;
    std::vector<Field> m_fields;
};

// Control words are told apart by a hash first (one compare per word instead of one per
// known word), then confirmed by their text.
constexpr std::uint64_t Fnv(std::string_view s)
{
    std::uint64_t h = 14695981039346656037ull;
    // Each byte is mixed in before the multiplication, and the product wraps around as unsigned
    // arithmetic does.
    for (char c : s)
        h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return h;
}
// Expects the word as w and its hash as h where it is used. The integral_constant forces the known
// word's hash to be computed at compile time, and the text comparison rules out a collision.
#define RTF_IS(name) (h == std::integral_constant<std::uint64_t, Fnv(name)>::value && w == name)

bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Words that open a group whose contents are not body text; without this list, things like style
// names or picture data would show up as text.
bool SkippedDestination(const std::string& w, std::uint64_t h)
{
    return RTF_IS("info") || RTF_IS("pict") || RTF_IS("stylesheet") || RTF_IS("object") || RTF_IS("header") ||
           RTF_IS("footer") || RTF_IS("headerl") || RTF_IS("headerr") || RTF_IS("headerf") || RTF_IS("footerl") ||
           RTF_IS("footerr") || RTF_IS("footerf") || RTF_IS("footnote") || RTF_IS("listtable") ||
           RTF_IS("listoverridetable") || RTF_IS("revtbl") || RTF_IS("rsidtbl") || RTF_IS("generator") ||
           RTF_IS("themedata") || RTF_IS("colorschememapping") || RTF_IS("latentstyles") || RTF_IS("datastore") ||
           RTF_IS("xmlnstbl") || RTF_IS("filetbl") || RTF_IS("nonshppict") || RTF_IS("shppict") || RTF_IS("shp") ||
           RTF_IS("annotation") || RTF_IS("atnid") || RTF_IS("atnauthor") || RTF_IS("xe") || RTF_IS("tc") ||
           RTF_IS("bkmkstart") || RTF_IS("bkmkend") || RTF_IS("userprops");
}

// Returns the number stored in CharFormat::underlineType, or 0 for a word that is no underline,
// which Word uses to move on to its other tests.
std::uint8_t UnderlineKind(const std::string& w, std::uint64_t h)
{
    if (RTF_IS("ul"))
        return 1;
    if (RTF_IS("ulw"))
        return 2;
    if (RTF_IS("uldb"))
        return 3;
    if (RTF_IS("uld"))
        return 4;
    if (RTF_IS("uldash"))
        return 5;
    if (RTF_IS("uldashd"))
        return 6;
    if (RTF_IS("uldashdd"))
        return 7;
    if (RTF_IS("ulwave"))
        return 8;
    if (RTF_IS("ulth"))
        return 9;
    return 0;
}

// Finds the address in a field instruction: HYPERLINK "a b" gives a b, while an address without
// quotes ends at the next blank. Any other kind of field gives an empty target, and so no link.
std::string HyperlinkTarget(const std::string& instruction)
{
    std::size_t i = instruction.find_first_not_of(" \t\r\n");
    if (i == std::string::npos || instruction.compare(i, 9, "HYPERLINK") != 0)
        return {};
    i += 9;
    while (i < instruction.size()) {
        while (i < instruction.size() && (instruction[i] == ' ' || instruction[i] == '\t'))
            ++i;
        if (i >= instruction.size())
            break;
        if (instruction[i] == '\\') { // a switch such as \l: skip it and its argument
            i += 2;
            continue;
        }
        if (instruction[i] == '"') {
            const std::size_t end = instruction.find('"', i + 1);
            // With no closing quote the rest of the instruction is taken.
            return instruction.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
        }
        const std::size_t end = instruction.find_first_of(" \t", i);
        return instruction.substr(i, end == std::string::npos ? std::string::npos : end - i);
    }
    return {};
}

// Limits the value while it is still wide, so callers can scale a parameter first without
// overflowing the narrower type.
template <typename T>
T Clamp(long long v, long long lo, long long hi)
{
    return static_cast<T>(std::clamp(v, lo, hi));
}

} // namespace

// The default format in the document's default language, used for the outermost group and for
// \plain.
CharFormat Reader::PlainFormat() const
{
    CharFormat f;
    f.lcid = m_defLang;
    return f;
}

// The page for text bytes comes from the font in effect, or the default font: character set 204
// means 1251. A font that is not defined, or whose character set has no page, leaves the
// document's page.
int Reader::TextCodePage() const
{
    const int index = St().font >= 0 ? St().font : m_defFont;
    const auto it = m_fonts.find(index);
    if (it != m_fonts.end()) {
        const int cp = CodePageFromCharset(it->second.charset);
        if (cp != 0)
            return cp;
    }
    return m_codePage;
}

// Joins the group's character format with the font's name, character set and pitch, which the
// group holds only as an index.
CharFormat Reader::Resolved() const
{
    CharFormat f = St().chr;
    const int index = St().font >= 0 ? St().font : m_defFont;
    const auto it = m_fonts.find(index);
    if (it != m_fonts.end()) {
        f.face = it->second.name;
        f.charset = static_cast<std::uint8_t>(it->second.charset);
        f.pitchAndFamily = it->second.pitchAndFamily;
    }
    if (St().dest == Dest::FieldResult && St().field >= 0) {
        const std::string& target = m_fields[static_cast<std::size_t>(St().field)].target;
        // Only a field with a target marks its result as a link, so the results of other fields
        // stay ordinary text.
        if (!target.empty())
            f.effects |= kLink;
    }
    return f;
}

// Decodes the gathered bytes and hands them on in the state of the current group. It must
// therefore run before a format, font or group changes, or the text would take on the later state.
void Reader::FlushText()
{
    if (m_pending.empty())
        return;
    std::string text = AnsiToUtf8CP(m_pending, m_pendingCodePage);
    m_pending.clear();
    if (St().dest == Dest::FieldInst) {
        // The index is valid here, because this destination is only set inside a field.
        m_fields[static_cast<std::size_t>(St().field)].instruction += text;
        return;
    }
    AppendRun(std::move(text));
}

void Reader::AppendRun(std::string text)
{
    rtf::Run r{std::move(text), Resolved(), {}};
    if (St().dest == Dest::FieldResult && St().field >= 0)
        r.link = m_fields[static_cast<std::size_t>(St().field)].target;
    // Special characters arrive one at a time, so without merging, each would leave a run of its
    // own.
    if (!m_para.runs.empty() && m_para.runs.back().format == r.format && m_para.runs.back().link == r.link)
        m_para.runs.back().text += r.text;
    else
        m_para.runs.push_back(std::move(r));
}

void Reader::TextByte(char c)
{
    // Counts a fallback character before looking at the destination, so it is dropped wherever it
    // stands.
    if (m_ucSkip > 0) {
        --m_ucSkip;
        return;
    }
    switch (St().dest) {
    case Dest::Text:
    case Dest::FieldResult:
    case Dest::FieldInst: {
        // Bytes are gathered instead of decoded singly, since a character may need two: in page
        // 932, \'83\'41 is one character. Field instructions use the document's page whatever the
        // font.
        const int cp = St().dest == Dest::FieldInst ? m_codePage : TextCodePage();
        if (!m_pending.empty() && cp != m_pendingCodePage)
            FlushText();
        m_pendingCodePage = cp;
        m_pending += c;
        break;
    }
    case Dest::FontTable:
        if (c == ';')
            FinishFontEntry();
        else if (St().fontDef >= 0)
            m_fonts[St().fontDef].name += c;
        break;
    case Dest::ColorTable:
        if (c == ';') {
            // An entry with no component given is automatic. The table ";\red255\green0\blue0;"
            // has an automatic entry 0 and 0x0000FF as entry 1, red being the lowest byte.
            m_colors.push_back(m_colorSet ? std::optional<std::uint32_t>(m_red | (m_green << 8) | (m_blue << 16))
                                          : std::nullopt);
            m_red = m_green = m_blue = 0;
            m_colorSet = false;
        }
        break;
    case Dest::Skip:
        break;
    }
}

// Turns the collected name bytes into UTF-8 and closes the entry. Clearing fontDef keeps the
// closing brace from decoding the name a second time.
void Reader::FinishFontEntry()
{
    if (St().fontDef < 0)
        return;
    FontEntry& e = m_fonts[St().fontDef];
    int cp = CodePageFromCharset(e.charset);
    e.name = AnsiToUtf8CP(e.name, cp != 0 ? cp : m_codePage);
    while (!e.name.empty() && e.name.back() == ' ')
        e.name.pop_back();
    St().fontDef = -1;
}

// Adds a character that is already known as a code point. The waiting bytes go first to keep the
// order of the text, and outside text and field instructions the character is dropped.
void Reader::CodePoint(char32_t c)
{
    if (!InText() && St().dest != Dest::FieldInst)
        return;
    FlushText();
    std::string utf8;
    AppendUtf8(utf8, c);
    if (St().dest == Dest::FieldInst) {
        m_fields[static_cast<std::size_t>(St().field)].instruction += utf8;
        return;
    }
    AppendRun(std::move(utf8));
}

void Reader::Unicode(int value)
{
    // The parameter is often written as a signed 16-bit number: -3913 stands for 61623, which is
    // U+F0B7.
    const char32_t u = static_cast<char32_t>(value < 0 ? value + 65536 : value);
    if (u >= 0xD800 && u <= 0xDBFF) {
        m_highSurrogate = u;
        return;
    }
    if (u >= 0xDC00 && u <= 0xDFFF) {
        if (m_highSurrogate != 0)
            CodePoint(0x10000 + ((m_highSurrogate - 0xD800) << 10) + (u - 0xDC00));
        else
            CodePoint(0xFFFD);
        m_highSurrogate = 0;
        return;
    }
    // The held half was not followed by its partner, so it is replaced before the new character is
    // added.
    if (m_highSurrogate != 0)
        CodePoint(0xFFFD);
    m_highSurrogate = 0;
    CodePoint(u);
}

// A paragraph takes the format in effect at its end, not at its start. Outside text the mark is
// ignored.
void Reader::EndParagraph(bool pageBreakAfter)
{
    FlushText();
    if (St().dest != Dest::Text && St().dest != Dest::FieldResult)
        return;
    m_para.format = St().para;
    if (m_nextPageBreak)
        m_para.format.pageBreakBefore = true;
    // Set after the test above, so that the break goes to the following paragraph and not to the
    // one ending here.
    m_nextPageBreak = pageBreakAfter;
    m_doc.paragraphs.push_back(std::move(m_para));
    m_para = Paragraph{};
}

void Reader::ApplyFont(int index)
{
    // The number is not checked here: Resolved and TextCodePage cope with a font that is not in
    // the table.
    St().font = index;
}

// Handles a backslash followed by something other than a letter; m_pos is already past that
// character.
bool Reader::ControlSymbol(char c)
{
    switch (c) {
    case '\\':
    case '{':
    case '}':
        TextByte(c);
        return true;
    case '~':
        // These symbols count as one fallback character, just like a plain byte.
        if (m_ucSkip > 0)
            --m_ucSkip;
        else
            CodePoint(0xA0);
        return true;
    case '_':
        if (m_ucSkip > 0)
            --m_ucSkip;
        else
            CodePoint(0x2011);
        return true;
    case '*':
        // Only remembered here; the next control word decides whether its group is skipped.
        m_ignorable = true;
        return true;
    // An escaped line break ends a paragraph as \par does. After "\" and "\r\n", the "\n" left
    // over is an ordinary line break, which Parse ignores.
    case '\r':
    case '\n':
        FlushText();
        EndParagraph(false);
        return true;
    case '\'': {
        if (m_pos + 2 > m_in.size())
            return Fail("\\' at the end of the text");
        const int hi = HexDigit(m_in[m_pos]);
        const int lo = HexDigit(m_in[m_pos + 1]);
        if (hi < 0 || lo < 0)
            return Fail("\\' without two hex digits");
        m_pos += 2;
        // Sent on as a raw byte, so it is decoded together with its neighbours and counts as one
        // fallback character; \'e9 is 14 * 16 + 9 = 233.
        TextByte(static_cast<char>(hi * 16 + lo));
        return true;
    }
    default: // \- \| \: and others carry nothing here
        return true;
    }
}

// Reads the letters, an optional signed number and one closing blank, then acts on the word. On
// entry m_pos is at the first letter.
bool Reader::ControlWord()
{
    const std::size_t start = m_pos;
    while (m_pos < m_in.size() && IsLetter(m_in[m_pos])) {
        ++m_pos;
        if (m_pos - start > 32)
            return Fail("control word longer than 32 letters");
    }
    std::string word(m_in.substr(start, m_pos - start));
    bool hasParam = false;
    long long param = 0;
    bool negative = false;
    // A minus sign belongs to the word only when a digit follows; otherwise it is left to be read
    // as text.
    if (m_pos < m_in.size() && m_in[m_pos] == '-' && m_pos + 1 < m_in.size() && m_in[m_pos + 1] >= '0' &&
        m_in[m_pos + 1] <= '9') {
        negative = true;
        ++m_pos;
    }
    const std::size_t digits = m_pos;
    while (m_pos < m_in.size() && m_in[m_pos] >= '0' && m_in[m_pos] <= '9') {
        // Ten digits always fit a long long, so the sum cannot overflow before the range is tested
        // below.
        if (m_pos - digits >= 10)
            return Fail("control word parameter too long");
        param = param * 10 + (m_in[m_pos] - '0');
        ++m_pos;
        hasParam = true;
    }
    if (negative)
        param = -param;
    if (param > 2147483647LL || param < -2147483648LL)
        return Fail("control word parameter out of range");
    // A single blank ends the word and is not text; a second one is.
    if (m_pos < m_in.size() && m_in[m_pos] == ' ')
        ++m_pos;
    return Word(word, hasParam, static_cast<int>(param));
}

bool Reader::Word(const std::string& w, bool hasParam, int param)
{
    const std::uint64_t h = Fnv(w);
    // Comes before all other tests, even in skipped groups, because the raw bytes may contain
    // braces and backslashes that must not be parsed.
    if (RTF_IS("bin")) {
        if (!hasParam || param < 0 || static_cast<std::size_t>(param) > m_in.size() - m_pos)
            return Fail("\\bin count past the end");
        m_pos += static_cast<std::size_t>(param);
        m_ignorable = false;
        return true;
    }
    if (m_ucSkip > 0) { // a control word stands for one skipped character
        --m_ucSkip;
        m_ignorable = false;
        return true;
    }
    // Taken over and cleared at once, so that \* affects this word alone.
    const bool ignorable = m_ignorable;
    m_ignorable = false;
    // Text read so far must be stored under the old format before the word changes it.
    FlushText();
    GroupState& s = St();
    CharFormat& f = s.chr;
    // A switch without a number, or with one other than 0, turns on: \b and \b1 set bold, \b0
    // clears it.
    const bool on = !hasParam || param != 0;
    auto effect = [&](std::uint32_t bit) {
        if (on)
            f.effects |= bit;
        else
            f.effects &= ~bit;
    };

    // Destinations.
    if (RTF_IS("fonttbl")) {
        s.dest = Dest::FontTable;
        return true;
    }
    if (RTF_IS("colortbl")) {
        s.dest = Dest::ColorTable;
        return true;
    }
    // Nested groups copy the index, which is how the instruction and the result find the same
    // field.
    if (RTF_IS("field")) {
        m_fields.emplace_back();
        s.field = static_cast<int>(m_fields.size()) - 1;
        return true;
    }
    // Tested before the rule for \*, since the instruction is usually written as {\*\fldinst ...}
    // and would otherwise be skipped.
    if (RTF_IS("fldinst")) {
        if (s.field < 0) {
            s.dest = Dest::Skip;
        } else {
            s.dest = Dest::FieldInst;
        }
        return true;
    }
    if (RTF_IS("fldrslt")) {
        if (s.field >= 0) {
            Field& fd = m_fields[static_cast<std::size_t>(s.field)];
            // The closing brace of the instruction group has already stored its text, so the
            // target can be worked out now, before the first run of the result needs it.
            if (fd.target.empty())
                fd.target = HyperlinkTarget(fd.instruction);
            s.dest = Dest::FieldResult;
        }
        return true;
    }
    // An unknown word after \* makes its whole group skippable, as RTF intends; the listed words
    // do so without the mark.
    if (ignorable || SkippedDestination(w, h)) {
        if (ignorable || s.dest != Dest::Skip)
            s.dest = Dest::Skip;
        return true;
    }
    if (s.dest == Dest::Skip)
        return true;

    if (s.dest == Dest::FontTable) {
        if (RTF_IS("f")) {
            s.fontDef = param;
            // Starts from an empty entry, so a font number defined twice keeps only the later
            // definition.
            m_fonts[param] = FontEntry{};
        } else if (s.fontDef >= 0) {
            FontEntry& e = m_fonts[s.fontDef];
            if (RTF_IS("fcharset"))
                e.charset = std::clamp(param, 0, 255);
            else if (RTF_IS("fprq"))
                e.pitchAndFamily = static_cast<std::uint8_t>((e.pitchAndFamily & 0xF0) | (param & 3));
            else if (RTF_IS("fnil") || RTF_IS("froman") || RTF_IS("fswiss") || RTF_IS("fmodern") || RTF_IS("fscript") ||
                     RTF_IS("fdecor") || RTF_IS("ftech") || RTF_IS("fbidi")) {
                const int family = RTF_IS("froman")    ? 0x10
                                   : RTF_IS("fswiss")  ? 0x20
                                   : RTF_IS("fmodern") ? 0x30
                                   : RTF_IS("fscript") ? 0x40
                                   : RTF_IS("fdecor")  ? 0x50
                                                       : 0;
                e.pitchAndFamily = static_cast<std::uint8_t>((e.pitchAndFamily & 0x0F) | family);
            }
        }
        return true;
    }
    if (s.dest == Dest::ColorTable) {
        const std::uint32_t v = static_cast<std::uint32_t>(std::clamp(param, 0, 255));
        // Any component marks the entry as set, even a 0, which keeps black apart from the
        // automatic colour.
        if (RTF_IS("red"))
            m_red = v, m_colorSet = true;
        else if (RTF_IS("green"))
            m_green = v, m_colorSet = true;
        else if (RTF_IS("blue"))
            m_blue = v, m_colorSet = true;
        return true;
    }

    // Document settings.
    if (RTF_IS("ansicpg")) {
        // A number outside 1 to 65535 falls back to 1252.
        m_codePage = param > 0 && param < 65536 ? param : 1252;
        if (AnsiToUtf8CP("A", m_codePage) != "A")
            m_codePage = 1252;
        m_doc.codePage = m_codePage;
    } else if (RTF_IS("deff")) {
        m_defFont = param;
    } else if (RTF_IS("deflang")) {
        m_defLang = static_cast<std::uint32_t>(param) & 0xFFFF;
        // The current group follows at once; later \plain words pick the language up through
        // PlainFormat.
        f.lcid = m_defLang;
    } else if (RTF_IS("uc")) {
        // Belongs to the group, so the closing brace brings the earlier count back.
        s.uc = std::clamp(param, 0, 16);
    } else if (RTF_IS("u")) {
        // Accepts the signed and the unsigned way of writing a 16-bit value.
        if (!hasParam || param < -32768 || param > 65535)
            return Fail("\\u out of range");
        Unicode(param);
        m_ucSkip = s.uc;
    }
    // Special characters.
    else if (RTF_IS("par") || RTF_IS("row")) {
        EndParagraph(false);
    } else if (RTF_IS("page")) {
        EndParagraph(true);
    } else if (RTF_IS("line")) {
        CodePoint(0x2028);
    } else if (RTF_IS("tab") || RTF_IS("cell")) {
        CodePoint('\t');
    } else if (RTF_IS("emdash")) {
        CodePoint(0x2014);
    } else if (RTF_IS("endash")) {
        CodePoint(0x2013);
    } else if (RTF_IS("bullet")) {
        CodePoint(0x2022);
    } else if (RTF_IS("lquote")) {
        CodePoint(0x2018);
    } else if (RTF_IS("rquote")) {
        CodePoint(0x2019);
    } else if (RTF_IS("ldblquote")) {
        CodePoint(0x201C);
    } else if (RTF_IS("rdblquote")) {
        CodePoint(0x201D);
    } else if (RTF_IS("emspace")) {
        CodePoint(0x2003);
    } else if (RTF_IS("enspace")) {
        CodePoint(0x2002);
    }
    // Paragraph formatting.
    else if (RTF_IS("pard")) {
        s.para = ParaFormat{};
    } else if (RTF_IS("tx")) {
        // Further tab stops are ignored, which bounds the list that each paragraph copies.
        if (s.para.tabs.size() < 64)
            s.para.tabs.push_back(std::clamp(param, 0, 32767 * 20));
    } else if (RTF_IS("li")) {
        s.para.leftIndent = std::clamp(param, -32767 * 20, 32767 * 20);
    } else if (RTF_IS("ri")) {
        s.para.rightIndent = std::clamp(param, -32767 * 20, 32767 * 20);
    } else if (RTF_IS("fi")) {
        s.para.firstIndent = std::clamp(param, -32767 * 20, 32767 * 20);
    } else if (RTF_IS("ql")) {
        s.para.align = Align::Left;
    } else if (RTF_IS("qc")) {
        s.para.align = Align::Center;
    } else if (RTF_IS("qr")) {
        s.para.align = Align::Right;
    } else if (RTF_IS("qj")) {
        s.para.align = Align::Justify;
    } else if (RTF_IS("pagebb")) {
        s.para.pageBreakBefore = on;
    }
    // Character formatting.
    else if (RTF_IS("plain")) {
        // Resets the character format only; the paragraph's is left to \pard.
        f = PlainFormat();
        s.font = -1;
    } else if (RTF_IS("f")) {
        ApplyFont(param);
    } else if (RTF_IS("fs")) {
        // The parameter is in half-points of 10 twips each: \fs24 gives 240, the default height.
        f.height = Clamp<int>(static_cast<long long>(param) * 10, 0, 1638 * 20);
    } else if (RTF_IS("b")) {
        effect(kBold);
        // The weight is kept in step with the bold bit.
        f.weight = on ? 700 : 400;
    } else if (RTF_IS("i")) {
        effect(kItalic);
    } else if (const std::uint8_t ul = UnderlineKind(w, h); ul != 0) {
        effect(kUnderline);
        f.underlineType = on ? ul : 0;
    } else if (RTF_IS("ulnone")) {
        f.effects &= ~kUnderline;
        f.underlineType = 0;
    } else if (RTF_IS("strike")) {
        effect(kStrikeOut);
    } else if (RTF_IS("protect")) {
        effect(kProtected);
    } else if (RTF_IS("caps")) {
        effect(kAllCaps);
    } else if (RTF_IS("scaps")) {
        effect(kSmallCaps);
    } else if (RTF_IS("v")) {
        effect(kHidden);
    } else if (RTF_IS("outl")) {
        effect(kOutline);
    } else if (RTF_IS("shad")) {
        effect(kShadow);
    } else if (RTF_IS("embo")) {
        effect(kEmboss);
    } else if (RTF_IS("impr")) {
        effect(kImprint);
    } else if (RTF_IS("super")) {
        // Each of the two clears the other, so a run is never both.
        f.effects = (f.effects & ~kSubscript) | kSuperscript;
    } else if (RTF_IS("sub")) {
        f.effects = (f.effects & ~kSuperscript) | kSubscript;
    } else if (RTF_IS("nosupersub")) {
        f.effects &= ~(kSubscript | kSuperscript);
    } else if (RTF_IS("up")) {
        f.offset = Clamp<int>(static_cast<long long>(hasParam ? param : 6) * 10, -32767 * 20, 32767 * 20);
    } else if (RTF_IS("dn")) {
        f.offset = Clamp<int>(-static_cast<long long>(hasParam ? param : 6) * 10, -32767 * 20, 32767 * 20);
    } else if (RTF_IS("cf")) {
        // An index past the table, or an automatic entry, returns the text to the automatic
        // colour.
        if (param >= 0 && static_cast<std::size_t>(param) < m_colors.size() &&
            m_colors[static_cast<std::size_t>(param)]) {
            f.color = *m_colors[static_cast<std::size_t>(param)];
            f.effects &= ~kAutoColor;
        } else {
            f.color = 0;
            f.effects |= kAutoColor;
        }
    } else if (RTF_IS("cb") || RTF_IS("highlight")) {
        // Unlike the text colour, index 0 here means no background, whatever the table holds
        // there.
        if (param > 0 && static_cast<std::size_t>(param) < m_colors.size() &&
            m_colors[static_cast<std::size_t>(param)]) {
            f.backColor = *m_colors[static_cast<std::size_t>(param)];
            f.effects &= ~kAutoBackColor;
        } else {
            f.backColor = 0;
            f.effects |= kAutoBackColor;
        }
    } else if (RTF_IS("lang")) {
        f.lcid = static_cast<std::uint32_t>(param) & 0xFFFF;
    } else if (RTF_IS("expndtw")) {
        f.spacing = Clamp<std::int16_t>(param, -32768, 32767);
    } else if (RTF_IS("expnd")) {
        // Quarter-points of 5 twips, where \expndtw above gives twips directly: \expnd4 is 20.
        f.spacing = Clamp<std::int16_t>(static_cast<long long>(param) * 5, -32768, 32767);
    } else if (RTF_IS("kerning")) {
        f.kerning = Clamp<std::uint16_t>(static_cast<long long>(param) * 10, 0, 65535);
    } else if (RTF_IS("animtext")) {
        f.animation = Clamp<std::uint8_t>(param, 0, 255);
    }
    // Unknown words are passed over without error.
    return true;
}

// Checks the opening, then walks the bytes until the first group closes, an error is set or the
// input ends. Anything after that closing brace is not looked at.
std::variant<Document, ReadError> Reader::Parse()
{
    std::size_t first = 0;
    while (first < m_in.size() &&
           (m_in[first] == ' ' || m_in[first] == '\r' || m_in[first] == '\n' || m_in[first] == '\t'))
        ++first;
    if (m_in.substr(first, 5) != "{\\rtf")
        return ReadError{"not an RTF text", first};
    m_pos = first;
    bool closed = false;
    m_stack.reserve(16);
    while (m_pos < m_in.size() && !closed && !m_error) {
        const char c = m_in[m_pos++];
        switch (c) {
        case '{':
            // Stored before the push, while the state is still that of the outer group.
            FlushText();
            // A brace ends the run of fallback characters, even when fewer came than announced.
            m_ucSkip = 0;
            if (static_cast<int>(m_stack.size()) >= kMaxDepth) {
                Fail("groups nested too deeply");
                break;
            }
            if (m_stack.empty()) {
                m_stack.emplace_back();
                St().chr = PlainFormat();
            } else {
                // push_back may be given the vector's own last element, even when it has to grow.
                m_stack.push_back(St());
                if (St().dest == Dest::FontTable)
                    St().fontDef = -1;
            }
            m_ignorable = false;
            break;
        case '}':
            // Must come before the pop, because the format and the field of this text are in the
            // closing group.
            FlushText();
            m_ucSkip = 0;
            // Covers an entry that was not ended by ";".
            if (St().dest == Dest::FontTable && St().fontDef >= 0)
                FinishFontEntry();
            // Looks at the parent to tell the end of the table itself from the end of a group
            // inside it.
            if (St().dest == Dest::ColorTable && m_colorSet && m_stack.size() >= 2 &&
                m_stack[m_stack.size() - 2].dest != Dest::ColorTable) {
                // A last entry without its ";".
                m_colors.push_back(m_red | (m_green << 8) | (m_blue << 16));
                m_colorSet = false;
            }
            if (m_stack.size() == 1)
                m_para.format = St().para; // the last paragraph keeps the format in effect
            m_stack.pop_back();
            if (m_stack.empty())
                closed = true;
            break;
        case '\\':
            if (m_pos >= m_in.size()) {
                Fail("\\ at the end of the text");
                break;
            }
            if (IsLetter(m_in[m_pos]))
                ControlWord();
            else
                ControlSymbol(m_in[m_pos++]);
            break;
        case '\r':
        // Bare line breaks only lay out the file; paragraphs come from control words.
        case '\n':
            break;
        case '\t':
            if (m_ucSkip > 0)
                --m_ucSkip;
            else
                CodePoint('\t');
            break;
        default:
            // The cast matters where char is signed: bytes from 0x80 up would be negative and get
            // lost.
            if (static_cast<unsigned char>(c) >= 0x20) // other control bytes carry nothing
                TextByte(c);
            break;
        }
    }
    // Tested first, because an error leaves groups open and would otherwise be reported as
    // unbalanced braces.
    if (m_error)
        return *m_error;
    if (!closed)
        return ReadError{"unbalanced braces: the text ends inside a group", m_pos};
    // The text after the last paragraph mark is the last paragraph.
    m_doc.paragraphs.push_back(std::move(m_para));
    // The text ended after a \page, so the break falls on this last paragraph, even an empty one.
    if (m_nextPageBreak)
        m_doc.paragraphs.back().format.pageBreakBefore = true;
    m_doc.Normalize();
    // Needs the explicit move: a member, unlike a local variable, would be copied.
    return std::move(m_doc);
}

std::variant<Document, ReadError> Read(std::string_view bytes)
{
    return Reader(bytes).Parse();
}

} // namespace dsk::rtf
