// The score tables' layouts in the menu's own INI file, added after its other sections:
// [SCORE_LAYOUT-A] (the adventure's and championships' series), [SCORE_LAYOUT-B] (a
// series race's result), [SCORE_LAYOUT-C] (a series' final standings), [SCORE_LAYOUT-D]
// (the standings before a race) and [SCORE_LAYOUT-E] (a region's records), every key the
// tables read. Title keys name language texts: a race's result and a region's lap and
// track records head their time column with the same text, "Time".
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "gen/gen.hpp"

RUZI_GEN_STEP(menu_score_layouts)
{
    const std::string rel = std::string(gen::kMenuDir) + "/menu.ini";
    std::string s;
    {
        std::ifstream in(ctx.path(rel), std::ios::binary);
        std::ostringstream all;
        all << in.rdbuf();
        s = all.str();
    }
    s += gen::crlf({"[SCORE_LAYOUT-A]", "CTT_Y=20", "CTT_TITLEHEIGHT=34", "CTT_CONTROLHEIGHT=30",
                    "CTT_TITLEFONTHEIGHT=-16", "CTT_CONTROLFONTHEIGHT=-14", "CTT_POSITION_X=20", "CTT_NAME_X=70",
                    "CTT_SCORE_X=190", "CTT_CLUB_X=270", "CTT_TIME_X=400", "CTT_POSITION_TITLE=LT_POSITION",
                    "CTT_NAME_TITLE=LT_PLAYERNAME", "CTT_SCORE_TITLE=LT_SCORE", "CTT_CLUB_TITLE=LT_CLUB",
                    "CTT_TIME_TITLE=LT_TOTALTIME", ""});
    s += gen::crlf({"[SCORE_LAYOUT-B]", "CTT_Y=20", "CTT_TITLEHEIGHT=34", "CTT_CONTROLHEIGHT=30",
                    "CTT_TITLEFONTHEIGHT=-16", "CTT_CONTROLFONTHEIGHT=-14", "CTT_NAME_X=30", "CTT_TRACKTIME_X=250",
                    "CTT_NAME_TITLE=LT_PLAYERNAME", "CTT_TRACKTIME_TITLE=LT_TRACKTIME", ""});
    s += gen::crlf({"[SCORE_LAYOUT-C]", "CTT_Y=20", "CTT_TITLEHEIGHT=34", "CTT_CONTROLHEIGHT=30",
                    "CTT_TITLEFONTHEIGHT=-16", "CTT_CONTROLFONTHEIGHT=-14", "CTT_NAME_X=20", "CTT_SCORE_X=150",
                    "CTT_CLUB_X=220", "CTT_TIME_X=340", "CTT_NAME_TITLE=LT_PLAYERNAME", "CTT_SCORE_TITLE=LT_SCORE",
                    "CTT_CLUB_TITLE=LT_CLUB", "CTT_TIME_TITLE=LT_TOTALTIME", ""});
    s += gen::crlf({"[SCORE_LAYOUT-D]", "CTT_Y=10", "CTT_TITLEHEIGHT=28", "CTT_CONTROLHEIGHT=24",
                    "CTT_TITLEFONTHEIGHT=-14", "CTT_CONTROLFONTHEIGHT=-12", "CTT_NAME_X=10", "CTT_SCORE_X=130",
                    "CTT_CLUB_X=190", "CTT_NAME_TITLE=LT_PLAYERNAME", "CTT_SCORE_TITLE=LT_SCORE",
                    "CTT_CLUB_TITLE=LT_CLUB", ""});
    s +=
        gen::crlf({"[SCORE_LAYOUT-E]", "CTT_Y=50", "CTT_TITLEHEIGHT=30", "CTT_CONTROLHEIGHT=24",
                   "CTT_TITLEFONTHEIGHT=-16", "CTT_CONTROLFONTHEIGHT=-14", "CTT_NAME_X=20", "CTT_TRACK_X=130",
                   "CTT_CARTYPE_X=280", "CTT_TRACKTIME_X=400", "CTT_NAME_TITLE=LT_PLAYERNAME",
                   "CTT_TRACK_TITLE=LT_TRACK", "CTT_CARTYPE_TITLE=LT_CARTYPE", "CTT_TRACKTIME_TITLE=LT_TRACKTIME", ""});
    ctx.write_text(rel, s);
}
