// The events of scripted objects and the CScriptedObject natives; see script_binding.hpp.
#include <exception>
#include <string>

#include "dx3d/mesh.hpp"
#include "dx3d_anim/frames.hpp"
#include "engine/obj_main.hpp"
#include "engine/rceng.hpp"
#include "game/race/stand_in_sound.hpp"
#include "game/race/stand_in_trackobjects.hpp"
#include "game/scripting/script_binding.hpp"
#include "physics/objects.hpp"
#include "quorsupport/assert.hpp"
#include "quorsupport/debuglog.hpp"
#include "script/errors.hpp"
#include "scripted_natives.hpp"
#include "shared/settings.hpp"

using qs::ScriptArgs;
using qs::ScriptValue;

namespace {

// Connects main objects with the script in both directions. Going out, a fire_on_ function joins
// an event prefix to an object's name, turns the main object index into a handle and calls the
// script event. Coming back, a native receives a handle, looks up the index again and works on
// main_objects there. The natives depend on each other's results: a constraint needs a body made
// by one of the physics natives, and a sound plays only once a sound source has been stored. An
// event the script lacks ends the game.
constexpr const char* kClass = "CScriptedObject";

// Which report a firer gives: fire_on_init has texts of its own.
enum class Firer { Init, Other };

// Calls one script event, for example "OnInit_" and "Crate" give OnInit_Crate. The code relies on
// fatal_error not returning: after the Init report, control would otherwise fall into the second
// report.
void fire(Firer firer, const char* prefix, int index, const std::string& name)
{
    // The function name is built at any length.
    const std::string function = prefix + name;
    try {
        if (!script_module().CallEvent(script_event_handle(index), kClass, function)) {
            if (firer == Firer::Init)
                fatal_error("%s[%d]: CScriptedObject Event [%s] not found", __FILE__, __LINE__, function.c_str());
            fatal_error("(%s):%d CScriptedObject Event (%s) not found", __FILE__, __LINE__, function.c_str());
        }
    } catch (const qs::CQSRuntimeError& e) {
        // The two reports differ only in the separator between class and function, "::" for the
        // init event and ":" for the others, so they can't be merged without changing a text.
        if (firer == Firer::Init)
            fatal_error("Runtime error RE:%d:%s in (%s::%s)", e.code, e.message.c_str(), e.class_name.c_str(),
                        e.function_name.c_str());
        fatal_error("Runtime error RE:%d:%s in (%s:%s)", e.code, e.message.c_str(), e.class_name.c_str(),
                    e.function_name.c_str());
    } catch (const CQuorException& e) {
        // Only the init event turns an engine exception into a fatal error here. For the other
        // events it goes on unchanged to the caller of the fire_on_ function.
        if (firer != Firer::Init)
            throw;
        fatal_error("%s", e.what());
    } catch (...) {
        if (firer != Firer::Init)
            throw;
        fatal_error("Unknown exception caught handling %s (%s %d)", name.c_str(), __FILE__, __LINE__);
    }
}

using PhysicsValues = ObjectPhysicsValues;

// The physics set-up every physics native shares.
void set_up_physics(int index, const PhysicsValues& p, int piling)
{
    init_main_object_physics(index, 0, 0, 0, 0, 0, 0, p.mass, p.friction, p.elasticity, p.unmovable,
                             seam_scripted_object_collision, piling, 1);
    // Registered after the set-up, which puts the object in the table of physics objects under its
    // index.
    rceng_register_physics_object(index);
}

// The object and one part per further frame of its animation, each with the same physics.
void set_up_parts(int index, const PhysicsValues& p, int piling)
{
    // Outside the try block, so a failure on the object itself keeps its own exception, while one
    // on its parts is replaced by the text below.
    set_up_physics(index, p, piling);
    try {
        const c_3dobject& o = d3d_get_object(main_objects[index].m_object3d);
        int frames = 0;
        // An object without a used animation keeps 0 frames, so the loop below does nothing and
        // only the object itself gets physics.
        if (o.animation >= 0 && o.animation < anims3d_ptr.size() && anims3d_ptr.get_used(o.animation))
            frames = anims3d_ptr[o.animation].frame_count;
        // Starts at 1 because the object itself stands for frame 0: with a frame_count of 4, t
        // runs over 1, 2 and 3.
        for (int t = 1; t < frames; ++t) {
            const int part = seam_scripted_object_init_physics(index, t);
            // A negative index means there is no part for this frame; it is skipped and the
            // remaining frames still get theirs.
            if (part >= 0)
                set_up_physics(part, p, piling);
        }
    } catch (...) {
        throw CQuorException(FormatString("Unknown error initializing scripted object %s (%s %d)",
                                          main_objects[index].m_name.c_str(), __FILE__, __LINE__));
    }
}

// Reads mass, friction, elasticity and unmovable from the first four arguments, in the order of
// the fields of ObjectPhysicsValues.
PhysicsValues args_physics(const ScriptArgs& a)
{
    // Scripts may pass a whole number where a fraction is expected, so an int is converted instead
    // of being read as a double.
    const auto number = [&a](std::size_t i) {
        const ScriptValue& v = a.at(i);
        return static_cast<float>(v.kind() == qs::ST_INT ? v.AsInt() : v.AsDouble());
    };
    const ScriptValue& u = a.at(3);
    const int unmovable = u.kind() == qs::ST_DOUBLE ? static_cast<int>(u.AsDouble()) : u.AsInt();
    // Only 1 makes the object unmovable. A double is cut to a whole number first, so 1.9 counts as
    // 1, while 2 gives a movable object.
    return {number(0), number(1), number(2), unmovable == 1 ? 1 : 0};
}

// The native's name goes along so that the runtime error for a bad handle can say which native was
// called.
int object_of(std::uint32_t o, const char* name)
{
    return script_object_index(o, kClass, name);
}

// Shared by the four constraint natives, which differ only in the axis. The arguments are the
// mode, the limit and the three coordinates of the anchor.
void add_constraint(std::uint32_t o, const ScriptArgs& a, const D3DVECTOR& axis, const char* name)
{
    const int index = object_of(o, name);
    const ScriptValue& m = a.at(0);
    const int mode = m.kind() == qs::ST_DOUBLE ? static_cast<int>(m.AsDouble()) : m.AsInt();
    const auto number = [&a](std::size_t i) {
        const ScriptValue& v = a.at(i);
        return static_cast<float>(v.kind() == qs::ST_INT ? v.AsInt() : v.AsDouble());
    };
    const float limit = number(1);
    const D3DVECTOR anchor{number(2), number(3), number(4)};
    c_obj_main& obj = main_objects[index];
    // The constraint is made on the object's own body, so one of the physics natives must have run
    // on this object before.
    if (obj.m_has_physics != 1 || obj.m_physics == nullptr)
        fatal_error("(%s):%d Can not add constraint to non-physics scripted object", __FILE__, __LINE__);
    ConstraintTemplate t;
    make_scripted_constraint(t, obj.m_physics, mode, limit, anchor, axis);
    obj.m_physics->CreateConstraint(t);
}

} // namespace

