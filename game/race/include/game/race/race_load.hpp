#pragma once
#include <cstdint>
// The race load's own steps (init_game in winmain.hpp calls them in its order).

// The chase time of the current stage without a key in GAME.INI: six minutes.
inline constexpr int kDefaultChaseTimeMs = 360000;

// Race timers 0 and 18 for the race: the stage timer (the stage record's seconds, counting
// up) and the chase timer (counting down from the chase time of GAME.INI [PLAYER] for
// the game type, the stage and the difficulty, or kDefaultChaseTimeMs); both initialised,
// not started. A game type outside 0-2 is fatal.
void init_etappe_timer();
// The chase time in milliseconds as init_etappe_timer reads it.
int read_chase_time();

// The race's texture blending (modulate in hi-colour mode, copy in palette mode), then in
// hi-colour mode only: filtered textures when GAME.INI [GFX OPTIONS] FILTER is 2, and
// Gouraud shading. The 3D library's state cache sends only changes; failures are fatal.
void set_game_render_states();
// The projection of a field-of-view factor: field of view factor x pi, near plane
// 0.5 / factor, far plane 12500, stored and set on the device.
void set_fov_projection(float factor);
// The race's projection: field of view 0.375 pi, near plane 0.5 / 0.375, far plane 12500,
// stored and set on the device.
void set_race_projection();

// Table sizes of the race: meshes, textures, 3D objects, main objects, damage objects.
inline constexpr int kRaceMeshes = 1500;
inline constexpr int kRaceTextures = 100;
inline constexpr int kRaceObjects = 3500;
inline constexpr int kRaceMainObjects = 3500;
inline constexpr int kRaceDamageObjects = 1000;

// The source and destination blend capabilities of the device, kept by check_alpha_caps.
extern std::uint32_t g_SrcBlendCaps;
extern std::uint32_t g_DestBlendCaps;

// The 3D library's start for the race: object order mode 0, the mesh, damage-object,
// texture and 3D object tables; palette mode: texture partition 6, the animation
// system's tiles and "init.pcx" as the accumulator texture 0; hi-colour mode: the gamma
// squaring switched off and on, TGA textures, colour key 7F00FF. Alpha blending stays
// allowed only in hi-colour mode on a device that can blend.
void init_3d_library();
// Hi-colour mode only: whether the device has source or destination blend capabilities
// (kept in g_SrcBlendCaps and g_DestBlendCaps).
bool check_alpha_caps();
// With RACER.INI [HELPDESK] DEBUGON: each of the 13 blend capabilities, supported or
// not, as source and as destination.
void log_blend_caps();
