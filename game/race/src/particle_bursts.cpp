// The particle bursts' hooks; see particle_bursts.hpp.
#include "game/race/particle_bursts.hpp"

namespace {
ParticleBurstHooks g_ParticleBurstHooks;
} // namespace

void set_particle_burst_hooks(const ParticleBurstHooks& hooks)
{
    g_ParticleBurstHooks = hooks;
}

const ParticleBurstHooks& particle_burst_hooks()
{
    return g_ParticleBurstHooks;
}

// The entry is a pointer to a member of the hooks, so one function serves any hook of this
// signature. A null hook yields 0.
int call_particle_burst(int (*ParticleBurstHooks::*entry)(int, int), int placement, int motion)
{
    int (*f)(int, int) = g_ParticleBurstHooks.*entry;
    return f != nullptr ? f(placement, motion) : 0;
}
