// The destroyable and scripted track objects; see tob_kinds.hpp.
#include "dx3d/mesh.hpp"
#include "dx3d_anim/frames.hpp"
#include "engine/obj_main.hpp"
#include "engine/rceng.hpp"
#include "game/scripting/script_binding.hpp"
#include "game/trackobjects/stand_in_kinds.hpp"
#include "game/trackobjects/tob_kinds.hpp"
#include "game/trackobjects/track_objects.hpp"
#include "physics/objects.hpp"
#include "quorsupport/assert.hpp"
#include "quorsupport/debuglog.hpp"
#include "shared/settings.hpp"

namespace {

// Given in messages in place of __FILE__, so they name the source without a folder path.
constexpr const char* kDestroyableSource = "tob_destroyable.cpp";

using PieceValues = ObjectPhysicsValues;

// Whole objects and their pieces both get their body here, with the same collision callback, so a
// hit marks the object whose index the struck body carries.
void add_piece_body(int object, const PieceValues& v)
{
    init_main_object_physics(object, 0, 0, 0, 0, 0, 0, v.mass, v.friction, v.elasticity, v.unmovable,
                             &destroyable_collision_callback, 0, 1);
    rceng_register_physics_object(object);
}

// The object's animation, or -1 after a failed assertion whose handler returned.
int animation_of(int object)
{
    const int o3d = main_objects[object].m_object3d;
    QUOR_ASSERT(o3d >= 0);
    if (o3d < 0)
        return -1;
    const int anim = d3d_get_object(o3d).animation;
    // If the handler returns, a negative animation is still passed back, so callers must test for
    // it.
    QUOR_ASSERT(anim >= 0);
    return anim;
}

// A part of the object from one frame of its animation, handled by `handler`.
int create_piece(int object, int frame, main_object_handler handler)
{
    const int anim = animation_of(object);
    if (anim < 0)
        return -1;
    const c_obj_main& whole = main_objects[object];
    const c_3dobject& look = d3d_get_object(whole.m_object3d);
    // Position, angles, mesh and texture are copied out before the part is added. Afterwards the
    // whole object is looked up again by index, so no reference into the object tables is used
    // across the add.
    const D3DVECTOR position = look.position;
    const D3DVECTOR angles = look.angles;
    const frame3d_t* f = find_anim_frame(anim, frame);
    if (f == nullptr) {
        GetAssertHandler()("frame != NULL", kDestroyableSource, __LINE__,
                           FormatString("Animation frame %d of %s is missing", frame, whole.m_name.c_str()));
        return -1;
    }
    const int mesh = f->mesh;
    const int texture = f->texture;
    const int part = add_main_object_mesh(position.x, position.y, position.z, angles.x, angles.y, angles.z, mesh,
                                          texture, handler, 0, 0);
    // The part's model name is its mesh's file name; a mesh without one is fatal.
    set_object_model_name(part, d3d_get_mesh(mesh).name.get());
    c_obj_main& p = main_objects[part];
    p.m_name = main_objects[object].m_name;
    p.m_chunk = main_objects[object].m_chunk;
    p.m_active = 1;
    return part;
}

// States 2 and 4 that destroyables and scripted objects share.
void moving_step(int object)
{
    // State 4 is written first and replaced by 3 when there is no body or the body is no longer
    // active; a body still moving therefore leaves the object in 4.
    c_obj_main& o = main_objects[object];
    o.m_user_value = 4;
    if (o.m_physics == nullptr || !o.m_physics->IsActive())
        o.m_user_value = 3;
}

} // namespace

void tob_add_destroyable(int object, const std::string& name)
{
    main_objects[object].m_name = name;
    main_objects[object].m_user_value = 0;
    init_destroyable_physics(object, name);
}

// The object's own body comes first, then one part with a body for each animation frame from 1 up.
// With a frame_count of 4, frames 1, 2 and 3 become parts, and each gets the full mass from the
// settings, not a share of it.
void init_destroyable_physics(int object, const std::string& name)
{
    const PieceValues v = read_object_physics(name);
    add_piece_body(object, v);
    const int anim = animation_of(object);
    // Without a usable animation the object keeps its single body and gets no pieces.
    if (anim < 0 || anim >= anims3d_ptr.size() || !anims3d_ptr.get_used(anim))
        return;
    const int frames = anims3d_ptr[anim].frame_count;
    for (int frame = 1; frame < frames; ++frame) {
        const int part = create_destroyable_piece(object, frame);
        // A frame that could not be made answers -1 and is skipped; the remaining frames are still
        // tried.
        if (part >= 0)
            add_piece_body(part, v);
    }
}

