#pragma once
// The looks of the sample stage's path movers: box meshes (each box's corners in the
// object's own axes, its front toward +z; the police car with a car's frames) textured from one picture sheet in the
// container TOBJ (mover i draws from cell i, one colour each, so the movers take one texture tile in the palette
// modes), and their animations in the stage's animation file ANIME00.INI.
#include <cstddef>
#include <cstdint>
#include <iterator>

namespace gen::path_movers {

struct Look {
    const char* animation;
    const char* mesh;
    std::uint32_t argb;
    float x0, y0, z0, x1, y1, z1;
    // A car's frames: the box in the body, wheel and window frames, then the front and the
    // rear light glow (kGlowMesh) that the car lights show.
    bool car = false;
};

// The light glow of the car-framed mover: a small plate round its own origin.
inline constexpr const char* kGlowMesh = "MPOLGLOW.D3D";

inline constexpr Look kLooks[] = {
    {"e00_rond", "E00_ROND.D3D", 0xFFC03030u, -10, 0, -10, 10, 20, 10},
    {"C_TREIN", "C_TREIN.D3D", 0xFF3050C0u, -15, 0, -150, 15, 40, 150},
    {"C_HELI", "C_HELI.D3D", 0xFF206020u, -10, -10, -80, 10, 10, 20},
    {"C_LBLADE", "C_LBLADE.D3D", 0xFF202020u, -50, 11, -3, 50, 12, 3},
    {"C_SBLADE", "C_SBLADE.D3D", 0xFF202020u, 1, -10, -2, 2, 10, 2},
    {"a_VLIEGT", "A_VLIEGT.D3D", 0xFFF0F0F0u, -60, 0, -50, 60, 15, 50},
    {"MPOLIZEI", "MPOLIZEI.D3D", 0xFFFFFFFFu, -10, 0, -22, 10, 14, 22, true},
};

// The movers' picture sheet: 64 x 64 in cells of 8 x 8, mover i in cell i (row-major).
inline constexpr const char* kSheet = "PATHMOVE";
inline constexpr int kSheetSize = 64;
inline constexpr int kSheetCell = 8;
static_assert(std::size(kLooks) <= static_cast<std::size_t>((kSheetSize / kSheetCell) * (kSheetSize / kSheetCell)));
// The texture coordinates of the centre of mover i's cell.
constexpr float sheet_u(std::size_t i)
{
    return (static_cast<float>(i % (kSheetSize / kSheetCell) * kSheetCell) + kSheetCell / 2.0f) / kSheetSize;
}
constexpr float sheet_v(std::size_t i)
{
    return (static_cast<float>(i / (kSheetSize / kSheetCell) * kSheetCell) + kSheetCell / 2.0f) / kSheetSize;
}

} // namespace gen::path_movers
