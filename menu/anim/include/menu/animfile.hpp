#pragma once
// The animation stream as bytes: the 29-byte properties record (frame count, rate, frame
// size, loop), then one complete Windows bitmap file per frame. The reader never trusts
// the frame count: it must fit the bytes that follow before anything is kept, and each
// frame is walked through the bounded bitmap reader. Only platform/core and the picture
// file readers are used, so the fuzz target links it.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace plat {
class ByteWriter;
class ByteReader;
} // namespace plat

namespace menu::animfile {

struct AnimRecord {
    std::uint32_t frameCount = 0;
    std::int32_t framesPerSecond = 0, frameWidth = 0, frameHeight = 0;
    bool hasLoop = false;
    std::int32_t loopCount = 0, loopStartIndex = 0, loopEndIndex = 0;
    bool operator==(const AnimRecord&) const = default;
};

inline constexpr std::size_t kRecordSize = 29;
// The smallest bitmap file: the 14-byte file header and the 12-byte core header.
inline constexpr std::size_t kMinFrameBytes = 26;

// The texts of a stream that cannot be read.
inline constexpr const char* kReadError = "Stream read error";
inline constexpr const char* kInvalidFrame = "DIB is invalid";

void write_record(plat::ByteWriter& w, const AnimRecord& r);
// False (the reader failed) when fewer than 29 bytes are left.
bool read_record(plat::ByteReader& r, AnimRecord& out);

struct AnimStream {
    std::string error; // empty when read
    AnimRecord record;
    struct Frame {
        std::size_t offset = 0, size = 0; // the bitmap file's bytes in the input
    };
    std::vector<Frame> frames;
    std::size_t used = 0; // bytes of the input read
};

// The record and the place of every frame. A cut record, or a frame count that the rest
// of the input cannot hold, is kReadError; a frame that is no readable bitmap is
// kInvalidFrame (or the bitmap reader's text for a format the pictures cannot hold).
AnimStream read_anim_stream(std::span<const std::uint8_t> bytes);

} // namespace menu::animfile
