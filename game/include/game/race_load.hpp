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
