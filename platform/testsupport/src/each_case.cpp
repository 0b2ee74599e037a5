/*
 * Decides whether a test case name passes a filter. filter_selects splits the filter at its first
 * '-', any_matches walks each ':'-separated list, and glob_matches tests one pattern. A name is
 * selected when some positive pattern matches and no negative one does.
 */
#include "each_case.hpp"

namespace testsupport {

namespace {

bool glob_matches(std::string_view pattern, std::string_view text)
{
    // Iterative match with one backtracking point, the last '*'.
    size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
    // For "a*c" against "abcc", the star first takes nothing, then grows to "b" and then "bc",
    // until the final 'c' lands on the end of the text.
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = t;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

bool any_matches(std::string_view patterns, std::string_view name)
{
    while (true) {
        const auto colon = patterns.find(':');
        if (glob_matches(patterns.substr(0, colon), name))
            return true;
        if (colon == std::string_view::npos)
            return false;
        patterns.remove_prefix(colon + 1);
    }
}

} // namespace

bool filter_selects(std::string_view filter, std::string_view name)
{
    const auto dash = filter.find('-');
    std::string_view positive = filter.substr(0, dash);
    // "-Slow.*" has nothing before the dash, so everything is selected except what the negative
    // list matches.
    if (positive.empty())
        positive = "*";
    if (!any_matches(positive, name))
        return false;
    return dash == std::string_view::npos || !any_matches(filter.substr(dash + 1), name);
}

} // namespace testsupport
