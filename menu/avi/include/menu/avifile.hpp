#pragma once
// The menu's video files as bytes: a bounded RIFF reader of the AVI container (the main
// header, the stream headers and formats, the frame chunks of the `movi` list) for
// uncompressed frames of 8 (with a colour table), 24 and 32 bits, a frame decoder to
// 32-bit pixels, and a writer with which the generator and the tests build samples.
// Audio streams are skipped. Only platform/core is used, so the fuzz target links it.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace menu::avifile {

enum class AviError {
    None,
    NotAvi,        // not a RIFF "AVI " file, or its headers are cut or damaged
    NoVideoStream, // no "vids" stream
    NoDecoder,     // compressed frames, or a bit count other than 8, 24 or 32
};

// The user's text of an error for that file name (empty for None).
std::string error_text(AviError e, const std::string& fileName);

struct AviVideo {
    AviError error = AviError::None;
    int width = 0, height = 0, bitCount = 0;
    bool bottomUp = true; // rows as stored: a positive format height means bottom first
    std::uint32_t scale = 1, rate = 0, start = 0, length = 0;
    // The stream's frame rectangle (left, top, right, bottom).
    std::array<int, 4> frame{};
    std::array<std::array<std::uint8_t, 4>, 256> colors{}; // blue, green, red, 0
    // Where each frame's bytes lie in the file, in stream order.
    struct Chunk {
        std::size_t offset = 0, size = 0;
    };
    std::vector<Chunk> frames;
};

// The largest picture a frame may be.
inline constexpr std::uint64_t kMaxFrameBytes = 64ull << 20;

AviVideo read_avi(std::span<const std::uint8_t> bytes);

// Frame `index` (0-based in `frames`) as rows from the top of width x 4 bytes (blue,
// green, red, 255). False, leaving `out` as it was, when the index or the chunk's size
// does not fit.
bool decode_frame(const AviVideo& video, std::span<const std::uint8_t> bytes, std::size_t index,
                  std::vector<std::uint8_t>& out);

// A sample file: one video stream of uncompressed frames given as stored (rows from the
// bottom, padded to 4 bytes), an optional colour table for 8 bits, an optional silent
// audio stream and an optional index.
struct AviWriteFields {
    int width = 0, height = 0, bitCount = 24;
    std::uint32_t scale = 1, rate = 10;
    std::uint32_t compression = 0;
    std::vector<std::array<std::uint8_t, 3>> colors; // blue, green, red
    std::vector<std::vector<std::uint8_t>> frames;
    bool audio = false;
    bool index = true;
};
std::vector<std::uint8_t> avi_file(const AviWriteFields& f);
// The stored row size of that width and bit count.
std::size_t avi_pitch(int width, int bitCount);

} // namespace menu::avifile
