#include "loops.hpp"

#include "script/code.hpp"
#include "script/operators.hpp"
#include "script/symbols.hpp"

namespace bench {
namespace {

using namespace qs;

OperandPtr var(DataSymbol* s)
{
    return std::make_unique<VariableOperand>(s);
}
OperandPtr i32(std::int32_t v)
{
    return std::make_unique<ValueOperand>(ScriptValue(v));
}
OperandPtr dbl(double v)
{
    return std::make_unique<ValueOperand>(ScriptValue(v));
}
OperandPtr txt(const char* v)
{
    return std::make_unique<ValueOperand>(ScriptValue(v));
}
OperandPtr stk(std::int32_t t)
{
    return std::make_unique<StackOperand>(t);
}
OperandPtr reg()
{
    return std::make_unique<RegisterOperand>(0);
}

template <class T>
T* add(SymbolTable& t, ScriptSymbol* owner, const char* name, std::int32_t type)
{
    auto s = std::make_unique<T>();
    s->name = name;
    s->type = type;
    return t.Add(std::move(s), owner);
}

} // namespace

std::unique_ptr<RuntimeUnit> calls_unit()
{
    auto u = std::make_unique<RuntimeUnit>();
    auto* f = add<ScriptFunction>(u->global_funcs, u.get(), "add", ST_INT);
    auto* a = add<ScriptArgument>(f->arguments, f, "a", ST_INT);
    auto* b = add<ScriptArgument>(f->arguments, f, "b", ST_INT);
    f->AddInstruction(Instruction::Binary(stk(ST_INT), var(b), OP_ADD, var(a)));
    f->AddInstruction(Instruction::Binary(reg(), i32(1000003), OP_MOD, stk(ST_INT)));
    f->AddInstruction(Instruction::Return());

    auto* m = add<ScriptFunction>(u->global_funcs, u.get(), "main", ST_INT);
    auto* s = add<ScriptVariable>(m->locals, m, "s", ST_INT);
    auto* i = add<ScriptVariable>(m->locals, m, "i", ST_INT);
    m->AddInstruction(Instruction::Move(i32(0), var(s)));                                 // 0
    m->AddInstruction(Instruction::Move(i32(0), var(i)));                                 // 1
    m->AddInstruction(Instruction::Jump(7));                                              // 2
    m->AddInstruction(Instruction::Move(var(s), stk(ST_INT)));                            // 3
    m->AddInstruction(Instruction::Move(var(i), stk(ST_INT)));                            // 4
    m->AddInstruction(Instruction::Move(std::make_unique<CallOperand>(f, true), var(s))); // 5
    m->AddInstruction(Instruction::Update(var(i), i32(1), OP_ADD));                       // 6
    m->AddInstruction(Instruction::CompareJump(3, true, i32(10000000), OP_LT, var(i)));   // 7
    m->AddInstruction(Instruction::Move(var(s), reg()));
    m->AddInstruction(Instruction::Return());
    u->Layout();
    u->PutGlobalsOnStack();
    return u;
}

std::unique_ptr<RuntimeUnit> arithmetic_unit()
{
    auto u = std::make_unique<RuntimeUnit>();
    auto* d = add<ScriptVariable>(u->globals, u.get(), "d", ST_DOUBLE);
    auto* m = add<ScriptFunction>(u->global_funcs, u.get(), "main", ST_INT);
    auto* x = add<ScriptVariable>(m->locals, m, "x", ST_INT);
    auto* i = add<ScriptVariable>(m->locals, m, "i", ST_INT);
    m->AddInstruction(Instruction::Move(i32(0), var(x)));                                     // 0
    m->AddInstruction(Instruction::Move(dbl(0.0), var(d)));                                   // 1
    m->AddInstruction(Instruction::Move(i32(0), var(i)));                                     // 2
    m->AddInstruction(Instruction::Jump(12));                                                 // 3
    m->AddInstruction(Instruction::Binary(stk(ST_INT), i32(3), OP_MUL, var(x)));              // 4 x * 3
    m->AddInstruction(Instruction::Binary(stk(ST_INT), var(i), OP_ADD, stk(ST_INT)));         // 5 ... + i
    m->AddInstruction(Instruction::Binary(var(x), i32(65521), OP_MOD, stk(ST_INT)));          // 6 x = ... MOD 65521
    m->AddInstruction(Instruction::Binary(stk(ST_DOUBLE), dbl(0.999), OP_MUL, var(d)));       // 7 d * 0.999
    m->AddInstruction(Instruction::Unary(stk(ST_DOUBLE), var(i), UOP_CAST_I_D));              // 8 (double) i
    m->AddInstruction(Instruction::Binary(stk(ST_DOUBLE), dbl(0.5), OP_MUL, stk(ST_DOUBLE))); // 9 ... * 0.5
    m->AddInstruction(Instruction::Binary(var(d), stk(ST_DOUBLE), OP_ADD, stk(ST_DOUBLE)));   // 10 d = ... + ...
    m->AddInstruction(Instruction::Update(var(i), i32(1), OP_ADD));                           // 11
    m->AddInstruction(Instruction::CompareJump(4, true, i32(10000000), OP_LT, var(i)));       // 12
    m->AddInstruction(Instruction::Move(var(x), reg()));
    m->AddInstruction(Instruction::Return());
    u->Layout();
    u->PutGlobalsOnStack();
    return u;
}

std::unique_ptr<RuntimeUnit> text_unit()
{
    auto u = std::make_unique<RuntimeUnit>();
    auto* m = add<ScriptFunction>(u->global_funcs, u.get(), "main", ST_INT);
    auto* s = add<ScriptVariable>(m->locals, m, "s", ST_STRING);
    auto* n = add<ScriptVariable>(m->locals, m, "n", ST_INT);
    auto* i = add<ScriptVariable>(m->locals, m, "i", ST_INT);
    auto* total = add<ScriptVariable>(m->locals, m, "total", ST_INT);
    m->AddInstruction(Instruction::Move(i32(0), var(i)));                              // 0
    m->AddInstruction(Instruction::Jump(10));                                          // 1
    m->AddInstruction(Instruction::Binary(var(s), txt("ab"), OP_ADD, var(s)));         // 2 s = s + "ab"
    m->AddInstruction(Instruction::Update(var(n), i32(1), OP_ADD));                    // 3
    m->AddInstruction(Instruction::CompareJump(7, true, i32(100), OP_LT, var(n)));     // 4
    m->AddInstruction(Instruction::Move(txt(""), var(s)));                             // 5
    m->AddInstruction(Instruction::Move(i32(0), var(n)));                              // 6
    m->AddInstruction(Instruction::Unary(stk(ST_INT), var(s), UOP_STRLEN));            // 7
    m->AddInstruction(Instruction::Update(var(total), stk(ST_INT), OP_ADD));           // 8
    m->AddInstruction(Instruction::Update(var(i), i32(1), OP_ADD));                    // 9
    m->AddInstruction(Instruction::CompareJump(2, true, i32(1000000), OP_LT, var(i))); // 10
    m->AddInstruction(Instruction::Move(var(total), reg()));
    m->AddInstruction(Instruction::Return());
    u->Layout();
    u->PutGlobalsOnStack();
    return u;
}

} // namespace bench
