#pragma once
// The billboard particle systems of Particles.ini as the code below the effects reaches
// them: the effects (game/effects) install the hooks when the race starts; until then no
// system is made and the camera request goes nowhere.
#include <string>

#include "plat/d3dtypes.hpp"

struct ParticleSystemHooks {
    // Builds a system (count, position, main object, kind, blend, section name or empty)
    // and hands it to the particle manager at once; nothing is built while the manager is
    // disabled.
    void (*create)(int count, const D3DVECTOR& position, int object, int kind, int blend,
                   const std::string& name) = nullptr;
    // Whether the particle manager is enabled.
    bool (*enabled)() = nullptr;
    // Shows (true) or hides (false) the particles of the camera-following systems.
    void (*camera_particles)(bool visible) = nullptr;
};
void set_particle_system_hooks(const ParticleSystemHooks& hooks);
const ParticleSystemHooks& particle_system_hooks();

// The installed hooks called; without them nothing happens and the manager counts as
// enabled exactly when the graphics option `particles` is on.
void create_managed_particle_system(int count, const D3DVECTOR& position, int object, int kind, int blend,
                                    const std::string& name);
bool particle_manager_enabled();
void show_camera_particles(bool visible);
