#pragma once
// The looks of the sample stage's path movers: box meshes (each box's corners in the
// object's own axes, its front toward +z) and one-colour pictures in the container TOBJ, and
// their animations in the stage's animation file ANIME00.INI.
#include <cstdint>

namespace gen::path_movers {

struct Look {
    const char* animation;
    const char* mesh;
    const char* picture;
    std::uint32_t argb;
    float x0, y0, z0, x1, y1, z1;
};

inline constexpr Look kLooks[] = {
    {"e00_rond", "E00_ROND.D3D", "E00_ROND", 0xFFC03030u, -10, 0, -10, 10, 20, 10},
    {"C_TREIN", "C_TREIN.D3D", "C_TREIN", 0xFF3050C0u, -15, 0, -150, 15, 40, 150},
    {"C_HELI", "C_HELI.D3D", "C_HELI", 0xFF206020u, -10, -10, -80, 10, 10, 20},
    {"C_LBLADE", "C_LBLADE.D3D", "C_LBLADE", 0xFF202020u, -50, 11, -3, 50, 12, 3},
    {"C_SBLADE", "C_SBLADE.D3D", "C_SBLADE", 0xFF202020u, 1, -10, -2, 2, 10, 2},
    {"a_VLIEGT", "A_VLIEGT.D3D", "A_VLIEGT", 0xFFF0F0F0u, -60, 0, -50, 60, 15, 50},
    {"MPOLIZEI", "MPOLIZEI.D3D", "MPOLIZEI", 0xFFFFFFFFu, -10, 0, -22, 10, 14, 22},
};

} // namespace gen::path_movers
