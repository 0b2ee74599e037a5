// The stage file decoders on hand-made bytes: headers, colours, index bits, link order,
// counts, and files cut at and inside every record.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine_files/stage_files.hpp"
#include "plat/bytes.hpp"

using namespace engine_files;

namespace {

std::vector<std::uint8_t> words(std::initializer_list<std::int32_t> w)
{
    plat::ByteWriter b;
    for (std::int32_t v : w)
        b.i32(v);
    return b.data();
}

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
        const std::size_t plane = c.colours ? 120 : 104;
        EXPECT_EQ(bytes.size(), c.header_words * 4 + 16 + plane);
        DrawFile back;
        ASSERT_EQ(decode_draw_chunks(bytes, "s.rmp", back), std::nullopt);
        ASSERT_EQ(back.chunks.size(), 1u);
        const PlaneVertex& v = back.chunks[0].lists[kRoadPlanes][0].vertices[2];
        EXPECT_EQ(v.colour, c.colours ? 0x00112233u : 0x00FFFFFFu);
        EXPECT_EQ(v.y, 2.0f);
        EXPECT_EQ(v.u, 0.5f);
    }
    // The colour word's bytes from the lowest are red, green, blue and an unused one.
    std::vector<std::uint8_t> bytes = words({-1, 0, 1, 1});
    for (int k = 0; k < 4; ++k) {
        const auto v = words({0, 0, 0, 0, 0});
        bytes.insert(bytes.end(), v.begin(), v.end());
        for (std::uint8_t b : {0x11, 0x22, 0x33, 0x44})
            bytes.push_back(b);
    }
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
    const auto bytes = words({1, 7, 0x3F800000, 0, 0, 3, 5, 7, 9});
    std::vector<Waypoint> w;
    ASSERT_EQ(decode_driver_map(words({1}), "s.dmp", w), std::nullopt); // count 1, no record
    ASSERT_EQ(w.size(), 1u);
    std::vector<std::uint8_t> file = words({1});
    file.insert(file.end(), bytes.begin(), bytes.end());
    ASSERT_EQ(decode_driver_map(file, "s.dmp", w), std::nullopt);
    EXPECT_EQ(w[0].type, 1);
    EXPECT_EQ(w[0].trigger, 7);
    EXPECT_EQ(w[0].x, 1.0f);
    EXPECT_EQ(w[0].file_links, (std::array<std::int32_t, 4>{3, 5, 7, 9}));
    EXPECT_EQ(encode_driver_map(w), file);
}

