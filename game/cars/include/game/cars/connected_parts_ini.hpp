#pragma once
// The connected parts' lines of the car file (CARS.INI), read apart from the cars (the
// settings objects only), so their fuzz target reads them without the game.
#include <string>
#include <vector>

// The lines 0 .. count-1 of a section of the file, each split at commas and semicolons,
// read without defaults: a missing line reads as no tokens and nothing is written back. A
// count of 0 or less reads none; a count past the keys the section holds ends the game
// naming file, section and key (fatal_count_past) before a line is read.
std::vector<std::vector<std::string>> read_connected_part_lines(const std::string& file, const std::string& section,
                                                                int count);
