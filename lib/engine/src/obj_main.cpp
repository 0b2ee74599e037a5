/*
 * Holds the table of main objects and the life of one element, from creation to release. Creating
 * an element takes a table index, makes a 3D object for it and writes the index back as that
 * object's owner; a physical body and sub-objects can be added afterwards. Damage is written into
 * a private copy of the mesh, so other objects with the same mesh keep their shape. Releasing an
 * element also gives up its body, registration, sub-objects, mesh copy and 3D object. The 3D
 * object must exist before the other steps, because they reach the mesh and position through
 * m_object3d.
 */
#include "engine/obj_main.hpp"

#include "dx3d/mesh.hpp"
#include "dx3d_anim/frames.hpp"
#include "dx3d_core/d3dmath.hpp"
#include "engine/damage.hpp"
#include "engine/rceng.hpp"
#include "physics/world.hpp"
#include "quorsupport/debuglog.hpp"

T_ARRAY<c_obj_main> main_objects(named_arrays::main_objects);

namespace {

constexpr const char* kSource = "obj_main";
constexpr const char* kDamageSource = "obj_dmg";

// Runs on through all objects, so each material created here gets its own name, such as
// ObjectMaterial0 and then ObjectMaterial1.
int g_material_number = 0;
int g_object_name_number = 0;

// The mesh's vertices as records of 32 bytes with x, y, z first (plain or lit).
const void* mesh_vertex_records(const c_mesh& m)
{
    return m.type == MESH_TYPE_VERTEX ? static_cast<const void*>(m.vertices.data())
                                      : static_cast<const void*>(m.lvertices.data());
}

} // namespace

void reset_main_object_names_for_tests()
{
    g_material_number = 0;
    g_object_name_number = 0;
}

void init_main_objects(int count)
{
    main_objects.alloc(count);
}

void free_main_objects()
{
    main_objects.destroy();
}

// The index is taken first because the element stores it in its 3D object as owner, the link that
// draw_alpha_objects follows back to this table.
int add_main_object(float px, float py, float pz, float ax, float ay, float az, int anim, int frame,
                    main_object_handler handler, int user_value, int sound_source)
{
    const int n = main_objects.get_new();
    main_objects[n].init(n, px, py, pz, ax, ay, az, anim, frame, handler, user_value, sound_source);
    return n;
}

int add_main_object_mesh(float px, float py, float pz, float ax, float ay, float az, int mesh, int texture,
                         main_object_handler handler, int user_value, int sound_source)
{
    const int n = main_objects.get_new();
    write_debug_log("Adding main object (%d)\n", n);
    write_debug_log("\tmesh %d texture %d\n", mesh, texture);
    main_objects[n].init_mesh(n, px, py, pz, ax, ay, az, mesh, texture, handler, user_value, sound_source);
    return n;
}

void free_main_object(int index)
{
    // An unused index goes straight to the table's own free and nothing else is touched, so the
    // clean-up below runs only for an element in use.
    if (!main_objects.get_used(index)) {
        main_objects.free(index);
        return;
    }
    c_obj_main& o = main_objects[index];
    main_objects.free(index);
    // The body leaves the simulation (the world keeps it) and the registration, so a
    // reused index is never copied back from it.
    if (o.m_physics != nullptr)
        set_physical_object_active(o.m_physics, false);
    // The whole list is walked without stopping at the first match, so every entry that names this
    // index is cleared.
    for (physics_object_entry& e : g_physics_objects)
        if (e.used != 0 && e.index == index)
            e.used = 0;
    o.m_physics = nullptr;
    o.m_has_physics = 0;
    // The sub-objects and the mesh copy belong to this element alone, so they are released with
    // it. The source mesh in m_damage_mesh is only forgotten, as other objects may use it.
    if (o.m_sub_count > 0)
        o.free_sub_objects(index);
    if (o.m_damaged_copy >= 0)
        d3d_free_mesh(o.m_damaged_copy);
    o.m_damaged_copy = -1;
    o.m_damage_mesh = -1;
    if (o.m_object3d >= 0 && _d3d_objects.status() != 0 && o.m_object3d < _d3d_objects.size())
        _d3d_objects[o.m_object3d].visible = 0;
    d3d_free_object(o.m_object3d);
}

