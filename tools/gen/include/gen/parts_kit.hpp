#pragma once
// The sample cars' connected parts: a roof box and a rear spoiler, their meshes packed into
// the car container by the car-kit step, their animations' sections of ANIMGEN.INI, and
// CARS.INI's [Connected Object Types] and [Connected Object Assignments]: the player's
// sample car (car 0) carries the roof box, the first racer's car (car 1) the spoiler.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "gen/box_parts.hpp"
#include "gen/car_kit.hpp"
#include "gen/mesh_faces.hpp"
#include "respack/respack.hpp"

namespace gen::parts_kit {

struct Part {
    const char* animation;
    const char* mesh;
    P3 from; // the mesh in the part's own axes
    P3 to;
    P3 offset; // where it sits on the car, in the car's axes
    int break_threshold;
};

inline const std::vector<Part>& parts()
{
    using namespace gen::car_kit;
    static const std::vector<Part> list = {
        {"PART_ROOFBOX", "ROOFBOX.D3D", {-5.0f, 0.0f, -8.0f}, {5.0f, 3.0f, 8.0f}, {0.0f, kBodyTopY, 0.0f}, 600},
        {"PART_SPOILER",
         "SPOILER.D3D",
         {-7.0f, 0.0f, -2.0f},
         {7.0f, 1.0f, 0.0f},
         {0.0f, kBodyTopY, kBodyRearZ + 2.0f},
         800},
    };
    return list;
}

// The cars that carry a part: (car name, part number).
inline const std::vector<std::pair<std::string, int>>& assignments()
{
    static const std::vector<std::pair<std::string, int>> list = {{"Arrow", 0}, {"Badger", 1}};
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

inline std::string number_text(float v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(v));
    return text;
}

// The two sections of CARS.INI.
inline std::vector<std::string> cars_ini_lines()
{
    std::vector<std::string> out = {"", "[Connected Object Types]", "Count=" + std::to_string(parts().size())};
    for (std::size_t i = 0; i < parts().size(); ++i) {
        const Part& p = parts()[i];
        out.push_back(std::to_string(i) + "=" + p.animation + "," + number_text(p.offset.x) + "," +
                      number_text(p.offset.y) + "," + number_text(p.offset.z) + "," +
                      std::to_string(p.break_threshold));
    }
    out.insert(out.end(), {"", "[Connected Object Assignments]", "Count=" + std::to_string(assignments().size())});
    for (std::size_t i = 0; i < assignments().size(); ++i)
        out.push_back(std::to_string(i) + "=" + assignments()[i].first + "," + std::to_string(assignments()[i].second));
    return out;
}

} // namespace gen::parts_kit
