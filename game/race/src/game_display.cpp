/*
 * Derives the screen size index and the colour mode flags from the game resolution, then tells the
 * engine whether objects are textured.
 */
#include "game/race/game_display.hpp"

#include "engine/rceng.hpp"
#include "game/race/skelet2d.hpp"
#include "quorsupport/debuglog.hpp"

int g_ScreenSize = 0;
bool g_PaletteMode = true;
bool g_HiColourMode = false;

void set_game_display()
{
    static constexpr int kScreenSize[10] = {0, 1, 1, 1, 2, 0, 0, 3, 4, 5};
    const int resolution = get_game_resolution();
    if (resolution < 0 || resolution > 9)
        fatal_error("(set_game_display) %s(%d) : Invalid resolution GAME supports only 320x200 OR 640x480", __FILE__,
                    __LINE__);
    g_ScreenSize = kScreenSize[resolution];
    // Resolutions 0 and 1 use the palette; resolution 4 gives size 2 with high colour.
    g_HiColourMode = resolution >= 2;
    g_PaletteMode = !g_HiColourMode;
    rceng_set_textured_objects(g_HiColourMode ? 1 : 0);
}
