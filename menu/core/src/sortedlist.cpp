/*
 * Keeps an object list in order by a callback that answers 0 for before, 1 for equal and 2 for
 * after. Until a callback is set, Add, IndexOf, Insert and Exchange work as in the base class.
 * Setting one sorts the items; from then on Add places an item by binary search, while Insert and
 * Exchange are refused because they could break the order. The search relies on that order, so
 * call ReSort after changing the keys of listed items.
 */
#include "menu/sortedlist.hpp"

namespace menu {

void TSortedObjectList::SetOnCompare(TCompareEvent e)
{
    m_onCompare = std::move(e);
    Sort();
}

void TSortedObjectList::SetDescending(bool d)
{
    if (d == m_descending)
        return;
    m_descending = d;
    if (Sorted())
        Sort();
}

int TSortedObjectList::SearchIndex(const dsk::TObject* item, bool& found) const
{
    dsk::Assert(Sorted(), std::string(ClassName()) + ".SearchIndex " + "No OnCompare event assigned");
    found = false;
    if (GetCount() == 0)
        return 0;
    // The answer that sends the search to higher indexes: 2 when ascending, 0 when descending.
    const int movesRight = m_descending ? 0 : 2;
    int low = 0, high = GetCount() - 1, mid = 0;
    bool lastMovedRight = false;
    while (!found && high >= low) {
        mid = (low + high) / 2;
        const int answer = m_onCompare(const_cast<dsk::TObject*>(item), Get(mid));
        if (answer == 1) {
            found = true;
        } else if (answer == movesRight) {
            low = mid + 1;
            lastMovedRight = true;
        } else {
            high = mid - 1;
            lastMovedRight = false;
        }
    }
    // Without a match this is the insertion point. In 10, 20, 30 a search for 15 probes index 1,
    // then index 0, moves right last and gives 1.
    return (found || !lastMovedRight) ? mid : mid + 1;
}

int TSortedObjectList::Add(dsk::TObject* item)
{
    if (!Sorted())
        return dsk::TObjectList::Add(item);
    bool found = false;
    const int index = SearchIndex(item, found);
    dsk::TObjectList::Insert(index, item);
    return index;
}

int TSortedObjectList::IndexOf(const dsk::TObject* item) const
{
    if (!Sorted())
        return dsk::TObjectList::IndexOf(item);
    bool found = false;
    // A match is an item that compares equal, which need not be the same object.
    const int index = SearchIndex(item, found);
    return found ? index : -1;
}

void TSortedObjectList::Insert(int index, dsk::TObject* item)
{
    dsk::Assert(!Sorted(), std::string(ClassName()) + ".Insert " + "Method not available when sorting is used");
    dsk::TObjectList::Insert(index, item);
}

void TSortedObjectList::Exchange(int index1, int index2)
{
    if (Sorted())
        throw dsk::Exception(std::string(ClassName()) + ".Exchange " + "No exchanging allowed in a TSortedObjectList");
    dsk::TObjectList::Exchange(index1, index2);
}

void TSortedObjectList::ReSort()
{
    dsk::Assert(Sorted(), std::string(ClassName()) + ".ReSort " + "Method not available when list is not sorted");
    Sort();
}

void TSortedObjectList::Sort()
{
    if (Sorted() && GetCount() > 0)
        QuickSort(0, GetCount() - 1);
}

void TSortedObjectList::QuickSort(int first, int last)
{
    // Held as a pointer, so the exchanges below cannot change what the items are compared with.
    dsk::TObject* pivot = Get((first + last) / 2);
    const int before = m_descending ? 2 : 0;
    const int after = m_descending ? 0 : 2;
    int i = last, j = first;
    do {
        while (m_onCompare(Get(j), pivot) == before)
            ++j;
        while (m_onCompare(Get(i), pivot) == after)
            --i;
        if (i >= j) {
            // Both indexes step on after a swap, even of equal items, so the loop ends. The base
            // Exchange is named because this class refuses its own while sorted.
            dsk::TObjectList::Exchange(j, i);
            ++j;
            --i;
        }
    } while (i >= j);
    if (first < i)
        QuickSort(first, i);
    if (j < last)
        QuickSort(j, last);
}

} // namespace menu
