#pragma once
// BONUS.INI's object-name lists, read apart from the race (the settings objects only): the
// race's set-up and the AI read them alike, and the fuzz target reads them without the
// game.
#include <string>
#include <vector>

inline constexpr const char* kBonusIni = "BONUS.INI";

// The object names of a category: its section's Count and the keys "0" .. Count-1, read
// without defaults, so a missing one reads as an empty name (a missing Count as 0) and
// nothing is written back. A Count of 0 or less gives none; a Count past the keys the
// section holds ends the game naming file, section and key (fatal_count_past) before a
// name is read.
std::vector<std::string> read_bonus_names(const std::string& category);
