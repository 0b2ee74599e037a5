#pragma once
// The mesh particle bursts' entry points as the code below the effects reaches them: the
// effects (game/effects) install them when the program starts; until then each makes
// nothing and answers 0. Each takes (placement object, motion object), both main objects.
struct ParticleBurstHooks {
    int (*leaf)(int, int) = nullptr;
    int (*mail)(int, int) = nullptr;
    int (*trash)(int, int) = nullptr;
    int (*bird)(int, int) = nullptr;
    int (*paper)(int, int) = nullptr;
    int (*carpart)(int, int) = nullptr;
    int (*dirt)(int, int) = nullptr;
    int (*water)(int, int) = nullptr;
};
void set_particle_burst_hooks(const ParticleBurstHooks& hooks);
const ParticleBurstHooks& particle_burst_hooks();

// The installed entry point called, or 0 without one.
int call_particle_burst(int (*ParticleBurstHooks::*entry)(int, int), int placement, int motion);
