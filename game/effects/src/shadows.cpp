// The object shadows; see shadows.hpp.
#include "game/effects/shadows.hpp"

#include <array>

#include "dx3d/device.hpp"
#include "dx3d/mesh.hpp"
#include "dx3d_anim/frames.hpp"
#include "dx3d_core/d3dmath.hpp"
#include "engine/obj_main.hpp"
#include "engine/rceng.hpp"
#include "engine/road_records.hpp"
#include "game/cars/car_objects.hpp"
#include "game/race/player_info.hpp"
#include "game/race/race_setup.hpp"
#include "quorsupport/debuglog.hpp"

namespace {

// The chunks the projected shadow drew this frame (-1 free), and the lowest and highest.
struct DrawnChunks {
    // A zero is a valid chunk number, so the list means nothing until the first call of a shadow
    // has filled it with -1.
    std::array<int, 10> list{};
    int lowest = 0;
    int highest = 0;
};
DrawnChunks g_Drawn;

// The mesh a 3D object draws: its own, or its animation frame's.
int object_mesh(const c_3dobject& o)
{
    if (o.mesh >= 0)
        return o.mesh;
    const frame3d_t* f = find_anim_frame(o.animation, o.frame);
    return f != nullptr ? f->mesh : -1;
}

// The bounding corners of an object's own mesh.
const D3DVECTOR* mesh_corners(int object)
{
    // The bounds are worked out on first use and then kept in the mesh; the pointer returned
    // points into that mesh.
    c_mesh& m = d3d_get_mesh(main_objects[object].get_mesh());
    if (m.bounds.computed == 0)
        m.compute_bounds();
    return m.bounds.corners;
}

bool alpha_blending_on()
{
    return g_GfxOptions.alpha_blending != 0;
}

} // namespace

void init_shadow_handler()
{
    rceng_set_draw_callback(&object_shadow_handler);
}

// Chooses between two kinds of shadow. With textured objects on, the player's object and its
// trailer get the beam clipped against the road triangles; everything else gets a four-cornered
// quad laid on the road.
void object_shadow_handler(int object)
{
    if (g_textured_objects == 0) {
        draw_object_quad_shadow(object);
        return;
    }
    const int player = player_info.object;
    if (object == player) {
        draw_object_shadow(object);
        return;
    }
    // The player's index is checked before it is used on main_objects, and only the part directly
    // linked behind the player counts as its trailer.
    if (player >= 0 && player < main_objects.size() && main_objects[player].m_next_part == object &&
        find_trailer(object) >= 0) {
        draw_object_shadow(object);
        return;
    }
    draw_object_quad_shadow(object);
}

// Drops four corners of the object's bounding box on to the road, makes a clip volume from
// kShadowApex through them, and draws the road triangles under the object cut to that volume.
void draw_object_shadow(int object)
{
    const c_obj_main& o = main_objects[object];
    const D3DMATRIX& world = d3d_get_object(o.m_object3d).world;
    const D3DVECTOR* corners = mesh_corners(object);
    // The corners must follow each other round the outline, because CreateVolume makes a side
    // plane from each pair of neighbouring points.
    static constexpr int kOrder[4] = {0, 1, 5, 4};
    D3DVECTOR points[4];
    int chunks[4] = {};
    for (int i = 0; i < 4; ++i) {
        D3DVECTOR& p = points[i];
        d3d_transform_point(p, corners[kOrder[i]], world);
        // An object without a valid chunk starts the search at chunk 0. Each corner finds its own
        // chunk, as a shadow may lie across several.
        const int start = o.m_chunk >= 0 && o.m_chunk < g_road.chunk_count() ? o.m_chunk : 0;
        chunks[i] = g_road.find_chunk(start, p.x, p.y, p.z);
        const c_chunk& c = g_road.chunk(chunks[i]);
        int index = -1, kind = -1, triangle = -1;
        c.find_plane_under(p.x, p.y, p.z, &index, &kind, &triangle);
        p.y = c.get_plane_height(p.x, p.y, p.z, kind, triangle);
    }
    d3d_device.set_world_transform(d3d_identity());

    static CClipPolygon beam;
    static CClipVolume volume;
    beam.Allocate(8);
    // CreateVolume needs one plane per point plus one and refuses unless that is below the
    // capacity: 4 points make 5 planes, which 6 allows. Later Allocate calls do nothing.
    volume.Allocate(6);
    beam.Clear();
    for (const D3DVECTOR& p : points)
        beam.AddPoint(p.x, p.y + 8.0f, p.z);
    const int r = volume.CreateVolume(kShadowApex, beam);
    if (r < 0)
        write_debug_log("draw_object_shadow.beam.CreateVolume error %d\n", r);

    const bool blend = alpha_blending_on();
    if (blend) {
        d3d_device.set_alpha_blending(1);
        d3d_device.set_blend(plat::D3DBLEND_SRCALPHA, plat::D3DBLEND_INVSRCALPHA);
    }
    d3d_device.set_zbias(1);
    // This call must come first, as it empties the list of drawn chunks. For corners in chunks 12,
    // 12, 13 and 13, the later calls then draw only 13, once.
    DrawShadowPolygon(2, chunks[0], volume, kShadowColour, true);
    for (int i = 1; i < 4; ++i)
        DrawShadowPolygon(2, chunks[i], volume, kShadowColour, false);
    d3d_device.set_zbias(0);
    if (blend)
        d3d_device.set_alpha_blending(0);
}

