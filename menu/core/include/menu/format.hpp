#pragma once
// The menu formats through the desktop library's one checked formatter.
#include "desktop/format.hpp"

namespace menu {

using dsk::Format;
using dsk::FormatArg;

} // namespace menu
