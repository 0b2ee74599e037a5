#pragma once
// Help topic maps: text files of "GLOBAL CONST <topic> = <context>" lines that tie help
// topic names to the contexts of a help file. The menu's help module and the service
// tool's help-context table read them.
#include <string>
#include <utility>
#include <vector>

namespace dsk {

// Reads a topic map (names in capitals, in file order). Every line is taken in capitals;
// empty lines and lines beginning with "REM" are skipped; others fail the assertions
// "No prefix on line %d" and "No separator on line %d" (lines count from 1). The
// context is the whole number after the equals sign and its blanks.
std::vector<std::pair<std::string, int>> ReadTopicMap(const std::string& file);

} // namespace dsk