// Fills in the template without touching the body's constraints; add_constraint hands the result
// to the body afterwards.
void make_scripted_constraint(ConstraintTemplate& result, RealObject* body, int mode, float limit,
                              const D3DVECTOR& anchor, const D3DVECTOR& axis)
{
    // A limit of 0 means no limit was asked for, and the template keeps what it started with.
    if (limit != 0.0f)
        result.LimitAllAxes(limit);
    // Counts the axis components that are 0, which becomes the number of locked rotations: (0, 1,
    // 0) gives 2, so the body can still turn about one axis, and (1, 1, 1) gives 0.
    const int zeros = (axis.x == 0.0f ? 1 : 0) + (axis.y == 0.0f ? 1 : 0) + (axis.z == 0.0f ? 1 : 0);
    // Mode 1 locks all three translations; any other mode, 2 included, locks none.
    result.SetAttachmentD(body, &anchor, &axis, mode == 1 ? 3 : 0, zeros);
}

void fire_on_init(int index, const std::string& name)
{
    fire(Firer::Init, "OnInit_", index, name);
}

void fire_on_revive(int index, const std::string& name)
{
    fire(Firer::Other, "OnRevive_", index, name);
}

void fire_on_first_hit(int index, const std::string& name)
{
    fire(Firer::Other, "OnFirstHit_", index, name);
}

void fire_on_framecall(int index, const std::string& name)
{
    fire(Firer::Other, "OnFramecall_", index, name);
}

void fire_on_freeze(int index, const std::string& name)
{
    fire(Firer::Other, "OnFreeze_", index, name);
}

void fire_on_simulation(int index, const std::string& name)
{
    fire(Firer::Other, "OnSimulation_", index, name);
}

void fire_on_collision(int index, const std::string& name)
{
    // An index of -1 stands for no object, so a collision without one fires nothing. The other
    // events make no such check.
    if (index == -1)
        return;
    fire(Firer::Other, "OnCollision_", index, name);
}

const char* get_object_physics_ini_name()
{
    return "ObjectPhysics.ini";
}

