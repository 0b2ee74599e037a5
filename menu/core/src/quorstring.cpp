/*
 * Takes the last characters of a text.
 */
#include "menu/quorstring.hpp"

#include "desktop/quorobj.hpp"

namespace menu {

std::string RightStr(const std::string& text, int length)
{
    // This comes before the cast, where -1 would turn into a huge size and return the whole text.
    dsk::Assert(length >= 0, "RightStr: aLength must be >= 0");
    if (static_cast<std::size_t>(length) >= text.size())
        return text;
    return text.substr(text.size() - static_cast<std::size_t>(length));
}

} // namespace menu
