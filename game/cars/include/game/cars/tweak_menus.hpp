#pragma once
// The vehicle tweak menus (tweak mode): text menus over the game screen for inspecting,
// editing, copying, dumping and saving the 100 vehicle dynamics records during a race.
// They run modally inside one frame: each polls the key state in its own loop (so a run
// script's key lines reach it), pumps the window's messages while it waits, and writes
// with print_text on the front surface (focus 0), which shows each write at once.
//
// Keys: Up and Down move the cursor (wrapping), Space picks, Escape goes back; on an
// editing row keypad plus and minus step the value, Left and Right step it ten times (or
// by the row's large step), R sets it to 0.

// Ctrl+Space+C in tweak mode: the tweak main menu (current vehicle: the player's dynamics
// type): vehicle selection, editing, "Save and Leave", "Reload from disk and Leave",
// "Leave" (Escape alike; the record goes to the player's vehicle when the current vehicle
// is the player's type) and the two text dumps.
void open_tweak_main_menu();

// The vehicle selection menu: current vehicle, the player's upgrade level, and copies of
// records and of one level to another.
void tweak_vehicle_select_menu();
// The vehicle tweak menu and its six editing menus; -1 after Escape.
int tweak_vehicle_menu();

// "VEHICLE<n>.TXT" in the current folder: every value of record n at each level 0..4.
// Nothing happens when the file cannot be opened.
void dump_vehicle_data_text(int vehicle);
// Writes records 0..99 back to "VDYNS\VDYNS<n>.DAT", each file replaced atomically. At the
// first file that cannot be written: "!!! Could not save file !!!", a wait for Space, and
// no further file is written (that file keeps its old bytes). False then.
bool save_vehicle_dynamics_data();

// The current vehicle of the menus (0..99).
int get_tweak_vehicle();
void set_tweak_vehicle(int vehicle);

// What the menus call each time round their loops while they wait: by default the window's
// message pump. The program installs its own (the pump and its debug keys); null restores
// the default. A pump returns true when the program is to end (WM_QUIT): the menus then
// close and WM_QUIT is posted again for the main loop.
using TweakMenuPump = bool (*)();
void set_tweak_menu_pump(TweakMenuPump pump);

// Tests: the menus' kept values back to their start.
void reset_tweak_menus_for_tests();
