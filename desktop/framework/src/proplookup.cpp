/*
 * Implements three kinds of property: text with a lookup list, a number that indexes a lookup
 * list, and free memo text. Each descriptor supplies the column description and cloning, and each
 * property converts Variants, stores through its typed setter and renders its value for SQL.
 * Helpers at the top copy the lists, guard reads and turn conversion failures into EQuorValidate.
 * The lists belong to their descriptors, so cloning a descriptor copies its list entry by entry.
 */
#include "desktop/proplookup.hpp"

#include <cmath>
#include <limits>

#include "desktop/cp1252.hpp"
#include "desktop/format.hpp"
#include "desktop/quorstring.hpp"

namespace dsk {

DSK_REGISTER_CLASS(TLookupPropDesc, TAppPropDesc)
DSK_REGISTER_CLASS(TLookupProp, TAppProp)
DSK_REGISTER_CLASS(TIndexedLookupPropDesc, TNumericPropDesc)
DSK_REGISTER_CLASS(TIndexedLookupProp, TNumericProp)
DSK_REGISTER_CLASS(TMemoPropDesc, TAppPropDesc)
DSK_REGISTER_CLASS(TMemoProp, TAppProp)

namespace {

// No entries gives a null pointer and not an empty list, so code that uses the list must test for
// null first.
std::unique_ptr<TStringList> list_of(const std::vector<std::string>& entries)
{
    if (entries.empty())
        return nullptr;
    auto list = std::make_unique<TStringList>();
    for (const std::string& e : entries)
        list->Add(e);
    return list;
}

std::unique_ptr<TStringList> copy_of(const TStringList* source)
{
    if (!source)
        return nullptr;
    auto list = std::make_unique<TStringList>();
    for (int i = 0; i < source->GetCount(); ++i)
        list->Add(source->Get(i));
    return list;
}

// Returns the text only after checking that the property is filled. The text is copied before the
// check, which is harmless; the indexed lookup passes an empty string just to get the two
// assertions.
std::string value_text(const TAppProp& p, const char* method, const std::string& text)
{
    Assert(p.IsInitialized(),
           std::string(p.ClassName()) + "." + method + ": " + "AppProp <" + p.GetName() + "> is not initialized");
    Assert(!p.IsNull(), std::string(p.ClassName()) + "." + method + ": " + "AppProp <" + p.GetName() + "> is NULL");
    return text;
}

// The Variant as text, for the "only text" and "only a number" messages.
std::string text_or_raise(TAppProp& p, const Variant& value)
{
    try {
        return value.AsString();
    } catch (const EConvertError&) {
        const std::string message = Format("Het veld '%s' kan alleen tekst bevatten", {p.GetName()});
        throw EQuorValidate(p.ClassName(), &p, p.GetObj(), message, message, "DoSetAsVariant");
    }
}

// Rounds to a whole number and pins the result to the int range, since converting an out-of-range
// floating value to int is undefined. 1e20 gives the largest int. In the default rounding mode
// halves go to the even neighbour, so 2.5 gives 2.
int clamp_to_int(long double v)
{
    const long double r = std::nearbyint(v);
    // Written as a negated comparison so that NaN, for which each ordering test is false, also
    // ends up here instead of reaching the cast.
    if (!(r >= std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (r > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    return static_cast<int>(r);
}

} // namespace

// ---- lookup

TLookupPropDesc::TLookupPropDesc(const std::string& name, std::uint16_t flags, std::shared_ptr<const TPropField> field,
                                 const std::string& description, const std::string& caption, int maxLength,
                                 const std::vector<std::string>& lookup)
    : TAppPropDesc(name, flags, std::move(field), description, caption), m_maxLength(maxLength), m_list(list_of(lookup))
{
}

TAppPropDesc* TLookupPropDesc::Clone() const
{
    auto* clone = new TLookupPropDesc();
    CopyTo(*clone);
    clone->m_maxLength = m_maxLength;
    // The list is held by a unique_ptr, so the clone needs a copy of its own.
    clone->m_list = copy_of(m_list.get());
    return clone;
}

void TLookupPropDesc::DescribeColumn(const TColumnSink& sink, void* argument) const
{
    sink(2, m_maxLength, argument, -1);
}

const TClassRec& TLookupPropDesc::GetPropClass() const
{
    return TLookupProp::StaticClass();
}

TVarType TLookupPropDesc::GetVarType(int& size) const
{
    size = m_maxLength;
    return varString;
}

// Empty text under PF_EMPTY_IS_NULL is stored as NULL. The text is not compared with the lookup
// list here, so a value outside the list gets through this setter.
bool TLookupProp::DoSetValue(std::string text)
{
    if (text.empty() && (GetPropDesc()->Flags() & PF_EMPTY_IS_NULL)) {
        // Must be computed before SetNull, which would make the property look NULL already. Going
        // from "abc" to empty reports true, and repeating it reports false.
        const bool changed = !(IsInitialized() && IsNull());
        SetNull();
        return changed;
    }
    return SetTypedValue(m_text, std::move(text));
}

std::string TLookupProp::GetValue() const
{
    return value_text(*this, "GetValue", m_text);
}

std::string TLookupProp::DoAnsiSQLDataStr(void*) const
{
    // A quote inside the text is doubled, as SQL requires: O'Brien becomes 'O''Brien'.
    return "'" + DoubleChars(GetValue(), "'") + "'";
}

bool TLookupProp::DoAssign(const TAppProp& other)
{
    // The cast on a reference throws std::bad_cast when the other property is of a different
    // class.
    return DoSetValue(dynamic_cast<const TLookupProp&>(other).GetValue());
}

int TLookupProp::DoCompare(const TAppProp& other, std::uint8_t options) const
{
    return CompareStrings(GetValue(), dynamic_cast<const TLookupProp&>(other).GetValue(), options);
}

bool TLookupProp::DoSetAsVariant(const Variant& value)
{
    return DoSetValue(text_or_raise(*this, value));
}

// ---- indexed lookup

TIndexedLookupPropDesc::TIndexedLookupPropDesc(const std::string& name, std::uint16_t flags,
                                               std::shared_ptr<const TPropField> field, const std::string& description,
                                               const std::string& caption, long double minValue, long double maxValue,
                                               const std::vector<std::string>& lookup)
    : TNumericPropDesc(name, flags, std::move(field), description, caption, minValue, maxValue), m_list(list_of(lookup))
{
}

// Tests the index against the numeric bounds, both inclusive, and not against the length of the
// list. With a maximum of 3, index 3 passes and index 4 raises the second message.
void TIndexedLookupPropDesc::DoValidate(TAppProp& value) const
{
    if (value.IsNull())
        return;
    const int index = static_cast<TIndexedLookupProp&>(value).GetValue();
    // Compared as long double, because the bounds may lie outside the int range. The clamped
    // integer bounds serve only for the message text.
    const long double v = index;
    std::string message;
    if (MinValue() > v)
        message = "\"" + std::to_string(index) + "\"" +
                  Format(" is geen geldig getal.\r\nDe waarde van het veld '%s' moet groter of gelijk zijn aan %d.",
                         {AnsiLowerCase(DisplayCaption()), GetMinAsInteger()});
    else if (MaxValue() < v)
        message = "\"" + std::to_string(index) + "\"" +
                  Format(" is geen geldig getal.\r\nDe waarde van het veld '%s' moet kleiner of gelijk zijn aan %d.",
                         {AnsiLowerCase(DisplayCaption()), GetMaxAsInteger()});
    if (!message.empty())
        throw EQuorValidate(ClassName(), &value, value.GetObj(), message, message, "DoValidate");
}

TAppPropDesc* TIndexedLookupPropDesc::Clone() const
{
    // Built through CopyNumericTo, which stands in for the plain CopyTo because this descriptor
    // extends the numeric one.
    auto* clone = new TIndexedLookupPropDesc();
    CopyNumericTo(*clone);
    clone->m_list = copy_of(m_list.get());
    return clone;
}

void TIndexedLookupPropDesc::DescribeColumn(const TColumnSink& sink, void* argument) const
{
    sink(0, -1, argument, -1);
}

const TClassRec& TIndexedLookupPropDesc::GetPropClass() const
{
    return TIndexedLookupProp::StaticClass();
}

TVarType TIndexedLookupPropDesc::GetVarType(int&) const
{
    return varInteger;
}

int TIndexedLookupPropDesc::GetMinAsInteger() const
{
    return clamp_to_int(MinValue());
}

int TIndexedLookupPropDesc::GetMaxAsInteger() const
{
    return clamp_to_int(MaxValue());
}

// Assumes the default converts to an integer; having no default at all is an error, not index 0.
int TIndexedLookupPropDesc::GetDefaultIndex() const
{
    Assert(HasDefault(), std::string(ClassName()) + ".GetDefaultValue: " + "No default value");
    return Default().AsInteger();
}

int TIndexedLookupProp::GetValue() const
{
    // Called for its assertions only; the returned text is dropped.
    value_text(*this, "GetValue", std::string());
    return m_index;
}

bool TIndexedLookupProp::DoSetValue(int index)
{
    return SetTypedValue(m_index, index);
}

// Shows the list entry at the stored index, with single '&' characters removed. A descriptor
// without a list raises the list error for that index, since there is no text to show.
std::string TIndexedLookupProp::DoGetAsString() const
{
    const auto& desc = static_cast<const TIndexedLookupPropDesc&>(*GetPropDesc());
    const int index = GetValue();
    if (!desc.LookupList())
        throw EListError(index);
    return RemoveSingleChars('&', desc.LookupList()->Get(index));
}

std::string TIndexedLookupProp::DoAnsiSQLDataStr(void*) const
{
    // The index itself goes to SQL, so reordering the lookup list changes the meaning of numbers
    // already stored.
    return std::to_string(GetValue());
}

bool TIndexedLookupProp::DoAssign(const TAppProp& other)
{
    return DoSetValue(dynamic_cast<const TIndexedLookupProp&>(other).GetValue());
}

int TIndexedLookupProp::DoCompare(const TAppProp& other, std::uint8_t) const
{
    return CompareInt(GetValue(), dynamic_cast<const TIndexedLookupProp&>(other).GetValue());
}

bool TIndexedLookupProp::DoSetAsVariant(const Variant& value)
{
    int index = 0;
    try {
        index = value.AsInteger();
    } catch (const EConvertError&) {
        // Text for the message. The inner conversion may fail as well, and then the question mark
        // stays.
        std::string shown = "?";
        try {
            shown = value.AsString();
        } catch (const EConvertError&) {
        }
        const std::string message =
            "\"" + shown + "\"" +
            Format(" is geen geldig getal.\r\nHet veld '%s' kan alleen een geheel getal bevatten.", {GetName()});
        throw EQuorValidate(ClassName(), this, GetObj(), message, message, "DoSetAsVariant");
    }
    return DoSetValue(index);
}

// ---- memo

TAppPropDesc* TMemoPropDesc::Clone() const
{
    auto* clone = new TMemoPropDesc();
    CopyTo(*clone);
    return clone;
}

void TMemoPropDesc::DescribeColumn(const TColumnSink& sink, void* argument) const
{
    sink(3, -1, argument, -1);
}

const TClassRec& TMemoPropDesc::GetPropClass() const
{
    return TMemoProp::StaticClass();
}

TVarType TMemoPropDesc::GetVarType(int& size) const
{
    size = 0;
    return varString;
}

std::string TMemoProp::GetValue() const
{
    return value_text(*this, "GetValue", m_text);
}

// Empty text is dealt with first, so it can become NULL before any case conversion. Under
// PF_UPPERCASE the text is converted before storing, so reading it back gives capitals.
bool TMemoProp::DoSetValue(std::string text)
{
    const std::uint16_t flags = GetPropDesc()->Flags();
    if (text.empty() && (flags & PF_EMPTY_IS_NULL)) {
        const bool changed = !(IsInitialized() && IsNull());
        SetNull();
        return changed;
    }
    if (flags & PF_UPPERCASE)
        text = AnsiUpperCase(text);
    return SetTypedValue(m_text, std::move(text));
}

std::string TMemoProp::DoAnsiSQLDataStr(void*) const
{
    return "'" + DoubleChars(GetValue(), "'") + "'";
}

bool TMemoProp::DoAssign(const TAppProp& other)
{
    return DoSetValue(dynamic_cast<const TMemoProp&>(other).GetValue());
}

// Compares through GetAsString on both sides, so the other property need not be a memo, unlike in
// DoAssign.
int TMemoProp::DoCompare(const TAppProp& other, std::uint8_t options) const
{
    return CompareStrings(GetAsString(), other.GetAsString(), options);
}

bool TMemoProp::DoSetAsVariant(const Variant& value)
{
    // A Variant without a text form raises the "only text" message before anything is stored.
    return DoSetValue(text_or_raise(*this, value));
}

} // namespace dsk
