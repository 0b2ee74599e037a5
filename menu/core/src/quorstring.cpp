#include "menu/quorstring.hpp"

#include "desktop/quorobj.hpp"

namespace menu {

int PosFrom(const std::string& sub, const std::string& text, int startPos)
{
    dsk::Assert(startPos > 0, "aStartPos must be > 0");
    if (sub.empty() || static_cast<std::size_t>(startPos) > text.size())
        return 0;
    const auto hit = text.find(sub, static_cast<std::size_t>(startPos - 1));
    return hit == std::string::npos ? 0 : static_cast<int>(hit) + 1;
}

std::string ReplaceAll(const std::string& text, const std::string& oldText, const std::string& newText)
{
    if (oldText.empty())
        return text;
    std::string result = text;
    int p = PosFrom(oldText, result, 1);
    while (p > 0) {
        result.replace(static_cast<std::size_t>(p - 1), oldText.size(), newText);
        const int next = p + static_cast<int>(newText.size());
        if (static_cast<std::size_t>(next) > result.size())
            break;
        p = PosFrom(oldText, result, next);
    }
    return result;
}

std::string RightStr(const std::string& text, int length)
{
    dsk::Assert(length >= 0, "RightStr: aLength must be >= 0");
    if (static_cast<std::size_t>(length) >= text.size())
        return text;
    return text.substr(text.size() - static_cast<std::size_t>(length));
}

} // namespace menu
