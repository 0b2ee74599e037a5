/*
 * Implements property paths, which are short stacks of property numbers with an optional root
 * class, and the lists that store them. A path is built with PropRefInit and PropRefPush, then
 * GetProp follows it from an object through its contained objects to one property. The lists keep
 * paths as raw records and search them with PropRefEqual, so the loose type matching there also
 * decides what counts as a duplicate. TAppInfoPropRefList adds a parallel list of info objects,
 * and its methods change both lists together so that index i means the same entry in each.
 */
#include "desktop/propref.hpp"
#include "desktop/format.hpp"

#include <cstring>

#include "desktop/appobj.hpp"

namespace dsk {

DSK_REGISTER_CLASS(TAppInfoPropRef, TObject)
DSK_REGISTER_CLASS(TAppOrderPropRef, TAppInfoPropRef)

void PropRefClear(TPropRef& path)
{
    path = TPropRef{};
}

void PropRefInit(TPropRef& path, int number)
{
    PropRefClear(path);
    PropRefPush(path, number);
}

// Stores at the current depth, then raises it: pushing 4 on a path of depth 1 sets numbers[1] to 4
// and leaves depth 2. The number is narrowed to 16 bits, so it must fit that range. The depth
// check comes first because the write would otherwise run past the array.
void PropRefPush(TPropRef& path, int number)
{
    Assert(path.depth < kPropRefMaxDepth, "PropRefPush: PropRef to deep");
    path.numbers[path.depth++] = static_cast<std::int16_t>(number);
}

int PropRefPop(TPropRef& path)
{
    Assert(path.depth > 0, "PropRefPop: PropRef is empty");
    const int n = path.numbers[--path.depth];
    // Zeroed so that no stale number stays behind the new depth; lists copy the whole record,
    // unused slots included.
    path.numbers[path.depth] = 0;
    return n;
}

int PropRefTop(const TPropRef& path)
{
    Assert(path.depth > 0, "PropRefTop: PropRef is empty");
    return path.numbers[path.depth - 1];
}

int PropRefDepth(const TPropRef& path)
{
    Assert(path.depth < 10, "PropRefDepth: depth is invalid");
    return path.depth;
}

// Looks at the depth alone; whether the numbers exist in some class shows up when the path is
// followed.
bool PropRefIsValid(const TPropRef& path)
{
    return path.depth >= 1 && path.depth <= kPropRefMaxDepth;
}

void PropRefSetType(TPropRef& path, const TClassRec* type)
{
    path.type = type;
}

std::string PropRefTypeName(const TPropRef& path)
{
    return path.type ? path.type->Name() : "nil";
}

// An untyped path fits every object, even null; a typed one needs a live object of that class or a
// descendant.
bool PropRefIsOfType(const TPropRef& path, const TObject* object)
{
    return !path.type || (object && object->InheritsFrom(*path.type));
}

// Tells whether a path rooted at path.type can be used for the given class. An untyped path fits
// everything, while a typed path does not fit a null class. Two classes also match when the
// application finds the same descriptor for both, even if neither descends from the other.
bool PropRefTypeCompatible(const TPropRef& path, const TClassRec* type)
{
    if (!path.type)
        return true;
    if (!type)
        return false;
    if (TApp* app = GlobalAppIfAny()) {
        TAppObjDesc* a = app->FindObjDesc(*path.type);
        if (a && a == app->FindObjDesc(*type))
            return true;
    }
    // Stops before TAppObj, so the common base class does not count as a match.
    for (const TClassRec* c = type; c && c != &TAppObj::StaticClass(); c = c->Parent())
        if (c == path.type)
            return true;
    return false;
}

bool PropRefEqual(const TPropRef& a, const TPropRef& b)
{
    if (a.depth != b.depth)
        return false;
    for (int i = 0; i < a.depth; ++i)
        if (a.numbers[i] != b.numbers[i])
            return false;
    // Tried both ways, so a path typed on a base class equals the same numbers typed on a
    // descendant. An untyped path equals both of two paths whose classes are unrelated, so
    // equality does not carry over from one pair to the next.
    return PropRefTypeCompatible(a, b.type) || PropRefTypeCompatible(b, a.type);
}

// With path {3, 1} the loop runs once: property 3 of the object must be a container, its contained
// object becomes current, and property 1 of that object is returned. If a contained object is
// absent and the create request yields none, the result is null rather than an error.
TAppProp* GetProp(TAppObj* object, const TPropRef& path, bool create)
{
    Assert(path.depth != 0, "GetProp: not a valid PropRef");
    Assert(PropRefIsOfType(path, object), std::string("GetProp: PropRef is from a different type (") +
                                              (object ? object->ClassName() : "nil") + " where " +
                                              PropRefTypeName(path) + " was expected)");
    TAppObj* current = object;
    // The last number is left out here because it names the result, which need not be a container.
    for (int i = 0; i + 1 < path.depth; ++i) {
        TAppProp* step = current->GetPropByNr(path.numbers[i]);
        Assert(step != nullptr, "Container property expected");
        TAppObj* contained = step->GetContainedObj(create);
        if (!contained)
            return nullptr;
        current = contained;
    }
    return current->GetPropByNr(path.numbers[path.depth - 1]);
}

TPropRef TAppPropRefList::Get(int index) const
{
    TPropRef p;
    std::memcpy(&p, GetPtr(index), sizeof p);
    return p;
}

// Overwrites a slot that must already exist; Insert makes room first. The slot is raw array
// memory, hence the byte copy here and in Get.
void TAppPropRefList::Put(int index, const TPropRef& path)
{
    std::memcpy(GetPtr(index), &path, sizeof path);
}

int TAppPropRefList::Find(const TPropRef& path) const
{
    for (int i = 0; i < Count(); ++i)
        if (PropRefEqual(Get(i), path))
            return i;
    return -1;
}

bool TAppPropRefList::Contains(const TPropRef& path) const
{
    return Find(path) >= 0;
}

// For callers that count on the path being present: a miss raises an error with a user text, where
// Find returns -1.
int TAppPropRefList::IndexOf(const TPropRef& path) const
{
    const int i = Find(path);
    if (i < 0)
        throw EQuorvani(ClassName(), ".IndexOf: ", "PropRef not found",
                        "De index van het attribuut werd niet gevonden");
    return i;
}

// Deletes from the end, so no remaining entry has to move up.
void TAppPropRefList::Clear()
{
    while (Count() > 0)
        Del(Count() - 1);
}

void TAppPropRefList::Assign(const TAppPropRefList& other)
{
    Clear();
    AddAll(&other);
}

bool TAppPropRefList::Add(const TPropRef& path)
{
    return Insert(Count(), path);
}

bool TAppPropRefList::Insert(int index, const TPropRef& path)
{
    // Checked before a slot is opened, so a refused duplicate leaves the list unchanged.
    if (m_unique && Contains(path))
        return false;
    TDynamicArray::Insert(index);
    Put(index, path);
    return true;
}

bool TAppPropRefList::Remove(const TPropRef& path)
{
    const int i = Find(path);
    if (i < 0)
        return false;
    Del(i);
    return true;
}

bool TAppPropRefList::Equals(const TAppPropRefList& other) const
{
    if (Count() != other.Count())
        return false;
    for (int i = 0; i < Count(); ++i)
        if (!PropRefEqual(Get(i), other.Get(i)))
            return false;
    return true;
}

// Null entries are skipped, so the list can end up shorter than props.
void TAppPropRefList::AddProps(const std::vector<TAppProp*>& props)
{
    for (TAppProp* p : props)
        if (p)
            Add(p->GetPropRef());
}

void TAppPropRefList::AddAll(const TAppPropRefList* other)
{
    Assert(other != nullptr, " Parameter cannot be nil");
    for (int i = 0; i < other->Count(); ++i)
        Add(other->Get(i));
}

bool TAppOrderPropRef::IsEqual(const TAppInfoPropRef& other) const
{
    const auto* o = dynamic_cast<const TAppOrderPropRef*>(&other);
    return o && o->order == order;
}

// Info of another class is ignored and the present order stays.
void TAppOrderPropRef::AssignInfo(const TAppInfoPropRef& other)
{
    if (const auto* o = dynamic_cast<const TAppOrderPropRef*>(&other))
        order = o->order;
}

void TAppInfoPropRefList::Clear()
{
    TAppPropRefList::Clear();
    m_infos.Clear();
}

void TAppInfoPropRefList::BeforeDestroy()
{
    Clear();
}

bool TAppInfoPropRefList::Add(const TPropRef& path)
{
    return Insert(Count(), path);
}

bool TAppInfoPropRefList::Insert(int index, const TPropRef& path)
{
    if (!TAppPropRefList::Insert(index, path))
        return false;
    // Reached after the path was accepted; a refused duplicate must not get an info object, or the
    // two lists would shift against each other.
    m_infos.Insert(index, m_infoClass.Create());
    return true;
}

bool TAppInfoPropRefList::Remove(const TPropRef& path)
{
    const int i = Find(path);
    if (i < 0)
        return false;
    // The index was looked up before either deletion, so both lists lose the same position.
    Del(i);
    m_infos.Delete(i);
    return true;
}

void TAppInfoPropRefList::Assign(const TAppPropRefList& other)
{
    Clear();
    const auto* info = dynamic_cast<const TAppInfoPropRefList*>(&other);
    if (info)
        Assert(info->Count() == info->InfoCount(), std::string(ClassName()) + ".Assign: " + " Internal inconsistency");
    for (int i = 0; i < other.Count(); ++i) {
        // The target index is Count() - 1, not i, because a unique target may refuse entries. If
        // source entry 1 repeats entry 0, source entry 2 lands at index 1 and must take the info
        // of source entry 2.
        if (Add(other.Get(i)) && info)
            GetInfo(Count() - 1)->AssignInfo(*info->GetInfo(i));
    }
}

bool TAppInfoPropRefList::Equals(const TAppPropRefList& other) const
{
    const auto* info = dynamic_cast<const TAppInfoPropRefList*>(&other);
    // The base comparison also proves equal counts, which the loop below relies on when it indexes
    // both info lists.
    if (!info || std::strcmp(info->ClassName(), ClassName()) != 0 || !TAppPropRefList::Equals(other))
        return false;
    for (int i = 0; i < Count(); ++i)
        if (!GetInfo(i)->IsEqual(*info->GetInfo(i)))
            return false;
    return true;
}

// Refuses a volatile property before anything is stored, unless the sort order carries
// SO_NO_INDEX. A list without a sort order skips this check.
bool TAppOrderPropRefList::Add(const TPropRef& path)
{
    if (m_sortOrder && !(m_sortOrder->Flags() & SO_NO_INDEX)) {
        const TAppPropDesc* desc = m_sortOrder->ObjDesc()->GetPropDescByPropRef(path);
        Assert(!(desc->Flags() & PF_VOLATILE), Format("Sortorder-orderby fields of \"%s\" may not contain volatile "
                                                      "props  \r\nunless this sortorder has the flag SO_NO_INDEX.",
                                                      {m_sortOrder->Name()}));
    }
    return TAppInfoPropRefList::Add(path);
}

bool TAppPropNrList::Contains(int number) const
{
    for (int i = 0; i < Count(); ++i)
        if (Get(i) == number)
            return true;
    return false;
}

// A duplicate in a unique list is dropped silently, as there is no result to report it.
void TAppPropNrList::Add(int number)
{
    if (m_unique && Contains(number))
        return;
    TSmallIntArray::Add(static_cast<std::int16_t>(number));
}

} // namespace dsk
