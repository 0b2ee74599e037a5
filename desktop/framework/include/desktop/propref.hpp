#pragma once
// Property-reference paths: a property of an application object named by the property
// numbers read from the object downwards, with the object class the path belongs to;
// and the lists built of paths and of property numbers.
#include <cstdint>
#include <string>
#include <vector>

#include "desktop/classrec.hpp"
#include "desktop/dynarray.hpp"
#include "desktop/ulist.hpp"

namespace dsk {

class TAppObj;
class TAppProp;
class TAppSortOrder;

constexpr int kPropRefMaxDepth = 9;

struct TPropRef {
    std::uint8_t depth = 0;
    std::int16_t numbers[10] = {};
    const TClassRec* type = nullptr;
};

void PropRefClear(TPropRef& path);
void PropRefInit(TPropRef& path, int number);
// A path holding 9 numbers refuses the next: "PropRefPush: PropRef to deep".
void PropRefPush(TPropRef& path, int number);
int PropRefPop(TPropRef& path);
int PropRefTop(const TPropRef& path);
int PropRefDepth(const TPropRef& path);
bool PropRefIsValid(const TPropRef& path);
void PropRefSetType(TPropRef& path, const TClassRec* type);
std::string PropRefTypeName(const TPropRef& path);
// True when the path has no class or the object is of it.
bool PropRefIsOfType(const TPropRef& path, const TObject* object);
bool PropRefTypeCompatible(const TPropRef& path, const TClassRec* type);
bool PropRefEqual(const TPropRef& a, const TPropRef& b);
// The property the path names on the object; nil across a container without contained
// object unless `create` makes it.
TAppProp* GetProp(TAppObj* object, const TPropRef& path, bool create);

// A list of paths, stored by value; unique unless switched off.
class TAppPropRefList : public TDynamicArray {
public:
    TAppPropRefList() : TDynamicArray(4, static_cast<int>(sizeof(TPropRef))) {}
    const char* ClassName() const override { return "TAppPropRefList"; }

    virtual void Clear();
    virtual void Assign(const TAppPropRefList& other);
    // False when the list is unique and holds the path already.
    virtual bool Add(const TPropRef& path);
    virtual bool Remove(const TPropRef& path);
    virtual bool Equals(const TAppPropRefList& other) const;
    virtual bool Insert(int index, const TPropRef& path);

    int GetCount() const { return Count(); }
    TPropRef Get(int index) const;
    void Put(int index, const TPropRef& path);
    bool Contains(const TPropRef& path) const;
    // An absent path raises EQuorvani "De index van het attribuut werd niet gevonden".
    int IndexOf(const TPropRef& path) const;
    // Adds the path of each value; nil entries are skipped.
    void AddProps(const std::vector<TAppProp*>& props);
    void AddAll(const TAppPropRefList* other);
    bool Unique() const { return m_unique; }
    void SetUnique(bool unique) { m_unique = unique; }

protected:
    int Find(const TPropRef& path) const;

private:
    using TDynamicArray::Insert;
    bool m_unique = true;
};

// Information kept beside a path.
class TAppInfoPropRef : public TObject {
    DSK_CLASS(TAppInfoPropRef)
    virtual bool IsEqual(const TAppInfoPropRef&) const { return true; }
    virtual void AssignInfo(const TAppInfoPropRef&) {}
};

class TAppOrderPropRef : public TAppInfoPropRef {
    DSK_CLASS(TAppOrderPropRef)
    bool IsEqual(const TAppInfoPropRef& other) const override;
    void AssignInfo(const TAppInfoPropRef& other) override;
    std::uint8_t order = 0;
};

// Paths with one information object each, of the list's information class.
class TAppInfoPropRefList : public TAppPropRefList {
public:
    explicit TAppInfoPropRefList(const TClassRec& infoClass) : m_infoClass(infoClass), m_infos(false) {}
    const char* ClassName() const override { return "TAppInfoPropRefList"; }
    void Clear() override;
    void Assign(const TAppPropRefList& other) override;
    bool Add(const TPropRef& path) override;
    bool Remove(const TPropRef& path) override;
    bool Equals(const TAppPropRefList& other) const override;
    bool Insert(int index, const TPropRef& path) override;
    TAppInfoPropRef* GetInfo(int index) const { return static_cast<TAppInfoPropRef*>(m_infos.Get(index)); }
    int InfoCount() const { return m_infos.GetCount(); }
    void BeforeDestroy() override;

private:
    const TClassRec& m_infoClass;
    TObjectList m_infos;
};

// The sort list of a sort order.
class TAppOrderPropRefList : public TAppInfoPropRefList {
public:
    explicit TAppOrderPropRefList(TAppSortOrder* sortOrder)
        : TAppInfoPropRefList(TAppOrderPropRef::StaticClass()), m_sortOrder(sortOrder)
    {
    }
    const char* ClassName() const override { return "TAppOrderPropRefList"; }
    // A volatile property is refused unless the sort order has SO_NO_INDEX.
    bool Add(const TPropRef& path) override;

private:
    TAppSortOrder* m_sortOrder;
};

class TAppPropNrList : public TSmallIntArray {
public:
    TAppPropNrList() : TSmallIntArray(5) {}
    const char* ClassName() const override { return "TAppPropNrList"; }
    bool Contains(int number) const;
    // Skipped when unique and present.
    void Add(int number);

private:
    bool m_unique = true;
};

} // namespace dsk
