#pragma once
// Stand-in for the graphic effects: the particle manager and its systems, the finish flag,
// the moving sky, skid marks, clouds, sparks, the radar, shadows, the backdrop, the
// progress bar and the texture detail manager: what the cars calls of it until it is built.
// Each function does nothing yet or gives a neutral answer; a few keep what tests script or
// record what they were asked while a test has turned recording on (stand_ins.hpp). The
// code that builds it replaces this file and stand_in_effects.cpp.
#include <string>

#include "plat/d3dtypes.hpp"

// Creates a particle system of a Particles.ini section for the car at the position (1
// particle, kind 0, blend 2) through the particle-system hooks (game/race/particle_systems.hpp);
// false when it cannot be made.
bool seam_create_particle_system(const std::string& name, int index, const D3DVECTOR& position);

// The detail level of a texture: the const char* form below.
int seam_texture_detail_level(const std::string& texture);

// add_alpha_object: the 3D object joins the transparent objects drawn last.
void seam_add_alpha_object(int object3d);

// A particle system for an object at a point of it: the particle count, the kind and the
// blend value, made through the particle-system hooks (recorded as "particles <count>
// <kind> <blend> <object> <x> <y> <z>").
void seam_create_particles(int count, int kind, int blend, int object, const D3DVECTOR& position);

// CTextureDetailManager::GetDetailLevel for a texture name, through the hook the effects
// install (set_texture_detail_level_hook); -1 (the picture's size) without one.
int seam_texture_detail_level(const char* name);
using texture_detail_level_fn = int (*)(const char* name);
void set_texture_detail_level_hook(texture_detail_level_fn fn);

// fade_object_lights: the alpha (0 .. 255) of a part fading out on the road, through the
// hook the effects install (set_fade_object_lights_hook); 255 without one, so a part that
// fell off stays where it lies.
int seam_fade_object_lights(int object);
using fade_object_lights_fn = int (*)(int object);
void set_fade_object_lights_hook(fade_object_lights_fn fn);
