/*
 * Implements properties whose value is a whole contained object instead of a simple value. The
 * descriptor names the class to create, and the property builds that object on first demand and
 * owns it from then on. A request for defaults made before the object exists is remembered as a
 * bit in the state byte and carried out at creation. The generic property refuses most value
 * operations, and TContainerProp fills in assignment and comparison by passing them to the
 * contained objects.
 */
#include "desktop/propcontainer.hpp"

namespace dsk {

DSK_REGISTER_CLASS(TGenericContainerPropDesc, TAppPropDesc)
DSK_REGISTER_CLASS(TGenericFKPropDesc, TGenericContainerPropDesc)
DSK_REGISTER_CLASS(TGenericContainerProp, TAppProp)
DSK_REGISTER_CLASS(TContainerProp, TGenericContainerProp)
DSK_REGISTER_CLASS(TGenericFKProp, TGenericContainerProp)

TGenericContainerPropDesc::TGenericContainerPropDesc(const std::string& name, std::uint16_t flags,
                                                     std::shared_ptr<const TPropField> field,
                                                     const std::string& description, const std::string& caption,
                                                     const TClassRec& objectClass, const std::string& prefix,
                                                     bool shares)
    : TAppPropDesc(name, flags, std::move(field), description, caption), m_class(&objectClass), m_prefix(prefix),
      m_shares(shares)
{
}

// Copies the fields that container descriptors share, so that each Clone only has to create its
// own class and add its own extras.
void TGenericContainerPropDesc::CopyContainerTo(TGenericContainerPropDesc& clone) const
{
    CopyTo(clone);
    clone.m_class = m_class;
    clone.m_prefix = m_prefix;
    clone.m_shares = m_shares;
}

TAppPropDesc* TGenericContainerPropDesc::Clone() const
{
    auto* clone = new TGenericContainerPropDesc();
    CopyContainerTo(*clone);
    return clone;
}

const TClassRec& TGenericContainerPropDesc::GetPropClass() const
{
    return TContainerProp::StaticClass();
}

TGenericFKPropDesc::TGenericFKPropDesc(const std::string& name, std::uint16_t flags,
                                       std::shared_ptr<const TPropField> field, const std::string& description,
                                       const std::string& caption, const TClassRec& objectClass,
                                       const std::string& prefix, bool shares, int setting)
    : TGenericContainerPropDesc(name, flags, std::move(field), description, caption, objectClass, prefix, shares),
      m_setting(setting)
{
}

TAppPropDesc* TGenericFKPropDesc::Clone() const
{
    auto* clone = new TGenericFKPropDesc();
    CopyContainerTo(*clone);
    clone->m_setting = m_setting;
    return clone;
}

const TClassRec& TGenericFKPropDesc::GetPropClass() const
{
    return TGenericFKProp::StaticClass();
}

// The contained object belongs to this property; deleting a null pointer is harmless when none was
// ever created.
TGenericContainerProp::~TGenericContainerProp()
{
    delete m_contained;
}

const TGenericContainerPropDesc& TGenericContainerProp::GetContainerPropDesc() const
{
    // Relies on the attached descriptor being a container descriptor; the cast does not test it.
    return static_cast<const TGenericContainerPropDesc&>(*GetPropDesc());
}

void TGenericContainerProp::SetResetPending(bool pending)
{
    // The mark shares the state byte with the initialised and has-value bits, so only its own bit
    // may be touched.
    SetState(static_cast<std::uint8_t>(pending ? (State() | kContainerBit) : (State() & ~kContainerBit)));
}

// With create false this returns null until the object exists. With create true it needs an owner
// whose descriptor allows creation, and later calls return the same object.
TAppObj* TGenericContainerProp::GetContainedObj(bool create)
{
    if (m_contained || !create)
        return m_contained;
    Assert(GetObj() && GetObj()->GetObjDesc()->CreationAllowed(),
           std::string(ClassName()) + ".GetContainedObj: " + "Creation not allowed");
    auto* object = static_cast<TAppObj*>(GetContainerPropDesc().ContainedClass()->Create());
    object->SetOwner(GetObj());
    // Stored before the defaults are applied, so the destructor already cleans the object up if
    // that step throws.
    m_contained = object;
    if (ResetPending()) {
        object->SetToDefaultsQuietly();
        SetResetPending(false);
    }
    return object;
}

// Ends with either the contained object at its defaults or a reset pending for when it is created.
// For example, SetToDefault followed by GetContainedObj(true) yields an object that has had
// SetToDefaultsQuietly called on it.
void TGenericContainerProp::SetToDefault()
{
    // The base sends the descriptor's default through SetAsVariant. Since DoSetAsVariant is fatal
    // in this class, a default other than Empty or NULL needs a derived class that overrides it.
    TAppProp::SetToDefault();
    if (!m_contained) {
        SetResetPending(true);
    } else {
        m_contained->SetToDefaultsQuietly();
        SetResetPending(false);
    }
}

// Cancels a pending reset, so an object created later does not receive defaults asked for before
// the value became NULL. An existing contained object is kept.
void TGenericContainerProp::SetNull()
{
    TAppProp::SetNull();
    SetResetPending(false);
}

void TGenericContainerProp::Uninitialize()
{
    TAppProp::Uninitialize();
    SetResetPending(false);
}

// Gives empty text instead of failing like its neighbours, so FToString and GetAsString still work
// on a filled container.
std::string TGenericContainerProp::DoGetAsString() const
{
    return std::string();
}

std::string TGenericContainerProp::DoAnsiSQLDataStr(void*) const
{
    FatalError(std::string(ClassName()) + ".DoAnsiSQLDataStr: " + "Not supported");
}

bool TGenericContainerProp::DoAssign(const TAppProp&)
{
    FatalError(std::string(ClassName()) + ".DoAssign: " + "Not supported");
}

int TGenericContainerProp::DoCompare(const TAppProp&, std::uint8_t) const
{
    FatalError(std::string(ClassName()) + ".DoCompare: " + "Not supported");
}

Variant TGenericContainerProp::DoGetAsVariant() const
{
    FatalError(std::string(ClassName()) + ".DoGetAsVariant: " + "Not supported");
}

bool TGenericContainerProp::DoSetAsVariant(const Variant&)
{
    FatalError(std::string(ClassName()) + ".DoSetAsVariant: " + "Not supported");
}

// Skips the uninitialised and NULL ordering of TAppProp::Compare: containers are judged by their
// contents alone.
int TContainerProp::Compare(const TAppProp& other, std::uint8_t options) const
{
    return DoCompare(other, options);
}

bool TContainerProp::DoAssign(const TAppProp& other)
{
    // The const is cast away because reading the source may have to create its contained object
    // first.
    auto& source = const_cast<TContainerProp&>(static_cast<const TContainerProp&>(other));
    return GetContainedObj(true)->Assign(source.GetContainedObj(true));
}

// Creates the contained object on either side when missing, so a comparison can change both
// properties. The list of properties to compare comes from this side's object, and the 0x8 option
// is added to whatever the caller passed.
int TContainerProp::DoCompare(const TAppProp& other, std::uint8_t options) const
{
    auto& self = const_cast<TContainerProp&>(*this);
    auto& source = const_cast<TContainerProp&>(static_cast<const TContainerProp&>(other));
    TAppObj* mine = self.GetContainedObj(true);
    return mine->CompareProps(*source.GetContainedObj(true), mine->GetObjDesc()->GetAllPropRefs(),
                              static_cast<std::uint8_t>(options | 0x8));
}

} // namespace dsk
