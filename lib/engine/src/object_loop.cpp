/*
 * Does the work on the main objects that returns with every frame: handlers, physics, light and
 * drawing. The physics step copies each simulated matrix into its 3D object and then finds the
 * chunk again, and that chunk number decides which objects the handler and drawing passes pick.
 * Opaque 3D objects are drawn at once, while blended ones are collected in g_alpha_objects and
 * drawn after them. Light is worked out during drawing and written into the mesh vertices just
 * before the mesh is used.
 */
#include "engine/object_loop.hpp"

#include <cmath>

#include "dx3d/d3d_error.hpp"
#include "dx3d/device.hpp"
#include "dx3d/mesh.hpp"
#include "dx3d/texture.hpp"
#include "dx3d_anim/frames.hpp"
#include "dx3d_core/d3dmath.hpp"
#include "engine/frame_sections.hpp"
#include "engine/obj_main.hpp"
#include "engine/rceng.hpp"
#include "engine/road_records.hpp"
#include "engine/texture_cache.hpp"
#include "engine/timer.hpp"
#include "physics/world.hpp"
#include "quorsupport/debuglog.hpp"

// Scales the time step given to the simulation; 1.0 passes the averaged frame time on unchanged.
float FPSMULT = 1.0f;
alpha_object_list g_alpha_objects;

namespace {

constexpr const char* kSource = "obj_main";
constexpr int kPhysicsAverageFrames = 50;

int g_drawn_triangles = 0;
int g_drawn_vertices = 0;
float g_average_frame_time = 0.0f;
int g_average_count = 0;

// The highest index in use, -1 when none.
int last_used()
{
    return main_objects.last_used();
}

} // namespace

void reset_physics_average_for_tests()
{
    g_average_frame_time = 0.0f;
    g_average_count = 0;
}

// Calls the handlers of active objects whose chunk lies in the window, which may consist of two
// ranges. The last index is read once, so an object that a handler adds above it waits for the
// next call.
void rceng_handle_objects(int chunk, int count)
{
    const int last = last_used();
    if (last < 0)
        return;
    int s1 = 0, e1 = 0, s2 = 0, e2 = 0;
    const bool two = calc_chunk_window(chunk, count, &s1, &e1, &s2, &e2);
    for (int i = 0; i <= last; ++i) {
        if (!main_objects.get_used(i) || main_objects[i].m_active == 0)
            continue;
        {
            const c_obj_main& o = main_objects[i];
            // m_always_handle lets an object through wherever its chunk is. It counts in this
            // first test only; the second range leaves such objects out, so their handler does not
            // run twice.
            if (((s1 <= o.m_chunk && o.m_chunk <= e1) || o.m_always_handle != 0) && o.m_handler != nullptr)
                o.m_handler(i);
        }
        // The handler may have freed its element.
        if (!two || !main_objects.get_used(i))
            continue;
        const c_obj_main& o = main_objects[i];
        if (o.m_always_handle == 0 && s2 <= o.m_chunk && o.m_chunk <= e2 && o.m_handler != nullptr)
            o.m_handler(i);
    }
}

void update_physics_objects()
{
    const FrameSectionScope timing(kFrameSectionPhysics);
    const float frame = g_timer.get_frame_time();
    // The first frame becomes the average itself, as there is no earlier value to mix in.
    if (g_average_count == 0)
        g_average_frame_time = frame;
    if (g_average_count < kPhysicsAverageFrames)
        ++g_average_count;
    // A plain mean over the first 50 frames; after that the count stands still and each new frame
    // weighs one fiftieth. At a count of 50, an average of 0.020 and a frame of 0.070 give (0.020
    // * 49 + 0.070) / 50 = 0.021, so a single slow frame hardly changes the simulation step.
    g_average_frame_time =
        (g_average_frame_time * static_cast<float>(g_average_count - 1) + frame) / static_cast<float>(g_average_count);
    g_PhysicalWorld.Simulate(FPSMULT * g_average_frame_time);

    // Only registered objects are copied back from their bodies. A body that is not active is
    // passed over, so its 3D object keeps the last matrix.
    for (const physics_object_entry& e : g_physics_objects) {
        if (e.used == 0)
            continue;
        const int i = e.index;
        if (!main_objects.get_used(i))
            continue;
        c_obj_main& o = main_objects[i];
        if (o.m_active == 0 || o.m_has_physics != 1 || o.m_physics == nullptr || !o.m_physics->IsActive())
            continue;
        // Must come before the chunk update: the object is taken off the waypoint it was last
        // added to, and adding it again below replaces that number.
        if ((o.m_flags & 1) != 0)
            rceng_remove_object_from_waypoint(i);
        c_3dobject& t = d3d_get_object(o.m_object3d);
        t.world = o.m_physics->GetMatrix();
        // The translation row of the matrix is copied to position, because the chunk search and
        // the light read position and not the matrix.
        t.position = {t.world._41, t.world._42, t.world._43};
        // The velocity is kept in the object's own axes, so m_velocity.z is the speed along its
        // own z axis. update_light uses it that way.
        rotate_into_axes(&o.m_velocity, t.world, o.m_physics->GetVelocity());
        rceng_update_object_chunk(i);
        // Only now is m_chunk up to date, and the nearest waypoint is looked for in that chunk.
        if ((o.m_flags & 1) != 0)
            rceng_add_object_to_waypoint(i, 0);
    }
}

