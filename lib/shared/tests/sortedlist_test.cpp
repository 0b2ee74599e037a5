// The sorted list: order, binary search, duplicates, ownership and its assertions.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "quorsupport/debuglog.hpp"
#include "recorded_asserts.hpp"
#include "shared/quorsortedlist.hpp"

namespace {

// Counts its live instances in alive, so a test can tell an element that was deleted from one that
// merely left a list.
struct Named {
    explicit Named(std::string n) : name(std::move(n)) { ++alive; }
    ~Named() { --alive; }
    std::string name;
    static int alive;
};
int Named::alive = 0;

// The key comes first and the list's slot second. A slot holds a pointer to the element, so it is
// dereferenced once to reach that pointer and again for the name.
int CompareName(const std::string& a_Key, Named* const* a_Slot)
{
    return CompareStrings3Way(a_Key, (*a_Slot)->name);
}
std::string NameOf(const Named& a_Element)
{
    return a_Element.name;
}

using NameList = QuorSortedList<Named, std::string>;

std::string order(const NameList& list)
{
    std::string out;
    for (int i = 0; i < list.Count(); ++i)
        out += (out.empty() ? "" : ",") + list[i]->name;
    return out;
}

} // namespace

TEST(QuorSortedList, FindsInsertionPlacesAndKeepsTheOrder)
{
    NameList list(&CompareName, &NameOf);
    // Starts as true, so the check for false proves that Find wrote it.
    bool exist = true;
    EXPECT_EQ(list.Find("X", exist), 0);
    EXPECT_FALSE(exist);
    for (const char* n : {"B", "A", "C"})
        list.Add(new Named(n));
    EXPECT_EQ(order(list), "A,B,C");

    struct Case {
        const char* key;
        int index;
        bool exists;
    };
    // For an absent key the index is where it would be inserted: "BB" sorts after B at 1 and
    // before C at 2, so 2. Lower case follows upper case bytewise, so "b" lands at 3, past the
    // end.
    const Case cases[] = {
        {"A", 0, true},  {"B", 1, true},  {"C", 2, true},   {"BB", 2, false},
        {"b", 3, false}, {"0", 0, false}, {"AA", 1, false}, {"", 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(list.Find(c.key, exist), c.index) << c.key;
        EXPECT_EQ(exist, c.exists) << c.key;
        EXPECT_EQ(list.Exists(c.key), c.exists) << c.key;
    }
    EXPECT_EQ(list.IndexOf("C"), 2);

    // Many names in a scrambled order come out sorted.
    for (int i = 0; i < 50; ++i)
        list.Add(new Named("N" + std::to_string((i * 37) % 50 + 100)));
    // 37 and 50 share no factor, so the loop above makes each name from N100 to N149 once. Without
    // duplicates every neighbour must sort strictly after the one before it.
    for (int i = 1; i < list.Count(); ++i)
        EXPECT_EQ(CompareStrings3Way(list[i]->name, list[i - 1]->name), kSortAfter) << i;
}

TEST(QuorSortedList, DescendingOrderReversesTheSearch)
{
    NameList list(&CompareName, &NameOf);
    // Set while the list is empty, so every Add already places by the reversed order.
    list.SetDescending(true);
    for (const char* n : {"B", "A", "C", "b"})
        list.Add(new Named(n));
    EXPECT_EQ(order(list), "b,C,B,A");
    bool exist = true;
    // "BB" is greater than B and less than C, so in b,C,B,A its place is 2, where B stands.
    EXPECT_EQ(list.Find("BB", exist), 2);
    EXPECT_FALSE(exist);
    EXPECT_EQ(list.IndexOf("A"), 3);
    EXPECT_EQ(list.Find("a", exist), 1) << "between b and C";
}

TEST(QuorSortedList, BrokenPreconditionsAssertAndChangeNothing)
{
    RecordedAsserts asserts;
    NameList list(&CompareName, &NameOf);
    list.Add(new Named("A"));
    list.Add(new Named("B"));

    struct Case {
        const char* what;
        void (*act)(NameList&);
        const char* expression;
    };
    const Case cases[] = {
        {"a name already there",
         [](NameList& l) {
             // The rejected element stays the caller's, so it is deleted here.
             Named* twin = new Named("A");
             l.Add(twin);
             delete twin;
         },
         "! exist"},
        {"IndexOf of an absent name", [](NameList& l) { EXPECT_EQ(l.IndexOf("Z"), -1); }, "exist"},
        {"element past the end", [](NameList& l) { EXPECT_EQ(l[2], nullptr); }, "a_Index>=0 && a_Index<Count()"},
        {"removal at -1", [](NameList& l) { l.RemoveAt(-1); }, "a_Index>=0 && a_Index<Count()"},
        {"adding while locked",
         [](NameList& l) {
             l.SetIsLocked(true);
             Named* c = new Named("C");
             l.Add(c);
             delete c;
             // Unlocks again because all cases share one list.
             l.SetIsLocked(false);
         },
         "!GetIsLocked()"},
        {"clearing while locked",
         [](NameList& l) {
             l.SetIsLocked(true);
             l.Clear();
             l.SetIsLocked(false);
         },
         "!GetIsLocked()"},
    };
    for (const Case& c : cases) {
        c.act(list);
        // Exactly one assertion per case: a second one, or one left over from the case before,
        // would make the vectors differ.
        EXPECT_EQ(asserts.Take(), std::vector<std::string>{c.expression}) << c.what;
        EXPECT_EQ(order(list), "A,B") << c.what;
    }

    // Without a comparison function Find asserts, then reports index 0 and "not there".
    NameList no_func(nullptr, &NameOf);
    bool exist = true;
    EXPECT_EQ(no_func.Find("A", exist), 0);
    EXPECT_FALSE(exist);
    EXPECT_EQ(asserts.Take(), std::vector<std::string>{"m_Func"});
}

TEST(QuorSortedList, OnlyDestructionDeletesTheElements)
{
    // The counter is static and outlives a single test, so it is reset before counting.
    Named::alive = 0;
    // Declared outside the block so that it outlives the list and still holds A, B and C when the
    // list is destroyed.
    std::vector<std::unique_ptr<Named>> handed_back;
    {
        NameList list(&CompareName, &NameOf);
        Named* a = new Named("A");
        Named* b = new Named("B");
        Named* c = new Named("C");
        list.Add(a);
        list.Add(b);
        list.Add(c);
        // Index 1 is B. The list only drops its pointer, so b must be taken over below or it would
        // leak.
        list.RemoveAt(1);
        handed_back.emplace_back(b);
        EXPECT_EQ(order(list), "A,C");
        EXPECT_EQ(Named::alive, 3) << "a removed element is the caller's";
        list.Clear();
        handed_back.emplace_back(a);
        handed_back.emplace_back(c);
        EXPECT_EQ(list.Count(), 0);
        EXPECT_EQ(Named::alive, 3) << "Clear forgets without deleting";
        list.Add(new Named("D"));
        list.Add(new Named("E"));
        EXPECT_EQ(Named::alive, 5);
    }
    // Five were alive and the list still held D and E, so 5 - 2 = 3 remain.
    EXPECT_EQ(Named::alive, 3) << "the two held at destruction are deleted";
    handed_back.clear();
    EXPECT_EQ(Named::alive, 0);
}
