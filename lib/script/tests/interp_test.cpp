/*
 * Runs small instruction lists on a RuntimeUnit and checks results, globals and what is left on
 * the stack. A test adds symbols, calls Start to lay out the unit and push its globals, then calls
 * a function through RunFn or Call. Arguments and array indexes are pushed before the instruction
 * that uses them, and a result comes back in register 0. Start records the stack height and the
 * number of live texts, and ExpectOnlyGlobals compares against both to show that a call cleaned
 * up. After a raised error the stack may still hold values, so tests that go on reset it with
 * SetUsed.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "build_helpers.hpp"
#include "script/errors.hpp"
#include "script/operators.hpp"
#include "value_helpers.hpp"

namespace {

using namespace qst;

// Every test runs once with the specialised handlers and once through the plain
// instruction objects: both must give the same results and stack effects.
class Interp : public testing::TestWithParam<bool> {
protected:
    void SetUp() override { SetSpecialisedHandlers(GetParam()); }
    // The switch is shared by the whole test program, so it goes back to specialised after the
    // plain runs.
    void TearDown() override { SetSpecialisedHandlers(true); }

    // A unit with an Int and a String global, laid out and on the stack.
    void MakeGlobals()
    {
        // This adds the symbols and nothing more. Their offsets are valid, and their values on the
        // stack, after Start.
        g_int = Add<ScriptVariable>(unit.globals, &unit, "gi", ST_INT);
        g_text = Add<ScriptVariable>(unit.globals, &unit, "gs", ST_STRING);
    }
    void Start()
    {
        // Offsets must exist before the globals are pushed. Functions that tests add after Start
        // have no arguments or locals, so they run without another layout.
        unit.Layout();
        unit.PutGlobalsOnStack();
        // The baseline for ExpectOnlyGlobals, taken with the globals in place and before any call.
        globals_used = unit.stack.Used();
        globals_texts = unit.stack.LiveTexts();
    }
    // After a call only the globals are left.
    void ExpectOnlyGlobals()
    {
        EXPECT_EQ(unit.stack.Used(), globals_used);
        EXPECT_EQ(unit.stack.LiveTexts(), globals_texts);
        // Expects no array blocks at all, so a test with a global array has to check its counts
        // itself.
        EXPECT_EQ(unit.stack.LiveBlocks(), 0u);
    }
    ScriptFunction* Fn(const std::string& name, std::int32_t type = ST_VOID)
    {
        return Add<ScriptFunction>(unit.global_funcs, &unit, name, type);
    }

    RuntimeUnit unit;
    ScriptVariable* g_int = nullptr;
    ScriptVariable* g_text = nullptr;
    std::int32_t globals_used = 0;
    std::size_t globals_texts = 0;
};

TEST_P(Interp, LayoutGivesTheFrameOffsets)
{
    auto* f = Fn("f");
    auto* a = Add<ScriptArgument>(f->arguments, f, "a", ST_INT);
    auto* b = Add<ScriptArgument>(f->arguments, f, "b", ST_DOUBLE);
    auto* c = Add<ScriptArgument>(f->arguments, f, "c", ST_STRING);
    auto* x = Add<ScriptVariable>(f->locals, f, "x", ST_DOUBLE);
    auto* y = Add<ScriptVariable>(f->locals, f, "y", ST_INT);
    auto* z = Add<ScriptVariable>(f->locals, f, "z", ST_STRING);
    auto* arr = Add<ScriptArrayVariable>(f->locals, f, "arr", ST_DOUBLE);
    arr->shape.dims = {{0, 1, false}};
    auto* w = Add<ScriptVariable>(f->locals, f, "w", ST_INT);
    f->Layout();
    // Arguments end where the frame begins: Int, Double and String take 4, 8 and 4 bytes, 16 in
    // all, which puts the first at -16 and the last at -4.
    EXPECT_EQ(a->offset, -16);
    EXPECT_EQ(b->offset, -12);
    EXPECT_EQ(c->offset, -4);
    // Locals count up from 0 in the order they were added: the Double x fills 0 to 7, so y starts
    // at 8 and z at 12.
    EXPECT_EQ(x->offset, 0);
    EXPECT_EQ(y->offset, 8);
    EXPECT_EQ(z->offset, 12);
    EXPECT_EQ(arr->offset, 16);
    EXPECT_EQ(w->offset, 20); // an array's slot is 4 bytes whatever its elements

    // The call leaves the stack as before its arguments; it reads them where laid out.
    f->AddInstruction(Instruction::Unary(Var(z), Var(a), UOP_CAST_I_S));
    // z, which holds "42" by now, is the left operand and c the right one, which gives "42!".
    f->AddInstruction(Instruction::Binary(Reg(), Var(c), OP_ADD, Var(z)));
    f->AddInstruction(Instruction::Return());
    Start();
    // Pushed in the order of declaration, so the last value lies directly below the frame, where c
    // was laid out.
    unit.stack.PushValue(ScriptValue(std::int32_t(42)));
    unit.stack.PushValue(ScriptValue(1.5));
    unit.stack.PushValue(ScriptValue("!"));
    EXPECT_EQ(f->Call(unit.stack).GetString(), "42!");
    ExpectOnlyGlobals();
}

TEST_P(Interp, LoopWithCompareJumpsAndUpdates)
{
    MakeGlobals();
    // sum = 0; for (i = 0; i < 10; i += 1) sum += i * i; gi = sum; d = 1.0; d = d * 1.5 ... while d < 100
    auto* f = Fn("loop", ST_INT);
    // sum and n are read before any instruction stores into them, so the result depends on fresh
    // Int locals being 0.
    auto* sum = Add<ScriptVariable>(f->locals, f, "sum", ST_INT);
    auto* i = Add<ScriptVariable>(f->locals, f, "i", ST_INT);
    auto* d = Add<ScriptVariable>(f->locals, f, "d", ST_DOUBLE);
    auto* n = Add<ScriptVariable>(f->locals, f, "n", ST_INT);
    f->AddInstruction(Instruction::Move(Int(0), Var(i)));                             // 0
    // Enters the loop at its test, so the body would be skipped if the condition failed at the
    // start.
    f->AddInstruction(Instruction::Jump(5));                                          // 1
    f->AddInstruction(Instruction::Binary(Stk(ST_INT), Var(i), OP_MUL, Var(i)));      // 2
    f->AddInstruction(Instruction::Update(Var(sum), Stk(ST_INT), OP_ADD));            // 3
    f->AddInstruction(Instruction::Update(Var(i), Int(1), OP_ADD));                   // 4
    // Reads as i < 10, since the last operand is the left one, and goes back to instruction 2
    // while that holds. The squares of 0 to 9 add up to 285.
    f->AddInstruction(Instruction::CompareJump(2, true, Int(10), OP_LT, Var(i)));     // 5
    f->AddInstruction(Instruction::Move(Var(sum), Var(g_int)));                       // 6
    f->AddInstruction(Instruction::Move(Dbl(1.0), Var(d)));                           // 7
    f->AddInstruction(Instruction::Update(Var(d), Dbl(1.5), OP_MUL));                 // 8
    f->AddInstruction(Instruction::Update(Var(n), Int(1), OP_ADD));                   // 9
    // The flag false jumps back while d >= 100 does not hold. 1.5 to the 11th is about 86.5 and to
    // the 12th about 129.7, so n ends at 12.
    f->AddInstruction(Instruction::CompareJump(8, false, Dbl(100.0), OP_GE, Var(d))); // 10
    f->AddInstruction(Instruction::Binary(Reg(), Int(1000), OP_MUL, Var(n)));         // 11
    // The constant 7 is the left operand here, so sum is the divisor. Swapped operands would give
    // 285 MOD 7 = 5 and show up in the result.
    f->AddInstruction(Instruction::Binary(Stk(ST_INT), Var(sum), OP_MOD, Int(7)));    // 12: 7 MOD 285
    f->AddInstruction(Instruction::Update(Reg(), Stk(ST_INT), OP_ADD));               // 13
    // A conditional return on a nonzero constant is taken, so the -1 of the next instruction does
    // not reach register 0.
    f->AddInstruction(Instruction::ValueJump(kReturnTarget, true, Int(1)));           // 14
    f->AddInstruction(Instruction::Move(Int(-1), Reg()));                             // 15 (never)
    f->AddInstruction(Instruction::Return());
    Start();
    const ScriptValue r = RunFn(unit, f);
    EXPECT_EQ(unit.stack.ReadInt(g_int->offset), 285u);
    // d goes 1.5, 2.25, ... past 100 after 12 steps; 12 * 1000 + (7 MOD 285 = 7)
    EXPECT_EQ(r.kind(), ST_INT);
    EXPECT_EQ(r.AsInt(), 12007);
    ExpectOnlyGlobals();
}

TEST_P(Interp, ScriptToScriptCallWithArgumentsAndAResult)
{
    MakeGlobals();
    auto* add = Fn("add", ST_INT);
    auto* a = Add<ScriptArgument>(add->arguments, add, "a", ST_INT);
    auto* b = Add<ScriptArgument>(add->arguments, add, "b", ST_INT);
    // It lives on the callee's frame, so a text that was not released on return would raise the
    // count that ExpectOnlyGlobals compares.
    auto* t = Add<ScriptVariable>(add->locals, add, "t", ST_STRING); // a text local is pushed and freed
    add->AddInstruction(Instruction::Move(Txt("local"), Var(t)));
    add->AddInstruction(Instruction::Binary(Reg(), Var(b), OP_SUB, Var(a))); // a - b
    add->AddInstruction(Instruction::Return());

    auto* main = Fn("main");
    // Pushed first, so 50 becomes a and 8 becomes b. The call pops both and stores 50 - 8 = 42 in
    // gi.
    main->AddInstruction(Instruction::Move(Int(50), Stk(ST_INT)));
    main->AddInstruction(Instruction::Move(Int(8), Stk(ST_INT)));
    main->AddInstruction(Instruction::Move(Call(add), Var(g_int)));
    main->AddInstruction(Instruction::Move(Int(1), Stk(ST_INT)));
    main->AddInstruction(Instruction::Move(Int(2), Stk(ST_INT)));
    // The result 1 - 2 = -1 is dropped into the sink, so gi must keep its 42.
    main->AddInstruction(Instruction::Move(Call(add), Sink())); // a call statement
    main->AddInstruction(Instruction::Return());
    Start();
    EXPECT_EQ(RunFn(unit, main).kind(), ST_VOID);
    EXPECT_EQ(unit.stack.ReadInt(g_int->offset), 42u);
    ExpectOnlyGlobals();
}

TEST_P(Interp, TextConcatenationAndTextOperators)
{
    MakeGlobals();
    auto* f = Fn("f", ST_STRING);
    auto* s = Add<ScriptVariable>(f->locals, f, "s", ST_STRING);
    auto* n = Add<ScriptVariable>(f->locals, f, "n", ST_INT);
    f->AddInstruction(Instruction::Move(Txt("ab"), Var(s)));
    // The target is also the left operand, so the old text has to be read before it is replaced.
    f->AddInstruction(Instruction::Binary(Var(s), Txt("cd"), OP_ADD, Var(s)));           // s = s + "cd"
    f->AddInstruction(Instruction::Binary(Var(s), Txt("-"), OP_ADD, Var(s)));            // s = s + "-"
    f->AddInstruction(Instruction::Unary(Var(n), Var(s), UOP_STRLEN));                   // n = 5
    f->AddInstruction(Instruction::Unary(Stk(ST_STRING), Var(n), UOP_CAST_I_S));         // push "5"
    // The pushed "5" is popped as the right operand, which makes gs "abcd-5"; the Update further
    // down adds the "!".
    f->AddInstruction(Instruction::Binary(Var(g_text), Stk(ST_STRING), OP_ADD, Var(s))); // gs = s + "5"
    f->AddInstruction(Instruction::Move(Txt("x"), Stk(ST_STRING)));
    f->AddInstruction(Instruction::Move(Txt("y"), Stk(ST_STRING)));
    // Both operands come from the stack. The right one pops first and gets "y", the left one gets
    // "x", so the result is "xy" and not "yx".
    f->AddInstruction(Instruction::Binary(Reg(), Stk(ST_STRING), OP_ADD, Stk(ST_STRING))); // "x" + "y"
    f->AddInstruction(Instruction::Update(Var(g_text), Txt("!"), OP_ADD));
    f->AddInstruction(Instruction::Return());
    Start();
    EXPECT_EQ(RunFn(unit, f).GetString(), "xy");
    EXPECT_EQ(unit.stack.ReadText(g_text->offset), "abcd-5!");
    ExpectOnlyGlobals();
}

TEST_P(Interp, NativeFunctionsAndMethodsGetReversedListsAndPopTheObject)
{
    MakeGlobals();
    std::vector<std::string> calls;
    LinkTable table;
    table.nil_handle = 0;
    // The callback sees the value pushed last at index 0. The script pushes 7 and then "car", so
    // a.at(0) is the text and a.at(1) the number.
    table.AddFunction("Join", [&](const ScriptArgs& a) {
        calls.push_back("Join " + a.at(0).GetString() + "," + std::to_string(a.at(1).AsInt()));
        return ScriptValue(a.at(0).GetString() + std::to_string(a.at(1).AsInt()));
    });
    // The object arrives apart from the list, which holds seconds at index 0 and level at index 1.
    table.AddMethod("CCar", "Boost", [&](std::uint32_t obj, const ScriptArgs& a) {
        calls.push_back("Boost " + std::to_string(obj) + " " + std::to_string(a.at(0).AsDouble()) + " " +
                        std::to_string(a.at(1).AsInt()));
        return ScriptValue(std::int32_t(obj + 1));
    });
    auto* join = AddNative(unit.global_funcs, &unit, SK_EXTERNAL_FUNCTION, "join", ST_STRING);
    Add<ScriptArgument>(join->arguments, join, "n", ST_INT); // stored in reverse: n, then s
    Add<ScriptArgument>(join->arguments, join, "s", ST_STRING);
    // This builtin is not in the link table, yet it is called like the linked functions. Its
    // arguments follow the same reversed order.
    auto* strleft = AddNative(unit.global_funcs, &unit, SK_BUILTIN, "STRLEFT", ST_STRING);
    Add<ScriptArgument>(strleft->arguments, strleft, "n", ST_INT);
    Add<ScriptArgument>(strleft->arguments, strleft, "s", ST_STRING);
    auto* car = Add<ScriptClass>(unit.classes, &unit, "CCar");
    auto* boost = car->methods.Add(std::make_unique<NativeMethod>(), car);
    boost->name = "boost";
    Add<ScriptArgument>(boost->arguments, boost, "level", ST_INT);
    Add<ScriptArgument>(boost->arguments, boost, "seconds", ST_DOUBLE);

    auto* f = Fn("f", ST_INT);
    f->AddInstruction(Instruction::Move(Int(7), Stk(ST_INT)));
    f->AddInstruction(Instruction::Move(Txt("car"), Stk(ST_STRING)));
    // Join returns "car" + "7", so gs is "car7" before STRLEFT cuts it to its first two
    // characters.
    f->AddInstruction(Instruction::Move(Call(join), Var(g_text)));
    f->AddInstruction(Instruction::Move(Int(2), Stk(ST_INT)));
    f->AddInstruction(Instruction::Move(Var(g_text), Stk(ST_STRING)));
    f->AddInstruction(Instruction::Move(Call(strleft), Var(g_text)));
    f->AddInstruction(Instruction::Move(Int(3), Stk(ST_INT)));      // level
    f->AddInstruction(Instruction::Move(Dbl(2.5), Stk(ST_DOUBLE))); // seconds
    f->AddInstruction(Instruction::Move(Obj(500), Stk(ST_OBJECT))); // the object after the arguments
    f->AddInstruction(Instruction::Move(Call(boost), Reg()));
    f->AddInstruction(Instruction::Return());
    unit.Layout();
    // Connects the symbols to the callbacks by name and must run before the first call. The names
    // differ in case, "join" and "Join", "boost" and "Boost", and still match.
    unit.LinkCpp(table);
    Start();
    EXPECT_EQ(RunFn(unit, f).AsInt(), 501);
    EXPECT_EQ(unit.stack.ReadText(g_text->offset), "ca");
    EXPECT_EQ(calls, (std::vector<std::string>{"Join car,7", "Boost 500 2.500000 3"}));
    ExpectOnlyGlobals();

    // The nil handle: 3008 naming the method and its class; nothing called, arguments stay.
    auto* g = Fn("g");
    g->AddInstruction(Instruction::Move(Int(3), Stk(ST_INT)));
    g->AddInstruction(Instruction::Move(Dbl(2.5), Stk(ST_DOUBLE)));
    g->AddInstruction(Instruction::Move(Obj(0), Stk(ST_OBJECT)));
    g->AddInstruction(Instruction::Move(Call(boost), Reg()));
    g->AddInstruction(Instruction::Return());
    try {
        RunFn(unit, g);
        FAIL();
    } catch (const CQSRuntimeError& e) {
        EXPECT_EQ(e.code, 3008);
        EXPECT_EQ(e.message, "Cannot invoke method for NIL object");
        EXPECT_EQ(e.function_name, "CCar.boost");
        EXPECT_EQ(e.class_name, "CCar");
    }
    EXPECT_EQ(calls.size(), 2u);
    // The Int and the Double argument stay, 4 + 8 = 12 bytes. The handle is gone, as it was popped
    // to be checked.
    EXPECT_EQ(unit.stack.Used(), globals_used + 12);
}

TEST_P(Interp, TwoDimensionalArrays)
{
    MakeGlobals();
    auto* grid = Add<ScriptArrayVariable>(unit.globals, &unit, "grid", ST_INT);
    // Three rows of four Ints, both dimensions counted from 0.
    grid->shape.dims = {{0, 2, false}, {0, 3, false}};
    auto* f = Fn("f", ST_INT);
    auto* names = Add<ScriptArrayVariable>(f->locals, f, "names", ST_STRING);
    // The bounds start at 1, so an index has to be reduced by the lower bound to find its element.
    names->shape.dims = {{1, 3, false}};
    auto* i = Add<ScriptVariable>(f->locals, f, "i", ST_INT);
    auto* j = Add<ScriptVariable>(f->locals, f, "j", ST_INT);
    // for i 0..2, j 0..3: grid[i][j] = i * 10 + j
    f->AddInstruction(Instruction::Move(Int(0), Var(i)));                           // 0
    f->AddInstruction(Instruction::Move(Int(0), Var(j)));                           // 1
    // The indexes go onto the stack first and the product on top of them. Instruction 5 pops the
    // product as its left operand and then the two indexes for the store.
    f->AddInstruction(Instruction::Move(Var(i), Stk(ST_INT)));                      // 2 index i
    f->AddInstruction(Instruction::Move(Var(j), Stk(ST_INT)));                      // 3 index j
    f->AddInstruction(Instruction::Binary(Stk(ST_INT), Int(10), OP_MUL, Var(i)));   // 4
    f->AddInstruction(Instruction::Binary(Var(grid), Var(j), OP_ADD, Stk(ST_INT))); // 5
    f->AddInstruction(Instruction::Update(Var(j), Int(1), OP_ADD));                 // 6
    f->AddInstruction(Instruction::CompareJump(2, true, Int(4), OP_LT, Var(j)));    // 7
    f->AddInstruction(Instruction::Update(Var(i), Int(1), OP_ADD));                 // 8
    // Goes back to instruction 1, not 2, so that j starts from 0 again in each row.
    f->AddInstruction(Instruction::CompareJump(1, true, Int(3), OP_LT, Var(i)));    // 9
    // names[2] = "b"; names[2] += "c"; names[3] = "a"
    f->AddInstruction(Instruction::Move(Int(2), Stk(ST_INT)));                        // 10
    f->AddInstruction(Instruction::Move(Txt("b"), Var(names)));                       // 11
    f->AddInstruction(Instruction::Move(Int(2), Stk(ST_INT)));                        // 12
    // Reads and writes the same element with a single pushed index, so the update must not pop an
    // index twice.
    f->AddInstruction(Instruction::Update(Var(names), Txt("c"), OP_ADD));             // 13
    f->AddInstruction(Instruction::Move(Int(3), Stk(ST_INT)));                        // 14
    f->AddInstruction(Instruction::Move(Txt("a"), Var(names)));                       // 15
    f->AddInstruction(Instruction::Move(Int(2), Stk(ST_INT)));                        // 16
    f->AddInstruction(Instruction::Binary(Var(g_text), Txt(""), OP_ADD, Var(names))); // 17 gs = names[2]
    f->AddInstruction(Instruction::Move(Int(1), Stk(ST_INT)));                        // 18
    f->AddInstruction(Instruction::Move(Var(names), Stk(ST_STRING)));                 // 19 never stored: ""
    // Adds the empty text of names[1], so gs stays "bc". An element that was never stored must
    // still be readable.
    f->AddInstruction(Instruction::Update(Var(g_text), Stk(ST_STRING), OP_ADD));      // 20
    // R0 = grid[1][2] + grid[2][3]
    f->AddInstruction(Instruction::Move(Int(1), Stk(ST_INT)));
    f->AddInstruction(Instruction::Move(Int(2), Stk(ST_INT)));
    f->AddInstruction(Instruction::Move(Var(grid), Reg()));
    f->AddInstruction(Instruction::Move(Int(2), Stk(ST_INT)));
    f->AddInstruction(Instruction::Move(Int(3), Stk(ST_INT)));
    // Takes its two indexes from the stack while register 0 holds grid[1][2]: 12 + 23 = 35.
    f->AddInstruction(Instruction::Update(Reg(), Var(grid), OP_ADD));
    f->AddInstruction(Instruction::Return());
    unit.Layout();
    Start();
    // Taken once the globals are in place, so a text element of the local array that outlived the
    // call would be counted as a difference.
    const std::size_t block_texts = unit.stack.LiveTexts();
    EXPECT_EQ(RunFn(unit, f).AsInt(), 12 + 23);
    EXPECT_EQ(unit.stack.ReadText(g_text->offset), "bc");
    // Element (1, 2) is element number 6: byte 24 of the block.
    auto& block = unit.stack.Block(unit.stack.ReadInt(grid->offset));
    // Ends the test on a wrong size, before the copy below could read past the block. 3 * 4
    // elements of 4 bytes make 48.
    ASSERT_EQ(block.size(), 48u);
    std::int32_t e6;
    std::memcpy(&e6, block.data() + 24, 4);
    EXPECT_EQ(e6, 12);
    EXPECT_EQ(unit.stack.Used(), globals_used);
    EXPECT_EQ(unit.stack.LiveTexts(), block_texts);
    EXPECT_EQ(unit.stack.LiveBlocks(), 1u); // the global array only
}

TEST_P(Interp, ArrayErrors)
{
    auto* a = Add<ScriptArrayVariable>(unit.globals, &unit, "a", ST_INT);
    a->shape.dims = {{1, 5, false}};
    auto* open = Add<ScriptArrayVariable>(unit.globals, &unit, "open", ST_INT);
    open->shape.dims = {{0, 0, true}};
    Start();
    // The two indexes just outside the bounds 1 and 5. Index 0 would pass if the lower bound were
    // taken as 0.
    for (std::int32_t index : {0, 6}) {
        auto* f = Fn("f" + std::to_string(index));
        f->AddInstruction(Instruction::Move(Int(index), Stk(ST_INT)));
        f->AddInstruction(Instruction::Move(Var(a), Reg()));
        f->AddInstruction(Instruction::Return());
        try {
            RunFn(unit, f);
            FAIL();
        } catch (const CQSRuntimeError& e) {
            EXPECT_EQ(e.code, 3007);
            EXPECT_EQ(e.message, "array: index=" + std::to_string(index) + " out of bounds[1,5]");
            // The message carries index and bounds, but the error names no function.
            EXPECT_EQ(e.function_name, "");
        }
    }
    // An open dimension has no elements: every access lies outside the block.
    auto* g = Fn("g");
    g->AddInstruction(Instruction::Move(Int(0), Stk(ST_INT)));
    g->AddInstruction(Instruction::Move(Int(9), Var(open)));
    g->AddInstruction(Instruction::Return());
    EXPECT_EQ(error_code([&] { RunFn(unit, g); }), 3007);

    // A block above 16 MiB (the element count computed in 64 bits) raises 3001.
    RuntimeUnit big;
    auto* huge = Add<ScriptArrayVariable>(big.globals, &big, "huge", ST_DOUBLE);
    huge->shape.dims = {{0, 65535, false}, {0, 65535, false}}; // 2^32 elements: 0 in 32 bits
    big.Layout();
    try {
        // The allocation happens when the globals are put on the stack, not in Layout, so this is
        // the call that raises.
        big.PutGlobalsOnStack();
        FAIL();
    } catch (const CQSRuntimeError& e) {
        EXPECT_EQ(e.code, 3001);
        EXPECT_EQ(e.message, "out of memory on allocation of array");
        EXPECT_EQ(e.function_name, "huge");
    }
    // The failed array leaves no slot behind.
    EXPECT_EQ(big.stack.Used(), 0);
}

TEST_P(Interp, CodeNoCompilerEmitsIsAnInvalidOperation)
{
    MakeGlobals();
    auto* obj = Add<ConstObject>(unit.const_objs, &unit, "player", ST_OBJECT);
    auto* k = Add<ScriptConst>(unit.consts, &unit, "k", ST_INT);
    // Owns its instruction until the loop moves it into a function, so each case can be run once.
    struct Case {
        const char* what;
        std::unique_ptr<Instruction> ins;
    };
    // Each case must end in error 3014 instead of a wrong store or a crash. The store into a call
    // has a null function, so the operand must refuse before using it. The jump with operator 99
    // targets itself and would not end if the operator counted as a nonzero condition.
    Case cases[] = {
        {"store into a value", Instruction::Move(Int(1), Int(2))},
        {"fetch from a sink", Instruction::Move(Sink(), Var(g_int))},
        {"register 1", Instruction::Move(Int(1), Reg(1))},
        {"fetch register 3", Instruction::Binary(Reg(), Reg(3), OP_ADD, Int(1))},
        {"store into a named object", Instruction::Move(Obj(4), Var(obj))},
        {"store into a constant", Instruction::Move(Int(4), Var(k))},
        {"update a sink", Instruction::Update(Sink(), Int(1), OP_ADD)},
        {"store into a call", Instruction::Move(Int(1), Call(nullptr))},
        {"operator code 13", Instruction::Binary(Reg(), Int(1), 13, Int(2))},
        {"operator code 99 in a jump", Instruction::CompareJump(0, true, Int(1), 99, Int(2))},
        {"unary code 40", Instruction::Unary(Reg(), Int(1), 40)},
        {"text operator on an Int", Instruction::Unary(Reg(), Var(g_int), UOP_STRLEN)},
        {"a text left with a double right", Instruction::Binary(Reg(), Dbl(1), OP_ADD, Var(g_text))},
    };
    Start();
    int n = 0;
    for (auto& c : cases) {
        auto* f = Fn("f" + std::to_string(n++));
        f->AddInstruction(std::move(c.ins));
        f->AddInstruction(Instruction::Return());
        EXPECT_EQ(error_code([&] { RunFn(unit, f); }), 3014) << c.what;
        // Drops whatever the failed run left behind, so that each case starts from the same
        // height.
        unit.stack.SetUsed(globals_used);
    }
    // Division by zero in code.
    auto* d = Fn("div");
    // The right operand is the 0. It has an error code of its own, 3013, apart from the invalid
    // operations above.
    d->AddInstruction(Instruction::Binary(Reg(), Int(0), OP_DIV, Var(g_int)));
    d->AddInstruction(Instruction::Return());
    EXPECT_EQ(error_code([&] { RunFn(unit, d); }), 3013);
}

TEST_P(Interp, JumpsOutsideTheListAndEmptyCodeGiveTheOutOfRangeError)
{
    Start();
    // The list has instructions 0 and 1, so all four targets lie outside. The negative ones show
    // that a target below zero is not by itself taken for kReturnTarget.
    for (std::int32_t target : {-1, -3, 5, 100}) {
        auto* f = Fn("f");
        f->AddInstruction(Instruction::Jump(target));
        f->AddInstruction(Instruction::Return());
        // This is the standard library's exception, not a CQSRuntimeError, so a handler for script
        // errors alone does not catch it.
        EXPECT_THROW(RunFn(unit, f), std::out_of_range) << target;
        unit.stack.SetUsed(globals_used);
    }
    auto* empty = Fn("empty");
    EXPECT_THROW(RunFn(unit, empty), std::out_of_range);
    // Without a Return the code runs on to index 1, which does not exist. An empty list fails in
    // the same way at index 0.
    auto* noret = Fn("noret");
    noret->AddInstruction(Instruction::Move(Int(1), Reg()));
    EXPECT_THROW(RunFn(unit, noret), std::out_of_range);
    auto* ret = Fn("ret");
    ret->AddInstruction(Instruction::Return());
    unit.stack.SetUsed(globals_used);
    // Nothing was stored in register 0, so the result is void.
    EXPECT_EQ(RunFn(unit, ret).kind(), ST_VOID);
}

TEST_P(Interp, EndlessRecursionOverflowsLikeTheStack)
{
    Start();
    auto* f = Fn("f");
    // f has no arguments and no locals, so it is the nesting of calls that has to reach the limit
    // and raise 3002.
    f->AddInstruction(Instruction::Move(Call(f), Sink()));
    f->AddInstruction(Instruction::Return());
    EXPECT_EQ(error_code([&] { RunFn(unit, f); }), 3002);
    unit.stack.SetUsed(globals_used);
    // The depth is counted down again: a plain call still runs.
    auto* g = Fn("g", ST_INT);
    g->AddInstruction(Instruction::Move(Int(3), Reg()));
    g->AddInstruction(Instruction::Return());
    EXPECT_EQ(RunFn(unit, g).AsInt(), 3);
}

// Runs each TEST_P twice. The generated names must be unique and made of letters, digits or
// underscores, as gtest requires for test names.
INSTANTIATE_TEST_SUITE_P(Handlers, Interp, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "Specialised" : "Plain"; });

} // namespace