// The count is held at kMaxAlphaObjects - 1 or lower, so the write index cannot pass the last
// slot. An object put in that last slot is not drawn, and the next one overwrites it.
void add_alpha_object(int object3d)
{
    g_alpha_objects.objects[g_alpha_objects.count] = object3d;
    ++g_alpha_objects.count;
    if (g_alpha_objects.count >= kMaxAlphaObjects) {
        write_debug_log("%s;(%d) num alphaobjects > max = %d", kSource, __LINE__, kMaxAlphaObjects);
        g_alpha_objects.count = kMaxAlphaObjects - 1;
    }
}

// Draws in the order of adding, without sorting by depth, and empties the list at the end so the
// next frame starts fresh.
void draw_alpha_objects()
{
    for (int k = 0; k < g_alpha_objects.count; ++k) {
        c_3dobject& t = d3d_get_object(g_alpha_objects.objects[k]);
        // A mode outside 0 to 3 falls back to 0, which keeps the index inside the blend table.
        const int mode = t.alpha >= 0 && t.alpha <= 3 ? t.alpha : 0;
        const blend_mode& b = blend_mode_table[mode];
        const plat::HRESULT r = d3d_device.set_render_state(plat::D3DRENDERSTATE_ZWRITEENABLE, b.z_write);
        if (r != plat::D3D_OK) {
            if (b.z_write == 0)
                fatal_error(" %s(%d) : *ZBUFFER* error setting render state <%s>\n", kSource, __LINE__,
                            D3DErrorToString(r));
            fatal_error("%s(%d) : *ZBUFFER* error setting render state <%s>\n", kSource, __LINE__, D3DErrorToString(r));
        }
        d3d_device.set_render_state(plat::D3DRENDERSTATE_SRCBLEND, b.src);
        d3d_device.set_render_state(plat::D3DRENDERSTATE_DESTBLEND, b.dest);
        if (t.visible != 0) {
            // The owner's alpha is the top byte of m_light_color. It is written into the vertices
            // of the owner's mesh just before the draw, so an owner that shares its mesh still
            // shows its own alpha.
            if (t.owner >= 0 && main_objects.status() != 0 && t.owner < main_objects.size())
                main_objects[t.owner].set_vertex_alpha(main_objects[t.owner].m_light_color >> 24);
            t.draw();
        }
    }
    // Depth writing must be on again whatever the last mode set, or later opaque drawing would
    // leave no depth behind.
    const plat::HRESULT r = d3d_device.set_render_state(plat::D3DRENDERSTATE_ZWRITEENABLE, 1);
    if (r != plat::D3D_OK)
        fatal_error("%s(%d) : *ZBUFFER* error setting render state <%s>\n", kSource, __LINE__, D3DErrorToString(r));
    // The opaque blend again, so the next frame's road and objects are not drawn with the
    // last alpha object's blend.
    d3d_device.set_render_state(plat::D3DRENDERSTATE_SRCBLEND, blend_mode_table[0].src);
    d3d_device.set_render_state(plat::D3DRENDERSTATE_DESTBLEND, blend_mode_table[0].dest);
    g_alpha_objects.count = 0;
}

// ---- light -------------------------------------------------------------------------------------

