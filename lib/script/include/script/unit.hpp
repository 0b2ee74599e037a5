#pragma once
// A runtime unit: one compiled script's symbol tables, linked against the program's natives,
// with the stack machine's stack on which its globals live. It is the root symbol.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "script/link.hpp"
#include "script/stack.hpp"
#include "script/symbols.hpp"

namespace qs {

class RuntimeUnit final : public ScriptSymbol {
public:
    // An empty unit for code built in memory (version 27, time 0); call Layout and
    // PutGlobalsOnStack when its symbols are complete.
    RuntimeUnit();
    // Loading: reads the object file's bytes (3003 for another version, 3012 for a malformed
    // file), links against the table (throws CQSLinkErrors) and puts the globals on the stack.
    RuntimeUnit(std::span<const std::uint8_t> file, const LinkTable& table);
    // Reading only, without linking or globals (for dumps of a file).
    static std::unique_ptr<RuntimeUnit> ReadOnly(std::span<const std::uint8_t> file);
    ~RuntimeUnit() override;

    std::unique_ptr<ScriptSymbol> Copy() const override;
    bool IsRoot() const override { return true; }
    void Layout() override;
    void Write(ObjWriter& w) const override;
    void Dump(std::string& out) const override;
    std::vector<std::uint8_t> WriteFile() const;

    // The link step: a working copy of the table, the built-in table, the nil handle
    // published, every table linked; all link errors thrown together.
    void LinkCpp(const LinkTable& table);
    void PutGlobalsOnStack();
    // Runs a global function by name (a missing name only logs).
    void Execute(std::string_view function_name);
    // Fires an event with one 32-bit argument: true when code ran.
    bool FireEvent(std::uint32_t argument, ScriptFunction* event);
    // The event `functionName` of class `className`, or null (also for other methods).
    ScriptEvent* FindClassFunction(std::string_view class_name, std::string_view function_name) const;

    std::int32_t version = 27;
    std::int32_t compile_time = 0;
    SymbolTable classes;
    SymbolTable global_funcs;
    SymbolTable globals;
    SymbolTable ext_vars;
    SymbolTable const_objs;
    SymbolTable consts;
    ScriptStack stack;

private:
    void ReadFile(std::span<const std::uint8_t> file);
};

} // namespace qs
