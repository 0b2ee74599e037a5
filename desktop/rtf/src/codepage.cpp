/*
 * Turns bytes of a Windows code page into UTF-8 and back, and maps language ids and font character
 * sets to code pages. Page 1252, and a page missing from the table, goes through the program's own
 * 1252 conversion. Single-byte pages are decoded byte by byte from tables built on first use,
 * while double-byte text is decoded as a whole by iconv; encoding looks characters up in the same
 * tables for both kinds. The tables and the iconv descriptors are shared by all callers, each
 * behind its own lock. The UTF-8 and UTF-16 helpers replace malformed input with U+FFFD instead of
 * failing.
 */
#include "desktop/codepage.hpp"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "desktop/cp1252.hpp"

namespace dsk {

namespace {

struct CodePageCharset {
    int codePage;
    int charset;
};

// Searched from the front in both directions. Membership here is also what makes a code page
// known: any other number is converted as 1252.
constexpr std::array<CodePageCharset, 14> kCodePageCharsets{{
    {1252, 0},
    {1250, 238},
    {1251, 204},
    {1253, 161},
    {1254, 162},
    {1255, 177},
    {1256, 178},
    {1257, 186},
    {1258, 163},
    {874, 222},
    {932, 128},
    {936, 134},
    {949, 129},
    {950, 136},
}};

bool KnownCodePage(int codePage)
{
    for (const CodePageCharset& c : kCodePageCharsets)
        if (c.codePage == codePage)
            return true;
    return false;
}

std::string IconvName(int codePage)
{
    // Gives iconv's name for the page, so 1251 becomes "CP1251".
    return "CP" + std::to_string(codePage);
}

// Owns one iconv descriptor. Copying is deleted because two owners would close the same descriptor
// twice, and the destructor skips the value iconv_open returns on failure.
struct IconvHandle {
    explicit IconvHandle(iconv_t c) : cd(c) {}
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;
    ~IconvHandle()
    {
        if (cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(cd);
    }
    iconv_t cd;
};

// Converts through iconv; false when the conversion cannot be opened.
bool IconvConvert(const char* to, const char* from, std::string_view in, std::string& out, const std::string& bad)
{
    // One descriptor per direction, kept: opening one costs more than most conversions.
    static std::mutex lock;
    // A failed opening stays in the map too, so an unsupported pair is not tried again on each
    // call.
    static std::map<std::pair<std::string, std::string>, IconvHandle> descriptors;
    // Held for the whole conversion, not just the lookup, because a descriptor carries shift state
    // that two threads must not mix.
    const std::lock_guard<std::mutex> hold(lock);
    const auto key = std::make_pair(std::string(to), std::string(from));
    auto it = descriptors.find(key);
    if (it == descriptors.end())
        it = descriptors.try_emplace(key, iconv_open(to, from)).first;
    iconv_t cd = it->second.cd;
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    iconv(cd, nullptr, nullptr, nullptr, nullptr); // the initial shift state
    out.clear();
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    std::array<char, 1024> buf{};
    while (srcLeft > 0) {
        char* dst = buf.data();
        std::size_t dstLeft = buf.size();
        // Moves src and dst forward and lowers both counts, so after an error src stands at the
        // sequence that could not be converted.
        const std::size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buf.data(), buf.size() - dstLeft);
        if (r == static_cast<std::size_t>(-1)) {
            // A full buffer is not a fault in the text: its contents are already appended, and the
            // next round goes on with an empty buffer.
            if (errno == E2BIG)
                continue;
            // An invalid or incomplete sequence: one input byte becomes the stand-in.
            out += bad;
            ++src;
            --srcLeft;
            if (errno == EILSEQ && std::string_view(from) == "UTF-8") {
                // Skip the continuation bytes of the character that did not fit.
                while (srcLeft > 0 && (static_cast<unsigned char>(*src) & 0xC0) == 0x80) {
                    ++src;
                    --srcLeft;
                }
            }
        }
    }
    return true;
}

} // namespace

namespace {

// The pages where a character may take two bytes, so a byte cannot be decoded without its
// neighbour.
bool DoubleByte(int codePage)
{
    return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950;
}

// A code page's characters both ways, made once from iconv: the text of each byte (single-
// byte code pages; empty for a byte the code page leaves undefined) and the bytes of each
// character.
struct CodePageTables {
    std::array<std::string, 256> toUtf8;
    std::unordered_map<char32_t, std::string> fromCodePoint;
};

// Gives U+FFFD for an empty text or for more than one character, which lets the table builder
// treat both as undefined.
char32_t SingleCodePoint(const std::string& utf8)
{
    const std::u32string cps = Utf8ToCodePoints(utf8);
    return cps.size() == 1 ? cps[0] : 0xFFFD;
}

// Decodes every single byte, and for double-byte pages every candidate pair, and records what
// comes out as exactly one character.
std::unique_ptr<CodePageTables> BuildTables(int codePage)
{
    auto t = std::make_unique<CodePageTables>();
    const std::string name = IconvName(codePage);
    auto decode = [&](const std::string& bytes) {
        std::string out;
        if (codePage == 1252)
            return Cp1252ToUtf8(bytes);
        if (!IconvConvert("UTF-8", name.c_str(), bytes, out, "\xEF\xBF\xBD"))
            return Cp1252ToUtf8(bytes);
        return out;
    };
    auto add = [&](const std::string& bytes) {
        const std::string utf8 = decode(bytes);
        const char32_t c = SingleCodePoint(utf8);
        if (c == 0xFFFD)
            return std::string();
        // The first bytes found for a character stay. Single bytes are added before pairs, and
        // pairs in rising order, so the shortest and then the lowest form is the one written.
        t->fromCodePoint.try_emplace(c, bytes);
        return utf8;
    };
    for (int b = 0; b < 256; ++b) {
        const std::string one(1, static_cast<char>(b));
        t->toUtf8[static_cast<std::size_t>(b)] = add(one);
    }
    // The ranges are wider than any one page needs. A pair that is really two characters, such as
    // a complete single-byte character followed by a letter, decodes to two code points and is
    // left out by add.
    if (DoubleByte(codePage))
        for (int lead = 0x81; lead <= 0xFE; ++lead)
            for (int trail = 0x40; trail <= 0xFE; ++trail)
                add(std::string{static_cast<char>(lead), static_cast<char>(trail)});
    return t;
}

// Builds a page's tables on first use. Entries are never removed and sit behind a pointer, so the
// returned reference stays valid after the lock is released. Building takes the iconv lock while
// this one is held; IconvConvert must therefore not call back into here.
const CodePageTables& Tables(int codePage)
{
    static std::mutex lock;
    static std::map<int, std::unique_ptr<CodePageTables>> tables;
    const std::lock_guard<std::mutex> hold(lock);
    auto& t = tables[codePage];
    if (!t)
        t = BuildTables(codePage);
    return *t;
}

} // namespace

std::string AnsiToUtf8CP(std::string_view text, int codePage)
{
    if (text.empty())
        return {};
    if (codePage == 1252 || !KnownCodePage(codePage))
        return Cp1252ToUtf8(std::string(text));
    // Cannot use the table of single bytes, since a lead byte means nothing without its trail
    // byte.
    if (DoubleByte(codePage)) {
        std::string out;
        if (!IconvConvert("UTF-8", IconvName(codePage).c_str(), text, out, "\xEF\xBF\xBD"))
            return Cp1252ToUtf8(std::string(text));
        return out;
    }
    const CodePageTables& t = Tables(codePage);
    std::string out;
    out.reserve(text.size());
    for (char b : text) {
        const std::string& u = t.toUtf8[static_cast<unsigned char>(b)];
        // An empty entry marks a byte the page leaves undefined.
        out += u.empty() ? std::string_view("\xEF\xBF\xBD") : std::string_view(u);
    }
    return out;
}

std::string Utf8ToAnsiCP(std::string_view text, int codePage)
{
    if (text.empty())
        return {};
    if (codePage == 1252 || !KnownCodePage(codePage))
        return Utf8ToCp1252(std::string(text));
    // Serves double-byte pages as well, because their pairs were entered under the character they
    // stand for.
    const CodePageTables& t = Tables(codePage);
    std::string out;
    out.reserve(text.size());
    for (char32_t c : Utf8ToCodePoints(text)) {
        const auto it = t.fromCodePoint.find(c);
        out += it == t.fromCodePoint.end() ? std::string_view("?") : std::string_view(it->second);
    }
    return out;
}

std::optional<std::string> CodePointToAnsi(char32_t c, int codePage)
{
    // ASCII is answered without building or locking any table.
    if (c < 0x80)
        return std::string(1, static_cast<char>(c));
    // The replacement character marks failed decoding, so it is reported as having no byte form.
    if (c == 0xFFFD)
        return std::nullopt;
    const CodePageTables& t = Tables(KnownCodePage(codePage) ? codePage : 1252);
    const auto it = t.fromCodePoint.find(c);
    if (it == t.fromCodePoint.end())
        return std::nullopt;
    return it->second;
}

int CodePageFromLanguage(std::uint16_t language)
{
    // The low ten bits are the primary language and the rest the sublanguage: 0x0419 gives 0x19
    // and so 1251.
    const int primary = language & 0x3FF;
    switch (primary) {
    case 0x01:
    case 0x20:
    case 0x29:
        return 1256;
    case 0x02:
    case 0x19:
    case 0x22:
    case 0x23:
    case 0x2F:
        return 1251;
    case 0x04:
        // The primary id alone does not settle the page here, so the full id is compared: 0x0404
        // gives 950 and 0x0804 gives 936.
        return (language == 0x0404 || language == 0x0C04 || language == 0x1404) ? 950 : 936;
    case 0x05:
    case 0x0E:
    case 0x15:
    case 0x18:
    case 0x1B:
    case 0x1C:
    case 0x24:
        return 1250;
    case 0x1A:
        // Split by the full id as well: 0x0C1A gives 1251, while 0x041A gives 1250.
        return (language == 0x0C1A || language == 0x1C1A) ? 1251 : 1250;
    case 0x08:
        return 1253;
    case 0x0D:
        return 1255;
    case 0x11:
        return 932;
    case 0x12:
        return 949;
    case 0x1E:
        return 874;
    case 0x1F:
    case 0x2C:
        return 1254;
    case 0x25:
    case 0x26:
    case 0x27:
        return 1257;
    case 0x2A:
        return 1258;
    case 0x03:
    case 0x06:
    case 0x07:
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0F:
    case 0x10:
    case 0x13:
    case 0x14:
    case 0x16:
    case 0x17:
    case 0x1D:
    case 0x21:
    case 0x2D:
    case 0x36:
    case 0x38:
    case 0x3E:
    case 0x41:
        return 1252;
    default:
        return kSystemAnsiCodePage; // no ANSI code page of its own
    }
}

int CharsetFromLanguage(std::uint16_t language)
{
    // Goes by way of the code page: language 0x0419 gives page 1251, whose character set is 204.
    const int cp = CodePageFromLanguage(language);
    for (const CodePageCharset& c : kCodePageCharsets)
        if (c.codePage == cp)
            return c.charset;
    return 0;
}

int CodePageFromCharset(int charset)
{
    // Character set 0 is kept out although the table pairs it with 1252, because callers read a
    // result of 0 as "use the document's own page".
    for (const CodePageCharset& c : kCodePageCharsets)
        if (c.charset == charset && charset != 0)
            return c.codePage;
    return 0;
}

void AppendUtf8(std::string& out, char32_t c)
{
    // Surrogates and values past the Unicode range have no UTF-8 form, so they are replaced before
    // the length is chosen.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        c = 0xFFFD;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // Four, six and six bits: U+2014 becomes E2 80 94.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Takes the sequence length from the lead byte and gathers six bits from each continuation byte.
// On malformed input it moves on by a single byte, so the loop always ends and later good
// characters are still found.
std::u32string Utf8ToCodePoints(std::string_view s)
{
    std::u32string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        int extra = 0;
        char32_t c = 0;
        if (b < 0x80) {
            c = b;
        } else if ((b & 0xE0) == 0xC0) {
            extra = 1;
            c = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2;
            c = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3;
            c = b & 0x07;
        } else {
            out += U'\xFFFD';
            ++i;
            continue;
        }
        // The sequence would run past the end. Without this test the loop below would read beyond
        // the view.
        if (i + static_cast<std::size_t>(extra) >= s.size()) {
            out += U'\xFFFD';
            ++i;
            continue;
        }
        bool good = true;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char n = static_cast<unsigned char>(s[i + k]);
            if ((n & 0xC0) != 0x80) {
                good = false;
                break;
            }
            c = (c << 6) | (n & 0x3F);
        }
        // Only the lead byte is given up: C3 followed by "A" yields U+FFFD and then "A".
        if (!good) {
            out += U'\xFFFD';
            ++i;
            continue;
        }
        out += c;
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

std::string CodePointsToUtf8(std::u32string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (char32_t c : s)
        AppendUtf8(out, c);
    return out;
}

std::u16string Utf8ToUtf16(std::string_view s)
{
    std::u16string out;
    out.reserve(s.size());
    for (char32_t c : Utf8ToCodePoints(s)) {
        if (c >= 0x10000) {
            // Splits the twenty bits above 0x10000 into two halves: U+1F600 leaves 0xF600, which
            // gives D83D and DE00.
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        char32_t c = s[i];
        // A surrogate without its partner falls through unchanged, and AppendUtf8 turns it into
        // U+FFFD.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        }
        AppendUtf8(out, c);
    }
    return out;
}

} // namespace dsk
