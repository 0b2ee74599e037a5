#pragma once
// Stand-ins for what the bonuses and the script binding need of parts not built yet: the
// player's and the AI racers' records, the car damage model, the player car's turbo boost,
// the track objects' range tests and scripted-object parts, the particle systems, the
// speech and the object sounds. Each is a function of its own
// that the owning part replaces. The stand-ins record what they were asked to do
// (bonus_seam_calls) so tests can follow the bonus and script effects.
// docs/ARCHITECTURE.md lists them under "What ruzi still stands in for".
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "physics/objects.hpp"
#include "plat/d3dtypes.hpp"

// The main object of opponent i (0 .. get_nr_opponents()-1); stand-in: the table of
// bonus_seam_values().racer_objects, -1 past its end.
int seam_get_racer_object(int racer);

// Track objects: the two objects are within pick-up range (their distance below 0.825 x
// the sum of their mesh radii); the object touches the player. Stand-ins: the tests'
// predicates, false without one.
bool seam_objects_within_pickup_range(int item, int racer);
bool seam_object_touches_player(int index, int player);
// A new scripted object from the mesh of frame `frame` of the object's animation, at its
// place and named after that mesh; returns its index. Stand-in: -1 and "scripted part".
int seam_scripted_object_init_physics(int index, int frame);
// The scripted objects' collision callback (fires the collision event and moves the
// object's state). Stand-in: records "scripted collision".
void seam_scripted_object_collision(CollisionEvent& event, RealObject* object);

// The car damage model: a car's damage points (0..1100) and its setter, which clamps.
int seam_get_car_damage(int object);
void seam_set_car_damage(int object, int points);

// The player car's turbo boost: force clamped to 0..50000 ("turbo boost <force>", and
// the dynamics step's boost flag on; "turbo boost stop", the flag off).
void seam_start_turbo_boost(float force);
void seam_stop_turbo_boost();

// The AI object of the racer whose car is `object`: turbo amount (capped at 100), nitro
// flag, invulnerability (flag 1, start tick, duration).
void seam_ai_add_turbo(int object, int amount);
void seam_ai_give_nitro(int object, int value);
void seam_ai_make_invulnerable(int object, unsigned tick, float seconds);
// The AI's penalty-bonus flag (frozen racers).
void seam_set_penalty_bonus_active(bool on);
bool seam_is_penalty_bonus_active();

// Effects: a particle system (constructor values 1, position, the object's index, 0 and 2,
// a Particles.ini section) handed to the particle manager; a flock of birds at an object.
void seam_create_particle_system(const D3DVECTOR& position, int index, const std::string& name);
void seam_create_bird_particles(int index, int player);
// Speech of a person for an event.
void seam_say(int person, int event);
// 3D sound: a source of a sound type for an object (its index); moving and playing it.
int seam_create_object_sound_source(int object, const std::string& sound_type);
void seam_handle_object_sound(int object, int value);

// Tests: what the stand-ins were asked, and their values back to the start.
std::vector<std::string>& bonus_seam_calls();
struct BonusSeamValues {
    std::vector<int> racer_objects;
    std::function<bool(int item, int racer)> in_range;
    std::function<bool(int index, int player)> touches;
    std::map<int, int> damage; // by object
    bool penalty_active = false;
    int next_sound_source = 1;
};
BonusSeamValues& bonus_seam_values();
void reset_bonus_seams_for_tests();
