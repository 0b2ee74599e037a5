#pragma once
// The 3D layer's two file formats as bytes: TGA pictures (uncompressed true colour, 24
// or 32 bits) and .d3d meshes (versions 0 and -1). Bounded readers that trust no size or
// count, and the writers the content generator uses. No device or surface here.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace dx3d_files {

// ---- TGA ---------------------------------------------------------------------------------

struct TgaHeader {
    int id_length = 0;
    int colour_map_type = 0;
    int image_type = 0;
    int width = 0, height = 0;
    int bits = 0;
    int descriptor = 0;
    bool top_down() const { return (descriptor & 0x20) != 0; }
};

enum class TgaResult { ok, truncated_header, colour_mapped, not_rgb, unsupported_depth, truncated_pixels };

// The picture's pixels as 0xAARRGGBB, top row first (alpha 255 for 24-bit pictures).
struct TgaImage {
    TgaHeader header;
    std::vector<std::uint32_t> pixels;
};

// The header alone (its first 18 bytes): ok or truncated_header; nothing else is checked.
inline constexpr std::size_t kTgaHeaderSize = 18;
TgaResult decode_tga_header(std::span<const std::uint8_t> data, TgaHeader& out);

// Checks in the order of the format: header, colour map, image type, depth, pixel data.
TgaResult decode_tga(std::span<const std::uint8_t> data, TgaImage& out);

// Pixels 0xAARRGGBB, top row first; 32 bits when `alpha`, else 24; top_down sets bit 5 of
// the descriptor (rows stored top first), otherwise rows are stored bottom first.
std::vector<std::uint8_t> encode_tga(int width, int height, const std::vector<std::uint32_t>& pixels, bool alpha,
                                     bool top_down, int id_length = 0);

// ---- meshes ------------------------------------------------------------------------------

inline constexpr int kMaxMeshVertices = 65536;

struct MeshVertex {
    float x = 0, y = 0, z = 0;
    float nx = 0, ny = 0, nz = 0;
    float u = 0, v = 0;
    float r = 1, g = 1, b = 1, a = 1; // version -1 only
};

struct MeshFile {
    int version = 0; // 0 or -1 (other values are reported, not read)
    int vertex_count = 0;
    int triangle_count = 0;
    std::vector<MeshVertex> vertices;
    std::vector<std::array<std::uint16_t, 3>> triangles;
};

enum class MeshResult {
    ok,
    truncated_header,
    no_vertices,         // vertex count 0 or below
    unsupported_version, // neither 0 nor -1, with vertices to read
    too_many_vertices,   // more than kMaxMeshVertices
    negative_triangles,
    truncated, // a record runs past the end of the file
    bad_index, // a triangle names a vertex beyond the count (bad_triangle, bad_corner tell which)
};

struct MeshProblem {
    int bad_triangle = -1;
    int bad_corner = -1;
    int bad_index = -1;
};

// The colour a version -1 record gives a pre-lit vertex: 0xAARRGGBB, each component the
// file's float times 255 truncated to an integer (its low 8 bits).
std::uint32_t mesh_vertex_colour(const MeshVertex& v);

// The header is filled as far as it was read, also on failure.
MeshResult decode_mesh(std::span<const std::uint8_t> data, MeshFile& out, MeshProblem* problem = nullptr);
std::vector<std::uint8_t> encode_mesh(const MeshFile& mesh);

} // namespace dx3d_files