void init_main_object_physics(int index, float vx, float vy, float vz, float /*rx*/, float /*ry*/, float /*rz*/,
                              float mass, float friction, float elasticity, int unmovable, CollisionCallback callback,
                              int template_flag, int shared_group)
{
    write_debug_log("Init physics for main-object (%d)\n", index);
    main_objects[index].init_physics(index, vx, vy, vz, mass, friction, elasticity, unmovable, callback, template_flag,
                                     shared_group);
}

// The transpose of a pure rotation is its inverse, so a vector given in world axes comes out in
// the object's own axes. If the matrix turns the object's z axis onto world x, a world velocity of
// (5, 0, 0) becomes (0, 0, 5). Any scaling in the matrix would break this.
D3DVECTOR* rotate_into_axes(D3DVECTOR* result, const D3DMATRIX& matrix, const D3DVECTOR& vector)
{
    D3DMATRIX t;
    d3d_matrix_transpose(t, matrix);
    d3d_rotate_vector(*result, vector, t);
    return result;
}

// ---- one element -----------------------------------------------------------------------------

void c_obj_main::finish_setup(int index, main_object_handler handler, int user_value, int sound_source)
{
    // Shared last step of init and init_mesh. It needs m_object3d to be set already, since the
    // owner link, the matrix and the mesh lookup all go through it.
    m_user_value = user_value;
    m_sound_source = sound_source;
    m_handler = handler;
    m_flags = 0;
    c_3dobject& o = d3d_get_object(m_object3d);
    o.owner = index;
    o.matrix_mode = 2;
    o.visible = 1;
    o.update_matrix();
    const int mesh = get_mesh();
    // Only a mesh with a damage record gets a private copy. For other meshes this step leaves the
    // two damage fields alone, and apply_damage_level does nothing while either is -1.
    if (find_damage_object(mesh) != nullptr) {
        m_damage_mesh = mesh;
        m_damaged_copy = d3d_copy_mesh(mesh);
    }
}

void c_obj_main::init(int index, float px, float py, float pz, float ax, float ay, float az, int anim, int frame,
                      main_object_handler handler, int user_value, int sound_source)
{
    m_object3d = d3d_add_object_anim_at(px, py, pz, ax, ay, az, anim, frame);
    finish_setup(index, handler, user_value, sound_source);
}

void c_obj_main::init_mesh(int index, float px, float py, float pz, float ax, float ay, float az, int mesh, int texture,
                           main_object_handler handler, int user_value, int sound_source)
{
    m_object3d = d3d_add_object_mesh_at(px, py, pz, ax, ay, az, mesh, texture);
    finish_setup(index, handler, user_value, sound_source);
}

// shared_group picks the collision group: zero takes a new ID for this object alone, and a
// positive value uses g_shared_collision_group, which rceng_init_engine must have filled before.
// The position comes from the 3D object, so that must be in place first.
void c_obj_main::init_physics(int index, float vx, float vy, float vz, float mass, float friction, float elasticity,
                              int unmovable, CollisionCallback callback, int /*template_flag*/, int shared_group)
{
    m_has_physics = 1;
    // Objects with the same friction and elasticity share one material; a new one is made only
    // when no match exists.
    PhysicalMaterial* material = g_PhysicalWorld.FindMaterialByCoefficients(friction, elasticity);
    if (material == nullptr)
        material =
            g_PhysicalWorld.CreateMaterial(FormatString("ObjectMaterial%d", g_material_number++), friction, elasticity);

    PhysicalObjectTemplate t;
    t.SetMaterial(material);
    t.kit.unmovable = unmovable != 0;
    t.kit.mass = mass;
    t.collisionDetection = 1;
    t.collisionCallback = callback;
    // The body carries the table index, so the index can be read back from the body.
    t.userValue = index;
    t.name = FormatString("obj%d", g_object_name_number++);
    t.kit.name = t.name;
    // A negative group: group 0, which takes no bit and collides with every body.
    const std::uint32_t group = shared_group < 0    ? 0u
                                : shared_group != 0 ? g_shared_collision_group
                                                    : PhysicalWorld::GetUniqueCollisionID();
    t.SetCollisionGroup(static_cast<std::int32_t>(group));

    // One convex hull per mesh name, shared by every object of that mesh.
    c_mesh& mesh = d3d_get_mesh(get_mesh());
    const char* name = mesh.name.get();
    t.geometry = g_PhysicalWorld.FindPhysicalObject(name);
    if (t.geometry == nullptr)
        t.geometry = g_PhysicalWorld.CreatePhysicalObject(name, mesh.vertex_count(), mesh_vertex_records(mesh));

    const D3DVECTOR& p = d3d_get_object(m_object3d).position;
    // The body starts 1.0 above the 3D object. The 3D object itself is not moved here;
    // update_physics_objects later copies the body's position to it.
    m_physics = g_PhysicalWorld.CreateAndInitObject("RealObject", t, {p.x, p.y + 1.0f, p.z});
    // A mass below 0.1 counts as immovable here and gets inverse mass 0, which also avoids a
    // division by zero. A mass of 4 gives 0.25.
    m_inv_mass = mass < 0.1f ? 0.0f : 1.0f / mass;
    m_velocity = {vx, vy, vz};
}

