#pragma once
// `TObjectList`: a list of object references that, unless made reference-only, owns its
// items and frees them when they are deleted, removed, cleared or when the list goes.
#include <string>
#include <vector>

#include "desktop/quorobj.hpp"

namespace dsk {

class TObjectList : public TQuorObject {
public:
    // referenceOnly false: the list owns its items.
    explicit TObjectList(bool referenceOnly);
    ~TObjectList() override;
    // Frees the items through their release steps (`Clear`).
    void BeforeDestroy() override;
    const char* ClassName() const override { return "TObjectList"; }

    virtual TObject* Get(int index) const;
    // Overwrites the slot; the item it held is not freed.
    virtual void Put(int index, TObject* item);
    // Appends; returns the new index.
    virtual int Add(TObject* item);
    // Frees the item first when the list owns it, then removes the slot.
    virtual void Delete(int index);
    // Removes the slot without freeing the item.
    virtual void ExtractAt(int index);
    // IndexOf, then ExtractAt of that index (an absent item gives the index error for -1).
    virtual int Extract(TObject* item);
    virtual void Exchange(int index1, int index2);
    virtual int IndexOf(const TObject* item) const;
    virtual void Insert(int index, TObject* item);
    // IndexOf, then Delete of that index.
    virtual int Remove(TObject* item);
    // Empties the list, then frees every item from index 0 up when owning.
    void Clear();
    int GetCount() const { return static_cast<int>(m_items.size()); }
    bool ReferenceOnly() const { return m_referenceOnly; }

protected:
    void CheckIndex(int index) const;

private:
    std::vector<TObject*> m_items;
    bool m_referenceOnly;
};

} // namespace dsk
