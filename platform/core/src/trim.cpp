/*
 * Trims by returning views into the caller's text, which must outlive them.
 */
#include "plat/trim.hpp"

namespace plat {

std::string_view trim(std::string_view s, std::string_view blanks)
{
    const std::size_t first = s.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    // A non-blank exists here, so the second search succeeds: " x " gives 1 - 1 + 1 = 1 character.
    return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

std::string_view trim_right(std::string_view s, std::string_view blanks)
{
    const std::size_t last = s.find_last_not_of(blanks);
    return last == std::string_view::npos ? std::string_view() : s.substr(0, last + 1);
}

} // namespace plat
