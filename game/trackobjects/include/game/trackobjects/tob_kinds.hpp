#pragma once
// The track objects with set-ups of their own: the particle emitters (trash cans,
// mailboxes, paper boxes), the touch-reacting leaves, puddles and mud, the particle-system
// objects, the destroyables and the scripted objects. Each handler runs once per frame on
// its main object and returns 1; an illegal state value is fatal.
#include <string>

class CollisionEvent;
class RealObject;

// Hit-reacting emitters: a body of the type's mass (tob_mark_hit as collision callback),
// the paper box's "PION_HIT_CAR" sound source, state 0.
void tob_add_trash_emitter(int object);
void tob_add_letter_emitter(int object);
void tob_add_paper_box(int object);
// 0 waits; 1 spills at the object (2); 2 waits until the body rests (3); 3 back to 0.
int tob_handle_trash_emitter(int object);
int tob_handle_letter_emitter(int object);
// The same cycle; a hit also plays the box's hit sound once.
int tob_handle_paper_box(int object);

// Touch-reacting objects, with the particles at the player's car: leaves once per contact,
// water and mud on every frame of contact.
int tob_handle_leaves(int object);
int tob_handle_water(int object);
int tob_handle_mud(int object);

// A Particles.ini system (the stage-INI entry's mesh field) handed to the particle
// manager; deleted at once when the manager is switched off.
void tob_add_particle_system(int object, const std::string& system_name);
int tob_handle_particle_system(int object);

// Destroyables: ObjectPhysics.ini's section of the name (Mass 250, Friction 1.0,
// Elasticity 0.2, Unmovable 0 when missing), a body for the object and one part with a
// body for each further frame of its animation.
void tob_add_destroyable(int object, const std::string& name);
void init_destroyable_physics(int object, const std::string& name);
// A part from frame `frame` of the object's animation at the object's place, with the
// object's name and chunk and its mesh's model name; its main-object index.
int create_destroyable_piece(int object, int frame);
void destroyable_collision_callback(CollisionEvent& event, RealObject* object);
int tob_handle_destroyable(int object);

// Scripted objects: the name selects the script's CScriptedObject events.
void tob_add_scripted_object(int object, const std::string& name);
int tob_handle_scripted_object(int object);
// Fires OnCollision and marks a resting object hit; an exception is fatal.
void ScriptedObjectCollisionFunc(CollisionEvent& event, RealObject* object);
// A part as create_destroyable_piece makes it, handled by tob_handle_scripted_object and
// without a body of its own (the calling native makes it).
int ScriptedObject_InitPhysics(int object, int frame);
