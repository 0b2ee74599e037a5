// The loading screen's events over any two files from memory: an input holds
// ovl_events.ini up to its first NUL and events.ini after it. The settings tree's files
// are parsed from each input (and emptied after the run); the defaults written back for
// missing keys go to memory. The game's answers to a bad file end a run, not the fuzzer:
// its assertion handler throws, and fatal_error's hook throws. What is read stays inside
// its lists.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "game/overlay/ovl_events.hpp"
#include "plat/file_access.hpp"
#include "quorsupport/assert.hpp"
#include "quorsupport/debuglog.hpp"
#include "shared/ini.hpp"
#include "shared/ini_fuzz.hpp"
#include "shared/settings.hpp"

namespace {
CIniFile* g_events = nullptr;
CIniFile* g_texts = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    start_ini_fuzz_target();
    g_events = fuzzed_ini_file("ovl_events.ini");
    g_texts = fuzzed_ini_file("events.ini");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t nul = input.find('\0');
    g_events->ParseAgain(input.substr(0, nul));
    g_texts->ParseAgain(nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1));
    try {
        const COvlEvents& events = COvlEvents::Instance();
        for (int i = 0; i < events.GetEventCount(); ++i) {
            const OvlEvent& e = events.GetEvent(i);
            if (e.m_TypeIndex < 0 || e.m_TypeIndex >= events.GetTypeCount() || e.m_SpeakerIndex >= ES_Count ||
                e.m_SubjectIndex >= ES_Count)
                std::abort();
        }
    } catch (const CQuorException&) {
    } catch (const FatalErrorRaised&) {
    }
    if (COvlEvents::Exists())
        delete &COvlEvents::Instance();
    // The run frees the trees it made: a run whose trees outgrow the last one's would look
    // like a leak to libFuzzer, which then runs it again and searches the heap.
    g_events->ParseAgain({});
    g_texts->ParseAgain({});
    return 0;
}
