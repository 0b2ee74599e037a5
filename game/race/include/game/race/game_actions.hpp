#pragma once
// Game actions: small timed sequences that run beside the race, one per slot of a table
// of 14. An action is a start function (called once when it is added), a command
// (called once a frame until it returns non-zero) and an end function (called once when
// it ends or the table is cleared). The slot index is fixed per kind of action, so one
// of each kind runs at a time:
//   1  race intro: waits for the overlay to show the race playing, then state 0
//   2  start of race: starts the intro (directly, or after the start-camera flight)
//   4  finish: the finish camera and cheer, then waits for a key; ends in state 4
//   5  the fog pulse of the track triggers
//   9  the track trigger's toggled action
//   12 game over: the circling camera; ends in state 4 on a key
//   13 the track triggers' action that never ends

using GameActionFunction = void (*)();
using GameActionCommand = int (*)();

constexpr int kGameActionSlots = 14;

// All slots free, the table initialised.
void init_game_actions();
// Puts the action into the slot unless the slot is in use; then calls its start.
void add_game_action(int index, GameActionFunction start, GameActionCommand command, GameActionFunction end);
// Once a frame: every used slot in index order runs its command; a non-zero result
// removes the action (its end is called). An action added by a command to a higher
// index runs in the same pass.
void handle_game_actions();
// Removes every action (their ends are called) and marks the table not initialised.
void clear_game_actions();

// The race's actions.
void add_start_of_race_action(); // slot 2, on game state 1
void add_race_intro_action();    // slot 1, from the start of race or the start-camera flight
void add_finish_action();        // slot 4, on game state 3
void add_game_over_action();     // slot 12, on game state 6

// Slot 9, added and marked done by the track trigger that toggles it: start sets active
// and clears done, the command returns done, the end clears active.
extern int g_TriggerActionActive;
extern int g_TriggerActionDone;
void trigger_action_start();
int trigger_action_command();
void trigger_action_end();

// Slot 13's command: never ends.
int never_ending_action();
