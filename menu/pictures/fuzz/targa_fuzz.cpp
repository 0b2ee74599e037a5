// The Targa reader over any bytes: what reads has the size its header gives, and writing
// it again (uncompressed and run-length coded) reads back to the same pixels.
#include <cstdint>
#include <cstdlib>

#include "menu/picfiles.hpp"

namespace pf = menu::picfiles;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const pf::DecodedTarga tga = pf::decode_targa({data, size});
    if (!tga.error.empty())
        return 0;
    if (tga.pixels.size() != static_cast<std::size_t>(tga.width * tga.height * (tga.depth / 8)) || tga.used > size)
        std::abort();
    for (const bool rle : {false, true}) {
        const auto file = pf::targa_file(tga.width, tga.height, tga.depth, tga.pixels, !rle, rle, tga.id);
        const pf::DecodedTarga again = pf::decode_targa(file);
        if (!again.error.empty() || again.pixels != tga.pixels || again.id != tga.id || again.used != file.size())
            std::abort();
    }
    return 0;
}
