// The TGA and .d3d readers on bytes: orientation, offsets, and tables of corrupt files.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "dx3d/picture_files.hpp"
#include "plat/bytes.hpp"

using namespace dx3d_files;

namespace {

// Checks two file codecs by building byte vectors in memory, decoding them and comparing the
// result code and the decoded fields. Well-formed input comes from the encoders or from hand-laid
// headers. Corrupt input is made by shortening a good file, patching one of its bytes or writing a
// header with nothing after it. The corrupt-file tables pair such bytes with the one result
// expected, so they also pin which check fires first when several things are wrong. The tests
// share no state, only the small builder functions.
std::vector<std::uint8_t> tga_header(int id_length, int cmap, int type, int w, int h, int bits, int descriptor)
{
    plat::ByteWriter b;
    b.u8(static_cast<std::uint8_t>(id_length));
    b.u8(static_cast<std::uint8_t>(cmap));
    b.u8(static_cast<std::uint8_t>(type));
    for (int i = 0; i < 9; ++i)
        b.u8(0);
    b.u16(static_cast<std::uint16_t>(w));
    b.u16(static_cast<std::uint16_t>(h));
    b.u8(static_cast<std::uint8_t>(bits));
    b.u8(static_cast<std::uint8_t>(descriptor));
    return b.data();
}

TEST(TgaFile, RowsFollowTheDescriptorAndTheIdFieldIsSkipped)
{
    // 1 x 2 pixels, 24 bits: first stored pixel blue-green-red 10,20,30, second 40,50,60.
    for (int descriptor : {0x00, 0x20}) {
        auto bytes = tga_header(5, 0, 2, 1, 2, 24, descriptor);
        for (int i = 0; i < 5; ++i)
            bytes.push_back(0xEE); // the image ID: pixel data starts at byte 23
        ASSERT_EQ(bytes.size(), 23u);
        for (std::uint8_t v : {10, 20, 30, 40, 50, 60})
            bytes.push_back(v);
        TgaImage img;
        ASSERT_EQ(decode_tga(bytes, img), TgaResult::ok);
        // The stored bytes are blue, green, red, so 10, 20, 30 (0x0A, 0x14, 0x1E) becomes
        // 0xFF1E140A, with alpha filled in as 255 because 24-bit pixels carry none.
        const std::uint32_t first = 0xFF1E140Au, second = 0xFF3C3228u;
        if (descriptor == 0x20) // top row first
            EXPECT_EQ(img.pixels, (std::vector<std::uint32_t>{first, second}));
        else // bottom row first
            EXPECT_EQ(img.pixels, (std::vector<std::uint32_t>{second, first}));
    }
}

TEST(TgaFile, WriterRoundTripsBothLayouts)
{
    const std::vector<std::uint32_t> px = {0x80102030u, 0xFF405060u, 0x00708090u,
                                           0xFFA0B0C0u, 0x11223344u, 0x55667788u};
    // Decoded pixels come back in the order of px for either row layout, so a flip missing on just
    // one side would show up here. Without alpha the top byte is lost and reads back as 255:
    // 0x00708090 returns as 0xFF708090.
    for (bool alpha : {false, true})
        for (bool top : {false, true}) {
            TgaImage img;
            ASSERT_EQ(decode_tga(encode_tga(3, 2, px, alpha, top), img), TgaResult::ok);
            EXPECT_EQ(img.header.top_down(), top);
            for (std::size_t i = 0; i < px.size(); ++i)
                EXPECT_EQ(img.pixels[i], alpha ? px[i] : (px[i] | 0xFF000000u));
        }
}

TEST(TgaFile, CorruptFiles)
{
    const auto good = encode_tga(4, 4, std::vector<std::uint32_t>(16, 0xFF112233u), false, false);
    // n must not exceed good.size(), since the iterator arithmetic is unchecked.
    auto cut = [&](std::size_t n) { return std::vector<std::uint8_t>(good.begin(), good.begin() + n); };
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        TgaResult result;
    };
    // The colour-mapped, run-length and depth rows have no pixel bytes either, so their results
    // hold only if the header fields are judged before the length. The huge row asks for 65535 *
    // 65535 * 4 bytes, about 17 billion, which does not fit in 32 bits and must still compare as
    // larger than the file.
    const Case cases[] = {
        {"empty", {}, TgaResult::truncated_header},
        {"header cut", cut(17), TgaResult::truncated_header},
        {"colour mapped", tga_header(0, 1, 2, 4, 4, 24, 0), TgaResult::colour_mapped},
        {"run-length", tga_header(0, 0, 10, 4, 4, 24, 0), TgaResult::not_rgb},
        {"16 bits", tga_header(0, 0, 2, 4, 4, 16, 0), TgaResult::unsupported_depth},
        {"8 bits", tga_header(0, 0, 2, 4, 4, 8, 0), TgaResult::unsupported_depth},
        {"pixels cut", cut(good.size() - 1), TgaResult::truncated_pixels},
        {"no pixels", cut(18), TgaResult::truncated_pixels},
        {"huge", tga_header(0, 0, 2, 65535, 65535, 32, 0), TgaResult::truncated_pixels},
        {"id past end", tga_header(255, 0, 2, 1, 1, 24, 0), TgaResult::truncated_pixels},
    };
    for (const auto& c : cases) {
        TgaImage img;
        EXPECT_EQ(decode_tga(c.bytes, img), c.result) << c.what;
    }
}

