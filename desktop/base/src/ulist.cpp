/*
 * A list of object pointers that owns its items unless it was made as reference only. An owning
 * list frees items in Delete, Remove and Clear, while ExtractAt and Extract hand them back to the
 * caller. Freeing goes through TObject::Free, which may throw, so items leave the list before they
 * are freed.
 */
#include "desktop/ulist.hpp"

namespace dsk {

TObjectList::TObjectList(bool referenceOnly) : m_referenceOnly(referenceOnly)
{
}

TObjectList::~TObjectList()
{
    // Release steps ran in BeforeDestroy when the list was freed with Free; what is left
    // is deleted plainly, as a destructor must not throw.
    if (!m_referenceOnly)
        for (TObject* item : m_items)
            delete item;
}

void TObjectList::BeforeDestroy()
{
    Clear();
}

void TObjectList::CheckIndex(int index) const
{
    if (index < 0 || index >= GetCount())
        throw EListError(index);
}

TObject* TObjectList::Get(int index) const
{
    CheckIndex(index);
    return m_items[static_cast<std::size_t>(index)];
}

void TObjectList::Put(int index, TObject* item)
{
    CheckIndex(index);
    // The previous item is not freed; the caller must take care of it.
    m_items[static_cast<std::size_t>(index)] = item;
}

int TObjectList::Add(TObject* item)
{
    m_items.push_back(item);
    return GetCount() - 1;
}

void TObjectList::Delete(int index)
{
    CheckIndex(index);
    TObject* item = m_items[static_cast<std::size_t>(index)];
    // Removed first, so code that runs during the release no longer finds the item, and a failure
    // leaves no dangling pointer behind.
    m_items.erase(m_items.begin() + index);
    if (!m_referenceOnly)
        TObject::Free(item);
}

void TObjectList::ExtractAt(int index)
{
    CheckIndex(index);
    m_items.erase(m_items.begin() + index);
}

int TObjectList::Extract(TObject* item)
{
    const int index = IndexOf(item);
    // For an unknown item the index is -1, which CheckIndex answers with EListError. Remove works
    // the same way through Delete.
    ExtractAt(index);
    return index;
}

void TObjectList::Exchange(int index1, int index2)
{
    CheckIndex(index1);
    CheckIndex(index2);
    std::swap(m_items[static_cast<std::size_t>(index1)], m_items[static_cast<std::size_t>(index2)]);
}

int TObjectList::IndexOf(const TObject* item) const
{
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i] == item)
            return static_cast<int>(i);
    return -1;
}

void TObjectList::Insert(int index, TObject* item)
{
    if (index < 0 || index > GetCount())
        throw EListError(index);
    m_items.insert(m_items.begin() + index, item);
}

int TObjectList::Remove(TObject* item)
{
    const int index = IndexOf(item);
    Delete(index);
    return index;
}

void TObjectList::Clear()
{
    std::vector<TObject*> items;
    // The items move to a local vector, so the list is already empty while they are being
    // released.
    items.swap(m_items);
    if (m_referenceOnly)
        return;
    for (std::size_t i = 0; i < items.size(); ++i) {
        try {
            TObject::Free(items[i]);
        } catch (...) {
            // The items after a failing one are still freed; the failure travels on.
            for (std::size_t j = i + 1; j < items.size(); ++j)
                delete items[j];
            throw;
        }
    }
}

} // namespace dsk
