#pragma once
// What a compiled script declares, as symbols in memory: classes, script functions,
// events and their handlers, native methods, built-in and external functions, and the
// data symbols (variables, arguments, constants, native variables and members, arrays).
// The runtime unit is the root symbol and holds the top-level tables.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "script/link.hpp"
#include "script/stack.hpp"
#include "script/value.hpp"

namespace qs {

class ScriptClass;
class ConstObject;
class ExecutionContext;
class Instruction;
class ObjReader;
class ObjWriter;
struct DecodedCode;

enum SymbolKind : std::int32_t {
    SK_MEMBER = '2',
    SK_MEMBER_ARRAY = '3',
    SK_CONST = '4',
    SK_ARGUMENT = '5',
    SK_CONST_OBJ = '6',
    SK_VAR = '7',
    SK_VAR_ARRAY = '8',
    SK_EXTERNAL = '9',
    SK_EXTERNAL_ARRAY = ':',
    SK_FUNCTION = ';',
    SK_METHOD = '<',
    SK_EVENT = '=',
    SK_EVENT_HANDLER = '>',
    SK_BUILTIN = '?',
    SK_NO_FORM = 64,
    SK_EXTERNAL_FUNCTION = 'A',
    SK_CLASS = 'B',
    SK_UNIT = 'C',
};

// The handle that stands for "no object", published by the link step.
void SetNilHandle(std::uint32_t handle);
std::uint32_t NilHandle();

class ScriptSymbol {
public:
    explicit ScriptSymbol(std::int32_t k) : kind(k) {}
    virtual ~ScriptSymbol() = default;
    ScriptSymbol(const ScriptSymbol&) = default;
    ScriptSymbol& operator=(const ScriptSymbol&) = delete;

    virtual std::unique_ptr<ScriptSymbol> Copy() const = 0;
    virtual void Layout() {}
    virtual bool IsClass() const { return false; }
    virtual bool IsData() const { return false; }
    virtual bool IsFunction() const { return false; }
    virtual bool IsRoot() const { return false; }
    virtual void Check() {}
    virtual void Link(const LinkTable&) {}
    // The common header of the object file; kinds add their tails.
    virtual void Write(ObjWriter& w) const;
    virtual void Read(ObjReader& r);
    virtual void Dump(std::string& out) const;

    // "Void", "Double", "Int", "String", or the class's name for a class-typed symbol.
    std::string TypeText() const;

    std::int32_t kind;
    ScriptSymbol* owner = nullptr;
    std::string name = "@none";
    ScriptClass* type_class = nullptr;
    std::int32_t type = ST_VOID;
    std::int16_t index = -1;
};

// An owned sequence of symbols in file order; each knows its position.
class SymbolTable {
public:
    SymbolTable() = default;
    SymbolTable(const SymbolTable& o);
    SymbolTable& operator=(const SymbolTable&) = delete;
    SymbolTable(SymbolTable&&) noexcept = default;
    SymbolTable& operator=(SymbolTable&&) noexcept = default;

    // Appends, giving the symbol its owner and its position.
    template <class T>
    T* Add(std::unique_ptr<T> sym, ScriptSymbol* owner)
    {
        T* raw = sym.get();
        raw->owner = owner;
        raw->index = static_cast<std::int16_t>(m_syms.size());
        m_syms.push_back(std::move(sym));
        return raw;
    }
    // First match without case, or null.
    ScriptSymbol* Find(std::string_view name) const;
    void Link(const LinkTable& table) const;
    void Layout() const;
    void Check() const;
    // The symbols' dumps separated by ", ".
    void Dump(std::string& out) const;
    void Write(ObjWriter& w) const;
    void Read(ObjReader& r, ScriptSymbol* owner);
    // A copy whose symbols get `owner`.
    void CopyFrom(const SymbolTable& o, ScriptSymbol* owner);

    std::size_t size() const { return m_syms.size(); }
    bool empty() const { return m_syms.empty(); }
    ScriptSymbol* at(std::size_t i) const;
    auto begin() const { return m_syms.begin(); }
    auto end() const { return m_syms.end(); }

private:
    std::vector<std::unique_ptr<ScriptSymbol>> m_syms;
};

class ScriptClass final : public ScriptSymbol {
public:
    explicit ScriptClass(std::int32_t k = SK_CLASS) : ScriptSymbol(k) {}
    std::unique_ptr<ScriptSymbol> Copy() const override;
    void Layout() override;
    bool IsClass() const override { return true; }
    void Link(const LinkTable& t) override;
    void Write(ObjWriter& w) const override;
    void Read(ObjReader& r) override;
    void Dump(std::string& out) const override;

