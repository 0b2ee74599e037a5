/*
 * Keeps one handler for failed assertions, which ignores them until another is set, and provides
 * ThrowAssertion as a handler that raises a CQuorException.
 */
#include "quorsupport/assert.hpp"

#include "quorsupport/debuglog.hpp"

namespace {

void IgnoreAssertion(const char*, const char*, int, const std::string&)
{
}

AssertHandler g_handler = &IgnoreAssertion;

} // namespace

void SetAssertHandler(AssertHandler handler)
{
    if (handler == nullptr) {
        // Null is reported through the handler in force, which stays installed.
        g_handler("a_Func!=0", __FILE__, __LINE__, std::string());
        return;
    }
    g_handler = handler;
}

AssertHandler GetAssertHandler()
{
    return g_handler;
}

void ThrowAssertion(const char* expression, const char* file, int line, const std::string& message)
{
    throw CQuorException(FormatString("Assertion fails (%s, %d):\n%s\n%s", file, line, expression, message.c_str()));
}
