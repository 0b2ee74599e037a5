#pragma once
// The assertion mechanism: one replaceable program-wide handler.
#include <exception>
#include <string>

// Condition text, source path, line, message. The result is not used.
using AssertHandler = void (*)(const char* expression, const char* file, int line, const std::string& message);

// Installs a handler; a null handler is refused (reported through the handler in force).
void SetAssertHandler(AssertHandler handler);
// The handler in force; before any is installed, one that does nothing.
AssertHandler GetAssertHandler();

// Builds "Assertion fails (file, line):\nexpression\nmessage" and throws CQuorException.
[[noreturn]] void ThrowAssertion(const char* expression, const char* file, int line, const std::string& message);

class CQuorException : public std::exception {
public:
    CQuorException() = default;
    explicit CQuorException(std::string text) : m_text(std::move(text)) {}
    const char* what() const noexcept override { return m_text.c_str(); }

private:
    std::string m_text;
};

// An asserted condition: when false, the handler in force gets the condition as text.
// A handler that returns lets the code go on.
#define QUOR_ASSERT_MSG(cond, msg)                                                                                     \
    do {                                                                                                               \
        if (!(cond))                                                                                                   \
            GetAssertHandler()(#cond, __FILE__, __LINE__, (msg));                                                      \
    } while (0)
#define QUOR_ASSERT(cond) QUOR_ASSERT_MSG(cond, std::string())
