#pragma once
// The input library's exception: "Input exception in: <file> (<line>)\n" then the reason.
#include <exception>
#include <string>

class CInputException : public std::exception {
public:
    explicit CInputException(std::string message) : m_Message(std::move(message)) {}
    const char* what() const noexcept override { return m_Message.c_str(); }

private:
    std::string m_Message;
};

// Builds the message from the raising file and line and a printf-style reason.
[[noreturn]] void ThrowInputException(const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

#define INPUT_THROW(...) ThrowInputException(__FILE__, __LINE__, __VA_ARGS__)
