/*
 * Loads a compiled script unit, links it to native code and runs its functions and events. The
 * constructor reads the file, links, then pushes the globals, which stay at the bottom of the
 * unit's stack while calls work above them. A unit built in memory needs Layout before
 * PutGlobalsOnStack, so that offsets and pushed values agree. Reading happens in two passes: the
 * tables first, then the references between symbols.
 */
#include "script/unit.hpp"

#include <ctime>

#include "script/builtins.hpp"
#include "script/code.hpp"
#include "script/errors.hpp"
#include "script/objfile.hpp"

namespace qs {
namespace {

// The C library's textual form of a time (ends with a line end).
std::string ctime_text(std::int32_t t)
{
    // The text is in the machine's local time zone, so the same unit can print differently
    // elsewhere.
    const std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    if (!localtime_r(&tt, &tm))
        return "???\n";
    char buf[64];
    if (!asctime_r(&tm, buf))
        return "???\n";
    return buf;
}

// The table of `current` that holds symbols of `kind`, or null.
const SymbolTable* table_for(const ScriptSymbol* current, std::uint8_t kind)
{
    // A null result means that this symbol can't contain the given kind, which ReadFile reports as
    // a malformed reference.
    if (current->IsRoot()) {
        const auto* u = static_cast<const RuntimeUnit*>(current);
        switch (kind) {
        case SK_CONST_OBJ:
            return &u->const_objs;
        case SK_VAR:
        case SK_VAR_ARRAY:
            return &u->globals;
        case SK_EXTERNAL:
        case SK_EXTERNAL_ARRAY:
            return &u->ext_vars;
        case SK_FUNCTION:
        case SK_BUILTIN:
        case SK_EXTERNAL_FUNCTION:
            return &u->global_funcs;
        case SK_CLASS:
            return &u->classes;
        default:
            return nullptr;
        }
    }
    if (current->IsFunction()) {
        const auto* f = static_cast<const FunctionSymbol*>(current);
        if (kind == SK_ARGUMENT)
            return &f->arguments;
        // Native functions have arguments but no locals, and only events have handlers, so each
        // step down needs its own type check.
        if (const auto* sf = dynamic_cast<const ScriptFunction*>(f)) {
            if (kind == SK_VAR || kind == SK_VAR_ARRAY)
                return &sf->locals;
            if (kind == SK_EVENT_HANDLER)
                if (const auto* ev = dynamic_cast<const ScriptEvent*>(f))
                    return &ev->handlers;
        }
        return nullptr;
    }
    // Events are found in the methods table along with the native methods.
    if (current->IsClass() && current->kind == SK_CLASS) {
        const auto* c = static_cast<const ScriptClass*>(current);
        if (kind == SK_MEMBER || kind == SK_MEMBER_ARRAY)
            return &c->members;
        if (kind == SK_METHOD || kind == SK_EVENT)
            return &c->methods;
    }
    return nullptr;
}

[[noreturn]] void malformed_reference(std::size_t at)
{
    RaiseRuntimeError(RE_MALFORMED, FormatText("malformed objectfile at byte %zu", at), "", "");
}

} // namespace

RuntimeUnit::RuntimeUnit() : ScriptSymbol(SK_UNIT)
{
}

RuntimeUnit::RuntimeUnit(std::span<const std::uint8_t> file, const LinkTable& table) : ScriptSymbol(SK_UNIT)
{
    // The order matters: if linking throws, construction ends before any global is pushed.
    ReadFile(file);
    LogText("Construct RT Unit");
    LinkCpp(table);
    PutGlobalsOnStack();
    LogText("Globals have been put on stack\n");
}

// Reads the tables without linking or pushing globals, which is enough for Dump or WriteFile.
std::unique_ptr<RuntimeUnit> RuntimeUnit::ReadOnly(std::span<const std::uint8_t> file)
{
    auto u = std::make_unique<RuntimeUnit>();
    u->ReadFile(file);
    return u;
}

RuntimeUnit::~RuntimeUnit() = default;

std::unique_ptr<ScriptSymbol> RuntimeUnit::Copy() const
{
    // A unit owns a stack with live globals: it is never copied.
    RaiseInvalidOperation();
}

void RuntimeUnit::ReadFile(std::span<const std::uint8_t> file)
{
    ObjReader r(file);
    version = r.Int32();
    LogPrintf("Compiler version: %d\n", version);
    compile_time = r.Int32();
    LogPrintf("Compilation time: %s\n", ctime_text(compile_time).c_str());
    // Checked before any table is read, since the layout of the rest depends on the version.
    if (version != kObjectFileVersion)
        RaiseRuntimeError(
            RE_VERSION,
            FormatText("runtimelib version (%d) differs from objectfile version(%d)", kObjectFileVersion, version), "",
            "");
    // The tables must be read in the order that Write stores them.
    classes.Read(r, this);
    globals.Read(r, this);
    ext_vars.Read(r, this);
    const_objs.Read(r, this);
    global_funcs.Read(r, this);

    // References wait until every table is read because they may point forward. Errors found here
    // report this end position, not the place of the bad reference.
    const std::size_t end = r.Pos();
    for (auto& p : r.pending) {
        ScriptSymbol* current = this;
        // Steps are stored innermost first, so the walk from the unit goes backwards. With steps
        // {method 2, class 1} it takes classes[1] and then methods[2] of that class.
        for (std::size_t i = p.steps.size(); i-- > 0;) {
            const SymbolTable* t = table_for(current, p.steps[i].kind);
            if (!t)
                malformed_reference(end);
            // A negative index is replaced by the table's size, so that at() throws instead of
            // reading out of range.
            const std::int16_t at = p.steps[i].index;
            current = t->at(at < 0 ? t->size() : static_cast<std::size_t>(at));
            // A step names its symbol's own kind (so a class stored as 'Z' is never named).
            if (current->kind != p.steps[i].kind)
                malformed_reference(end);
        }
        p.store(current);
    }
    r.pending.clear();
}

void RuntimeUnit::LinkCpp(const LinkTable& table)
{
    const LinkTable working(table);
    EnsureBuiltinTable();
    SetNilHandle(working.nil_handle);
    LogPrintf("LinkCpp, linktable contains %d items\n", static_cast<int>(table.size()));
    // The error list is shared, so errors left by an earlier link would otherwise make this one
    // fail.
    ClearLinkErrors();
    global_funcs.Link(working);
    ext_vars.Link(working);
    classes.Link(working);
    const_objs.Link(working);
    LogPrintf("%d link errors", static_cast<int>(LinkErrors().size()));
    // Thrown only after all four tables are linked, so one exception carries the errors of the
    // whole unit.
    if (!LinkErrors().empty())
        throw CQSLinkErrors{LinkErrors()};
}

// Expects an empty stack, as Layout counts global offsets from its bottom. The push order has to
// be the table order that Layout used.
void RuntimeUnit::PutGlobalsOnStack()
{
    for (const auto& g : globals) {
        auto* d = dynamic_cast<DataSymbol*>(g.get());
        if (!d)
            RaiseInvalidOperation();
        d->PushInitial(stack);
    }
}

void RuntimeUnit::Layout()
{
    // Each global starts where the previous one ends: a double followed by an int get offsets 0
    // and 8.
    std::int32_t sum = 0;
    for (const auto& g : globals) {
        if (auto* v = dynamic_cast<ScriptVariable*>(g.get())) {
            v->offset = sum;
            sum += ScriptStack::SizeOf(v->type);
        } else if (auto* a = dynamic_cast<ScriptArrayVariable*>(g.get())) {
            a->offset = sum;
            sum += 4; // the slot holds the block's id
        }
    }
    global_funcs.Layout();
    classes.Layout();
}

// Stores the version and time in place of the usual symbol fields. The consts table is not
// written, so a unit read from a file gets none from it.
void RuntimeUnit::Write(ObjWriter& w) const
{
    w.Int32(version);
    w.Int32(compile_time);
    classes.Write(w);
    globals.Write(w);
    ext_vars.Write(w);
    const_objs.Write(w);
    global_funcs.Write(w);
}

std::vector<std::uint8_t> RuntimeUnit::WriteFile() const
{
    ObjWriter w;
    Write(w);
    return w.Data();
}

void RuntimeUnit::Dump(std::string& out) const
{
    out += "\nCompilationtime ";
    out += ctime_text(compile_time);
    out += "\n";
    const std::int32_t v = version;
    // The version prints as three parts: 123 becomes 1.2.3.
    out += "Compiler version " + std::to_string(v / 100) + "." + std::to_string((v % 100) / 10) + "." +
           std::to_string(v % 10) + "\n";
    const std::pair<const char*, const SymbolTable*> tables[] = {
        {"\nClasses:\n", &classes},   {"\nGlobal funcs:\n", &global_funcs}, {"\nGlobals:\n", &globals},
        {"\nExt vars:\n", &ext_vars}, {"\nConst objs:\n", &const_objs},     {"\nConsts:\n", &consts},
    };
    for (const auto& [heading, table] : tables) {
        out += heading;
        table->Dump(out);
        out += "\n";
    }
}

// An undefined name is logged and skipped, not raised. Nothing is pushed here, so a function with
// arguments needs them on the stack already; its result is discarded.
void RuntimeUnit::Execute(std::string_view function_name)
{
    auto* f = dynamic_cast<FunctionSymbol*>(global_funcs.Find(function_name));
    if (!f) {
        LogPrintf("Execute skipped: function %s not defined\n", std::string(function_name).c_str());
        return;
    }
    (void)f->Call(stack);
}

bool RuntimeUnit::FireEvent(std::uint32_t argument, ScriptFunction* event)
{
    if (!event)
        RaiseRuntimeError(RE_NULL_EVENT, "Call to NULL event handler", "", "");
    // Exactly one value is pushed below, and the call removes as many as are declared, so any
    // other count would leave the stack uneven.
    if (event->arguments.size() != 1)
        RaiseRuntimeError(RE_EVENT_ARGS, "incorrect number of arguments to eventhandler", event->QualifiedName(),
                          event->owner ? event->owner->name : std::string());
    stack.Push4(argument);
    return event->Call(stack).AsInt() != 0;
}

// Both names ignore case. Gives null if the class or function is missing, or if the function is a
// native method and not an event.
ScriptEvent* RuntimeUnit::FindClassFunction(std::string_view class_name, std::string_view function_name) const
{
    auto* c = dynamic_cast<ScriptClass*>(classes.Find(class_name));
    if (!c)
        return nullptr;
    auto* f = dynamic_cast<FunctionSymbol*>(c->methods.Find(function_name));
    if (!f || !f->IsEvent())
        return nullptr;
    return static_cast<ScriptEvent*>(f);
}

} // namespace qs
