// The ghost file's bytes: the layout field by field, and truncated and odd-sized files.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "ghostfile/ghost_file.hpp"

using namespace ghostfile;

namespace {

Header header(const char* name, int car, int chunk)
{
    Header h;
    h.set_name(name);
    h.car_type = car;
    h.start_chunk = chunk;
    return h;
}

// The rotation is the identity, with ones at indexes 0, 4 and 8, so a test can tell a diagonal
// element from its zero neighbours.
Record record(int time, float x, int chunk)
{
    Record r;
    r.time = time;
    r.rotation = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    r.position = {x, 2.5f, -3.0f};
    r.chunk = chunk;
    return r;
}

// Puts the little-endian value together by hand, so the layout checks do not lean on the reader
// under test. The caller keeps at + 4 within the vector, as nothing here checks it.
std::int32_t i32_at(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return static_cast<std::int32_t>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (b[at + 3] << 24));
}

float f32_at(const std::vector<std::uint8_t>& b, std::size_t at)
{
    const std::uint32_t u = static_cast<std::uint32_t>(i32_at(b, at));
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

} // namespace

TEST(GhostFile, WritesTheLayoutFieldByFieldAndReadsItBack)
{
    const std::vector<Record> recs = {record(0, 1.0f, 7), record(55, 1.5f, 8)};
    const auto bytes = write_ghost_file(header("E00", 3, 7), recs);
    // Fatal on a mismatch, because the checks below index up to the last of these 134 bytes.
    ASSERT_EQ(bytes.size(), 22u + 2 * 56u);
    // Three letters and eleven NULs make the 14 bytes; memcmp goes on past the first NUL, so the
    // padding is checked too.
    EXPECT_EQ(std::memcmp(bytes.data(), "E00\0\0\0\0\0\0\0\0\0\0\0", 14), 0);
    EXPECT_EQ(i32_at(bytes, 14), 3);
    EXPECT_EQ(i32_at(bytes, 18), 7);
    EXPECT_EQ(i32_at(bytes, 22 + 56), 55);         // second record's time
    // Within a record the rotation starts at 4, after the time, so m[1][1], index 4, is at 4 + 4 *
    // 4 = 20; the position follows the nine floats at 40.
    EXPECT_EQ(f32_at(bytes, 22 + 56 + 4), 1.0f);   // m[0][0]
    EXPECT_EQ(f32_at(bytes, 22 + 56 + 20), 1.0f);  // m[1][1]
    EXPECT_EQ(f32_at(bytes, 22 + 56 + 40), 1.5f);  // x
    EXPECT_EQ(f32_at(bytes, 22 + 56 + 48), -3.0f); // z
    EXPECT_EQ(i32_at(bytes, 22 + 56 + 52), 8);

    const GhostFile f = read_ghost_file(bytes);
    ASSERT_TRUE(f.header_ok);
    EXPECT_EQ(f.header.name_text(), "E00");
    EXPECT_EQ(f.header.car_type, 3);
    EXPECT_EQ(f.header.start_chunk, 7);
    ASSERT_EQ(f.records.size(), 2u);
    EXPECT_EQ(f.records[1].time, 55);
    EXPECT_EQ(f.records[1].position[0], 1.5f);
    EXPECT_EQ(f.records[1].chunk, 8);
}

TEST(GhostFile, ANameFillsAtMostItsFieldAndAFullFieldReadsWhole)
{
    // The 17 letters are cut to 14, which leaves no NUL in the field.
    const auto bytes = write_header(header("ABCDEFGHIJKLMNOPQ", 0, 0));
    ASSERT_EQ(bytes.size(), 22u);
    EXPECT_EQ(read_ghost_file(bytes).header.name_text(), "ABCDEFGHIJKLMN");
}

TEST(GhostFile, TruncatedAndOddSizedFilesReadOnlyWhatIsWhole)
{
    const auto full = write_ghost_file(header("E00", 1, 2), {record(0, 0, 1), record(55, 1, 2), record(110, 2, 3)});
    struct Case {
        std::size_t size;
        bool header_ok;
        std::size_t records;
    };
    // The sizes lie on both sides of each boundary: 22 ends the header, 78 the first record and
    // 134 the second.
    const Case cases[] = {
        {0, false, 0}, {13, false, 0}, {21, false, 0}, {22, true, 0},  {77, true, 0},
        {78, true, 1}, {133, true, 1}, {134, true, 2}, {189, true, 2}, {full.size(), true, 3},
    };
    for (const Case& c : cases) {
        const GhostFile f = read_ghost_file({full.data(), c.size});
        EXPECT_EQ(f.header_ok, c.header_ok) << c.size;
        EXPECT_EQ(f.records.size(), c.records) << c.size;
        // back() needs a non-empty vector. The times are 0, 55 and 110, so the last of n records
        // has 55 * (n - 1).
        if (c.records > 0) {
            EXPECT_EQ(f.records.back().time, 55 * static_cast<int>(c.records - 1)) << c.size;
        }
    }
}
