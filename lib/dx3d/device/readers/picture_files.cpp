/*
 * Decodes TGA pictures and .d3d meshes from byte spans and writes both formats back to bytes. The
 * two full decoders clear their output, read the header, reject what they cannot handle and check
 * the promised record count against the data before they size a vector. Reads go through one
 * ByteReader whose ok() is tested after a group of reads, not after each value. The encoders write
 * the fields in the order the decoders read them, so a record's layout must change on both sides.
 */
#include "dx3d/picture_files.hpp"

#include <plat/bytes.hpp>

namespace dx3d_files {

namespace {

// The 18 bytes of the header; false when the data is shorter.
bool read_tga_header(plat::ByteReader& r, TgaHeader& h)
{
    h.id_length = r.u8();
    h.colour_map_type = r.u8();
    h.image_type = r.u8();
    r.skip(5); // colour-map fields (first entry, length, entry size)
    r.skip(4); // x and y origin
    h.width = r.u16();
    h.height = r.u16();
    h.bits = r.u8();
    h.descriptor = r.u8();
    return r.ok();
}

} // namespace

TgaResult decode_tga_header(std::span<const std::uint8_t> data, TgaHeader& out)
{
    out = {};
    plat::ByteReader r(data);
    return read_tga_header(r, out) ? TgaResult::ok : TgaResult::truncated_header;
}

TgaResult decode_tga(std::span<const std::uint8_t> data, TgaImage& out)
{
    out = {};
    plat::ByteReader r(data);
    TgaHeader& h = out.header;
    if (!read_tga_header(r, h))
        return TgaResult::truncated_header;
    if (h.colour_map_type != 0)
        return TgaResult::colour_mapped;
    if (h.image_type != 2)
        return TgaResult::not_rgb;
    if (h.bits != 24 && h.bits != 32)
        return TgaResult::unsupported_depth;
    const std::size_t bpp = static_cast<std::size_t>(h.bits / 8);
    // The product is formed in 64 bits because two 16-bit sides can reach 65535 x 65535 =
    // 4294836225, more than an int holds.
    const std::uint64_t count = static_cast<std::uint64_t>(h.width) * static_cast<std::uint64_t>(h.height);
    // The identifier bytes lie between header and pixels and must be skipped first. Testing the
    // size before the resize keeps a short file with a large header from causing a huge
    // allocation.
    if (!r.skip(static_cast<std::size_t>(h.id_length)) || !r.check_count(count, bpp))
        return TgaResult::truncated_pixels;
    out.pixels.resize(static_cast<std::size_t>(count));
    const auto w = static_cast<std::size_t>(h.width);
    // The file is read in stored order and only the destination row changes: with height 4 and
    // bottom-first storage, row 0 goes to y = 3 and row 3 to y = 0.
    for (int row = 0; row < h.height; ++row) {
        // Rows are stored top first with bit 5 of the descriptor, else bottom first.
        const int y = h.top_down() ? row : h.height - 1 - row;
        std::uint32_t* dst = out.pixels.data() + static_cast<std::size_t>(y) * w;
        const std::span<const std::uint8_t> bytes = r.take(w * bpp);
        if (bytes.size() != w * bpp)
            return TgaResult::truncated_pixels;
        const std::uint8_t* src = bytes.data();
        // Bytes come as blue, green, red and, at 32 bits, alpha: hex 10 20 30 at 24 bits becomes
        // 0xFF302010.
        for (std::size_t x = 0; x < w; ++x, src += bpp) {
            const std::uint32_t a = bpp == 4 ? src[3] : 0xFFu;
            dst[x] = (a << 24) | (std::uint32_t{src[2]} << 16) | (std::uint32_t{src[1]} << 8) | src[0];
        }
    }
    return r.ok() ? TgaResult::ok : TgaResult::truncated_pixels;
}

std::vector<std::uint8_t> encode_tga(int width, int height, const std::vector<std::uint32_t>& pixels, bool alpha,
                                     bool top_down, int id_length)
{
    plat::ByteWriter w;
    w.u8(static_cast<std::uint8_t>(id_length));
    w.u8(0);
    w.u8(2);
    for (int i = 0; i < 5; ++i)
        w.u8(0);
    w.u16(0);
    w.u16(0);
    w.u16(static_cast<std::uint16_t>(width));
    w.u16(static_cast<std::uint16_t>(height));
    w.u8(alpha ? 32 : 24);
    // The low bits of the descriptor give the number of alpha bits, so a top-down picture with
    // alpha gets 0x20 | 8 = 0x28.
    w.u8(static_cast<std::uint8_t>((top_down ? 0x20 : 0) | (alpha ? 8 : 0)));
    for (int i = 0; i < id_length; ++i)
        w.u8(static_cast<std::uint8_t>('A' + i % 26));
    for (int row = 0; row < height; ++row) {
        const int y = top_down ? row : height - 1 - row;
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p =
                pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
            w.u8(static_cast<std::uint8_t>(p));
            w.u8(static_cast<std::uint8_t>(p >> 8));
            w.u8(static_cast<std::uint8_t>(p >> 16));
            if (alpha)
                w.u8(static_cast<std::uint8_t>(p >> 24));
        }
    }
    return w.data();
}

