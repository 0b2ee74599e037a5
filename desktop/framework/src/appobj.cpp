// Application objects: their properties, found by number or path, assigned, compared and set
// to defaults with the change and validation channels held.
#include "desktop/appobj.hpp"
#include "desktop/format.hpp"

#include <cstring>
#include <functional>

#include "desktop/propcontainer.hpp"
#include "desktop/quorstack.hpp"

namespace dsk {
namespace {

// Enables a channel pair again; on an exception path nothing may raise over the
// travelling exception.
void enable_both(TAppObjBase& o)
{
    // Validation is enabled before change notification, so change handlers run after any
    // validation that was waiting. If validation raises, the change channel is enabled all the
    // same, as it would otherwise stay disabled; a second exception raised there is dropped and
    // the first one travels on.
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
    // Each call has its own try, so a failure in the first cannot leave the change channel
    // disabled.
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
    // Insert makes room for one entry at the old end, which is then found at Count() - 1. The raw
    // byte copy needs TAppPropLoc to stay trivially copyable, and it copies the desc pointer, not
    // the description.
    Insert(Count());
    std::memcpy(GetPtr(Count() - 1), &loc, sizeof loc);
}

// ---- TAppObj

TAppObj::TAppObj() : TAppObjBase(nullptr)
{
    // A new object starts as its own owner, so Owner() is not null even before the object is
    // placed inside another one.
    SetOwner(this);
}

TAppObj::~TAppObj()
{
    // FreeProps finds the properties through the description's location table, so it may run only
    // while the weak handle reports that the description still exists.
    if (m_desc && m_descHandle.Alive())
        m_desc->FreeProps(*this);
}

void TAppObj::AfterConstruction()
{
    TAppObjDesc* desc = GLOBAL_APP().FindObjDesc(ClassType());
    Assert(desc != nullptr, std::string(ClassName()) + ".Create: " + "AppObjDesc not found");
    // The description is stored before CreateProps runs, so GetObjDesc already works for code that
    // is called back while the properties are being made.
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
    // The climb ends at an object without a parent, or at one whose owner is not a TAppObj, for
    // which GetOwnerObj returns null.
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
    // Only a root walks its properties; its location table also reaches those of contained
    // objects. Without a description the walk would hit the assertion in GetObjDesc, so it is
    // skipped.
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
    // Paths are looked up without creating anything, so properties inside a container that holds
    // no object are passed over. DoValidate comes last and sees properties that have already been
    // validated.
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
    // A property without a default is emptied rather than left alone. DoSetToDefaults follows the
    // loop, so a derived class can override what was set here.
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
    // Climbs to the class directly under TAppObj: with TAppObj, then Customer, then
    // SpecialCustomer, an object of the last class yields Customer.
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
        // Nothing is created for display, so every property in the list must already exist. Values
        // are joined with one space, \"12\" and \"Oak\" giving \"12 Oak\"; an empty list gives an
        // empty string.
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
    // The classes of the two descriptions are compared, not those of the objects. The target may
    // be the same or more derived, but not less, because AssignProps walks the source's paths and
    // looks each one up in the target.
    Assert(GetObjDesc()->ClassType().InheritsFrom(other->GetObjDesc()->ClassType()),
           prefix + other->ClassName() + " is not of same type");
    // With both channels held, handlers see the object after the whole copy rather than after each
    // property. Every path out of here must enable them again.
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
        // The path carries the source's class. The copy drops it before it is used on this object,
        // which may be of a derived class.
        PropRefSetType(mine, nullptr);
        // Containers on the way to the target are created as needed, whereas the source is only
        // read.
        TAppProp* target = GetProp(this, mine, true);
        if (!source || !target || (target->GetPropDesc()->Flags() & PF_KEEP_VALUE))
            continue;
        // Foreign keys are followed: the referred object is assigned, or emptied when the
        // source refers to none.
        if (auto* sourceKey = dynamic_cast<TGenericFKProp*>(source)) {
            // The unchecked cast relies on the same path leading to the same kind of property in
            // both objects, which the class check in Assign provides for.
            auto* targetKey = static_cast<TGenericFKProp*>(target);
            if (sourceKey->HasContainedObj()) {
                if (targetKey->GetContainedObj(true)->Assign(sourceKey->GetContainedObj(false)))
                    changed = true;
            } else if (targetKey->HasContainedObj()) {
                // The referred object is kept and only its values are cleared. This counts as a
                // change even if none of them was initialized.
                targetKey->GetContainedObj(false)->UninitializeAll();
                changed = true;
            }
            continue;
        }
        if (source->IsInitialized()) {
            if (target->Assign(source))
                changed = true;
        } else if (target->IsInitialized()) {
            // An empty source value is copied as well: the target is emptied, and that counts as a
            // change only if it held something.
            target->Uninitialize();
            changed = true;
        }
    }
    return DoAssign(other) && changed;
}

bool TAppObj::UninitializeAll()
{
    // Only change notification is held here; the validation channel is left as it is. The result
    // tells whether at least one property held a value.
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
            // Only properties flagged PF_HAS_DETAILS load anything, and DoLoadDetails runs after
            // them. The argument is handed on unread.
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
    // All fields but the last are containers to step through. With depth 3, fields[0] and
    // fields[1] lead to the innermost object and fields[2] reads the property there; with depth 1
    // the loop is skipped. A container without an object ends the walk with null, as nothing is
    // created here.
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
    // Both outputs are written before the walk, so they are filled in even when the result is null
    // because a container holds no object.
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
    // The descriptor comes from the descriptions alone, so the caller receives it even if the
    // property itself cannot be reached.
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
    // The path passed in must lead to an existing property, as the next position is worked out
    // from it.
    Assert(prop != nullptr, std::string(ClassName()) + ".GetNextAllocatedPropRef" +
                                ": propRef points to an AppProp that can not be found or is not allocated");
    // Enter the object a foreign key refers to.
    if (auto* fk = dynamic_cast<TGenericFKProp*>(prop);
        fk && fk->HasContainedObj() && fk->GetContainedObj(false)->GetAllPropRefCount() > 0) {
        // Going in appends number 0: if number 3 is a foreign key that refers to an object, {3}
        // becomes {3, 0}. An object without paths is not entered, because number 0 would not exist
        // there.
        PropRefPush(path, 0);
        return true;
    }
    if (path.depth == 1 && GetObjDesc()->IsNestedPropRef(path))
        return GetObjDesc()->NextPropRef(path);
    // Advance within the description of the object the path's other numbers reach; back
    // out of referenced objects at their end.
    auto advance = [&]() {
        TAppObj* holder = self;
        // The last number is left out, because it counts within the object that the earlier ones
        // lead to: for {3, 7} the holder is the object behind property 3.
        for (int i = 0; i + 1 < path.depth; ++i)
            holder = holder->GetPropByNr(path.numbers[i])->GetContainedObj(false);
        return holder->GetObjDesc()->NextPropRef(path);
    };
    bool found = advance();
    // When the referred object of {3, 7} has no further number, the path is cut back to {3} and
    // advanced to {4}. This repeats outward until a level has a next number or only the outermost
    // level is left.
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
    // Starting from -1 makes the first call look at number 0; -1 is also the end mark, so callers
    // loop while the number is not negative. Unallocated numbers are skipped, which is why callers
    // use GetPropByNr(i) without a null test.
    for (int i = index + 1; i < count; ++i)
        if (GetPropByNr(i))
            return i;
    return -1;
}

int TAppObj::FindPropNr(const TAppProp* value) const
{
    const int count = GetObjDesc()->GetPropCount();
    // Matches by address, not by value, and covers this object's own location table. FindPropRef
    // also follows foreign keys into the objects they refer to.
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
        // The first path that differs decides, as in a sort on several columns; an empty list
        // compares as equal. Containers are created on both sides where needed, so comparing can
        // allocate objects.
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

} // namespace dsk
