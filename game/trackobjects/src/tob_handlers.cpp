/*
 * Gives roadside objects their bodies and steps them one state per handler call. Each object's hit
 * cycle lives in its m_user_value: 0 is idle, 1 is freshly hit, and 2 then leads to 4 while the
 * body moves or 3 once it rests. Blinking is not kept per object: all objects of a kind read one
 * shared state, and whichever handler first finds the race timer expired switches it for all. The
 * init functions must therefore start the timers before the handlers can blink.
 */
#include "game/trackobjects/tob_handlers.hpp"

#include "dx3d/mesh.hpp"
#include "dx3d_anim/frames.hpp"
#include "engine/obj_main.hpp"
#include "engine/rceng.hpp"
#include "game/race/race_timers.hpp"
#include "game/race/stand_in_sound.hpp"
#include "game/trackobjects/anim_types.hpp"
#include "game/trackobjects/stand_in_kinds.hpp"
#include "game/trackobjects/track_objects.hpp"
#include "physics/objects.hpp"
#include "quorsupport/debuglog.hpp"

namespace {

constexpr const char* kHandlerSource = "tob_handlers.cpp";
constexpr int kWerklampTimer = 5;
constexpr int kWerkpijlbordTimer = 7;
constexpr int kTrafficLightTimer = 1;

struct BlinkStates {
    int werklamp = 0;
    int werkpijlbord = 0;
    // Matches none of the states the traffic light handler knows, so until init_traffic_lights
    // sets 0 the lights keep their frame and do not switch.
    int traffic_light = 65535;
};

BlinkStates& blink()
{
    static BlinkStates s;
    return s;
}

void show_frame(int object, int frame)
{
    d3d_get_object(main_objects[object].m_object3d).frame = frame;
}

void add_hit_object(int object, float mass, float friction, float elasticity, const char* sound)
{
    init_main_object_physics(object, 0, 0, 0, 0, 0, 0, mass, friction, elasticity, 0, &tob_mark_hit, 0, 1);
    rceng_register_physics_object(object);
    // With a null sound the object's sound source is left untouched.
    if (sound != nullptr)
        main_objects[object].m_sound_source = seam_create_object_sound_source(object, sound);
    main_objects[object].m_user_value = 0;
}

// States 1, 2 and 4 of the hit cycle; false for any other state (the caller decides).
bool hit_cycle_step(int object)
{
    c_obj_main& o = main_objects[object];
    switch (o.m_user_value) {
    case 0:
        return true;
    case 1:
        // The state moves on in the same call, so this runs once per hit.
        seam_handle_object_sound(object, 0);
        o.m_user_value = 2;
        return true;
    case 2:
        o.m_user_value = 4;
        if (o.m_physics == nullptr || !o.m_physics->IsActive())
            o.m_user_value = 3;
        return true;
    case 4:
        seam_handle_police_light_fade(object);
        return true;
    default:
        // State 3 ends up here too, so callers deal with it before calling.
        return false;
    }
}

// A two-state blinker on a race timer: state 0 lasts 500 ms, state 1 1000 ms.
void blink_step(int& shared, int timer)
{
    // Setting the timer again at the switch keeps the other objects of the kind from switching a
    // second time. A full blink takes 500 + 1000 = 1500 ms.
    if (clock_timer_expired(timer) == 0)
        return;
    if (shared == 0) {
        shared = 1;
        clock_set_timer(timer, 1000);
    } else {
        shared = 0;
        clock_set_timer(timer, 500);
    }
}

void start_countdown(int timer, int duration)
{
    clock_init_timer(timer, duration, 1);
    clock_start_timer(timer);
}

} // namespace

// This and the next three adders differ only in body values and sound; the masses run from 10 here
// to 3000 for the werkpijlbord.
void tob_add_pilon(int object)
{
    add_hit_object(object, 10.0f, 1.0f, 0.6f, "PION_HIT_CAR");
}

void tob_add_werkbord(int object)
{
    add_hit_object(object, 50.0f, 0.9f, 0.2f, "PAAL_HIT_CAR");
}

void tob_add_werklamp(int object)
{
    add_hit_object(object, 100.0f, 0.9f, 0.2f, "PAAL_HIT_CAR");
}

void tob_add_werkpijlbord(int object)
{
    add_hit_object(object, 3000.0f, 0.2f, 0.9f, "PAAL_HIT_CAR");
}

void tob_add_lantaarnpaal(int object)
{
    // Must come first: it makes the body that the joint below is attached to, at the object's own
    // position.
    add_hit_object(object, 2000.0f, 0.9f, 0.0f, nullptr);
    c_obj_main& o = main_objects[object];
    const D3DVECTOR base = d3d_get_object(o.m_object3d).position;
    ConstraintTemplate joint;
    joint.SetAttachment(o.m_physics, &base, nullptr, 3, 0);
    o.m_physics->CreateConstraint(joint);
    o.m_user_value = 0;
}

