#pragma once
// The program entry, start-up, main loop and shut-down of the game.

// The entry point: 0 after an orderly end; an exception ends the process through the
// fatal-error path with exit code 1.
int WinMain(void* instance, void* previous_instance, const char* command_line, int show_command);
void init_main(void* instance, int show_command);
// One pump of the window messages; 1 when WM_QUIT was seen.
int my_handle_win_msg();
// The developer keys of the main loop, live only in tweak mode: Backspace saves the screen
// as lvl<stage>_<n>.bmp, Ctrl+D switches the debug.txt log.
void handle_debug_keys();
// Tests: the screenshot counter and the log toggle back to their start values.
void reset_debug_keys_for_tests();
// The race shut-down: stops what runs, writes the race result, frees the race.
void exit_game();
// Everything of one race between the progress-bar steps.
void init_game();

// A terminate request from the system (SIGTERM, SIGINT, SIGHUP: a closed terminal or a
// logout, SIGQUIT) while the game loads, or while a fatal error's box waits, ends the
// program at once with exit code 128 + the signal's number, its log written out (a load
// step may run for long without a pump, and a half-loaded race has nothing to save). Once
// the main loop starts
// (quit_signals_post_from_now, called by WinMain) it is posted as WM_QUIT at the next pump,
// so the game ends as when its window is closed: the shut-down runs in full.
void install_quit_signals();
void quit_signals_post_from_now();
