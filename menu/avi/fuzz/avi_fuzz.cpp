/*
 * Feeds arbitrary bytes to the video reader and decodes at most the first four frames it lists,
 * which bounds the work per input.
 */
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "menu/avifile.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    const auto video = menu::avifile::read_avi(bytes);
    std::vector<std::uint8_t> pixels;
    for (std::size_t i = 0; i < video.frames.size() && i < 4; ++i)
        menu::avifile::decode_frame(video, bytes, i, pixels);
    return 0;
}
