#include "desktop/appobj.hpp"
#include "desktop/format.hpp"

#include <cstring>
#include <functional>

#include "desktop/finalize.hpp"
#include "desktop/propcontainer.hpp"
#include "desktop/quorstack.hpp"

namespace dsk {
namespace {

TApp* g_app = nullptr;

void GlobalAppDestroy()
{
    TApp* app = g_app;
    g_app = nullptr;
    try {
        TObject::Free(app);
    } catch (...) {
        if (AnnotateException("", "GlobalAppDestroy", "Freeing GLOBAL_APP went wrong"))
            throw;
    }
}

// Enables a channel pair again; on an exception path nothing may raise over the
// travelling exception.
void enable_both(TAppObjBase& o)
{
    try {
        o.EnableValidated();
    } catch (...) {
        try {
            o.EnableChanged();
        } catch (...) {
        }
        throw;
    }
    o.EnableChanged();
}

void enable_both_quietly(TAppObjBase& o) noexcept
{
    try {
        o.EnableValidated();
    } catch (...) {
    }
    try {
        o.EnableChanged();
    } catch (...) {
    }
}

} // namespace

DSK_REGISTER_CLASS(TAppObj, TAppObjBase)
DSK_REGISTER_CLASS(TAppObjDesc, TQuorObject)

// ---- locations

void TAppPropLocArray::Append(const TAppPropLoc& loc)
{
    Insert(Count());
    std::memcpy(GetPtr(Count() - 1), &loc, sizeof loc);
}

// ---- TAppObj

TAppObj::TAppObj() : TAppObjBase(nullptr)
{
    SetOwner(this);
}

TAppObj::~TAppObj()
{
    if (m_desc && m_descHandle.Alive())
        m_desc->FreeProps(*this);
}

void TAppObj::AfterConstruction()
{
    TAppObjDesc* desc = GLOBAL_APP().FindObjDesc(ClassType());
    Assert(desc != nullptr, std::string(ClassName()) + ".Create: " + "AppObjDesc not found");
    m_desc = desc;
    m_descHandle = TWeakHandle(desc);
    desc->CreateProps(*this);
}

TAppObjDesc* TAppObj::GetObjDesc() const
{
    Assert(m_desc != nullptr, std::string(ClassName()) + ".GetObjDesc: " + "No description");
    return m_desc;
}

TAppObj* TAppObj::GetOwnerObj() const
{
    return dynamic_cast<TAppObj*>(Owner());
}

TAppObj* TAppObj::GetRootObj() const
{
    const TAppObj* o = this;
    while (o->HasParent()) {
        TAppObj* up = o->GetOwnerObj();
        if (!up)
            break;
        o = up;
    }
    return const_cast<TAppObj*>(o);
}

void TAppObj::FlushChildChanges()
{
    if (HasParent() || !m_desc)
        return;
    for (int i = FirstAllocatedPropNr(); i >= 0; i = NextAllocatedPropNr(i))
        GetPropByNr(i)->FlushChanged();
}

void TAppObj::FlushChildValidations()
{
    if (HasParent() || !m_desc)
        return;
    for (int i = FirstAllocatedPropNr(); i >= 0; i = NextAllocatedPropNr(i))
        GetPropByNr(i)->FlushValidated();
}

std::string TAppObj::GetName() const
{
    if (!HasParent())
        return ClassName();
    return Owner()->GetName() + "." + ClassName();
}

void TAppObj::Validate()
{
    TAppObjDesc* desc = GetObjDesc();
    TPropRef path;
    for (bool more = desc->FirstPropRef(path); more; more = desc->NextPropRef(path))
        if (TAppProp* p = GetProp(this, path, false))
            p->ValidateAndNotify();
    DoValidate();
}

bool TAppObj::DoAssign(const TAppObj&)
{
    return false;
}

void TAppObj::SetToDefaults()
{
    for (int i = FirstAllocatedPropNr(); i >= 0; i = NextAllocatedPropNr(i)) {
        TAppProp* p = GetPropByNr(i);
        if (p->GetPropDesc()->HasDefault())
            p->SetToDefault();
        else
            p->Uninitialize();
    }
    DoSetToDefaults();
}

TPropRef TAppObj::GetDescribingPropRef() const
{
    return GetObjDesc()->GetDescribingPropRef();
}

bool TAppObj::GetOption() const
{
    return GetObjDesc()->GetOption();
}

std::string TAppObj::GetPluralCaption() const
{
    return GetObjDesc()->GetPluralCaption();
}

std::string TAppObj::GetSingularCaption() const
{
    return GetObjDesc()->GetSingularCaption();
}

const TClassRec& TAppObj::GetBaseAppObjClass() const
{
    const TClassRec* c = &ClassType();
    while (c->Parent() && c->Parent() != &TAppObj::StaticClass())
        c = c->Parent();
    return *c;
}

std::string TAppObj::GetDisplayString() const
{
    TAppPropRefList& list = GetObjDesc()->GetDefaultSortOrder()->DisplayList();
    std::string text;
    for (int i = 0; i < list.GetCount(); ++i) {
        TAppProp* p = GetProp(const_cast<TAppObj*>(this), list.Get(i), false);
        Assert(p != nullptr,
               std::string(ClassName()) + ".GetDisplayString: " + "AppProp in default sortorder not allocated");
        if (i > 0)
            text += ' ';
        text += p->GetAsString();
    }
    return text;
}

bool TAppObj::Assign(const TAppObj* other)
{
    const std::string prefix = std::string(ClassName()) + ".Assign: ";
    Assert(other != nullptr, prefix + "Other not assigned");
    Assert(GetObjDesc()->ClassType().InheritsFrom(other->GetObjDesc()->ClassType()),
           prefix + other->ClassName() + " is not of same type");
    DisableChanged();
    DisableValidated();
    bool result = false;
    try {
        result = AssignProps(*other);
    } catch (...) {
        enable_both_quietly(*this);
        throw;
    }
    enable_both(*this);
    return result;
}

bool TAppObj::AssignProps(const TAppObj& other)
{
    TAppObjDesc* desc = other.GetObjDesc();
    bool changed = false;
    TPropRef path;
    for (bool more = desc->FirstPropRef(path); more; more = desc->NextPropRef(path)) {
        TAppProp* source = GetProp(const_cast<TAppObj*>(&other), path, false);
        TPropRef mine = path;
        PropRefSetType(mine, nullptr);
        TAppProp* target = GetProp(this, mine, true);
        if (!source || !target || (target->GetPropDesc()->Flags() & PF_KEEP_VALUE))
            continue;
        // Foreign keys are followed: the referred object is assigned, or emptied when the
        // source refers to none.
        if (auto* sourceKey = dynamic_cast<TGenericFKProp*>(source)) {
            auto* targetKey = static_cast<TGenericFKProp*>(target);
            if (sourceKey->HasContainedObj()) {
                if (targetKey->GetContainedObj(true)->Assign(sourceKey->GetContainedObj(false)))
                    changed = true;
            } else if (targetKey->HasContainedObj()) {
                targetKey->GetContainedObj(false)->UninitializeAll();
                changed = true;
            }
            continue;
        }
        if (source->IsInitialized()) {
            if (target->Assign(source))
                changed = true;
        } else if (target->IsInitialized()) {
            target->Uninitialize();
            changed = true;
        }
    }
    return DoAssign(other) && changed;
}

bool TAppObj::UninitializeAll()
{
    DisableChanged();
    bool any = false;
    try {
        for (int i = FirstAllocatedPropNr(); i >= 0; i = NextAllocatedPropNr(i)) {
            TAppProp* p = GetPropByNr(i);
            if (p->IsInitialized()) {
                p->Uninitialize();
                any = true;
            }
        }
    } catch (...) {
        try {
            EnableChanged();
        } catch (...) {
        }
        throw;
    }
    EnableChanged();
    return any;
}

void TAppObj::LoadDetails(void* argument)
{
    DisableChanged();
    DisableValidated();
    try {
        for (int i = FirstAllocatedPropNr(); i >= 0; i = NextAllocatedPropNr(i)) {
            TAppProp* p = GetPropByNr(i);
            if (p->GetPropDesc()->Flags() & PF_HAS_DETAILS)
                p->LoadDetails(argument);
        }
        DoLoadDetails(argument);
    } catch (...) {
        enable_both_quietly(*this);
        throw;
    }
    enable_both(*this);
}

void TAppObj::SetToDefaultsQuietly()
{
    DisableChanged();
    DisableValidated();
    try {
        SetToDefaults();
    } catch (...) {
        enable_both_quietly(*this);
        throw;
    }
    enable_both(*this);
}

TAppProp* TAppObj::GetPropByNr(int index) const
{
    const TAppPropLoc& loc = GetObjDesc()->GetPropLoc(index);
    const TAppObj* current = this;
    for (int level = 0; level + 1 < loc.depth; ++level) {
        TAppProp* container = loc.fields[level]->Get(*current);
        TAppObj* contained = container ? container->GetContainedObj(false) : nullptr;
        if (!contained)
            return nullptr;
        current = contained;
    }
    return loc.fields[loc.depth - 1]->Get(*current);
}

TAppProp* TAppObj::GetPropLocEx(int index, bool create, const TAppPropLoc** locOut, TAppPropDesc** descOut)
{
    const TAppPropLoc& loc = GetObjDesc()->GetPropLoc(index);
    if (locOut)
        *locOut = &loc;
    if (descOut)
        *descOut = loc.desc;
    TAppObj* current = this;
    for (int level = 0; level + 1 < loc.depth; ++level) {
        TAppProp* container = loc.fields[level]->Get(*current);
        TAppObj* contained = container ? container->GetContainedObj(create) : nullptr;
        if (!contained)
            return nullptr;
        current = contained;
    }
    return loc.fields[loc.depth - 1]->Get(*current);
}

TAppProp* TAppObj::GetPropByRefEx(const TPropRef& path, bool create, TAppPropDesc** desc)
{
    const std::string method = std::string(ClassName()) + ".GetPropByRefEx";
    Assert(path.depth != 0, method + ": PropRef can not be empty");
    Assert(PropRefTypeCompatible(path, &ClassType()),
           method + ": PropRef has incompatible base type: " + PropRefTypeName(path));
    if (desc)
        *desc = GetObjDesc()->GetPropLocPtrByPropRef(path).desc;
    return GetProp(this, path, create);
}

TAppProp* TAppObj::GetPropByRef(const TPropRef& path)
{
    const std::string method = std::string(ClassName()) + ".GetPropByRef";
    Assert(path.depth != 0, method + ": PropRef can not be empty");
    Assert(PropRefTypeCompatible(path, &ClassType()),
           method + ": PropRef has incompatible base type: " + PropRefTypeName(path));
    return GetProp(this, path, false);
}

TPropRef TAppObj::GetFirstAllocatedPropRef(bool& found) const
{
    TPropRef path;
    found = GetObjDesc()->FirstPropRef(path);
    return path;
}

bool TAppObj::GetNextAllocatedPropRef(TPropRef& path) const
{
    auto* self = const_cast<TAppObj*>(this);
    TAppProp* prop = GetProp(self, path, false);
    Assert(prop != nullptr, std::string(ClassName()) + ".GetNextAllocatedPropRef" +
                                ": propRef points to an AppProp that can not be found or is not allocated");
    // Enter the object a foreign key refers to.
    if (auto* fk = dynamic_cast<TGenericFKProp*>(prop);
        fk && fk->HasContainedObj() && fk->GetContainedObj(false)->GetAllPropRefCount() > 0) {
        PropRefPush(path, 0);
        return true;
    }
    if (path.depth == 1 && GetObjDesc()->IsNestedPropRef(path))
        return GetObjDesc()->NextPropRef(path);
    // Advance within the description of the object the path's other numbers reach; back
    // out of referenced objects at their end.
    auto advance = [&]() {
        TAppObj* holder = self;
        for (int i = 0; i + 1 < path.depth; ++i)
            holder = holder->GetPropByNr(path.numbers[i])->GetContainedObj(false);
        return holder->GetObjDesc()->NextPropRef(path);
    };
    bool found = advance();
    while (!found && path.depth > 1) {
        PropRefPop(path);
        found = advance();
    }
    return found;
}

int TAppObj::FirstAllocatedPropNr() const
{
    return NextAllocatedPropNr(-1);
}

int TAppObj::NextAllocatedPropNr(int index) const
{
    const int count = GetObjDesc()->GetPropCount();
    for (int i = index + 1; i < count; ++i)
        if (GetPropByNr(i))
            return i;
    return -1;
}

int TAppObj::FindPropNr(const TAppProp* value) const
{
    const int count = GetObjDesc()->GetPropCount();
    for (int i = 0; i < count; ++i)
        if (GetPropByNr(i) == value)
            return i;
    FatalError("TAppObj.FindPropNr: Can't find " + (value ? value->GetName() : std::string("nil")) + " in " +
               GetName());
}

TPropRef TAppObj::FindPropRef(const TAppProp* value) const
{
    bool more = false;
    TPropRef path = GetFirstAllocatedPropRef(more);
    while (more) {
        if (GetProp(const_cast<TAppObj*>(this), path, false) == value)
            return path;
        more = GetNextAllocatedPropRef(path);
    }
    FatalError("TAppObj.FindPropRef: Can't find " + (value ? value->GetName() : std::string("nil")) + " in " +
               GetName());
}

int TAppObj::CompareProps(TAppObj& other, const TAppPropRefList& paths, std::uint8_t options)
{
    for (int i = 0; i < paths.GetCount(); ++i) {
        const TPropRef path = paths.Get(i);
        TAppProp* mine = GetProp(this, path, true);
        TAppProp* theirs = GetProp(&other, path, true);
        const int r = mine->Compare(*theirs, options);
        if (r != 0)
            return r;
    }
    return 0;
}

int TAppObj::GetPKPropNr() const
{
    return GetObjDesc()->GetPKPropNr();
}

int TAppObj::GetAllPropRefCount() const
{
    return GetObjDesc()->GetAllPropRefs().GetCount();
}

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
        Assert(!(flags != 0 && tableName.empty()), "[aTablename] must be specified or [aFlags] empty");
        Assert(flags == 0 || flags == AF_CREATE_TABLE || flags == AF_CREATE_VIEW,
               "[aFlags] must contain AF_CREATE_TABLE or AF_CREATE_VIEW or empty");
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
        loc.depth = 1;
        loc.fields[0] = desc->Field().get();
        loc.joins[0] = -1;
        loc.desc = desc;
        loc.flags = 0;
        m_locs.Append(loc);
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
    if (path.depth >= 2)
        return !PathCrossesForeignKey(path);
    return path.depth == 1 && (GetPropLoc(path.numbers[0]).flags & 1);
}