void c_obj_main::update_light()
{
    // An object with an owner does not work out its own light. The loop over m_next_part at the
    // end passes the colour on to parts that ask for it.
    if (m_owner != -1)
        return;
    const D3DVECTOR& p = d3d_get_object(m_object3d).position;
    // White is the goal when the object is in no valid chunk or no road plane lies under it.
    std::uint32_t target = 0x00FFFFFFu;
    if (m_chunk >= 0 && m_chunk < g_road.chunk_count()) {
        const c_chunk& c = g_road.chunk(m_chunk);
        int index = -1, kind = -1, triangle = -1;
        c.find_plane_under(p.x, p.y, p.z, &index, &kind, &triangle);
        if (index >= 0)
            target = c.get_triangle_color(kind, index);
    }
    // The blend factor and every component stay in range, so no component spills into
    // its neighbours when packed.
    float k = g_timer.get_frame_time() * (1.0f + 0.1f * std::fabs(m_velocity.z));
    // The share of the way to the goal covered in this frame, larger at higher speed along z. A
    // frame time of 0.02 and a speed of 40 give 0.02 * (1 + 4) = 0.1, so a component of 100 with
    // goal 200 becomes 110. At 1 the goal is reached at once.
    k = k < 0.0f ? 0.0f : (k > 1.0f ? 1.0f : k);
    // Alpha is carried over as it is; only the three colour components move towards the goal.
    const std::uint32_t alpha = m_light_color >> 24;
    float rgb[3];
    for (int c = 0; c < 3; ++c) {
        // Shifts of 16, 8 and 0 pick red, green and blue.
        const int shift = 16 - 8 * c;
        const float current = static_cast<float>((m_light_color >> shift) & 0xFFu);
        const float goal = static_cast<float>((target >> shift) & 0xFFu);
        float v = current + k * (goal - current);
        v = v < 0.0f ? 0.0f : (v > 255.0f ? 255.0f : v);
        rgb[c] = v;
    }
    m_light_color = (alpha << 24) | (static_cast<std::uint32_t>(rgb[0]) << 16) |
                    (static_cast<std::uint32_t>(rgb[1]) << 8) | static_cast<std::uint32_t>(rgb[2]);
    // Ambient light goes only into the shown colour and not into m_light_color, or it would be
    // added again every frame. A blended 110 with ambient 30 shows as 140 while 110 stays stored.
    std::uint32_t shown = alpha << 24;
    for (int c = 0; c < 3; ++c) {
        float v = rgb[c] + g_ambient_light[c];
        v = v < 0.0f ? 0.0f : (v > 255.0f ? 255.0f : v);
        shown |= static_cast<std::uint32_t>(v) << (16 - 8 * c);
    }
    set_vertex_color(shown);
    set_sub_object_colors(shown);
    // The chain ends at an index outside the table, and the test at the bottom also ends it at a
    // part that links to itself.
    for (int part = m_next_part; part >= 0 && part < main_objects.size(); part = main_objects[part].m_next_part) {
        c_obj_main& o = main_objects[part];
        if ((o.m_flags & 2) != 0) {
            o.m_light_color = shown;
            o.set_vertex_color(shown);
        }
        if (o.m_next_part == part)
            break;
    }
}

void c_obj_main::set_sub_object_colors(std::uint32_t color)
{
    for (int i = 0; i < m_sub_count; ++i) {
        const c_3dobject& t = d3d_get_object(m_sub_objects[i]);
        // Sub-objects with blend mode 1 or 2 keep their own vertex colours. Those without a mesh
        // of their own, with mesh -1, are skipped below as well.
        if (t.alpha == 1 || t.alpha == 2)
            continue;
        const int mesh = t.mesh;
        if (mesh >= 0)
            for (plat::D3DLVERTEX& v : d3d_get_mesh(mesh).lvertices)
                v.color = color;
    }
}

// ---- drawing -----------------------------------------------------------------------------------

int get_drawn_triangle_count()
{
    return g_drawn_triangles;
}

int get_drawn_vertex_count()
{
    return g_drawn_vertices;
}

// Vertices are counted per index, so a shared vertex counts each time it is used: 36 indices add
// 12 triangles and 36 vertices.
void count_drawn_object(int mesh)
{
    if (mesh < 0)
        return;
    const int n = d3d_get_mesh(mesh).index_count();
    g_drawn_triangles += n / 3;
    g_drawn_vertices += n;
}

