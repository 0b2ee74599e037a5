#include "desktop/quorstring.hpp"

namespace dsk {

std::string RemoveSingleChars(char ch, std::string s)
{
    std::size_t p = 0;
    while (s.size() >= 1 && p + 1 < s.size()) {
        if (s[p] == ch && s[p + 1] != ch)
            s.erase(p, 1);
        else
            ++p;
    }
    if (!s.empty() && s.back() == ch)
        s.pop_back();
    return s;
}

} // namespace dsk
