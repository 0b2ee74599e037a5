#pragma once
// String helpers of the menu: positions are 1-based, as the callers count them.
#include <string>

namespace menu {

// 1-based position of the first occurrence of `sub` at or after `startPos`, or 0.
// A start position of 0 or less is the assertion "aStartPos must be > 0".
int PosFrom(const std::string& sub, const std::string& text, int startPos);
// Every occurrence of `oldText` replaced by `newText`; inserted text is never searched
// again, and an empty `oldText` replaces nothing.
std::string ReplaceAll(const std::string& text, const std::string& oldText, const std::string& newText);
// The last `length` characters (the whole text when shorter); a negative length is the
// assertion "RightStr: aLength must be >= 0".
std::string RightStr(const std::string& text, int length);

} // namespace menu
