// The effects' sample content; see gen/effects_kit.hpp. The particle meshes are a few
// triangles each, two-sided, coloured by the cell of the shared picture PARTS their
// texture coordinates point into; the spark mesh takes the effects texture's bright block.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "dx3d/picture_files.hpp"
#include "gen/effects_kit.hpp"
#include "gen/game_palette.hpp"
#include "vezaroz/picfile.hpp"

namespace gen::effects_kit {
namespace {

using dx3d_files::MeshFile;
using dx3d_files::MeshVertex;

struct V3 {
    float x, y, z;
};

// A two-sided triangle with every vertex at the texture point (u, v). The particle meshes
// carry opaque white vertex colours (mesh version -1): the race modulates textures by them
// and draws the bursts alpha blended, and nothing relights a particle's mesh.
void triangle(MeshFile& m, V3 a, V3 b, V3 c, float u, float v)
{
    m.version = -1;
    for (int side = 0; side < 2; ++side) {
        const auto base = static_cast<std::uint16_t>(m.vertices.size());
        for (const V3& p : side == 0 ? std::array<V3, 3>{a, b, c} : std::array<V3, 3>{a, c, b}) {
            MeshVertex mv;
            mv.x = p.x;
            mv.y = p.y;
            mv.z = p.z;
            mv.ny = 1.0f;
            mv.u = u;
            mv.v = v;
            m.vertices.push_back(mv);
        }
        m.triangles.push_back({base, static_cast<std::uint16_t>(base + 1), static_cast<std::uint16_t>(base + 2)});
    }
}

void quad(MeshFile& m, V3 a, V3 b, V3 c, V3 d, float u, float v)
{
    triangle(m, a, b, c, u, v);
    triangle(m, a, c, d, u, v);
}

// The cells of PARTS: 4 x 2 cells of 16 x 32 texels; the centre of cell (col, row).
struct Cell {
    float u, v;
};
constexpr Cell cell(int col, int row)
{
    return {(static_cast<float>(col) + 0.5f) / 4.0f, (static_cast<float>(row) + 0.5f) / 2.0f};
}
constexpr std::uint32_t kPartColours[2][4] = {
    {0xFF302018u, 0xFF30A030u, 0xFFF0F0E0u, 0xFF707070u}, // bird, leaf, letter, trash
    {0xFFE0E0C0u, 0xFFC02020u, 0xFF704020u, 0xFF3070E0u}, // paper, car part, mud, water
};
constexpr Cell kBird = cell(0, 0), kLeaf = cell(1, 0), kMail = cell(2, 0), kTrash = cell(3, 0);
constexpr Cell kPaper = cell(0, 1), kDamage = cell(1, 1), kMud = cell(2, 1), kWater = cell(3, 1);

// A bird of wingspan 6 seen from any side: the body and two wings up or down.
MeshFile bird(float wing_y)
{
    MeshFile m;
    triangle(m, {0, 0, 1.5f}, {-0.5f, 0, -1.5f}, {0.5f, 0, -1.5f}, kBird.u, kBird.v);
    triangle(m, {0, 0, 0.8f}, {0, 0, -0.8f}, {-3.0f, wing_y, 0}, kBird.u, kBird.v);
    triangle(m, {0, 0, 0.8f}, {0, 0, -0.8f}, {3.0f, wing_y, 0}, kBird.u, kBird.v);
    return m;
}

MeshFile flat(float hx, float hz, Cell c)
{
    MeshFile m;
    quad(m, {-hx, 0, -hz}, {-hx, 0, hz}, {hx, 0, hz}, {hx, 0, -hz}, c.u, c.v);
    return m;
}

// A small box of edge 2h.
MeshFile lump(float h, Cell c)
{
    MeshFile m;
    const V3 p[8] = {{-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h},
                     {-h, -h, h},  {h, -h, h},  {h, h, h},  {-h, h, h}};
    const int faces[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4}, {3, 2, 6, 7}, {0, 3, 7, 4}, {1, 2, 6, 5}};
    for (const auto& f : faces)
        quad(m, p[f[0]], p[f[1]], p[f[2]], p[f[3]], c.u, c.v);
    return m;
}

// Spray: a sheet rising backwards from the wheel's contact, 2 wide, 1.5 high, 1 deep (the
// burst stretches it in depth), and a crest across its top.
MeshFile spray(Cell c)
{
    MeshFile m;
    quad(m, {-1.0f, 0, 0}, {1.0f, 0, 0}, {1.0f, 1.5f, -1.0f}, {-1.0f, 1.5f, -1.0f}, c.u, c.v);
    quad(m, {-1.0f, 1.5f, -1.0f}, {1.0f, 1.5f, -1.0f}, {1.0f, 2.0f, -0.5f}, {-1.0f, 2.0f, -0.5f}, c.u, c.v);
    return m;
}

MeshFile spark()
{
    MeshFile m;
    const float t = 0.994f; // inside the bright block
    quad(m, {-0.25f, -0.25f, 0}, {-0.25f, 0.25f, 0}, {0.25f, 0.25f, 0}, {0.25f, -0.25f, 0}, t, t);
    return m;
}

void fill(std::vector<std::uint32_t>& px, float u0, float v0, float u1, float v1, std::uint32_t colour)
{
    const int x0 = static_cast<int>(u0 * kSfxSize), x1 = std::min(kSfxSize - 1, static_cast<int>(u1 * kSfxSize));
    const int y0 = static_cast<int>(v0 * kSfxSize), y1 = std::min(kSfxSize - 1, static_cast<int>(v1 * kSfxSize));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            px[static_cast<std::size_t>(y * kSfxSize + x)] = colour;
}

// A disc filling the rectangle, brightest in its middle.
void puff(std::vector<std::uint32_t>& px, float u0, float v0, float u1, float v1, std::uint32_t rgb)
{
    const float cx = (u0 + u1) / 2.0f * kSfxSize, cy = (v0 + v1) / 2.0f * kSfxSize;
    const float rx = (u1 - u0) / 2.0f * kSfxSize, ry = (v1 - v0) / 2.0f * kSfxSize;
    for (int y = static_cast<int>(v0 * kSfxSize); y < static_cast<int>(v1 * kSfxSize); ++y)
        for (int x = static_cast<int>(u0 * kSfxSize); x < static_cast<int>(u1 * kSfxSize); ++x) {
            const float dx = (static_cast<float>(x) + 0.5f - cx) / rx, dy = (static_cast<float>(y) + 0.5f - cy) / ry;
            const float d = dx * dx + dy * dy;
            if (d >= 1.0f)
                continue;
            const auto k = static_cast<std::uint32_t>(96.0f + 159.0f * (1.0f - d));
            const std::uint32_t r = ((rgb >> 16) & 0xFF) * k / 255, g = ((rgb >> 8) & 0xFF) * k / 255,
                                b = (rgb & 0xFF) * k / 255;
            px[static_cast<std::size_t>(y * kSfxSize + x)] = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
}

// An 8-bit picture of the colours in the game palette: black is the transparent index 254,
// every other colour the palette's nearest entry.
std::vector<std::uint8_t> palette_pcx(int w, int h, const std::vector<std::uint32_t>& px)
{
    std::vector<std::uint8_t> out(px.size(), 254);
    for (std::size_t i = 0; i < px.size(); ++i)
        if ((px[i] & 0xFFFFFFu) != 0)
            out[i] = gen::game_palette::nearest(px[i] & 0xFFFFFFu);
    return gen::game_palette::pcx(w, h, out);
}

std::vector<std::uint32_t> parts_pixels()
{
    std::vector<std::uint32_t> px(64 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            px[static_cast<std::size_t>(y * 64 + x)] = kPartColours[y / 32][x / 16];
    return px;
}

struct Anim {
    const char* name;
    std::vector<std::string> frames; // "MESH.D3D,PICTURE.PCX"
};
std::vector<Anim> anims()
{
    return {
        {"par_spark", {"PSPARK.D3D,S_SFX.PCX"}},
        {"par_Bird", {"PBIRDUP.D3D,PARTS.PCX", "PBIRDDN.D3D,PARTS.PCX"}},
        {"par_Leaf", {"PLEAF.D3D,PARTS.PCX"}},
        {"par_mail", {"PMAIL.D3D,PARTS.PCX"}},
        {"par_trash", {"PTRASH.D3D,PARTS.PCX"}},
        {"par_paper", {"PPAPER.D3D,PARTS.PCX"}},
        {"Par_Damage", {"PDAMAGE.D3D,PARTS.PCX"}},
        {"par_dirt", {"PDIRT.D3D,PARTS.PCX"}},
        {"par_dirtpieces", {"PDIRTPC.D3D,PARTS.PCX"}},
        {"par_water", {"PWATER.D3D,PARTS.PCX"}},
        {"par_waterdrops", {"PDROP.D3D,PARTS.PCX"}},
        // The radar pictures the race paints the stage's map on: the textured modes take
        // the first, the palette modes the second (a tile of the texture page).
        {"RADAR", {"PPAPER.D3D,HIRADAR.PCX", "PPAPER.D3D,LORADAR.PCX"}},
    };
}

} // namespace

std::vector<std::uint32_t> sfx_pixels()
{
    std::vector<std::uint32_t> px(static_cast<std::size_t>(kSfxSize * kSfxSize), 0xFF000000u);
    puff(px, 0.008f, 0.008f, 0.395f, 0.327f, 0xFFFFFF); // the cloud puff
    puff(px, 0.807f, 0.0f, 0.992f, 0.185f, 0xFFE080);   // the spark
    // The flag's chequer: the flag's rectangle (16 x 12 texels from x 114) in squares of one
    // texel, so that the part of the flag the camera sees still holds several of them.
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x)
            px[static_cast<std::size_t>(y * kSfxSize + 114 + x)] = (x + y) % 2 == 0 ? 0xFFFFFFFFu : 0xFF010101u;
    fill(px, 0.453f, 0.152f, 0.539f, 0.15625f, 0xFFFFFFFFu);        // the skid-mark rows (filtering stays inside)
    fill(px, 0.988f, 0.988f, 1.0f, 1.0f, 0xFFFFFFFFu);              // the bright block
    puff(px, 0.0f, 0.5f, 0.25f, 0.75f, 0xC0C0C0);                   // the smoke puff
    fill(px, 0.30f, 0.5f, 0.31f, 0.75f, 0xFF000000u | kRainStreak); // the rain streak
    puff(px, 0.4f, 0.5f, 0.6f, 0.75f, 0xFF8020);                    // the flame
    return px;
}

namespace {

// A radar picture: a dark slate square with a lighter frame.
std::vector<std::uint32_t> radar_pixels(int size)
{
    std::vector<std::uint32_t> px(static_cast<std::size_t>(size * size), 0xFF283848u);
    for (int i = 0; i < size; ++i)
        for (int k : {0, size - 1}) {
            px[static_cast<std::size_t>(k * size + i)] = 0xFF8090A0u;
            px[static_cast<std::size_t>(i * size + k)] = 0xFF8090A0u;
        }
    return px;
}

} // namespace

std::vector<respack::Item> items()
{
    const std::vector<std::uint32_t> sfx = sfx_pixels();
    const std::vector<std::uint32_t> parts = parts_pixels();
    return {
        {"PSPARK.D3D", dx3d_files::encode_mesh(spark())},
        {"PBIRDUP.D3D", dx3d_files::encode_mesh(bird(1.5f))},
        {"PBIRDDN.D3D", dx3d_files::encode_mesh(bird(-1.5f))},
        {"PLEAF.D3D", dx3d_files::encode_mesh(flat(0.8f, 1.0f, kLeaf))},
        {"PMAIL.D3D", dx3d_files::encode_mesh(flat(1.2f, 0.8f, kMail))},
        {"PTRASH.D3D", dx3d_files::encode_mesh(lump(0.8f, kTrash))},
        {"PPAPER.D3D", dx3d_files::encode_mesh(flat(1.5f, 1.0f, kPaper))},
        {"PDAMAGE.D3D", dx3d_files::encode_mesh(lump(1.0f, kDamage))},
        {"PDIRT.D3D", dx3d_files::encode_mesh(spray(kMud))},
        {"PDIRTPC.D3D", dx3d_files::encode_mesh(lump(0.4f, kMud))},
        {"PWATER.D3D", dx3d_files::encode_mesh(spray(kWater))},
        {"PDROP.D3D", dx3d_files::encode_mesh(lump(0.3f, kWater))},
        {"S_SFX.TGA", dx3d_files::encode_tga(kSfxSize, kSfxSize, sfx, false, false)},
        {"S_SFX.PCX", palette_pcx(kSfxSize, kSfxSize, sfx)},
        {"PARTS.TGA", dx3d_files::encode_tga(64, 64, parts, false, false)},
        {"PARTS.PCX", palette_pcx(64, 64, parts)},
        {"HIRADAR.TGA", dx3d_files::encode_tga(kHiRadarSize, kHiRadarSize, radar_pixels(kHiRadarSize), false, false)},
        {"HIRADAR.PCX", palette_pcx(kHiRadarSize, kHiRadarSize, radar_pixels(kHiRadarSize))},
        {"LORADAR.TGA", dx3d_files::encode_tga(kLoRadarSize, kLoRadarSize, radar_pixels(kLoRadarSize), false, false)},
        {"LORADAR.PCX", palette_pcx(kLoRadarSize, kLoRadarSize, radar_pixels(kLoRadarSize))},
    };
}

std::vector<std::string> animation_names()
{
    std::vector<std::string> out;
    for (const Anim& a : anims())
        out.emplace_back(a.name);
    return out;
}

std::vector<std::string> animation_lines()
{
    std::vector<std::string> out;
    for (const Anim& a : anims()) {
        out.insert(out.end(), {"", std::string("[") + a.name + "]", "COUNT=" + std::to_string(a.frames.size())});
        for (std::size_t i = 0; i < a.frames.size(); ++i)
            out.push_back(std::to_string(i) + "=" + a.frames[i]);
    }
    return out;
}

} // namespace gen::effects_kit