namespace {

// The mesh a 3D object draws: its own, or its animation frame's.
int object_mesh(const c_3dobject& t)
{
    if (t.kind != 1 && t.kind != 2)
        fatal_error("(%s):%d Invalid object type.", kSource, __LINE__);
    // A mesh set on the object goes before the animation frame. c_obj_main::draw relies on this to
    // put the damaged copy into an animated object.
    if (t.mesh != -1)
        return t.mesh;
    const frame3d_t* f = find_anim_frame(t.animation, t.frame);
    return f != nullptr ? f->mesh : -1;
}

int object_texture(const c_3dobject& t)
{
    if (t.kind != 1 && t.kind != 2)
        fatal_error("(%s):%d Invalid object type.", kSource, __LINE__);
    if (t.kind == 1)
        return t.texture;
    const frame3d_t* f = find_anim_frame(t.animation, t.frame);
    return f != nullptr ? f->texture : -1;
}

// Any blend mode other than 0 is put off until the opaque objects are drawn. Visibility is not
// tested for those here; draw_alpha_objects does that.
void draw_or_defer(int object3d)
{
    c_3dobject& t = d3d_get_object(object3d);
    if (t.alpha != 0)
        add_alpha_object(object3d);
    else if (t.visible != 0)
        t.draw();
}

bool qualifies(int i, int first, int last)
{
    if (!main_objects.get_used(i))
        return false;
    const c_obj_main& o = main_objects[i];
    return o.m_active != 0 && o.m_drawn != 0 && first <= o.m_chunk && o.m_chunk <= last;
}

} // namespace

void c_obj_main::draw()
{
    c_3dobject& t = d3d_get_object(m_object3d);
    const auto draw_self = [&]() {
        // Flag 2 asks for road light. It is worked out here, right before drawing, because the
        // colours sit in a mesh that other objects may recolour.
        if ((m_flags & 2) != 0)
            update_light();
        draw_or_defer(m_object3d);
        count_drawn_object(object_mesh(t));
    };
    if (m_damaged_copy == -1 || m_damage_mesh == -1) {
        texture_cache_select(object_texture(t));
        draw_self();
    } else if (t.kind == 1) {
        // The damaged copy stands in only during the draw. The old number has to return, since
        // apply_damage_level compares get_mesh with m_damage_mesh and stops the program when they
        // differ.
        const int saved = t.mesh;
        t.mesh = m_damaged_copy;
        draw_self();
        t.mesh = saved;
    } else if (t.kind == 2) {
        t.mesh = m_damaged_copy;
        draw_self();
        // Back to -1, so the animation frame decides the mesh again.
        t.mesh = -1;
    }
    for (int i = 0; i < m_sub_count; ++i) {
        c_3dobject& s = d3d_get_object(m_sub_objects[i]);
        // Combines the parent's matrix with the sub-object's and overwrites the latter, so at this
        // point s.world must hold the placement relative to the parent.
        d3d_matrix_multiply(s.world, t.world, s.world);
        draw_or_defer(m_sub_objects[i]);
        count_drawn_object(object_mesh(s));
    }
}

void draw_main_objects(int chunk, int count)
{
    g_drawn_triangles = 0;
    g_drawn_vertices = 0;
    const int last = last_used();
    int ranges[2][2] = {};
    int f1 = 0, l1 = 0, f2 = 0, l2 = 0;
    // Without a loaded road there are no chunks: no range is set up and no main object is picked.
    const bool two = g_road.chunk_count() > 0 && calc_start_and_end_chunk(chunk, count, &f1, &l1, &f2, &l2);
    ranges[0][0] = f1, ranges[0][1] = l1, ranges[1][0] = f2, ranges[1][1] = l2;
    const int range_count = g_road.chunk_count() > 0 ? (two ? 2 : 1) : 0;
    if (g_textured_objects != 0) {
        write_debug_log("drawing object textured\n");
        for (int r = 0; r < range_count; ++r)
            for (int i = 0; i <= last; ++i) {
                if (!qualifies(i, ranges[r][0], ranges[r][1]))
                    continue;
                c_obj_main& o = main_objects[i];
                if (o.m_shadow != -1)
                    rceng_call_draw_callback(i);
                const c_texture* tex = d3d_get_texture(object_texture(d3d_get_object(o.m_object3d)));
                // In textured mode an object whose texture is marked as tiled is left out, though
                // its callback has already run. A missing texture does not stop the draw.
                if (tex == nullptr || !tex->tile)
                    o.draw();
            }
    } else {
        write_debug_log("drawing normal\n");
        for (int r = 0; r < range_count; ++r) {
            // Here the callbacks of a whole range run before its first object is drawn, so what
            // they draw lies before all of those objects. In textured mode each callback comes
            // just before its own object.
            for (int i = 0; i <= last; ++i)
                if (qualifies(i, ranges[r][0], ranges[r][1]) && main_objects[i].m_shadow != -1)
                    rceng_call_draw_callback(i);
            for (int i = 0; i <= last; ++i)
                if (qualifies(i, ranges[r][0], ranges[r][1]))
                    main_objects[i].draw();
        }
    }
    // Comes after every range, because blended objects mix with what is already on the screen.
    draw_alpha_objects();
    write_debug_log("Ready drawing\n");
}
