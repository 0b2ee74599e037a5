#pragma once
// The text shown for an exception: the user text of an EQuorvani, the message of any
// other exception, "Onherkenbare exceptie" for none (the desktop library's rule).
#include <exception>
#include <string>

#include "desktop/exceptiontext.hpp"

namespace menu {

using dsk::TranslateQuorException;
// The same rule; used by the menu's exception logger.
std::string TranslateMenuException(const std::exception_ptr& e);

} // namespace menu
