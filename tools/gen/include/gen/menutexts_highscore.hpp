#pragma once
// The English texts of the menu's high-score and internet dialogs and of the score
// tables' column titles, for the menu's Language.ini.
#include <map>
#include <string>

namespace gen {

inline const std::map<std::string, std::string>& high_score_texts()
{
    static const std::map<std::string, std::string> t = {
        {"LT_TIT_HIGHSCORE", "High scores"},
        {"LT_HS_LAPRECORD", "Lap records"},
        {"LT_HS_TRACKRECORD", "Track records"},
        {"LT_POSITION", "Place"},
        {"LT_SCORE", "Points"},
        {"LT_CLUB", "Club"},
        {"LT_TOTALTIME", "Total time"},
        {"LT_TRACK", "Track"},
        {"LT_CARTYPE", "Car"},
        {"LT_LAPRECORD", "Lap record"},
        {"LT_TIT_INTERNET", "Internet"},
        {"LT_MSG_INT_DOWNLOAD", "Look for downloads"},
        {"LT_MSG_INT_PRODUCT_PAGES", "Product pages"},
        {"LT_MSG_INT_DOWN_INFO", "New cars and tracks to download."},
        {"LT_MSG_INT_PP_INFO", "News, tips and the latest updates."},
        {"LT_MSG_GETDOWNLOAD", "Leave the game and look for downloads?"},
        {"LT_MSG_VISIT_PRODUCTPAGES", "Leave the game and visit the product pages?"},
    };
    return t;
}

} // namespace gen
