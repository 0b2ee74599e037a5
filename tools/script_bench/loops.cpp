/*
 * Builds three small script programs instruction by instruction and returns each as the bytes of
 * an object file. In each, main sets its counter to 0, jumps to the test at the bottom and repeats
 * the body while the counter is below the limit. The result goes to the result register just
 * before the return. Binary and CompareJump take the right operand before the left one, so a call
 * reads backwards from its formula.
 */
#include "loops.hpp"

#include "qsobuild/builder.hpp"

namespace bench {
namespace {

using namespace qs;
using namespace qsobuild;

// A fixed compilation time: the files are the same on every run.
constexpr std::int32_t kTime = 1262304000;

} // namespace

// add returns (a + b) MOD 1000003. With s at most 1000002 and i at most 9999999 the sum never
// passes 11000001, well within 32 bits.
std::vector<std::uint8_t> calls_file()
{
    Builder b;
    ScriptFunction* f = b.Function("add", ST_INT, {{"a", ST_INT}, {"b", ST_INT}});
    {
        Code c(f);
        c.Binary(Stk(ST_INT), Var(Builder::Arg(f, "b")), OP_ADD, Var(Builder::Arg(f, "a")));
        c.Binary(Reg(), Int(1000003), OP_MOD, Stk(ST_INT));
        c.Return();
        c.Finish();
    }
    ScriptFunction* m = b.Function("main", ST_INT);
    ScriptVariable* s = b.Local(m, "s", ST_INT);
    ScriptVariable* i = b.Local(m, "i", ST_INT);
    Code c(m);
    const auto body = c.NewLabel();
    const auto cond = c.NewLabel();
    c.Move(Int(0), Var(s));
    c.Move(Int(0), Var(i));
    c.Jump(cond);
    c.Place(body);
    // Arguments are pushed in the order of the parameters: s becomes a, i becomes b.
    c.Push(Var(s), ST_INT);
    c.Push(Var(i), ST_INT);
    c.Move(Call(f), Var(s));
    c.Update(Var(i), Int(1), OP_ADD);
    c.Place(cond);
    c.CompareJump(body, true, Int(10000000), OP_LT, Var(i));
    c.Move(Var(s), Reg());
    c.Return();
    c.Finish();
    return b.Write(kTime);
}

std::vector<std::uint8_t> arithmetic_file()
{
    Builder b;
    // run_script reads d at position 0 of the unit's stack, so d has to stay the first global.
    ScriptVariable* d = b.Global("d", ST_DOUBLE);
    ScriptFunction* m = b.Function("main", ST_INT);
    ScriptVariable* x = b.Local(m, "x", ST_INT);
    ScriptVariable* i = b.Local(m, "i", ST_INT);
    Code c(m);
    const auto body = c.NewLabel();
    const auto cond = c.NewLabel();
    c.Move(Int(0), Var(x));
    c.Move(Dbl(0.0), Var(d));
    c.Move(Int(0), Var(i));
    c.Jump(cond);
    c.Place(body);
    // Starting from x = 0, the passes with i = 1, 2 and 3 give 1, 5 and 18.
    c.Binary(Stk(ST_INT), Int(3), OP_MUL, Var(x));              // x * 3
    c.Binary(Stk(ST_INT), Var(i), OP_ADD, Stk(ST_INT));         // ... + i
    c.Binary(Var(x), Int(65521), OP_MOD, Stk(ST_INT));          // x = ... MOD 65521
    // These steps round as the Lua expression does; a different grouping could change the 17
    // digits that are compared.
    c.Binary(Stk(ST_DOUBLE), Dbl(0.999), OP_MUL, Var(d));       // d * 0.999
    c.Unary(Stk(ST_DOUBLE), Var(i), UOP_CAST_I_D);              // (double) i
    c.Binary(Stk(ST_DOUBLE), Dbl(0.5), OP_MUL, Stk(ST_DOUBLE)); // ... * 0.5
    c.Binary(Var(d), Stk(ST_DOUBLE), OP_ADD, Stk(ST_DOUBLE));   // d = ... + ...
    c.Update(Var(i), Int(1), OP_ADD);
    c.Place(cond);
    c.CompareJump(body, true, Int(10000000), OP_LT, Var(i));
    c.Move(Var(x), Reg());
    c.Return();
    c.Finish();
    return b.Write(kTime);
}

std::vector<std::uint8_t> text_file()
{
    Builder b;
    ScriptFunction* m = b.Function("main", ST_INT);
    ScriptVariable* s = b.Local(m, "s", ST_STRING);
    ScriptVariable* n = b.Local(m, "n", ST_INT);
    ScriptVariable* i = b.Local(m, "i", ST_INT);
    ScriptVariable* total = b.Local(m, "total", ST_INT);
    Code c(m);
    const auto body = c.NewLabel();
    const auto cond = c.NewLabel();
    const auto counted = c.NewLabel();
    // s, n and total get no first value here, so the loop counts on new locals being empty text
    // and 0.
    c.Move(Int(0), Var(i));
    c.Jump(cond);
    c.Place(body);
    c.Binary(Var(s), Txt("ab"), OP_ADD, Var(s)); // s = s + "ab"
    c.Update(Var(n), Int(1), OP_ADD);
    // The reset is skipped while n is below 100. On the 100th pass s is emptied before its length
    // is added, so 100 passes add 2 + 4 + ... + 198 = 9900 and the million passes add 99000000.
    c.CompareJump(counted, true, Int(100), OP_LT, Var(n));
    c.Move(Txt(""), Var(s));
    c.Move(Int(0), Var(n));
    c.Place(counted);
    c.Unary(Stk(ST_INT), Var(s), UOP_STRLEN);
    c.Update(Var(total), Stk(ST_INT), OP_ADD);
    c.Update(Var(i), Int(1), OP_ADD);
    c.Place(cond);
    c.CompareJump(body, true, Int(1000000), OP_LT, Var(i));
    c.Move(Var(total), Reg());
    c.Return();
    c.Finish();
    return b.Write(kTime);
}

} // namespace bench
