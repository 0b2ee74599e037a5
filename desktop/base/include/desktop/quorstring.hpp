#pragma once
// Text routines of the base library, shared by the desktop programs; positions count
// from 1.
#include <string>

namespace dsk {

// 1-based position of the first occurrence of `sub` at or after `startPos`, or 0 (also
// for an empty `sub`). A start position of 0 or less is the assertion "aStartPos must be
// > 0".
int PosFrom(const std::string& sub, const std::string& text, int startPos);
// PosFrom, with the note "<InStr>" on an exception that passes.
int InStr(const std::string& sub, const std::string& text, int startPos);
// Every occurrence of `oldText` replaced by `newText`; inserted text is never searched
// again, and an empty `oldText` replaces nothing.
std::string ReplaceAll(const std::string& text, const std::string& oldText, const std::string& newText);
// Removes accelerator marks: a single `ch` goes, of a doubled one the first stays, and a
// trailing one goes ("&Open" -> "Open", "A && B" -> "A & B", "x&" -> "x").
std::string RemoveSingleChars(char ch, std::string s);

} // namespace dsk
