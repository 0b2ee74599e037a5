/*
 * Reads and writes an animation as one fixed record followed directly by a complete BMP file per
 * frame. There is no index, so each frame's start is known only once the frame before it has been
 * decoded.
 */
#include "menu/animfile.hpp"

#include "menu/picfiles.hpp"
#include "plat/bytes.hpp"

namespace menu::animfile {

// Takes 29 bytes: seven 4-byte values and one byte for hasLoop. The field order must stay the same
// as in read_record.
void write_record(plat::ByteWriter& w, const AnimRecord& r)
{
    w.u32(r.frameCount);
    w.i32(r.framesPerSecond);
    w.i32(r.frameWidth);
    w.i32(r.frameHeight);
    w.u8(r.hasLoop ? 1 : 0);
    w.i32(r.loopCount);
    w.i32(r.loopStartIndex);
    w.i32(r.loopEndIndex);
}

// Fills a local copy first, so out keeps its old value when the bytes run out.
bool read_record(plat::ByteReader& r, AnimRecord& out)
{
    AnimRecord a;
    a.frameCount = r.u32();
    a.framesPerSecond = r.i32();
    a.frameWidth = r.i32();
    a.frameHeight = r.i32();
    a.hasLoop = r.u8() != 0;
    a.loopCount = r.i32();
    a.loopStartIndex = r.i32();
    a.loopEndIndex = r.i32();
    if (!r.ok())
        return false;
    out = a;
    return true;
}

AnimStream read_anim_stream(std::span<const std::uint8_t> bytes, std::uint64_t maxRunLengthBytes)
{
    AnimStream s;
    const auto fail = [&s](const std::string& error) {
        s.error = error;
        s.frames.clear();
        return std::move(s);
    };
    plat::ByteReader r(bytes);
    if (!read_record(r, s.record) || !r.check_count(s.record.frameCount, kMinFrameBytes))
        return fail(kReadError);
    std::uint64_t left = maxRunLengthBytes; // of the run-length frames' pixels
    for (std::uint32_t i = 0; i < s.record.frameCount; ++i) {
        const std::size_t start = r.pos();
        // The file header: "BM", then size, reserved and offset fields the reader does not
        // need (the bitmap's own header says where its pixels end).
        if (r.u16() != 0x4D42 || !r.skip(12))
            return fail(kInvalidFrame);
        picfiles::BmpLimits limits;
        limits.maxRunLengthBytes = left;
        limits.maxWidth = kMaxFrameWidth;
        limits.maxHeight = kMaxFrameHeight;
        picfiles::DecodedBmp bmp = picfiles::decode_bmp_data(bytes.subspan(r.pos()), limits);
        if (!bmp.error.empty())
            return fail(bmp.formatError ? bmp.error : kInvalidFrame);
        // Run-length frames share one budget: with 1000 bytes allowed, a first frame of 600 leaves
        // 400 for those after it.
        if (bmp.compression == 1 || bmp.compression == 2)
            left -= bmp.pixels.size();
        r.skip(bmp.used);
        // The stored range begins at the 14-byte file header, not at the bitmap data.
        s.frames.push_back({start, r.pos() - start, std::move(bmp)});
    }
    s.used = r.pos();
    return s;
}

} // namespace menu::animfile
