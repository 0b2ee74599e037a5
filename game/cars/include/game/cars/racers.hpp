#pragma once
// The racers' cars: created on the grid in front of the player and handed to their agents,
// and the racers' speech when the player overtakes them or is overtaken. Their records,
// timers and results are the race's (game/race/racer_info.hpp).

// The racers' side of the road: with DIRECTION 0 the right side unless the stage drives on
// the left (its side value 1); otherwise the right side exactly when it does. Police cars
// look for their waypoint on the same side.
int racer_side_flag();

// Creates every racer's car (init_game_cars): racer i stands in grid slot i, STARTCHUNK - i
// (wrapped), lane i AND 1, the player behind them all; it becomes agent i's car.
void init_racer_cars();

// The racers' positions at the previous speech check: taken once the cars exist, freed at
// the end of the program.
void store_racer_positions();
void free_racer_positions();
// Per frame: when the player's race position changed, the racers it passed (their position
// number grew) say "IsOvertaken", or those that passed it (theirs shrank) say "Overtake",
// each with its country's speaker; then the positions are stored again.
void handle_racer_voices();

// Tests: forgets the stored positions.
void reset_racers_for_tests();
