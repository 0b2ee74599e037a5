// Any bytes through the .d3d mesh reader: it must never read outside them, and a mesh it
// accepts has every triangle index below its vertex count and a colour for every vertex.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "dx3d/picture_files.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    dx3d_files::MeshFile mesh;
    if (dx3d_files::decode_mesh({data, size}, mesh) == dx3d_files::MeshResult::ok) {
        for (const auto& t : mesh.triangles)
            for (auto i : t)
                if (i >= mesh.vertices.size())
                    std::abort();
        // The colours of the records, whatever floats the file holds.
        std::uint32_t all = 0;
        for (const auto& v : mesh.vertices)
            all |= dx3d_files::mesh_vertex_colour(v);
        if (all == 0x12345678u && size == 1)
            std::abort(); // never: keeps the colours from being optimised away
    }
    return 0;
}
