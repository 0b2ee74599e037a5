#pragma once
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
// The race's projection: field of view 0.375 pi, near plane 0.5 / 0.375, far plane 12500,
// stored and set on the device.
void set_race_projection();