    SymbolTable members;
    SymbolTable methods;
};

class FunctionSymbol : public ScriptSymbol {
public:
    using ScriptSymbol::ScriptSymbol;
    bool IsFunction() const override { return true; }
    void Layout() override;
    void Write(ObjWriter& w) const override;
    void Read(ObjReader& r) override;

    virtual std::string QualifiedName() const { return name; }
    virtual bool HasCode() const { return false; }
    bool IsBuiltin() const { return kind == SK_BUILTIN || kind == SK_NO_FORM; }
    virtual ScriptValue Call(ScriptStack& stack) = 0;
    virtual bool IsNativeMethod() const { return false; }
    virtual bool IsEvent() const { return false; }

    SymbolTable arguments;

protected:
    // Pops the arguments from the last to the first: element 0 holds the last stored one.
    ScriptArgs PopArguments(ScriptStack& stack) const;
    void DumpArguments(std::string& out) const;
};

// A native global function: built-ins link against the runtime's table, external
// functions against the program's.
class NativeFunctionSymbol final : public FunctionSymbol {
public:
    explicit NativeFunctionSymbol(std::int32_t k) : FunctionSymbol(k) {}
    std::unique_ptr<ScriptSymbol> Copy() const override;
    void Link(const LinkTable& t) override;
    ScriptValue Call(ScriptStack& stack) override;
    void Dump(std::string& out) const override;

    NativeFunction address;
};

class NativeMethod final : public FunctionSymbol {
public:
    NativeMethod() : FunctionSymbol(SK_METHOD) {}
    std::unique_ptr<ScriptSymbol> Copy() const override;
    void Link(const LinkTable& t) override;
    ScriptValue Call(ScriptStack& stack) override;
    void Dump(std::string& out) const override;
    std::string QualifiedName() const override;
    bool IsNativeMethod() const override { return true; }

    NativeMethodFn address;
};

class ScriptFunction : public FunctionSymbol {
public:
    explicit ScriptFunction(std::int32_t k = SK_FUNCTION);
    ScriptFunction(const ScriptFunction& o);
    ~ScriptFunction() override;
    std::unique_ptr<ScriptSymbol> Copy() const override;
    void Layout() override;
    void Check() override;
    void Write(ObjWriter& w) const override;
    void Read(ObjReader& r) override;
    void Dump(std::string& out) const override;
    bool HasCode() const override { return !m_code.empty(); }
    ScriptValue Call(ScriptStack& stack) override;

    // Steps 1 to 5 of a call: context, locals, code, locals popped, arguments removed.
    ScriptValue RunFrame(ScriptStack& stack);
    // Removes the arguments only (an event without code).
    void DropArguments(ScriptStack& stack) const;
    void DropArguments(ScriptStack& stack, const DecodedCode& d) const;

    const std::vector<std::unique_ptr<Instruction>>& Code() const { return m_code; }
    void AddInstruction(std::unique_ptr<Instruction> ins);
    void ClearCode();
    // The compact form the interpreter runs, built on first use.
    const DecodedCode& Decoded() const
    {
        if (m_decoded)
            return *m_decoded;
        return BuildDecoded();
    }

    SymbolTable locals;
    SymbolTable further;

protected:
    void DumpBody(std::string& out) const;

private:
    const DecodedCode& BuildDecoded() const;

    std::vector<std::unique_ptr<Instruction>> m_code;
    mutable std::unique_ptr<DecodedCode> m_decoded;
};

class ScriptEvent : public ScriptFunction {
public:
    explicit ScriptEvent(std::int32_t k = SK_EVENT) : ScriptFunction(k) {}
    std::unique_ptr<ScriptSymbol> Copy() const override;
    void Layout() override;
    void Write(ObjWriter& w) const override;
    void Read(ObjReader& r) override;
    std::string QualifiedName() const override;
    bool IsEvent() const override { return true; }
    // The handler scan by the argument's handle, else the own code: 1 when code ran.
    ScriptValue Call(ScriptStack& stack) override;
    // The own code without the handler scan: 1 when code ran, 0 for empty code.
    ScriptValue CallOwnCode(ScriptStack& stack);

    SymbolTable handlers;
};

class ScriptEventHandler final : public ScriptEvent {
public:
    ScriptEventHandler() : ScriptEvent(SK_EVENT_HANDLER) {}
    std::unique_ptr<ScriptSymbol> Copy() const override;
    void Write(ObjWriter& w) const override;
    void Read(ObjReader& r) override;
    std::string QualifiedName() const override;
    ScriptValue Call(ScriptStack& stack) override;

