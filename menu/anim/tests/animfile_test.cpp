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

} // namespace
