// Any file content: reads and a write never fail unsafely, a read of some sections answers
// for them as the whole file does, and what a write leaves holds the written value. The file is held in memory
// (plat::MemoryFiles), so a run never touches the disk.
#include <cstdint>
#include <string>
#include <vector>

#include "plat/file_access.hpp"
#include "plat/profile.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const char* name = "profile_fuzz.ini";
    plat::program_memory_files().put(name, std::vector<std::uint8_t>(data, data + size));
    char buf[64];
    plat::get_private_profile_string("General", "Key", "d", buf, sizeof buf, name);
    plat::get_private_profile_int("General", "Key", 7, name);
    // Read for two of its sections, the file answers for those as it does whole.
    const auto whole = plat::ProfileText::load(name);
    const auto some = plat::ProfileText::load_sections(name, {"General", "Other"});
    const auto keyed = plat::ProfileText::load_sections(name, {"General", "Other"}, {"Key", "Other"});
    if (!whole || !some || whole->get_string("General", "Key", "d") != some->get_string("General", "Key", "d") ||
        whole->keys("Other") != some->keys("Other"))
        __builtin_trap();
    if (!keyed || keyed->get_string("General", "Key", "d") != whole->get_string("General", "Key", "d") ||
        keyed->get_string("Other", "Other", "d") != whole->get_string("Other", "Other", "d"))
        __builtin_trap();
    if (plat::write_private_profile_string("General", "Key", "fuzz", name)) {
        if (plat::get_private_profile_string("General", "Key", "", name) != "fuzz")
            __builtin_trap();
    }
    return 0;
}
