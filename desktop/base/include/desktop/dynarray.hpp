#pragma once
// `TDynamicArray`: a growable array of fixed-size records in one zero-filled block that
// grows in fixed steps; `TSmallIntArray` is its form for 16-bit integers. Errors name the
// class and the operation.
#include <cstdint>

#include "desktop/quorobj.hpp"

namespace dsk {

class TDynamicArray : public TQuorObject {
public:
    // A grow step of 0 or less becomes 10; an element size of 0 or less raises EListError
    // "<class>.Create:  (<growBy>, <elementSize>)".
    TDynamicArray(int growBy, int elementSize);
    ~TDynamicArray() override;
    const char* ClassName() const override { return "TDynamicArray"; }

    // Called for an element just before it leaves the array.
    virtual void ElementRemoved(int index);

    // The element; valid until the capacity next changes. A bad index raises EListError.
    void* GetPtr(int index) const;
    // Room for a new zeroed element at `index` (0..Count); a bad index is an assertion.
    void Insert(int index);
    // Removes the element; a bad index raises EListError. The capacity never shrinks.
    void Del(int index);
    // Removes every element (ElementRemoved from index 0 up) and releases the block.
    void Clear();
    // Room for `newCount` elements, the capacity rounded up to a multiple of the grow
    // step. A block that would not fit in 31 bits, or memory that cannot be had, raises
    // EOutOfMemory and leaves the array as it was.
    void Grow(std::int64_t newCount);

    int Count() const { return m_count; }
    int Capacity() const { return m_capacity; }
    int GrowBy() const { return m_growBy; }
    int ElementSize() const { return m_elementSize; }
    // Clear, with the class's own ElementRemoved.
    void BeforeDestroy() override;

protected:
    // Appends a zeroed element and returns it.
    void* AppendZeroed();

private:
    int m_count = 0;
    int m_capacity = 0;
    int m_growBy;
    unsigned char* m_data = nullptr;
    int m_elementSize;
};

class TSmallIntArray : public TDynamicArray {
public:
    explicit TSmallIntArray(int growBy) : TDynamicArray(growBy, 2) {}
    const char* ClassName() const override { return "TSmallIntArray"; }
    std::int16_t Get(int index) const;
    void Add(std::int16_t value);
};

} // namespace dsk
