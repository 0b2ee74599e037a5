/*
 * Owns one runtime unit built from an object file and drives its life: loading runs "@init" and
 * then "OnLoad", events go to a function found by class and name, and destruction runs "OnUnLoad".
 */
#include "script/module.hpp"

#include <exception>
#include <string>

#include "plat/bytes.hpp"
#include "script/errors.hpp"

namespace qs {

namespace {
// Larger object files are refused like unreadable ones.
constexpr std::size_t kMaxObjectFile = std::size_t(64) << 20;
} // namespace

ScriptModule::~ScriptModule()
{
    if (m_unit) {
        try {
            m_unit->Execute("OnUnLoad");
        } catch (const std::exception&) {
            // A destructor cannot report: runtime errors have been logged already.
        }
    }
}

void ScriptModule::Load(std::string_view file_name, const LinkTable& table)
{
    // Dropped before the read, so if reading or building fails the module has no unit and
    // CallEvent returns false.
    m_unit.reset();
    const auto data = plat::read_file(file_name, kMaxObjectFile);
    if (!data)
        RaiseRuntimeError(RE_OPEN_FILE, "Cannot open objectfile", file_name, "");
    m_unit = std::make_unique<RuntimeUnit>(*data, table);
    if (RuntimeLog()) {
        std::string dump;
        m_unit->Dump(dump);
        LogText(dump);
    }
    m_unit->Execute("@init");
    m_unit->Execute("OnLoad");
}

bool ScriptModule::CallEvent(std::uint32_t argument, std::string_view class_name, std::string_view function_name)
{
    if (!m_unit)
        return false;
    // An unknown function also gives false, just like an empty module.
    ScriptEvent* event = m_unit->FindClassFunction(class_name, function_name);
    if (!event)
        return false;
    return m_unit->FireEvent(argument, event);
}

} // namespace qs
