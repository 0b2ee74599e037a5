#pragma once
// Stand-in for the track objects, their animation kinds and the pedestrians: what the race
// calls of it until it is built. Each function does nothing yet or gives a neutral answer;
// a few keep what tests script or record what they were asked while a test has turned
// recording on (stand_ins.hpp). The code that builds it replaces this file and
// stand_in_trackobjects.cpp.

class CollisionEvent;
class RealObject;

// What the track objects' library answers once it is started (it installs these at the
// race load); until then, and in the race's own tests, the stand-ins below answer.
struct TrackObjectHooks {
    int (*get_start_animation_flag)() = nullptr;
    void (*set_start_animation_flag)(int flag) = nullptr;
    bool (*objects_within_pickup_range)(int a, int b) = nullptr;
    bool (*object_touches_player)(int index, int player) = nullptr;
    int (*scripted_object_init_physics)(int index, int frame) = nullptr;
    void (*scripted_object_collision)(CollisionEvent& event, RealObject* object) = nullptr;
    void (*bridge_trigger)(int index) = nullptr;
};
// Null members keep the stand-in.
void set_track_object_hooks(const TrackObjectHooks& hooks);

// The track objects' start-animation flag (-1: the stage has none).
int seam_get_start_animation_flag();
void seam_set_start_animation_flag(int flag); // "start animation <flag>"

// Track objects: the two objects are within pick-up range (their distance below 0.825 x
// the sum of their mesh radii); the object touches the player. Stand-ins: the tests'
// predicates, false without one.
bool seam_objects_within_pickup_range(int item, int racer);
bool seam_object_touches_player(int index, int player);

// A new scripted object from the mesh of frame `frame` of the object's animation, at its
// place, with the object's name and its mesh's model name; returns its index. Stand-in
// (no hook installed): -1 and "scripted part".
int seam_scripted_object_init_physics(int index, int frame);

// The scripted objects' collision callback (fires the collision event and moves the
// object's state). Stand-in (no hook installed): records "scripted collision".
void seam_scripted_object_collision(CollisionEvent& event, RealObject* object);

// tob_bridge_trigger: the opening bridge for the car. Stand-in (no hook installed):
// "bridge <index>".
void seam_bridge_trigger(int index);
