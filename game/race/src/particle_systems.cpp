// The particle systems' hooks; see particle_systems.hpp.
#include "game/race/particle_systems.hpp"

#include "game/race/race_setup.hpp"

namespace {
ParticleSystemHooks g_ParticleSystemHooks;
} // namespace

void set_particle_system_hooks(const ParticleSystemHooks& hooks)
{
    g_ParticleSystemHooks = hooks;
}

const ParticleSystemHooks& particle_system_hooks()
{
    return g_ParticleSystemHooks;
}

// Without a create hook the request is dropped, and the caller gets no sign of it.
void create_managed_particle_system(int count, const D3DVECTOR& position, int object, int kind, int blend,
                                    const std::string& name)
{
    if (g_ParticleSystemHooks.create != nullptr)
        g_ParticleSystemHooks.create(count, position, object, kind, blend, name);
}

// A hook, when set, overrides the graphics option completely; the option counts only while the
// hook is null, and any nonzero value then means on.
bool particle_manager_enabled()
{
    return g_ParticleSystemHooks.enabled != nullptr ? g_ParticleSystemHooks.enabled() : g_GfxOptions.particles != 0;
}

// Does nothing while no hook is set; the wish is not remembered for a hook that is set later.
void show_camera_particles(bool visible)
{
    if (g_ParticleSystemHooks.camera_particles != nullptr)
        g_ParticleSystemHooks.camera_particles(visible);
}
