#pragma once
// The display values of the race, set from the resolution of the game description.

extern int g_ScreenSize;    // 0 320x200, 1 640x480, 2 800x600, 3 1024x768, 4 1280x1024, 5 1600x1200
extern bool g_PaletteMode;  // the 8-bit modes (resolutions 0 and 1)
extern bool g_HiColourMode; // the 16-bit modes (resolutions 2 to 9)

// Sets the three values from get_game_resolution(); fatal for a resolution outside 0-9.
void set_game_display();