int TAppObjDesc::GetPKPropNr()
{
    if (m_pkPropNr >= 0)
        return m_pkPropNr;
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
    PropRefClear(path);
    if (GetAllPropRefs().GetCount() == 0)
        return false;
    PropRefSetType(path, &m_objectClass);
    PropRefPush(path, 0);
    return true;
}

bool TAppObjDesc::NextPropRef(TPropRef& path)
{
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
    Assert(m_objectClass.CanCreate(), std::string(ClassName()) + ".CreateAppObj: no type");
    return static_cast<TAppObj*>(m_objectClass.Create());
}

void TAppObjDesc::CreateProps(TAppObj& object)
{
    if (!m_creationAllowed)
        return;
    const std::string prefix = std::string(ClassName()) + ".CreateProps: AppProp ";
    for (int i = 0; i < m_locs.Count() && m_locs.At(i).depth == 1; ++i) {
        const TAppPropLoc& loc = m_locs.At(i);
        Assert(loc.fields[0]->Get(object) == nullptr, prefix + loc.desc->Name() + " already created");
        auto* value = static_cast<TAppProp*>(loc.desc->GetPropClass().Create());
        loc.fields[0]->Set(object, value);
        value->Attach(&object, loc.desc);
    }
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
    return m_entries[index].join;
}