// Kind 0 takes the chunk after the highest drawn and kind 1 the one before the lowest, both
// ignoring the chunk passed in; other kinds draw that chunk. False means it was already drawn or
// is not on the road.
bool DrawShadowPolygon(int kind, int chunk, const CClipVolume& volume, std::uint32_t colour, bool first)
{
    if (kind == 0)
        chunk = rceng_wrap_chunk(g_Drawn.highest + 1);
    else if (kind == 1)
        chunk = rceng_wrap_chunk(g_Drawn.lowest - 1);
    else if (first) {
        g_Drawn.list.fill(-1);
        g_Drawn.list[0] = chunk;
        g_Drawn.lowest = g_Drawn.highest = chunk;
    } else {
        // A blended shadow drawn twice over the same triangles would come out darker there.
        for (int c : g_Drawn.list)
            if (c == chunk)
                return false;
        for (int& c : g_Drawn.list)
            if (c == -1) {
                c = chunk;
                break;
            }
        if (chunk < g_Drawn.lowest)
            g_Drawn.lowest = chunk;
        if (chunk > g_Drawn.highest)
            g_Drawn.highest = chunk;
    }
    if (chunk < 0 || chunk >= g_road.chunk_count())
        return false;

    static CClipPolygon polygon;
    static CClipPolygon clipped;
    // Each plane adds at most one point to a convex polygon, so a triangle cut by five planes has
    // at most 8, well under 20.
    polygon.Allocate(20);
    clipped.Allocate(20);
    const c_chunk& c = g_road.chunk(chunk);
    for (int t = 0; t < 3; ++t) {
        const int n = c.get_triangle_count(t);
        for (int i = 0; i < n; ++i) {
            CTriangle tri;
            // Triangles that face clearly downwards are left out; for a unit normal the limit is
            // 30 degrees below the horizontal.
            if (!c.get_triangle(i, t, &tri) || tri.m_Normal.y <= -0.5f)
                continue;
            polygon.Clear();
            // The small lift keeps the shadow from lying in the same plane as the road it is drawn
            // on.
            for (const plat::D3DLVERTEX& v : tri.m_Vertices)
                polygon.AddPoint(v.x, v.y + 0.4f, v.z);
            // The clip appends to its output, and it only takes its early way out for triangles
            // wholly outside when that output is empty.
            clipped.Clear();
            const int r = volume.ClipPolygon(polygon, clipped);
            if (r < 0)
                write_debug_log("DrawShadowPolygon.ClipVolume%d error %d:\n", kind + 1, r);
            clipped.Draw(colour);
        }
    }
    return true;
}

void draw_object_quad_shadow(int object)
{
    const c_obj_main& o = main_objects[object];
    const int player = player_info.object;
    // Without a valid player there is no distance to measure, so no shadow is drawn, nor is one
    // more than 5 chunks away.
    if (player < 0 || player >= main_objects.size() ||
        rceng_chunk_distance(o.m_chunk, main_objects[player].m_chunk) > 5)
        return;
    c_3dobject& shadow = d3d_get_object(o.m_shadow);
    const int mesh_number = object_mesh(shadow);
    c_mesh& mesh = d3d_get_mesh(mesh_number);
    if (mesh.vertex_count() != 4)
        fatal_error("%s[%d] : Object (%d) has a shadow mesh (%d) that's not square\n", __FILE__, __LINE__, object,
                    mesh_number);
    const std::uint32_t light = o.get_light_color();
    // Averages the light into one grey and copies it to all four bytes, alpha included: 0x406080
    // gives (64 + 96 + 128) / 3 = 96, so the colour is 0x60606060.
    const std::uint32_t g = (((light >> 16) & 0xFF) + ((light >> 8) & 0xFF) + (light & 0xFF)) / 3;
    for (int i = 0; i < 4; ++i)
        mesh.lvertex(i).color = g * 0x01010101u;

    const D3DMATRIX& world = d3d_get_object(o.m_object3d).world;
    const D3DVECTOR* corners = mesh_corners(object);
    // The same round of corners as in draw_object_shadow, begun at corner 5; mesh vertex i takes
    // corner kOrder[i].
    static constexpr int kOrder[4] = {5, 4, 0, 1};
    for (int i = 0; i < 4; ++i) {
        D3DVECTOR p;
        d3d_transform_point(p, corners[kOrder[i]], world);
        const int start = o.m_chunk >= 0 && o.m_chunk < g_road.chunk_count() ? o.m_chunk : 0;
        int chunk = g_road.find_chunk(start, p.x, p.y, p.z);
        int index = -1, kind = -1, triangle = -1;
        // The chunk is passed by address and may change here, so the height below must be read
        // from the chunk that comes back.
        find_plane_near_chunk(&chunk, 2, p.x, p.y, p.z, &index, &kind, &triangle);
        const float h = g_road.chunk(chunk).get_plane_height(p.x, p.y, p.z, kind, triangle);
        plat::D3DLVERTEX& v = mesh.lvertex(i);
        v.x = p.x;
        v.y = h + 1.0f;
        v.z = p.z;
    }
    // The vertices already hold world positions, so the object's own matrix must not move them
    // again.
    shadow.world = d3d_identity();
    shadow.matrix_mode = 2;
    const int blend = alpha_blending_on() && g_textured_objects != 0 ? 1 : 0;
    shadow.alpha = blend;
    if (alpha_blending_on())
        d3d_device.set_blend(static_cast<int>(blend_mode_table[blend].src),
                             static_cast<int>(blend_mode_table[blend].dest));
    d3d_device.set_zbias(1);
    shadow.draw();
    d3d_device.set_zbias(0);
}
