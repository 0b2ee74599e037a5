#pragma once
// The runtime's face towards the program: loads one compiled script object file into a
// runtime unit, runs its initialisation and "OnLoad", fires its events by class and name,
// and runs "OnUnLoad" when destroyed.
#include <cstdint>
#include <memory>
#include <string_view>

#include "script/link.hpp"
#include "script/unit.hpp"

namespace qs {

class ScriptModule {
public:
    ScriptModule() = default;
    virtual ~ScriptModule();
    ScriptModule(const ScriptModule&) = delete;
    ScriptModule& operator=(const ScriptModule&) = delete;

    // Opens the file through the path resolver (3006 when it cannot be read), builds the
    // unit (3003, 3012, link errors), logs its dump, runs "@init" and "OnLoad".
    void Load(std::string_view file_name, const LinkTable& table);
    // True when the event ran code; false for a missing class or method, a method that is
    // not an event, or an event that found neither a handler nor code of its own.
    bool CallEvent(std::uint32_t argument, std::string_view class_name, std::string_view function_name);

    RuntimeUnit* Unit() const { return m_unit.get(); }

private:
    std::unique_ptr<RuntimeUnit> m_unit;
};

} // namespace qs
