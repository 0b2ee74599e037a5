#pragma once
// Building meshes of the sample content face by face, and plain pictures.
#include <array>
#include <cstdint>
#include <vector>

#include "dx3d/picture_files.hpp"
#include "gen/game_palette.hpp"
#include "vezaroz/picfile.hpp"

namespace gen {

struct P3 {
    float x, y, z;
};

// Appends a four-cornered face, two triangles, corners clockwise seen from the side the
// normal points to (the device's default culling keeps it), with texture coordinates
// (0,0) (us,0) (us,vs) (0,vs).
inline void add_face(dx3d_files::MeshFile& m, const std::array<P3, 4>& corners, P3 normal, float us = 1.0f,
                     float vs = 1.0f)
{
    const auto base = static_cast<std::uint16_t>(m.vertices.size());
    const float uv[4][2] = {{0, 0}, {us, 0}, {us, vs}, {0, vs}};
    for (std::size_t i = 0; i < 4; ++i) {
        dx3d_files::MeshVertex v;
        v.x = corners[i].x;
        v.y = corners[i].y;
        v.z = corners[i].z;
        v.nx = normal.x;
        v.ny = normal.y;
        v.nz = normal.z;
        v.u = uv[i][0];
        v.v = uv[i][1];
        m.vertices.push_back(v);
    }
    m.triangles.push_back({base, static_cast<std::uint16_t>(base + 1), static_cast<std::uint16_t>(base + 2)});
    m.triangles.push_back({base, static_cast<std::uint16_t>(base + 2), static_cast<std::uint16_t>(base + 3)});
}

// A box from (x0, y0, z0) to (x1, y1, z1); `dent` lowers the top's front edge (a damaged
// car body).
inline dx3d_files::MeshFile box(float x0, float y0, float z0, float x1, float y1, float z1, float dent = 0.0f)
{
    dx3d_files::MeshFile m;
    const float yf = y1 - dent;                                                          // top at the front
    add_face(m, {{{x0, y1, z0}, {x0, yf, z1}, {x1, yf, z1}, {x1, y1, z0}}}, {0, 1, 0});  // top
    add_face(m, {{{x0, y0, z1}, {x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}}}, {0, -1, 0}); // bottom
    add_face(m, {{{x1, yf, z1}, {x0, yf, z1}, {x0, y0, z1}, {x1, y0, z1}}}, {0, 0, 1});  // front
    add_face(m, {{{x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}, {x0, y0, z0}}}, {0, 0, -1}); // back
    add_face(m, {{{x0, yf, z1}, {x0, y1, z0}, {x0, y0, z0}, {x0, y0, z1}}}, {-1, 0, 0}); // left
    add_face(m, {{{x1, y1, z0}, {x1, yf, z1}, {x1, y0, z1}, {x1, y0, z0}}}, {1, 0, 0});  // right
    return m;
}

// A 64 x 64 PCX picture of one colour: the game palette's entry nearest to it, as the
// 256-colour modes draw every picture in that palette.
inline std::vector<std::uint8_t> solid_pcx(std::uint32_t argb)
{
    const std::vector<std::uint8_t> px(64 * 64, game_palette::nearest(argb & 0xFFFFFFu));
    return game_palette::pcx(64, 64, px);
}

// A pre-lit quad in the x-y plane from (x0, y0) to (x1, y1), facing the HUD camera (-z),
// white, its texture coordinates (u0, v0) at the upper left to (u1, v1).
inline dx3d_files::MeshFile hud_quad(float x0, float y0, float x1, float y1, float u0 = 0, float v0 = 0, float u1 = 1,
                                     float v1 = 1)
{
    dx3d_files::MeshFile m;
    m.version = -1;
    const float corners[4][4] = {{x0, y1, u0, v0}, {x1, y1, u1, v0}, {x1, y0, u1, v1}, {x0, y0, u0, v1}};
    for (const auto& c : corners) {
        dx3d_files::MeshVertex v;
        v.x = c[0];
        v.y = c[1];
        v.nz = -1;
        v.u = c[2];
        v.v = c[3];
        m.vertices.push_back(v);
    }
    m.triangles = {{0, 1, 2}, {0, 2, 3}};
    return m;
}

} // namespace gen
