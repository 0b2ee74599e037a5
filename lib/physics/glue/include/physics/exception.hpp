#pragma once
// The physics glue's exception: "Physics exception in: <file> (<line>)\n" followed
// directly by the message. The game's top-level catch ends with its text.
#include <exception>
#include <string>

class CPhysicsException : public std::exception {
public:
    CPhysicsException(const char* a_File, int a_Line, const std::string& a_Message);
    const char* what() const noexcept override { return m_Text.c_str(); }

private:
    std::string m_Text;
};
