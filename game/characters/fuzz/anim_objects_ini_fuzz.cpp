// The simple animated objects' file over any content from memory: the settings tree's file
// is parsed from each input (and emptied after the run), its [OBJECTS] names read and each
// named character's motion lines. The game's answers to a bad file end a run, not the
// fuzzer: its assertion handler throws, and fatal_error's hook throws. A list read holds no
// more entries than its section's keys.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "game/characters/anim_objects_ini.hpp"
#include "quorsupport/assert.hpp"
#include "quorsupport/debuglog.hpp"
#include "shared/ini.hpp"
#include "shared/ini_fuzz.hpp"
#include "shared/settings.hpp"

namespace {
constexpr const char* kFile = "ANMOBJ00.INI";
CIniFile* g_file = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    start_ini_fuzz_target();
    g_file = fuzzed_ini_file(kFile);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    g_file->ParseAgain(std::string_view(reinterpret_cast<const char*>(data), size));
    try {
        const CQuorSettingsFile file(kFile);
        const std::vector<std::string> names = read_anim_object_names(kFile);
        if (names.size() > file.KeyCount("OBJECTS"))
            std::abort();
        for (const std::string& name : names)
            if (read_anim_object_lines(kFile, name).size() > file.KeyCount(name))
                std::abort();
    } catch (const CQuorException&) {
    } catch (const FatalErrorRaised&) {
    }
    g_file->ParseAgain({});
    return 0;
}