    ConstObject* bound = nullptr;
};

// ---- Data symbols ----

class DataSymbol : public ScriptSymbol {
public:
    using ScriptSymbol::ScriptSymbol;
    bool IsData() const override { return true; }

    virtual void Store(ExecutionContext& ctx, const ScriptValue& v);
    virtual void Update(ExecutionContext& ctx, const ScriptValue& v, std::int32_t op);
    virtual ScriptValue Fetch(ExecutionContext& ctx);
    bool IsSelf() const { return kind == SK_ARGUMENT && name == "@self"; }
    virtual std::int32_t DimensionCount() const { return 0; }
    virtual bool IsFrameRelative() const { return false; }
    bool IsMember() const { return kind == SK_MEMBER || kind == SK_MEMBER_ARRAY; }
    bool IsArgument() const { return kind == SK_ARGUMENT; }
    bool IsConstant() const { return kind == SK_CONST || kind == SK_CONST_OBJ; }
    bool IsExternal() const { return kind == SK_EXTERNAL || kind == SK_EXTERNAL_ARRAY; }
    // Storage classes: the initial value on the stack, and its removal.
    virtual void PushInitial(ScriptStack& stack);
    virtual void Pop(ScriptStack& stack);

    bool referenced = false;
    bool assigned = false;

protected:
    void DumpTyped(std::string& out, const char* prefix) const;
};

// One dimension of an array: bounds inclusive; an open dimension has none.
struct ArrayDimension {
    std::int32_t lower = 0;
    std::int32_t upper = 0;
    bool open = false;
};

class ArrayShape {
public:
    std::vector<ArrayDimension> dims;

    // 3007 for the first index outside a bounded dimension.
    void Check(const std::vector<std::int32_t>& idx) const;
    // Product of the dimension sizes (an open dimension counts 0), in 64 bits.
    std::int64_t ElementCount() const;
    std::int64_t LinearIndex(const std::vector<std::int32_t>& idx) const;
    std::string Text() const;
    void Write(ObjWriter& w) const;
    void Read(ObjReader& r);
};

class ScriptVariable final : public DataSymbol {
public:
    ScriptVariable() : DataSymbol(SK_VAR) {}
    std::unique_ptr<ScriptSymbol> Copy() const override;
    void Check() override;
    void Write(ObjWriter& w) const override;
    void Read(ObjReader& r) override;
    void Dump(std::string& out) const override;
    void Store(ExecutionContext& ctx, const ScriptValue& v) override;
    void Update(ExecutionContext& ctx, const ScriptValue& v, std::int32_t op) override;
    ScriptValue Fetch(ExecutionContext& ctx) override;
    bool IsFrameRelative() const override;
    void PushInitial(ScriptStack& stack) override;
    void Pop(ScriptStack& stack) override;

    std::int32_t offset = 0;
};

class ScriptArgument final : public DataSymbol {
public:
    ScriptArgument() : DataSymbol(SK_ARGUMENT) {}
    std::unique_ptr<ScriptSymbol> Copy() const override;
    void Check() override;
    void Write(ObjWriter& w) const override;
    void Read(ObjReader& r) override;
    void Dump(std::string& out) const override;
    void Store(ExecutionContext& ctx, const ScriptValue& v) override;
    void Update(ExecutionContext& ctx, const ScriptValue& v, std::int32_t op) override;
    ScriptValue Fetch(ExecutionContext& ctx) override;
    bool IsFrameRelative() const override { return true; }

    std::int32_t offset = 0;
};

class ConstObject final : public DataSymbol {
public:
    ConstObject() : DataSymbol(SK_CONST_OBJ) {}
    std::unique_ptr<ScriptSymbol> Copy() const override;
    void Link(const LinkTable& t) override;
    void Dump(std::string& out) const override;
    ScriptValue Fetch(ExecutionContext& ctx) override;
    bool IsFrameRelative() const override { return true; }

    std::uint32_t handle = 0;
};

class ScriptConst final : public DataSymbol {
public:
    ScriptConst() : DataSymbol(SK_CONST) {}
    std::unique_ptr<ScriptSymbol> Copy() const override;
    void Check() override;
    void Dump(std::string& out) const override;
    ScriptValue Fetch(ExecutionContext& ctx) override;
    bool IsFrameRelative() const override;

