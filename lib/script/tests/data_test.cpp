/*
 * Tests how script data is stored and reached: globals, arguments and locals on the stack, native
 * members through object handles, and arrays in separate blocks. Each test builds its symbols in
 * memory and checks that the stack ends at the expected size, which shows leftover or missing
 * pops.
 */
#include <gtest/gtest.h>

#include "build_helpers.hpp"
#include "script/errors.hpp"

namespace {

using namespace qst;

TEST(DataSymbols, GlobalsFromTheBottomArgumentsAndLocalsFromTheFrame)
{
    RuntimeUnit unit;
    Add<ScriptVariable>(unit.globals, &unit, "g0", ST_DOUBLE);
    auto* g8 = Add<ScriptVariable>(unit.globals, &unit, "g8", ST_INT);
    auto* f = Add<ScriptFunction>(unit.global_funcs, &unit, "f", ST_DOUBLE);
    auto* d = Add<ScriptArgument>(f->arguments, f, "d", ST_DOUBLE);
    auto* v = Add<ScriptVariable>(f->locals, f, "v", ST_INT);
    // With g8 = 7 and d = 1.5, v becomes 7 and then 5, g8 takes the 5, and d becomes 3.0, which is
    // returned.
    f->AddInstruction(Instruction::Move(Var(g8), Var(v)));          // v = g8
    f->AddInstruction(Instruction::Update(Var(v), Int(2), OP_SUB)); // 7 - 2
    f->AddInstruction(Instruction::Move(Var(v), Var(g8)));
    f->AddInstruction(Instruction::Update(Var(d), Dbl(2.0), OP_MUL)); // 1.5 * 2
    f->AddInstruction(Instruction::Move(Var(d), Reg()));
    f->AddInstruction(Instruction::Return());
    // Must come before the push and the call, since it assigns the offsets they use.
    unit.Layout();
    unit.PutGlobalsOnStack();
    EXPECT_EQ(g8->offset, 8);
    unit.stack.WriteInt(8, 7);
    unit.stack.PushValue(ScriptValue(1.5));
    EXPECT_EQ(f->Call(unit.stack).AsDouble(), 3.0);
    EXPECT_EQ(unit.stack.ReadInt(8), 5u);
    // Only the globals remain, 8 bytes for g0 and 4 for g8; the argument and the local are gone.
    EXPECT_EQ(unit.stack.Used(), 12);
}

TEST(DataSymbols, NativeMembersPopOneHandlePerAccess)
{
    RuntimeUnit unit;
    auto* cls = Add<ScriptClass>(unit.classes, &unit, "CPlayer");
    auto* money = Add<NativeMember>(cls->members, cls, "money", ST_INT);
    std::vector<std::string> calls;
    std::int32_t stored = 100;
    LinkTable t;
    // The names differ in case from the script's own, so this also checks that linking ignores
    // case.
    t.AddMember(
        "cplayer", "MONEY",
        [&](std::uint32_t o) {
            calls.push_back("get " + std::to_string(o));
            return ScriptValue(stored);
        },
        [&](std::uint32_t o, const ScriptValue& v) {
            calls.push_back("set " + std::to_string(o));
            stored = v.AsInt();
        });
    qs::ClearLinkErrors();
    unit.LinkCpp(t);
    auto* f = Add<ScriptFunction>(unit.global_funcs, &unit, "f", ST_INT);
    // Each access to the member needs a handle pushed first. The update reads and writes through
    // the same one, so 7 appears in both a get and a set.
    f->AddInstruction(Instruction::Move(Obj(7), Stk(ST_OBJECT)));
    f->AddInstruction(Instruction::Update(Var(money), Int(5), OP_ADD));
    f->AddInstruction(Instruction::Move(Obj(8), Stk(ST_OBJECT)));
    f->AddInstruction(Instruction::Move(Var(money), Reg()));
    f->AddInstruction(Instruction::Move(Obj(9), Stk(ST_OBJECT)));
    f->AddInstruction(Instruction::Move(Int(1), Var(money)));
    f->AddInstruction(Instruction::Return());
    // The register keeps 105, read before the last move stores 1.
    EXPECT_EQ(f->Call(unit.stack).AsInt(), 105);
    EXPECT_EQ(stored, 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"get 7", "set 7", "get 8", "set 9"}));
    EXPECT_EQ(unit.stack.Used(), 0);
}

TEST(DataSymbols, ArrayShapeNumbering)
{
    ArrayShape s;
    s.dims = {{0, 2, false}, {0, 3, false}};
    EXPECT_EQ(s.ElementCount(), 12);
    // The last dimension runs fastest: the sizes are 3 and 4, so {1, 2} is 1 * 4 + 2 = 6.
    EXPECT_EQ(s.LinearIndex({1, 2}), 6);
    EXPECT_EQ(s.Text(), "[0 TO 2][0 TO 3]");
    // The open second dimension makes the count 0, and its index isn't checked against a bound.
    s.dims = {{-5, 5, false}, {0, 0, true}};
    EXPECT_EQ(s.ElementCount(), 0);
    EXPECT_NO_THROW(s.Check({-5, 123456}));
    EXPECT_THROW(s.Check({6, 0}), CQSRuntimeError);
    // Each dimension has 2^32 elements, so the true product, 2^64, doesn't fit in 64 bits either.
    s.dims = {{-2147483647 - 1, 2147483647, false}, {-2147483647 - 1, 2147483647, false}};
    EXPECT_GT(s.ElementCount(), std::int64_t(1) << 32); // no 32-bit wrap to a small block
}

TEST(DataSymbols, StringArrayTextsAreFreedWithTheirBlock)
{
    RuntimeUnit unit;
    auto* names = Add<ScriptArrayVariable>(unit.globals, &unit, "names", ST_STRING);
    names->shape.dims = {{0, 2, false}};
    unit.Layout();
    unit.PutGlobalsOnStack();
    ExecutionContext ctx(unit.stack, 0);
    // Index 2 is stored twice, and the second text replaces the first, so two texts are live and
    // not three.
    for (std::int32_t i : {0, 2, 2}) {
        unit.stack.Push4(static_cast<std::uint32_t>(i));
        names->Store(ctx, ScriptValue(i == 0 ? "a" : "b"));
    }
    EXPECT_EQ(unit.stack.LiveTexts(), 2u);
    // Popping the array must release its block and texts along with the stack slot.
    names->Pop(unit.stack);
    EXPECT_EQ(unit.stack.LiveTexts(), 0u);
    EXPECT_EQ(unit.stack.LiveBlocks(), 0u);
    EXPECT_EQ(unit.stack.Used(), 0);
}

} // namespace
