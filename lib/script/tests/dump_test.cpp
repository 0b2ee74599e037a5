/*
 * Checks the text that symbols and instructions write about themselves. Each test builds a
 * RuntimeUnit through the Add helpers, fills in the fields a symbol needs beyond name and type
 * (shape, type_class, bound), calls Dump with a string and compares the whole text. No script code
 * runs and nothing is laid out, so offsets play no part in the expected texts. A string that is
 * used again is cleared first, so that each comparison sees the text of one symbol.
 */
#include <gtest/gtest.h>

#include "build_helpers.hpp"

namespace {

using namespace qst;

TEST(Dump, FunctionWithEveryInstructionAndOperandKind)
{
    RuntimeUnit unit;
    auto* car = Add<ScriptClass>(unit.classes, &unit, "CCar");
    auto* gd = Add<ScriptVariable>(unit.globals, &unit, "gd", ST_DOUBLE);
    auto* obj = Add<ConstObject>(unit.const_objs, &unit, "player", ST_OBJECT);
    obj->type_class = car;
    auto* f = Add<ScriptFunction>(unit.global_funcs, &unit, "Main", ST_INT);
    Add<ScriptArgument>(f->arguments, f, "a", ST_INT);
    auto* b = Add<ScriptArgument>(f->arguments, f, "b", ST_STRING);
    auto* arr = Add<ScriptArrayVariable>(f->locals, f, "grid", ST_INT);
    // A dimension is lower bound, upper bound and an open flag: {1, 3, false} is written [1 TO 3],
    // while a set flag gives empty brackets.
    arr->shape.dims = {{0, 2, false}, {1, 3, false}};
    auto* x = Add<ScriptVariable>(f->locals, f, "x", ST_DOUBLE);
    auto* ev = Add<ScriptEvent>(car->methods, car, "OnHit", ST_INT);
    // In the jumps below the flag picks the mnemonic, true for JPNZ and false for JPZ. With
    // kReturnTarget they become RET NZ and RET Z, and no target number is printed.
    f->AddInstruction(Instruction::Jump(3));
    f->AddInstruction(Instruction::ValueJump(5, true, Var(x)));
    f->AddInstruction(Instruction::ValueJump(kReturnTarget, false, Reg()));
    // The right operand comes before the operator and the left one after it, so Int(5), OP_LT,
    // Var(gd) means gd < 5 and is written in that order. Binary follows the same rule.
    f->AddInstruction(Instruction::CompareJump(1, false, Int(5), OP_LT, Var(gd)));
    f->AddInstruction(Instruction::CompareJump(kReturnTarget, true, Dbl(0.25), OP_GE, Var(x)));
    // A Move to the stack is written as PUSH without its destination. The text holds a tab,
    // quotes, a backslash, a carriage return and a line feed, which must come out escaped to keep
    // one instruction on one line.
    f->AddInstruction(Instruction::Move(Txt("tab\there \"q\" \\ cr\r lf\n"), Stk(ST_STRING)));
    // With the dispatch flag false the event's name gets a leading "::". The array operand shows
    // one empty bracket pair per dimension, because its indexes come from the stack at run time.
    f->AddInstruction(Instruction::Move(Call(ev, false), Var(arr)));
    f->AddInstruction(Instruction::Move(Call(f, true), Sink()));
    f->AddInstruction(Instruction::Binary(Var(x), Stk(ST_DOUBLE), OP_MOD, Var(gd)));
    f->AddInstruction(Instruction::Unary(Reg(), Var(b), UOP_STRLEN));
    f->AddInstruction(Instruction::Update(Reg(), Obj(0x1234AB), OP_ADD));
    f->AddInstruction(Instruction::Move(Var(obj), Stk(ST_OBJECT)));
    f->AddInstruction(Instruction::Move(std::make_unique<ValueOperand>(ScriptValue()), Reg()));
    f->AddInstruction(Instruction::Return());
    std::string out;
    f->Dump(out);
    // Mnemonic and target are padded to 20 columns even when no operand follows, hence the blanks
    // after JP 3 and RET. A local ends its own line, so the ", " separator opens the next one.
    EXPECT_EQ(out, "Main(Int a, String b)\n"
                   "Var Int grid[0 TO 2][1 TO 3]\n"
                   ", Var Double x\n"
                   "0000  JP 3                \n"
                   "0001  JPNZ 5              x\n"
                   "0002  RET Z               [R0]\n"
                   "0003  JPZ 1               gd< 5\n"
                   "0004  RET NZ              x>= 0.250000\n"
                   "0005  PUSH                \"tab\\there \\\"q\\\" \\\\ cr\\r lf\\n\"\n"
                   "0006  MOV                 grid[][], CALL ::CCar.OnHit\n"
                   "0007  MOV                 (SINK), CALL Main\n"
                   "0008  BINOP               x=gdMOD (STACK, Double)\n"
                   "0009  UNOP                [R0]=STRLEN b\n"
                   "0010  UPDATE              [R0]+= OBJ 001234AB\n"
                   "0011  PUSH                player\n"
                   "0012  MOV                 [R0], <void>\n"
                   "0013  RET                 \n");
}

TEST(Dump, EveryDataSymbolKindAndTheOtherSymbols)
{
    RuntimeUnit unit;
    auto* cls = Add<ScriptClass>(unit.classes, &unit, "CPlayer");
    auto* player = Add<ConstObject>(unit.const_objs, &unit, "player", ST_OBJECT);
    player->type_class = cls;
    auto* gv = Add<ScriptVariable>(unit.globals, &unit, "speed", ST_DOUBLE);
    auto* ga = Add<ScriptArrayVariable>(unit.globals, &unit, "names", ST_STRING);
    ga->shape.dims = {{0, 9, false}, {0, 0, true}};
    auto* ext = Add<ExternalVariable>(unit.ext_vars, &unit, "gravity", ST_DOUBLE);
    auto* exta = Add<ExternalArrayVariable>(unit.ext_vars, &unit, "table", ST_INT);
    exta->shape.dims = {{1, 3, false}};
    auto* mem = Add<NativeMember>(cls->members, cls, "money", ST_INT);
    auto* mema = Add<NativeMemberArray>(cls->members, cls, "laps", ST_DOUBLE);
    mema->shape.dims = {{0, 0, true}};
    // The constant list merely serves as an owner here. An argument is dumped without a kind word
    // or a newline, since function headers join arguments inside their parentheses.
    auto* arg = Add<ScriptArgument>(unit.consts, &unit, "who", ST_OBJECT);
    arg->type_class = cls;
    struct Case {
        ScriptSymbol* sym;
        const char* text;
    };
    // Owns the constants while the cases hold raw pointers to them. The unique_ptr elements keep
    // those pointers valid when the vector grows.
    std::vector<std::unique_ptr<ScriptConst>> consts;
    auto make_const = [&](const char* name, std::int32_t type, ScriptValue v) {
        consts.push_back(std::make_unique<ScriptConst>());
        consts.back()->name = name;
        consts.back()->type = type;
        consts.back()->value = std::move(v);
        return consts.back().get();
    };
    // A Double constant is written with six significant digits, so 3.14159265 gives 3.14159,
    // whereas a Double operand of an instruction shows six decimals (0.250000). An object constant
    // without a class has Class as its type.
    const Case cases[] = {
        {gv, "Var Double speed\n"},
        {ga, "Var String names[0 TO 9][]\n"},
        {arg, "CPlayer who"},
        {player, "Const ObjCPlayer player\n"},
        {make_const("k", ST_INT, ScriptValue(std::int32_t(-3))), "Const Int k=-3\n"},
        {make_const("pi", ST_DOUBLE, ScriptValue(3.14159265)), "Const Double pi=3.14159\n"},
        {make_const("t", ST_STRING, ScriptValue("hi")), "Const String t=\"hi\"\n"},
        {make_const("o", ST_OBJECT, ScriptValue(ObjectHandle{0})), "Const Class o=(Obj 00000000)\n"},
        {make_const("v", ST_VOID, ScriptValue()), "Const Void v=<void>\n"},
        {ext, "External Double gravity\n"},
        {exta, "External Int table[1 TO 3]\n"},
        {mem, "Member Int money\n"},
        {mema, "Member Double laps[]\n"},
    };
    for (const auto& c : cases) {
        std::string out;
        c.sym->Dump(out);
        EXPECT_EQ(out, c.text);
    }
    std::string out;
    Add<ScriptClass>(unit.classes, &unit, "Car")->Dump(out);
    EXPECT_EQ(out, "Class Car\n");
    out.clear();
    // Added after the loop, so that the class dump has a method to list: heading first, then
    // members, then methods. The arguments appear in the order in which they are stored.
    auto* m = cls->methods.Add(std::make_unique<NativeMethod>(), cls);
    m->name = "Fly";
    Add<ScriptArgument>(m->arguments, m, "h", ST_DOUBLE);
    Add<ScriptArgument>(m->arguments, m, "s", ST_INT);
    cls->Dump(out);
    EXPECT_EQ(out, "Class CPlayer\nMember Int money\n, Member Double laps[]\nMethod CPlayer.Fly(Double h, Int s)\n");
    out.clear();
    auto* rand = AddNative(unit.global_funcs, &unit, SK_BUILTIN, "rand", ST_DOUBLE);
    rand->Dump(out);
    EXPECT_EQ(out, "rand()\n");
    out.clear();
    ScriptVariable base;
    // The qualified call bypasses the override in ScriptVariable and runs the base version, on a
    // symbol that was given no name, type or owner.
    base.ScriptSymbol::Dump(out);
    EXPECT_EQ(out, "55 @none\n");
}

TEST(Dump, HandlerNamesReadAsTheirObjectsName)
{
    RuntimeUnit unit;
    auto* cls = Add<ScriptClass>(unit.classes, &unit, "CScriptedObject");
    auto* obj = Add<ConstObject>(unit.const_objs, &unit, "Barrel", ST_OBJECT);
    auto* ev = Add<ScriptEvent>(cls->methods, cls, "OnInit", ST_INT);
    auto* h = Add<ScriptEventHandler>(ev->handlers, ev, "OnInit", ST_INT);
    // The bound object supplies the "Barrel." prefix in the dump; the event itself is still
    // qualified by its class.
    h->bound = obj;
    h->AddInstruction(Instruction::Return());
    EXPECT_EQ(ev->QualifiedName(), "CScriptedObject.OnInit");
    std::string out;
    h->Dump(out);
    EXPECT_EQ(out, "Barrel.OnInit()\n0000  RET                 \n");
}

} // namespace
