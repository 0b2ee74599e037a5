// Feeds arbitrary bytes to the PCX reader: header, lines and palette.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "vezaroz/picfile.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> file(data, size);
    picfile::PcxHeader h;
    std::vector<std::uint8_t> pixels;
    if (picfile::pcx_decode(file, h, pixels) == picfile::PcxStatus::Ok) {
        // A decoded picture encodes again into something that decodes to the same.
        std::uint8_t palette[picfile::kPcxPaletteSize] = {};
        if (picfile::pcx_read_palette(file, palette))
            picfile::pcx_fix_palette(palette);
        const std::vector<std::uint8_t> again = picfile::write_pcx(h.width, h.height, pixels.data(), h.width, palette);
        picfile::PcxHeader h2;
        std::vector<std::uint8_t> pixels2;
        if (picfile::pcx_decode(again, h2, pixels2) != picfile::PcxStatus::Ok || pixels2 != pixels)
            __builtin_trap();
    }
    return 0;
}
