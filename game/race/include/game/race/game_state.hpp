#pragma once
// Game states, the main-loop flag and frame counting.

enum GameState {
    GS_RACING = 0,
    GS_START = 1,
    GS_PLAYER_FINISHED = 3,
    GS_STOP = 4,
    GS_GAME_OVER = 6,
    GS_REFUSED = 8,
};

extern int g_MainLoopRunning;
extern int g_GameState;
extern int g_DrivingEnabled;
extern int g_PlayerControlsEnabled;
extern int g_PlayerFinished;
// Why the game is over, set before game state 6: 0 the car is a total loss, 1 the time is
// up; -1 unset.
extern int g_GameOverMode;
// The language text the race overlay shows next as a race message, -1 for none; written
// by the race rules, the bonuses and the script, read and reset by the overlay.
extern int g_PendingOverlayText;

// Stores the state, then performs its entry.
void set_game_state(int state);
// Opens the race: state 1, the main-loop flag on.
// The stored damage levels (GAME.INI, -1 undamaged) of the player's car's 8 regions on its
// main object, and with opponents enabled those of each opponent on its car.
void apply_damage_meshes();
void start_game();

void start_framecount_timing();
void handle_framecount_timing();
// Logs the frame count, the seconds and the frames per second.
void exit_main();
int get_frame_count();