int TAppObjDesc::AppendNested(TAppObj& contained, const TAppObjTypeStack& stack, const TPropField* containerField,
                              int containerLoc, bool shared)
{
    const int h = stack.Count();
    const int base = m_locs.Count();
    const TAppObjDesc* inner = contained.GetObjDesc();
    for (int i = 0; i < inner->GetPropCount() && inner->GetPropLoc(i).depth == 1; ++i) {
        const TAppPropLoc& own = inner->GetPropLoc(i);
        TAppPropLoc loc{};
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
            TAppPropDesc* clone = own.desc->Clone();
            std::uint16_t flags = clone->Flags();
            if (flags & (PF_AUTOINC | PF_PRIMARYKEY))
                flags = static_cast<std::uint16_t>((flags & ~(PF_AUTOINC | PF_PRIMARYKEY)) | PF_VOLATILE);
            clone->SetFlags(flags);
            loc.desc = clone;
        }
        m_locs.Append(loc);
    }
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
        const bool share = shared || containerDesc.SharesContained();
        const int containerLoc = stack.Count() == 0 ? i : base + i;
        const TPropField* field = containerDesc.Field().get();
        const int innerBase = AppendNested(*contained, stack, field, containerLoc, share);
        const TClassRec* cls = &contained->ClassType();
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
    m_allPropRefs.reset();
    m_ownPropNrs.reset();
}

