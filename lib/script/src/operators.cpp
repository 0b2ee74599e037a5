/*
 * Evaluates the script's binary and unary operators on int, double and string values. Binary
 * operators run through three function tables indexed by operator number: the kind of the left
 * operand picks the table, and a null slot means that type lacks the operator, which raises an
 * invalid operation. The three tables and the name table must therefore keep the same order. Unary
 * operators, casts and text functions share one switch. Conversions from double to int go through
 * DoubleToInt, which gives out-of-range input a fixed result.
 */
#include "script/operators.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "script/errors.hpp"

namespace qs {
namespace {

using IntFn = std::int32_t (*)(std::int32_t, std::int32_t);
using DblFn = ScriptValue (*)(double, double);
using StrFn = ScriptValue (*)(const std::string&, const std::string&);

// Callers add, subtract and multiply as unsigned, where overflow wraps, because signed overflow is
// undefined. 2147483647 + 1 comes back as -2147483648.
std::int32_t wrap(std::uint32_t u)
{
    return static_cast<std::int32_t>(u);
}

void check_divisor(std::int32_t r)
{
    if (r == 0)
        RaiseRuntimeError(RE_DIVISION_BY_ZERO, "division by zero", "", "");
}

std::int32_t i_div(std::int32_t l, std::int32_t r)
{
    check_divisor(r);
    // The true quotient, 2147483648, does not fit, and the plain division would be undefined.
    if (l == std::numeric_limits<std::int32_t>::min() && r == -1)
        return l; // wraps
    return l / r;
}

std::int32_t i_mod(std::int32_t l, std::int32_t r)
{
    check_divisor(r);
    // A remainder by -1 is 0 for every l; returning early keeps the minimum value away from %,
    // where it would be undefined.
    if (r == -1)
        return 0;
    return l % r;
}

// Works in double and truncates, so 2 ^ -1 is 0.5 and becomes 0, while 2 ^ 31 is out of range and
// becomes -2147483648.
std::int32_t i_pow(std::int32_t l, std::int32_t r)
{
    return DoubleToInt(std::pow(static_cast<double>(l), static_cast<double>(r)));
}

// Slots 4 and 15 share i_div, so 7 / 2 and 7 DIV 2 both give 3. OR and AND receive two finished
// values, so there is no short circuit at this level, and their result is 0 or 1.
constexpr IntFn kInt[kBinaryOperatorCount] = {
    nullptr,
    [](std::int32_t l, std::int32_t r) { return wrap(std::uint32_t(l) + std::uint32_t(r)); },
    [](std::int32_t l, std::int32_t r) { return wrap(std::uint32_t(l) * std::uint32_t(r)); },
    [](std::int32_t l, std::int32_t r) { return wrap(std::uint32_t(l) - std::uint32_t(r)); },
    i_div,
    [](std::int32_t l, std::int32_t r) { return std::int32_t(l >= r); },
    [](std::int32_t l, std::int32_t r) { return std::int32_t(l <= r); },
    [](std::int32_t l, std::int32_t r) { return std::int32_t(l > r); },
    [](std::int32_t l, std::int32_t r) { return std::int32_t(l < r); },
    [](std::int32_t l, std::int32_t r) { return std::int32_t(l == r); },
    [](std::int32_t l, std::int32_t r) { return std::int32_t(l != r); },
    [](std::int32_t l, std::int32_t r) { return std::int32_t(l != 0 || r != 0); },
    [](std::int32_t l, std::int32_t r) { return std::int32_t(l != 0 && r != 0); },
    nullptr,
    i_mod,
    i_div,
    i_pow,
};

// The quotient is cut toward zero, so the result takes the sign of l: 7.5 MOD 2 has q = 3 and
// gives 1.5, and -7.5 MOD 2 gives -1.5.
ScriptValue d_mod(double l, double r)
{
    const std::int32_t q = DoubleToInt(l / r);
    return ScriptValue(l - static_cast<double>(q) * r);
}

constexpr DblFn kDbl[kBinaryOperatorCount] = {
    nullptr,
    [](double l, double r) { return ScriptValue(l + r); },
    [](double l, double r) { return ScriptValue(l * r); },
    [](double l, double r) { return ScriptValue(l - r); },
    [](double l, double r) { return ScriptValue(l / r); },
    [](double l, double r) { return ScriptValue(std::int32_t(l >= r)); },
    [](double l, double r) { return ScriptValue(std::int32_t(l <= r)); },
    [](double l, double r) { return ScriptValue(std::int32_t(l > r)); },
    [](double l, double r) { return ScriptValue(std::int32_t(l < r)); },
    [](double l, double r) { return ScriptValue(std::int32_t(l == r)); },
    [](double l, double r) { return ScriptValue(std::int32_t(l != r)); },
    nullptr,
    nullptr,
    nullptr,
    d_mod,
    [](double l, double r) { return ScriptValue(DoubleToInt(l / r)); },
    [](double l, double r) { return ScriptValue(std::pow(l, r)); },
};

// Byte order, unsigned; a prefix is smaller.
int compare_text(const std::string& l, const std::string& r)
{
    return l.compare(r); // char_traits<char>::compare uses memcmp: unsigned bytes
}

// Strings support only joining and the six comparisons.
constexpr StrFn kStr[kBinaryOperatorCount] = {
    nullptr,
    [](const std::string& l, const std::string& r) { return ScriptValue(l + r); },
    nullptr,
    nullptr,
    nullptr,
    [](const std::string& l, const std::string& r) { return ScriptValue(std::int32_t(compare_text(l, r) >= 0)); },
    [](const std::string& l, const std::string& r) { return ScriptValue(std::int32_t(compare_text(l, r) <= 0)); },
    [](const std::string& l, const std::string& r) { return ScriptValue(std::int32_t(compare_text(l, r) > 0)); },
    [](const std::string& l, const std::string& r) { return ScriptValue(std::int32_t(compare_text(l, r) < 0)); },
    [](const std::string& l, const std::string& r) { return ScriptValue(std::int32_t(l == r)); },
    [](const std::string& l, const std::string& r) { return ScriptValue(std::int32_t(l != r)); },
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

// The null at 13 makes BinaryOperatorValid refuse that number. Operator 0 has a name and so counts
// as valid, yet evaluating it raises, since its slot is null in all three function tables.
constexpr const char* kBinaryNames[kBinaryOperatorCount] = {
    "<No op>", "+", "*", "-", "/", ">=", "<=", ">", "<", "==", "<>", "OR", "AND", nullptr, "MOD", "DIV", "^",
};

// Indexed directly by operator number, so the order must follow the UOP_ values.
constexpr const char* kUnaryNames[kUnaryOperatorCount] = {
    "NEG",   "NOT", "CAST I->D", "CAST I->S", "CAST D->S", "CAST D->I", "CAST S->I", "CAST S->D", "ROUND",
    "SIN",   "COS", "TAN",       "SINH",      "TANH",      "COSH",      "ASIN",      "ACOS",      "ATAN",
    "LOG10", "EXP", "LOG",       "STRLEN",    "STRLWR",    "STRUPR",    "ASCII",     "CHR",
};

ScriptValue math(double (*fn)(double), const ScriptValue& v)
{
    return ScriptValue(fn(v.AsDouble()));
}

} // namespace

// Truncates toward zero. Both bounds are exclusive, so -2147483648.9 still converts to
// -2147483648. The test is negated so that NaN, which fails every comparison, also ends up at the
// minimum value.
std::int32_t DoubleToInt(double d)
{
    // The range check first: converting a value outside it is undefined in C++.
    if (!(d > -2147483649.0 && d < 2147483648.0))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(d);
}

std::string FormatDouble(double d)
{
    char buf[64];
    // This format keeps six significant digits: 1234567.0 becomes 1.23457e+06, so a cast to string
    // and back can lose precision.
    std::snprintf(buf, sizeof buf, "%lg", d);
    return buf;
}

bool BinaryOperatorValid(std::int32_t op)
{
    return op >= 0 && op < kBinaryOperatorCount && kBinaryNames[op] != nullptr;
}

bool UnaryOperatorValid(std::int32_t op)
{
    return op >= 0 && op < kUnaryOperatorCount;
}

const char* BinaryOperatorName(std::int32_t op)
{
    return BinaryOperatorValid(op) ? kBinaryNames[op] : "?";
}

const char* UnaryOperatorName(std::int32_t op)
{
    return UnaryOperatorValid(op) ? kUnaryNames[op] : "?";
}

std::int32_t IntBinary(std::int32_t op, std::int32_t l, std::int32_t r)
{
    if (op < 0 || op >= kBinaryOperatorCount || !kInt[op])
        RaiseInvalidOperation();
    return kInt[op](l, r);
}

// Covers just the operators whose result is a double, so the caller gets a bare number;
// comparisons and DIV raise.
double DoubleBinaryArith(std::int32_t op, double l, double r)
{
    switch (op) {
    case OP_ADD:
        return l + r;
    case OP_MUL:
        return l * r;
    case OP_SUB:
        return l - r;
    case OP_DIVIDE:
        return l / r;
    case OP_MOD:
        return d_mod(l, r).AsDouble();
    case OP_POW:
        return std::pow(l, r);
    default:
        RaiseInvalidOperation();
    }
}

ScriptValue EvaluateBinary(std::int32_t op, const ScriptValue& left, const ScriptValue& right)
{
    if (op < 0 || op >= kBinaryOperatorCount)
        RaiseInvalidOperation();
    // The right operand is read as the kind of the left one and nothing is promoted here, so both
    // must already have the same type. A kind other than double or int is handled as text.
    switch (left.kind()) {
    case ST_DOUBLE:
        if (!kDbl[op])
            RaiseInvalidOperation();
        return kDbl[op](left.AsDouble(), right.AsDouble());
    case ST_INT:
        if (!kInt[op])
            RaiseInvalidOperation();
        return ScriptValue(kInt[op](left.AsInt(), right.AsInt()));
    default:
        if (!kStr[op])
            RaiseInvalidOperation();
        return kStr[op](left.Text(), right.Text());
    }
}

ScriptValue EvaluateUnary(std::int32_t op, const ScriptValue& v)
{
    switch (op) {
    case UOP_NEG:
        // Negated as unsigned, so the minimum value wraps to itself instead of overflowing.
        if (v.kind() == ST_INT)
            return ScriptValue(static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(v.AsInt())));
        return ScriptValue(-v.AsDouble());
    case UOP_NOT:
        return ScriptValue(std::int32_t(v.AsInt() == 0));
    case UOP_CAST_I_D:
        return ScriptValue(static_cast<double>(v.AsInt()));
    case UOP_CAST_I_S:
        return ScriptValue(std::to_string(v.AsInt()));
    case UOP_CAST_D_S:
        return ScriptValue(FormatDouble(v.AsDouble()));
    case UOP_CAST_D_I:
        return ScriptValue(DoubleToInt(v.AsDouble()));
    case UOP_CAST_S_I:
        // Reads leading digits and ignores the rest: "12abc" gives 12, and text without a number
        // gives 0.
        return ScriptValue(static_cast<std::int32_t>(std::strtol(v.Text().c_str(), nullptr, 10)));
    case UOP_CAST_S_D:
        return ScriptValue(std::atof(v.Text().c_str()));
    case UOP_ROUND:
        return ScriptValue(DoubleToInt(v.AsDouble() + 0.5));
    case UOP_SIN:
        return math(std::sin, v);
    case UOP_COS:
        return math(std::cos, v);
    case UOP_TAN:
        return math(std::tan, v);
    case UOP_SINH:
        return math(std::sinh, v);
    case UOP_TANH:
        return math(std::tanh, v);
    case UOP_COSH:
        return math(std::cosh, v);
    case UOP_ASIN:
        return math(std::asin, v);
    case UOP_ACOS:
        return math(std::acos, v);
    case UOP_ATAN:
        return math(std::atan, v);
    case UOP_LOG10:
        return math(std::log10, v);
    case UOP_EXP:
        return math(std::exp, v);
    case UOP_LOG:
        return math(std::log, v);
    case UOP_STRLEN:
        return ScriptValue(static_cast<std::int32_t>(v.Text().size()));
    case UOP_STRLWR: {
        std::string s = v.Text();
        // Changes only A to Z, whatever the locale; bytes above 127 stay as they are.
        for (char& c : s)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return ScriptValue(std::move(s));
    }
    case UOP_STRUPR: {
        std::string s = v.Text();
        for (char& c : s)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        return ScriptValue(std::move(s));
    }
    case UOP_ASCII: {
        const std::string& s = v.Text();
        // Without the unsigned cast, a byte such as 0xE9 could come out as -23 instead of 233.
        return ScriptValue(std::int32_t(s.empty() ? 0 : static_cast<unsigned char>(s[0])));
    }
    case UOP_CHR: {
        // Only the low byte counts, so 321 gives "A" just as 65 does. Zero gives an empty string,
        // not a string holding a NUL, which matches the 0 that UOP_ASCII returns for empty text.
        const char c = static_cast<char>(v.AsInt() & 0xFF);
        return ScriptValue(c ? std::string(1, c) : std::string());
    }
    default:
        RaiseInvalidOperation();
    }
}

} // namespace qs
