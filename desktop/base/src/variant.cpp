/*
 * Holds a tagged value and converts it between whole numbers, floating numbers, currency, dates,
 * booleans and text, with numbers written using a decimal comma. The tag in m_type decides which
 * payload counts: m_int for whole numbers, booleans and currency scaled by 10000, m_real for
 * floating values and dates, m_text for strings. The As methods switch on that tag, and AsInteger,
 * AsDate and AsBoolean pass the tags they do not treat themselves on to AsDouble. Conversions
 * rejected here end in conversion_failed, which throws EConvertError with both type names.
 */
#include "desktop/variant.hpp"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "desktop/cp1252.hpp"
#include "desktop/quorobj.hpp"
#include "plat/trim.hpp"

namespace dsk {
namespace {

// Being noreturn, it may stand as the last statement of the value-returning As methods, which have
// no return after it.
[[noreturn]] void conversion_failed(const char* from, const char* to)
{
    throw EConvertError(std::string("Could not convert variant of type (") + from + ") into type (" + to + ")");
}

const char* type_name(TVarType t)
{
    switch (t) {
    case varEmpty:
        return "Empty";
    case varNull:
        return "Null";
    case varSmallint:
        return "Smallint";
    case varInteger:
        return "Integer";
    case varSingle:
        return "Single";
    case varDouble:
        return "Double";
    case varCurrency:
        return "Currency";
    case varDate:
        return "Date";
    case varBoolean:
        return "Boolean";
    case varByte:
        return "Byte";
    case varString:
        return "String";
    }
    return "Unknown";
}

// Rounds half to even, as the run time's Round does.
bool round_to_int(double v, int& out)
{
    // NaN has to go first: it compares false with both limits below, and casting it to int is
    // undefined.
    if (!std::isfinite(v))
        return false;
    const double r = std::nearbyint(v);
    // The range is tested after rounding, so 2147483647.4 still fits while 2147483647.5 rounds to
    // 2147483648 and is refused.
    if (r < double(std::numeric_limits<int>::min()) || r > double(std::numeric_limits<int>::max()))
        return false;
    out = static_cast<int>(r);
    return true;
}

} // namespace

std::string FloatToStr(double v)
{
    char buf[64];
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 comes out as 0,3.
    std::snprintf(buf, sizeof buf, "%.15G", v);
    std::string s = buf;
    for (char& c : s)
        if (c == '.')
            c = ',';
    // "1E+20" is written "1E20", "1E-05" "1E-5".
    const std::size_t e = s.find('E');
    if (e != std::string::npos) {
        std::string mant = s.substr(0, e);
        std::string exp = s.substr(e + 1);
        const bool neg = !exp.empty() && exp[0] == '-';
        if (!exp.empty() && (exp[0] == '+' || exp[0] == '-'))
            exp.erase(0, 1);
        // The last digit always stays, so an exponent of "00" becomes "0" and not an empty text.
        while (exp.size() > 1 && exp[0] == '0')
            exp.erase(0, 1);
        s = mant + "E" + (neg ? "-" : "") + exp;
    }
    return s;
}

// Leaves v untouched unless the whole text, apart from outer spaces, is a finite number.
bool TryStrToFloat(const std::string& text, double& v)
{
    std::string s(plat::trim(text, " "));
    if (s.empty())
        return false;
    for (char& c : s) {
        if (c == '.')
            return false;
        // Only digits, signs and the exponent letter get past this point, which keeps out the
        // "inf", "nan" and hexadecimal forms that strtod would take.
        if (c == ',')
            c = '.';
        else if (!((c >= '0' && c <= '9') || c == '+' || c == '-' || c == 'e' || c == 'E'))
            return false;
    }
    const char* begin = s.c_str();
    char* end = nullptr;
    errno = 0;
    const double d = std::strtod(begin, &end);
    // The end test refuses leftovers, as in "1,2,3" or "1e"; ERANGE refuses "1e999".
    if (end != begin + s.size() || errno == ERANGE || !std::isfinite(d))
        return false;
    v = d;
    return true;
}

bool TryStrToInt(const std::string& text, int& v)
{
    const std::string s(plat::trim(text, " "));
    std::size_t i = 0;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        neg = s[i++] == '-';
    if (i == s.size())
        return false;
    std::int64_t acc = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9')
            return false;
        acc = acc * 10 + (s[i] - '0');
        // Stops long input before the 64-bit sum can overflow. The bound is one above the int
        // maximum so that the digits of "-2147483648" get through; the exact test after the sign
        // refuses "2147483648".
        if (acc > std::int64_t(std::numeric_limits<int>::max()) + 1)
            return false;
    }
    if (neg)
        acc = -acc;
    if (acc < std::numeric_limits<int>::min() || acc > std::numeric_limits<int>::max())
        return false;
    v = static_cast<int>(acc);
    return true;
}

Variant Variant::Null()
{
    Variant v;
    v.m_type = varNull;
    return v;
}

