#pragma once
// Values as the tests write them (I(3), D(1.5), S("x")) and the code of the runtime error
// that a call raises.
#include <cstdint>

#include "script/errors.hpp"
#include "script/value.hpp"

namespace qst {

inline qs::ScriptValue I(std::int32_t v)
{
    return qs::ScriptValue(v);
}
inline qs::ScriptValue D(double v)
{
    return qs::ScriptValue(v);
}
inline qs::ScriptValue S(const char* v)
{
    return qs::ScriptValue(v);
}

// The code of the runtime error that `f` raises, 0 when it returns.
template <class F>
int error_code(F&& f)
{
    try {
        f();
    } catch (const qs::CQSRuntimeError& e) {
        return e.code;
    }
    return 0;
}

} // namespace qst
