#pragma once
// What one section of Particles.ini gives a billboard particle system, read through the
// settings objects alone (library game_effects_ini, without the game), so its fuzz target
// reads it from memory. Every key is optional; a missing one is written back with its
// default, as every settings object writes it.
#include <optional>
#include <string>

#include "plat/d3dtypes.hpp"

// Particles.ini, read from the game's Ini\ folder.
inline constexpr const char* kParticlesIni = "Particles.ini";

// The most particles a section's SystemParticleNumber may ask for: each is spawned at
// once, and moved and drawn as a fan of its own every frame. A larger number ends the
// game with a message naming the file, the section and the key.
inline constexpr int kMaxSystemParticles = 10000;

// The section of a kind: 1 "Sparks", 2 "Smoke", 3 "BlackSmoke", 4 "Fountain", 5 "Snow",
// 6 "Rain", 10 "Exhaust", 11 "Fruit", any other "Custom".
const char* particle_kind_section(int kind);

struct ParticleSectionValues {
    std::optional<int> particle_number; // read for a custom name only
    int blend_mode = 1;
    D3DVECTOR direction{}, displacement{};
    bool distortion = false;
    float generation_radius = 0.0f, gravity = 0.0f, life_min = 0.0f, life_max = 0.0f;
    int positioning = 0;
    bool relative_to_camera = false;
    int render_style = 0;
    bool spread = false;
    float stretch_part = 0.0f;
    std::string texture_name;
    float texture_rect[4] = {};
    float alpha_start = 0.0f, alpha_end = 0.0f, alpha_side = 0.0f, angle_min = 0.0f, angle_max = 0.0f;
    float particle_life_min = 0.0f, particle_life_max = 0.0f;
    unsigned char colour_start[3] = {}, colour_end[3] = {};
    bool colour_start_ok = true, colour_end_ok = true;
    float size_start = 0.0f, size_end = 0.0f, speed_min = 0.0f, speed_max = 0.0f;
};

// A custom section's particle number (SystemParticleNumber, 50 when missing); past
// kMaxSystemParticles it is fatal.
int read_particle_number(const std::string& section);
// Every other key of the section, in the order a system has always asked for them (a
// missing key's default is appended to the file in that order). A colour that is not
// three numbers fails the assertion "tokens.Count() == a_Number" (its _ok flag false);
// a float value that is no number is the key's default.
void read_particle_section(const std::string& section, ParticleSectionValues& v);
// The colour assertion, raised again for a section read before.
void particle_colour_tokens_failed();
