/*
 * Passes the exception to the desktop library's translator with its own prefix.
 */
#include "menu/gamemenuexception.hpp"

namespace menu {

std::string TranslateMenuException(const std::exception_ptr& e)
{
    return dsk::TranslateException(e, "TranslateMenuException: ");
}

} // namespace menu
