#pragma once
// QuorSortedList: owned elements kept in key order in an array of pointers, found by
// binary search; no two elements may have equal keys.
//
// The comparison function takes a key and a slot of the array and answers where the key
// sorts against the slot's element: kSortBefore, kSortEqual or kSortAfter (the answers of
// CompareStrings3Way, quorsupport/debuglog.hpp). A second
// function gives an element's key (for Add). The list deletes the elements it still holds
// when it is destroyed; RemoveAt and Clear hand them back to the caller.
#include <string>
#include <vector>

#include "quorsupport/assert.hpp"

// An assertion whose reported expression is the given text.
#define QUOR_SORTED_CHECK(cond, text)                                                                                  \
    do {                                                                                                               \
        if (!(cond))                                                                                                   \
            GetAssertHandler()(text, __FILE__, __LINE__, std::string());                                               \
    } while (0)

inline constexpr int kSortBefore = 0;
inline constexpr int kSortEqual = 1;
inline constexpr int kSortAfter = 2;

template <class T, class Key>
class QuorSortedList {
public:
    using CompareFunc = int (*)(const Key& a_Key, T* const* a_Slot);
    using KeyFunc = Key (*)(const T& a_Element);

    QuorSortedList(CompareFunc a_Func, KeyFunc a_KeyOf) : m_Func(a_Func), m_KeyOf(a_KeyOf) {}
    QuorSortedList(const QuorSortedList&) = delete;
    QuorSortedList& operator=(const QuorSortedList&) = delete;

    // Takes the first element off with RemoveAt's checks and deletes it, until none is left.
    virtual ~QuorSortedList()
    {
        while (!m_Items.empty()) {
            T* first = m_Items.front();
            const std::size_t before = m_Items.size();
            RemoveAt(0);
            if (m_Items.size() == before) // a returning handler saw the lock
                m_Items.erase(m_Items.begin());
            delete first;
        }
    }

    int Count() const { return static_cast<int>(m_Items.size()); }

    T* operator[](int a_Index) const
    {
        QUOR_SORTED_CHECK(a_Index >= 0 && a_Index < Count(), "a_Index>=0 && a_Index<Count()");
        if (a_Index < 0 || a_Index >= Count())
            return nullptr;
        return m_Items[static_cast<std::size_t>(a_Index)];
    }

    // The index of the element whose key compares equal (a_Exists true), or the index at
    // which the key would be inserted to keep the order (a_Exists false).
    int Find(const Key& a_Key, bool& a_Exists) const
    {
        a_Exists = false;
        QUOR_ASSERT(m_Func);
        if (!m_Func || m_Items.empty())
            return 0;
        const int right = m_Descending ? kSortBefore : kSortAfter;
        int low = 0;
        int high = Count() - 1;
        int mid = 0;
        int c = kSortBefore;
        while (low <= high) {
            mid = (low + high) / 2;
            c = m_Func(a_Key, &m_Items[static_cast<std::size_t>(mid)]);
            if (c == kSortEqual) {
                a_Exists = true;
                return mid;
            }
            if (c == right)
                low = mid + 1;
            else
                high = mid - 1;
        }
        return c == right ? mid + 1 : mid;
    }

    bool Exists(const Key& a_Key) const
    {
        bool exist = false;
        Find(a_Key, exist);
        return exist;
    }

    // The index of an element that must be there; -1 after the assertion when it is not.
    int IndexOf(const Key& a_Key) const
    {
        bool exist = false;
        const int index = Find(a_Key, exist);
        QUOR_ASSERT(exist);
        return exist ? index : -1;
    }

    // Inserts at the element's sorted place; an element of an equal key is refused.
    void Add(T* a_Element)
    {
        QUOR_ASSERT(!GetIsLocked());
        if (GetIsLocked() || !a_Element)
            return;
        bool exist = false;
        const int index = Find(m_KeyOf(*a_Element), exist);
        QUOR_SORTED_CHECK(!exist, "! exist");
        if (exist || !m_Func)
            return;
        m_Items.insert(m_Items.begin() + index, a_Element);
    }

    // Takes the element out without deleting it.
    void RemoveAt(int a_Index)
    {
        QUOR_SORTED_CHECK(a_Index >= 0 && a_Index < Count(), "a_Index>=0 && a_Index<Count()");
        QUOR_ASSERT(!GetIsLocked());
        if (a_Index < 0 || a_Index >= Count() || GetIsLocked())
            return;
        m_Items.erase(m_Items.begin() + a_Index);
    }

    // Forgets every element without deleting any.
    void Clear()
    {
        QUOR_ASSERT(!GetIsLocked());
        if (!GetIsLocked())
            m_Items.clear();
    }

    bool GetIsLocked() const { return m_IsLocked; }
    void SetIsLocked(bool a_Locked) { m_IsLocked = a_Locked; }
    bool GetDescending() const { return m_Descending != 0; }
    // Reverses the order; meant for an empty list (the elements held are not resorted).
    void SetDescending(bool a_Descending) { m_Descending = a_Descending ? 1 : 0; }

protected:
    std::vector<T*> m_Items;
    int m_Descending = 0;
    CompareFunc m_Func;
    KeyFunc m_KeyOf;
    bool m_IsLocked = false;
};