int create_destroyable_piece(int object, int frame)
{
    return create_piece(object, frame, &tob_handle_destroyable);
}

// The body's user int is the index of its main object; a null body counts as -1 and is ignored.
// Only state 0 moves to 1, so more hits during a running cycle do not restart it.
void destroyable_collision_callback(CollisionEvent&, RealObject* object)
{
    const int index = object != nullptr ? object->GetUserInt() : -1;
    if (index >= 0 && main_objects[index].m_user_value == 0)
        main_objects[index].m_user_value = 1;
}

// Takes one step of the hit cycle per call. After a hit has set 1, the first call gives 2, the
// second gives 3 for a body at rest or 4 for a moving one, and a call in 3 returns to 0, ready for
// the next hit. Nothing in this function leaves state 4.
int tob_handle_destroyable(int object)
{
    c_obj_main& o = main_objects[object];
    switch (o.m_user_value) {
    case 0:
        break;
    case 1:
        o.m_user_value = 2;
        break;
    case 2:
        moving_step(object);
        break;
    case 3:
        o.m_user_value = 0;
        break;
    case 4:
        seam_handle_police_light_fade(object);
        break;
    default:
        fatal_error("(%s):%d The destroyable object has illegal state (%d)", kDestroyableSource, __LINE__,
                    o.m_user_value);
    }
    return 1;
}

void tob_add_scripted_object(int object, const std::string& name)
{
    main_objects[object].m_name = name;
    main_objects[object].m_user_value = 0;
    // Fired last, so a name or state the script sets in its init event is not overwritten here.
    fire_on_init(object, name);
}

int tob_handle_scripted_object(int object)
{
    c_obj_main& o = main_objects[object];
    // A copy: an event may change the object's fields.
    const std::string name = o.m_name;
    switch (o.m_user_value) {
    case 0:
        fire_on_framecall(object, name);
        break;
    case 1:
        // The mark is cleared after the event, so the first-hit event does not fire again until
        // something sets the mark anew.
        if (o.m_script_mark != 0) {
            fire_on_first_hit(object, name);
            main_objects[object].m_script_mark = 0;
        }
        fire_on_revive(object, name);
        // Written after the revive event, so a state set by that event is replaced by 2.
        main_objects[object].m_user_value = 2;
        break;
    case 2:
        // State 4 is set before the event and the body is tested after it: a body the script
        // removed or stopped gives 3, otherwise a state chosen by the script stands.
        o.m_user_value = 4;
        fire_on_simulation(object, name);
        if (main_objects[object].m_physics == nullptr || !main_objects[object].m_physics->IsActive())
            main_objects[object].m_user_value = 3;
        break;
    case 3:
        fire_on_freeze(object, name);
        main_objects[object].m_user_value = 0;
        break;
    case 4:
        seam_handle_police_light_fade(object);
        break;
    default:
        fatal_error("(%s):%d The scripted object has illegal state (%d)", kDestroyableSource, __LINE__, o.m_user_value);
    }
    return 1;
}

// The collision event fires in every state, but only an object still in state 0 after it is marked
// as hit. The catch-all turns any exception into a fatal error, so none passes into the physics
// code that calls this.
void ScriptedObjectCollisionFunc(CollisionEvent&, RealObject* object)
{
    try {
        const int index = object != nullptr ? object->GetUserInt() : -1;
        if (index < 0)
            return;
        fire_on_collision(index, main_objects[index].m_name);
        if (main_objects[index].m_user_value == 0)
            main_objects[index].m_user_value = 1;
    } catch (...) {
        fatal_error("Unhandled Exception in ScriptedObjectCollisionFunc");
    }
}

// Makes only the part and answers its index, or -1 on failure; unlike init_destroyable_physics,
// nothing here calls add_piece_body for it.
int ScriptedObject_InitPhysics(int object, int frame)
{
    return create_piece(object, frame, &tob_handle_scripted_object);
}