// ---- TAppModel

TAppModel::TAppModel(const std::string& name)
    : m_objDescs(CreateUniqueStringList(uslSorted | uslOwnsObjects)), m_name(name)
{
    GLOBAL_APP().AddModel(this);
}

TAppModel::~TAppModel()
{
    if (TApp* app = GlobalAppIfAny())
        app->ForgetModel(this);
}

void TAppModel::BeforeDestroy()
{
    TApp* app = GlobalAppIfAny();
    if (app && !app->Destroying())
        app->ForgetModel(this);
}

void TAppModel::AddObjDescTypes(const std::vector<const TClassRec*>& classes)
{
    AddObjDescTypesFromList(classes);
}

void TAppModel::AddObjDescTypesFromList(const std::vector<const TClassRec*>& classes)
{
    Assert(m_inUse == 0, std::string(ClassName()) + ".AddObjDescTypesFromList: " + "changes not allowed");
    for (const TClassRec* cls : classes) {
        auto describe = cls->Method<TAppObjDesc::DescribeFn>("Describe");
        Assert(describe != nullptr, std::string(cls->Name()) + ".Describe: abstract");
        m_describing = cls;
        try {
            describe(this);
        } catch (...) {
            m_describing = nullptr;
            throw;
        }
        m_describing = nullptr;
    }
    for (int i = 0; i < GetObjDescCount(); ++i)
        CheckContainment(GetObjDescByNum(i));
    for (int i = 0; i < GetObjDescCount(); ++i)
        GetObjDescByNum(i)->SetCreationAllowed(true);
    for (int i = 0; i < GetObjDescCount(); ++i)
        GetObjDescByNum(i)->BuildLocations();
    for (int i = 0; i < GetObjDescCount(); ++i) {
        TAppObjDesc* desc = GetObjDescByNum(i);
        auto define = desc->ClassType().Method<TAppObjDesc::DefineSortOrdersFn>("DefineSortOrders");
        Assert(define != nullptr, std::string(desc->ClassName()) + ".DefineSortOrders: abstract");
        define(desc);
    }
    ++m_inUse;
}

