// The 3D layer's sample content: .d3d meshes (both versions) and TGA pictures (24-bit
// bottom-up, 32-bit top-down with alpha), packed into the test container
// Game/D3DTEST.IMG/.IND/.CHK.
#include <array>
#include <cstdint>
#include <vector>

#include "dx3d/picture_files.hpp"
#include "gen/gen.hpp"
#include "gen/mesh_faces.hpp"
#include "respack/respack.hpp"

namespace {

using dx3d_files::MeshFile;
using dx3d_files::MeshVertex;

using V3 = gen::P3;
using gen::add_face;
V3 add(V3 a, V3 b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
V3 neg(V3 a)
{
    return {-a.x, -a.y, -a.z};
}
V3 cross(V3 a, V3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// A cube of edge 2 around the origin, four vertices a face with texture coordinates 0..1;
// each face is clockwise seen from outside, so the device's default culling keeps it.
MeshFile cube(int version)
{
    MeshFile m;
    m.version = version;
    const std::array<std::array<V3, 2>, 6> faces = {{{{{0, 0, -1}, {0, 1, 0}}},
                                                     {{{0, 0, 1}, {0, 1, 0}}},
                                                     {{{-1, 0, 0}, {0, 1, 0}}},
                                                     {{{1, 0, 0}, {0, 1, 0}}},
                                                     {{{0, 1, 0}, {0, 0, 1}}},
                                                     {{{0, -1, 0}, {0, 0, 1}}}}};
    for (const auto& f : faces) {
        const V3 n = f[0], up = f[1];
        const V3 right = cross(up, neg(n));
        add_face(m,
                 {{{add(add(n, neg(right)), up)},
                   {add(add(n, right), up)},
                   {add(add(n, right), neg(up))},
                   {add(add(n, neg(right)), neg(up))}}},
                 n);
    }
    return m;
}

// A quad in the x-y plane with a colour per corner (red, green, blue, half-transparent white).
MeshFile coloured_quad()
{
    MeshFile m;
    m.version = -1;
    const float c[4][4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 0.5f, 0, 0.5f}};
    const float p[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
    for (int i = 0; i < 4; ++i) {
        MeshVertex v;
        v.x = p[i][0];
        v.y = p[i][1];
        v.nz = -1;
        v.u = p[i][0] > 0 ? 1.0f : 0.0f;
        v.v = p[i][1] > 0 ? 0.0f : 1.0f;
        v.r = c[i][0];
        v.g = c[i][1];
        v.b = c[i][2];
        v.a = c[i][3];
        m.vertices.push_back(v);
    }
    m.triangles = {{0, 1, 2}, {0, 2, 3}};
    return m;
}

std::vector<std::uint32_t> solid(int w, int h, std::uint32_t argb)
{
    return std::vector<std::uint32_t>(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), argb);
}

void fill(std::vector<std::uint32_t>& px, int stride, int x0, int y0, int x1, int y1, std::uint32_t argb)
{
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            px[static_cast<std::size_t>(y) * static_cast<std::size_t>(stride) + static_cast<std::size_t>(x)] = argb;
}

} // namespace

RUZI_GEN_STEP(d3d_test_content)
{
    // 64 x 64, orange, with a white top row and a blue bottom row to show the orientation.
    auto tex64 = solid(64, 64, 0xFFC86432u);
    fill(tex64, 64, 0, 0, 64, 1, 0xFFFFFFFFu);
    fill(tex64, 64, 0, 63, 64, 64, 0xFF0000FFu);
    // 96 x 64: the 64 x 64 texture (green) and its strip: 32 x 32 (red) at (64, 0), 16 x 16
    // (blue) at (64, 32), 8 x 8 (yellow) at (64, 48); half-transparent.
    auto mip96 = solid(96, 64, 0x00000000u);
    fill(mip96, 96, 0, 0, 64, 64, 0x8000C800u);
    fill(mip96, 96, 64, 0, 96, 32, 0x80C80000u);
    fill(mip96, 96, 64, 32, 80, 48, 0x800000C8u);
    fill(mip96, 96, 64, 48, 72, 56, 0x80C8C800u);
    // 64 x 64: the left half in the colour key colour (red 255, blue 127), the right half green.
    auto keyed = solid(64, 64, 0xFF00C800u);
    fill(keyed, 64, 0, 0, 32, 64, 0xFFFF007Fu);

    const std::vector<respack::Item> items = {
        {"cube.d3d", dx3d_files::encode_mesh(cube(-1))},
        {"cube0.d3d", dx3d_files::encode_mesh(cube(0))},
        {"quad.d3d", dx3d_files::encode_mesh(coloured_quad())},
        {"tex64.tga", dx3d_files::encode_tga(64, 64, tex64, false, false)},
        {"mip96.tga", dx3d_files::encode_tga(96, 64, mip96, true, true)},
        {"keyed.tga", dx3d_files::encode_tga(64, 64, keyed, false, true, 5)},
    };
    const respack::Container c = respack::pack(items);
    ctx.write_bytes("Game/D3DTEST.IMG", c.img);
    ctx.write_bytes("Game/D3DTEST.IND", c.ind);
    ctx.write_bytes("Game/D3DTEST.CHK", c.chk);
}
