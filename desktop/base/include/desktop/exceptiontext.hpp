#pragma once
// The text shown to the user for an exception: the user text of an EQuorvani, the message
// of any other exception, "Onherkenbare exceptie" for none, and "<routine>: Onherkenbare
// exceptie" for a raised value that is no exception.
#include <exception>
#include <string>

namespace dsk {

// `routine` names the caller in the last case ("TranslateQuorException: ").
std::string TranslateException(const std::exception_ptr& e, const char* routine);
std::string TranslateQuorException(const std::exception_ptr& e);

} // namespace dsk
