#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "desktop/dynarray.hpp"

namespace {

using namespace dsk;

std::vector<int> values(const TSmallIntArray& a)
{
    std::vector<int> v;
    for (int i = 0; i < a.Count(); ++i)
        v.push_back(a.Get(i));
    return v;
}

// Records the hook's calls.
class TLoggingArray : public TDynamicArray {
public:
    TLoggingArray() : TDynamicArray(4, 4) {}
    void ElementRemoved(int index) override { removed.push_back(index); }
    std::vector<int> removed;
};

TEST(DynamicArray, GrowsInStepsWithZeroedSlots)
{
    TSmallIntArray a(0);
    EXPECT_EQ(a.GrowBy(), 10);
    EXPECT_EQ(a.Capacity(), 0);
    a.Add(7);
    EXPECT_EQ(a.Capacity(), 10);
    for (int i = 1; i < 10; ++i)
        a.Add(static_cast<std::int16_t>(i));
    EXPECT_EQ(a.Capacity(), 10);
    a.Add(-1);
    EXPECT_EQ(a.Capacity(), 20);
    a.Grow(21);
    EXPECT_EQ(a.Capacity(), 30);
    a.Grow(5);
    EXPECT_EQ(a.Capacity(), 30);

    // A slot freed by Del and taken again by Insert reads as zero.
    a.Del(a.Count() - 1);
    a.Insert(a.Count());
    EXPECT_EQ(a.Get(a.Count() - 1), 0);
    // So does a slot that was never used, after growth moved the block.
    TDynamicArray raw(3, 8);
    raw.Insert(0);
    std::memset(raw.GetPtr(0), 0xFF, 8);
    raw.Grow(100);
    for (int i = 1; i < 100; ++i) {
        raw.Insert(i);
        const auto* p = static_cast<const unsigned char*>(raw.GetPtr(i));
        for (int b = 0; b < 8; ++b)
            ASSERT_EQ(p[b], 0) << i;
    }
}

TEST(DynamicArray, InsertAndDelKeepTheOrder)
{
    TSmallIntArray a(3);
    for (std::int16_t v : {1, 2, 3, 4})
        a.Add(v);
    a.Insert(0);
    *static_cast<std::int16_t*>(a.GetPtr(0)) = 10;
    a.Insert(3);
    *static_cast<std::int16_t*>(a.GetPtr(3)) = 30;
    EXPECT_EQ(values(a), (std::vector<int>{10, 1, 2, 30, 3, 4}));
    a.Del(0);
    a.Del(2);
    a.Del(3);
    EXPECT_EQ(values(a), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(a.Capacity(), 6); // never shrinks
}

TEST(DynamicArray, ErrorTexts)
{
    TSmallIntArray a(0);
    for (std::int16_t v : {1, 2, 3, 4, 5})
        a.Add(v);
    const struct {
        void (*op)(TSmallIntArray&);
        const char* text;
    } cases[] = {
        {[](TSmallIntArray& x) { x.Del(5); }, "TSmallIntArray.Del:  at 5"},
        {[](TSmallIntArray& x) { x.Del(-1); }, "TSmallIntArray.Del:  at -1"},
        {[](TSmallIntArray& x) { x.GetPtr(5); }, "TSmallIntArray.GetPtr:  at 5"},
        {[](TSmallIntArray& x) { x.Get(-2); }, "TSmallIntArray.GetPtr:  at -2"},
    };
    for (const auto& c : cases) {
        try {
            c.op(a);
            ADD_FAILURE() << c.text;
        } catch (const EListError& e) {
            EXPECT_STREQ(e.what(), c.text);
        }
    }
    try {
        a.Insert(6);
        FAIL();
    } catch (const EAssertionFailed& e) {
        EXPECT_EQ(e.Message(), "TSmallIntArrayInsert at 6");
    }
    EXPECT_THROW(a.Insert(-1), EAssertionFailed);
    EXPECT_EQ(values(a), (std::vector<int>{1, 2, 3, 4, 5}));
    try {
        TDynamicArray bad(4, 0);
        FAIL();
    } catch (const EListError& e) {
        EXPECT_STREQ(e.what(), "TDynamicArray.Create:  (4, 0)");
    }
}

TEST(DynamicArray, AHugeGrowRaisesOutOfMemoryAndLeavesTheArray)
{
    TDynamicArray a(10, 1024);
    a.Insert(0);
    *static_cast<char*>(a.GetPtr(0)) = 'x';
    // 2^21 elements of 1 KiB: the block size does not fit in 31 bits (it would wrap to 0
    // in 32-bit arithmetic).
    for (std::int64_t n : {std::int64_t(1) << 22, std::int64_t(std::numeric_limits<int>::max()),
                           std::int64_t(std::numeric_limits<int>::max()) + 1})
        EXPECT_THROW(a.Grow(n), EOutOfMemory) << n;
    EXPECT_EQ(a.Capacity(), 10);
    EXPECT_EQ(a.Count(), 1);
    EXPECT_EQ(*static_cast<char*>(a.GetPtr(0)), 'x');
}

// Counts whose byte size overflows 64 bits, and counts near the top of the range whose
// rounding would: refused before any product is formed (UBSan sees none).
TEST(DynamicArray, AGrowPast64BitsRaisesOutOfMemory)
{
    TDynamicArray big(7, 16 << 20);
    for (std::int64_t n : {std::int64_t(1) << 40, std::numeric_limits<std::int64_t>::max(),
                           std::numeric_limits<std::int64_t>::max() - 3})
        EXPECT_THROW(big.Grow(n), EOutOfMemory) << n;
    EXPECT_EQ(big.Capacity(), 0);
}

TEST(DynamicArray, ClearCallsTheHookForEveryElementAndReleasesTheBlock)
{
    TLoggingArray a;
    a.Clear(); // never had a block: nothing happens
    EXPECT_TRUE(a.removed.empty());
    a.Insert(0);
    a.Insert(1);
    a.Insert(2);
    a.Del(1);
    EXPECT_EQ(a.removed, (std::vector<int>{1}));
    a.Clear();
    EXPECT_EQ(a.removed, (std::vector<int>{1, 0, 1}));
    EXPECT_EQ(a.Capacity(), 0);
    EXPECT_EQ(a.Count(), 0);

    // Freeing the array runs Clear with the subclass's hook.
    auto* freed = new TLoggingArray();
    freed->Insert(0);
    std::vector<int>* log = &freed->removed;
    (void)log;
    TObject::Free(freed);
}

} // namespace
