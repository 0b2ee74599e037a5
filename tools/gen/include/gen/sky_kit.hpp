#pragma once
// The sample stage's sky: the mesh of its "SKY" animation (a box facing inwards around the
// camera, half-size 800, so that the race's scale (10, 4, 10) keeps its corners inside the
// far plane of 12,500) and its picture, a vertical gradient from deep blue overhead to a
// pale horizon and a green-grey haze below it, as TGA and 8-bit PCX.
#include <array>
#include <cstdint>
#include <vector>

#include "dx3d/picture_files.hpp"
#include "gen/game_palette.hpp"
#include "vezaroz/picfile.hpp"

namespace gen::sky_kit {

inline constexpr const char* kAnimation = "SKY";
inline constexpr const char* kMesh = "SKY.D3D";
inline constexpr const char* kPicture = "SKY"; // SKY.TGA and SKY.PCX
inline constexpr float kHalfSize = 800.0f;
inline constexpr int kPictureSize = 64;

// The picture's colour of row y (0 at the top), 0xFFRRGGBB: the upper half runs from the
// zenith's blue to the horizon's, the lower half is the haze.
inline std::uint32_t row_colour(int y)
{
    const auto mix = [](int a, int b, int t, int n) { return a + (b - a) * t / n; };
    const int half = kPictureSize / 2;
    int r = 0, g = 0, b = 0;
    if (y < half) {
        r = mix(30, 150, y, half - 1);
        g = mix(70, 190, y, half - 1);
        b = mix(160, 235, y, half - 1);
    } else {
        r = 120;
        g = 140;
        b = 120;
    }
    return 0xFF000000u | static_cast<std::uint32_t>(r << 16 | g << 8 | b);
}

inline std::vector<std::uint32_t> pixels()
{
    std::vector<std::uint32_t> px(static_cast<std::size_t>(kPictureSize * kPictureSize));
    for (int y = 0; y < kPictureSize; ++y)
        for (int x = 0; x < kPictureSize; ++x)
            px[static_cast<std::size_t>(y * kPictureSize + x)] = row_colour(y);
    return px;
}

inline std::vector<std::uint8_t> tga()
{
    return dx3d_files::encode_tga(kPictureSize, kPictureSize, pixels(), false, false);
}

// The same picture in the game palette: each row its colour's nearest entry.
inline std::vector<std::uint8_t> pcx()
{
    std::vector<std::uint8_t> px(static_cast<std::size_t>(kPictureSize * kPictureSize));
    for (int y = 0; y < kPictureSize; ++y)
        for (int x = 0; x < kPictureSize; ++x)
            px[static_cast<std::size_t>(y * kPictureSize + x)] = game_palette::nearest(row_colour(y) & 0xFFFFFFu);
    return game_palette::pcx(kPictureSize, kPictureSize, px);
}

// The box, each face seen from inside with its corners clockwise (top left, top right,
// bottom right, bottom left) so the device's culling keeps the inner side. The walls run
// from the picture's top row at their top edge to its bottom row at their foot; the roof
// takes the top row and the floor the bottom row.
inline dx3d_files::MeshFile mesh()
{
    dx3d_files::MeshFile m;
    const float h = kHalfSize;
    // Texture rows a half texel in from the edges, so filtering never wraps to the other end.
    const float top = 0.5f / kPictureSize, foot = 1.0f - 0.5f / kPictureSize;
    struct P {
        float x, y, z;
    };
    const auto face = [&](std::array<P, 4> c, P n, float v_top, float v_foot) {
        const auto base = static_cast<std::uint16_t>(m.vertices.size());
        const float uv[4][2] = {{0, v_top}, {1, v_top}, {1, v_foot}, {0, v_foot}};
        for (std::size_t i = 0; i < 4; ++i) {
            dx3d_files::MeshVertex v;
            v.x = c[i].x;
            v.y = c[i].y;
            v.z = c[i].z;
            v.nx = n.x;
            v.ny = n.y;
            v.nz = n.z;
            v.u = uv[i][0];
            v.v = uv[i][1];
            m.vertices.push_back(v);
        }
        m.triangles.push_back({base, static_cast<std::uint16_t>(base + 1), static_cast<std::uint16_t>(base + 2)});
        m.triangles.push_back({base, static_cast<std::uint16_t>(base + 2), static_cast<std::uint16_t>(base + 3)});
    };
    face({{{-h, h, h}, {h, h, h}, {h, -h, h}, {-h, -h, h}}}, {0, 0, -1}, top, foot);     // ahead (+z)
    face({{{h, h, -h}, {-h, h, -h}, {-h, -h, -h}, {h, -h, -h}}}, {0, 0, 1}, top, foot);  // behind (-z)
    face({{{h, h, h}, {h, h, -h}, {h, -h, -h}, {h, -h, h}}}, {-1, 0, 0}, top, foot);     // right (+x)
    face({{{-h, h, -h}, {-h, h, h}, {-h, -h, h}, {-h, -h, -h}}}, {1, 0, 0}, top, foot);  // left (-x)
    face({{{h, h, h}, {-h, h, h}, {-h, h, -h}, {h, h, -h}}}, {0, -1, 0}, top, top);      // roof
    face({{{-h, -h, h}, {h, -h, h}, {h, -h, -h}, {-h, -h, -h}}}, {0, 1, 0}, foot, foot); // floor
    return m;
}

} // namespace gen::sky_kit
