/*
 * Gives script types their display names and guards access to values: text can be read only from a
 * string value, and argument indexes are checked.
 */
#include "script/value.hpp"

#include <stdexcept>

#include "script/errors.hpp"

namespace qs {

const char* TypeName(std::int32_t type)
{
    switch (type) {
    case ST_VOID:
        return "Void";
    case ST_DOUBLE:
        return "Double";
    case ST_INT:
        return "Int";
    case ST_STRING:
        return "String";
    default:
        return "Class";
    }
}

std::string ScriptValue::GetString() const
{
    return Text();
}

// Doesn't convert: a number raises an error instead of being turned into text.
const std::string& ScriptValue::Text() const
{
    if (m_kind != ST_STRING)
        RaiseInvalidOperation();
    return m_text;
}

const ScriptValue& ScriptArgs::at(std::size_t i) const
{
    if (i >= m_values.size())
        throw std::out_of_range("invalid vector<T> subscript");
    return m_values[i];
}

} // namespace qs
