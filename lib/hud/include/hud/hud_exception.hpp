#pragma once
// The one exception type of the HUD library and the two checks that raise it. Nothing in
// the library catches it; the game's entry point turns it into a fatal error.
#include <exception>
#include <string>

class CHudException : public std::exception {
public:
    explicit CHudException(std::string message) : m_Message(std::move(message)) {}
    const char* what() const noexcept override { return m_Message.c_str(); }

private:
    std::string m_Message;
};

// "HeadUp Display exception in: <file> <line> (<text>)".
std::string HudInPlaceMessage(const char* file, int line, const std::string& text);
[[noreturn]] void HudRaise(const char* file, int line, const std::string& text);
// Raises the in-place shape with this source file and line.
#define HUD_RAISE(text) HudRaise(__FILE__, __LINE__, (text))

// The pointer when it is not null; otherwise raises
// "<text>: Invalid NULL pointer in <file> <line>".
[[noreturn]] void HudRaiseNull(const std::string& text, const char* file, int line);
template <class T>
T* CheckNotNull(T* pointer, const std::string& text, const char* file, int line)
{
    if (pointer == nullptr)
        HudRaiseNull(text, file, line);
    return pointer;
}

// Returns when minimum <= value <= maximum; otherwise raises the in-place shape with the
// given file and line: "Illegal value <v> for range [<min>,<max>]".
void CheckRange(int value, int minimum, int maximum, const char* file, int line);
