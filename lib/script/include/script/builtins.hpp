#pragma once
// The functions every script can call besides the program's natives: random numbers,
// clock, console, time and four text functions. One table for the whole program, built by
// the first link step.
#include "script/link.hpp"

namespace qs {

// The table (empty until EnsureBuiltinTable).
const LinkTable& BuiltinTable();
// Builds the table when it is still empty.
void EnsureBuiltinTable();

} // namespace qs