TEST(TgaFile, TheHeaderAloneGivesTheSizeWithoutThePixels)
{
    // Both sizes need the high byte of their 16-bit field: 384 is 0x0180 and 256 is 0x0100, so
    // reading the low byte alone would give 128 and 0.
    const auto good = encode_tga(384, 256, std::vector<std::uint32_t>(384 * 256, 0xFF112233u), false, false);
    TgaHeader h;
    ASSERT_EQ(decode_tga_header(std::span(good).first(18), h), TgaResult::ok);
    EXPECT_EQ(h.width, 384);
    EXPECT_EQ(h.height, 256);
    EXPECT_EQ(decode_tga_header(std::span(good).first(17), h), TgaResult::truncated_header);
    EXPECT_EQ(decode_tga_header({}, h), TgaResult::truncated_header);
}

// vertex_count is not set here, yet the encoded header is expected to hold 3.
MeshFile triangle(int version)
{
    MeshFile m;
    m.version = version;
    m.vertices.resize(3);
    m.vertices[1].x = 1;
    m.vertices[2].y = 1;
    m.vertices[0].r = 1;
    m.vertices[0].g = 0.5f;
    m.vertices[0].b = 0;
    m.vertices[0].a = 1;
    m.triangles = {{0, 1, 2}};
    return m;
}

TEST(MeshFileFormat, BothVersionsLayOutTheirRecords)
{
    const auto v0 = encode_mesh(triangle(0));
    const auto v1 = encode_mesh(triangle(-1));
    // Version 0 has no version field: its header is two 32-bit counts, giving 8 + 99 + 9 = 116
    // bytes. Version -1 puts the version in front and has longer vertex records, giving 12 + 147 +
    // 9 = 168.
    EXPECT_EQ(v0.size(), 8u + 3 * 33 + 9);
    EXPECT_EQ(v1.size(), 12u + 3 * 49 + 9);
    plat::ByteReader r0(v0), r1(v1);
    EXPECT_EQ(r0.i32(), 3);
    EXPECT_EQ(r0.i32(), 1);
    EXPECT_EQ(r1.i32(), -1);
    EXPECT_EQ(r1.i32(), 3);
    EXPECT_EQ(r1.i32(), 1);
    for (const auto& bytes : {v0, v1}) {
        MeshFile m;
        ASSERT_EQ(decode_mesh(bytes, m), MeshResult::ok);
        EXPECT_EQ(m.vertex_count, 3);
        EXPECT_EQ(m.triangles.size(), 1u);
        EXPECT_FLOAT_EQ(m.vertices[1].x, 1.0f);
        EXPECT_EQ(m.triangles[0], (std::array<std::uint16_t, 3>{0, 1, 2}));
    }
    // Colour is checked for version -1 only, whose vertex records are 16 bytes longer.
    MeshFile m;
    ASSERT_EQ(decode_mesh(v1, m), MeshResult::ok);
    EXPECT_FLOAT_EQ(m.vertices[0].g, 0.5f);
}

