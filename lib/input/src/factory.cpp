/*
 * Raises the factory's exception, putting the throwing file and line before the given reason.
 */
#include "input/factory.hpp"

#include "quorsupport/debuglog.hpp"

namespace inputfac {

void ThrowFacMan(const char* file, int line, const std::string& message)
{
    throw CFacManException(FormatString("FacMan exception in: %s (%d)\n", file, line) + message);
}

} // namespace inputfac
