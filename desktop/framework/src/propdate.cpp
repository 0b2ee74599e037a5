/*
 * Implements date and boolean properties with their descriptors. Input arrives as text or as a
 * Variant, is converted to the native type, and is stored through a typed setter shared with
 * assignment. Conversion failures become EQuorValidate with a Dutch message naming the field. The
 * date descriptor adds an inclusive range check and a display format, and the boolean descriptor
 * adds the two texts that stand for true and false.
 */
#include "desktop/propdate.hpp"

#include "desktop/cp1252.hpp"
#include "desktop/format.hpp"

namespace dsk {

DSK_REGISTER_CLASS(TDatePropDesc, TAppPropDesc)
DSK_REGISTER_CLASS(TDateProp, TAppProp)
DSK_REGISTER_CLASS(TBooleanPropDesc, TAppPropDesc)
DSK_REGISTER_CLASS(TBooleanProp, TAppProp)

namespace {

// The Variant as text for a message, or "?" when it has none.
std::string shown(const Variant& v)
{
    try {
        return v.AsString();
    } catch (const EConvertError&) {
        return "?";
    }
}

} // namespace

// ---- dates

TDatePropDesc::TDatePropDesc(const std::string& name, std::uint16_t flags, std::shared_ptr<const TPropField> field,
                             const std::string& description, const std::string& caption,
                             const std::string& displayFormat, TDateTime maxDate, TDateTime minDate)
    : TAppPropDesc(name, flags, std::move(field), description, caption), m_format(displayFormat), m_max(maxDate),
      m_min(minDate)
{
}

// The base accepts a text default, but the check here insists on a real date within the bounds.
// Empty and NULL defaults skip it, and NULL has by then passed the base's required check.
void TDatePropDesc::Init(const Variant& defaultValue, TAppObj* object)
{
    TAppPropDesc::Init(defaultValue, object);
    if (!defaultValue.IsEmpty() && !defaultValue.IsNull())
        Assert(defaultValue.VarType() == varDate && defaultValue.AsDate() >= m_min && defaultValue.AsDate() <= m_max,
               std::string(ClassName()) + ".Create: " + "Default value must be between min and max value");
}

// Both bounds are inclusive. With a minimum of 100 and a maximum of 200, a date of 200 passes,
// while 250 picks the second text with 200 as the bound. NULL passes, because whether a value is
// required is settled in TAppPropDesc::Validate.
void TDatePropDesc::DoValidate(TAppProp& value) const
{
    if (value.IsNull())
        return;
    const TDateTime d = static_cast<TDateProp&>(value).GetValue();
    // Stays null while the date is in range, so it doubles as the sign that something is wrong.
    const char* rule = nullptr;
    TDateTime bound = 0;
    if (d < m_min) {
        rule = "\"%s\" is geen geldige datum.\r\nDe waarde van het veld '%s' moet groter of gelijk zijn aan %s.";
        bound = m_min;
    } else if (d > m_max) {
        rule = "\"%s\" is geen geldige datum.\r\nDe waarde van het veld '%s' moet kleiner of gelijk zijn aan %s.";
        bound = m_max;
    }
    if (!rule)
        return;
    const std::string message =
        Format(rule, {value.DoGetAsString(), AnsiLowerCase(DisplayCaption()), DateTimeToStr(bound)});
    throw EQuorValidate(ClassName(), &value, value.GetObj(), message, message, "DoValidate");
}

bool TDatePropDesc::AcceptsVarType(TVarType type) const
{
    return TAppPropDesc::AcceptsVarType(type) || type == varDate;
}

// Copies the format and both bounds on top of the base fields; a field added to this class has to
// be added here too.
TAppPropDesc* TDatePropDesc::Clone() const
{
    auto* clone = new TDatePropDesc();
    CopyTo(*clone);
    clone->m_format = m_format;
    clone->m_max = m_max;
    clone->m_min = m_min;
    return clone;
}

void TDatePropDesc::DescribeColumn(const TColumnSink& sink, void* argument) const
{
    sink(4, -1, argument, -1);
}

const TClassRec& TDatePropDesc::GetPropClass() const
{
    return TDateProp::StaticClass();
}

TVarType TDatePropDesc::GetVarType(int& size) const
{
    size = -1;
    return varDate;
}

// Turns a two-digit year into a four-digit one: "dd-mm-yy" becomes "dd-mm-yyyy". A format that
// already contains "yyyy" is left alone, since replacing its first "yy" would make the year six
// letters long.
std::string TDateProp::WidenYear(std::string format)
{
    if (format.find("yy") != std::string::npos && format.find("yyyy") == std::string::npos)
        format.replace(format.find("yy"), 2, "yyyy");
    return format;
}

// The stored date has meaning only when the value is filled, so both other states are refused
// before it is returned.
TDateTime TDateProp::GetValue() const
{
    Assert(IsInitialized(), std::string(ClassName()) + ".GetValue: " + "is not initialized");
    Assert(!IsNull(), std::string(ClassName()) + ".GetValue: " + "is NULL");
    return m_date;
}

bool TDateProp::DoSetValue(TDateTime date)
{
    return SetTypedValue(m_date, date);
}

// Parses the text first, so the variant path receives a date and not a string.
void TDateProp::SetAsString(const std::string& text)
{
    SetAsVariant(Variant::FromDate(StrToDate(text)));
}

// The order of the tests matters: a missing default and a NULL default must be dealt with before
// the default is read as a number.
void TDateProp::SetToDefault()
{
    const TAppPropDesc& d = *GetPropDesc();
    if (!d.HasDefault())
        Uninitialize();
    else if (d.Default().IsNull())
        SetNull();
    else if (d.Default().AsDouble() == 1.0)
        SetValue(Date());
    else
        SetAsVariant(d.Default());
}

std::string TDateProp::DoGetAsString() const
{
    return FormatDateTime(Desc().DisplayFormat(), GetValue());
}

std::string TDateProp::DoAnsiSQLDataStr(void*) const
{
    // Uses a fixed format string and not the display format, so changing how a field is shown
    // leaves the SQL text alone.
    return "'" + FormatDateTime("dddddd", GetValue()) + "'";
}

bool TDateProp::DoAssign(const TAppProp& other)
{
    return DoSetValue(static_cast<const TDateProp&>(other).GetValue());
}

int TDateProp::DoCompare(const TAppProp& other, std::uint8_t) const
{
    const TDateTime a = GetValue(), b = static_cast<const TDateProp&>(other).GetValue();
    // Compares instead of subtracting, because dates are floating-point numbers: 10.25 against
    // 10.5 must give -1, while their difference cut to an int would be 0.
    return a < b ? -1 : (a > b ? 1 : 0);
}

// Only a failed conversion is reported here. The offending value is quoted through shown, which
// falls back to "?" when it has no text form.
bool TDateProp::DoSetAsVariant(const Variant& value)
{
    TDateTime date = 0;
    try {
        date = value.AsDate();
    } catch (const EConvertError&) {
        const std::string message = Format("\"%s\" is geen geldige datum.\r\nHet veld '%s' kan alleen datums bevatten.",
                                           {shown(value), AnsiLowerCase(GetName())});
        throw EQuorValidate(ClassName(), this, GetObj(), message, message, "DoSetAsVariant");
    }
    return DoSetValue(date);
}

// ---- booleans

TBooleanPropDesc::TBooleanPropDesc(const std::string& name, std::uint16_t flags,
                                   std::shared_ptr<const TPropField> field, const std::string& description,
                                   const std::string& caption, const std::string& falseText,
                                   const std::string& trueText)
    : TAppPropDesc(name, flags, std::move(field), description, caption), m_true(trueText), m_false(falseText)
{
}

// The two texts must differ, or text input could not be told apart and reading back would be
// ambiguous. This is tested before the base attaches the descriptor to the value.
void TBooleanPropDesc::Init(const Variant& defaultValue, TAppObj* object)
{
    Assert(m_true != m_false, std::string(ClassName()) + ".Create: " + "TrueString should differ from FalseString");
    TAppPropDesc::Init(defaultValue, object);
}

bool TBooleanPropDesc::AcceptsVarType(TVarType type) const
{
    return TAppPropDesc::AcceptsVarType(type) || type == varBoolean;
}

TAppPropDesc* TBooleanPropDesc::Clone() const
{
    auto* clone = new TBooleanPropDesc();
    CopyTo(*clone);
    clone->m_true = m_true;
    clone->m_false = m_false;
    return clone;
}

void TBooleanPropDesc::DescribeColumn(const TColumnSink& sink, void* argument) const
{
    sink(1, -1, argument, -1);
}

const TClassRec& TBooleanPropDesc::GetPropClass() const
{
    return TBooleanProp::StaticClass();
}

TVarType TBooleanPropDesc::GetVarType(int& size) const
{
    size = -1;
    return varBoolean;
}

bool TBooleanProp::GetValue() const
{
    Assert(IsInitialized(),
           std::string(ClassName()) + ".GetValue: " + "AppProp <" + GetName() + "> is not initialized");
    Assert(!IsNull(), std::string(ClassName()) + ".GetValue: " + "AppProp <" + GetName() + "> is NULL");
    return m_value;
}

bool TBooleanProp::DoSetValue(bool value)
{
    return SetTypedValue(m_value, value);
}

// Treats NULL as false, where GetValue refuses it. An uninitialised value is still an error.
bool TBooleanProp::FToBoolean() const
{
    Assert(IsInitialized(),
           std::string(ClassName()) + ".FToBoolean: " + "AppProp <" + GetName() + "> is not initialized");
    return !IsNull() && m_value;
}

// The descriptor's own texts go first and must match exactly, including case. With "Ja" and "Nee"
// as texts, "Ja" sets true at once, while "ja" is left to the general conversion of the Variant.
void TBooleanProp::SetAsString(const std::string& text)
{
    if (text == Desc().TrueString())
        SetValue(true);
    else if (text == Desc().FalseString())
        SetValue(false);
    else
        SetAsVariant(Variant(text));
}

std::string TBooleanProp::DoGetAsString() const
{
    return GetValue() ? Desc().TrueString() : Desc().FalseString();
}

std::string TBooleanProp::DoAnsiSQLDataStr(void*) const
{
    // Writes a digit, independent of the texts configured for display.
    return GetValue() ? "1" : "0";
}

bool TBooleanProp::DoAssign(const TAppProp& other)
{
    return DoSetValue(static_cast<const TBooleanProp&>(other).GetValue());
}

int TBooleanProp::DoCompare(const TAppProp& other, std::uint8_t) const
{
    const bool a = GetValue(), b = static_cast<const TBooleanProp&>(other).GetValue();
    // False sorts before true: true against false gives 1.
    return a == b ? 0 : (a ? 1 : -1);
}

// Converts first and stores afterwards, so a value that cannot be read as a boolean leaves the
// property unchanged.
bool TBooleanProp::DoSetAsVariant(const Variant& value)
{
    bool b = false;
    try {
        b = value.AsBoolean();
    } catch (const EConvertError&) {
        const std::string message =
            Format("\"%s\" is geen geldige logische waarde.\r\nHet veld '%s' kan alleen een logische waarde bevatten",
                   {shown(value), GetName()});
        throw EQuorValidate(ClassName(), this, GetObj(), message, message, "DoSetAsVariant");
    }
    return DoSetValue(b);
}

} // namespace dsk