TEST(StageFiles, CountsOutOfBoundsAndOverflowsGiveTheirTexts)
{
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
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
    std::vector<std::int32_t> thirteen(13, 0);
    std::vector<std::uint8_t> rail13 = words({1, 0, 0, 0, 0, 0, 13});
    std::vector<std::uint8_t> left13 = words({1, 0, 0, 0, 0, 0, 0, 13});
    std::vector<std::uint8_t> right13 = words({1, 0, 0, 0, 0, 0, 0, 0, 13});
    for (auto* v : {&rail13, &left13, &right13}) {
        const auto pad = words({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
        v->insert(v->end(), pad.begin(), pad.end());
    }
    const std::vector<Case> cases = {
        {"negative count", words({-1}), rails, "Illegal record count (-1) in file E9.cmp.\n"},
        {"count above the length", words({9}), objects, "Illegal record count (9) in file E9.omp.\n"},
        {"huge count", words({0x7FFFFFFF, 0}), data, "Illegal record count (2147483647) in file E9.pmp.\n"},
        {"huge draw count", words({-1, 0, 0x40000000}), draw, "Illegal record count (1073741824) in file E9.rmp.\n"},
        {"13 rails", rail13, data, "Too many rails (13) of max (12) in file E9.pmp.\n"},
        {"negative rails", words({1, 0, 0, 0, 0, 0, -1}), data, "Too many rails (-1) of max (12) in file E9.pmp.\n"},
        {"13 left", left13, data, "chunk waypoint left overflow\n"},
        {"13 right", right13, data, "chunk waypoint left overflow\n"},
        {"17 road planes", words({0, 1, 17}), draw, "Too many road-planes (17) of max (16).\n"},
        {"25 land planes", words({0, 1, 0, 25}), draw, "Too many land-planes (25) of max (24).\n"},
        {"13 extra planes", words({0, 1, 0, 0, 13}), draw, "Too many extra-planes (13) of max (12).\n"},
        {"13 rail planes", words({0, 1, 0, 0, 0, 13}), draw, "Too many rail-planes (13) of max (12).\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.decode(c.bytes), std::optional<std::string>(c.text)) << c.what;

    // Index 4 names no vertex of the plane.
    DrawFile f;
    f.format = 0;
    f.chunks.resize(1);
    f.chunks[0].lists[kLandPlanes].push_back(quad(0, 0));
    f.chunks[0].lists[kLandPlanes][0].indices[5] = 4;
    EXPECT_EQ(draw(encode_draw_chunks(f)), std::optional<std::string>("Plane index 4 outside 0..3 in file E9.rmp.\n"));
    // 12 of everything is accepted.
    DataChunk full;
    full.rails = full.left = full.right = std::vector<std::int32_t>(12, 1);
    std::vector<DataChunk> back;
    EXPECT_EQ(decode_data_chunks(encode_data_chunks({full}), "E9.pmp", back), std::nullopt);
    EXPECT_EQ(back[0].right.size(), 12u);
}

TEST(StageFiles, FilesCutAtAndInsideEveryRecordKeepWhatWasReadLast)
{
    std::vector<DataChunk> chunks(3);
    for (int i = 0; i < 3; ++i) {
        DataChunk& c = chunks[static_cast<std::size_t>(i)];
        c.x = static_cast<float>(i + 1);
        c.triggers = {i, 10 + i};
        c.rails = std::vector<std::int32_t>(static_cast<std::size_t>(i + 1), i);
        c.left = {i};
        c.right = {i, i};
    }
    const std::vector<std::uint8_t> full = encode_data_chunks(chunks);
    for (std::size_t cut = 4; cut <= full.size(); ++cut) {
        SCOPED_TRACE(cut);
        const std::vector<std::uint8_t> part(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(cut));
        std::vector<DataChunk> out;
        ASSERT_EQ(decode_data_chunks(part, "s.pmp", out), std::nullopt);
        ASSERT_EQ(out.size(), 3u);
        if (cut == full.size()) {
            EXPECT_EQ(out[2].rails.size(), 3u);
            continue;
        }
        // The last record never has more than the file gave, and never garbage: every
        // value is one that was written.
        for (const DataChunk& c : out) {
            EXPECT_LE(c.rails.size(), 3u);
            for (std::int32_t r : c.rails)
                EXPECT_TRUE(r >= 0 && r <= 2);
        }
    }
    // Cut right after the first record: the other two repeat it.
    const std::size_t first = 4 + 4 * (3 + 2 + 1 + 1 + 1 + 1 + 1 + 2);
    std::vector<DataChunk> out;
    ASSERT_EQ(decode_data_chunks(std::vector<std::uint8_t>(full.begin(), full.begin() + first), "s.pmp", out),
              std::nullopt);
    EXPECT_EQ(out[2].x, 1.0f);
    EXPECT_EQ(out[2].triggers[1], 10);

    // The same for the other formats, at every length.
    std::vector<Rail> rails = {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}};
    const auto rail_bytes = encode_rails(rails);
    std::vector<TrackObject> objects(2);
    objects[0].model = "cone";
    objects[1].model = "barrel";
    objects[1].value = 5;
    const auto object_bytes = encode_track_objects(objects);
    DrawFile draw;
    draw.chunks.resize(2);
    draw.chunks[0].lists[kRoadPlanes] = {quad(1, 0x10), quad(2, 0x20)};
    draw.chunks[1].lists[kRailPlanes] = {quad(3, 0x30)};
    const auto draw_bytes = encode_draw_chunks(draw);
    for (std::size_t cut = 0; cut <= draw_bytes.size(); ++cut) {
        DrawFile d;
        const auto e = decode_draw_chunks(std::span(draw_bytes.data(), cut), "s.rmp", d);
        if (e) {
            EXPECT_NE(e->find("Illegal record count"), std::string::npos) << cut;
        }
    }
    for (std::size_t cut = 0; cut <= rail_bytes.size(); ++cut) {
        std::vector<Rail> r;
        (void)decode_rails(std::span(rail_bytes.data(), cut), "s.cmp", r);
        EXPECT_LE(r.size(), 2u);
    }
    for (std::size_t cut = 0; cut <= object_bytes.size(); ++cut) {
        std::vector<TrackObject> o;
        (void)decode_track_objects(std::span(object_bytes.data(), cut), "s.omp", o);
        EXPECT_LE(o.size(), 2u);
    }
    std::vector<TrackObject> whole;
    ASSERT_EQ(decode_track_objects(object_bytes, "s.omp", whole), std::nullopt);
    EXPECT_EQ(whole[1].model, "barrel");
    EXPECT_EQ(whole[1].value, 5);
    DrawFile d;
    ASSERT_EQ(decode_draw_chunks(draw_bytes, "s.rmp", d), std::nullopt);
    EXPECT_EQ(d.chunks[1].lists[kRailPlanes][0].vertices[0].colour, 0x30u);
}

} // namespace
