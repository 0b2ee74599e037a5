#pragma once
// BONUS.INI's object-name lists, read apart from the race (the settings objects only): the
// race's set-up and the AI read them alike, and the fuzz target reads them without the
// game.
#include <string>
#include <vector>

inline constexpr const char* kBonusIni = "BONUS.INI";

// The section's Count, read without a default: a missing key reads as 0 and is not written.
int read_bonus_count(const std::string& category);
// The object names of a category: the keys "0" .. count-1 of its section, read without
// defaults, so a missing one reads as an empty name and nothing is written back. A count of
// 0 or less gives none; a count past the keys the section holds ends the game naming file,
// section and key (fatal_count_past) before a name is read.
std::vector<std::string> read_bonus_names(const std::string& category, int count);