// Must run before a script is loaded, since loading links the script's natives by class and name.
// The natives without a result return an empty ScriptValue.
void register_scripted_object_natives(qs::LinkTable& t)
{
    t.AddMember(
        kClass, "color", [](std::uint32_t o) { return scripted_color_get(kClass, o); },
        [](std::uint32_t o, const ScriptValue& v) { scripted_color_set(kClass, o, v); });
    t.AddMember(
        kClass, "shademode", [](std::uint32_t o) { return scripted_shademode_get(kClass, o); },
        [](std::uint32_t o, const ScriptValue& v) { scripted_shademode_set(kClass, o, v); });
    t.AddMethod(kClass, "SetColor",
                [](std::uint32_t o, const ScriptArgs& a) { return scripted_set_color(kClass, o, a); });
    t.AddMethod(kClass, "InitPhysics", [](std::uint32_t o, const ScriptArgs& a) {
        set_up_physics(object_of(o, "InitPhysics"), args_physics(a), 0);
        return ScriptValue();
    });
    t.AddMethod(kClass, "InitPhysics2", [](std::uint32_t o, const ScriptArgs& a) {
        // Looked up in a statement of its own, so a bad handle is raised before the arguments are
        // read.
        const int index = object_of(o, "InitPhysics2");
        const PhysicsValues p = args_physics(a);
        (void)a.at(4); // the fourth to the sixth make a vector the set-up ignores
        (void)a.at(5);
        set_up_physics(index, p, 0);
        return ScriptValue();
    });
    t.AddMethod(kClass, "InitMultiObjectPhysics", [](std::uint32_t o, const ScriptArgs& a) {
        const int index = object_of(o, "InitMultiObjectPhysics");
        // The values come from a section of the physics file instead of the arguments, so here any
        // non-zero Unmovable counts, not just 1.
        set_up_parts(index, read_object_physics(a.at(0).GetString()), 0);
        return ScriptValue();
    });
    t.AddMethod(kClass, "InitPiledObjectPhysics", [](std::uint32_t o, const ScriptArgs& a) {
        // The same walk over the parts as InitMultiObjectPhysics, but with piling set to 1 for the
        // object and its parts.
        set_up_parts(object_of(o, "InitPiledObjectPhysics"), args_physics(a), 1);
        return ScriptValue();
    });
    t.AddMethod(kClass, "InitSound3D", [](std::uint32_t o, const ScriptArgs& a) {
        const int index = object_of(o, "InitSound3D");
        main_objects[index].m_sound_source = seam_create_object_sound_source(index, a.at(0).GetString());
        return ScriptValue();
    });
    t.AddMethod(kClass, "PlaySound3D", [](std::uint32_t o, const ScriptArgs& a) {
        const int index = object_of(o, "PlaySound3D");
        const ScriptValue& v = a.at(0);
        const int value = v.kind() == qs::ST_DOUBLE ? static_cast<int>(v.AsDouble()) : v.AsInt();
        // Without a source above 0 the call is silently dropped, which is the case after
        // DeleteSound3D.
        if (main_objects[index].m_sound_source > 0)
            seam_handle_object_sound(index, value);
        return ScriptValue();
    });
    t.AddMethod(kClass, "DeleteSound3D", [](std::uint32_t o, const ScriptArgs&) {
        // Only the stored source is reset; PlaySound3D then does nothing until InitSound3D stores
        // a new one.
        main_objects[object_of(o, "DeleteSound3D")].m_sound_source = -1;
        return ScriptValue();
    });
    t.AddMethod(kClass, "AddConstraint", [](std::uint32_t o, const ScriptArgs& a) {
        // No component is 0, so this variant locks no rotation, while the three single-axis
        // variants lock two.
        add_constraint(o, a, D3DVECTOR{1, 1, 1}, "AddConstraint");
        return ScriptValue();
    });
    t.AddMethod(kClass, "AddConstraintXAxis", [](std::uint32_t o, const ScriptArgs& a) {
        add_constraint(o, a, D3DVECTOR{1, 0, 0}, "AddConstraintXAxis");
        return ScriptValue();
    });
    t.AddMethod(kClass, "AddConstraintYAxis", [](std::uint32_t o, const ScriptArgs& a) {
        add_constraint(o, a, D3DVECTOR{0, 1, 0}, "AddConstraintYAxis");
        return ScriptValue();
    });
    t.AddMethod(kClass, "AddConstraintZAxis", [](std::uint32_t o, const ScriptArgs& a) {
        add_constraint(o, a, D3DVECTOR{0, 0, 1}, "AddConstraintZAxis");
        return ScriptValue();
    });
    t.AddMethod(kClass, "CreateParticles",
                [](std::uint32_t o, const ScriptArgs& a) { return scripted_create_particles(kClass, o, a); });
}

// A key missing from the section takes the default given here: a section with only Mass=40 and
// Unmovable=3 gives mass 40, friction 1, elasticity 0.2 and unmovable 1.
ObjectPhysicsValues read_object_physics(const std::string& section)
{
    const std::string file = get_object_physics_ini_name();
    CQuorSettings mass("Mass", section, 250.0f, file);
    CQuorSettings friction("Friction", section, 1.0f, file);
    CQuorSettings elasticity("Elasticity", section, 0.2f, file);
    CQuorSettings unmovable("Unmovable", section, 0, file);
    return {mass.GetFloat(), friction.GetFloat(), elasticity.GetFloat(), unmovable.GetInt() != 0 ? 1 : 0};
}
