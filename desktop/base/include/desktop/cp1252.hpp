#pragma once
// Texts of the desktop programs are bytes in the Windows ANSI code page 1252, held in
// std::string. Every place where text leaves the program (stderr, message boxes, the
// widget toolkit) converts through this one table.
#include <string>

namespace dsk {

// Every byte has a code point (the five unassigned bytes 81, 8D, 8F, 90 and 9D stand for
// the control characters of the same number), so all 256 bytes round-trip.
std::string Cp1252ToUtf8(const std::string& text);
// Characters outside the code page and malformed UTF-8 become "?".
std::string Utf8ToCp1252(const std::string& text);

// Case mapping of the code page's letters (ASCII, accented Latin-1 letters, Š, Œ, Ž, Ÿ);
// ß, µ and the multiplication and division signs keep their case.
char AnsiUpperChar(char c);
char AnsiLowerChar(char c);
std::string AnsiUpperCase(std::string text);
std::string AnsiLowerCase(std::string text);

} // namespace dsk
