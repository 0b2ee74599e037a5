#pragma once
// Instructions and operands of compiled code, and the execution context of one call.
//
// The objects below are the code as read, written, copied and dumped. Before a function
// first runs, its code list is decoded once into a compact form (DecodedCode) whose
// handlers are specialised by the operand kinds and types known then; everything else
// runs through the objects' own execute, fetch and store.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "script/stack.hpp"
#include "script/value.hpp"

namespace qs {

class DataSymbol;
class FunctionSymbol;
class ScriptFunction;
struct DecodedCode;
class ObjReader;
class ObjWriter;

enum InstructionKind : std::int32_t {
    IK_JUMP = 0,
    IK_VALUE_JUMP = 1,
    IK_COMPARE_JUMP = 2,
    IK_MOVE = 3,
    IK_BINARY = 4,
    IK_UNARY = 5,
    IK_UPDATE = 6,
};

enum OperandKind : std::int32_t {
    OK_VALUE = 0,
    OK_STACK = 1,
    OK_VARIABLE = 2,
    OK_SINK = 3,
    OK_CALL = 4,
    OK_REGISTER = 5,
};

constexpr std::int32_t kReturnTarget = -2;

class ExecutionContext {
public:
    ExecutionContext(ScriptStack& s, std::int32_t base) : stack(s), frame_base(base) {}
    // Runs a function's code list until a return.
    void Run(const ScriptFunction& fn);
    void Run(const DecodedCode& code);

    ScriptStack& stack;
    std::int32_t frame_base;
    std::int32_t pc = 0;
    ScriptValue result;
};

class Operand {
public:
    explicit Operand(std::int32_t k) : kind(k) {}
    virtual ~Operand() = default;
    virtual std::string Text() const = 0;
    // What no compiler emits raises 3014 "invalid operation".
    virtual ScriptValue Fetch(ExecutionContext& ctx) const;
    virtual void Store(ExecutionContext& ctx, const ScriptValue& v) const;
    virtual void Update(ExecutionContext& ctx, const ScriptValue& v, std::int32_t op) const;
    virtual std::unique_ptr<Operand> Copy() const = 0;
    virtual void Write(ObjWriter& w) const;
    static std::unique_ptr<Operand> Read(ObjReader& r);

    const std::int32_t kind;
};

class ValueOperand final : public Operand {
public:
    explicit ValueOperand(ScriptValue v) : Operand(OK_VALUE), value(std::move(v)) {}
    std::string Text() const override;
    ScriptValue Fetch(ExecutionContext& ctx) const override;
    std::unique_ptr<Operand> Copy() const override { return std::make_unique<ValueOperand>(value); }
    void Write(ObjWriter& w) const override;
    ScriptValue value;
};

class StackOperand final : public Operand {
public:
    explicit StackOperand(std::int32_t t) : Operand(OK_STACK), type(t) {}
    std::string Text() const override;
    ScriptValue Fetch(ExecutionContext& ctx) const override;
    void Store(ExecutionContext& ctx, const ScriptValue& v) const override;
    void Update(ExecutionContext& ctx, const ScriptValue& v, std::int32_t op) const override;
    std::unique_ptr<Operand> Copy() const override { return std::make_unique<StackOperand>(type); }
    void Write(ObjWriter& w) const override;
    std::int32_t type;
};

class VariableOperand final : public Operand {
public:
    explicit VariableOperand(DataSymbol* s) : Operand(OK_VARIABLE), symbol(s) {}
    std::string Text() const override;
    ScriptValue Fetch(ExecutionContext& ctx) const override;
    void Store(ExecutionContext& ctx, const ScriptValue& v) const override;
    void Update(ExecutionContext& ctx, const ScriptValue& v, std::int32_t op) const override;
    std::unique_ptr<Operand> Copy() const override { return std::make_unique<VariableOperand>(symbol); }
    void Write(ObjWriter& w) const override;
    DataSymbol* symbol;
};

class SinkOperand final : public Operand {
public:
    SinkOperand() : Operand(OK_SINK) {}
    std::string Text() const override { return "(SINK)"; }
    void Store(ExecutionContext& ctx, const ScriptValue& v) const override;
    std::unique_ptr<Operand> Copy() const override { return std::make_unique<SinkOperand>(); }
};

class CallOperand final : public Operand {
public:
    CallOperand(FunctionSymbol* f, bool d) : Operand(OK_CALL), function(f), dispatch(d) {}
    std::string Text() const override;
    ScriptValue Fetch(ExecutionContext& ctx) const override;
    std::unique_ptr<Operand> Copy() const override { return std::make_unique<CallOperand>(function, dispatch); }
    void Write(ObjWriter& w) const override;
    FunctionSymbol* function;
    bool dispatch;
};

class RegisterOperand final : public Operand {
public:
    explicit RegisterOperand(std::int16_t r = 0) : Operand(OK_REGISTER), reg(r) {}
    std::string Text() const override;
    ScriptValue Fetch(ExecutionContext& ctx) const override;
    void Store(ExecutionContext& ctx, const ScriptValue& v) const override;
    void Update(ExecutionContext& ctx, const ScriptValue& v, std::int32_t op) const override;
    std::unique_ptr<Operand> Copy() const override { return std::make_unique<RegisterOperand>(reg); }
    void Write(ObjWriter& w) const override;
    std::int16_t reg;
};

using OperandPtr = std::unique_ptr<Operand>;

// One instruction. Fields unused by a kind stay empty: `a` is the tested value, the first
// value or the source; `b` the second value; `dest` the destination.
class Instruction {
public:
    explicit Instruction(std::int32_t k) : kind(k) {}
    Instruction(const Instruction& o);
    Instruction& operator=(const Instruction&) = delete;

