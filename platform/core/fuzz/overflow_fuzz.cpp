// A deliberate signed overflow: shows that undefined behaviour fails the fuzz stage.
#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4)
        return 0;
    std::int32_t v = 0;
    std::memcpy(&v, data, 4);
    volatile std::int32_t sum = v + 0x7FFFFFF0; // overflows for v > 15
    (void)sum;
    return 0;
}
