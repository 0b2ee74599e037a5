#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "menu/animfile.hpp"
#include "menu/picfiles.hpp"
#include "plat/bytes.hpp"

namespace {

using namespace menu::animfile;

std::vector<std::uint8_t> Bmp(int w, int h, std::uint8_t fill)
{
    menu::picfiles::BmpFields f;
    f.width = w, f.height = h, f.bitCount = 24;
    f.data.assign(static_cast<std::size_t>(menu::picfiles::bmp_pitch(w, 24) * h), fill);
    const auto data = menu::picfiles::bmp_file(f);
    return data;
}

std::vector<std::uint8_t> Stream(const AnimRecord& r, const std::vector<std::vector<std::uint8_t>>& frames)
{
    plat::ByteWriter w;
    write_record(w, r);
    for (const auto& f : frames)
        w.bytes(f);
    return w.data();
}

TEST(AnimStream, RecordAndFramesRoundTrip)
{
    const AnimRecord r{3, 12, 4, 2, true, 5, 1, 2};
    const auto bytes = Stream(r, {Bmp(4, 2, 1), Bmp(4, 2, 2), Bmp(3, 3, 3)});
    const AnimStream s = read_anim_stream(bytes);
    ASSERT_EQ(s.error, "");
    EXPECT_EQ(s.record, r);
    ASSERT_EQ(s.frames.size(), 3u);
    EXPECT_EQ(s.frames[0].offset, kRecordSize);
    EXPECT_EQ(s.frames[2].offset + s.frames[2].size, bytes.size());
    EXPECT_EQ(s.used, bytes.size());
    // The 29-byte layout, little-endian, HasLoop one byte.
    EXPECT_EQ(bytes[0], 3);
    EXPECT_EQ(bytes[4], 12);
    EXPECT_EQ(bytes[16], 1);
    EXPECT_EQ(bytes[17], 5);
}

// Cut and damaged streams each give their text and keep nothing.
TEST(AnimStream, TruncatedAndCorruptSamples)
{
    const AnimRecord two{2, 10, 4, 2, false, 0, 0, 1};
    const auto good = Stream(two, {Bmp(4, 2, 1), Bmp(4, 2, 2)});
    auto cut = [&](std::size_t n) { return std::vector<std::uint8_t>(good.begin(), good.begin() + n); };
    auto poke = [&](std::size_t at, std::uint8_t v) {
        auto b = good;
        b[at] = v;
        return b;
    };
    auto huge = good;
    huge[0] = huge[1] = huge[2] = huge[3] = 0xFF; // 4 billion frames in a few bytes
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::string error;
    };
    const Case cases[] = {
        {"empty", {}, kReadError},
        {"record cut", cut(28), kReadError},
        {"no frames after the record", cut(kRecordSize), kReadError},
        {"frame count beyond the data", huge, kReadError},
        {"second frame cut", cut(good.size() - 3), kInvalidFrame},
        {"frame without BM", poke(kRecordSize, 'X'), kInvalidFrame},
        {"frame header size wrong", poke(kRecordSize + 14, 99), kInvalidFrame},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AnimStream s = read_anim_stream(c.bytes);
        EXPECT_EQ(s.error, c.error);
    }
    // A zero-frame stream is the bare record.
    const auto empty = Stream({0, 1, 0, 0, false, 0, 0, 0}, {});
    EXPECT_EQ(read_anim_stream(empty).error, "");
}

// One run-length frame as a bitmap file: 54 bytes of headers, 4 a colour, then the codes:
// a tiny file whose header asks for as many pixels as it likes.
std::vector<std::uint8_t> RleFrame(int w, int h, int bitCount, std::uint32_t colours, std::vector<std::uint8_t> codes)
{
    menu::picfiles::BmpFields f;
    f.width = w, f.height = h, f.bitCount = bitCount;
    f.compression = bitCount == 8 ? 1 : 2;
    f.colorsUsed = colours;
    f.colors.assign(colours, {1, 2, 3});
    f.data = std::move(codes);
    return menu::picfiles::bmp_file(f);
}

