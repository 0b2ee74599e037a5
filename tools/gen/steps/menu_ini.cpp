// The menu's own INI file: its result for the launcher, the path of the race interface
// file (the game's GAME.INI, relative to the menu's folder), and the clubs' upgrade
// paths (per class, the championship or adventure stage from which a club's car
// carries upgrade 1, 2 and 3).
#include <string>

#include "gen/gen.hpp"

RUZI_GEN_STEP(menu_ini)
{
    const char* const clubs[] = {"CB_USA",     "CB_JAPAN",  "CB_RUSSIA", "CB_GERMANY",
                                 "CB_ENGLAND", "CB_FRANCE", "CB_ITALY",  "CB_HOLLAND"};
    std::string s = gen::crlf({"[General]", "ExitCode=255", "GameInterface=..\\Game\\Ini\\GAME.INI", "Windowed=1",
                               "HelpFile=menu.hlp", "Resource0=MENU0.img", "Resource1=MENU1.img", ""});
    for (const char* section : {"CHUPGRADEPATH", "ADUPGRADEPATH"}) {
        s += std::string("[") + section + "]\r\n";
        for (int c = 0; c < 8; ++c) {
            const int start = 2 + c % 3;
            s += std::string(clubs[c]) + "=";
            for (int row = 0; row < 3; ++row)
                for (int level = 1; level <= 3; ++level)
                    s += std::to_string(start + 2 * (level - 1)) + (row == 2 && level == 3 ? "\r\n" : ",");
        }
        s += "\r\n";
    }
    ctx.write_text(std::string(gen::kMenuDir) + "/menu.ini", s);
}
