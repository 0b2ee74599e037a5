/*
 * Searches and edits strings with positions that count from 1, where 0 means not found. PosFrom
 * does the searching for InStr and ReplaceAll.
 */
#include "desktop/quorstring.hpp"

#include "desktop/quorobj.hpp"

namespace dsk {

int PosFrom(const std::string& sub, const std::string& text, int startPos)
{
    Assert(startPos > 0, "aStartPos must be > 0");
    if (sub.empty() || static_cast<std::size_t>(startPos) > text.size())
        return 0;
    // Converts to the 0-based find and back: "b" in "abcb" from position 3 gives 4.
    const auto hit = text.find(sub, static_cast<std::size_t>(startPos - 1));
    return hit == std::string::npos ? 0 : static_cast<int>(hit) + 1;
}

int InStr(const std::string& sub, const std::string& text, int startPos)
{
    try {
        return PosFrom(sub, text, startPos);
    } catch (...) {
        if (AnnotateException("", "InStr", ""))
            throw;
        throw;
    }
}

std::string ReplaceAll(const std::string& text, const std::string& oldText, const std::string& newText)
{
    if (oldText.empty())
        return text;
    std::string result = text;
    int p = PosFrom(oldText, result, 1);
    while (p > 0) {
        result.replace(static_cast<std::size_t>(p - 1), oldText.size(), newText);
        // The search goes on behind the inserted text, so replacing "a" by "aa" ends instead of
        // finding its own output.
        const int next = p + static_cast<int>(newText.size());
        if (static_cast<std::size_t>(next) > result.size())
            break;
        p = PosFrom(oldText, result, next);
    }
    return result;
}

std::string RemoveSingleChars(char ch, std::string s)
{
    std::size_t p = 0;
    while (p + 1 < s.size()) {
        // Each run of ch loses its last character, so "a&b&&c" becomes "ab&c". After an erase p
        // stays, as the next character has moved into its place.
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
