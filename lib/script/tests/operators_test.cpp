/*
 * Drives EvaluateBinary and EvaluateUnary through tables of operator code, operands and expected
 * result, and checks the names given for operator codes. Results are turned into text that carries
 * both kind and value, so a right number of the wrong kind still fails. Undefined combinations
 * must instead throw a CQSRuntimeError with code 3014, or 3013 for an integer division by zero.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "script/errors.hpp"
#include "script/operators.hpp"
#include "value_helpers.hpp"

namespace {

using qs::ScriptValue;
using qst::D;
using qst::I;
using qst::S;

// Prefixes the value with its kind, so int 3 gives I:3 and double 3.0 gives D:3. Void and object
// values both give a question mark.
std::string show(const ScriptValue& v)
{
    switch (v.kind()) {
    case qs::ST_INT:
        return "I:" + std::to_string(v.AsInt());
    case qs::ST_DOUBLE: {
        char b[64];
        // Seventeen significant digits tell any two different finite doubles apart, so comparing
        // the texts amounts to an exact comparison.
        std::snprintf(b, sizeof b, "D:%.17g", v.AsDouble());
        return b;
    }
    case qs::ST_STRING:
        return "S:" + v.GetString();
    default:
        return "?";
    }
}

// One row of the binary table; expect is compared with the text that show makes of the result.
struct BinCase {
    std::int32_t op;
    ScriptValue left, right;
    std::string expect;
};

TEST(EvaluateBinary, EveryOperatorOnTheKindsItDefines)
{
    // Int results wrap to 32 bits: 65536 * 65537 is 2^32 + 65536, which leaves 65536. Division
    // truncates toward zero, so -7 DIV 2 is -3 and -7 MOD 2 is -1. The smallest int is written as
    // -2147483647 - 1 because 2147483648 does not fit an int literal. DIV on doubles yields an
    // int; its result for 1e300, like the int power 2^40, is out of range and becomes -2147483648.
    // Strings compare by unsigned byte, so \xC8 (200) ranks above z (122).
    const BinCase cases[] = {
        // Int column
        {qs::OP_ADD, I(2147483647), I(1), "I:-2147483648"},
        {qs::OP_MUL, I(65536), I(65537), "I:65536"},
        {qs::OP_SUB, I(10), I(2), "I:8"},
        {qs::OP_DIVIDE, I(7), I(-2), "I:-3"},
        {qs::OP_DIVIDE, I(-2147483647 - 1), I(-1), "I:-2147483648"},
        {qs::OP_GE, I(3), I(3), "I:1"},
        {qs::OP_LE, I(4), I(3), "I:0"},
        {qs::OP_GT, I(4), I(3), "I:1"},
        {qs::OP_LT, I(-1), I(0), "I:1"},
        {qs::OP_EQ, I(5), I(5), "I:1"},
        {qs::OP_NE, I(5), I(5), "I:0"},
        {qs::OP_OR, I(0), I(-5), "I:1"},
        {qs::OP_OR, I(0), I(0), "I:0"},
        {qs::OP_AND, I(2), I(0), "I:0"},
        {qs::OP_AND, I(2), I(-3), "I:1"},
        {qs::OP_MOD, I(7), I(-2), "I:1"},
        {qs::OP_MOD, I(-7), I(2), "I:-1"},
        {qs::OP_MOD, I(-2147483647 - 1), I(-1), "I:0"},
        {qs::OP_DIV, I(-7), I(2), "I:-3"},
        {qs::OP_POW, I(2), I(10), "I:1024"},
        {qs::OP_POW, I(2), I(-1), "I:0"},
        {qs::OP_POW, I(2), I(40), "I:-2147483648"},
        // Double column
        {qs::OP_ADD, D(0.5), D(0.25), "D:0.75"},
        {qs::OP_MUL, D(1.5), D(2.0), "D:3"},
        {qs::OP_SUB, D(1.0), D(4.0), "D:-3"},
        {qs::OP_DIVIDE, D(1.0), D(4.0), "D:0.25"},
        {qs::OP_GE, D(1.0), D(1.0), "I:1"},
        {qs::OP_LE, D(2.0), D(1.0), "I:0"},
        {qs::OP_GT, D(2.0), D(1.0), "I:1"},
        {qs::OP_LT, D(2.0), D(1.0), "I:0"},
        {qs::OP_EQ, D(0.1), D(0.1), "I:1"},
        {qs::OP_NE, D(0.1), D(0.2), "I:1"},
        {qs::OP_MOD, D(7.5), D(2.0), "D:1.5"},
        {qs::OP_MOD, D(-7.5), D(2.0), "D:-1.5"},
        {qs::OP_DIV, D(1.0), D(4.0), "I:0"},
        {qs::OP_DIV, D(-7.0), D(2.0), "I:-3"},
        {qs::OP_DIV, D(1e300), D(1.0), "I:-2147483648"},
        {qs::OP_POW, D(2.0), D(-1.0), "D:0.5"},
        // String column: byte order, a prefix is smaller
        {qs::OP_ADD, S("ab"), S("c"), "S:abc"},
        {qs::OP_LT, S("B"), S("a"), "I:1"},
        {qs::OP_GT, S("ab"), S("a"), "I:1"},
        {qs::OP_GE, S("\xC8"), S("z"), "I:1"},
        {qs::OP_LE, S("a"), S("a"), "I:1"},
        {qs::OP_EQ, S("x"), S("x"), "I:1"},
        {qs::OP_NE, S("x"), S("x"), "I:0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(show(qs::EvaluateBinary(c.op, c.left, c.right)), c.expect)
            << qs::BinaryOperatorName(c.op) << " " << show(c.left) << " " << show(c.right);
}

// One row that must throw: what labels the row in a failure message, and code is the expected
// error number.
struct ErrCase {
    const char* what;
    std::int32_t op;
    ScriptValue left, right;
    std::int32_t code;
};

TEST(EvaluateBinary, UndefinedCombinationsAndDivisionByZeroRaise)
{
    // The 3013 rows all have int operands. Code 13 lies inside the range of operator codes but has
    // no operation, and 17 is just past the 17 names listed in the DumpTexts test.
    const ErrCase cases[] = {
        {"int / 0", qs::OP_DIVIDE, I(1), I(0), 3013},
        {"int DIV 0", qs::OP_DIV, I(1), I(0), 3013},
        {"int MOD 0", qs::OP_MOD, I(1), I(0), 3013},
        {"text op on an int right", qs::OP_ADD, S("a"), I(1), 3014},
        {"object left reads texts", qs::OP_EQ, ScriptValue(qs::ObjectHandle{4}), ScriptValue(qs::ObjectHandle{4}),
         3014},
        {"void left", qs::OP_ADD, ScriptValue(), ScriptValue(), 3014},
        {"text *", qs::OP_MUL, S("a"), S("b"), 3014},
        {"double OR", qs::OP_OR, D(1), D(0), 3014},
        {"code 0", qs::OP_NONE, I(1), I(1), 3014},
        {"code 13", 13, I(1), I(1), 3014},
        {"code 17", 17, I(1), I(1), 3014},
        {"negative code", -1, I(1), I(1), 3014},
    };
    for (const auto& c : cases) {
        try {
            qs::EvaluateBinary(c.op, c.left, c.right);
            // Reached only when nothing was thrown; without it such a row would pass unnoticed.
            ADD_FAILURE() << c.what;
        } catch (const qs::CQSRuntimeError& e) {
            EXPECT_EQ(e.code, c.code) << c.what;
            EXPECT_EQ(e.message, c.code == 3013 ? "division by zero" : "invalid operation") << c.what;
        }
    }
    // Division by zero on doubles follows IEEE arithmetic and returns infinity instead of raising
    // 3013.
    EXPECT_TRUE(std::isinf(qs::EvaluateBinary(qs::OP_DIVIDE, D(1), D(0)).AsDouble()));
}

struct UnCase {
    std::int32_t op;
    ScriptValue in;
    std::string expect;
};

TEST(EvaluateUnary, EveryOperatorWithItsExamples)
{
    // The expected angles are formatted by show from this same value, so they can match the
    // results to the last digit.
    const double pi = std::acos(-1.0);
    // ROUND behaves like adding 0.5 and truncating toward zero: 2.5 becomes 3.0 and gives 3, while
    // -1.7 becomes -1.2 and gives -1, not -2. A cast from double to int truncates too, and NaN or
    // an out-of-range value gives -2147483648. Double to string keeps six significant digits.
    // String to number skips blanks, reads the leading number and gives 0 if there is none. CHR
    // uses the low byte: 321 is 256 + 65, hence A, and 256 leaves 0, hence an empty string.
    const UnCase cases[] = {
        {qs::UOP_NEG, I(5), "I:-5"},
        {qs::UOP_NEG, I(-2147483647 - 1), "I:-2147483648"},
        {qs::UOP_NEG, D(1.5), "D:-1.5"},
        {qs::UOP_NOT, I(0), "I:1"},
        {qs::UOP_NOT, I(3), "I:0"},
        {qs::UOP_CAST_I_D, I(-3), "D:-3"},
        {qs::UOP_CAST_I_S, I(-12), "S:-12"},
        {qs::UOP_CAST_D_S, D(0.5), "S:0.5"},
        {qs::UOP_CAST_D_S, D(1234567.0), "S:1.23457e+06"},
        {qs::UOP_CAST_D_S, D(0.0001), "S:0.0001"},
        {qs::UOP_CAST_D_S, D(0.00001), "S:1e-05"},
        {qs::UOP_CAST_D_I, D(-2.9), "I:-2"},
        {qs::UOP_CAST_D_I, D(3e10), "I:-2147483648"},
        {qs::UOP_CAST_D_I, D(std::numeric_limits<double>::quiet_NaN()), "I:-2147483648"},
        {qs::UOP_CAST_D_I, D(2147483647.9), "I:2147483647"},
        {qs::UOP_CAST_S_I, S(" 42abc"), "I:42"},
        {qs::UOP_CAST_S_I, S("-7"), "I:-7"},
        {qs::UOP_CAST_S_D, S("abc"), "D:0"},
        {qs::UOP_CAST_S_D, S("  2.5e1x"), "D:25"},
        {qs::UOP_ROUND, D(2.5), "I:3"},
        {qs::UOP_ROUND, D(2.4), "I:2"},
        {qs::UOP_ROUND, D(-1.5), "I:-1"},
        {qs::UOP_ROUND, D(-1.7), "I:-1"},
        {qs::UOP_ROUND, D(-0.4), "I:0"},
        {qs::UOP_SIN, D(pi / 2), "D:1"},
        {qs::UOP_COS, D(0.0), "D:1"},
        {qs::UOP_TAN, D(0.0), "D:0"},
        {qs::UOP_SINH, D(0.0), "D:0"},
        {qs::UOP_TANH, D(0.0), "D:0"},
        {qs::UOP_COSH, D(0.0), "D:1"},
        {qs::UOP_ASIN, D(1.0), show(D(pi / 2))},
        {qs::UOP_ACOS, D(1.0), "D:0"},
        {qs::UOP_ATAN, D(1.0), show(D(pi / 4))},
        {qs::UOP_LOG10, D(1000.0), "D:3"},
        {qs::UOP_EXP, D(0.0), "D:1"},
        {qs::UOP_LOG, D(1.0), "D:0"},
        {qs::UOP_STRLEN, S("abc"), "I:3"},
        {qs::UOP_STRLWR, S("AbC-\xC4"), "S:abc-\xC4"},
        {qs::UOP_STRUPR, S("aBc-\xE4"), "S:ABC-\xE4"},
        {qs::UOP_ASCII, S(""), "I:0"},
        {qs::UOP_ASCII, S("\xC8x"), "I:200"},
        {qs::UOP_CHR, I(321), "S:A"},
        {qs::UOP_CHR, I(256), "S:"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(show(qs::EvaluateUnary(c.op, c.in)), c.expect) << qs::UnaryOperatorName(c.op) << " " << show(c.in);
}

TEST(EvaluateUnary, TextOperatorsOnOtherKindsAndUnknownCodesRaise3014)
{
    // Text operators do not convert other kinds: an int has to go through a cast to string before
    // STRLEN accepts it. The last two rows are the count itself, one past the highest valid code,
    // and a negative code.
    const std::pair<std::int32_t, ScriptValue> cases[] = {
        {qs::UOP_STRLEN, I(3)},
        {qs::UOP_CAST_S_I, D(1.0)},
        {qs::UOP_CAST_S_D, ScriptValue()},
        {qs::UOP_STRLWR, I(0)},
        {qs::UOP_STRUPR, I(0)},
        {qs::UOP_ASCII, ScriptValue(qs::ObjectHandle{1})},
        {qs::kUnaryOperatorCount, I(1)},
        {-1, I(1)},
    };
    for (const auto& [op, v] : cases) {
        try {
            qs::EvaluateUnary(op, v);
            ADD_FAILURE() << op;
        } catch (const qs::CQSRuntimeError& e) {
            EXPECT_EQ(e.code, 3014) << op;
        }
    }
}

TEST(OperatorNames, DumpTexts)
{
    // Indexed by operator code, so the order must follow the codes and there must be at least
    // kBinaryOperatorCount entries. The question mark at 13 stands at a code that EvaluateBinary
    // rejects.
    const char* bin[] = {"<No op>", "+",  "*",  "-",   "/", ">=",  "<=",  ">", "<",
                         "==",      "<>", "OR", "AND", "?", "MOD", "DIV", "^"};
    for (std::int32_t i = 0; i < qs::kBinaryOperatorCount; ++i)
        EXPECT_STREQ(qs::BinaryOperatorName(i), bin[i]);
    EXPECT_STREQ(qs::UnaryOperatorName(qs::UOP_CAST_D_S), "CAST D->S");
    EXPECT_STREQ(qs::UnaryOperatorName(qs::UOP_CHR), "CHR");
}

} // namespace
