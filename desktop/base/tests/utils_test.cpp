/*
 * Checks text comparison and collation, accent stripping, small number and memory helpers, and the
 * string lists. Text has one byte per character, with accented letters written as hex escapes.
 * CompareStrings weighs the texts without accents first and looks at accents only when those are
 * equal, and sorted lists show the same order. TStringList ignores duplicates by default once
 * sorted, while TUniqueStringList refuses them. A unique list frees the objects attached to its
 * entries only when it is created with uslOwnsObjects.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "desktop/utils.hpp"

namespace {

using namespace dsk;

TEST(CompareStrings, Examples)
{
    const struct {
        const char *a, *b;
        // Three options cut a text before comparing. coCommonLength shortens the longer text to
        // the length of the other, coFirstStartsWithSecond cuts only the first to the length of
        // the second, and coSecondStartsWithFirst does the reverse. "abc" against "abcdef" is thus
        // equal under the last one but smaller under the middle one, where there is nothing to
        // cut.
        TCompareOptions options;
        int expected;
    } cases[] = {
        {"abc", "abd", 0, -1},
        {"b", "A", 0, 1},
        {"a", "A", 0, 0},
        {"a", "A", coCaseSensitive, -1},
        {"A", "a", coCaseSensitive, 1},
        {"\xE9lan", "elan", 0, 1}, // equal without accents: the accented one after
        {"Zo\xEB", "Zoe", coCaseSensitive, 1},
        {"Zo\xEB", "ZOE", 0, 1},  // ë takes the weight of Ë
        {"\xE9", "\xC9", 0, 0},   // é, ê, ë fold onto their capitals
        {"\xE0", "\xC0", 0, 1},   // other accented lower-case letters keep theirs
        {"\xE9lan", "ez", 0, -1}, // the stripped texts decide when they differ
        {"abcdef", "abc", coCommonLength, 0},
        {"abcdef", "abc", coFirstStartsWithSecond, 0},
        {"abcdef", "abc", coSecondStartsWithFirst, 1},
        {"abc", "abcdef", coSecondStartsWithFirst, 0},
        {"abc", "abcdef", coFirstStartsWithSecond, -1},
        // Only the first cutting option applies: 1 before 4.
        {"abcdef", "abc", coCommonLength | coSecondStartsWithFirst, 0},
        {"abc", "abcdef", coFirstStartsWithSecond | coSecondStartsWithFirst, -1},
        {"", "", 0, 0},
        {"", "a", 0, -1},
        {"a", "", 0, 1},
        {"1", "a", 0, -1}, // digits before letters
        {" ", "!", 0, -1}, // the blank comes first
        {"a-b", "ab", 0, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompareStrings(c.a, c.b, c.options), c.expected) << c.a << " | " << c.b << " | " << int(c.options);
}

TEST(CompareStrings, CollationOrderIsAPermutationAndOrdersEveryCharacterStrictly)
{
    // The table is read by rank: order[i] is the character that comes at place i.
    const unsigned char* order = CollationOrder();
    // Sorted, the copy must read 0 to 255. A repeated character would also mean a missing one, and
    // the sequence would break at that point.
    std::vector<unsigned char> sorted(order, order + 256);
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(sorted[static_cast<std::size_t>(i)], i);
    // Case-sensitive, each character without an accent comes before the next such one of
    // the table.
    auto plain = [](unsigned char c) {
        std::string s(1, static_cast<char>(c));
        StripAccents(s);
        return s[0] == static_cast<char>(c);
    };
    // Pairs with an accented letter are skipped because their rank counts only after a tie between
    // the stripped texts, so neighbours in the table need not compare in table order.
    for (int i = 0; i + 1 < 256; ++i) {
        if (!plain(order[i]) || !plain(order[i + 1]))
            continue;
        const std::string a(1, static_cast<char>(order[i]));
        const std::string b(1, static_cast<char>(order[i + 1]));
        EXPECT_EQ(CompareStrings(a, b, coCaseSensitive), -1) << i;
        // The second characters point the other way, "a" before "b", so this shows that the first
        // difference decides.
        EXPECT_EQ(CompareStrings(b + "a", a + "b", coCaseSensitive), 1) << i;
    }
    EXPECT_EQ(order[0], 0x20);
    EXPECT_EQ(order[255], 0xD8);
}

TEST(StripAccents, MapsAccentedLettersOnly)
{
    // The last four, Æ, ×, ß and æ, are not a plain letter with an accent and stay as they are.
    // The text is changed in place and keeps its length.
    std::string s = "\xC0\xC5\xC7\xC8\xCC\xD1\xD2\xD8\xD9\xDD\xE0\xE7\xEB\xEF\xF1\xF6\xF8\xFC\xFD\xFF\xC6\xD7\xDF\xE6";
    StripAccents(s);
    EXPECT_EQ(s, "AACEINOOUYaceinoouyy\xC6\xD7\xDF\xE6");
}

TEST(DoubleChars, DoublesEveryCharacterOfTheSet)
{
    EXPECT_EQ(DoubleChars("it's", "'"), "it''s");
    // The second argument is a set of single characters, not a piece of text to look for, so both
    // kinds of quote are doubled.
    EXPECT_EQ(DoubleChars("a'b\"c", "'\""), "a''b\"\"c");
    EXPECT_EQ(DoubleChars("", "'"), "");
    EXPECT_EQ(DoubleChars("abc", ""), "abc");
}

TEST(SmallHelpers, CompareIntPtrDiffZeroRange)
{
    EXPECT_EQ(CompareInt(-5, 3), -1);
    EXPECT_EQ(CompareInt(3, 3), 0);
    // Subtracting the two would overflow an int. The lowest int is written as a difference because
    // 2147483648 does not fit in one.
    EXPECT_EQ(CompareInt(2147483647, -2147483647 - 1), 1);
    char block[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    EXPECT_EQ(PtrDiff(block, block + 5), 5);
    // The result is the second pointer minus the first, so swapping them gives a negative number.
    EXPECT_EQ(PtrDiff(block + 5, block), -5);
    // Both bounds are offsets from 0 and both are included, so 2 to 4 clears three bytes. A start
    // of 0 is refused, and so is an end before the start.
    ZeroRange(block, 2, 4);
    // The length is passed explicitly because the text contains NUL bytes, at which it would
    // otherwise end.
    EXPECT_EQ(std::string(block, 8), std::string("\x01\x01\0\0\0\x01\x01\x01", 8));
    EXPECT_THROW(ZeroRange(block, 0, 4), EAssertionFailed);
    EXPECT_THROW(ZeroRange(block, 3, 2), EAssertionFailed);
}

TEST(UniqueStringList, RefusesDuplicatesWithoutRegardToCase)
{
    for (std::uint8_t options : {std::uint8_t(0), std::uint8_t(uslSorted)}) {
        std::unique_ptr<TUniqueStringList> list(CreateUniqueStringList(options));
        EXPECT_EQ(list->Duplicates(), dupError);
        list->Add("abc");
        list->Add("Zoe");
        list->Add("b");
        if (options & uslSorted) {
            EXPECT_THROW(list->Add("ABC"), EListError);
        } else {
            try {
                list->Add("ABC");
                FAIL();
            } catch (const EListError& e) {
                EXPECT_STREQ(e.what(), "TUniqueStringList.Add: List cannot contain duplicates: ABC");
            }
        }
        EXPECT_EQ(list->GetCount(), 3);
        // A start value that differs from both a valid index and the -1 for "not found".
        int index = -2;
        EXPECT_TRUE(list->Find("ZOE", index));
        EXPECT_EQ(list->Get(index), "Zoe");
        // The sorted list is abc, b, Zoe, so "c" would go in at 2, in front of Zoe. An unsorted
        // list has no such place and answers -1.
        EXPECT_FALSE(list->Find("c", index));
        if (options & uslSorted) {
            EXPECT_EQ(list->Get(0), "abc");
            EXPECT_EQ(list->Get(1), "b");
            EXPECT_EQ(list->Get(2), "Zoe");
            EXPECT_EQ(index, 2); // where "c" would go
        } else {
            EXPECT_EQ(index, -1);
        }
    }
}

TEST(UniqueStringList, IgnorePolicyAnswersTheExistingIndexAndAcceptAddsAgain)
{
    TUniqueStringList list(false);
    list.SetDuplicates(dupIgnore);
    list.Add("x");
    list.Add("y");
    // "Y" equals "y" at index 1, so that index comes back and nothing is added. Under dupAccept
    // the same call appends a third entry at index 2.
    EXPECT_EQ(list.Add("Y"), 1);
    EXPECT_EQ(list.GetCount(), 2);
    list.SetDuplicates(dupAccept);
    EXPECT_EQ(list.Add("Y"), 2);
}

// Writes its tag to the log when destroyed. The log is held by pointer and must outlive the
// object.
class TCounted : public TObject {
public:
    explicit TCounted(std::string* log, char tag) : m_log(log), m_tag(tag) {}
    ~TCounted() override { *m_log += m_tag; }

private:
    std::string* m_log;
    char m_tag;
};

TEST(UniqueStringList, OwningListFreesItsObjectsLastFirst)
{
    std::string log;
    auto* owning = CreateUniqueStringList(uslOwnsObjects);
    owning->AddObject("a", new TCounted(&log, 'a'));
    owning->AddObject("b", new TCounted(&log, 'b'));
    owning->AddObject("c", new TCounted(&log, 'c'));
    // Objects are freed from the last index down, which gives c, b, a.
    TObject::Free(owning);
    EXPECT_EQ(log, "cba");

    // Deleted without the release step, it still frees them.
    log.clear();
    auto* plain = CreateUniqueStringList(uslOwnsObjects | uslSorted);
    // Sorting puts a before b whatever the order of adding, so "ba" shows that the objects go by
    // index from the end and not by age.
    plain->AddObject("b", new TCounted(&log, 'b'));
    plain->AddObject("a", new TCounted(&log, 'a'));
    delete plain;
    EXPECT_EQ(log, "ba");

    // A list that does not own them leaves them.
    log.clear();
    // Lives on the stack, so the list must not delete it. The check comes before the end of the
    // test, when its own destructor writes the tag.
    TCounted kept(&log, 'k');
    {
        std::unique_ptr<TUniqueStringList> notOwning(CreateUniqueStringList(0));
        notOwning->AddObject("k", &kept);
    }
    EXPECT_EQ(log, "");
}

TEST(StringList, SortedListKeepsOrderFindsByBisectionAndRefusesPositionalChanges)
{
    TStringList list;
    for (const char* s : {"peer", "Appel",
                          "\xE9"
                          "clair",
                          "banaan", "eclair", "Zebra"})
        list.Add(s);
    // The entries were added unsorted, so switching the option on has to sort what is already
    // there.
    list.SetSorted(true);
    std::vector<std::string> got;
    for (int i = 0; i < list.GetCount(); ++i)
        got.push_back(list.Get(i));
    // Case does not count, and the accented word follows directly after its plain twin.
    EXPECT_EQ(got, (std::vector<std::string>{"Appel", "banaan", "eclair",
                                             "\xE9"
                                             "clair",
                                             "peer", "Zebra"}));
    EXPECT_EQ(list.IndexOf("ZEBRA"), 5);
    EXPECT_EQ(list.IndexOf("kers"), -1);
    // "kers" belongs between the accented word at 3 and "peer" at 4, so it takes index 4 and moves
    // the rest up.
    EXPECT_EQ(list.Add("kers"), 4);
    EXPECT_EQ(list.Add("KERS"), 4); // ignored by default
    EXPECT_EQ(list.GetCount(), 7);
    list.SetDuplicates(dupError);
    EXPECT_THROW(list.Add("Kers"), EListError);
    // A sorted list decides the position itself, so an insert at a given place is refused.
    EXPECT_THROW(list.Insert(0, "a"), EListError);
    EXPECT_THROW(list.Get(7), EListError);
    list.SetDuplicates(dupAccept);
    list.Add("kers");
    EXPECT_EQ(list.GetCount(), 8);
}

TEST(StringList, UnsortedObjectsInsertAndIndexErrors)
{
    TStringList list;
    TStringList other;
    // The attached objects live on the stack and one of them is the list itself, so the test
    // relies on the list not freeing them.
    list.AddObject("a", &other);
    list.Insert(0, "b");
    // An index equal to the number of entries is allowed and appends.
    list.InsertObject(2, "c", &list);
    EXPECT_EQ(list.Get(0), "b");
    EXPECT_EQ(list.GetObject(1), &other);
    EXPECT_EQ(list.GetObject(2), &list);
    try {
        // With three entries, 3 would still append and 4 is the first index out of range.
        list.Insert(4, "x");
        FAIL();
    } catch (const EListError& e) {
        EXPECT_STREQ(e.what(), "List index out of bounds (4)");
    }
    list.Delete(0);
    // The list is now a, c, and the search does not look at case.
    EXPECT_EQ(list.IndexOf("C"), 1);
    EXPECT_THROW(list.Delete(-1), EListError);
}

} // namespace
