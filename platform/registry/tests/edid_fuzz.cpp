// Any bytes as an EDID block: the reader never reads outside them, and a block it rejects
// leaves nothing behind.
#include <cstdint>
#include <span>

#include "plat/hardware.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    plat::reg::EdidInfo info;
    const bool ok = plat::reg::read_edid(std::span<const std::uint8_t>(data, size), info);
    if (!ok && (!info.monitorName.empty() || info.width != 0 || info.height != 0 || info.refresh != 0))
        __builtin_trap();
    if (info.monitorName.size() > 13)
        __builtin_trap();
    return 0;
}
