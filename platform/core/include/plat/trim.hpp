#pragma once
// Cutting blanks off the ends of a text: the one helper every reader of lines uses. Header
// only, so the test support (which links no product library) uses it too.
#include <string_view>

namespace plat {

// White space: space, tab, line ends, vertical tab and form feed.
inline constexpr std::string_view kWhiteSpace = " \t\r\n\v\f";

// The text without the blanks at either end (trim), at its start (trim_left) or at its end
// (trim_right); blanks are white space unless given.
constexpr std::string_view trim_left(std::string_view s, std::string_view blanks = kWhiteSpace)
{
    const std::size_t first = s.find_first_not_of(blanks);
    return first == std::string_view::npos ? std::string_view() : s.substr(first);
}

constexpr std::string_view trim_right(std::string_view s, std::string_view blanks = kWhiteSpace)
{
    const std::size_t last = s.find_last_not_of(blanks);
    return last == std::string_view::npos ? std::string_view() : s.substr(0, last + 1);
}

constexpr std::string_view trim(std::string_view s, std::string_view blanks = kWhiteSpace)
{
    return trim_right(trim_left(s, blanks), blanks);
}

} // namespace plat
