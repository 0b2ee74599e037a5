// The connected parts' sections of the car file over any file content from memory, a
// section a run (the first byte picks it, the rest is the file): the settings tree's file
// is parsed from each input (and emptied after the run). The game's answers to a bad file
// end a run, not the fuzzer: its assertion handler throws, and fatal_error's hook throws.
// No more lines are read than the section's keys, and each type line's numbers parse.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "game/cars/connected_parts_ini.hpp"
#include "plat/crt.hpp"
#include "plat/file_access.hpp"
#include "quorsupport/assert.hpp"
#include "quorsupport/debuglog.hpp"
#include "shared/ini.hpp"
#include "shared/ini_fuzz.hpp"
#include "shared/settings.hpp"
#include "shared/utils.hpp"

namespace {
CIniFile* g_file = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    start_ini_fuzz_target();
    g_file = fuzzed_ini_file("CARS.INI");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string section = (data[0] & 1) != 0 ? "Connected Object Assignments" : "Connected Object Types";
    g_file->ParseAgain(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
    try {
        const CQuorSettingsFile file("CARS.INI");
        const std::string* count = file.Find(section, "Count");
        const std::vector<std::vector<std::string>> lines =
            read_connected_part_lines("CARS.INI", section, count ? plat::atoi(*count) : 0);
        if (lines.size() > file.KeyCount(section))
            std::abort();
        // What the cars take of a line: a type's name, offset and threshold; an
        // assignment's car name and type numbers.
        for (const std::vector<std::string>& tokens : lines)
            for (const std::string& token : tokens) {
                StringToFloat(token);
                StringToInt(token);
            }
    } catch (const CQuorException&) {
    } catch (const FatalErrorRaised&) {
    }
    g_file->ParseAgain({});
    return 0;
}
