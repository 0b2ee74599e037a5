// The particle track objects; see tob_kinds.hpp.
#include <memory>

#include "dx3d/mesh.hpp"
#include "engine/obj_main.hpp"
#include "engine/rceng.hpp"
#include "game/effects/particle_systems.hpp"
#include "game/effects/particles.hpp"
#include "game/race/stand_in_sound.hpp"
#include "game/trackobjects/tob_kinds.hpp"
#include "game/trackobjects/track_objects.hpp"
#include "physics/objects.hpp"
#include "quorsupport/debuglog.hpp"

namespace {

constexpr const char* kParticleSource = "tob_particles.cpp";

// Makes a movable body (unmovable is 0) with tob_mark_hit as its collision callback. That callback
// is what starts the cycle in emitter_step: it raises the user value from 0 to 1. The body is set
// up first and registered with the engine after that.
void add_emitter_body(int object, float mass, const char* sound)
{
    init_main_object_physics(object, 0, 0, 0, 0, 0, 0, mass, 0.9f, 0.2f, 0, &tob_mark_hit, 0, 1);
    rceng_register_physics_object(object);
    if (sound != nullptr)
        main_objects[object].m_sound_source = seam_create_object_sound_source(object, sound);
    // 0 is the waiting state; tob_mark_hit ignores an object in a different state.
    main_objects[object].m_user_value = 0;
}

// The emitter cycle; false for a state it does not know.
bool emitter_step(int object, int (*burst)(int, int), bool sound)
{
    c_obj_main& o = main_objects[object];
    // 0 waits for a hit, 1 means hit, 2 waits for the body to come to rest, 3 leads back to 0. A
    // hit during 1 to 3 is dropped, so one knock gives one burst.
    switch (o.m_user_value) {
    case 0:
        return true;
    case 1:
        o.m_user_value = 2;
        if (sound)
            seam_handle_object_sound(object, 0);
        burst(object, object);
        return true;
    case 2:
        // A missing body counts as at rest; otherwise the object would stay in state 2 and never
        // burst again.
        if (o.m_physics == nullptr || !o.m_physics->IsActive())
            o.m_user_value = 3;
        return true;
    case 3:
        o.m_user_value = 0;
        return true;
    default:
        return false;
    }
}

// The object touches the player's car (or what it tows); never while there is no car.
bool touches_player_car(int object)
{
    // object_touches_player also tests the towed object when there is no car, so the check on
    // g_player_object has to come first. The out value is required by the call but not needed
    // here.
    int touching = -1;
    return g_player_object >= 0 && object_touches_player(object, &touching);
}

} // namespace

void tob_add_trash_emitter(int object)
{
    add_emitter_body(object, 2000.0f, nullptr);
}

void tob_add_letter_emitter(int object)
{
    add_emitter_body(object, 500.0f, nullptr);
}

void tob_add_paper_box(int object)
{
    add_emitter_body(object, 10.0f, "PION_HIT_CAR");
}

int tob_handle_trash_emitter(int object)
{
    // Read before the step, so the message names the state the step was given.
    const int s = main_objects[object].m_user_value;
    if (!emitter_step(object, &create_trash_particles_at_object, false))
        fatal_error("(%s):%d The trash emitter object has illegal state (%d)", kParticleSource, __LINE__, s);
    return 1;
}

int tob_handle_letter_emitter(int object)
{
    const int s = main_objects[object].m_user_value;
    if (!emitter_step(object, &create_mail_particles_at_object, false))
        fatal_error("(%s):%d The letter emitter object has illegal state (%d)", kParticleSource, __LINE__, s);
    return 1;
}

int tob_handle_paper_box(int object)
{
    const int s = main_objects[object].m_user_value;
    if (!emitter_step(object, &create_paper_particles_at_object, true))
        fatal_error("(%s):%d Paper box has illegal state (%d)", kParticleSource, __LINE__, s);
    return 1;
}

int tob_handle_leaves(int object)
{
    c_obj_main& o = main_objects[object];
    // State 1 means the contact is still going on. Leaves burst once when contact begins, at the
    // car and not at this object, and again only after the car has left and come back.
    if (o.m_user_value == 0) {
        if (touches_player_car(object)) {
            create_leaf_particles_at_object(g_player_object, g_player_object);
            o.m_user_value = 1;
        }
    } else if (o.m_user_value == 1) {
        if (!touches_player_car(object))
            o.m_user_value = 0;
    } else {
        fatal_error("(%s):%d The leaves object has illegal state (%d)", kParticleSource, __LINE__, o.m_user_value);
    }
    return 1;
}

int tob_handle_water(int object)
{
    // No state is kept, unlike the leaves: each handled call during contact creates particles at
    // the car.
    if (touches_player_car(object))
        create_water_particles_at_object(g_player_object, g_player_object);
    return 1;
}

int tob_handle_mud(int object)
{
    if (touches_player_car(object))
        create_dirt_particles_at_object(g_player_object, g_player_object);
    return 1;
}

void tob_add_particle_system(int object, const std::string& system_name)
{
    const D3DVECTOR position = d3d_get_object(main_objects[object].m_object3d).position;
    // The manager owns a system it takes; one it does not take is deleted here.
    auto system = std::make_unique<ParticleSystem>(60, position, object, 0, 2, system_name);
    ParticleManager& manager = ParticleManager::Instance();
    if (manager.IsEnabled())
        manager.AddSystem(system.release());
    main_objects[object].m_user_value = 0;
}

int tob_handle_particle_system(int object)
{
    const int s = main_objects[object].m_user_value;
    // Nothing moves this state on; 0 is what tob_add_particle_system sets, so another value means
    // the object was overwritten elsewhere.
    if (s != 0)
        fatal_error("(%s):%d The particle system object has illegal state (%d)", kParticleSource, __LINE__, s);
    return 1;
}
