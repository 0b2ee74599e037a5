// ANMTYPES.INI's reader and the stage INI's object lines over any file content from
// memory: the first byte picks the reader, the rest is the file. The game's answers to a
// bad file end a run, not the fuzzer: the reader's failure function throws, and
// fatal_error's hook throws. What is read stays within what the file holds: no more types
// than its sections, no more frames or lines than their section's keys.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/trackobjects/anim_types_ini.hpp"
#include "game/trackobjects/etappe_anims.hpp"
#include "plat/file_access.hpp"
#include "quorsupport/debuglog.hpp"
#include "vezaroz/ini.hpp"

namespace {

struct ReaderFailed {};

std::string g_types_file;
std::string g_stage_file;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    throw_on_fatal_error();
    plat::program_memory_files();
    set_ini_path("");
    set_ini_filename("ANMTYPES.INI");
    g_types_file = get_ini_filename();
    set_ini_filename("E00.INI");
    g_stage_file = get_ini_filename();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const bool stage = (data[0] & 1) != 0;
    const std::string& file = stage ? g_stage_file : g_types_file;
    plat::program_memory_files().put(file, std::vector<std::uint8_t>(data + 1, data + size));
    try {
        if (stage) {
            load_etappe_animations("E00");
            set_ini_filename("E00.INI");
            if (etappe_animation_count() > static_cast<int>(ReadIniKeys("Objects").size()))
                std::abort();
        } else {
            set_ini_filename("ANMTYPES.INI");
            std::vector<AnimTypeEntry> types;
            read_anim_types(types, [](const std::string&) { throw ReaderFailed{}; });
            if (types.size() > ReadIniSections().size())
                std::abort();
            for (std::size_t t = 0; t < types.size(); ++t)
                if (types[t].frames.size() > ReadIniKeys("Type" + std::to_string(t)).size())
                    std::abort();
        }
    } catch (const ReaderFailed&) {
    } catch (const FatalErrorRaised&) {
    }
    free_etappe_animations();
    plat::program_memory_files().remove(file);
    return 0;
}
