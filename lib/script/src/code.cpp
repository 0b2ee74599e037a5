/*
 * Runs, saves, loads and prints the instructions of script code. An Instruction owns up to three
 * operands (a, b and dest); Execute fetches the sources, evaluates them and stores through dest,
 * with values moving over the context's stack, its result register or a symbol. Sources are
 * fetched a first and then b, so when both come from the stack, b has to be pushed before a. The
 * basic Operand raises invalid operation for accesses that a kind does not override. Write and
 * Read mirror each other field by field and have to change together.
 */
#include "script/code.hpp"

#include <cstdio>

#include "script/errors.hpp"
#include "script/objfile.hpp"
#include "script/operators.hpp"
#include "script/symbols.hpp"

namespace qs {

// ---- operands ----

ScriptValue Operand::Fetch(ExecutionContext&) const
{
    RaiseInvalidOperation();
}

void Operand::Store(ExecutionContext&, const ScriptValue&) const
{
    RaiseInvalidOperation();
}

void Operand::Update(ExecutionContext&, const ScriptValue&, std::int32_t) const
{
    RaiseInvalidOperation();
}

// The kind byte comes first because Operand::Read picks the class from it. Overrides call this
// before they write their own fields.
void Operand::Write(ObjWriter& w) const
{
    w.Byte(static_cast<std::uint8_t>(kind));
}

std::string ValueText(const ScriptValue& v)
{
    char buf[64];
    switch (v.kind()) {
    case ST_VOID:
        return "<void>";
    case ST_DOUBLE:
        std::snprintf(buf, sizeof buf, "%lf", v.AsDouble());
        return buf;
    case ST_INT:
        return std::to_string(v.AsInt());
    case ST_OBJECT:
        std::snprintf(buf, sizeof buf, "OBJ %08X", v.AsObject());
        return buf;
    // The remaining kind is a string. Line ends are escaped along with quotes and backslashes, so
    // a text holding them still prints on one line of a code dump.
    default: {
        std::string out = "\"";
        for (char c : v.Text()) {
            switch (c) {
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            default:
                out += c;
            }
        }
        out += '"';
        return out;
    }
    }
}

std::string ValueOperand::Text() const
{
    return ValueText(value);
}

ScriptValue ValueOperand::Fetch(ExecutionContext&) const
{
    return value;
}

void ValueOperand::Write(ObjWriter& w) const
{
    Operand::Write(w);
    w.Byte(static_cast<std::uint8_t>(value.kind()));
    switch (value.kind()) {
    case ST_VOID:
        break;
    case ST_DOUBLE:
        w.Double(value.AsDouble());
        break;
    case ST_STRING:
        w.String(value.Text());
        break;
    case ST_OBJECT:
        // The handle itself is not saved. Zero takes its place, in the four bytes that Read
        // expects, so an object constant loads as handle 0.
        w.Int32(0);
        break;
    default:
        w.Int32(value.AsInt());
    }
}

std::string StackOperand::Text() const
{
    return std::string("(STACK, ") + TypeName(type) + ")";
}

ScriptValue StackOperand::Fetch(ExecutionContext& ctx) const
{
    // Fetching pops, so a second Fetch would take the next value down. The type directs how the
    // value is taken off and has to agree with what was pushed; Store pushes whatever value it is
    // given without looking at the type.
    return ctx.stack.PopValue(type);
}

void StackOperand::Store(ExecutionContext& ctx, const ScriptValue& v) const
{
    ctx.stack.PushValue(v);
}

// Replaces the top of the stack: the old value is popped and becomes the left side. With 5 on top
// and v holding 3, a subtraction leaves 2.
void StackOperand::Update(ExecutionContext& ctx, const ScriptValue& v, std::int32_t op) const
{
    const ScriptValue old = Fetch(ctx);
    Store(ctx, EvaluateBinary(op, old, v));
}

void StackOperand::Write(ObjWriter& w) const
{
    Operand::Write(w);
    w.Byte(static_cast<std::uint8_t>(type));
}

std::string VariableOperand::Text() const
{
    // An operand without a symbol still prints, as @none. Otherwise one pair of brackets is added
    // per dimension, so a two-dimensional grid shows as grid[][].
    std::string s = symbol ? symbol->name : std::string("@none");
    for (std::int32_t i = 0; symbol && i < symbol->DimensionCount(); ++i)
        s += "[]";
    return s;
}

ScriptValue VariableOperand::Fetch(ExecutionContext& ctx) const
{
    if (!symbol)
        RaiseInvalidOperation();
    // The symbol does the access itself and may pop more from the stack on the way, such as the
    // indices of an array element.
    return symbol->Fetch(ctx);
}

void VariableOperand::Store(ExecutionContext& ctx, const ScriptValue& v) const
{
    if (!symbol)
        RaiseInvalidOperation();
    symbol->Store(ctx, v);
}

void VariableOperand::Update(ExecutionContext& ctx, const ScriptValue& v, std::int32_t op) const
{
    if (!symbol)
        RaiseInvalidOperation();
    symbol->Update(ctx, v, op);
}

void VariableOperand::Write(ObjWriter& w) const
{
    Operand::Write(w);
    w.Reference(symbol);
}

// Drops the value. A Move into a sink thus runs its source, a call for example, only for its
// effects.
void SinkOperand::Store(ExecutionContext&, const ScriptValue&) const
{
}

std::string CallOperand::Text() const
{
    return std::string("CALL ") + (dispatch ? "" : "::") + (function ? function->QualifiedName() : "@none");
}

ScriptValue CallOperand::Fetch(ExecutionContext& ctx) const
{
    if (!function)
        RaiseInvalidOperation();
    // Without dispatch an event runs its own code through CallOwnCode instead of going through
    // Call. Testing IsEvent first is what makes the static_cast valid.
    if (!dispatch && function->IsEvent())
        return static_cast<ScriptEvent*>(function)->CallOwnCode(ctx.stack);
    return function->Call(ctx.stack);
}

void CallOperand::Write(ObjWriter& w) const
{
    Operand::Write(w);
    w.Reference(function);
    w.Byte(dispatch ? 1 : 0);
}

std::string RegisterOperand::Text() const
{
    return "[R" + std::to_string(reg) + "]";
}

ScriptValue RegisterOperand::Fetch(ExecutionContext& ctx) const
{
    // Register 0, held in ctx.result, is the only one there is.
    if (reg != 0)
        RaiseInvalidOperation();
    return ctx.result;
}

void RegisterOperand::Store(ExecutionContext& ctx, const ScriptValue& v) const
{
    if (reg != 0)
        RaiseInvalidOperation();
    ctx.result = v;
}

void RegisterOperand::Update(ExecutionContext& ctx, const ScriptValue& v, std::int32_t op) const
{
    const ScriptValue old = Fetch(ctx);
    Store(ctx, EvaluateBinary(op, old, v));
}

void RegisterOperand::Write(ObjWriter& w) const
{
    Operand::Write(w);
    w.Int16(reg);
}

std::unique_ptr<Operand> Operand::Read(ObjReader& r)
{
    const std::uint8_t k = r.Byte();
    switch (k) {
    case OK_VALUE: {
        const std::uint8_t t = r.Byte();
        switch (t) {
        case ST_VOID:
            return std::make_unique<ValueOperand>(ScriptValue());
        case ST_DOUBLE:
            return std::make_unique<ValueOperand>(ScriptValue(r.Double()));
        case ST_STRING:
            return std::make_unique<ValueOperand>(ScriptValue(r.String()));
        case ST_OBJECT:
            return std::make_unique<ValueOperand>(ScriptValue(ObjectHandle{static_cast<std::uint32_t>(r.Int32())}));
        default:
            // Other type bytes hold an int32 like ST_INT.
            return std::make_unique<ValueOperand>(ScriptValue(r.Int32()));
        }
    }
    case OK_STACK:
        return std::make_unique<StackOperand>(r.Byte());
    case OK_VARIABLE: {
        auto op = std::make_unique<VariableOperand>(nullptr);
        VariableOperand* raw = op.get();
        // The callback captures raw because op is moved out on return, while the heap object it
        // owns keeps its address. Both that operand and the reader have to be alive when the
        // callback runs.
        r.Reference([raw, &r](ScriptSymbol* s) {
            auto* d = dynamic_cast<DataSymbol*>(s);
            // The cast also yields null for a null symbol, so a reference that resolves to nothing
            // is refused like one to a symbol that holds no data.
            if (!d)
                r.Malformed();
            raw->symbol = d;
        });
        return op;
    }
    case OK_SINK:
        return std::make_unique<SinkOperand>();
    case OK_CALL: {
        auto op = std::make_unique<CallOperand>(nullptr, false);
        CallOperand* raw = op.get();
        r.Reference([raw, &r](ScriptSymbol* s) {
            auto* f = dynamic_cast<FunctionSymbol*>(s);
            if (!f)
                r.Malformed();
            raw->function = f;
        });
        // The dispatch byte follows the reference in the file, as CallOperand::Write puts it.
        raw->dispatch = r.Byte() != 0;
        return op;
    }
    case OK_REGISTER: {
        const std::int16_t reg = r.Int16();
        // Refusing the number at load time means loaded code cannot run into the same test in
        // Fetch or Store.
        if (reg != 0)
            r.Malformed();
        return std::make_unique<RegisterOperand>(reg);
    }
    default:
        r.Malformed();
    }
}

// ---- instructions ----

Instruction::Instruction(const Instruction& o) : kind(o.kind), target(o.target), nz(o.nz), op(o.op)
{
    // Each instruction owns its operands, so a copy clones them. Those its kind does not use stay
    // null.
    if (o.a)
        a = o.a->Copy();
    if (o.b)
        b = o.b->Copy();
    if (o.dest)
        dest = o.dest->Copy();
}

std::unique_ptr<Instruction> Instruction::Jump(std::int32_t target)
{
    auto i = std::make_unique<Instruction>(IK_JUMP);
    i->target = target;
    return i;
}

std::unique_ptr<Instruction> Instruction::ValueJump(std::int32_t target, bool nz, OperandPtr tested)
{
    auto i = std::make_unique<Instruction>(IK_VALUE_JUMP);
    i->target = target;
    i->nz = nz;
    i->a = std::move(tested);
    return i;
}

// The operand called first is fetched first but stands on the right of the operator: to test x <
// 3, pass 3 as first and x as second. Binary takes its operands the same way.
std::unique_ptr<Instruction> Instruction::CompareJump(std::int32_t target, bool nz, OperandPtr first, std::int32_t op,
                                                      OperandPtr second)
{
    auto i = std::make_unique<Instruction>(IK_COMPARE_JUMP);
    i->target = target;
    i->nz = nz;
    i->a = std::move(first);
    i->op = op;
    i->b = std::move(second);
    return i;
}

std::unique_ptr<Instruction> Instruction::Move(OperandPtr source, OperandPtr dest)
{
    auto i = std::make_unique<Instruction>(IK_MOVE);
    i->a = std::move(source);
    i->dest = std::move(dest);
    return i;
}

std::unique_ptr<Instruction> Instruction::Binary(OperandPtr dest, OperandPtr first, std::int32_t op, OperandPtr second)
{
    auto i = std::make_unique<Instruction>(IK_BINARY);
    i->dest = std::move(dest);
    i->a = std::move(first);
    i->op = op;
    i->b = std::move(second);
    return i;
}

std::unique_ptr<Instruction> Instruction::Unary(OperandPtr dest, OperandPtr source, std::int32_t op)
{
    auto i = std::make_unique<Instruction>(IK_UNARY);
    i->dest = std::move(dest);
    i->a = std::move(source);
    i->op = op;
    return i;
}

std::unique_ptr<Instruction> Instruction::Update(OperandPtr dest, OperandPtr source, std::int32_t op)
{
    auto i = std::make_unique<Instruction>(IK_UPDATE);
    i->dest = std::move(dest);
    i->a = std::move(source);
    i->op = op;
    return i;
}

void Instruction::Execute(ExecutionContext& ctx) const
{
    switch (kind) {
    case IK_JUMP:
        // The target is absolute: it replaces pc and is not added to it.
        ctx.pc = target;
        return;
    case IK_VALUE_JUMP: {
        const ScriptValue v = a->Fetch(ctx);
        // With nz set the jump is taken on a nonzero value, otherwise on zero. AsInt does not
        // check the kind, so the tested operand has to yield an int.
        if ((v.AsInt() != 0) == nz)
            ctx.pc = target;
        return;
    }
    case IK_COMPARE_JUMP: {
        const ScriptValue first = a->Fetch(ctx);
        const ScriptValue second = b->Fetch(ctx);
        if ((EvaluateBinary(op, second, first).AsInt() != 0) == nz)
            ctx.pc = target;
        return;
    }
    case IK_MOVE:
        // The source is fetched before dest is touched. If the value comes from the stack and dest
        // is an array element, the value must therefore lie above the indices, which Store pops
        // afterwards.
        dest->Store(ctx, a->Fetch(ctx));
        return;
    case IK_BINARY: {
        const ScriptValue first = a->Fetch(ctx);
        const ScriptValue second = b->Fetch(ctx);
        // The value fetched second is the left side. For 7 - 2 the code pushes 7 and then 2; a
        // pops 2, b pops 7, and the operator sees 7 and 2 in that order.
        dest->Store(ctx, EvaluateBinary(op, second, first));
        return;
    }
    case IK_UNARY:
        dest->Store(ctx, EvaluateUnary(op, a->Fetch(ctx)));
        return;
    case IK_UPDATE:
        // The destination reads and writes in one step, so indices or an object handle lying on
        // the stack are needed once, not twice.
        dest->Update(ctx, a->Fetch(ctx), op);
        return;
    default:
        RaiseInvalidOperation();
    }
}

std::string Instruction::Mnemonic() const
{
    const char* cond = nz ? "NZ" : "Z";
    switch (kind) {
    case IK_JUMP:
        // A jump to kReturnTarget leaves the function, so it is shown as a return; the conditional
        // jumps below follow the same rule.
        return target == kReturnTarget ? "RET" : "JP " + std::to_string(target);
    case IK_VALUE_JUMP:
    case IK_COMPARE_JUMP:
        return target == kReturnTarget ? std::string("RET ") + cond
                                       : "JP" + std::string(cond) + " " + std::to_string(target);
    case IK_MOVE:
        // A move onto the stack reads as PUSH, and OperandsText then leaves out the destination to
        // match.
        return dest && dest->kind == OK_STACK ? "PUSH" : "MOV";
    case IK_BINARY:
        return "BINOP ";
    case IK_UNARY:
        return "UNOP ";
    case IK_UPDATE:
        return "UPDATE";
    default:
        return "?";
    }
}

std::string Instruction::OperandsText() const
{
    switch (kind) {
    case IK_VALUE_JUMP:
        return a->Text();
    case IK_COMPARE_JUMP:
        // Printed b first because b is the left side of the comparison, as Execute evaluates it.
        return b->Text() + BinaryOperatorName(op) + " " + a->Text();
    case IK_MOVE:
        if (dest->kind == OK_STACK)
            return a->Text();
        return dest->Text() + ", " + a->Text();
    case IK_BINARY:
        return dest->Text() + "=" + b->Text() + BinaryOperatorName(op) + " " + a->Text();
    case IK_UNARY:
        return dest->Text() + "=" + UnaryOperatorName(op) + " " + a->Text();
    case IK_UPDATE:
        return dest->Text() + BinaryOperatorName(op) + "= " + a->Text();
    default:
        return {};
    }
}

// The field order depends on the kind: the operator follows both operands in a compare jump but
// sits between them in a binary instruction. It is narrowed to one byte, so operator codes have to
// stay within 0 to 255.
void Instruction::Write(ObjWriter& w) const
{
    w.Byte(static_cast<std::uint8_t>(kind));
    switch (kind) {
    case IK_JUMP:
        w.Int32(target);
        break;
    case IK_VALUE_JUMP:
        w.Int32(target);
        w.Byte(nz ? 1 : 0);
        a->Write(w);
        break;
    case IK_COMPARE_JUMP:
        w.Int32(target);
        w.Byte(nz ? 1 : 0);
        a->Write(w);
        b->Write(w);
        w.Byte(static_cast<std::uint8_t>(op));
        break;
    case IK_MOVE:
        dest->Write(w);
        a->Write(w);
        break;
    case IK_BINARY:
        dest->Write(w);
        a->Write(w);
        w.Byte(static_cast<std::uint8_t>(op));
        b->Write(w);
        break;
    default: // unary, update
        dest->Write(w);
        a->Write(w);
        w.Byte(static_cast<std::uint8_t>(op));
        break;
    }
}

std::unique_ptr<Instruction> Instruction::Read(ObjReader& r)
{
    const std::uint8_t k = r.Byte();
    // Kinds past the last one are refused here, which leaves the default case below to the unary
    // and update forms that share a layout.
    if (k > IK_UPDATE)
        r.Malformed();
    auto i = std::make_unique<Instruction>(k);
    switch (k) {
    case IK_JUMP:
        i->target = r.Int32();
        break;
    case IK_VALUE_JUMP:
        i->target = r.Int32();
        i->nz = r.Byte() != 0;
        i->a = Operand::Read(r);
        break;
    case IK_COMPARE_JUMP:
        i->target = r.Int32();
        i->nz = r.Byte() != 0;
        i->a = Operand::Read(r);
        i->b = Operand::Read(r);
        i->op = r.Byte();
        break;
    case IK_MOVE:
        i->dest = Operand::Read(r);
        i->a = Operand::Read(r);
        break;
    case IK_BINARY:
        i->dest = Operand::Read(r);
        i->a = Operand::Read(r);
        i->op = r.Byte();
        i->b = Operand::Read(r);
        break;
    default:
        i->dest = Operand::Read(r);
        i->a = Operand::Read(r);
        i->op = r.Byte();
        break;
    }
    return i;
}

std::string DumpCode(const std::vector<std::unique_ptr<Instruction>>& code)
{
    std::string out;
    char head[64];
    for (std::size_t i = 0; i < code.size(); ++i) {
        // The number in front is the index that jumps refer to: JP 12 leads to the line starting
        // with 0012. Only this short head goes through the fixed buffer; operand text can be of
        // any length and is appended directly.
        std::snprintf(head, sizeof head, "%04d  %-20s", static_cast<int>(i), code[i]->Mnemonic().c_str());
        out += head;
        out += code[i]->OperandsText();
        out += '\n';
    }
    return out;
}

} // namespace qs
