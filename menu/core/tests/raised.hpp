#pragma once
// The message of the exception a call raises, for the menu test programs' checks of what
// the menu refuses (one copy for them all: the menu's other test programs take this folder
// as an include folder).
#include <string>
#include <utility>

#include "desktop/quorobj.hpp"
#include "testsupport/testsupport.hpp"

namespace menutest {

// The message of the assertion failure `f` raises, or "<nothing raised>".
template <typename F>
std::string raised_assertion(F&& f)
{
    return testsupport::raised_text<dsk::EAssertionFailed>(std::forward<F>(f));
}

// The message of any exception of the desktop library `f` raises, or "<nothing raised>".
template <typename F>
std::string raised_error(F&& f)
{
    return testsupport::raised_text<dsk::Exception>(std::forward<F>(f));
}

} // namespace menutest
