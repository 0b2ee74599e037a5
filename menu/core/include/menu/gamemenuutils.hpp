#pragma once
// What every module of the menu needs first: the names of the program's own files (from
// the program's base name), the command-line switches, the version text, comma lists,
// time formats, the volume scale and the random numbers.
#include <cstdint>
#include <string>
#include <vector>

namespace menu::GameMenuUtils {

// The running program's file and its parameters (main sets them; tests too). Until set,
// the program file is /proc/self/exe and there are no parameters.
void SetProgram(const std::string& programFile, const std::vector<std::string>& params);
const std::string& ProgramFile();

// "V%d.%d.%d.%d" of the product version.
std::string GetVersionString();
// Base name + ".INI", ".VEL", ".HS", without folder.
std::string GetMenuIniName();
std::string GetDatabaseFileName();
std::string GetHighScoreFileName();
// The program's folder with its separator, then the name: a name from data is taken
// below the folder (".." stops at the product's drive root; a drive letter or a leading
// separator starts at the drive root), components matched without case. An empty name
// gives the folder with its separator.
std::string GetAppFilePath(const std::string& name);
std::string GetFormsIniFileName();
std::string GetMenuIniFileName();
// [General] GameInterface of the menu INI, read fail-loud.
std::string GetGameInterfaceFileName();
// True when a parameter equals the switch, both upper-cased.
bool HasSwitch(const std::string& aSwitch);
// True when the existing file is marked read-only: its owner's write bit is off, which
// holds for a privileged user as well (who may write it all the same).
bool IsReadOnlyFile(const std::string& file);

// Sound-buffer attenuation in hundredths of a decibel for a volume 0..100: -100 at 100,
// -4999 at 0.
int VolumeToAttenuation(int volume);

// The trimmed text before the first comma, removed with the comma from the list; without
// a comma the whole list trimmed, the list left as it was.
std::string ExtractListItem(std::string& list);
// ExtractListItem as a 32-bit integer; anything else is the assertion
// " Parameter 'aString'has an illegal value: " followed by the rest of the list.
int ExtractListInt(std::string& list);

// "hh:mm:ss" and "mm:ss:hh" (hundredths) of milliseconds.
std::string FormatTime(std::int64_t milliseconds);
std::string FormatLapTime(std::int64_t milliseconds);

// 0 .. n-1 from the program's one generator; Randomize seeds it from the clock.
int Random(int n);
void Randomize();

} // namespace menu::GameMenuUtils
