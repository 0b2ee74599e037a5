#pragma once
// The simple animated objects' file (ANMOBJ%02d.INI), read apart from the animation system
// (the settings objects only), so its fuzz target reads it without the game.
#include <string>
#include <vector>

// The character names of [OBJECTS]: its keys "0" .. COUNT-1, read without defaults, so
// nothing is written back. A file or COUNT missing reads none. A COUNT past the keys the
// section holds, a negative one and a name missing (or empty) within it end the game
// naming file, section and key (fatal_count_past, fatal_error) before a name is read or
// anything is written; so does a name given twice (in any case).
std::vector<std::string> read_anim_object_names(const std::string& file);

// The motion lines of a character's section ("motion;prefix;start;end;fps[;count]"), read
// as the names are: the section or its COUNT missing (a file cut short), a COUNT past the
// section's keys, a negative one, a line missing (or empty) within it and a line of other
// than 5 or 6 fields (one cut short) end the game naming file, section and key.
std::vector<std::string> read_anim_object_lines(const std::string& file, const std::string& character);
