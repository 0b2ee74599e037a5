#pragma once
// `TSortedObjectList`: a `TObjectList` kept in the order of a compare event. The list
// counts as sorted while the event is set; the event answers 0 (first sorts before the
// second), 1 (equal) or 2 (first sorts after).
#include <functional>

#include "desktop/ulist.hpp"

namespace menu {

using TCompareEvent = std::function<int(dsk::TObject* a, dsk::TObject* b)>;

class TSortedObjectList : public dsk::TObjectList {
public:
    explicit TSortedObjectList(bool referenceOnly) : dsk::TObjectList(referenceOnly) {}
    const char* ClassName() const override { return "TSortedObjectList"; }

    bool Sorted() const { return static_cast<bool>(m_onCompare); }
    // Stores the event and sorts.
    void SetOnCompare(TCompareEvent e);
    bool Descending() const { return m_descending; }
    // Sorts again only when the flag changes on a sorted list.
    void SetDescending(bool d);

    // Sorted: inserted where SearchIndex says (in front of an equal item it hits).
    int Add(dsk::TObject* item) override;
    int IndexOf(const dsk::TObject* item) const override;
    // Binary search; the index where the item is or would go.
    int SearchIndex(const dsk::TObject* item, bool& found) const;
    // Not while sorted (assertion).
    void Insert(int index, dsk::TObject* item) override;
    // Not while sorted (a plain exception).
    void Exchange(int index1, int index2) override;
    // Only while sorted (assertion).
    void ReSort();

private:
    void QuickSort(int first, int last);
    void Sort();

    TCompareEvent m_onCompare;
    bool m_descending = false;
};

} // namespace menu
