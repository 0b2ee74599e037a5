// The animation stream reader over any bytes: what it reads is what the record says, and
// no frame or stream passes its bounds. The pixels a stream's run-length frames decode to
// are bounded lower than the product's (a frame of 66 bytes may ask for 480,000), so each
// run stays short.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "menu/animfile.hpp"

namespace af = menu::animfile;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr std::uint64_t kMaxPixels = 1u << 16;
    const af::AnimStream s = af::read_anim_stream(std::span<const std::uint8_t>(data, size), kMaxPixels);
    if (!s.error.empty()) {
        if (!s.frames.empty())
            std::abort();
        return 0;
    }
    if (s.frames.size() != s.record.frameCount || s.used > size)
        std::abort();
    std::uint64_t expanded = 0, plain = 0;
    for (const af::AnimStream::Frame& f : s.frames) {
        if (f.bitmap.width > af::kMaxFrameWidth || f.bitmap.height > af::kMaxFrameHeight || f.offset + f.size > s.used)
            std::abort();
        (f.bitmap.compression == 1 || f.bitmap.compression == 2 ? expanded : plain) += f.bitmap.pixels.size();
    }
    if (expanded > kMaxPixels || plain > size)
        std::abort();
    return 0;
}
