// BEHAVIOR.INI's agent types and behaviours over any file content from memory. The game's
// answers to a bad file end a run, not the fuzzer: fatal_error's hook throws. What is read
// stays within what the file holds: no more agent types or behaviours than the keys of
// their lists.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "game/ai/behavior.hpp"
#include "plat/file_access.hpp"
#include "quorsupport/debuglog.hpp"
#include "vezaroz/ini.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    throw_on_fatal_error();
    plat::program_memory_files();
    set_ini_path("");
    set_ini_filename("BEHAVIOR.INI");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    plat::program_memory_files().put(get_ini_filename(), std::vector<std::uint8_t>(data, data + size));
    try {
        std::vector<CAIAgentType> types;
        std::vector<CAIBehavior> behaviors;
        read_behavior_lists(types, behaviors);
        if (types.size() > ReadIniKeys("Agent Types").size() || behaviors.size() > ReadIniKeys("Behaviors").size())
            std::abort();
    } catch (const FatalErrorRaised&) {
    }
    return 0;
}
