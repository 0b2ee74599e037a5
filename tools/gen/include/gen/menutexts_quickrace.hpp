/*
 * Maps text ids to English wording, some of it complete and some with a %s that a caller has to
 * fill in. One accessor hands out the whole table, built once on first use. The ids from
 * LT_CARCONTROLS to the end also occur in options_texts(), several with other wording, so the two
 * tables can't be merged without deciding which one wins.
 */
#pragma once
// The English texts of the quick race's screens and of the controls overview, for the
// menu's Language.ini. The car-class buttons' ids are shifted by one class (the first
// button, LT_CC_CLASSIC, is the standard class), so their texts follow the buttons.
#include <map>
#include <string>

namespace gen {

// Where both tables have an id, the wording depends on the one asked: LT_TURBO is "Nitro" here and
// "Turbo" in options_texts(), LT_OVERLAY is "Race overlay" here and "Dashboard" there. A merge
// with insert keeps the text that went in first, one that assigns keeps the last.
inline const std::map<std::string, std::string>& quick_race_texts()
{
    // The three texts with %s take one string each, and the lower-case LT_QR_ names fit into them:
    // with "duel", LT_MSG_QRCAR reads "Choose your car for the duel." The shift by one class holds
    // for the LT_CC_ ids only: LT_CC_ATV gives "Sport", while LT_CD_ATV gives "ATV" and
    // LT_TXT_CC_ATV "Class: ATVs". Don't align the groups with each other.
    static const std::map<std::string, std::string> t = {
        {"LT_QR_TRACK", "track race"},
        {"LT_QR_DUEL", "duel"},
        {"LT_QR_TIMETRIAL", "time trial"},
        {"LT_QR_SUDDENDEATH", "sudden death"},
        {"LT_INF_QR_TRACK", "Race against four opponents over a few laps."},
        {"LT_INF_QR_DUEL", "One opponent, one race: the faster one wins."},
        {"LT_INF_QR_TIMETRIAL", "You alone against the clock: set the fastest lap."},
        {"LT_INF_QR_SUDDENDEATH", "Whoever is last at the end of a lap drops out."},
        {"LT_MSG_QRCAR", "Choose your car for the %s."},
        {"LT_MSG_DUEL", "Choose your opponent for the %s."},
        {"LT_MSG_TRACK", "Choose the track for the %s."},
        {"LT_CC_CLASSIC", "Standard"},
        {"LT_CC_STANDARD", "ATV"},
        {"LT_CC_ATV", "Sport"},
        {"LT_CC_SPORT", "Downloaded"},
        {"LT_MSG_LOCKED_DC", "No downloaded cars yet"},
        {"LT_MSG_LOCKED_DT", "No downloaded tracks yet"},
        {"LT_DF_EASY", "Easy"},
        {"LT_DF_NORMAL", "Normal"},
        {"LT_DF_HARD", "Hard"},
        {"LT_INF_DF_EASY", "The opponents take it easy."},
        {"LT_INF_DF_NORMAL", "The opponents race to win."},
        {"LT_INF_DF_HARD", "The opponents give no quarter."},
        {"LT_TC_WESTEUROPE", "Western Europe"},
        {"LT_TC_MIDDLEEUROPE", "Central Europe"},
        {"LT_TC_SOUTHEUROPE", "Southern Europe"},
        {"LT_TC_EXTRA", "Downloaded tracks"},
        {"LT_TXT_CC_STANDARD", "Class: standard cars"},
        {"LT_TXT_CC_ATV", "Class: ATVs"},
        {"LT_TXT_CC_SPORT", "Class: sports cars"},
        {"LT_CD_STANDARD", "Standard"},
        {"LT_CD_ATV", "ATV"},
        {"LT_CD_SPORT", "Sport"},
        {"LT_CD_EXTRA", "Downloaded"},
        {"LT_CPROP_UPGRADE", "Upgrade"},
        {"LT_CPROP_SPEED", "Speed"},
        {"LT_CPROP_ACCELERATION", "Acceleration"},
        {"LT_CPROP_GRIP", "Grip"},
        {"LT_CPROP_STRENGTH", "Strength"},
        {"LT_CPROP_DAMAGE", "Damage"},
        {"LT_CPROP_NITRO", "Nitro"},
        {"LT_ED_RACERS", "A club's racer"},
        {"LT_ED_CHIEFPOLICE", "The chief of police"},
        {"LT_INF_ED_CHIEFPOLICE", "The chief of police himself. Beat him and the roads are yours."},
        {"LT_MSG_QR_YOUWON", "You won the race!"},
        {"LT_TRYAGAIN", "Try again"},
        {"LT_CARCONTROLS", "Car controls"},
        {"LT_CAMERAS", "Cameras"},
        {"LT_DEFAULTCONTROLS", "Keyboard keys"},
        {"LT_ACCELERATE", "Accelerate"},
        {"LT_BRAKE", "Brake"},
        {"LT_LEFT", "Steer left"},
        {"LT_RIGHT", "Steer right"},
        {"LT_HANDBRAKE", "Hand brake"},
        {"LT_TURBO", "Nitro"},
        {"LT_CLAXON", "Horn"},
        {"LT_RESET", "Back on the road"},
        {"LT_END_MENU", "Menu"},
        {"LT_CAMCLOSE", "Close camera"},
        {"LT_CAMFAR", "Far camera"},
        {"LT_CAMDRIVER", "Driver's view"},
        {"LT_CAMREAR", "Rear view"},
        {"LT_OVERLAY", "Race overlay"},
        {"LT_OPT_SHOWCONTROLS", "Show the controls before every race"},
    };
    // Returning by reference avoids copying the map. A caller that wants to change or add texts
    // must take its own copy first.
    return t;
}

} // namespace gen
