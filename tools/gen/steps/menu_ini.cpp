// The menu's own INI file: its result for the launcher and the path of the race
// interface file (the game's GAME.INI, relative to the menu's folder).
#include "gen/gen.hpp"

RUZI_GEN_STEP(menu_ini)
{
    ctx.write_text(std::string(gen::kMenuDir) + "/menu.ini", gen::crlf({
                                                                 "[General]",
                                                                 "ExitCode=255",
                                                                 "GameInterface=..\\Game\\Ini\\GAME.INI",
                                                             }));
}
