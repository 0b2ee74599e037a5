/*
 * Assembles compiled script units in memory. The builder adds symbols to the tables of one
 * RuntimeUnit and returns pointers into it, and Code appends instructions to a function obtained
 * that way. Jumps to labels are emitted with a dummy target and noted as fix-ups, which Finish
 * replaces with the labels' instruction indexes. Finish therefore has to run on each function with
 * such jumps before Write lays the unit out and serialises it.
 */
#include "qsobuild/builder.hpp"

#include <stdexcept>

namespace qsobuild {
namespace {

using namespace qs;

template <class T>
T* add(SymbolTable& table, ScriptSymbol* owner, std::unique_ptr<T> sym, const std::string& name, std::int32_t type,
       ScriptClass* cls = nullptr)
{
    // The fields are filled in first because sym is empty once Add has taken it.
    sym->name = name;
    sym->type = type;
    sym->type_class = cls;
    return table.Add(std::move(sym), owner);
}

// Stores the arguments in declared order or back to front. Methods, builtins and externals ask for
// the reversed order, while events, handlers and script functions keep the declared one: {a, b}
// becomes b, a for the first group and stays a, b for the second.
void add_params(FunctionSymbol* fn, const std::vector<Param>& params, bool reversed)
{
    if (reversed) {
        for (auto it = params.rbegin(); it != params.rend(); ++it)
            add(fn->arguments, fn, std::make_unique<ScriptArgument>(), it->name, it->type, it->cls);
    } else {
        for (const auto& p : params)
            add(fn->arguments, fn, std::make_unique<ScriptArgument>(), p.name, p.type, p.cls);
    }
}

} // namespace

// ---- Code ----

Code::Label Code::NewLabel()
{
    // -1 marks a label without a position, which lets Finish tell it from one placed at index 0.
    m_labels.push_back(-1);
    return static_cast<Label>(m_labels.size() - 1);
}

// Binds the label to the position of the next instruction, so it is called just before the target
// is emitted. Jumps may come before or after this call, since targets are resolved only in Finish.
// Placing a label twice keeps the later position.
void Code::Place(Label l)
{
    m_labels.at(static_cast<std::size_t>(l)) = static_cast<std::int32_t>(Next());
}

// Ties the instruction added last to a label, so it must directly follow the AddInstruction it is
// meant for. The raw pointer survives growth of the code list because the list holds pointers, not
// the instructions themselves.
void Code::Fix(Label l)
{
    m_fixups.emplace_back(m_fn->Code().back().get(), l);
}

void Code::Jump(Label l)
{
    // The 0 is a filler until Finish; without the fix-up it would remain a jump to instruction 0.
    m_fn->AddInstruction(Instruction::Jump(0));
    Fix(l);
}

void Code::Return()
{
    m_fn->AddInstruction(Instruction::Return());
}

void Code::JumpIf(Label l, bool nz, OperandPtr tested)
{
    m_fn->AddInstruction(Instruction::ValueJump(0, nz, std::move(tested)));
    Fix(l);
}

// kReturnTarget is already the final target, so no fix-up is recorded and Finish leaves it alone.
void Code::ReturnIf(bool nz, OperandPtr tested)
{
    m_fn->AddInstruction(Instruction::ValueJump(kReturnTarget, nz, std::move(tested)));
}

void Code::CompareJump(Label l, bool nz, OperandPtr first, std::int32_t op, OperandPtr second)
{
    m_fn->AddInstruction(Instruction::CompareJump(0, nz, std::move(first), op, std::move(second)));
    Fix(l);
}

void Code::CompareReturn(bool nz, OperandPtr first, std::int32_t op, OperandPtr second)
{
    m_fn->AddInstruction(Instruction::CompareJump(kReturnTarget, nz, std::move(first), op, std::move(second)));
}

void Code::Move(OperandPtr source, OperandPtr dest)
{
    m_fn->AddInstruction(Instruction::Move(std::move(source), std::move(dest)));
}

void Code::Push(OperandPtr source, std::int32_t type)
{
    Move(std::move(source), Stk(type));
}

void Code::Binary(OperandPtr dest, OperandPtr first, std::int32_t op, OperandPtr second)
{
    m_fn->AddInstruction(Instruction::Binary(std::move(dest), std::move(first), op, std::move(second)));
}

void Code::Unary(OperandPtr dest, OperandPtr source, std::int32_t op)
{
    m_fn->AddInstruction(Instruction::Unary(std::move(dest), std::move(source), op));
}

void Code::Update(OperandPtr dest, OperandPtr source, std::int32_t op)
{
    m_fn->AddInstruction(Instruction::Update(std::move(dest), std::move(source), op));
}

// Patches the recorded jumps: if label 1 was placed at index 7, a jump fixed to label 1 gets
// target 7. Clearing the list means a second call does nothing unless new jumps were added.
void Code::Finish()
{
    for (auto& [ins, label] : m_fixups) {
        const std::int32_t at = m_labels.at(static_cast<std::size_t>(label));
        // Only labels used by a jump are checked, so an unused one may stay unplaced. After a
        // throw, earlier fix-ups are already patched and the list is not cleared.
        if (at < 0)
            throw std::logic_error("qsobuild: a label was never placed in " + m_fn->QualifiedName());
        ins->target = at;
    }
    m_fixups.clear();
}

// ---- Builder ----

Builder::Builder() : m_unit(std::make_unique<RuntimeUnit>())
{
}

ScriptClass* Builder::Class(const std::string& name)
{
    return add(m_unit->classes, m_unit.get(), std::make_unique<ScriptClass>(), name, ST_VOID);
}

NativeMember* Builder::Member(ScriptClass* cls, const std::string& name, std::int32_t type, ScriptClass* type_class)
{
    return add(cls->members, cls, std::make_unique<NativeMember>(), name, type, type_class);
}

NativeMemberArray* Builder::MemberArray(ScriptClass* cls, const std::string& name, std::int32_t type,
                                        std::vector<ArrayDimension> dims)
{
    auto* m = add(cls->members, cls, std::make_unique<NativeMemberArray>(), name, type);
    m->shape.dims = std::move(dims);
    return m;
}

NativeMethod* Builder::Method(ScriptClass* cls, const std::string& name, std::int32_t type,
                              const std::vector<Param>& params)
{
    auto* m = add(cls->methods, cls, std::make_unique<NativeMethod>(), name, type);
    add_params(m, params, true);
    return m;
}

ScriptEvent* Builder::Event(ScriptClass* cls, const std::string& name, const std::vector<Param>& params,
                            std::int32_t type)
{
    auto* e = add(cls->methods, cls, std::make_unique<ScriptEvent>(), name, type);
    add_params(e, params, false);
    return e;
}

// The handler copies name and type from its event but not the parameters, which the caller has to
// pass again.
ScriptEventHandler* Builder::Handler(ScriptEvent* event, ConstObject* bound, const std::vector<Param>& params)
{
    auto* h = add(event->handlers, event, std::make_unique<ScriptEventHandler>(), event->name, event->type);
    h->bound = bound;
    add_params(h, params, false);
    return h;
}

ScriptFunction* Builder::Function(const std::string& name, std::int32_t type, const std::vector<Param>& params)
{
    auto* f = add(m_unit->global_funcs, m_unit.get(), std::make_unique<ScriptFunction>(), name, type);
    add_params(f, params, false);
    return f;
}

NativeFunctionSymbol* Builder::Builtin(const std::string& name, std::int32_t type, const std::vector<Param>& params)
{
    auto* f = add(m_unit->global_funcs, m_unit.get(), std::make_unique<NativeFunctionSymbol>(SK_BUILTIN), name, type);
    add_params(f, params, true);
    return f;
}

NativeFunctionSymbol* Builder::External(const std::string& name, std::int32_t type, const std::vector<Param>& params)
{
    auto* f = add(m_unit->global_funcs, m_unit.get(), std::make_unique<NativeFunctionSymbol>(SK_EXTERNAL_FUNCTION),
                  name, type);
    add_params(f, params, true);
    return f;
}

ScriptVariable* Builder::Global(const std::string& name, std::int32_t type, ScriptClass* cls)
{
    return add(m_unit->globals, m_unit.get(), std::make_unique<ScriptVariable>(), name, type, cls);
}

ScriptArrayVariable* Builder::GlobalArray(const std::string& name, std::int32_t type, std::vector<ArrayDimension> dims)
{
    auto* a = add(m_unit->globals, m_unit.get(), std::make_unique<ScriptArrayVariable>(), name, type);
    a->shape.dims = std::move(dims);
    return a;
}

ExternalVariable* Builder::ExternalVar(const std::string& name, std::int32_t type)
{
    return add(m_unit->ext_vars, m_unit.get(), std::make_unique<ExternalVariable>(), name, type);
}

ExternalArrayVariable* Builder::ExternalArray(const std::string& name, std::int32_t type,
                                              std::vector<ArrayDimension> dims)
{
    auto* a = add(m_unit->ext_vars, m_unit.get(), std::make_unique<ExternalArrayVariable>(), name, type);
    a->shape.dims = std::move(dims);
    return a;
}

ConstObject* Builder::ConstObj(const std::string& name, ScriptClass* cls)
{
    return add(m_unit->const_objs, m_unit.get(), std::make_unique<ConstObject>(), name, ST_OBJECT, cls);
}

ScriptVariable* Builder::Local(ScriptFunction* fn, const std::string& name, std::int32_t type, ScriptClass* cls)
{
    return add(fn->locals, fn, std::make_unique<ScriptVariable>(), name, type, cls);
}

ScriptArrayVariable* Builder::LocalArray(ScriptFunction* fn, const std::string& name, std::int32_t type,
                                         std::vector<ArrayDimension> dims)
{
    auto* a = add(fn->locals, fn, std::make_unique<ScriptArrayVariable>(), name, type);
    a->shape.dims = std::move(dims);
    return a;
}

// dynamic_cast gives null both for a name that is not found and for a symbol of another class, so
// either case ends in the exception and callers need no null check.
ScriptArgument* Builder::Arg(FunctionSymbol* fn, const std::string& name)
{
    auto* a = dynamic_cast<ScriptArgument*>(fn->arguments.Find(name));
    if (!a)
        throw std::logic_error("qsobuild: no argument " + name + " in " + fn->QualifiedName());
    return a;
}

// Layout works on the tables as they stand now, so symbols and code have to be complete before
// this call. The unit stays with the builder.
std::vector<std::uint8_t> Builder::Write(std::int32_t compile_time)
{
    m_unit->compile_time = compile_time;
    m_unit->Layout();
    return m_unit->WriteFile();
}

} // namespace qsobuild
