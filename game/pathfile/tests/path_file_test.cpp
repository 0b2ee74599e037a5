// The path file: field order, round trip, and truncated or corrupt files.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pathfile/path_file.hpp"
#include "plat/bytes.hpp"

namespace {

using pathfile::Path;
using pathfile::Result;

// Two paths with different point counts (3 and 1), so the second one's offset depends on the first
// one's points. The spare word 7 shows that a round trip keeps it.
std::vector<Path> sample()
{
    Path camera;
    camera.type = 1;
    camera.time = 4000;
    camera.points = {{7, 0.0f, 30.0f, 0.0f}, {0, 0.5f, 30.0f, 100.0f}, {0, -2.0f, 31.0f, 200.0f}};
    Path heli;
    heli.trigger_chunk = 12;
    heli.end_chunk = 20;
    heli.type = 5;
    heli.lap = 1;
    heli.time = 8000;
    heli.points = {{0, 5.0f, 60.0f, 5.0f}};
    return {camera, heli};
}

TEST(PathFile, FieldsAreReadInFileOrder)
{
    plat::ByteWriter w;
    w.i32(-1);
    w.i32(1);
    // The five path fields, then the point count 2.
    for (std::int32_t v : {3, 4, 7, 2, 1500, 2})
        w.i32(v);
    // Four words per point. The spare word is written as 0.0f, whose bytes are the same as those
    // of the integer 0.
    for (float v : {0.0f, 1.5f, 2.5f, 3.5f, 0.0f, -1.0f, -2.0f, -3.0f})
        w.f32(v);
    const auto f = pathfile::read_path_file(w.data());
    ASSERT_EQ(f.result, Result::Ok);
    ASSERT_EQ(f.paths.size(), 1u);
    const Path& p = f.paths[0];
    EXPECT_EQ(p.trigger_chunk, 3);
    EXPECT_EQ(p.end_chunk, 4);
    EXPECT_EQ(p.type, 7);
    EXPECT_EQ(p.lap, 2);
    EXPECT_EQ(p.time, 1500);
    ASSERT_EQ(p.points.size(), 2u);
    EXPECT_EQ(p.points[0].x, 1.5f);
    EXPECT_EQ(p.points[0].z, 3.5f);
    EXPECT_EQ(p.points[1].y, -2.0f);
}

TEST(PathFile, WrittenPathsReadBackTheSame)
{
    const auto bytes = pathfile::write_path_file(sample());
    // 120 bytes: the file header, then a 24-byte path header with 3 points and another with 1.
    EXPECT_EQ(bytes.size(), 8u + 24u + 3u * 16u + 24u + 16u);
    const auto f = pathfile::read_path_file(bytes);
    ASSERT_EQ(f.result, Result::Ok);
    ASSERT_EQ(f.paths.size(), 2u);
    EXPECT_EQ(f.paths[0].points[0].spare, 7);
    EXPECT_EQ(f.paths[0].points[2].x, -2.0f);
    EXPECT_EQ(f.paths[1].trigger_chunk, 12);
    EXPECT_EQ(pathfile::write_path_file(f.paths), bytes);
}

TEST(PathFile, TruncatedAndCorruptFilesSayWhatIsWrong)
{
    const auto good = pathfile::write_path_file(sample());
    // Overwrites one 32-bit word at a byte offset in a copy; the size stays the same and good is
    // left untouched.
    auto with = [&](std::size_t at, std::int32_t v) {
        auto b = good;
        plat::ByteWriter w;
        w.i32(v);
        std::copy(w.data().begin(), w.data().end(), b.begin() + static_cast<std::ptrdiff_t>(at));
        return b;
    };
    auto cut = [&](std::size_t n) { return std::vector<std::uint8_t>(good.begin(), good.begin() + n); };
    // Byte offsets of the count words. A path's point count follows five words, hence 8 + 20 = 28
    // for the first path and 8 + 24 + 48 + 20 = 100 for the second.
    constexpr std::size_t kCount = 4, kFirstPoints = 8 + 20, kSecondPoints = 8 + 24 + 48 + 20;
    struct Case {
        std::string name;
        std::vector<std::uint8_t> bytes;
        Result result;
        int path;
        std::int32_t value;
        // The size expected of f.paths. A path with too many points is counted as well, because
        // the reader keeps its header fields, so the 50-point case expects 1.
        std::size_t complete_paths;
    };
    // For instance, a count of 3 over two stored paths fails at index 2 with both paths kept, and
    // the value is 0 because the reads past the end give 0. Cutting at 8 + 24 + 20 leaves 20 bytes
    // where 3 points need 48, so path 0 fails with the value 3.
    const Case cases[] = {
        {"empty", {}, Result::Damaged, -1, 0, 0},
        {"version only", cut(4), Result::Damaged, -1, 0, 0},
        {"version 1", with(0, 1), Result::BadVersion, -1, 1, 0},
        {"101 paths", with(kCount, 101), Result::TooManyPaths, -1, 101, 0},
        {"huge count", with(kCount, 0x7FFFFFFF), Result::TooManyPaths, -1, 0x7FFFFFFF, 0},
        {"count past the end", with(kCount, 3), Result::Damaged, 2, 0, 2},
        {"inside a header", cut(8 + 10), Result::Damaged, 0, 0, 0},
        {"inside a point", cut(8 + 24 + 20), Result::Damaged, 0, 3, 0},
        {"inside the second path", cut(good.size() - 1), Result::Damaged, 1, 1, 1},
        {"50 points", with(kFirstPoints, 50), Result::TooManyPoints, 0, 50, 1},
        {"negative points", with(kSecondPoints, -2), Result::Damaged, 1, -2, 1},
        {"points past the end", with(kSecondPoints, 49), Result::Damaged, 1, 49, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto f = pathfile::read_path_file(c.bytes);
        EXPECT_EQ(f.result, c.result);
        EXPECT_EQ(f.path, c.path);
        EXPECT_EQ(f.value, c.value);
        EXPECT_EQ(f.paths.size(), c.complete_paths);
    }
    // A negative count, and no paths at all, read as no paths.
    for (std::int32_t count : {0, -5}) {
        const auto f = pathfile::read_path_file(with(kCount, count));
        EXPECT_EQ(f.result, Result::Ok);
        // The two sample paths still follow the count in these bytes, and the reader leaves them
        // alone.
        EXPECT_TRUE(f.paths.empty());
    }
}

} // namespace
