// Any bytes as a program file and as a bare record: the reader never reads outside them.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "plat/versioninfo.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    for (const auto& info : {plat::FileVersionInfo::FromFileBytes(bytes), plat::FileVersionInfo::FromRecord(bytes)}) {
        if (!info)
            continue;
        std::vector<std::uint8_t> out;
        std::string text;
        info->QueryValue("\\", out);
        info->QueryValue("\\VarFileInfo\\Translation", out);
        info->QueryString("\\StringFileInfo\\041304E4\\FileVersion", text);
    }
    return 0;
}
