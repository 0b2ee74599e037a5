// BONUS.INI's name lists over any file content from memory, a category a run (the first
// byte picks it, the rest is the file): the settings tree's file is parsed from each input
// (and emptied after the run). The game's answers to a bad file end a run, not the fuzzer:
// its assertion handler throws, and fatal_error's hook throws. A list read holds no more
// names than its section's keys.
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "game/race/bonus_ini.hpp"
#include "plat/file_access.hpp"
#include "quorsupport/assert.hpp"
#include "quorsupport/debuglog.hpp"
#include "shared/ini.hpp"
#include "shared/ini_fuzz.hpp"
#include "shared/settings.hpp"

namespace {
CIniFile* g_file = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    start_ini_fuzz_target();
    g_file = fuzzed_ini_file(kBonusIni);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    static const char* const kCategories[] = {"RepairBonus", "MoneyBonus", "TurboBonus", "InvulnerableBonus",
                                              "General"};
    const std::string category = kCategories[data[0] % std::size(kCategories)];
    g_file->ParseAgain(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
    try {
        const std::vector<std::string> names = read_bonus_names(category);
        if (names.size() > CQuorSettingsFile(kBonusIni).KeyCount(category))
            std::abort();
    } catch (const CQuorException&) {
    } catch (const FatalErrorRaised&) {
    }
    g_file->ParseAgain({});
    return 0;
}
