// Descriptions of application objects: their properties' location tables (the type stack
// flattening contained objects), sort orders and the objects they create.
#include "desktop/appobj.hpp"
#include "desktop/format.hpp"

#include <cstring>
#include <functional>

#include "desktop/propcontainer.hpp"
#include "desktop/quorstack.hpp"

namespace dsk {

// ---- sort orders

TAppSortOrder::TAppSortOrder(TAppObjDesc* desc, const std::string& name, std::uint8_t flags)
    : m_desc(desc), m_flags(static_cast<std::uint8_t>((flags & 0x2) ? flags : (flags | 0x4))), m_name(name),
      m_sort(this)
{
}

// ---- TAppObjDesc

TAppObjDesc::TAppObjDesc(const TClassRec& objectClass, std::uint8_t flags, bool option, const std::string& tableName,
                         TAppModel* model, const std::string& pluralCaption, const std::string& singularCaption)
    : m_model(model), m_plural(pluralCaption), m_singular(singularCaption), m_objectClass(objectClass),
      m_tableName(tableName), m_option(option), m_flags(flags)
{
    try {
        // Flags demand a table name, and they may hold one of the two create options but not both.
        Assert(!(flags != 0 && tableName.empty()), "[aTablename] must be specified or [aFlags] empty");
        Assert(flags == 0 || flags == AF_CREATE_TABLE || flags == AF_CREATE_VIEW,
               "[aFlags] must contain AF_CREATE_TABLE or AF_CREATE_VIEW or empty");
        // Property descriptors are sorted by name here, but property numbers come from the order
        // in m_locs. Sort orders are not sorted, since GetDefaultSortOrder takes the entry at
        // index 0. Both lists own their objects.
        m_propDescs.reset(CreateUniqueStringList(uslSorted | uslOwnsObjects));
        m_sortOrders.reset(CreateUniqueStringList(uslOwnsObjects));
        Assert(model != nullptr, "TAppObjDesc.Create: no model");
        model->AddObjDesc(this);
    } catch (...) {
        if (AnnotateException("TAppObjDesc", ".Create: ", "Error creating appObjDesc"))
            throw;
    }
}

TAppObjDesc::~TAppObjDesc()
{
    // Bit 1 marks a nested location and bit 2 a shared one. Only nested, unshared locations hold a
    // clone made by AppendNested, which is deleted here. Shared ones borrow the descriptor of the
    // inner description, and those of own properties belong to m_propDescs.
    for (int i = 0; i < m_locs.Count(); ++i) {
        const TAppPropLoc& loc = m_locs.At(i);
        if ((loc.flags & 1) && !(loc.flags & 2))
            delete loc.desc;
    }
}

void TAppObjDesc::DoGetSubClassAppObjDescs()
{
    Assert(false, std::string(ClassName()) + ".DoGetSubClassAppObjDescs: " + "Should be overriden");
}

TPropRef TAppObjDesc::GetDescribingPropRef() const
{
    // The first display property is preferred, and the first selected one stands in when the
    // display list is empty.
    TAppSortOrder* so = GetDefaultSortOrder();
    if (so->DisplayList().GetCount() > 0)
        return so->DisplayList().Get(0);
    if (so->SelectList().GetCount() > 0)
        return so->SelectList().Get(0);
    Assert(false, std::string(ClassName()) + ".GetDescribingPropRef: " + "A sortorder must define a field");
    return TPropRef{};
}

void TAppObjDesc::AddPropDesc(TAppPropDesc* desc)
{
    try {
        m_propDescs->AddObject(desc->Name(), desc);
        TAppPropLoc loc{};
        // An own property is a location of depth 1, and join -1 says that no container leads to
        // it. Own properties must all be added before BuildLocations appends nested ones, because
        // many loops stop at the first location deeper than 1.
        loc.depth = 1;
        loc.fields[0] = desc->Field().get();
        loc.joins[0] = -1;
        loc.desc = desc;
        loc.flags = 0;
        m_locs.Append(loc);
        // Both lists are derived from m_locs and must be rebuilt after it grows.
        m_allPropRefs.reset();
        m_ownPropNrs.reset();
    } catch (...) {
        if (AnnotateException(ClassName(), ".AddPropDesc: ", ""))
            throw;
    }
}

void TAppObjDesc::CheckPath(const TPropRef& path, const char* method) const
{
    const std::string m = std::string(ClassName()) + method;
    Assert(path.depth != 0, m + ": PropRef can not be empty");
    Assert(PropRefTypeCompatible(path, &m_objectClass),
           m + ": PropRef has incompatible base type: " + PropRefTypeName(path));
}

const TAppPropLoc& TAppObjDesc::GetPropLocPtrByPropRef(const TPropRef& path) const
{
    CheckPath(path, ".GetPropLocPtrByPropRef");
    // Walks descriptions only, so it needs no object. Each number counts within its own
    // description: for {3, 7}, number 3 must be a container here, and 7 is looked up in the
    // description of the class it contains.
    const TAppObjDesc* desc = this;
    for (int i = 0; i + 1 < path.depth; ++i) {
        const TAppPropDesc* step = desc->GetPropDescByLocIndex(path.numbers[i]);
        Assert(step->ContainedClass() != nullptr,
               std::string(ClassName()) + ".GetPropLocPtrByPropRef: Container property expected");
        desc = GLOBAL_APP().FindObjDesc(*step->ContainedClass());
        Assert(desc != nullptr, std::string(ClassName()) + ".GetPropLocPtrByPropRef: AppObjDesc not found");
    }
    return desc->GetPropLoc(path.numbers[path.depth - 1]);
}

TAppPropDesc* TAppObjDesc::GetPropDescByPropRef(const TPropRef& path) const
{
    CheckPath(path, ".GetPropDescByPropRef");
    return GetPropLocPtrByPropRef(path).desc;
}

bool TAppObjDesc::PathCrossesForeignKey(const TPropRef& path) const
{
    const TAppObjDesc* desc = this;
    // The last number is not tested: a path that ends on a foreign key does not cross it, one that
    // goes on behind it does.
    for (int i = 0; i + 1 < path.depth; ++i) {
        const TAppPropDesc* step = desc->GetPropDescByLocIndex(path.numbers[i]);
        Assert(step->ContainedClass() != nullptr,
               std::string(ClassName()) + ".GetPropLocPtrByPropRef: Container property expected");
        if (step->IsForeignKey())
            return true;
        desc = GLOBAL_APP().FindObjDesc(*step->ContainedClass());
    }
    return false;
}

bool TAppObjDesc::IsNestedPropRef(const TPropRef& path) const
{
    // There are two forms of nesting: a longer path through containers that are not foreign keys,
    // or a single number whose location was appended by BuildLocations.
    if (path.depth >= 2)
        return !PathCrossesForeignKey(path);
    return path.depth == 1 && (GetPropLoc(path.numbers[0]).flags & 1);
}

int TAppObjDesc::GetPKPropNr()
{
    if (m_pkPropNr >= 0)
        return m_pkPropNr;
    // Stops at the first nested location, since shared ones keep the key flag of their own class
    // and could be mistaken for this object's key. The number found is cached; a negative value
    // means not searched yet.
    for (int i = 0; i < m_locs.Count() && m_locs.At(i).depth == 1; ++i) {
        if (m_locs.At(i).desc->Flags() & PF_PRIMARYKEY) {
            m_pkPropNr = i;
            return i;
        }
    }
    Assert(false, std::string(ClassName()) + ".GetPKPropNr: no Primary key in " + m_objectClass.Name());
    return -1;
}

TPropRef TAppObjDesc::GetPKPropRef()
{
    TPropRef path;
    PropRefInit(path, GetPKPropNr());
    PropRefSetType(path, &m_objectClass);
    return path;
}

const TAppPropNrList& TAppObjDesc::GetOwnPropNrs()
{
    if (!m_ownPropNrs) {
        m_ownPropNrs = std::make_unique<TAppPropNrList>();
        for (int i = 0; i < m_locs.Count(); ++i)
            if (m_locs.At(i).depth == 1)
                m_ownPropNrs->Add(i);
    }
    return *m_ownPropNrs;
}

const TAppPropRefList& TAppObjDesc::GetAllPropRefs()
{
    if (!m_allPropRefs) {
        m_allPropRefs = std::make_unique<TAppPropRefList>();
        for (int i = 0; i < m_locs.Count(); ++i) {
            // Shared locations are left out, as their properties belong to the object that the
            // container refers to. The rest become paths of one number, including those nested in
            // unshared containers.
            if (m_locs.At(i).flags & 2)
                continue;
            TPropRef path;
            PropRefInit(path, i);
            PropRefSetType(path, &m_objectClass);
            m_allPropRefs->Add(path);
        }
    }
    return *m_allPropRefs;
}

bool TAppObjDesc::FirstPropRef(TPropRef& path)
{
    // The path is cleared even if there is nothing to visit, so old contents never survive the
    // call.
    PropRefClear(path);
    if (GetAllPropRefs().GetCount() == 0)
        return false;
    PropRefSetType(path, &m_objectClass);
    PropRefPush(path, 0);
    return true;
}

bool TAppObjDesc::NextPropRef(TPropRef& path)
{
    // Only the last number moves. At the end the path is left untouched, which lets
    // GetNextAllocatedPropRef cut it back and go on one level higher.
    const int next = PropRefTop(path) + 1;
    if (next >= GetAllPropRefs().GetCount())
        return false;
    path.numbers[path.depth - 1] = static_cast<std::int16_t>(next);
    return true;
}

std::string TAppObjDesc::GetPropRefSQLFieldName(const TPropRef& path) const
{
    CheckPath(path, ".GetPropRefSQLFieldName");
    std::string prefix;
    const TAppObjDesc* desc = this;
    for (int i = 0; i + 1 < path.depth; ++i) {
        const TAppPropDesc* step = desc->GetPropDescByLocIndex(path.numbers[i]);
        Assert(step->ContainedClass() != nullptr,
               std::string(ClassName()) + ".GetPropRefSQLFieldName: Container property expected");
        // Prefixes add up along the path: containers with prefixes \"A_\" and \"B_\" around a
        // field \"City\" give \"A_B_City\". A sharing container discards what was gathered,
        // because its fields are named from there on; if the second one shares, the result is
        // \"City\".
        if (step->SharesContained())
            prefix.clear();
        else
            prefix += step->FieldNamePrefix();
        desc = GLOBAL_APP().FindObjDesc(*step->ContainedClass());
    }
    const TAppPropLoc& loc = desc->GetPropLoc(path.numbers[path.depth - 1]);
    if (path.depth == 1 && (loc.flags & 1)) {
        // The first container's prefix; a sharing container gives none.
        const TAppPropDesc* container = GetPropLoc(loc.joins[0]).desc;
        prefix = container->SharesContained() ? std::string() : container->FieldNamePrefix();
    }
    return prefix + loc.desc->Name();
}

TAppObj* TAppObjDesc::CreateAppObj() const
{
    // The caller owns the new object and has to free it, as BuildLocations does with its
    // prototype.
    Assert(m_objectClass.CanCreate(), std::string(ClassName()) + ".CreateAppObj: no type");
    return static_cast<TAppObj*>(m_objectClass.Create());
}

void TAppObjDesc::CreateProps(TAppObj& object)
{
    if (!m_creationAllowed)
        return;
    const std::string prefix = std::string(ClassName()) + ".CreateProps: AppProp ";
    // Only own properties are made here; nested ones arise with the contained objects. A field
    // that is already filled is refused, since overwriting it would lose the earlier property.
    for (int i = 0; i < m_locs.Count() && m_locs.At(i).depth == 1; ++i) {
        const TAppPropLoc& loc = m_locs.At(i);
        Assert(loc.fields[0]->Get(object) == nullptr, prefix + loc.desc->Name() + " already created");
        auto* value = static_cast<TAppProp*>(loc.desc->GetPropClass().Create());
        loc.fields[0]->Set(object, value);
        value->Attach(&object, loc.desc);
    }
    // A second pass is needed because PropsCreated may look at sibling properties, which all exist
    // and are attached only after the first pass.
    for (int i = 0; i < m_locs.Count() && m_locs.At(i).depth == 1; ++i) {
        const TAppPropLoc& loc = m_locs.At(i);
        TAppProp* value = loc.fields[0]->Get(object);
        Assert(value != nullptr, prefix + loc.desc->Name() + " not created");
        value->PropsCreated();
    }
}

void TAppObjDesc::FreeProps(TAppObj& object)
{
    for (int i = 0; i < m_locs.Count() && m_locs.At(i).depth == 1; ++i) {
        const TAppPropLoc& loc = m_locs.At(i);
        TAppProp* value = loc.fields[0]->Get(object);
        // The field is emptied before the delete, so code that runs during destruction cannot find
        // a dangling pointer there.
        loc.fields[0]->Set(object, nullptr);
        delete value;
    }
}

TAppSortOrder* TAppObjDesc::DefineSortOrder(const std::string& name, std::uint8_t flags,
                                            const std::vector<TAppProp*>& sort, const std::vector<TAppProp*>& select,
                                            const std::vector<TAppProp*>& display)
{
    auto* so = new TAppSortOrder(this, name, flags);
    try {
        so->SortList().AddProps(sort);
        so->DisplayList().AddProps(display);
        so->SelectList().AddProps(select);
        // The primary key must be in both the sort and the select list; the display list may do
        // without it. Until AddSortOrder has stored it, the sort order belongs to this method,
        // hence the delete on failure.
        const TPropRef pk = GetPKPropRef();
        Assert(so->SortList().Contains(pk) && so->SelectList().Contains(pk),
               std::string(ClassName()) + ".DefineSortOrder: " +
                   Format("The SortPropRefList and the SelectPropRefList of sortorder \"%s\" must contain PK-appProp.",
                          {name}));
        AddSortOrder(so);
    } catch (...) {
        delete so;
        throw;
    }
    return so;
}

void TAppObjDesc::AddSortOrder(TAppSortOrder* sortOrder)
{
    try {
        m_sortOrders->AddObject(sortOrder->Name(), sortOrder);
    } catch (...) {
        if (AnnotateException(ClassName(), ".AddSortOrder: ", ""))
            throw;
    }
}

TAppSortOrder* TAppObjDesc::GetDefaultSortOrder() const
{
    try {
        Assert(m_sortOrders->GetCount() > 0,
               std::string(ClassName()) + "." + "GetDefaultSortOrder" + ": No sortorder defined");
        return static_cast<TAppSortOrder*>(m_sortOrders->GetObject(0));
    } catch (...) {
        if (AnnotateException(ClassName(), "GetDefaultSortOrder", ""))
            throw;
        throw;
    }
}

// ---- type stack and nested locations

void TAppObjTypeStack::Push(const TClassRec* cls, const TPropField* field, int joinPropNr)
{
    // The limit bounds the depth of a location: AppendNested adds two levels to the stack, so 14
    // entries give a depth of 16.
    Assert(m_count < 14, std::string(ClassName()) + ".Push: " + "Overflow");
    m_entries[m_count++] = Entry{cls, field, static_cast<std::int16_t>(joinPropNr)};
}

const TClassRec* TAppObjTypeStack::Pop()
{
    Assert(m_count > 0, std::string(ClassName()) + ".Pop: " + "Underflow");
    return m_entries[--m_count].cls;
}

int TAppObjTypeStack::CountOf(const TClassRec* cls) const
{
    int n = 0;
    for (int i = 0; i < m_count; ++i)
        if (m_entries[i].cls == cls)
            ++n;
    return n;
}

const TPropField* TAppObjTypeStack::GetOffset(int index) const
{
    Assert(index >= 0 && index < m_count, std::string(ClassName()) + ".GetOffset: " + "Out of range");
    return m_entries[index].field;
}

int TAppObjTypeStack::GetJoinPropNr(int index) const
{
    Assert(index >= 0 && index < m_count, std::string(ClassName()) + ".GetJoinPropNr: " + "Out of range");
    // The join is the location number of the container in the description being built, not in the
    // one that declares it.
    return m_entries[index].join;
}

int TAppObjDesc::AppendNested(TAppObj& contained, const TAppObjTypeStack& stack, const TPropField* containerField,
                              int containerLoc, bool shared)
{
    const int h = stack.Count();
    const int base = m_locs.Count();
    const TAppObjDesc* inner = contained.GetObjDesc();
    // Only the contained object's own properties are taken; deeper ones follow through
    // ExpandObject. The depth test also ends the loop if a class contains itself: inner is then
    // this description, whose table grows during the loop.
    for (int i = 0; i < inner->GetPropCount() && inner->GetPropLoc(i).depth == 1; ++i) {
        const TAppPropLoc& own = inner->GetPropLoc(i);
        TAppPropLoc loc{};
        // The way to the property is the stacked containers, this container and then the
        // property's own field. With one container on the stack, fields[0] is that one, fields[1]
        // this container and fields[2] the property, so the depth is 3.
        for (int level = 0; level < h; ++level) {
            loc.fields[level] = stack.GetOffset(level);
            loc.joins[level] = static_cast<std::int16_t>(stack.GetJoinPropNr(level));
        }
        loc.fields[h] = containerField;
        loc.joins[h] = static_cast<std::int16_t>(containerLoc);
        loc.fields[h + 1] = own.fields[0];
        loc.joins[h + 1] = -1;
        loc.depth = static_cast<std::int16_t>(h + 2);
        if (shared) {
            loc.flags = 3;
            loc.desc = own.desc;
        } else {
            loc.flags = 1;
            // The clone can have other flags than the original. Key and auto-increment are removed
            // and replaced by PF_VOLATILE, so the key of a contained object does not count as a
            // key of this one.
            TAppPropDesc* clone = own.desc->Clone();
            std::uint16_t flags = clone->Flags();
            if (flags & (PF_AUTOINC | PF_PRIMARYKEY))
                flags = static_cast<std::uint16_t>((flags & ~(PF_AUTOINC | PF_PRIMARYKEY)) | PF_VOLATILE);
            clone->SetFlags(flags);
            loc.desc = clone;
        }
        m_locs.Append(loc);
    }
    // Inner property i now stands at base + i, which ExpandObject relies on to number containers
    // one level down.
    return base;
}

void TAppObjDesc::ExpandObject(TAppObj& object, TAppObjTypeStack& stack, int base, bool shared)
{
    const TAppObjDesc* desc = object.GetObjDesc();
    for (int i = 0; i < desc->GetPropCount() && desc->GetPropLoc(i).depth == 1; ++i) {
        auto* container = dynamic_cast<TContainerProp*>(object.GetPropByNr(i));
        if (!container)
            continue;
        auto& containerDesc = static_cast<TGenericContainerPropDesc&>(*container->GetPropDesc());
        containerDesc.Prepare();
        TAppObj* contained = container->GetContainedObj(true);
        // Sharing is passed down: everything below a shared container is shared too.
        const bool share = shared || containerDesc.SharesContained();
        // At the outermost level the property number is the location number. Deeper down it is
        // offset by where the block was appended: with base 10, container number 2 is location 12.
        const int containerLoc = stack.Count() == 0 ? i : base + i;
        const TPropField* field = containerDesc.Field().get();
        const int innerBase = AppendNested(*contained, stack, field, containerLoc, share);
        const TClassRec* cls = &contained->ClassType();
        // A class that is already on the stack, or is the described class itself, gets its
        // properties listed once but is not expanded again. Without this test a class that refers
        // to itself would recurse without end.
        if (!stack.Contains(cls) && cls != &m_objectClass) {
            stack.Push(cls, field, containerLoc);
            ExpandObject(*contained, stack, innerBase, share);
            stack.Pop();
        }
    }
}

void TAppObjDesc::BuildLocations()
{
    TAppObjTypeStack stack;
    // The walk needs live objects, because it reads containers and contained classes from them;
    // the prototype is dropped as soon as the table is complete.
    TAppObj* prototype = CreateAppObj();
    try {
        ExpandObject(*prototype, stack, 0, false);
    } catch (...) {
        TObject::Free(prototype);
        throw;
    }
    TObject::Free(prototype);
    // Skip targets: per container level of a nested location, the first later location
    // that does not lie under the same container.
    for (int i = 0; i < m_locs.Count(); ++i) {
        TAppPropLoc& loc = m_locs.At(i);
        if (!(loc.flags & 1))
            continue;
        for (int j = 0; j + 1 < loc.depth; ++j) {
            int target = m_locs.Count();
            // Suppose containers 1 and 2 have nested locations 3 and 4, and 5. For location 3, 4
            // has join 1 as well and lies under the same container, while 5 has join 2, so the
            // target is 5. If nothing else follows, as for location 5, the target is the table's
            // size, 6.
            for (int m = i + 1; m < m_locs.Count(); ++m) {
                const TAppPropLoc& later = m_locs.At(m);
                bool under = false;
                for (int k = 0; k + 1 < later.depth; ++k)
                    if (later.joins[k] == loc.joins[j])
                        under = true;
                if (!under) {
                    target = m;
                    break;
                }
            }
            loc.skips[j] = static_cast<std::int16_t>(target);
        }
    }
    // Lists built before the nested locations were added would lack them.
    m_allPropRefs.reset();
    m_ownPropNrs.reset();
}

} // namespace dsk
