#pragma once
// A list of pointers to T over a growable array. It never deletes what it holds: an
// owner deletes the entries itself.
#include "shared/ptrarray.hpp"

template <class T>
class PointerList {
public:
    // How RemoveAt closes the hole.
    enum { REMOVE_MOVE_LAST = 0, REMOVE_KEEP_ORDER = 1 };

    virtual ~PointerList() = default;

    virtual int Count() const { return m_List.Count(); }
    // Forgets every entry without deleting anything.
    virtual void Clear() { m_List.Clear(); }
    // Address of the last and of the first entry; null when the list is empty.
    virtual T** Last()
    {
        T** first = m_List.Data();
        return first ? first + (m_List.Count() - 1) : nullptr;
    }
    virtual T** First() { return m_List.Data(); }

    // Appends and returns the new entry's index.
    int Add(T* a_Item) { return m_List.Append(a_Item); }
    // Entry a_Index; an index outside the list asserts and gives null.
    T* Get(int a_Index) const { return m_List.Get(a_Index); }
    T* operator[](int a_Index) const { return m_List.Get(a_Index); }

    // Removes entry a_Index. REMOVE_KEEP_ORDER (1, also when no mode is given) shifts the
    // later entries down; REMOVE_MOVE_LAST (0) moves the last entry into the hole. Any
    // other mode changes nothing; an index outside the list asserts and changes nothing.
    void RemoveAt(int a_Index, int a_Mode = REMOVE_KEEP_ORDER)
    {
        QUOR_ASSERT(a_Index >= 0 && a_Index < Count());
        if (a_Index < 0 || a_Index >= Count())
            return;
        if (a_Mode == REMOVE_KEEP_ORDER) {
            m_List.RemoveAt(a_Index);
        } else if (a_Mode == REMOVE_MOVE_LAST) {
            T** items = m_List.Data();
            items[a_Index] = items[Count() - 1];
            m_List.RemoveAt(Count() - 1);
        }
    }

private:
    PtrArray<T> m_List;
};
