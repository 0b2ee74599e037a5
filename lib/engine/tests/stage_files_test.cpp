// The stage file decoders on hand-made bytes: headers, colours, index bits, link order,
// counts, files cut at and inside every record, and files far larger than any stage.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine_files/stage_files.hpp"
#include "plat/bytes.hpp"
#include "stage_samples.hpp"

using namespace engine_files;

namespace {

// The file formats store little-endian 32-bit words, so a test can spell out a record word by
// word. Floats go in as their bit patterns.
std::vector<std::uint8_t> words(std::initializer_list<std::int32_t> w)
{
    plat::ByteWriter b;
    for (std::int32_t v : w)
        b.i32(v);
    return b.data();
}

// A unit square at height y whose two triangles share the diagonal from corner 0 to corner 2. The
// indices 0,2,1 and 0,3,2 wind so that both normals point up, and the four corners make 0..3 the
// range of legal indices.
Plane quad(float y, std::uint32_t colour)
{
    Plane p;
    p.vertices = {PlaneVertex{0, y, 0, 0, 0, colour}, PlaneVertex{1, y, 0, 0.5f, 0, colour},
                  PlaneVertex{1, y, 1, 0.5f, 0.5f, colour}, PlaneVertex{0, y, 1, 0, 0.5f, colour}};
    p.indices = {0, 2, 1, 0, 3, 2};
    return p;
}

TEST(StageFiles, DrawFileHeadersAndColourWords)
{
    // Format -1 is the one here that stores a colour in each vertex. The negative formats have an
    // extra word between the format and the count, hence three header words instead of two.
    struct Case {
        std::int32_t format;
        std::size_t header_words;
        bool colours;
    };
    for (const Case& c : {Case{0, 2, false}, Case{5, 2, false}, Case{-1, 3, true}, Case{-2, 3, false}}) {
        SCOPED_TRACE(c.format);
        DrawFile f;
        f.format = c.format;
        f.chunks.resize(1);
        f.chunks[0].lists[kRoadPlanes].push_back(quad(2.0f, 0x00112233));
        const std::vector<std::uint8_t> bytes = encode_draw_chunks(f);
        // A plane is 4 vertices of 5 floats and 6 index words: 80 + 24 = 104 bytes. A colour word
        // in each vertex adds 16, which gives 120. The other 16 bytes in the sum below are the
        // chunk's four plane counts.
        const std::size_t plane = c.colours ? 120 : 104;
        EXPECT_EQ(bytes.size(), c.header_words * 4 + 16 + plane);
        DrawFile back;
        ASSERT_EQ(decode_draw_chunks(bytes, "s.rmp", back), std::nullopt);
        ASSERT_EQ(back.chunks.size(), 1u);
        const PlaneVertex& v = back.chunks[0].lists[kRoadPlanes][0].vertices[2];
        // The formats without colours lose the quad's colour on encoding, and the decoder fills in
        // white.
        EXPECT_EQ(v.colour, c.colours ? 0x00112233u : 0x00FFFFFFu);
        EXPECT_EQ(v.y, 2.0f);
        EXPECT_EQ(v.u, 0.5f);
    }
    // The colour word's bytes from the lowest are red, green, blue and an unused one.
    std::vector<std::uint8_t> bytes = words({-1, 0, 1, 1});
    // Each vertex is five zero floats and the bytes 11 22 33 44. As a little-endian word that is
    // 0x44332211, so the decoder has to swap red and blue and drop the top byte to reach
    // 0x00112233.
    for (int k = 0; k < 4; ++k) {
        const auto v = words({0, 0, 0, 0, 0});
        bytes.insert(bytes.end(), v.begin(), v.end());
        for (std::uint8_t b : {0x11, 0x22, 0x33, 0x44})
            bytes.push_back(b);
    }
    // 65537 is 0x10001, whose low 16 bits are 1. The 0..3 range check has to look at those bits,
    // or this plane would be refused. The last three zeros are the counts of the land, extra and
    // rail lists; each count stands directly before its list's planes.
    const auto idx = words({1, 65537, 2, 0, 3, 2, 0, 0, 0});
    bytes.insert(bytes.end(), idx.begin(), idx.end());
    DrawFile back;
    ASSERT_EQ(decode_draw_chunks(bytes, "s.rmp", back), std::nullopt);
    const Plane& p = back.chunks[0].lists[kRoadPlanes][0];
    EXPECT_EQ(p.vertices[0].colour, 0x00112233u);
    EXPECT_EQ(p.indices[1] & 0xFFFF, 1) << "an index keeps its low 16 bits";
}

TEST(StageFiles, WaypointLinksSwapTheMiddleWords)
{
    // One record of 9 words: type, trigger, x (0x3F800000 is 1.0), y, z and four links. The file's
    // count is put in front of it further down.
    const auto bytes = words({1, 7, 0x3F800000, 0, 0, 3, 5, 7, 9});
    std::vector<Waypoint> w;
    // Count 1 and no record: the file cannot hold what it claims.
    EXPECT_EQ(decode_driver_map(words({1}), "s.dmp", w),
              std::optional<std::string>("Illegal record count (1) in file s.dmp.\n"));
    EXPECT_TRUE(w.empty());
    std::vector<std::uint8_t> file = words({1});
    file.insert(file.end(), bytes.begin(), bytes.end());
    ASSERT_EQ(decode_driver_map(file, "s.dmp", w), std::nullopt);
    EXPECT_EQ(w[0].type, 1);
    EXPECT_EQ(w[0].trigger, 7);
    EXPECT_EQ(w[0].x, 1.0f);
    // The decoder keeps the links in file order, which lets the encoder below give back the same
    // bytes.
    EXPECT_EQ(w[0].file_links, (std::array<std::int32_t, 4>{3, 5, 7, 9}));
    EXPECT_EQ(encode_driver_map(w), file);
}

TEST(StageFiles, CountsOutOfBoundsAndOverflowsGiveTheirTexts)
{
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        // The decoders fill different output types; the lambdas below hide that, so one table can
        // hold them all.
        std::function<std::optional<std::string>(const std::vector<std::uint8_t>&)> decode;
        std::string text;
    };
    const auto rails = [](const std::vector<std::uint8_t>& b) {
        std::vector<Rail> out;
        return decode_rails(b, "E9.cmp", out);
    };
    const auto data = [](const std::vector<std::uint8_t>& b) {
        std::vector<DataChunk> out;
        return decode_data_chunks(b, "E9.pmp", out);
    };
    const auto draw = [](const std::vector<std::uint8_t>& b) {
        DrawFile out;
        return decode_draw_chunks(b, "E9.rmp", out);
    };
    const auto objects = [](const std::vector<std::uint8_t>& b) {
        std::vector<TrackObject> out;
        return decode_track_objects(b, "E9.omp", out);
    };
    // Zeros after a record's start, so the count fits the file and the record's own field
    // is what is refused.
    const auto padded = [](std::vector<std::uint8_t> b) {
        b.resize(b.size() + 64, 0);
        return b;
    };
    // Word by word: the count 1, x, y, z, two triggers, then the rail count. With no rails the
    // left count follows directly, and with no left waypoints the right count follows that, so the
    // 13 moves one word along in each file.
    std::vector<std::uint8_t> rail13 = words({1, 0, 0, 0, 0, 0, 13});
    std::vector<std::uint8_t> left13 = words({1, 0, 0, 0, 0, 0, 0, 13});
    std::vector<std::uint8_t> right13 = words({1, 0, 0, 0, 0, 0, 0, 0, 13});
    for (auto* v : {&rail13, &left13, &right13}) {
        // Thirteen zero words stand for the 13 entries claimed, so the limit of 12 refuses the
        // file and not its end.
        const auto pad = words({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
        v->insert(v->end(), pad.begin(), pad.end());
    }
    // In the draw files with format 0 the second word is the chunk count, and the plane counts
    // follow in the order road, land, extra, rail. Format -1 moves the chunk count to the third
    // word. Each refused plane count is one above its list's limit.
    const std::vector<Case> cases = {
        {"negative count", words({-1}), rails, "Illegal record count (-1) in file E9.cmp.\n"},
        {"count above the length", words({9}), objects, "Illegal record count (9) in file E9.omp.\n"},
        {"huge count", words({0x7FFFFFFF, 0}), data, "Illegal record count (2147483647) in file E9.pmp.\n"},
        {"huge draw count", words({-1, 0, 0x40000000}), draw, "Illegal record count (1073741824) in file E9.rmp.\n"},
        {"13 rails", rail13, data, "Too many rails (13) of max (12) in file E9.pmp.\n"},
        {"negative rails", padded(words({1, 0, 0, 0, 0, 0, -1})), data,
         "Too many rails (-1) of max (12) in file E9.pmp.\n"},
        {"13 left", left13, data, "chunk waypoint left overflow\n"},
        {"13 right", right13, data, "chunk waypoint left overflow\n"},
        {"17 road planes", padded(words({0, 1, 17})), draw, "Too many road-planes (17) of max (16).\n"},
        {"25 land planes", padded(words({0, 1, 0, 25})), draw, "Too many land-planes (25) of max (24).\n"},
        {"13 extra planes", padded(words({0, 1, 0, 0, 13})), draw, "Too many extra-planes (13) of max (12).\n"},
        {"13 rail planes", padded(words({0, 1, 0, 0, 0, 13})), draw, "Too many rail-planes (13) of max (12).\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.decode(c.bytes), std::optional<std::string>(c.text)) << c.what;

    // Index 4 names no vertex of the plane.
    DrawFile f;
    f.format = 0;
    f.chunks.resize(1);
    f.chunks[0].lists[kLandPlanes].push_back(quad(0, 0));
    // The quad has vertices 0 to 3, so 4 is the first index past them. The encoder writes it as it
    // stands, which leaves the check to the decoder.
    f.chunks[0].lists[kLandPlanes][0].indices[5] = 4;
    EXPECT_EQ(draw(encode_draw_chunks(f)), std::optional<std::string>("Plane index 4 outside 0..3 in file E9.rmp.\n"));
    // 12 of everything is accepted.
    DataChunk full;
    full.rails = full.left = full.right = std::vector<std::int32_t>(12, 1);
    std::vector<DataChunk> back;
    EXPECT_EQ(decode_data_chunks(encode_data_chunks({full}), "E9.pmp", back), std::nullopt);
    EXPECT_EQ(back[0].right.size(), 12u);
}

// Every format cut at every length short of the whole: refused with a text naming the
// file (a count the rest cannot hold, or a record the file cuts off), never records
// made up from what was read last.
TEST(StageFiles, FilesCutAtOrInsideAnyRecordAreRefusedWithTheirName)
{
    // The chunks hold 1, 2 and 3 rails, so their records differ in length and no fixed record size
    // can be used to find where one ends.
    std::vector<DataChunk> chunks(3);
    for (int i = 0; i < 3; ++i) {
        DataChunk& c = chunks[static_cast<std::size_t>(i)];
        c.x = static_cast<float>(i + 1);
        c.triggers = {i, 10 + i};
        c.rails = std::vector<std::int32_t>(static_cast<std::size_t>(i + 1), i);
        c.left = {i};
        c.right = {i, i};
    }
    std::vector<Rail> rails = {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}};
    std::vector<Waypoint> waypoints(2);
    waypoints[1].file_links = {1, 2, 3, 4};
    std::vector<TrackObject> objects(2);
    objects[0].model = "cone";
    objects[1].model = "barrel";
    objects[1].value = 5;
    DrawFile draw;
    draw.chunks.resize(2);
    draw.chunks[0].lists[kRoadPlanes] = {quad(1, 0x10), quad(2, 0x20)};
    draw.chunks[1].lists[kRailPlanes] = {quad(3, 0x30)};

    struct Format {
        const char* file;
        std::vector<std::uint8_t> bytes;
        // The span lets the loop pass a prefix of the bytes without copying it. The second
        // argument hands back how many records came out, whatever their type.
        std::function<std::optional<std::string>(std::span<const std::uint8_t>, std::size_t&)> decode;
        std::size_t records;
    };
    const std::vector<Format> formats = {
        {"s.pmp", encode_data_chunks(chunks),
         [](std::span<const std::uint8_t> b, std::size_t& n) {
             std::vector<DataChunk> out;
             auto e = decode_data_chunks(b, "s.pmp", out);
             n = out.size();
             return e;
         },
         3},
        {"s.cmp", encode_rails(rails),
         [](std::span<const std::uint8_t> b, std::size_t& n) {
             std::vector<Rail> out;
             auto e = decode_rails(b, "s.cmp", out);
             n = out.size();
             return e;
         },
         2},
        {"s.dmp", encode_driver_map(waypoints),
         [](std::span<const std::uint8_t> b, std::size_t& n) {
             std::vector<Waypoint> out;
             auto e = decode_driver_map(b, "s.dmp", out);
             n = out.size();
             return e;
         },
         2},
        {"s.omp", encode_track_objects(objects),
         [](std::span<const std::uint8_t> b, std::size_t& n) {
             std::vector<TrackObject> out;
             auto e = decode_track_objects(b, "s.omp", out);
             n = out.size();
             return e;
         },
         2},
        {"s.rmp", encode_draw_chunks(draw),
         [](std::span<const std::uint8_t> b, std::size_t& n) {
             DrawFile out;
             auto e = decode_draw_chunks(b, "s.rmp", out);
             n = out.chunks.size();
             return e;
         },
         2},
    };
    for (const Format& f : formats) {
        SCOPED_TRACE(f.file);
        std::size_t n = 0;
        // The uncut file has to decode first; otherwise a decoder that refuses everything would
        // pass the cuts below.
        ASSERT_EQ(f.decode(f.bytes, n), std::nullopt);
        EXPECT_EQ(n, f.records);
        // Cut 0 is an empty file and cuts 1 to 3 end inside the first header word, so even the
        // header must not be read without a look at the length.
        for (std::size_t cut = 0; cut < f.bytes.size(); ++cut) {
            SCOPED_TRACE(cut);
            const auto e = f.decode(std::span(f.bytes.data(), cut), n);
            ASSERT_TRUE(e.has_value());
            EXPECT_NE(e->find(std::string(" file ") + f.file), std::string::npos) << *e;
            EXPECT_TRUE(e->starts_with("Illegal record count") ||
                        e->find(" is cut off by the end of file ") != std::string::npos)
                << *e;
        }
    }
    // The last word of three data chunks missing: the third is the one cut off.
    const std::vector<std::uint8_t> full = encode_data_chunks(chunks);
    // Four bytes less takes away the last right waypoint of the third chunk. The count of 3 still
    // passes, since records without entries would fit, and the text numbers records from 1.
    std::vector<DataChunk> out;
    EXPECT_EQ(decode_data_chunks(std::span(full.data(), full.size() - 4), "s.pmp", out),
              std::optional<std::string>("Record 3 of 3 is cut off by the end of file s.pmp.\n"));
}

// Files of a megabyte and more, each far beyond what its header's count could fill: the
// decoders refuse them with the file's name before building records the file never held.
TEST(StageFiles, OversizedAndRepeatingFilesAreRefusedWithTheirName)
{
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::string text;
    };
    // 1 MiB less the 12-byte header leaves 1,048,564 bytes. An empty chunk takes 16, so 262,141
    // chunks cannot fit, but 65,000 need at least 1,040,000 and pass the count check. Full chunks
    // take 16 + 64 * 120 = 7,696 bytes: 136 of them fill 1,046,656, and the 1,908 left are too few
    // for the 137th.
    const std::vector<Case> cases = {
        {"1 MiB with a count of a record a word", stage_samples::megabyte_draw_file(),
         "Illegal record count (262141) in file big.rmp.\n"},
        {"256 KiB that once ran the fuzzer out of memory", stage_samples::fuzz_draw_file(),
         "Illegal record count (65533) in file big.rmp.\n"},
        {"1 MiB with a count it could hold", stage_samples::megabyte_cut_draw_file(),
         "Record 137 of 65000 is cut off by the end of file big.rmp.\n"},
        {"more than 65,536 vertices in the road list", stage_samples::overfull_road_list_file(),
         "More than 65536 vertices in one road list of big.rmp.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DrawFile out;
        EXPECT_EQ(decode_draw_chunks(c.bytes, "big.rmp", out), std::optional<std::string>(c.text));
    }
    // The other formats with a megabyte of zeros behind a count of one record a byte.
    std::vector<std::uint8_t> zeros(std::size_t{1} << 20, 0);
    // The size less the count word is 1,048,572, or 0x0FFFFC. Three byte stores are enough, FC FF
    // 0F with the low byte first, because the top byte is zero already.
    const std::int32_t count = static_cast<std::int32_t>(zeros.size() - 4);
    zeros[0] = static_cast<std::uint8_t>(count);
    zeros[1] = static_cast<std::uint8_t>(count >> 8);
    zeros[2] = static_cast<std::uint8_t>(count >> 16);
    std::vector<Rail> rails;
    EXPECT_EQ(decode_rails(zeros, "big.cmp", rails),
              std::optional<std::string>("Illegal record count (1048572) in file big.cmp.\n"));
    std::vector<DataChunk> data;
    EXPECT_EQ(decode_data_chunks(zeros, "big.pmp", data),
              std::optional<std::string>("Illegal record count (1048572) in file big.pmp.\n"));
    std::vector<TrackObject> objects;
    EXPECT_EQ(decode_track_objects(zeros, "big.omp", objects),
              std::optional<std::string>("Illegal record count (1048572) in file big.omp.\n"));
}

} // namespace
