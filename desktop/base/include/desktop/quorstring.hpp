#pragma once
// Text routines of the base library; positions count from 1.
#include <string>

namespace dsk {

// Removes accelerator marks: a single `ch` goes, of a doubled one the first stays, and a
// trailing one goes ("&Open" -> "Open", "A && B" -> "A & B", "x&" -> "x").
std::string RemoveSingleChars(char ch, std::string s);

} // namespace dsk
