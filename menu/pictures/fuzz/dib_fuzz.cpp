// The bitmap reader over any bytes (the bitmap after its file header): what reads has
// the size its header gives, and writing it again reads back to the same pixels.
#include <cstdint>
#include <cstdlib>

#include "menu/picfiles.hpp"

namespace pf = menu::picfiles;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Run-length codes may describe a large blank picture in a few bytes; a smaller cap
    // keeps each run short.
    pf::BmpLimits limits;
    limits.maxBytes = limits.maxRunLengthBytes = 1u << 16;
    const pf::DecodedBmp bmp = pf::decode_bmp_data({data, size}, limits);
    if (!bmp.error.empty())
        return 0;
    const std::size_t pitch = static_cast<std::size_t>(pf::bmp_pitch(bmp.width, bmp.bitCount));
    if (bmp.pixels.size() != pitch * static_cast<std::size_t>(bmp.height) || bmp.used > size)
        std::abort();
    pf::BmpFields f;
    f.width = bmp.width;
    f.height = bmp.height;
    f.bitCount = bmp.bitCount;
    f.compression = bmp.compression;
    if (bmp.compression == 1 || bmp.compression == 2) {
        f.data = bmp.rle;
    } else {
        f.data.assign(bmp.pixels.begin(), bmp.pixels.end());
        f.compression = 3;
        f.masks = {((1u << bmp.rBits) - 1) << (bmp.gBits + bmp.bBits), ((1u << bmp.gBits) - 1) << bmp.bBits,
                   (1u << bmp.bBits) - 1};
        if (bmp.bitCount <= 8)
            f.compression = 0;
    }
    if (bmp.bitCount <= 8) {
        f.colorsUsed = 256;
        for (const auto& c : bmp.colors)
            f.colors.push_back({c[0], c[1], c[2]});
    }
    const auto file = pf::bmp_file(f);
    const pf::DecodedBmp again = pf::decode_bmp_data(std::span(file).subspan(14), limits);
    if (!again.error.empty() || again.pixels != bmp.pixels || (bmp.bitCount <= 8 && again.colors != bmp.colors))
        std::abort();
    return 0;
}
