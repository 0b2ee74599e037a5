#pragma once
// The text shown for an exception: the user text of an EQuorvani, the message of any
// other exception, "Onherkenbare exceptie" for none.
#include <exception>
#include <string>

namespace menu {

std::string TranslateQuorException(const std::exception_ptr& e);
// The same rule; used by the menu's exception logger.
std::string TranslateMenuException(const std::exception_ptr& e);

} // namespace menu
