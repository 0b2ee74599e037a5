#pragma once
// The sample cars' damage: the car objects' meshes (front and rear bumper, bonnet, armour
// plate), packed into the car container by the car-kit step, their animations' sections of
// ANIMGEN.INI, and the names DAMAGE.INI gives the sample body and its damaged bodies.
#include <string>
#include <vector>

#include "gen/car_kit.hpp"
#include "gen/mesh_faces.hpp"
#include "respack/respack.hpp"

namespace gen::damage_kit {

// [Damageable Cars]: the body every damage model names and its two damaged bodies,
// frames 5 and 6 of every car's animation. The names differ before their last character,
// so an armour line (matched on the name without it) belongs to the first only.
inline constexpr const char* kBody = "SAMPLEBODY";
inline constexpr const char* kDentedBody = "DENTED1";
inline constexpr const char* kWreckedBody = "WRECKED2";

struct Part {
    const char* animation;
    const char* mesh;
    P3 from;
    P3 to;
};

// In the part's own axes: it sits on the car at its line's position.
inline const std::vector<Part>& parts()
{
    using namespace gen::car_kit;
    static const std::vector<Part> list = {
        {"DMG_BUMPERF", "BUMPERF.D3D", {-7.0f, 0.0f, 0.0f}, {7.0f, 2.0f, 1.5f}},
        {"DMG_BUMPERR", "BUMPERR.D3D", {-7.0f, 0.0f, -1.5f}, {7.0f, 2.0f, 0.0f}},
        {"DMG_BONNET", "BONNET.D3D", {-6.0f, 0.0f, 0.0f}, {6.0f, 0.6f, 8.0f}},
        {"DMG_ARMOUR", "ARMOUR.D3D", {-0.4f, 0.0f, -10.0f}, {0.0f, 5.0f, 10.0f}},
    };
    return list;
}

inline std::vector<respack::Item> items()
{
    std::vector<respack::Item> out;
    for (const Part& p : parts())
        out.push_back({p.mesh, dx3d_files::encode_mesh(box(p.from.x, p.from.y, p.from.z, p.to.x, p.to.y, p.to.z))});
    return out;
}

inline std::vector<std::string> animation_names()
{
    std::vector<std::string> out;
    for (const Part& p : parts())
        out.emplace_back(p.animation);
    return out;
}

// The parts are dark grey (the car kit's CARBLACK picture).
inline std::vector<std::string> animation_lines()
{
    std::vector<std::string> out;
    for (const Part& p : parts())
        out.insert(out.end(),
                   {"", std::string("[") + p.animation + "]", "COUNT=1", std::string("0=") + p.mesh + ",CARBLACK.TGA"});
    return out;
}

} // namespace gen::damage_kit
