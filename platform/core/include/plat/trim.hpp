#pragma once
// Cutting blanks off the ends of a text: the one helper every reader of lines uses.
#include <string_view>

namespace plat {

// White space: space, tab, line ends, vertical tab and form feed.
inline constexpr std::string_view kWhiteSpace = " \t\r\n\v\f";

// The text without the blanks at either end (trim) or at its end (trim_right); blanks are
// white space unless given.
std::string_view trim(std::string_view s, std::string_view blanks = kWhiteSpace);
std::string_view trim_right(std::string_view s, std::string_view blanks = kWhiteSpace);

} // namespace plat
