// Voices.ini's reader over any file content from memory, an event a run: the settings
// tree's file is parsed again from each input, and the defaults the reader writes back for
// missing keys go to memory. The game's answers to a bad file end a run, not the fuzzer: its assertion
// handler throws, and fatal_error's hook throws. Every event read keeps its samples'
// names.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "game/sound/voices_ini.hpp"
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
    g_file = fuzzed_ini_file("Voices.ini");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The first byte picks the event read (the whole table asks each of them the same
    // way, 121 times over); the rest is the file.
    if (size == 0)
        return 0;
    const int pick = data[0] % (kVoicePersons * kVoiceEvents);
    g_file->ParseAgain(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
    try {
        const VoiceEventSettings event = read_voice_event(pick / kVoiceEvents, pick % kVoiceEvents);
        for (const std::string& name : event.samples)
            if (!event.enabled || name.empty())
                std::abort();
    } catch (const CQuorException&) {
    } catch (const FatalErrorRaised&) {
    }
    return 0;
}