std::vector<std::uint8_t> RleStream(std::uint32_t frames, const std::vector<std::uint8_t>& frame)
{
    return Stream({frames, 10, 16, 16, false, 0, 0, 0}, std::vector<std::vector<std::uint8_t>>(frames, frame));
}

// Streams whose few bytes ask for gigabytes of pixels: each frame is refused before its
// pixels are made when it is larger than the screen it is shown on, and a stream stops
// when its run-length frames together pass kMaxStreamRunLengthBytes.
TEST(AnimStream, FramesLargerThanTheScreenOrTooManyPixelsAreRefused)
{
    const std::vector<std::uint8_t> end = {0, 1};
    const std::vector<std::uint8_t> lines = {0, 0, 0, 0, 0, 0, 0, 1};
    const std::vector<std::uint8_t> moves = {0, 2, 255, 255, 0, 2, 255, 255, 0, 2, 255, 255, 0, 2, 255, 255, 0, 1};
    // 66 bytes a frame: 54 of headers, one colour, 8 of codes.
    const auto tall = RleFrame(450421, 192, 4, 1, lines);
    const auto screen = RleFrame(kMaxFrameWidth, kMaxFrameHeight, 8, 1, lines);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::size_t size;
        std::string error;
    };
    const Case cases[] = {
        {"a 64 MiB 8-bit frame", RleStream(1, RleFrame(8192, 8192, 8, 4, lines)), 107, kInvalidFrame},
        {"a 64 MiB 4-bit frame of moves", RleStream(1, RleFrame(16384, 8192, 4, 4, moves)), 117, kInvalidFrame},
        {"ten 450421x192 frames", RleStream(10, tall), 689, kInvalidFrame},
        {"992 450421x192 frames", RleStream(992, tall), 65501, kInvalidFrame},
        {"one pixel too wide", RleStream(1, RleFrame(kMaxFrameWidth + 1, 1, 8, 1, end)), 0, kInvalidFrame},
        {"one pixel too high", RleStream(1, RleFrame(1, kMaxFrameHeight + 1, 8, 1, end)), 0, kInvalidFrame},
        {"992 frames of the screen's size", RleStream(992, screen), 65501, kInvalidFrame},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.size) {
            EXPECT_EQ(c.bytes.size(), c.size);
        }
        const AnimStream s = read_anim_stream(c.bytes);
        EXPECT_EQ(s.error, c.error);
        EXPECT_TRUE(s.frames.empty());
    }
    // As many screen-sized frames as the bound holds are read, each decoded once: the
    // pixels are the frames'.
    const auto fits = static_cast<std::uint32_t>(kMaxStreamRunLengthBytes / (kMaxFrameWidth * kMaxFrameHeight));
    const AnimStream full = read_anim_stream(RleStream(fits, screen));
    ASSERT_EQ(full.error, "");
    ASSERT_EQ(full.frames.size(), fits);
    EXPECT_EQ(full.frames.back().bitmap.width, kMaxFrameWidth);
    EXPECT_EQ(full.frames.back().bitmap.pixels.size(), std::size_t{kMaxFrameWidth} * kMaxFrameHeight);
    EXPECT_EQ(read_anim_stream(RleStream(fits + 1, screen)).error, kInvalidFrame);
    // A caller may bound a stream lower; uncompressed frames bring their pixels in the
    // stream's own bytes and take nothing of the bound.
    EXPECT_EQ(read_anim_stream(RleStream(2, screen), kMaxFrameWidth * kMaxFrameHeight).error, kInvalidFrame);
    const auto plain = Stream({2, 10, 4, 2, false, 0, 0, 0}, {Bmp(4, 2, 1), Bmp(4, 2, 2)});
    EXPECT_EQ(read_anim_stream(plain, 0).error, "");
}

} // namespace
