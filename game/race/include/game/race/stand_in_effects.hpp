#pragma once
// Stand-in for the graphic effects: the particle manager and its systems, the finish flag,
// skid marks, clouds, sparks, the radar, shadows, the backdrop, the
// progress bar and the texture detail manager: what the race calls of it until it is built.
// Each function does nothing yet or gives a neutral answer; a few keep what tests script or
// record what they were asked while a test has turned recording on (stand_ins.hpp). The
// code that builds it replaces this file and stand_in_effects.cpp.
#include <string>

#include "plat/d3dtypes.hpp"

// Effects: a particle system (constructor values 1, position, the object's index, 0 and 2,
// a Particles.ini section) handed to the particle manager (recorded, then made through the
// installed particle-system hooks, particle_systems.hpp); a flock of birds at an object
// (recorded, then made through the installed burst hooks, particle_bursts.hpp).
void seam_create_particle_system(const D3DVECTOR& position, int index, const std::string& name);
void seam_create_bird_particles(int index, int player);

// The particle manager shows or hides the camera-following systems' particles from its
// next update on ("particles on" / "particles off"; recorded, then passed to the hooks).
void seam_particle_manager_switch(bool on);

// Whether the particle manager is enabled (particle_systems.hpp).
bool seam_particle_manager_particles_on();

// A particle system of a named type with an emitter offset from the camera and a particle
// count ("particle system <type> <count> <x> <y> <z>"); returns its handle (never 0). It
// is built when it is handed to the manager, so a disabled manager gets none.
int seam_create_weather_system(const std::string& type, int count, const D3DVECTOR& offset);

// Hands a system to the particle manager ("add particle system <handle>"): made through
// the hooks, following the camera over the player's car.
void seam_particle_manager_add(int system);
