/*
 * Checks the slot array T_ARRAY: how slots are handed out and freed, when elements are constructed
 * and destroyed, what is logged, and how misuse ends. An array either gets its storage at
 * construction by a size or later through alloc; get_new then gives out slot numbers and free
 * returns them. Out-of-range frees go to the assert handler and the run continues, while other
 * misuse exits the process and is therefore run in a child. The last test checks the table of
 * named arrays that such arrays can be built from.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "dx3d_core/t_array.hpp"
#include "testsupport/testsupport.hpp"

namespace {

// Counts constructions minus destructions. The implicit copy constructor of Tracked does not add
// to it, so copied elements would pull the count below the true number.
int g_alive = 0;

struct Tracked {
    Tracked() { ++g_alive; }
    ~Tracked() { --g_alive; }
    int value = 0;
};

std::vector<std::string> g_asserts;

// Stands in as the assert handler: it notes the failed expression and returns, so the test can
// look at the state after a failed assertion.
void Record(const char* expression, const char*, int, const std::string&)
{
    g_asserts.push_back(expression);
}

// The stderr line of fatal_error ("Fout: " and the text, which starts with the header's
// path and the line of the check) as a regular expression.
std::string FatalText(const std::string& rest)
{
    // The messages hold characters special to regular expressions: unescaped, "[0..2]" would match
    // a single character instead of the literal text.
    std::string escaped;
    for (char c : rest) {
        if (std::strchr("[](){}.*+?^$|\\", c))
            escaped += '\\';
        escaped += c;
    }
    return "Fout:  .*t_array\\.hpp\\([0-9]+\\) : " + escaped;
}

class TArray : public ::testing::Test {
protected:
    void SetUp() override { set_debug_output(0, 0); }
    // Turns the output off again after LogLines. The fixture's members are destroyed after
    // TearDown, so this happens while the scratch directory still exists.
    void TearDown() override { set_debug_output(0, 0); }
    testsupport::ScratchDir dir;
};

} // namespace

TEST_F(TArray, GetNewSearchesFromTheLastSlotAndWrapsOnce)
{
    T_ARRAY<int> a("m_chunks", "int", 3);
    EXPECT_EQ(a.get_new(), 0);
    EXPECT_EQ(a.get_new(), 1);
    EXPECT_EQ(a.get_new(), 2);
    a.free(0);
    EXPECT_EQ(a.get_new(), 0); // 2 is taken, wraps to 0

    a.free(2);
    a.free(1);
    EXPECT_EQ(a.get_new(), 1); // from 0 upwards: 1 before 2
    EXPECT_FALSE(a.get_used(2));
    EXPECT_TRUE(a.get_used(1));

    T_ARRAY<int> b("g_rails", "c_rail", 4);
    for (int i = 0; i < 4; ++i)
        b.get_new();
    b.free(1);
    b.free(3);
    // The search begins at the last slot given out, 3, and not after it; otherwise 1 would come
    // first.
    EXPECT_EQ(b.get_new(), 3); // a freed slot below the search start waits
    EXPECT_EQ(b.get_new(), 1);
    // The last slot given out is 1. Without the reset the next call would return 1, which is free
    // as well.
    b.free_all(); // every slot free, search from 0 again
    EXPECT_EQ(b.get_new(), 0);
    EXPECT_FALSE(b.get_used(3));
}

// The highest slot in use, whichever slots are, for sizes on and off a multiple of eight.
TEST_F(TArray, LastUsedIsTheHighestSlotInUse)
{
    struct Case {
        int size;
        std::vector<int> used;
        int expected;
    };
    // The sizes and slots sit around the steps of eight: 7 and 8, 63 and 64, and slots 95 and 96
    // of 100, where 96 begins the last, incomplete group of four.
    const Case cases[] = {
        {0, {}, -1},         {1, {}, -1},         {1, {0}, 0},     {7, {6}, 6},     {8, {0}, 0},     {8, {7}, 7},
        {9, {8}, 8},         {9, {0, 7}, 7},      {16, {8}, 8},    {16, {7}, 7},    {17, {}, -1},    {17, {3, 16}, 16},
        {100, {0, 1, 2}, 2}, {100, {63, 64}, 64}, {100, {95}, 95}, {100, {96}, 96}, {100, {99}, 99}, {100, {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + " slots, " + std::to_string(c.used.size()) + " used");
        T_ARRAY<int> a("g_objects", "int", c.size);
        // get_new picks the slot itself, so a pattern is made by filling the array and then
        // freeing what is not wanted. With size 0 the loop makes no call, which matters because
        // get_new is fatal there.
        for (int i = 0; i < c.size; ++i)
            a.get_new();
        std::set<int> keep(c.used.begin(), c.used.end());
        for (int i = 0; i < c.size; ++i)
            if (keep.count(i) == 0)
                a.free(i);
        EXPECT_EQ(a.last_used(), c.expected);
        // A plain scan through get_used gives a second answer, independent of both last_used and
        // the expected number in the table.
        int scanned = -1;
        for (int i = 0; i < c.size; ++i)
            if (a.get_used(i))
                scanned = i;
        EXPECT_EQ(a.last_used(), scanned);
    }
    T_ARRAY<int> none("g_objects", "int");
    EXPECT_EQ(none.last_used(), -1);
    // Slot 0 was in use when the storage went; destroy must forget that too.
    T_ARRAY<int> freed("g_objects", "int", 20);
    freed.get_new();
    freed.destroy();
    EXPECT_EQ(freed.last_used(), -1);
}

TEST_F(TArray, ElementsLiveFromAllocUntilReleaseAndFreedSlotsKeepContents)
{
    {
        T_ARRAY<Tracked> a("cameras", "c_camera");
        EXPECT_EQ(g_alive, 0);
        a.alloc(5);
        EXPECT_EQ(g_alive, 5);
        const int slot = a.get_new();
        a[slot].value = 42;
        // Freeing only gives up the slot. The element is neither destroyed nor cleared, so 42 can
        // still be read.
        a.free(slot);
        EXPECT_EQ(a[slot].value, 42);
        // If the old elements were not destroyed, the count would be 7 here instead of 2.
        a.alloc(2); // the old elements go, fresh ones come, all free
        EXPECT_EQ(g_alive, 2);
        EXPECT_EQ(a[0].value, 0);
        EXPECT_FALSE(a.get_used(0));
        EXPECT_EQ(a.size(), 2);
        a.destroy();
        EXPECT_EQ(g_alive, 0);
        EXPECT_EQ(a.status(), 0);
        // Leaves one live element for the destructor at the end of the scope.
        a.alloc(1);
    }
    EXPECT_EQ(g_alive, 0); // the destructor releases what is left
}

TEST_F(TArray, LogLines)
{
    set_debug_output(0, 1);
    {
        T_ARRAY<int> a("A_twenty_four_char_name_", "a_type_name_of_24_chars_");
        a.alloc(2);
        a.alloc(3);
        a.destroy();
        // Nothing is left to delete, so this call logs just the "done" line without a "deleting"
        // line before it.
        a.destroy();
        T_ARRAY<float> b("g_elapsed_buffer", "float", 4);
    }
    // Log lines cut both names to 16 characters and pad a shorter type name, such as float, to 16.
    // The second alloc logs the deletion of the old storage before its own line. At the end of the
    // scope b goes first, with its two lines, then a, which has no storage and logs only "done".
    EXPECT_EQ(testsupport::read_text("debug.txt"), "T_ARRAY : init  a_type_name_of_2 A_twenty_four_ch[0] (no alloc)\n"
                                                   "T_ARRAY : alloc a_type_name_of_2 A_twenty_four_ch[2] ok\n"
                                                   "T_ARRAY : deleting a_type_name_of_2 A_twenty_four_ch[2]\n"
                                                   "  - done deleting T_ARRAY\n"
                                                   "T_ARRAY : alloc a_type_name_of_2 A_twenty_four_ch[3] ok\n"
                                                   "T_ARRAY : deleting a_type_name_of_2 A_twenty_four_ch[3]\n"
                                                   "  - done deleting T_ARRAY\n"
                                                   "  - done deleting T_ARRAY\n"
                                                   "T_ARRAY : alloc float            g_elapsed_buffer[4] ok\n"
                                                   "T_ARRAY : deleting float            g_elapsed_buffer[4]\n"
                                                   "  - done deleting T_ARRAY\n"
                                                   "  - done deleting T_ARRAY\n");
}

TEST_F(TArray, FreeOutsideTheArrayAssertsAndWritesNothing)
{
    const AssertHandler previous = GetAssertHandler();
    SetAssertHandler(&Record);
    g_asserts.clear();
    T_ARRAY<int> a("material_ptr", "material_t", 2);
    // Both slots are in use, so a free that wrote to a neighbouring slot's mark could show up in
    // the checks below.
    a.get_new();
    a.get_new();
    a.free(-1);
    a.free(2);
    EXPECT_TRUE(a.get_used(0));
    EXPECT_TRUE(a.get_used(1));
    a.destroy(); // no storage: nothing to free, no slot in use
    a.free(0);
    EXPECT_FALSE(a.get_used(1));
    // The handler is shared by the process and must go back before other tests run.
    SetAssertHandler(previous);
    // One assertion each for index -1, index 2 and the free after destroy. get_used on the
    // destroyed array adds none; it just answers false.
    EXPECT_EQ(g_asserts.size(), 3u);
}

TEST_F(TArray, MisuseIsFatalWithTheNamesInTheText)
{
    const std::string long_name = "abcdefghijklmnopqrstuvwx"; // 24 characters, printed whole
    // run is called inside the child, and text is the exact message after the path and line;
    // FatalText turns it into a pattern.
    struct Case {
        const char* what;
        std::function<void()> run;
        std::string text;
    } cases[] = {
        {"get_new, never allocated",
         [] {
             T_ARRAY<int> a("Meshlist", "meshes_t");
             a.get_new();
         },
         "T_ARRAY::get_new Meshlist[0] of type meshes_t not initialized\n"},
        {"get_new, no element",
         [] {
             // A given size of 0 counts as initialized, so the message differs from the case
             // above, where no size was given.
             T_ARRAY<int> a("Meshlist", "meshes_t", 0);
             a.get_new();
         },
         "T_ARRAY::new array Meshlist[0..0] of type meshes_t : not enough elements\n"},
        {"get_new, full",
         [&] {
             // Two slots and three calls: the third fails. The range in the text ends with the
             // size, 2, not with the last index, 1.
             T_ARRAY<int> a(long_name.c_str(), "light_t", 2);
             a.get_new();
             a.get_new();
             a.get_new();
         },
         "T_ARRAY::new array " + long_name + "[0..2] of type light_t : not enough elements\n"},
        {"get_used -1",
         [] {
             T_ARRAY<int> a("light_ptr", "light_t", 10);
             a.get_used(-1);
         },
         "T_ARRAY::get_used : illegal index -1, array light_ptr[10] of type light_t\n"},
        {"get_used capacity",
         [] {
             T_ARRAY<int> a("light_ptr", "light_t", 10);
             // 9 is the last legal index and must pass; if it were refused, the text would name 9
             // and not match.
             a.get_used(9);
             a.get_used(10);
         },
         "T_ARRAY::get_used : illegal index 10, array light_ptr[10] of type light_t\n"},
        {"negative size", [] { T_ARRAY<int> a("g_planes", "c_plane", -1); },
         "T_ARRAY(construction) illegal array size c_plane g_planes[0..-1]\n"},
        {"free_all, never allocated",
         [] {
             T_ARRAY<int> a("g_planes", "c_plane");
             a.free_all();
         },
         "T_ARRAY::free_all g_planes[0] of type c_plane not initialized\n"},
    };
    for (const auto& c : cases)
        EXPECT_EXIT(c.run(), ::testing::ExitedWithCode(1), FatalText(c.text)) << c.what;
}

TEST(NamedArrays, NamesFitAndAreUnique)
{
    std::set<std::string> names;
    for (const T_ARRAY_NAMES* n : named_arrays::all) {
        EXPECT_LE(std::strlen(n->array_name), 24u) << n->array_name;
        EXPECT_LE(std::strlen(n->type_name), 24u) << n->type_name;
        EXPECT_TRUE(n->capacity > 0 || n->capacity == kCapacitySetByOwner) << n->array_name;
        // insert reports false in second when the name is already in the set, which catches
        // duplicates.
        EXPECT_TRUE(names.insert(n->array_name).second) << n->array_name;
    }
    // This is the number of arrays, not the name length above; adding or removing a named array
    // means changing it.
    EXPECT_EQ(names.size(), 24u);

    T_ARRAY<int> a(named_arrays::d3d_objects);
    EXPECT_STREQ(a.array_name(), "_d3d_objects");
    EXPECT_STREQ(a.type_name(), "c_3dobject");
}