    static std::unique_ptr<Instruction> Jump(std::int32_t target);
    static std::unique_ptr<Instruction> Return() { return Jump(kReturnTarget); }
    static std::unique_ptr<Instruction> ValueJump(std::int32_t target, bool nz, OperandPtr tested);
    static std::unique_ptr<Instruction> CompareJump(std::int32_t target, bool nz, OperandPtr first, std::int32_t op,
                                                    OperandPtr second);
    static std::unique_ptr<Instruction> Move(OperandPtr source, OperandPtr dest);
    static std::unique_ptr<Instruction> Binary(OperandPtr dest, OperandPtr first, std::int32_t op, OperandPtr second);
    static std::unique_ptr<Instruction> Unary(OperandPtr dest, OperandPtr source, std::int32_t op);
    static std::unique_ptr<Instruction> Update(OperandPtr dest, OperandPtr source, std::int32_t op);

    bool HasOperands() const { return kind != IK_JUMP; }
    bool AssignsDestination() const { return kind == IK_MOVE || kind == IK_BINARY || kind == IK_UNARY; }
    bool HasSecondValue() const { return kind == IK_COMPARE_JUMP || kind == IK_BINARY; }
    std::unique_ptr<Instruction> Copy() const { return std::make_unique<Instruction>(*this); }
    void Execute(ExecutionContext& ctx) const;
    std::string Mnemonic() const;
    std::string OperandsText() const;
    void Write(ObjWriter& w) const;
    static std::unique_ptr<Instruction> Read(ObjReader& r);

    std::int32_t kind;
    std::int32_t target = 0;
    bool nz = false;
    std::int32_t op = 0;
    OperandPtr a;
    OperandPtr b;
    OperandPtr dest;
};

// The code-list dump: "%04d  %-20s%s\n" per instruction.
std::string DumpCode(const std::vector<std::unique_ptr<Instruction>>& code);
// The text of a value as the dumps show it (escaped texts in double quotes).
std::string ValueText(const ScriptValue& v);

// Operands in short, for code built in memory (the builder, the tests).
namespace ops {
inline OperandPtr Var(DataSymbol* s)
{
    return std::make_unique<VariableOperand>(s);
}
inline OperandPtr Int(std::int32_t v)
{
    return std::make_unique<ValueOperand>(ScriptValue(v));
}
inline OperandPtr Dbl(double v)
{
    return std::make_unique<ValueOperand>(ScriptValue(v));
}
inline OperandPtr Txt(const char* v)
{
    return std::make_unique<ValueOperand>(ScriptValue(v));
}
inline OperandPtr Obj(std::uint32_t h)
{
    return std::make_unique<ValueOperand>(ScriptValue(ObjectHandle{h}));
}
inline OperandPtr Void()
{
    return std::make_unique<ValueOperand>(ScriptValue());
}
inline OperandPtr Stk(std::int32_t type)
{
    return std::make_unique<StackOperand>(type);
}
inline OperandPtr Sink()
{
    return std::make_unique<SinkOperand>();
}
inline OperandPtr Reg(std::int16_t r = 0)
{
    return std::make_unique<RegisterOperand>(r);
}
inline OperandPtr Call(FunctionSymbol* f, bool dispatch = true)
{
    return std::make_unique<CallOperand>(f, dispatch);
}
} // namespace ops

// Tests switch the specialised handlers off to compare them with the plain objects.
void SetSpecialisedHandlers(bool on);

} // namespace qs