TEST(MeshFileFormat, VertexColourOfARecord)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case {
        float r, g, b, a;
        std::uint32_t want;
    };
    // Each channel is scaled by 255 and cut to an integer: 0.0039 gives 0.99 and so 0, while 0.004
    // gives 1.02 and so 1. Out of range, 2 gives 510 (0x1FE), which keeps 0xFE, and -1 gives -255,
    // which keeps 0x01.
    const Case cases[] = {
        {1, 0.5f, 0, 1, 0xFFFF7F00u},                 // alpha 255, red 255, green 127, blue 0
        {0.999f, 0.0039f, 0.004f, 0.5f, 0x7FFE0001u}, // truncated, not rounded
        {2, 1.5f, -1, 1, 0xFFFE7E01u},                // outside 0..1: the low 8 bits of the truncation
        {nan, inf, -inf, 1e30f, 0x00000000u},         // no integer at all: 0
    };
    for (const auto& c : cases) {
        MeshVertex v;
        v.r = c.r;
        v.g = c.g;
        v.b = c.b;
        v.a = c.a;
        EXPECT_EQ(mesh_vertex_colour(v), c.want) << std::hex << c.want;
    }
}

TEST(MeshFileFormat, CorruptFiles)
{
    const auto good = encode_mesh(triangle(-1));
    auto cut = [&](std::size_t n) { return std::vector<std::uint8_t>(good.begin(), good.begin() + n); };
    auto header = [](std::int32_t a, std::int32_t b, std::int32_t c) {
        plat::ByteWriter w;
        w.i32(a);
        w.i32(b);
        w.i32(c);
        return w.data();
    };
    auto bad_index = good;
    // Byte 161 is the low byte of a little-endian 16-bit index that was 1; its high byte stays 0.
    bad_index[12 + 3 * 49 + 2] = 3; // the second index of the triangle names vertex 3 of 3
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        MeshResult result;
    };
    // A first integer of zero or more is the version 0 vertex count, so header(3, -1, 0) means 3
    // vertices and -1 triangles. The limit is 65536 vertices, as many as 16-bit indices can name:
    // 65536 passes the count check and fails only for lack of data, 65537 fails at once.
    const Case cases[] = {
        {"empty", {}, MeshResult::truncated_header},
        {"header cut", cut(8), MeshResult::truncated_header},
        {"no vertices v0", header(0, 1, 0), MeshResult::no_vertices},
        {"no vertices v-1", header(-1, 0, 0), MeshResult::no_vertices},
        {"negative vertices", header(-1, -5, 0), MeshResult::no_vertices},
        {"version -2", header(-2, 3, 1), MeshResult::unsupported_version},
        {"too many vertices", header(-1, 65537, 0), MeshResult::too_many_vertices},
        {"negative triangles", header(3, -1, 0), MeshResult::negative_triangles},
        {"vertices cut", cut(12 + 2 * 49), MeshResult::truncated},
        {"huge vertex count", header(65536, 0, 0), MeshResult::truncated},
        {"triangles cut", cut(good.size() - 1), MeshResult::truncated},
        {"huge triangle count", header(-1, 1, 0x7FFFFFFF), MeshResult::truncated},
        {"bad index", bad_index, MeshResult::bad_index},
    };
    for (const auto& c : cases) {
        MeshFile m;
        EXPECT_EQ(decode_mesh(c.bytes, m), c.result) << c.what;
    }
    MeshFile m;
    MeshProblem p;
    // The optional third argument reports the offending index value and its zero-based corner
    // within the triangle.
    ASSERT_EQ(decode_mesh(bad_index, m, &p), MeshResult::bad_index);
    EXPECT_EQ(p.bad_index, 3);
    EXPECT_EQ(p.bad_corner, 1);
}

} // namespace
