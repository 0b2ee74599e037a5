#pragma once
// The script builder: makes compiled script units from lib/script's symbol classes and
// writes them as .qso object files. No compiler of the script language exists; the
// content generator and the tests write every compiled script with this.
//
// Arguments of built-ins, external functions and native methods are stored in reverse,
// so that element 0 of a native's argument list is the first parameter as given here.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "script/code.hpp"
#include "script/operators.hpp"
#include "script/symbols.hpp"
#include "script/unit.hpp"

namespace qsobuild {

using namespace qs::ops;

struct Param {
    std::string name;
    std::int32_t type = qs::ST_INT;
    qs::ScriptClass* cls = nullptr; // for object parameters naming a class
};

// A code list under construction, with labels for jumps and returns.
class Code {
public:
    using Label = int;

    explicit Code(qs::ScriptFunction* fn) : m_fn(fn) {}
    Label NewLabel();
    // The next instruction is the label's target.
    void Place(Label l);

    void Jump(Label l);
    void Return();
    void JumpIf(Label l, bool nz, qs::OperandPtr tested);
    void ReturnIf(bool nz, qs::OperandPtr tested);
    // Jumps when `second op first` is (nz) or is not (!nz) true.
    void CompareJump(Label l, bool nz, qs::OperandPtr first, std::int32_t op, qs::OperandPtr second);
    void CompareReturn(bool nz, qs::OperandPtr first, std::int32_t op, qs::OperandPtr second);
    void Move(qs::OperandPtr source, qs::OperandPtr dest);
    void Push(qs::OperandPtr source, std::int32_t type);
    // dest = second op first; `first` is fetched first.
    void Binary(qs::OperandPtr dest, qs::OperandPtr first, std::int32_t op, qs::OperandPtr second);
    void Unary(qs::OperandPtr dest, qs::OperandPtr source, std::int32_t op);
    void Update(qs::OperandPtr dest, qs::OperandPtr source, std::int32_t op);
    // Resolves every label (std::logic_error for one never placed).
    void Finish();

private:
    std::size_t Next() const { return m_fn->Code().size(); }
    void Fix(Label l);

    qs::ScriptFunction* m_fn;
    std::vector<std::int32_t> m_labels;
    std::vector<std::pair<qs::Instruction*, Label>> m_fixups;
};

class Builder {
public:
    Builder();

    qs::RuntimeUnit& Unit() { return *m_unit; }

    qs::ScriptClass* Class(const std::string& name);
    qs::NativeMember* Member(qs::ScriptClass* cls, const std::string& name, std::int32_t type,
                             qs::ScriptClass* type_class = nullptr);
    qs::NativeMemberArray* MemberArray(qs::ScriptClass* cls, const std::string& name, std::int32_t type,
                                       std::vector<qs::ArrayDimension> dims);
    qs::NativeMethod* Method(qs::ScriptClass* cls, const std::string& name, std::int32_t type,
                             const std::vector<Param>& params);
    qs::ScriptEvent* Event(qs::ScriptClass* cls, const std::string& name, const std::vector<Param>& params,
                           std::int32_t type = qs::ST_INT);
    qs::ScriptEventHandler* Handler(qs::ScriptEvent* event, qs::ConstObject* bound, const std::vector<Param>& params);

    qs::ScriptFunction* Function(const std::string& name, std::int32_t type, const std::vector<Param>& params = {});
    qs::NativeFunctionSymbol* Builtin(const std::string& name, std::int32_t type, const std::vector<Param>& params);
    qs::NativeFunctionSymbol* External(const std::string& name, std::int32_t type, const std::vector<Param>& params);

    qs::ScriptVariable* Global(const std::string& name, std::int32_t type, qs::ScriptClass* cls = nullptr);
    qs::ScriptArrayVariable* GlobalArray(const std::string& name, std::int32_t type,
                                         std::vector<qs::ArrayDimension> dims);
    qs::ExternalVariable* ExternalVar(const std::string& name, std::int32_t type);
    qs::ExternalArrayVariable* ExternalArray(const std::string& name, std::int32_t type,
                                             std::vector<qs::ArrayDimension> dims);
    qs::ConstObject* ConstObj(const std::string& name, qs::ScriptClass* cls);

    qs::ScriptVariable* Local(qs::ScriptFunction* fn, const std::string& name, std::int32_t type,
                              qs::ScriptClass* cls = nullptr);
    qs::ScriptArrayVariable* LocalArray(qs::ScriptFunction* fn, const std::string& name, std::int32_t type,
                                        std::vector<qs::ArrayDimension> dims);
    // The argument of a function by name (for operands).
    static qs::ScriptArgument* Arg(qs::FunctionSymbol* fn, const std::string& name);

    // Lays out every offset, then writes the object file with the given compilation time.
    std::vector<std::uint8_t> Write(std::int32_t compile_time);

private:
    std::unique_ptr<qs::RuntimeUnit> m_unit;
};

} // namespace qsobuild
