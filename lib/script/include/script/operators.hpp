#pragma once
// The binary and unary operators of the instruction set (arithmetic, comparisons, casts,
// mathematical and text functions) on script values.
#include <cstdint>

#include "script/value.hpp"

namespace qs {

enum BinaryOperator : std::int32_t {
    OP_NONE = 0,
    OP_ADD = 1,
    OP_MUL = 2,
    OP_SUB = 3,
    OP_DIVIDE = 4,
    OP_GE = 5,
    OP_LE = 6,
    OP_GT = 7,
    OP_LT = 8,
    OP_EQ = 9,
    OP_NE = 10,
    OP_OR = 11,
    OP_AND = 12,
    OP_MOD = 14,
    OP_DIV = 15,
    OP_POW = 16,
};
constexpr std::int32_t kBinaryOperatorCount = 17;

enum UnaryOperator : std::int32_t {
    UOP_NEG = 0,
    UOP_NOT,
    UOP_CAST_I_D,
    UOP_CAST_I_S,
    UOP_CAST_D_S,
    UOP_CAST_D_I,
    UOP_CAST_S_I,
    UOP_CAST_S_D,
    UOP_ROUND,
    UOP_SIN,
    UOP_COS,
    UOP_TAN,
    UOP_SINH,
    UOP_TANH,
    UOP_COSH,
    UOP_ASIN,
    UOP_ACOS,
    UOP_ATAN,
    UOP_LOG10,
    UOP_EXP,
    UOP_LOG,
    UOP_STRLEN,
    UOP_STRLWR,
    UOP_STRUPR,
    UOP_ASCII,
    UOP_CHR,
};
constexpr std::int32_t kUnaryOperatorCount = 26;

// The arithmetic is chosen by the left operand's kind: Double, Int, else texts. A
// combination without a result in the tables, an unknown code, a text read from a value
// that is not a text, and integer division or MOD by 0 raise runtime errors (3014, 3013).
ScriptValue EvaluateBinary(std::int32_t op, const ScriptValue& left, const ScriptValue& right);
ScriptValue EvaluateUnary(std::int32_t op, const ScriptValue& value);

// Dump texts ("+", "MOD", "CAST I->D", ...); "?" for codes outside the tables.
const char* BinaryOperatorName(std::int32_t op);
const char* UnaryOperatorName(std::int32_t op);
bool BinaryOperatorValid(std::int32_t op);
bool UnaryOperatorValid(std::int32_t op);

// Integer arithmetic shared with the interpreter's specialised handlers.
std::int32_t IntBinary(std::int32_t op, std::int32_t l, std::int32_t r);
double DoubleBinaryArith(std::int32_t op, double l, double r);
// Double to Int with truncation; NaN and values outside the 32-bit range give INT32_MIN.
std::int32_t DoubleToInt(double d);
// "%lg" / "%d" texts.
std::string FormatDouble(double d);

} // namespace qs
