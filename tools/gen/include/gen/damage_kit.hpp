#pragma once
// The sample cars' damage: the car objects' meshes (front and rear bumper, bonnet, armour
// plate), packed into the car container by the car-kit step, their animations' sections of
// ANIMGEN.INI, and the names DAMAGE.INI gives the sample body and its damaged bodies.
#include <string>
#include <vector>

#include "gen/box_parts.hpp"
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
    return box_parts::items(parts());
}

inline std::vector<std::string> animation_names()
{
    return box_parts::animation_names(parts());
}

inline std::vector<std::string> animation_lines()
{
    return box_parts::animation_lines(parts());
}

} // namespace gen::damage_kit
