// The menu's own INI file: its result for the launcher, the path of the race interface
// file (the game's GAME.INI, relative to the menu's folder), and the clubs' upgrade
// paths (per class, the championship or adventure stage from which a club's car
// carries upgrade 1, 2 and 3); the 19 screen flows; the quick race's upgrade level and
// the time trial's lap count; and the default high
// scores: five series lines per table, and lap and race records for the first two tracks
// of every region.
#include <string>
#include <vector>

#include "gen/catalogue.hpp"
#include "gen/gen.hpp"
#include "gen/menusounds.hpp"

namespace {

using Screens = std::vector<std::string>;

Screens join(std::initializer_list<Screens> parts)
{
    Screens out;
    for (const Screens& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The 19 screen flows in state order ([FS_Definition] and one section each). Flows
// that the game-type choice switches to list the main window and their type screen, so
// the switch keeps the current screen; result flows start with their result screens and
// end in the main flow.
std::string flows()
{
    const Screens quick = {"TFrmMainWindow",    "TFrmQRSelectType", "TFrmQRSelectDifficulty",
                           "TFrmQRSelectTrack", "TFrmQRSelectCar",  "TFrmRace"};
    const Screens duel = {"TFrmMainWindow",    "TFrmQRSelectType", "TFrmQRSelectOpponent",
                          "TFrmQRSelectTrack", "TFrmQRSelectCar",  "TFrmRace"};
    const Screens chNew = {"TFrmMainWindow",         "TFrmCHSelectType", "TFrmCHSelectClub", "TFrmPlayMovie",
                           "TFrmCHSelectDifficulty", "TFrmCHShowTrack",  "TFrmCHGarage",     "TFrmRace"};
    const Screens chStandard = {"TFrmMainWindow",  "TFrmCHSelectType", "TFrmCHShowStatus",
                                "TFrmCHShowTrack", "TFrmCHGarage",     "TFrmRace"};
    const Screens adNew = {"TFrmMainWindow",  "TFrmADSelectClub", "TFrmPlayMovie", "TFrmADSelectDifficulty",
                           "TFrmADShowTrack", "TFrmADSelectCar",  "TFrmADGarage",  "TFrmRace"};
    const Screens adStandard = {"TFrmMainWindow",  "TFrmADShowStatus", "TFrmADShowTrack",
                                "TFrmADSelectCar", "TFrmADGarage",     "TFrmRace"};
    const std::pair<const char*, Screens> list[] = {
        {"FS_DEFAULT", quick},
        {"FS_QRSTANDARD", quick},
        {"FS_QRDUEL", duel},
        {"FS_QRWIN", join({{"TFrmQRResultWin"}, quick})},
        {"FS_QRLOOSE", join({{"TFrmQRResultLoose"}, quick})},
        {"FS_CHSTANDARD", chStandard},
        {"FS_CHNEW", chNew},
        {"FS_CHDISQUALIFIED", join({{"TFrmCHResultDisqualified", "TFrmCHResults"}, quick})},
        {"FS_CHQUALIFIED", join({{"TFrmCHResultQualified", "TFrmCHResults", "TFrmCHResultRanking"}, quick})},
        {"FS_CHWIN",
         join({{"TFrmCHResultQualified", "TFrmCHResults", "TFrmCHResultRanking", "TFrmPlayMovie", "TFrmCHResultWin"},
               quick})},
        {"FS_ADNEW", adNew},
        {"FS_ADSTANDARD", adStandard},
        {"FS_ADDISQUALIFIED", join({{"TFrmADResultDisqualified", "TFrmADResults"}, quick})},
        {"FS_ADQUALIFIED", join({{"TFrmADResultQualified", "TFrmADResults", "TFrmADResultRanking"}, quick})},
        {"FS_ADWIN",
         join({{"TFrmADResultQualified", "TFrmADResults", "TFrmADResultRanking", "TFrmPlayMovie", "TFrmADResultWin"},
               quick})},
        {"FS_FIRSTTIME", join({{"TFrmPlayMovie"}, quick})},
        {"FS_QRESC", join({{"TFrmQRResultLoose"}, quick})},
        {"FS_CHESC", chStandard},
        {"FS_ADESC", adStandard},
    };
    std::string s = "[FS_Definition]\r\n";
    for (std::size_t i = 0; i < std::size(list); ++i)
        s += std::to_string(i) + "=" + list[i].first + "\r\n";
    s += "\r\n";
    for (const auto& [name, screens] : list) {
        s += std::string("[") + name + "]\r\n";
        for (std::size_t i = 0; i < screens.size(); ++i)
            s += std::to_string(i) + "=" + screens[i] + "\r\n";
        s += "\r\n";
    }
    return s;
}

} // namespace

RUZI_GEN_STEP(menu_ini)
{
    const char* const clubs[] = {"CB_USA",     "CB_JAPAN",  "CB_RUSSIA", "CB_GERMANY",
                                 "CB_ENGLAND", "CB_FRANCE", "CB_ITALY",  "CB_HOLLAND"};
    std::string s =
        gen::crlf({"[General]", "ExitCode=255", "GameInterface=..\\Game\\Ini\\GAME.INI", "Windowed=1",
                   "HelpFile=menu.hlp", "Resource0=MENU0.img", "Resource1=MENU1.img", "BitMap=Bitmaps\\", ""});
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
    s += flows();
    s += gen::crlf({"[TWEAK]", "QR_UPGRADE=US_NONE", "QR_TIMETRIAL_NR_LAPS=3", ""});
    const char* const names[] = {"Vanessa", "Rutger", "Ilse", "Bram", "Femke"};
    for (const char* section : {"SCORE_ADVENTURE", "SCORE_CC_STANDARD", "SCORE_CC_ATV", "SCORE_CC_SPORT"}) {
        s += std::string("[") + section + "]\r\n";
        for (int i = 0; i < 5; ++i)
            s += std::to_string(i) + "=" + names[i] + "," + std::to_string(150 - 25 * i) + "," + std::to_string(i) +
                 "\r\n";
        s += "\r\n";
    }
    const auto tracks = gen::sample_tracks();
    for (const char* section : {"SCORE_LAP", "SCORE_TRACK"}) {
        std::string lines;
        int count = 0;
        for (int region = 0; region < 4; ++region) {
            int perRegion = 0;
            for (std::size_t t = 0; t < tracks.size() && perRegion < 2; ++t)
                if (tracks[t].region == region) {
                    lines += std::to_string(count++) + "=" + std::to_string(t) + "," + names[(t + 2) % 5] + "\r\n";
                    ++perRegion;
                }
        }
        s += std::string("[") + section + "]\r\nCount=" + std::to_string(count) + "\r\n" + lines + "\r\n";
    }
    s += gen::menusounds::ini_sections();
    ctx.write_text(std::string(gen::kMenuDir) + "/menu.ini", s);
}