int tob_handle_pilon(int object)
{
    // State 3 returns to 0 here, so the object can be hit again; the state is read before the step
    // so the message shows the one that was refused.
    const int s = main_objects[object].m_user_value;
    if (s == 3)
        main_objects[object].m_user_value = 0;
    else if (!hit_cycle_step(object))
        fatal_error("(%s):%d Pilon object in illegal state (%d)", kHandlerSource, __LINE__, s);
    return 1;
}

int tob_handle_werkbord(int object)
{
    const int s = main_objects[object].m_user_value;
    if (s == 3)
        main_objects[object].m_user_value = 0;
    else if (!hit_cycle_step(object))
        fatal_error("(%s):%d Werkbord object in illegal state (%d)", kHandlerSource, __LINE__, s);
    return 1;
}

int tob_handle_werklamp(int object)
{
    int& shared = blink().werklamp;
    if (shared != 0 && shared != 1)
        fatal_error("(%s):%d Illegal global werklamp animation state (%d)", kHandlerSource, __LINE__, shared);
    // A lamp of two frames blinks: frame 1 in state 0, frame 0 in state 1.
    const c_3dobject& look = d3d_get_object(main_objects[object].m_object3d);
    // The kind is tested before the animation is looked up; a lamp without a frame 1 stays on
    // frame 0.
    const bool two_frames = look.kind == 2 && find_anim_frame(look.animation, 1) != nullptr;
    show_frame(object, two_frames && shared == 0 ? 1 : 0);
    // Comes after the frame is chosen, so the lamp that makes the switch shows it on its next
    // call.
    blink_step(shared, kWerklampTimer);
    const int s = main_objects[object].m_user_value;
    if (s != 3 && !hit_cycle_step(object))
        fatal_error("(%s):%d Werklamp has illegal state (%d)", kHandlerSource, __LINE__, s);
    return 1;
}

int tob_handle_werkpijlbord(int object)
{
    int& shared = blink().werkpijlbord;
    if (shared == 0)
        show_frame(object, 1);
    else if (shared == 1)
        show_frame(object, 0);
    else
        fatal_error("(%s):%d Illegal werkpijlbord state (%d)", kHandlerSource, __LINE__, shared);
    blink_step(shared, kWerkpijlbordTimer);
    if (main_objects[object].m_user_value == 3)
        main_objects[object].m_user_value = 0;
    else
        hit_cycle_step(object);
    return 1;
}

// A short cycle without sound or a rest test: 1 goes straight to 4, and other states do nothing.
int tob_handle_lit_object(int object)
{
    c_obj_main& o = main_objects[object];
    if (o.m_user_value == 1)
        o.m_user_value = 4;
    else if (o.m_user_value == 4)
        seam_handle_police_light_fade(object);
    return 1;
}

// The states run 0, 3, 2 and back to 0, showing frames 2, 0 and 1. They last 5000, 5000 and 500
// ms, so a round takes 10500 ms; each timer value set below is the length of the state just
// entered.
int tob_handle_traffic_light(int object)
{
    int& shared = blink().traffic_light;
    if (shared == 0)
        show_frame(object, 2);
    else if (shared == 2)
        show_frame(object, 1);
    else if (shared == 3)
        show_frame(object, 0);
    if (clock_timer_expired(kTrafficLightTimer) != 0) {
        if (shared == 0) {
            shared = 3;
            clock_set_timer(kTrafficLightTimer, 5000);
        } else if (shared == 2) {
            shared = 0;
            clock_set_timer(kTrafficLightTimer, 5000);
        } else if (shared == 3) {
            shared = 2;
            clock_set_timer(kTrafficLightTimer, 500);
        }
    }
    return 1;
}

int tob_handle_animated(int object)
{
    anm_type_advance_object(object);
    return 1;
}

int tob_handle_start_animation(int object)
{
    // The object advances only while the flag is 1. The flag is shared, so the first object whose
    // advance answers true stops the others with this handler as well.
    if (get_start_animation_flag() == 1 && anm_type_advance_object(object))
        set_start_animation_flag(0);
    return 1;
}

int tob_handle_play_sample(int object)
{
    write_debug_log("Handle object %d with type play sample\n", object);
    seam_handle_object_sound(object, 1);
    return 1;
}

void init_werklamp_blink()
{
    // 500 ms is the length of state 0; the shared state itself is not reset here.
    start_countdown(kWerklampTimer, 500);
}

void init_werkpijlbord_blink()
{
    start_countdown(kWerkpijlbordTimer, 500);
}

void init_traffic_lights()
{
    start_countdown(kTrafficLightTimer, 5000);
    blink().traffic_light = 0;
}

int traffic_light_state()
{
    return blink().traffic_light;
}

int werklamp_blink_state()
{
    return blink().werklamp;
}

int werkpijlbord_blink_state()
{
    return blink().werkpijlbord;
}

void reset_track_object_handlers_for_tests()
{
    // Puts the traffic lights back to 65535 as well; the race timers are not touched.
    blink() = BlinkStates{};
}
