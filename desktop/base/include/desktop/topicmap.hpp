#pragma once
// Help topic maps: text files of "GLOBAL CONST <topic> = <context>" lines that tie help
// topic names to the contexts of a help file. The menu's help module and the service
// tool's help-context table read them.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dsk {

// The largest topic map read (a map holds a line per help topic).
inline constexpr std::size_t kMaxTopicMapBytes = std::size_t{4} << 20;

// The topics of a map's text (names in capitals, in file order). Every line is taken in
// capitals; empty lines and lines beginning with "REM" are skipped; others fail the
// assertions "No prefix on line %d" and "No separator on line %d" (lines count from 1).
// The context is the whole number after the equals sign and its blanks; another value
// raises "'%s' is not a valid integer value".
std::vector<std::pair<std::string, int>> ParseTopicMap(std::string_view text);
// The topics of a map file, read through the file access: a file that cannot be read gives
// none, one larger than kMaxTopicMapBytes raises.
std::vector<std::pair<std::string, int>> ReadTopicMap(const std::string& file);

} // namespace dsk