// Kind 1 carries its mesh itself; any other kind takes the mesh of its current animation frame, so
// the answer can change as the frame does. It is -1 when the frame is not found.
int c_obj_main::get_mesh() const
{
    const c_3dobject& o = d3d_get_object(m_object3d);
    if (o.kind == 1)
        return o.mesh;
    const frame3d_t* f = find_anim_frame(o.animation, o.frame);
    return f != nullptr ? f->mesh : -1;
}

// Refused for an object with physics, because update_physics_objects overwrites its world matrix
// from the body. For the others only the angles are stored; the matrix is not rebuilt here.
void c_obj_main::set_orientation(float ax, float ay, float az)
{
    if (m_has_physics == 1)
        fatal_error("(%s):%d Can not set orientation of physics object in run-time", kSource, __LINE__);
    d3d_get_object(m_object3d).angles = {ax, ay, az};
}

// Colours are written into the mesh and not into the object, so every object that draws the same
// mesh shows them.
void c_obj_main::set_vertex_color(std::uint32_t color)
{
    c_mesh& m = d3d_get_mesh(get_mesh());
    for (plat::D3DLVERTEX& v : m.lvertices)
        v.color = color;
}

// Replaces the top byte and keeps the other three: alpha 0x80 turns 0xFF102030 into 0x80102030.
// Only the low eight bits of alpha count.
void c_obj_main::set_vertex_alpha(std::uint32_t alpha)
{
    c_mesh& m = d3d_get_mesh(get_mesh());
    for (plat::D3DLVERTEX& v : m.lvertices)
        v.color = (v.color & 0x00FFFFFFu) | ((alpha & 0xFFu) << 24);
}

// The value ends up as the colour of every lit vertex; no texture number changes here.
void c_obj_main::set_mesh_texture(std::uint32_t value)
{
    set_vertex_color(value);
}

int c_obj_main::get_sub_object(int n) const
{
    if (n < 0 || n >= m_sub_count)
        fatal_error("%s[%d] : Sub-object not yet initialized (%d)\n", kSource, __LINE__, n);
    return m_sub_objects[n];
}

// Appends at m_sub_count, so the used entries stay without gaps from 0 to m_sub_count - 1, which
// the loops over sub-objects rely on.
void c_obj_main::store_sub_object(int index, int object3d)
{
    if (m_sub_count < 0 || m_sub_count >= kMaxSubObjects)
        fatal_error("%s[%d] : illegal sub-object index (%d)\n", kSource, __LINE__, m_sub_count);
    m_sub_objects[m_sub_count] = object3d;
    c_3dobject& o = d3d_get_object(object3d);
    o.matrix_mode = 2;
    o.owner = index;
    ++m_sub_count;
}

