#pragma once
// Building meshes of the sample content face by face.
#include <array>
#include <cstdint>

#include "dx3d/picture_files.hpp"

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

} // namespace gen
