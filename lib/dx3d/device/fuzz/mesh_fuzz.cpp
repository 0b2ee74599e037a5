// Any bytes through the .d3d mesh reader: it must never read outside them, and a mesh it
// accepts has every triangle index below its vertex count.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "dx3d/picture_files.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    dx3d_files::MeshFile mesh;
    if (dx3d_files::decode_mesh({data, size}, mesh) == dx3d_files::MeshResult::ok)
        for (const auto& t : mesh.triangles)
            for (auto i : t)
                if (i >= mesh.vertices.size())
                    std::abort();
    return 0;
}
