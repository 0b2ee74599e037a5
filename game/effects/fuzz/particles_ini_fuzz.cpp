// Particles.ini's reader over any file content from memory, a section a run: the settings
// tree's file is parsed from each input (and emptied after the run), and the defaults the
// reader writes back for missing keys go to memory. The first byte picks the section: a
// kind's, or a custom name whose particle number is read too. The game's answers to a bad
// file end a run, not the fuzzer: its assertion handler throws, and fatal_error's hook
// throws. A number read is within its limit.
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>

#include "game/effects/particle_ini.hpp"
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
    g_file = fuzzed_ini_file(kParticlesIni);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    static const int kKinds[] = {1, 2, 3, 4, 5, 6, 10, 11, 0};
    static const char* const kCustom[] = {"Grass1", "Water1", "Sand", "BonusRed"};
    const unsigned pick = data[0] % (std::size(kKinds) + std::size(kCustom));
    const bool custom = pick >= std::size(kKinds);
    const std::string section = custom ? kCustom[pick - std::size(kKinds)] : particle_kind_section(kKinds[pick]);
    g_file->ParseAgain(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
    try {
        ParticleSectionValues v;
        if (custom && read_particle_number(section) > kMaxSystemParticles)
            std::abort();
        read_particle_section(section, v);
    } catch (const CQuorException&) {
    } catch (const FatalErrorRaised&) {
    }
    // The run frees the tree it made: a run whose tree outgrows the last one's would look
    // like a leak to libFuzzer, which then runs it again and searches the heap.
    g_file->ParseAgain({});
    return 0;
}
