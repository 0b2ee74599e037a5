#include <cstddef>
#include <cstdint>
#include <span>

#include "menu/animfile.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    (void)menu::animfile::read_anim_stream(std::span<const std::uint8_t>(data, size));
    return 0;
}
