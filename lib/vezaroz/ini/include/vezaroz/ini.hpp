#pragma once
// The 2D layer's INI functions. One current INI file, chosen with set_ini_filename below
// the working folder and the INI folder; plain reads and writes by section and key; a
// splitter that cuts a value line into numbered arguments held in one table. Every misuse
// is a fatal error.
#include <string>
#include <vector>

// The INI folder below the working folder; a backslash is added when missing.
void set_ini_path(const std::string& folder);
// Makes working folder + INI folder + name the current INI file (name of 1 to 15
// characters).
void set_ini_filename(const char* name);
// The current INI file's path ("" before set_ini_filename).
const char* get_ini_filename();

// Write a text, or an int as decimal text; the profile function's result.
int write_ini_string_setting(const char* section, const char* key, const char* text);
int write_ini_value_setting(const char* section, const char* key, int value);
// While an IniWriteBatch lives, the two writes above go to an in-memory copy of their
// file (read once when the batch first writes to it) and each file is replaced once, when
// the outermost batch ends or Commit is called: a run of many keys costs one replacement
// of the file instead of one per key. A write answers 0 where the profile function would
// refuse it at once (names that would add lines, a read-only or unreadable file); a
// replacement that fails at the end is logged and reported by Commit. The reads below of
// a file with held writes write them first, so they see them.
class IniWriteBatch {
public:
    IniWriteBatch();
    ~IniWriteBatch();
    IniWriteBatch(const IniWriteBatch&) = delete;
    IniWriteBatch& operator=(const IniWriteBatch&) = delete;
    // Writes the held files now; false when one of them could not be replaced.
    bool Commit();
};

// The key's integer, 0 when missing.
int read_ini_value_setting(const char* section, const char* key);
// The key's text into buffer (always terminated), "" when missing; characters copied.
int read_ini_string_setting(const char* section, const char* key, char* buffer, int size);

// Splits the line at any of the separators (null means ",=:") into the argument table;
// returns the number of arguments (at least 1). The slot after the last argument is
// cleared, so an index equal to the count reads an empty argument.
int get_ini_arguments_online(const char* line, const char* separators);
// The argument at the index (0 .. count) read as atoi reads it; a number past the int
// range reads as its end (plat::atoi).
int get_ini_argument_value(int index);
// Copies the argument at the index into destination: at most size-1 characters, the rest
// zero-filled, always terminated.
void get_ini_argument_string(int index, char* destination, int size);
// The argument at the index (at most 199 characters of it) read as a decimal float into
// value; 0 when it does not start with a number.
void read_ini_float(int index, float* value);

// The key's text in the current INI file, at most 126 characters; "" when absent.
std::string ReadIniString(const std::string& section, const std::string& key);
// The key's text read as by "%f" (leading blanks skipped, text after the number ignored);
// an empty or absent value reads 0.0. A text that holds no number is thrown as the plain
// text "<value> - Bad float" (a std::string, not a standard exception).
float ReadIniFloat(const std::string& section, const std::string& key);
// The names of the section's keys in the current INI file, in file order, each once (as
// first spelt); none when the file or the section is missing.
std::vector<std::string> ReadIniKeys(const std::string& section);
// The names of the current INI file's sections, in file order, each once (as first spelt).
std::vector<std::string> ReadIniSections();
// The key's integer as read_ini_value_setting reads it, taken as a count of entries the
// current INI file holds: a count above `most` ends the game, naming the file, the section
// and the key (fatal_count_past with `what`), before a caller allocates or asks for
// anything by it. A count of 0 or less is returned as it stands.
int read_ini_count_setting(const char* section, const char* key, int most, const char* what);
// Argument n of the line last split by get_ini_arguments_online, at most 126 characters;
// an index beyond the split is that function's fatal error.
std::string GetIniArgumentString(int index);
