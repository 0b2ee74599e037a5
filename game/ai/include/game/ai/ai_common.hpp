#pragma once
// Small routines every agent uses: chunk distances on the closed loop, the profile-INI
// readers of the AI files and the frame time the AI advances its timers by.

// a - b on the closed loop of `chunks` road chunks, within half a lap: positive when a
// lies ahead of b.
int signed_chunk_difference(int a, int b, int chunks);
// The same on the loaded stage's chunks.
int signed_chunk_difference(int a, int b);

// Readers over the current profile INI file. The integer and float readers return false
// for an empty or missing value and leave the output alone; otherwise they store the whole
// number (as float for the float reader). The text reader copies at most size - 1
// characters and returns whether the text is not empty. A null output is fatal.
bool ai_read_ini_int(const char* section, const char* key, int* a_Buffer);
bool ai_read_ini_float(const char* section, const char* key, float* a_Buffer);
bool ai_read_ini_string(const char* section, const char* key, char* a_Buffer, int size);

// The frame time of the game's timer; tests may put a fixed value in place (negative:
// the timer again).
float ai_frame_time();
void set_ai_frame_time_for_tests(float seconds);

// True when DebugAISystem of DEBUG.INI is on.
bool ai_debug_on();

// True once the player's race is over (finished, or the game over): the police end their
// chases and sirens and start none.
bool ai_player_race_over();
