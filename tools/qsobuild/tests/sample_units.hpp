/*
 * Declares the symbols of a sample unit through the Builder, then writes the code of one event
 * handler and of the function Main. The symbols come first because the instructions refer to them
 * by the pointers the Builder returned. Write turns the whole into the bytes of an object file,
 * stamped with the time given.
 */
#pragma once
// Builder-made units shared by the object-file and module tests.
#include "qsobuild/builder.hpp"

namespace qsotest {

// A unit with every stored symbol kind, every instruction kind and every operand kind.
inline std::vector<std::uint8_t> full_unit(std::int32_t time = 1262304000)
{
    using namespace qs;
    using namespace qsobuild;
    Builder b;
    ScriptClass* car = b.Class("CCar");
    b.Member(car, "speed", ST_DOUBLE);
    b.MemberArray(car, "wheels", ST_INT, {{0, 3, false}});
    NativeMethod* honk = b.Method(car, "Honk", ST_INT, {{"times", ST_INT}, {"tune", ST_STRING}});
    ConstObject* player = b.ConstObj("player", car);
    ScriptEvent* hit = b.Event(car, "OnHit", {{"@self", ST_OBJECT, car}});
    ScriptEventHandler* handler = b.Handler(hit, player, {{"@self", ST_OBJECT, car}});
    {
        Code c(handler);
        c.Return();
        c.Finish();
    }
    ScriptVariable* gd = b.Global("gd", ST_DOUBLE);
    ScriptArrayVariable* grid = b.GlobalArray("grid", ST_STRING, {{1, 2, false}, {0, 0, true}});
    b.ExternalVar("gravity", ST_DOUBLE);
    b.ExternalArray("table", ST_INT, {{0, 9, false}});
    NativeFunctionSymbol* left = b.Builtin("strleft", ST_STRING, {{"s", ST_STRING}, {"n", ST_INT}});
    NativeFunctionSymbol* ext = b.External("GetPlayer", ST_OBJECT, {});
    // External is given only the kind of the result, so the class of the returned object is set on
    // the symbol afterwards.
    ext->type_class = car;
    ScriptFunction* f = b.Function("Main", ST_INT, {{"a", ST_INT}, {"who", ST_OBJECT, car}});
    ScriptVariable* x = b.Local(f, "x", ST_DOUBLE);
    b.LocalArray(f, "names", ST_STRING, {{0, 4, false}});
    {
        Code c(f);
        // top is placed before the jump that uses it and out long after its first one, so the code
        // has both a backward and a forward label.
        const auto top = c.NewLabel();
        const auto out = c.NewLabel();
        c.Place(top);
        c.JumpIf(out, true, Var(x));                                         // 1
        // The right operand is given before the left one: this jumps to top when a < 5 is false.
        c.CompareJump(top, false, Int(5), OP_LT, Var(Builder::Arg(f, "a"))); // 2
        c.CompareReturn(true, Dbl(0.25), OP_GE, Var(gd));                    // 2
        c.ReturnIf(false, Reg());                                            // 1
        c.Push(Txt("tab\there \"q\""), ST_STRING);                           // 3 value
        c.Push(Int(2), ST_INT);
        c.Move(Call(left), Stk(ST_STRING)); // 4 call
        // The two indices of grid lie above the text that strleft left on the stack, so they have
        // to be taken off before the text can be stored.
        c.Push(Int(1), ST_INT);
        c.Push(Int(0), ST_INT);
        c.Move(Stk(ST_STRING), Var(grid));                 // 1, 2
        c.Move(Call(hit, false), Sink());                  // 3
        c.Binary(Var(x), Stk(ST_DOUBLE), OP_MOD, Var(gd)); // 4
        c.Unary(Reg(), Dbl(-1.5), UOP_ROUND);              // 5
        c.Update(Reg(), Obj(0), OP_ADD);
        c.Move(Void(), Reg());
        c.Place(out);
        c.Move(Call(honk), Sink());
        c.Move(Call(ext), Reg());
        c.Jump(out);
        c.Finish();
    }
    return b.Write(time);
}

} // namespace qsotest