Variant Variant::Smallint(std::int16_t v)
{
    Variant r(int{v});
    r.m_type = varSmallint;
    return r;
}

Variant Variant::Byte(std::uint8_t v)
{
    Variant r(int{v});
    r.m_type = varByte;
    return r;
}

Variant Variant::Single(float v)
{
    // Widening keeps the float's own error: 0.1f is shown by AsString as 0,100000001490116.
    Variant r(double{v});
    r.m_type = varSingle;
    return r;
}

Variant Variant::Currency(double v)
{
    // At this limit the product with 10000 is 9223372036854770000, just inside 64 bits, so llround
    // cannot overflow.
    if (!std::isfinite(v) || std::fabs(v) > 922337203685477.0)
        throw EConvertError("Invalid currency value");
    Variant r;
    r.m_type = varCurrency;
    r.m_int = std::llround(v * 10000.0);
    return r;
}

Variant Variant::FromDate(TDateTime v)
{
    Variant r(v);
    r.m_type = varDate;
    return r;
}

std::string Variant::AsString() const
{
    switch (m_type) {
    case varEmpty:
        return std::string();
    case varSmallint:
    case varInteger:
    case varByte:
        return std::to_string(m_int);
    case varSingle:
    case varDouble:
        return FloatToStr(m_real);
    case varCurrency:
        return FloatToStr(double(m_int) / 10000.0);
    case varDate:
        return DateTimeToStr(m_real);
    case varBoolean:
        return m_int ? "True" : "False";
    case varString:
        return m_text;
    // Null arrives here and raises, unlike Empty, which gives an empty text.
    default:
        conversion_failed(type_name(m_type), "String");
    }
}

double Variant::AsDouble() const
{
    switch (m_type) {
    case varEmpty:
        return 0;
    case varSmallint:
    case varInteger:
    case varByte:
        return double(m_int);
    case varBoolean:
        // True counts as -1 in numbers, here and in AsInteger, while AsBoolean takes any nonzero
        // number as true.
        return m_int ? -1.0 : 0.0;
    case varSingle:
    case varDouble:
    case varDate:
        return m_real;
    case varCurrency:
        return double(m_int) / 10000.0;
    case varString: {
        double d = 0;
        if (TryStrToFloat(m_text, d))
            return d;
        break;
    }
    default:
        break;
    }
    conversion_failed(type_name(m_type), "Double");
}

int Variant::AsInteger() const
{
    switch (m_type) {
    case varEmpty:
        return 0;
    case varSmallint:
    case varInteger:
    case varByte:
        return static_cast<int>(m_int);
    case varBoolean:
        return m_int ? -1 : 0;
    case varString: {
        int i = 0;
        if (TryStrToInt(m_text, i))
            return i;
        // Text that is no plain integer gets a second chance as a float: "2,5" rounds to 2 and
        // "1E3" gives 1000.
        double d = 0;
        if (TryStrToFloat(m_text, d) && round_to_int(d, i))
            return i;
        break;
    }
    // Null stops here so that the error names Integer; through AsDouble it would name Double.
    // AsDate and AsBoolean do the same.
    case varNull:
        break;
    default: {
        int i = 0;
        if (round_to_int(AsDouble(), i))
            return i;
        break;
    }
    }
    conversion_failed(type_name(m_type), "Integer");
}

TDateTime Variant::AsDate() const
{
    switch (m_type) {
    case varNull:
        break;
    case varString:
        return StrToDate(m_text);
    default: {
        // NaN fails both comparisons below and is refused. The open upper bound admits the whole
        // last day, such as 2958465.75.
        const double d = AsDouble();
        // The calendar runs from 1 January 1 to 31 December 9999.
        if (d >= -693593.0 && d < 2958466.0)
            return d;
        break;
    }
    }
    conversion_failed(type_name(m_type), "Date");
}

bool Variant::AsBoolean() const
{
    switch (m_type) {
    case varNull:
        break;
    case varString: {
        const std::string t = AnsiUpperCase(std::string(plat::trim(m_text, " ")));
        if (t == "TRUE")
            return true;
        if (t == "FALSE")
            return false;
        double d = 0;
        // Other text must be a number: "0" is false, "1,5" is true, and an empty text fails.
        if (TryStrToFloat(m_text, d))
            return d != 0;
        break;
    }
    case varBoolean:
        return m_int != 0;
    default:
        return AsDouble() != 0;
    }
    conversion_failed(type_name(m_type), "Boolean");
}

bool Variant::operator==(const Variant& other) const
{
    // No conversion takes place: Integer 1 and Double 1 are unequal.
    if (m_type != other.m_type)
        return false;
    switch (m_type) {
    case varSingle:
    case varDouble:
    case varDate:
        return m_real == other.m_real;
    case varString:
        return m_text == other.m_text;
    default:
        return m_int == other.m_int;
    }
}

} // namespace dsk
