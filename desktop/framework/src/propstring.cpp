/*
 * Implements string properties with their descriptors, and the shared part of numeric descriptors.
 * A new text enters through DoSetValue, directly or by way of DoSetAsVariant and DoAssign, which
 * normalises it, stores it, validates it and then reports the change. The descriptor supplies the
 * flags and the maximum length for those steps, and its DoValidate raises the error that
 * DoSetValue answers by shortening the text. Reading through GetValue requires an initialized,
 * non-null value, so the methods built on it share that precondition.
 */
#include "desktop/propstring.hpp"
#include "desktop/format.hpp"

#include "desktop/cp1252.hpp"

namespace dsk {

DSK_REGISTER_CLASS(TStringPropDesc, TAppPropDesc)
DSK_REGISTER_CLASS(TStringProp, TAppProp)
DSK_REGISTER_CLASS(TNumericPropDesc, TAppPropDesc)
DSK_REGISTER_CLASS(TNumericProp, TAppProp)

TStringPropDesc::TStringPropDesc(const std::string& name, std::uint16_t flags, std::shared_ptr<const TPropField> field,
                                 const std::string& description, const std::string& caption, int maxLength)
    : TAppPropDesc(name, flags, std::move(field), description, caption), m_maxLength(maxLength)
{
}

// Checks the declaration itself: a string cannot be auto-increment, and a default has to fit the
// maximum length. Empty and null defaults have no text to measure.
void TStringPropDesc::Init(const Variant& defaultValue, TAppObj* object)
{
    const std::string prefix = std::string(ClassName()) + ".Create: ";
    Assert(!(Flags() & PF_AUTOINC), prefix + "AutoInc is not allowed for stringprop " + Name());
    if (!defaultValue.IsEmpty() && !defaultValue.IsNull() && m_maxLength >= 0)
        Assert(defaultValue.AsString().size() <= static_cast<std::size_t>(m_maxLength),
               prefix + "Default value too long");
    TAppPropDesc::Init(defaultValue, object);
}

// A null value or a limit of zero or less passes unchecked. Otherwise the length in bytes counts:
// with a limit of 10, a text of 10 passes and one of 11 raises EQuorStringTooLong, a separate type
// so that DoSetValue can tell it from other failures.
void TStringPropDesc::DoValidate(TAppProp& value) const
{
    if (value.IsNull() || m_maxLength <= 0)
        return;
    const std::string text = static_cast<TStringProp&>(value).GetValue();
    if (text.size() <= static_cast<std::size_t>(m_maxLength))
        return;
    const std::string message =
        Format("Het veld '%s' mag uit maximaal %d tekens bestaan.\r\nVoer een kortere tekst in.",
               {AnsiLowerCase(DisplayCaption()), m_maxLength});
    throw EQuorStringTooLong(ClassName(), &value, value.GetObj(), message, message, "DoValidate");
}

// The copy comes from new and is handed to the caller as a plain pointer.
TAppPropDesc* TStringPropDesc::Clone() const
{
    auto* clone = new TStringPropDesc();
    CopyStringTo(*clone);
    return clone;
}

void TStringPropDesc::DescribeColumn(const TColumnSink& sink, void* argument) const
{
    sink(2, m_maxLength, argument, -1);
}

const TClassRec& TStringPropDesc::GetPropClass() const
{
    return TStringProp::StaticClass();
}

TVarType TStringPropDesc::GetVarType(int& size) const
{
    size = m_maxLength;
    return varString;
}

std::string TStringPropDesc::GetDefaultAsString() const
{
    Assert(!Default().IsNull(), std::string(ClassName()) + ".GetDefaultAsString: " + "Default value is NULL");
    return Default().AsString();
}

const TStringPropDesc& TStringProp::Desc() const
{
    return static_cast<const TStringPropDesc&>(*GetPropDesc());
}

std::string TStringProp::GetValue() const
{
    Assert(IsInitialized(), std::string(ClassName()) + ".GetValue: " + GetName() + " is not initialized");
    Assert(!IsNull(), std::string(ClassName()) + ".GetValue: " + "is NULL");
    return m_value;
}

// Returns whether the property changed. Setting an equal value returns false before validation and
// notification, so repeated assignments cause no events.
bool TStringProp::DoSetValue(std::string text)
{
    const std::uint16_t flags = GetPropDesc() ? GetPropDesc()->Flags() : 0;
    if (text.empty() && (flags & PF_EMPTY_IS_NULL)) {
        // Going from uninitialized to null counts as a change; null to null does not.
        const bool changed = !(IsInitialized() && IsNull());
        SetNull();
        return changed;
    }
    // Done before the comparison below, so setting "abc" over a stored "ABC" counts as no change.
    if (flags & PF_UPPERCASE)
        text = AnsiUpperCase(text);
    if (IsInitialized() && !IsNull() && m_value == text)
        return false;
    const std::uint8_t oldState = State();
    std::string oldValue = std::move(m_value);
    m_value = std::move(text);
    // Value and state are both in place before validation, because DoValidate reads the new text
    // back through GetValue, which asserts on the state.
    SetInitializedValue();
    try {
        ValidateAndNotify();
    } catch (const EQuorStringTooLong&) {
        // A text over the limit is cut, not refused: with a limit of 10, a text of 12 bytes keeps
        // its first 10, and the method goes on to report a change. This handler must stand before
        // the general one, which would undo the assignment.
        m_value.resize(static_cast<std::size_t>(Desc().MaxLength()));
    } catch (...) {
        // Other failures put back the old text and the old state, so a property that was null or
        // uninitialized becomes so again. Changed is not reached.
        m_value = std::move(oldValue);
        SetState(oldState);
        throw;
    }
    Changed();
    return true;
}

// Turns a failed conversion into a validation error that names the field. The assignment stays
// outside the try block, so errors from DoSetValue pass through unaltered.
bool TStringProp::DoSetAsVariant(const Variant& value)
{
    std::string text;
    try {
        text = value.AsString();
    } catch (const EConvertError&) {
        const std::string message = Format("Het veld '%s' kan alleen tekst bevatten.", {GetName()});
        throw EQuorValidate(ClassName(), this, GetObj(), message, message, "DoSetAsVariant");
    }
    return DoSetValue(std::move(text));
}

std::string TStringProp::GetOldValue() const
{
    Assert(!OldValue().IsEmpty() && !OldValue().IsNull(),
           std::string(ClassName()) + ".GetOldValue: " + "OldValue is NULL or not initialized");
    return OldValue().AsString();
}

// Embedded quotes are doubled to keep the literal whole: O'Neil becomes 'O''Neil'. A null value
// asserts in GetValue.
std::string TStringProp::DoAnsiSQLDataStr(void*) const
{
    return "'" + DoubleChars(GetValue(), "'") + "'";
}

// The source must be a string property holding a value, since GetValue asserts on null.
bool TStringProp::DoAssign(const TAppProp& other)
{
    return DoSetValue(static_cast<const TStringProp&>(other).GetValue());
}

// Compares the text forms, so the other property need not be a string property.
int TStringProp::DoCompare(const TAppProp& other, std::uint8_t options) const
{
    return CompareStrings(GetAsString(), other.GetAsString(), options);
}

// The range takes in the types from varSmallint up to varCurrency; varByte is numbered outside it
// and needs its own test.
bool TNumericPropDesc::AcceptsVarType(TVarType type) const
{
    return TAppPropDesc::AcceptsVarType(type) || (type >= varSmallint && type <= varCurrency) || type == varByte;
}

// Base fields first, then the limits. A field added to TNumericPropDesc needs a line here, or
// clones lose it.
void TNumericPropDesc::CopyNumericTo(TNumericPropDesc& clone) const
{
    CopyTo(clone);
    clone.m_min = m_min;
    clone.m_max = m_max;
}

TAppPropDesc* TNumericPropDesc::Clone() const
{
    auto* clone = new TNumericPropDesc();
    CopyNumericTo(*clone);
    return clone;
}

} // namespace dsk
