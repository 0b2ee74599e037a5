#pragma once
// String helpers of the menu: positions are 1-based, as the callers count them. The
// search and replace-all are the desktop library's.
#include <string>

#include "desktop/quorstring.hpp"

namespace menu {

using dsk::PosFrom;
using dsk::ReplaceAll;
// The last `length` characters (the whole text when shorter); a negative length is the
// assertion "RightStr: aLength must be >= 0".
std::string RightStr(const std::string& text, int length);

} // namespace menu
