/*
 * Builds the tree of script symbols: tables own symbols, and classes, functions and events are
 * symbols that own further tables. On loading, SymbolTable::Read picks an object by its kind byte
 * through MakeSymbol and lets it read its own fields, so each Read has to take fields in the order
 * its Write stores them. Link then looks up native addresses by name, and Call takes arguments off
 * the script stack. The nil handle is one value for the whole process, and calls on methods and
 * events check their object against it.
 */
#include "script/symbols.hpp"

#include "plat/crt.hpp"
#include "script/builtins.hpp"
#include "script/code.hpp"
#include "script/errors.hpp"
#include "script/objfile.hpp"

namespace qs {
namespace {

std::uint32_t g_nil_handle = 0;

// Smallest stored symbol: kind, empty name, type, empty reference.
constexpr std::size_t kMinSymbolBytes = 5;

} // namespace

// RuntimeUnit::LinkCpp sets this on each link, so linking a unit whose table has another nil
// handle also changes the nil checks of units linked earlier.
void SetNilHandle(std::uint32_t handle)
{
    g_nil_handle = handle;
}

std::uint32_t NilHandle()
{
    return g_nil_handle;
}

// ---- ScriptSymbol ----

std::string ScriptSymbol::TypeText() const
{
    if (type == ST_OBJECT && type_class)
        return type_class->name;
    return TypeName(type);
}

void ScriptSymbol::Write(ObjWriter& w) const
{
    w.Byte(static_cast<std::uint8_t>(kind));
    w.String(name);
    w.Byte(static_cast<std::uint8_t>(type));
    w.Reference(type_class);
}

// Consumes the kind byte again, because SymbolTable::Read only peeked at it to choose which object
// to create.
void ScriptSymbol::Read(ObjReader& r)
{
    kind = r.Byte();
    name = r.String();
    type = r.Byte();
    // The class may come later in the file, so the pointer is filled in when RuntimeUnit::ReadFile
    // resolves the pending references. The callback holds this symbol and the reader, and both
    // must stay where they are until then.
    r.Reference([this, &r](ScriptSymbol* s) {
        auto* c = dynamic_cast<ScriptClass*>(s);
        if (!c)
            r.Malformed();
        type_class = c;
    });
    LogPrintf("Basic item info has been read: name %s type %s idx %d\n", name.c_str(), TypeName(type), index);
}

void ScriptSymbol::Dump(std::string& out) const
{
    out += std::to_string(kind);
    out += ' ';
    out += name;
    out += '\n';
}

// ---- SymbolTable ----

SymbolTable::SymbolTable(const SymbolTable& o)
{
    CopyFrom(o, nullptr);
}

// Replaces the contents with deep copies. A null owner leaves each copy with the owner of its
// source, which is what the copy constructor asks for. The source must be a different table, since
// this one is cleared before the loop reads it.
void SymbolTable::CopyFrom(const SymbolTable& o, ScriptSymbol* owner)
{
    m_syms.clear();
    for (const auto& s : o.m_syms) {
        auto c = s->Copy();
        Add(std::move(c), owner ? owner : s->owner);
    }
}

// Ignores case and returns the first match, so a later symbol whose name differs only in case
// can't be reached by name. Gives null when nothing matches.
ScriptSymbol* SymbolTable::Find(std::string_view name) const
{
    for (const auto& s : m_syms)
        if (plat::iequals(s->name, name))
            return s.get();
    return nullptr;
}

ScriptSymbol* SymbolTable::at(std::size_t i) const
{
    if (i >= m_syms.size())
        throw std::out_of_range("invalid vector<T> subscript");
    return m_syms[i].get();
}

// Const covers only the table itself: the symbols behind its pointers are changed by Link, and by
// Layout below.
void SymbolTable::Link(const LinkTable& table) const
{
    for (const auto& s : m_syms)
        s->Link(table);
}

void SymbolTable::Layout() const
{
    for (const auto& s : m_syms)
        s->Layout();
}

void SymbolTable::Check() const
{
    for (const auto& s : m_syms)
        s->Check();
}

void SymbolTable::Dump(std::string& out) const
{
    for (std::size_t i = 0; i < m_syms.size(); ++i) {
        if (i)
            out += ", ";
        m_syms[i]->Dump(out);
    }
}

void SymbolTable::Write(ObjWriter& w) const
{
    w.Int32(static_cast<std::int32_t>(m_syms.size()));
    for (const auto& s : m_syms)
        s->Write(w);
}

void SymbolTable::Read(ObjReader& r, ScriptSymbol* owner)
{
    const std::int32_t n = r.Count(kMinSymbolBytes);
    // A step of a stored reference holds its index as a signed 16-bit number, so a larger table
    // would have symbols that no reference could name.
    if (n > 32767)
        r.Malformed();
    m_syms.clear();
    for (std::int32_t i = 0; i < n; ++i) {
        auto sym = MakeSymbol(r.PeekByte());
        if (!sym)
            r.Malformed();
        // The table owns the symbol before its fields are read, so the address that its reference
        // callbacks keep stays valid when the local pointer goes away.
        ScriptSymbol* raw = Add(std::move(sym), owner);
        // Reading nests: a class or function comes back into SymbolTable::Read for its own tables,
        // and each level is bracketed by Enter and Leave.
        r.Enter();
        raw->Read(r);
        r.Leave();
    }
}

// ---- ScriptClass ----

std::unique_ptr<ScriptSymbol> ScriptClass::Copy() const
{
    auto c = std::make_unique<ScriptClass>(kind);
    c->owner = owner;
    c->name = name;
    c->type_class = type_class;
    c->type = type;
    c->index = index;
    // The nested symbols must belong to the copy. With the old owner, a copied method would still
    // take its class name from the original when it links or reports an error.
    c->members.CopyFrom(members, c.get());
    c->methods.CopyFrom(methods, c.get());
    return c;
}

// Only methods are laid out, as members get no stack offset from this class.
void ScriptClass::Layout()
{
    methods.Layout();
}

void ScriptClass::Link(const LinkTable& t)
{
    members.Link(t);
    methods.Link(t);
}

void ScriptClass::Write(ObjWriter& w) const
{
    ScriptSymbol::Write(w);
    members.Write(w);
    methods.Write(w);
}

void ScriptClass::Read(ObjReader& r)
{
    ScriptSymbol::Read(r);
    members.Read(r, this);
    methods.Read(r, this);
}

void ScriptClass::Dump(std::string& out) const
{
    out += "Class ";
    out += name;
    out += '\n';
    members.Dump(out);
    methods.Dump(out);
}

// ---- FunctionSymbol ----

void FunctionSymbol::Layout()
{
    // Arguments lie below the frame base, so offsets are negative and are given from the last
    // argument back. For a double followed by an int, the int gets -4 and the double -4 - 8 = -12.
    std::int32_t sum = 0;
    for (auto it = arguments.end(); it != arguments.begin();) {
        --it;
        auto* a = dynamic_cast<ScriptArgument*>(it->get());
        const std::int32_t size = ScriptStack::SizeOf((*it)->type);
        sum -= size;
        if (a)
            a->offset = sum;
    }
}

void FunctionSymbol::Write(ObjWriter& w) const
{
    ScriptSymbol::Write(w);
    arguments.Write(w);
}

void FunctionSymbol::Read(ObjReader& r)
{
    ScriptSymbol::Read(r);
    arguments.Read(r, this);
}

// The last declared argument is on top of the stack, so values come off from last to first, each
// with the size of its own declared type. They are appended to the list in that same order.
ScriptArgs FunctionSymbol::PopArguments(ScriptStack& stack) const
{
    ScriptArgs list;
    list.reserve(arguments.size());
    for (auto it = arguments.end(); it != arguments.begin();) {
        --it;
        list.push_back(stack.PopValue((*it)->type));
    }
    return list;
}

void FunctionSymbol::DumpArguments(std::string& out) const
{
    out += '(';
    arguments.Dump(out);
    out += ")\n";
}

// ---- native functions and methods ----

std::unique_ptr<ScriptSymbol> NativeFunctionSymbol::Copy() const
{
    // The copy constructor has already copied the arguments, but with their old owner. CopyFrom
    // clears them and copies again with the new function as owner.
    auto c = std::make_unique<NativeFunctionSymbol>(*this);
    c->arguments.CopyFrom(arguments, c.get());
    return c;
}

void NativeFunctionSymbol::Link(const LinkTable& t)
{
    const LinkTable* table = &t;
    // Built-ins are looked up in their own table and ignore the one passed in. If the name isn't
    // found, the address stays as it was, and Call raises an error while it is null.
    if (IsBuiltin()) {
        EnsureBuiltinTable();
        table = &BuiltinTable();
    }
    if (const auto* item = table->FindItem(LINK_FUNCTION, name))
        address = static_cast<const LinkFunction*>(item)->function;
}

ScriptValue NativeFunctionSymbol::Call(ScriptStack& stack)
{
    if (!address)
        RaiseInvalidOperation();
    const ScriptArgs args = PopArguments(stack);
    return address(args);
}

void NativeFunctionSymbol::Dump(std::string& out) const
{
    out += QualifiedName();
    DumpArguments(out);
}

std::unique_ptr<ScriptSymbol> NativeMethod::Copy() const
{
    auto c = std::make_unique<NativeMethod>(*this);
    c->arguments.CopyFrom(arguments, c.get());
    return c;
}

std::string NativeMethod::QualifiedName() const
{
    return (owner ? owner->name : std::string()) + "." + name;
}

void NativeMethod::Link(const LinkTable& t)
{
    if (const auto* item = t.FindClassItem(LINK_METHOD, owner ? owner->name : std::string(), name))
        address = static_cast<const LinkMethod*>(item)->method;
}

// The object handle lies above the arguments and has to be popped first. When the nil check or the
// address check raises, the handle is already gone but the arguments are still on the stack.
ScriptValue NativeMethod::Call(ScriptStack& stack)
{
    const std::uint32_t object = stack.Pop4();
    if (object == NilHandle())
        RaiseRuntimeError(RE_NIL_OBJECT, "Cannot invoke method for NIL object", QualifiedName(),
                          owner ? owner->name : std::string());
    if (!address)
        RaiseInvalidOperation();
    const ScriptArgs args = PopArguments(stack);
    return address(object, args);
}

void NativeMethod::Dump(std::string& out) const
{
    out += "Method ";
    out += QualifiedName();
    DumpArguments(out);
}

// ---- events ----

std::unique_ptr<ScriptSymbol> ScriptEvent::Copy() const
{
    auto c = std::make_unique<ScriptEvent>(*this);
    c->handlers.CopyFrom(handlers, c.get());
    return c;
}

void ScriptEvent::Layout()
{
    ScriptFunction::Layout();
    handlers.Layout();
}

void ScriptEvent::Write(ObjWriter& w) const
{
    ScriptFunction::Write(w);
    handlers.Write(w);
}

void ScriptEvent::Read(ObjReader& r)
{
    ScriptFunction::Read(r);
    handlers.Read(r, this);
}

std::string ScriptEvent::QualifiedName() const
{
    return (owner ? owner->name : std::string()) + "." + name;
}

ScriptValue ScriptEvent::Call(ScriptStack& stack)
{
    // Reads the top four bytes without popping them, because the handler or the event's own code
    // still takes them as its argument.
    const std::uint32_t arg = stack.ReadInt(stack.Used() - 4);
    if (arg == NilHandle())
        RaiseRuntimeError(RE_NIL_OBJECT, "Cannot fire event for NIL object", QualifiedName(),
                          owner ? owner->name : std::string());
    // The first handler bound to this object runs in place of the event's own code. With 7 on the
    // stack, a handler whose bound object has handle 7 is called, and later matches are ignored.
    for (const auto& h : handlers) {
        auto* handler = dynamic_cast<ScriptEventHandler*>(h.get());
        if (handler && handler->bound && handler->bound->handle == arg)
            return handler->Call(stack);
    }
    return CallOwnCode(stack);
}

// Returns 1 if code ran and 0 if the event has none, which RuntimeUnit::FireEvent turns into true
// or false. Without code there is no frame to run, so the arguments are dropped here to keep the
// stack level.
ScriptValue ScriptEvent::CallOwnCode(ScriptStack& stack)
{
    if (!HasCode()) {
        DropArguments(stack);
        return ScriptValue(std::int32_t(0));
    }
    RunFrame(stack);
    return ScriptValue(std::int32_t(1));
}

std::unique_ptr<ScriptSymbol> ScriptEventHandler::Copy() const
{
    auto c = std::make_unique<ScriptEventHandler>(*this);
    c->handlers.CopyFrom(handlers, c.get());
    return c;
}

void ScriptEventHandler::Write(ObjWriter& w) const
{
    ScriptEvent::Write(w);
    w.Reference(bound);
}

void ScriptEventHandler::Read(ObjReader& r)
{
    ScriptEvent::Read(r);
    // Handlers of class events are read along with the classes, ahead of the constant objects, so
    // the bound object can only be looked up once the whole file is read.
    r.Reference([this, &r](ScriptSymbol* s) {
        auto* c = dynamic_cast<ConstObject*>(s);
        if (!c)
            r.Malformed();
        bound = c;
    });
}

std::string ScriptEventHandler::QualifiedName() const
{
    return (bound ? bound->name : std::string()) + "." + name;
}

// Runs the handler's code directly; the search for a matching object was done by
// ScriptEvent::Call.
ScriptValue ScriptEventHandler::Call(ScriptStack& stack)
{
    RunFrame(stack);
    return ScriptValue(std::int32_t(1));
}

// ---- kind dispatch ----

std::unique_ptr<ScriptSymbol> MakeSymbol(std::int32_t kind)
{
    switch (kind) {
    case SK_MEMBER:
        return std::make_unique<NativeMember>();
    case SK_MEMBER_ARRAY:
        return std::make_unique<NativeMemberArray>();
    case SK_ARGUMENT:
        return std::make_unique<ScriptArgument>();
    case SK_CONST_OBJ:
        return std::make_unique<ConstObject>();
    case SK_VAR:
        return std::make_unique<ScriptVariable>();
    case SK_VAR_ARRAY:
        return std::make_unique<ScriptArrayVariable>();
    case SK_EXTERNAL:
        return std::make_unique<ExternalVariable>();
    case SK_EXTERNAL_ARRAY:
        return std::make_unique<ExternalArrayVariable>();
    case SK_FUNCTION:
        return std::make_unique<ScriptFunction>();
    case SK_METHOD:
        return std::make_unique<NativeMethod>();
    case SK_EVENT:
        return std::make_unique<ScriptEvent>();
    case SK_EVENT_HANDLER:
        return std::make_unique<ScriptEventHandler>();
    case SK_BUILTIN:
    case SK_EXTERNAL_FUNCTION:
        return std::make_unique<NativeFunctionSymbol>(kind);
    // These kinds have no stored form; SymbolTable::Read treats the null as a malformed file.
    case SK_CONST:
    case SK_NO_FORM:
        return nullptr;
    // Any other byte becomes a class that keeps that byte as its kind. Only SK_CLASS can be
    // reached through a reference, as table_for in the unit code accepts no other class kind.
    default:
        return std::make_unique<ScriptClass>(kind);
    }
}

} // namespace qs
