/*
 * Stores elements of one fixed size in a single block that grows in whole steps and keeps its
 * unused room zeroed. Elements are moved as raw bytes, so they must be plain data. Insertion first
 * makes room and then opens a zeroed slot, which the caller fills through its pointer; such a
 * pointer holds only until the array next changes. Del and Clear report each element to
 * ElementRemoved before its bytes go.
 */
#include "desktop/dynarray.hpp"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "desktop/utils.hpp"

namespace dsk {

TDynamicArray::TDynamicArray(int growBy, int elementSize)
    : m_growBy(growBy <= 0 ? 10 : growBy), m_elementSize(elementSize)
{
    if (elementSize <= 0)
        throw EListError(std::string(ClassName()) + ".Create: " + " (" + std::to_string(growBy) + ", " +
                         std::to_string(elementSize) + ")");
}

TDynamicArray::~TDynamicArray()
{
    std::free(m_data);
}

// The destructor only frees the block, so this step must come first if ElementRemoved is to see
// the remaining elements.
void TDynamicArray::BeforeDestroy()
{
    Clear();
}

void TDynamicArray::ElementRemoved(int)
{
}

void TDynamicArray::Grow(std::int64_t newCount)
{
    if (m_capacity >= newCount)
        return;
    // Checked before anything is multiplied: with the count within 31 bits, the rounded
    // capacity and the size in bytes both fit in 64 bits.
    if (newCount > std::numeric_limits<int>::max())
        throw EOutOfMemory();
    // Rounds up to a multiple of the step: with step 10, a count of 11 gives room for 20.
    const std::int64_t capacity = (newCount + m_growBy - 1) / m_growBy * m_growBy;
    const std::int64_t bytes = capacity * m_elementSize;
    if (capacity > std::numeric_limits<int>::max() || bytes > std::numeric_limits<int>::max())
        throw EOutOfMemory();
    const auto oldBytes = static_cast<std::size_t>(m_capacity) * static_cast<std::size_t>(m_elementSize);
    // The result goes into a separate variable because a failed realloc leaves the old block valid
    // and still owned by the array.
    void* block = m_data ? std::realloc(m_data, static_cast<std::size_t>(bytes))
                         : std::calloc(static_cast<std::size_t>(bytes), 1);
    if (!block)
        throw EOutOfMemory();
    m_data = static_cast<unsigned char*>(block);
    // realloc leaves the added bytes undefined, so they are cleared here; a first block from
    // calloc is zero already.
    if (oldBytes > 0)
        ZeroRange(m_data, oldBytes, static_cast<std::size_t>(bytes) - 1);
    m_capacity = static_cast<int>(capacity);
}

void* TDynamicArray::GetPtr(int index) const
{
    if (index < 0 || index >= m_count)
        throw EListError(std::string(ClassName()) + ".GetPtr: " + " at " + std::to_string(index));
    return m_data + static_cast<std::size_t>(index) * static_cast<std::size_t>(m_elementSize);
}

void TDynamicArray::Insert(int index)
{
    Assert(index >= 0 && index <= m_count, std::string(ClassName()) + "Insert at " + std::to_string(index));
    // The room is made before the count changes, so a failed Grow leaves the array whole.
    Grow(std::int64_t(m_count) + 1);
    ++m_count;
    const auto size = static_cast<std::size_t>(m_elementSize);
    unsigned char* at = m_data + static_cast<std::size_t>(index) * size;
    // The count already includes the new slot: inserting at 1 in an array of three moves 4 - 1 - 1
    // = 2 elements.
    if (index < m_count - 1)
        std::memmove(at + size, at, static_cast<std::size_t>(m_count - index - 1) * size);
    std::memset(at, 0, size);
}

void* TDynamicArray::AppendZeroed()
{
    Insert(m_count);
    return GetPtr(m_count - 1);
}

void TDynamicArray::Del(int index)
{
    if (index < 0 || index >= m_count)
        throw EListError(std::string(ClassName()) + ".Del: " + " at " + std::to_string(index));
    // Called while the element is still in place and counted, so its contents can be released.
    ElementRemoved(index);
    const auto size = static_cast<std::size_t>(m_elementSize);
    unsigned char* at = m_data + static_cast<std::size_t>(index) * size;
    if (index < m_count - 1)
        std::memmove(at, at + size, static_cast<std::size_t>(m_count - index - 1) * size);
    // The last slot still holds a copy of the element moved down, or the deleted one, and is
    // cleared to keep the unused room zero.
    std::memset(m_data + static_cast<std::size_t>(m_count - 1) * size, 0, size);
    --m_count;
}

void TDynamicArray::Clear()
{
    if (!m_data)
        return;
    for (int i = 0; i < m_count; ++i)
        ElementRemoved(i);
    std::free(m_data);
    m_data = nullptr;
    m_count = 0;
    m_capacity = 0;
}

std::int16_t TSmallIntArray::Get(int index) const
{
    std::int16_t v = 0;
    std::memcpy(&v, GetPtr(index), sizeof v);
    return v;
}

void TSmallIntArray::Add(std::int16_t value)
{
    std::memcpy(AppendZeroed(), &value, sizeof value);
}

} // namespace dsk
