#pragma once
// Conversions between 8-bit texts of a Windows code page and UTF-8 (through iconv; 1252
// through the program's own table), and the code pages of language ids.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dsk {

// The system's ANSI code page here.
constexpr int kSystemAnsiCodePage = 1252;

// Empty in, empty out. A character the target cannot hold becomes "?"; bytes the code
// page does not define become U+FFFD. An unknown code page converts as 1252.
std::string AnsiToUtf8CP(std::string_view text, int codePage);
std::string Utf8ToAnsiCP(std::string_view text, int codePage);
// One character (a code point) in the code page, or nothing when it has no byte form.
std::optional<std::string> CodePointToAnsi(char32_t c, int codePage);

// The language's default ANSI code page; the system's for an id without one.
int CodePageFromLanguage(std::uint16_t language);
// The font character set of a code page's language.
int CharsetFromLanguage(std::uint16_t language);
// The code page of a font character set (0 for the document's own).
int CodePageFromCharset(int charset);

// UTF-8 helpers shared by the rich-text code.
void AppendUtf8(std::string& out, char32_t c);
// The code points of a UTF-8 text (malformed bytes give U+FFFD).
std::u32string Utf8ToCodePoints(std::string_view s);
std::string CodePointsToUtf8(std::u32string_view s);
std::u16string Utf8ToUtf16(std::string_view s);
std::string Utf16ToUtf8(std::u16string_view s);

} // namespace dsk
