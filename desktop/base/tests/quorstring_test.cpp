/*
 * Checks three text helpers: removing accelerator marks, searching from a position, and replacing
 * all occurrences.
 */
#include <gtest/gtest.h>

#include "desktop/quorobj.hpp"
#include "desktop/quorstring.hpp"

namespace {

TEST(RemoveSingleChars, RemovesAcceleratorMarks)
{
    const struct {
        const char *in, *out;
    } cases[] = {
        {"&Open", "Open"},
        {"A && B", "A & B"},
        {"x&", "x"},
        {"&", ""},
        {"&&", "&"},
        {"", ""},
        {"&&&", "&&"},
        {"a&&&b", "a&&b"},
        {"Achter&naam", "Achternaam"},
        {"&&x&", "&x"},
        {"no marks", "no marks"},
    };
    // In these rows a run of marks comes out one shorter: "a&&&b" gives "a&&b", and a lone mark
    // disappears.
    for (const auto& c : cases)
        EXPECT_EQ(dsk::RemoveSingleChars('&', c.in), c.out) << c.in;
    EXPECT_EQ(dsk::RemoveSingleChars('%', "50%% %d"), "50% d");
}

TEST(InStr, SearchesFromAPosition)
{
    // Positions count from 1 and from the start of the text, not from the start position; 0 means
    // not found.
    EXPECT_EQ(dsk::InStr("b", "abcb", 3), 4);
    EXPECT_EQ(dsk::InStr("b", "abcb", 5), 0);
    EXPECT_EQ(dsk::InStr("b", "abcb", 1), 2);
    EXPECT_EQ(dsk::InStr("", "abcb", 1), 0);
    try {
        dsk::InStr("b", "abc", 0);
        FAIL();
    } catch (const dsk::EAssertionFailed& e) {
        EXPECT_EQ(e.Message(), "aStartPos must be > 0 <InStr>");
    }
}

TEST(ReplaceAll, InsertedTextIsNotSearchedAgain)
{
    const struct {
        const char *text, *from, *to, *result;
    } cases[] = {
        {"a&b&&c", "&", "&&", "a&&b&&&&c"},
        {"\\n\\n", "\\n", "\r\n", "\r\n\r\n"},
        {"aaa", "a", "b", "bbb"},
        {"abc", "", "x", "abc"},
        {"abc", "abc", "", ""},
        {"xax", "a", "aa", "xaax"},
    };
    // The replacement may contain the search text: "xax" with "a" to "aa" stops at "xaax". An
    // empty search text changes nothing.
    for (const auto& c : cases)
        EXPECT_EQ(dsk::ReplaceAll(c.text, c.from, c.to), c.result) << c.text;
}

} // namespace
