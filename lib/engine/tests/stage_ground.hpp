#pragma once
// The height of a loaded stage's ground under a point, for the tests that look at where
// bodies are on the stage.
#include "engine/rceng.hpp"
#include "engine/road_records.hpp"

namespace engine_test {

// The height of the stage's ground (a road, land or extra plane) under the point and that
// plane's unit normal, searched from the chunk outwards, the near chunks first, then the
// whole road; false where the stage has none (beyond the land's edge).
inline bool ground_under(const D3DVECTOR& p, int chunk, float& height, D3DVECTOR& normal)
{
    for (int radius : {4, g_road.chunk_count() / 2}) {
        int c = rceng_wrap_chunk(chunk < 0 ? 0 : chunk);
        int index = -1, kind = -1, triangle = -1;
        if (find_plane_near_chunk(&c, radius, p.x, p.y, p.z, &index, &kind, &triangle) >= 0 && kind >= 0) {
            const c_chunk& found = g_road.chunk(c);
            height = found.get_plane_height(p.x, p.y, p.z, kind, triangle);
            const int list = kind == 0 ? kTriLand : kind == 1 ? kTriRoad : kTriExtra;
            normal = triangle >= 0 && kind <= 2 ? found.normals(list)[triangle] : found.m_up;
            return true;
        }
    }
    return false;
}

// The height of the ground alone.
inline bool ground_height(const D3DVECTOR& p, int chunk, float& height)
{
    D3DVECTOR normal{};
    return ground_under(p, chunk, height, normal);
}

} // namespace engine_test
