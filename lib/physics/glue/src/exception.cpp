/*
 * Puts the source name and line before the message, on a separate line.
 */
#include "physics/exception.hpp"

#include "quorsupport/debuglog.hpp"

CPhysicsException::CPhysicsException(const char* a_File, int a_Line, const std::string& a_Message)
    : m_Text(FormatString("Physics exception in: %s (%d)\n", a_File, a_Line) + a_Message)
{
}
