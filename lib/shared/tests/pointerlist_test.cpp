/*
 * Checks PointerList and PtrArray with pointers into a small static buffer, so that a list can be
 * read back as a word. Make turns letters into a list and Letters turns the list into a string
 * again, which lets a removal be stated as before and after. The lists hold addresses only, and
 * g_items outlives them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recorded_asserts.hpp"
#include "shared/pointerlist.hpp"

namespace {

char g_items[] = "abcd";

// Each letter is turned into an index into g_items ('c' - 'a' is 2), so only a to d may be used.
PointerList<char> Make(const std::string& letters)
{
    PointerList<char> list;
    for (char c : letters)
        list.Add(&g_items[c - 'a']);
    return list;
}

std::string Letters(PointerList<char>& list)
{
    std::string s;
    for (int i = 0; i < list.Count(); ++i)
        s += *list.Get(i);
    return s;
}

} // namespace

TEST(PointerList, RemoveAtByMode)
{
    // Mode 1 closes the gap and keeps the order; mode 0 moves the last entry into the hole.
    // Removing index 1 from "abcd" gives "acd" and "adc". With "abc" both give "ac", as only one
    // entry follows. Modes 2 and -1 change nothing.
    struct {
        const char* before;
        int index, mode;
        const char* after;
    } cases[] = {
        {"abc", 1, 1, "ac"}, {"abc", 1, 0, "ac"}, {"abcd", 1, 0, "adc"}, {"abcd", 1, 1, "acd"}, {"abcd", 0, 0, "dbc"},
        {"abc", 2, 0, "ab"}, {"abc", 2, 1, "ab"}, {"a", 0, 0, ""},       {"abc", 1, 2, "abc"},  {"abc", 1, -1, "abc"},
    };
    for (const auto& c : cases) {
        PointerList<char> list = Make(c.before);
        list.RemoveAt(c.index, c.mode);
        EXPECT_EQ(Letters(list), c.after) << c.before << " " << c.index << " mode " << c.mode;
    }
    // Without a mode the order of the rest is kept, as the engine's callers expect.
    PointerList<char> list = Make("abcd");
    list.RemoveAt(0);
    EXPECT_EQ(Letters(list), "bcd");
}

TEST(PointerList, BadIndexAssertsAndChangesNothing)
{
    RecordedAsserts asserts;
    PointerList<char> list = Make("abc");
    list.RemoveAt(-1, 1);
    list.RemoveAt(3, 0);
    EXPECT_EQ(list.Get(3), nullptr);
    EXPECT_EQ(Letters(list), "abc");
    // One for each call with a bad index; index 3 equals the count and is already out of range.
    EXPECT_EQ(asserts.Take().size(), 3u);
}

TEST(PointerList, FirstLastCountAndClearThroughTheBase)
{
    PointerList<char> list = Make("abc");
    // First and Last give the address of an entry, hence the double dereference. Last points at
    // the final entry, not past it, so three entries lie 2 apart.
    EXPECT_EQ(**list.First(), 'a');
    EXPECT_EQ(**list.Last(), 'c');
    EXPECT_EQ(list.Last() - list.First(), 2);

    list.Clear(); // forgets the entries, deletes nothing
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.First(), nullptr);
    EXPECT_EQ(list.Last(), nullptr);
    EXPECT_STREQ(g_items, "abcd");
    EXPECT_EQ(list.Add(&g_items[3]), 0);
    EXPECT_EQ(**list.Last(), 'd');
}

TEST(PtrArray, AppendGivesTheSlotAndRemoveKeepsOrder)
{
    RecordedAsserts asserts;
    PtrArray<char> array;
    EXPECT_EQ(array.Append(&g_items[0]), 0);
    // Null is a legal entry and takes up a slot.
    EXPECT_EQ(array.Append(nullptr), 1);
    EXPECT_EQ(array.Append(&g_items[2]), 2);
    EXPECT_EQ(array.Count(), 3);
    EXPECT_EQ(array[1], nullptr);
    array.RemoveAt(0);
    EXPECT_EQ(array[0], nullptr);
    EXPECT_EQ(*array[1], 'c');
    EXPECT_TRUE(asserts.Take().empty());
    // Two entries are left, so index 2 is out of range. It gives null just like the stored null in
    // slot 0; only the assertion tells them apart.
    EXPECT_EQ(array[2], nullptr);
    EXPECT_EQ(asserts.Take(), std::vector<std::string>{"a_Index >= 0 && a_Index < Count()"});
}
