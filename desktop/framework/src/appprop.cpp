/*
 * Keeps the state of one property value together with the descriptor that rules it. A value is
 * uninitialised, NULL or filled, tracked by bits in a state byte, while the descriptor holds
 * flags, captions, default and checks. Init ties the two together by finding the value inside an
 * object through the field accessor. Generic writes then enter through SetAsVariant or Assign,
 * which settle the uninitialised and NULL cases here and pass real values to the Do... methods of
 * the concrete class. Validation runs back through the descriptor and reports failure as
 * EQuorValidate, with one text for the user and one technical text.
 */
#include "desktop/appprop.hpp"
#include "desktop/format.hpp"

#include "desktop/appobj.hpp"
#include "desktop/quorstring.hpp"

namespace dsk {

DSK_REGISTER_CLASS(TAppPropDesc, TQuorObject)
DSK_REGISTER_CLASS(TAppProp, TAppObjBase)

TAppPropDesc::TAppPropDesc(const std::string& name, std::uint16_t flags, std::shared_ptr<const TPropField> field,
                           const std::string& description, const std::string& caption)
    : m_flags(flags), m_name(name), m_caption(caption), m_displayCaption(RemoveSingleChars('&', caption)),
      m_description(description), m_field(std::move(field))
{
}

// Runs once for each value. It needs both an object and a field accessor, because the value to
// attach to is looked up inside that object.
void TAppPropDesc::Init(const Variant& defaultValue, TAppObj* object)
{
    const std::string prefix = std::string(ClassName()) + ".Create: ";
    TAppProp* value = object && m_field ? m_field->Get(*object) : nullptr;
    Assert(value != nullptr, prefix + "AppProp " + m_name + " not assigned");
    Assert(AcceptsVarType(defaultValue.VarType()), prefix + "Default value is of incorrect type");
    // Flags are widened in a local copy, so m_flags stays as constructed until the checks on the
    // default have been made.
    std::uint16_t flags = m_flags;
    if (flags & PF_KEEP_VALUE)
        flags |= PF_READONLY;
    // A primary key also counts as a key part and as required, so the NULL check below applies to
    // it even when the caller passed PF_PRIMARYKEY alone.
    if (flags & PF_PRIMARYKEY)
        flags |= PF_KEYPART | PF_REQUIRED;
    Assert(!(defaultValue.IsNull() && (flags & PF_REQUIRED)),
           prefix + "Default NULL value for required AppProp is not allowed");
    m_default = defaultValue;
    m_flags = flags;
    // A value that already has a descriptor has been through this step before; a second descriptor
    // must not take it over.
    Assert(value->GetPropDesc() == nullptr, prefix + "flow has changed");
    // No owner is passed, so Attach leaves the value's state as it is and only records the
    // descriptor.
    value->Attach(nullptr, this);
}

void TAppPropDesc::DoValidate(TAppProp&) const
{
}

// The base accepts Empty, NULL and text as a default. Derived descriptors add their own type to
// this, and Init calls their override.
bool TAppPropDesc::AcceptsVarType(TVarType type) const
{
    return type == varEmpty || type == varNull || type == varString;
}

void TAppPropDesc::CopyTo(TAppPropDesc& clone) const
{
    clone.m_default = m_default;
    clone.m_flags = m_flags;
    clone.m_name = m_name;
    clone.m_caption = m_caption;
    clone.m_displayCaption = m_displayCaption;
    clone.m_description = m_description;
    clone.m_field = m_field;
}

// Builds the clone without running Init, so the copied flags are the widened ones and nothing gets
// attached. The field accessor is shared with the source. A derived descriptor needs its own
// override, or its extra fields and its class are lost. The caller receives a newly allocated
// object.
TAppPropDesc* TAppPropDesc::Clone() const
{
    auto* clone = new TAppPropDesc();
    CopyTo(*clone);
    return clone;
}

void TAppPropDesc::DescribeColumn(const TColumnSink&, void*) const
{
    Assert(false, std::string(ClassName()) + ".DescribeColumn: abstract");
}

const TClassRec& TAppPropDesc::GetPropClass() const
{
    Assert(false, std::string(ClassName()) + ".GetPropClass: abstract");
    return TAppProp::StaticClass();
}

TVarType TAppPropDesc::GetVarType(int& size) const
{
    size = -1;
    Assert(false, std::string(ClassName()) + ".GetVarType: abstract");
    return varEmpty;
}

// The value must be initialised, since IsNull asserts that; TAppProp::Validate tests it before
// calling. The required check comes first, and DoValidate can still see a NULL when the property
// is optional.
void TAppPropDesc::Validate(TAppProp& value) const
{
    if ((m_flags & PF_REQUIRED) && value.IsNull())
        throw EQuorValidate(ClassName(), &value, value.GetObj(),
                            Format("Het veld '%s' moet een waarde krijgen.", {m_displayCaption}),
                            Format("field %s must be assigned", {m_displayCaption}), ".Validate: ");
    DoValidate(value);
}

const Variant& TAppPropDesc::GetDefaultValue() const
{
    Assert(HasDefault(), std::string(ClassName()) + ".GetDefaultValue: " + "There is no default value");
    return m_default;
}

void TAppPropDesc::AddToObjDesc(TAppObjDesc& description)
{
    description.AddPropDesc(this);
}

// Forgets the saved old value on every attach. The current value is dropped only when there is
// both an object and a descriptor, and PF_KEEP_VALUE prevents even that.
void TAppProp::Attach(TAppObj* object, TAppPropDesc* descriptor)
{
    SetOwner(object);
    m_desc = descriptor;
    m_oldValue = Variant();
    if (object && descriptor && !(descriptor->Flags() & PF_KEEP_VALUE))
        Uninitialize();
}

std::string TAppProp::GetName() const
{
    return m_desc ? m_desc->DisplayCaption() : std::string(ClassName());
}

void TAppProp::Validate()
{
    if (IsInitialized() && m_desc)
        m_desc->Validate(*this);
}

// NULL means initialised without the kHasValue bit. Asking this of an uninitialised value is an
// error, so callers test IsInitialized first.
bool TAppProp::IsNull() const
{
    Assert(IsInitialized(), std::string(ClassName()) + ".IsNull: " + GetName() + " Not initialized");
    return !(m_state & kHasValue);
}

void TAppProp::CheckReadable(const char* method) const
{
    Assert(IsInitialized(), std::string(ClassName()) + "." + method + ": " + GetName() + " Not initialized");
    Assert(!IsNull(), std::string(ClassName()) + "." + method + ": " + GetName() + " is NULL");
}

Variant TAppProp::GetAsVariant() const
{
    Assert(IsInitialized(),
           std::string(ClassName()) + ".GetAsVariant: " + "AppProp <" + GetName() + "> is not initialized");
    if (IsNull())
        return Variant::Null();
    return DoGetAsVariant();
}

// Empty makes the value uninitialised, and NULL, or empty text under PF_EMPTY_IS_NULL, makes it
// NULL. Anything else goes to DoSetAsVariant. The result tells whether something changed: writing
// NULL to a value that is already NULL returns false and notifies nobody.
bool TAppProp::SetAsVariant(const Variant& value)
{
    const std::uint8_t oldState = m_state;
    const bool wasInitialized = IsInitialized();
    bool changed = false;
    const bool emptyText =
        value.VarType() == varString && value.AsString().empty() && m_desc && (m_desc->Flags() & PF_EMPTY_IS_NULL);
    if (value.IsEmpty()) {
        changed = wasInitialized;
        m_state = static_cast<std::uint8_t>(m_state & ~kInitialized);
    } else if (value.IsNull() || emptyText) {
        // Must be worked out before SetNullState alters the bits, and wasInitialized must be
        // tested first because IsNull asserts on an uninitialised value.
        changed = !(wasInitialized && IsNull());
        SetNullState();
    } else {
        // Leaves at once, so the rollback and the Changed call below do not cover real values; the
        // typed setter behind DoSetAsVariant has to deal with those.
        return DoSetAsVariant(value);
    }
    if (changed) {
        try {
            ValidateAndNotify();
        } catch (...) {
            // Only the state changed on this path, so the state byte brings the old value
            // back.
            m_state = oldState;
            throw;
        }
        // Reached only when validation has accepted the new state.
        Changed();
    }
    return changed;
}

std::string TAppProp::GetAsString() const
{
    CheckReadable("GetAsString");
    return DoGetAsString();
}

void TAppProp::SetAsString(const std::string& text)
{
    SetAsVariant(Variant(text));
}

// Lenient counterpart of GetAsString: NULL gives an empty string here, where GetAsString asserts.
// An uninitialised value is refused by both.
std::string TAppProp::FToString() const
{
    Assert(IsInitialized(), GetName() + ".FToString: " + "AppProp is not initialized");
    return IsNull() ? std::string() : DoGetAsString();
}

void TAppProp::SetToDefault()
{
    SetAsVariant(m_desc ? m_desc->Default() : Variant());
}

// An Empty variant stands for "was uninitialised", which keeps that case apart from a saved NULL.
void TAppProp::SaveOldValue()
{
    m_oldValue = IsInitialized() ? GetAsVariant() : Variant();
}

// An Empty old value uninitialises the property, whether that state was saved or nothing was saved
// since Attach. PF_KEEP_VALUE blocks only the writing back of a real or NULL old value.
void TAppProp::RestoreOldValue()
{
    if (m_oldValue.IsEmpty())
        Uninitialize();
    else if (!(m_desc && (m_desc->Flags() & PF_KEEP_VALUE)))
        SetAsVariant(m_oldValue);
}

Variant TAppProp::GetOldValueAsVariant() const
{
    Assert(!m_oldValue.IsEmpty(), std::string(ClassName()) + ".GetOldValueAsVariant: " + "OldValue not initialized");
    return m_oldValue;
}

bool TAppProp::Assign(const TAppProp* other)
{
    const std::string prefix = std::string(ClassName()) + ".Assign: ";
    Assert(other != nullptr, prefix + "Other not assigned");
    // Inheritance is tested in both directions, which holds only when the two classes are the
    // same. The casts in the DoAssign overrides rely on this.
    Assert(other->ClassType().InheritsFrom(ClassType()) && ClassType().InheritsFrom(other->ClassType()),
           prefix + other->ClassName() + " is not of same type");
    try {
        if (other->IsInitialized() && other->IsNull()) {
            const bool changed = !(IsInitialized() && IsNull());
            SetNull();
            return changed;
        }
        if (other->IsInitialized())
            return DoAssign(*other);
        const bool changed = IsInitialized();
        Uninitialize();
        return changed;
    } catch (...) {
        std::string text;
        // Building the text can itself throw, for example inside GetName. That second exception is
        // swallowed here, so the original one is still the exception that gets rethrown.
        try {
            const TAppObj* otherObj = other->GetObj();
            text = "Can't assign " + std::string(otherObj ? otherObj->ClassName() : "?") + "." + other->GetName() +
                   " to " + ClassName() + "." + GetName();
        } catch (...) {
            text.clear();
        }
        if (AnnotateException(ClassName(), ".Assign: ", text))
            throw;
        throw;
    }
}

// Orders uninitialised before NULL and NULL before real values. An uninitialised value against a
// NULL gives -1, a filled value against a NULL gives 1, and two NULLs give 0. DoCompare therefore
// sees two filled values when called from here.
int TAppProp::Compare(const TAppProp& other, std::uint8_t options) const
{
    const bool mine = IsInitialized(), theirs = other.IsInitialized();
    if (!mine || !theirs)
        return mine == theirs ? 0 : (mine ? 1 : -1);
    const bool myNull = IsNull(), theirNull = other.IsNull();
    if (myNull || theirNull)
        return myNull == theirNull ? 0 : (myNull ? -1 : 1);
    return DoCompare(other, options);
}

bool TAppProp::DoSaveDetails(void*, bool)
{
    FatalError(std::string(ClassName()) + " doesn't support SaveDetails");
}

void TAppProp::AddToPropRefList(TAppPropRefList& list)
{
    list.Add(GetPropRef());
}

TAppObj* TAppProp::GetContainedObj(bool)
{
    Assert(false, "Container property expected");
    return nullptr;
}

TAppObj* TAppProp::GetObj() const
{
    return static_cast<TAppObj*>(Owner());
}

TAppObj* TAppProp::GetRootObj() const
{
    TAppObj* obj = GetObj();
    return obj ? obj->GetRootObj() : nullptr;
}

// Needs an owner, because the root object is used without a test. The same holds for GetPropRef.
int TAppProp::GetPropNr() const
{
    return GetRootObj()->FindPropNr(this);
}

TPropRef TAppProp::GetPropRef() const
{
    return GetRootObj()->FindPropRef(this);
}

EQuorValidate::EQuorValidate(const std::string& context, const TAppProp* value, const TAppObj* object,
                             const std::string& user, const std::string& technical, const std::string& method)
    : EQuorvani(
          context, method,
          technical + " (" +
              (object && object->GetObjDesc() ? std::string(object->GetObjDesc()->ClassName()) : std::string("?")) +
              (value && value->GetPropDesc() ? "." + value->GetPropDesc()->Name() : std::string()) + ")",
          user.empty() ? technical : user),
      m_object(object), m_value(value)
{
    // Checked after the base is built, which is why the message above tolerates a null object and
    // prints "?" for it.
    Assert(object != nullptr, "EQuorValidate.Create: object not assigned");
}

TAppObj* EQuorValidate::Object() const
{
    return static_cast<TAppObj*>(m_object.Get());
}

TAppProp* EQuorValidate::Value() const
{
    return static_cast<TAppProp*>(m_value.Get());
}

} // namespace dsk
