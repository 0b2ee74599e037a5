#pragma once
// A growable array of pointers to T. It never deletes what it holds.
#include <vector>

#include "quorsupport/assert.hpp"

template <class T>
class PtrArray {
public:
    // Appends and returns the new entry's index.
    int Append(T* a_Element)
    {
        m_Items.push_back(a_Element);
        return static_cast<int>(m_Items.size()) - 1;
    }

    int Count() const { return static_cast<int>(m_Items.size()); }

    // Entry a_Index; an index outside the array asserts and gives null.
    T* Get(int a_Index) const
    {
        QUOR_ASSERT(a_Index >= 0 && a_Index < Count());
        if (a_Index < 0 || a_Index >= Count())
            return nullptr;
        return m_Items[static_cast<std::size_t>(a_Index)];
    }
    T* operator[](int a_Index) const { return Get(a_Index); }

    // Removes entry a_Index, keeping the order of the rest; an index outside the array
    // asserts and changes nothing.
    void RemoveAt(int a_Index)
    {
        QUOR_ASSERT(a_Index >= 0 && a_Index < Count());
        if (a_Index < 0 || a_Index >= Count())
            return;
        m_Items.erase(m_Items.begin() + a_Index);
    }

    // Forgets every entry without deleting anything.
    void Clear() { m_Items.clear(); }

    // Address of the first entry, null when empty; the entries lie one after the other.
    T** Data() { return m_Items.empty() ? nullptr : m_Items.data(); }

private:
    std::vector<T*> m_Items;
};