void TAppModel::CheckContainment(const TAppObjDesc* desc) const
{
    // Containers are made with their holder, so a class that holds itself would make
    // objects without end; and a location can lie at most as deep as a path reaches.
    std::vector<const TClassRec*> chain{&desc->ObjectClass()};
    std::function<void(const TAppObjDesc*)> walk = [&](const TAppObjDesc* d) {
        for (int i = 0; i < d->GetPropCount() && d->GetPropLoc(i).depth == 1; ++i) {
            const TAppPropDesc* p = d->GetPropDescByLocIndex(i);
            if (!p->ContainedClass() || p->IsForeignKey())
                continue;
            const TClassRec* cls = p->ContainedClass();
            for (const TClassRec* c : chain)
                Assert(c != cls, std::string(ClassName()) + ".AddObjDescTypesFromList: " + cls->Name() +
                                     " holds itself through its containers");
            Assert(chain.size() + 1 <= static_cast<std::size_t>(kPropRefMaxDepth),
                   std::string(ClassName()) + ".AddObjDescTypesFromList: " + desc->ObjectClass().Name() +
                       " nests containers deeper than a property path reaches");
            const TAppObjDesc* inner = GLOBAL_APP().FindObjDesc(*cls);
            Assert(inner != nullptr,
                   std::string(ClassName()) + ".AddObjDescTypesFromList: " + cls->Name() + " is not described");
            chain.push_back(cls);
            walk(inner);
            chain.pop_back();
        }
    };
    walk(desc);
}

