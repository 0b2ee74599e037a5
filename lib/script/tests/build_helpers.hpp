#pragma once
// Small helpers that build symbols and code in memory for the interpreter's tests.
#include <memory>
#include <string>

#include "script/code.hpp"
#include "script/operators.hpp"
#include "script/symbols.hpp"
#include "script/unit.hpp"

namespace qst {

using namespace qs;

using namespace qs::ops;

template <class T>
T* Add(SymbolTable& table, ScriptSymbol* owner, const std::string& name, std::int32_t type = ST_VOID)
{
    auto s = std::make_unique<T>();
    s->name = name;
    s->type = type;
    return table.Add(std::move(s), owner);
}

inline NativeFunctionSymbol* AddNative(SymbolTable& table, ScriptSymbol* owner, std::int32_t kind,
                                       const std::string& name, std::int32_t type = ST_VOID)
{
    auto s = std::make_unique<NativeFunctionSymbol>(kind);
    s->name = name;
    s->type = type;
    return table.Add(std::move(s), owner);
}

// Runs a function with no arguments on the unit's stack.
inline ScriptValue RunFn(RuntimeUnit& u, ScriptFunction* f)
{
    return f->Call(u.stack);
}

} // namespace qst
