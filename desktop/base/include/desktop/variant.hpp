#pragma once
// `Variant`: a value of one of the kinds the framework's properties exchange (empty,
// NULL, numbers, date, boolean, text), converted on request. A conversion that fails or
// does not fit raises EConvertError.
#include <cstdint>
#include <string>

#include "desktop/datetime.hpp"

namespace dsk {

enum TVarType : std::uint16_t {
    varEmpty = 0,
    varNull = 1,
    varSmallint = 2,
    varInteger = 3,
    varSingle = 4,
    varDouble = 5,
    varCurrency = 6,
    varDate = 7,
    varBoolean = 11,
    varByte = 17,
    varString = 256,
};

class Variant {
public:
    Variant() = default; // Empty
    Variant(int v) : m_type(varInteger), m_int(v) {}
    Variant(double v) : m_type(varDouble), m_real(v) {}
    Variant(bool v) : m_type(varBoolean), m_int(v ? 1 : 0) {}
    Variant(std::string v) : m_type(varString), m_text(std::move(v)) {}
    Variant(const char* v) : m_type(varString), m_text(v ? v : "") {}
    static Variant Null();
    static Variant Smallint(std::int16_t v);
    static Variant Byte(std::uint8_t v);
    static Variant Single(float v);
    // Currency keeps four decimals.
    static Variant Currency(double v);
    static Variant FromDate(TDateTime v);

    TVarType VarType() const { return m_type; }
    bool IsEmpty() const { return m_type == varEmpty; }
    bool IsNull() const { return m_type == varNull; }

    // Empty reads as "", 0, 0.0, 30-12-1899 and False; NULL raises. Numbers are written
    // and read with the decimal ","; booleans are "True"/"False" and -1/0; a text becomes
    // a boolean from "True"/"False" in any case or from a number.
    std::string AsString() const;
    int AsInteger() const;
    double AsDouble() const;
    TDateTime AsDate() const;
    bool AsBoolean() const;

    // Same kind and same value.
    bool operator==(const Variant& other) const;

private:
    TVarType m_type = varEmpty;
    std::int64_t m_int = 0; // integers, booleans, currency in 1/10000
    double m_real = 0;      // single, double, date
    std::string m_text;
};

// Dutch number texts: decimal ",", no thousands separators, blanks around allowed.
std::string FloatToStr(double v);
bool TryStrToFloat(const std::string& text, double& v);
bool TryStrToInt(const std::string& text, int& v);

} // namespace dsk
