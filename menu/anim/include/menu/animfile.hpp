#pragma once
// The animation stream as bytes: the 29-byte properties record (frame count, rate, frame
// size, loop), then one complete Windows bitmap file per frame. The reader never trusts
// the frame count: it must fit the bytes that follow before anything is kept, and each
// frame is decoded once, through the bounded bitmap reader, with what it may cost bounded
// before its pixels are made: no frame is larger than the screen it is shown on, and what
// a stream's frames hold is its own bytes of pixels (an uncompressed frame's are in the
// stream) and at most kMaxStreamRunLengthBytes that run-length codes expand to (a frame of
// 66 bytes may ask for 480,000). Only platform/core and the picture file readers are used,
// so the fuzz target links it.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "menu/picfiles.hpp"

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

// A frame is shown on the menu's screen: a larger one is refused.
inline constexpr int kMaxFrameWidth = picfiles::kScreenWidth, kMaxFrameHeight = picfiles::kScreenHeight;
// The pixels the run-length frames of a stream decode to, together (rows padded as
// stored): 8 frames of the screen's size, 100 of 200 x 200.
inline constexpr std::uint64_t kMaxStreamRunLengthBytes = 4ull << 20;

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
        picfiles::DecodedBmp bitmap;      // the frame as decoded
    };
    std::vector<Frame> frames;
    std::size_t used = 0; // bytes of the input read
};

// The record and every frame, decoded. A cut record, or a frame count that the rest of
// the input cannot hold, is kReadError; a frame that is no readable bitmap, one larger
// than the screen, and a run-length frame whose pixels would take the stream's run-length
// pixels past `maxRunLengthBytes` are kInvalidFrame (a bitmap format the pictures cannot
// hold gives the bitmap reader's text). A stream that cannot be read keeps no frame.
AnimStream read_anim_stream(std::span<const std::uint8_t> bytes,
                            std::uint64_t maxRunLengthBytes = kMaxStreamRunLengthBytes);

} // namespace menu::animfile