void c_obj_main::add_sub_object(int index, int anim, int frame, float px, float py, float pz, float ax, float ay,
                                float az)
{
    // Tested before the 3D object is made, so a full list does not leave one behind that no
    // element owns.
    if (m_sub_count >= kMaxSubObjects)
        fatal_error("%s[%d] : No more sub-objects available\n", kSource, __LINE__);
    const int o = d3d_add_object_anim_at(px, py, pz, ax, ay, az, anim, frame);
    store_sub_object(index, o);
    d3d_get_object(o).update_matrix();
}

void c_obj_main::add_sub_object_mesh(int index, int mesh, int texture, float px, float py, float pz, float ax, float ay,
                                     float az)
{
    if (m_sub_count >= kMaxSubObjects)
        fatal_error("%s[%d] : No more sub-objects available\n", kSource, __LINE__);
    store_sub_object(index, d3d_add_object_mesh_at(px, py, pz, ax, ay, az, mesh, texture));
}

void c_obj_main::free_sub_objects(int /*index*/)
{
    if (m_sub_count > kMaxSubObjects)
        fatal_error("%s[%d] : Illegal amount of subobjects(%d) to free\n", kSource, __LINE__, m_sub_count);
    // The count stays unchanged until the loop ends, because get_sub_object refuses an index at or
    // above it.
    for (int i = 0; i < m_sub_count; ++i) {
        const int o = get_sub_object(i);
        d3d_get_object(o).visible = 0;
        d3d_free_object(o);
    }
    m_sub_count = 0;
}

// Level -1 means no damage to apply. Otherwise the change list of one level and region is laid
// over the private mesh copy; vertices outside the list keep what earlier calls gave them.
void c_obj_main::apply_damage_level(int region, int level)
{
    if (level == -1)
        return;
    if (m_damaged_copy == -1 || m_damage_mesh == -1) {
        write_debug_log("%s(%d): Cannot apply damage to uninitialised object.\n", kDamageSource, __LINE__);
        return;
    }
    // The change lists hold vertex numbers of m_damage_mesh, so they fit no other mesh. An
    // animated object whose frame now shows another mesh stops here.
    if (get_mesh() != m_damage_mesh)
        fatal_error("%s(%d): Mesh used by object has changed!", kDamageSource, __LINE__);
    const c_damage* damage = find_damage_object(m_damage_mesh);
    // A missing damage record counts as zero levels. The test below then fails on level >= levels
    // before it reads through the null pointer.
    const int levels = damage != nullptr ? damage->m_levels : 0;
    if (level < 0 || level >= levels || region < 0 || region >= kDamageRegions ||
        static_cast<std::size_t>(level) >= damage->m_regions.size())
        fatal_error("%s(%d): Invalid parameter: m_levels = %d, p_level = %d, p_region = %d.", kDamageSource, __LINE__,
                    levels, level, region);
    c_mesh& source = d3d_get_mesh(m_damage_mesh);
    c_mesh& copy = d3d_get_mesh(m_damaged_copy);
    const c_damage_list& changes = damage->m_regions[static_cast<std::size_t>(level)][static_cast<std::size_t>(region)];
    for (int i = 0; i < changes.get_change_count(); ++i) {
        const c_damage_change& c = changes.get_change(i);
        if (source.type == MESH_TYPE_VERTEX) {
            // Each vertex starts from the untouched source and not from the copy, so repeated
            // calls do not add up. With a source x of 2.0 and a change of 0.5 the copy gets 2.5,
            // whatever it held before.
            plat::D3DVERTEX v = source.vertex(c.vertex);
            v.x += c.x;
            v.y += c.y;
            v.z += c.z;
            copy.vertex(c.vertex) = v;
        } else {
            plat::D3DLVERTEX v = source.lvertex(c.vertex);
            v.x += c.x;
            v.y += c.y;
            v.z += c.z;
            copy.lvertex(c.vertex) = v;
        }
    }
}

void c_obj_main::apply_impulse(float ix, float iy, float iz, float px, float py, float pz)
{
    if (m_physics == nullptr)
        fatal_error("%s:%d Physics object not defined", kSource, __LINE__);
    // The argument order turns round: this method takes the impulse first, while ApplyImpulse
    // takes the point first.
    m_physics->ApplyImpulse({px, py, pz}, {ix, iy, iz});
}