std::uint32_t mesh_vertex_colour(const MeshVertex& v)
{
    // Components outside 0 to 1 wrap instead of being clamped: 0.5 gives 127, 1.5 gives 382 and
    // keeps 126, and -1 gives -255 and keeps 1.
    const auto c = [](float f) -> std::uint32_t {
        const float scaled = f * 255.0f;
        // A value no int holds (NaN, a huge float from a corrupt file) has no truncation: 0.
        if (!(scaled > -2147483648.0f && scaled < 2147483648.0f))
            return 0;
        return static_cast<std::uint32_t>(static_cast<std::int32_t>(scaled)) & 0xFFu;
    };
    return (c(v.a) << 24) | (c(v.r) << 16) | (c(v.g) << 8) | c(v.b);
}

MeshResult decode_mesh(std::span<const std::uint8_t> data, MeshFile& out, MeshProblem* problem)
{
    out = {};
    plat::ByteReader r(data);
    const std::int32_t first = r.i32();
    // The sign of the first integer tells the layouts apart: zero or more is itself the vertex
    // count of version 0, while a negative value is the version and the count follows. A first
    // value of 24 means 24 vertices.
    if (first >= 0) {
        out.version = 0;
        out.vertex_count = first;
    } else {
        out.version = first;
        out.vertex_count = r.i32();
    }
    out.triangle_count = r.i32();
    if (!r.ok())
        return MeshResult::truncated_header;
    // This test precedes the version test, so an unknown version without vertices is reported as
    // no_vertices.
    if (out.vertex_count <= 0)
        return MeshResult::no_vertices;
    if (out.version != 0 && out.version != -1)
        return MeshResult::unsupported_version;
    if (out.vertex_count > kMaxMeshVertices)
        return MeshResult::too_many_vertices;
    if (out.triangle_count < 0)
        return MeshResult::negative_triangles;
    // Eight floats and one skipped byte make 33; four more floats for the colour make 49.
    const std::size_t record = out.version == 0 ? 33 : 49;
    if (!r.check_count(static_cast<std::uint64_t>(out.vertex_count), record))
        return MeshResult::truncated;
    out.vertices.resize(static_cast<std::size_t>(out.vertex_count));
    for (auto& v : out.vertices) {
        v.x = r.f32();
        v.y = r.f32();
        v.z = r.f32();
        v.nx = r.f32();
        v.ny = r.f32();
        v.nz = r.f32();
        v.u = r.f32();
        v.v = r.f32();
        if (out.version == -1) {
            v.r = r.f32();
            v.g = r.f32();
            v.b = r.f32();
            v.a = r.f32();
        }
        r.skip(1);
    }
    // Three 16-bit indices and three skipped bytes make 9. The test has to wait until the vertices
    // are consumed, as the triangles follow them.
    if (!r.check_count(static_cast<std::uint64_t>(out.triangle_count), 9))
        return MeshResult::truncated;
    out.triangles.resize(static_cast<std::size_t>(out.triangle_count));
    for (std::size_t t = 0; t < out.triangles.size(); ++t) {
        auto& tri = out.triangles[t];
        for (int c = 0; c < 3; ++c) {
            tri[static_cast<std::size_t>(c)] = r.u16();
            if (tri[static_cast<std::size_t>(c)] >= out.vertex_count) {
                // Filled for a bad index alone; with other results the caller's values stay as
                // they were.
                if (problem)
                    *problem = {static_cast<int>(t), c, tri[static_cast<std::size_t>(c)]};
                return MeshResult::bad_index;
            }
        }
        r.skip(3);
    }
    return r.ok() ? MeshResult::ok : MeshResult::truncated;
}

std::vector<std::uint8_t> encode_mesh(const MeshFile& mesh)
{
    plat::ByteWriter w;
    if (mesh.version == 0) {
        // The counts written come from the vectors; the vertex_count and triangle_count fields are
        // ignored.
        w.i32(static_cast<std::int32_t>(mesh.vertices.size()));
    } else {
        w.i32(mesh.version);
        w.i32(static_cast<std::int32_t>(mesh.vertices.size()));
    }
    w.i32(static_cast<std::int32_t>(mesh.triangles.size()));
    for (const auto& v : mesh.vertices) {
        for (float f : {v.x, v.y, v.z, v.nx, v.ny, v.nz, v.u, v.v})
            w.f32(f);
        if (mesh.version != 0)
            for (float f : {v.r, v.g, v.b, v.a})
                w.f32(f);
        w.u8(0);
    }
    for (const auto& t : mesh.triangles) {
        w.u16(t[0]);
        w.u16(t[1]);
        w.u16(t[2]);
        w.u8(0);
        w.u8(0);
        w.u8(0);
    }
    return w.data();
}

} // namespace dx3d_files
