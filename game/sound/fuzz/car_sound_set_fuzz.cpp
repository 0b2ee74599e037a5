// An engine sound set over any file content from memory: the settings tree's file is
// parsed again from each input (and emptied after the run), and the defaults the reader
// writes back for missing keys go to memory. The game's answers to a bad file end a run,
// not the fuzzer: its assertion handler throws, and fatal_error's hook throws. A set read
// has 1 to kCarSoundMaxGears gears.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "game/sound/car_sound_set.hpp"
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
    g_file = fuzzed_ini_file("Standard.ini");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    g_file->ParseAgain(std::string_view(reinterpret_cast<const char*>(data), size));
    try {
        const CarSoundSet set = read_car_sound_set("Standard.ini");
        if (set.gears < 1 || set.gears > kCarSoundMaxGears)
            std::abort();
    } catch (const CQuorException&) {
    } catch (const FatalErrorRaised&) {
    }
    // The run frees the tree it made: a run whose tree outgrows the last one's would look
    // like a leak to libFuzzer, which then runs it again and searches the heap.
    g_file->ParseAgain({});
    return 0;
}