    ScriptValue value;
    bool used_otherwise = false;
};

class ExternalVariable final : public DataSymbol {
public:
    ExternalVariable() : DataSymbol(SK_EXTERNAL) {}
    std::unique_ptr<ScriptSymbol> Copy() const override;
    void Link(const LinkTable& t) override;
    void Dump(std::string& out) const override;
    void Store(ExecutionContext& ctx, const ScriptValue& v) override;
    void Update(ExecutionContext& ctx, const ScriptValue& v, std::int32_t op) override;
    ScriptValue Fetch(ExecutionContext& ctx) override;

    NativeGetter getter;
    NativeSetter setter;
};

class NativeMember final : public DataSymbol {
public:
    NativeMember() : DataSymbol(SK_MEMBER) {}
    std::unique_ptr<ScriptSymbol> Copy() const override;
    void Link(const LinkTable& t) override;
    void Dump(std::string& out) const override;
    void Store(ExecutionContext& ctx, const ScriptValue& v) override;
    void Update(ExecutionContext& ctx, const ScriptValue& v, std::int32_t op) override;
    ScriptValue Fetch(ExecutionContext& ctx) override;

    NativeGetter getter;
    NativeSetter setter;
};

// The three array kinds share their shape.
class ArraySymbol : public DataSymbol {
public:
    using DataSymbol::DataSymbol;
    std::int32_t DimensionCount() const override { return static_cast<std::int32_t>(shape.dims.size()); }
    ArrayShape shape;

protected:
    std::vector<std::int32_t> PopIdx(ExecutionContext& ctx) const;
};

class ScriptArrayVariable final : public ArraySymbol {
public:
    // The largest element block.
    static constexpr std::int64_t kMaxBlockBytes = 16 << 20;

    ScriptArrayVariable() : ArraySymbol(SK_VAR_ARRAY) {}
    std::unique_ptr<ScriptSymbol> Copy() const override;
    void Check() override;
    void Write(ObjWriter& w) const override;
    void Read(ObjReader& r) override;
    void Dump(std::string& out) const override;
    void Store(ExecutionContext& ctx, const ScriptValue& v) override;
    void Update(ExecutionContext& ctx, const ScriptValue& v, std::int32_t op) override;
    ScriptValue Fetch(ExecutionContext& ctx) override;
    bool IsFrameRelative() const override;
    void PushInitial(ScriptStack& stack) override;
    void Pop(ScriptStack& stack) override;

    std::int32_t offset = 0;

private:
    // The element's bytes in the block (3007 outside it).
    std::uint8_t* Element(ExecutionContext& ctx, const std::vector<std::int32_t>& idx) const;
    ScriptValue ReadElement(ExecutionContext& ctx, const std::uint8_t* e) const;
    void WriteElement(ExecutionContext& ctx, std::uint8_t* e, const ScriptValue& v) const;
};

class ExternalArrayVariable final : public ArraySymbol {
public:
    ExternalArrayVariable() : ArraySymbol(SK_EXTERNAL_ARRAY) {}
    std::unique_ptr<ScriptSymbol> Copy() const override;
    void Link(const LinkTable& t) override;
    void Write(ObjWriter& w) const override;
    void Read(ObjReader& r) override;
    void Dump(std::string& out) const override;
    void Store(ExecutionContext& ctx, const ScriptValue& v) override;
    void Update(ExecutionContext& ctx, const ScriptValue& v, std::int32_t op) override;
    ScriptValue Fetch(ExecutionContext& ctx) override;

    NativeArrayGetter getter;
    NativeArraySetter setter;
};

class NativeMemberArray final : public ArraySymbol {
public:
    NativeMemberArray() : ArraySymbol(SK_MEMBER_ARRAY) {}
    std::unique_ptr<ScriptSymbol> Copy() const override;
    void Link(const LinkTable& t) override;
    void Write(ObjWriter& w) const override;
    void Read(ObjReader& r) override;
    void Dump(std::string& out) const override;
    void Store(ExecutionContext& ctx, const ScriptValue& v) override;
    void Update(ExecutionContext& ctx, const ScriptValue& v, std::int32_t op) override;
    ScriptValue Fetch(ExecutionContext& ctx) override;

    NativeArrayGetter getter;
    NativeArraySetter setter;
};

// A new symbol of the class that a kind byte selects (every byte outside '2'..'A' makes
// a class); null for kinds without a stored form ('4' and 64).
std::unique_ptr<ScriptSymbol> MakeSymbol(std::int32_t kind);

} // namespace qs
