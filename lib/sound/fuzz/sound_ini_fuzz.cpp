// SOUND.INI's readers, the sound types and the sound groups, over any file content from
// memory, with the generated sound container registered so that type lines name files it
// holds. The game's answers to a bad file end a run, not the fuzzer: its assertion handler
// throws, and fatal_error's hook throws. What is read keeps the types' checks.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "plat/file_access.hpp"
#include "quorsupport/assert.hpp"
#include "quorsupport/debuglog.hpp"
#include "sound/sndgroup.hpp"
#include "sound/sndtype.hpp"
#include "vezaroz/fileio.hpp"
#include "vezaroz/ini.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetAssertHandler(ThrowAssertion);
    throw_on_fatal_error();
    // The container is opened from the disk before the files move to memory.
    if (const char* product = std::getenv("RUZI_PRODUCT_DIR"))
        xvga_init_fileio(nullptr, (std::string(product) + "/Game/SOUND.IMG").c_str());
    set_ini_path("");
    set_ini_filename("SOUND.INI");
    plat::program_memory_files();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    plat::program_memory_files().put(get_ini_filename(), std::vector<std::uint8_t>(data, data + size));
    SndTypeList types;
    try {
        types.Load("SOUND.INI");
    } catch (const CQuorException&) {
    } catch (const FatalErrorRaised&) {
    }
    for (int i = 0; i < types.Count(); ++i) {
        const SndType& t = types.GetType(i);
        if (t.GetVolume() < SNDENG_MIN_VOLUME || t.GetVolume() > SNDENG_MAX_VOLUME ||
            t.GetReverbLevel() < SNDENG_MIN_REVERB || t.GetReverbLevel() > SNDENG_MAX_REVERB ||
            !(t.GetMinRange() <= t.GetMaxRange()))
            std::abort();
    }
    SndGroupList groups;
    try {
        groups.Load("SOUND.INI");
    } catch (const CQuorException&) {
    } catch (const FatalErrorRaised&) {
    }
    groups.DeleteAll();
    return 0;
}
