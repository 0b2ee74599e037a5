#include "game/characters/pedestrian_area.hpp"

#include <algorithm>

#include "dx3d/mesh.hpp"
#include "engine/obj_main.hpp"
#include "engine/road_records.hpp"
#include "game/effects/debug_lines.hpp"
#include "shared/settings.hpp"
#include "shared/utils.hpp"

namespace {

constexpr std::uint32_t kOutlineColour = 0xFFFF0000u;
constexpr float kOutlineWidth = 0.5f;
constexpr std::uint32_t kWallColour = 0xFF00FFFFu;
constexpr float kWallWidth = 1.0f;
constexpr float kDebugLift = 0.1f;

bool debug_pedestrians()
{
    return GetDebugPedestrians().GetInt() != 0;
}

D3DVECTOR area_to_world(const c_obj_box& a_Box, const D3DVECTOR& a_Local)
{
    D3DVECTOR turned;
    rotate_y_by_angle(&turned, a_Local, a_Box.m_angle);
    return vec3_add(turned, a_Box.m_position);
}

// The road position holding the point, searched from the start; the start when the road
// has no chunks or the start is not a road position.
int area_chunk_of(int a_Start, const D3DVECTOR& a_Point)
{
    const int n = g_road.chunk_count();
    if (n <= 0 || a_Start < 0 || a_Start >= n)
        return a_Start;
    return g_road.find_chunk(a_Start, a_Point.x, a_Point.y, a_Point.z);
}

void debug_line(const D3DVECTOR& a_From, const D3DVECTOR& a_To, std::uint32_t a_Colour, float a_Width)
{
    add_persistent_debug_line(a_From.x, a_From.y, a_From.z, a_To.x, a_To.y, a_To.z, a_Colour, a_Colour, a_Width);
}

} // namespace

PedestrianArea::PedestrianArea(const c_obj_box& a_Box, int a_Object) : m_Box(a_Box)
{
    for (int i = 0; i < 4; ++i)
        m_Corners[i] = area_to_world(m_Box, m_Box.m_corners[i]);
    BuildWalls(a_Object);
    if (debug_pedestrians())
        for (int i = 0; i < 4; ++i)
            debug_line(m_Corners[i], m_Corners[(i + 1) % 4], kOutlineColour, kOutlineWidth);
}

bool PedestrianArea::Contains(const D3DVECTOR& a_Point) const
{
    // A point on the border is inside. Turning a point of the area into the world and back
    // moves it by the rounding of the turns, so a border point (RandomPoint gives one when its
    // random number is 0 or 1) may come back a hair outside: a thousandth of a unit counts as
    // on the border.
    constexpr float kRounding = 1e-3f;
    D3DVECTOR local;
    rotate_y_by_angle(&local, vec3_subtract(a_Point, m_Box.m_position), -m_Box.m_angle);
    return m_Box.m_corners[0].x - kRounding <= local.x && local.x <= m_Box.m_corners[1].x + kRounding &&
           m_Box.m_corners[0].z - kRounding <= local.z && local.z <= m_Box.m_corners[2].z + kRounding;
}

D3DVECTOR PedestrianArea::RandomPoint() const
{
    const float u = RandomRange(0.0f, 1.0f);
    const float v = RandomRange(0.0f, 1.0f);
    const D3DVECTOR& c0 = m_Box.m_corners[0];
    const D3DVECTOR local{(1.0f - u) * m_Box.m_corners[1].x + u * c0.x, c0.y,
                          (1.0f - v) * m_Box.m_corners[2].z + v * c0.z};
    return area_to_world(m_Box, local);
}

void PedestrianArea::BuildWalls(int a_Object)
{
    if (a_Object < 0 || a_Object >= main_objects.size() || g_road.chunk_count() <= 0)
        return;
    const int own = main_objects[a_Object].m_chunk;
    if (own < 0 || own >= g_road.chunk_count())
        return;
    // The chunks the corners fall in, by chunk number (the range does not wrap the lap).
    int lo = own, hi = own;
    for (const D3DVECTOR& corner : m_Corners) {
        const int c = area_chunk_of(own, corner);
        lo = std::min(lo, c);
        hi = std::max(hi, c);
    }
    const bool debug = debug_pedestrians();
    const float y0 = m_Corners[0].y;
    for (int k = lo; k <= hi; ++k) {
        const c_chunk& chunk = g_road.chunk(k);
        const int rails = std::clamp(chunk.m_rail_count, 0, kMaxChunkRails);
        for (int r = 0; r < rails; ++r) {
            const int index = chunk.m_rails[r];
            if (g_rails.status() == 0 || index < 0 || index >= g_rails.size())
                continue;
            const c_rail& rail = g_rails[index];
            D3DVECTOR start = vec3_add(rail.m_start, vec3_set(0.0f, y0, 0.0f));
            D3DVECTOR along;
            rotate_y_by_angle(&along, vec3_set(0.0f, y0, rail.m_length), static_cast<int>(rail.m_heading));
            D3DVECTOR end = vec3_add(rail.m_start, along);
            for (int i = 0; i < 4; ++i) {
                const Segment edge{m_Corners[i], m_Corners[(i + 1) % 4]};
                if (!(distance_to_segment_xz(edge, start) < WALL_TOLERANCE &&
                      distance_to_segment_xz(edge, end) < WALL_TOLERANCE))
                    continue;
                // Every wall runs the same way round the area's centre.
                if (angle_between_xz(vec3_subtract(start, m_Box.m_position), vec3_subtract(end, m_Box.m_position)) <
                    0.0f)
                    std::swap(start, end);
                m_Walls.push_back({start, end});
                if (debug)
                    debug_line(start, end, kWallColour, kWallWidth);
                break;
            }
        }
    }
}

void CAreaList::Add(const c_obj_box& a_Box, int a_Object)
{
    m_Areas.emplace_back(a_Box, a_Object);
}

PedestrianArea CAreaList::GetArea(int a_Index) const
{
    return m_Areas.at(static_cast<std::size_t>(a_Index));
}

int CAreaList::FindArea(const c_obj_box& a_Box) const
{
    for (int i = 0; i < Count(); ++i) {
        const c_obj_box& area = m_Areas[static_cast<std::size_t>(i)].Box();
        if (box_corner_inside_box(area, a_Box) || box_edges_cross_box(area, a_Box))
            return i;
    }
    return INVALIDAREA;
}

void add_pedestrian_area(int a_Object)
{
    c_obj_box box;
    get_main_object_box(a_Object, &box);
    c_obj_main& object = main_objects[a_Object];
    if (debug_pedestrians() && g_road.chunk_count() > 0) {
        // The outline is lifted just above the road under each corner.
        const c_3dobject& placed = d3d_get_object(object.m_object3d);
        object.m_chunk = area_chunk_of(object.m_chunk, placed.position);
        for (D3DVECTOR& corner : box.m_corners) {
            const D3DVECTOR world = area_to_world(box, corner);
            int chunk = area_chunk_of(object.m_chunk, world);
            int index = -1, kind = -1, triangle = -1;
            if (chunk >= 0 &&
                find_plane_near_chunk(&chunk, 0, world.x, world.y, world.z, &index, &kind, &triangle) >= 0)
                corner.y = g_road.chunk(chunk).get_plane_height(world.x, world.y, world.z, kind, triangle) -
                           box.m_position.y + kDebugLift;
        }
    }
    d3d_get_object(object.m_object3d).visible = 0;
    CAreaList::Instance().Add(box, a_Object);
}