void TAppModel::AddObjDesc(TAppObjDesc* desc)
{
    const std::string name = desc->ObjectClass().Name();
    // Described already, here or in another model (a description found for a base class
    // does not count).
    bool described = false;
    if (TApp* app = GlobalAppIfAny())
        for (int i = 0; i < app->GetModelCount() && !described; ++i) {
            int index = -1;
            described = app->GetModelByNum(i)->m_objDescs->Find(name, index);
        }
    int index = -1;
    described = described || m_objDescs->Find(name, index);
    const std::string descClass = m_describing ? m_describing->Name() : desc->ClassName();
    Assert(!described, std::string(ClassName()) + ".AddObjDesc: " + descClass + " already exists in another model.");
    try {
        m_objDescs->AddObject(name, desc);
    } catch (...) {
        if (AnnotateException(ClassName(), ".AddObjDesc: ", ""))
            throw;
    }
}

TAppObjDesc* TAppModel::GetObjDescByType(const TClassRec& objectClass) const
{
    Assert(m_objDescs != nullptr, std::string(ClassName()) + ".GetObjDescByType: " + "FObjDescs is nil");
    int index = -1;
    if (m_objDescs->Find(objectClass.Name(), index))
        return static_cast<TAppObjDesc*>(m_objDescs->GetObject(index));
    const TClassRec* c = &objectClass;
    while (c->Parent() && c->Parent() != &TAppObj::StaticClass())
        c = c->Parent();
    if (c != &objectClass && c->Parent() && m_objDescs->Find(c->Name(), index))
        return static_cast<TAppObjDesc*>(m_objDescs->GetObject(index));
    return nullptr;
}

TAppObjDesc* TAppModel::GetObjDescByNum(int index) const
{
    return static_cast<TAppObjDesc*>(m_objDescs->GetObject(index));
}

// ---- TApp

TApp::TApp() : m_models(CreateUniqueStringList(uslSorted | uslOwnsObjects))
{
}

TApp::~TApp() = default;

void TApp::BeforeDestroy()
{
    m_destroying = true;
    m_models->BeforeDestroy();
}

void TApp::AddModel(TAppModel* model)
{
    std::string name;
    try {
        Assert(model != nullptr, std::string(ClassName()) + ".AddModel: model not assigned");
        name = model->Name();
    } catch (...) {
        if (AnnotateException(ClassName(), ".AddModel: ", "invalid pointer"))
            throw;
    }
    try {
        m_models->AddObject(name, model);
    } catch (...) {
        if (AnnotateException(ClassName(), ".AddModel: ", "cannot add " + name))
            throw;
    }
}

void TApp::RemoveModel(TAppModel* model)
{
    int index = -1;
    if (!model || !m_models->Find(model->Name(), index) || m_models->GetObject(index) != model)
        throw EQuorvani(ClassName(), ".RemoveModel: ", "Not found",
                        Format("Model '%s' niet gevonden", {model ? model->Name() : std::string()}));
    m_models->Delete(index);
}

void TApp::ForgetModel(const TAppModel* model) noexcept
{
    for (int i = 0; i < m_models->GetCount(); ++i) {
        if (m_models->GetObject(i) == model) {
            m_models->Delete(i);
            return;
        }
    }
}

TAppModel* TApp::GetModelByNum(int index) const
{
    Assert(index >= 0 && index < GetModelCount(), std::string(ClassName()) + ".GetModelByNum: " + "Invalid index");
    return static_cast<TAppModel*>(m_models->GetObject(index));
}

TAppObjDesc* TApp::FindObjDesc(const TClassRec& objectClass) const
{
    for (int i = 0; i < GetModelCount(); ++i)
        if (TAppObjDesc* d = GetModelByNum(i)->GetObjDescByType(objectClass))
            return d;
    return nullptr;
}

TApp& GLOBAL_APP()
{
    if (!g_app) {
        g_app = new TApp();
        TFinalizationList::Instance().AddFinalizeProcedure(GlobalAppDestroy);
    }
    return *g_app;
}

TApp* GlobalAppIfAny()
{
    return g_app;
}

void StartDesktopFramework()
{
    StartDesktopBase();
    TFinalizationList& registry = TFinalizationList::Instance();
    if (!registry.IsRegistered(GlobalAppDestroy))
        registry.RegisterFinalizeProcedure(GlobalAppDestroy);
}

} // namespace dsk
