#pragma once
// What the car kit's box-shaped parts (the damage parts, the connected parts) share: a part
// names its animation and its mesh, a box from one corner to the other in its own axes. The
// meshes for the car container, the animations' names, and their sections of ANIMGEN.INI
// (dark grey: the car kit's CARBLACK picture).
#include <string>
#include <vector>

#include "gen/mesh_faces.hpp"
#include "respack/respack.hpp"

namespace gen::box_parts {

template <typename Part>
std::vector<respack::Item> items(const std::vector<Part>& parts)
{
    std::vector<respack::Item> out;
    for (const Part& p : parts)
        out.push_back({p.mesh, dx3d_files::encode_mesh(box(p.from.x, p.from.y, p.from.z, p.to.x, p.to.y, p.to.z))});
    return out;
}

template <typename Part>
std::vector<std::string> animation_names(const std::vector<Part>& parts)
{
    std::vector<std::string> out;
    for (const Part& p : parts)
        out.emplace_back(p.animation);
    return out;
}

template <typename Part>
std::vector<std::string> animation_lines(const std::vector<Part>& parts)
{
    std::vector<std::string> out;
    for (const Part& p : parts)
        out.insert(out.end(),
                   {"", std::string("[") + p.animation + "]", "COUNT=1", std::string("0=") + p.mesh + ",CARBLACK.TGA"});
    return out;
}

} // namespace gen::box_parts
