/*
 * Builds the menu's id-to-text table in one go and hands out a single shared copy of it. Fixed
 * messages come first as literal pairs; the entries for clubs, tracks and cars are then composed
 * in loops from short phrase tables, with the ids formed from a prefix plus a club name or a
 * two-digit number. The track names sit outside the function, so other code can use them without
 * the map. Positions tie the tables together: the same index selects a track's name, its
 * description and its id, so a reordering has to be made in all of them.
 */
#pragma once
// The English texts of the menu's remaining text ids, for the menu's Language.ini: the
// general messages, titles and key names, the clubs' labels and descriptions, the tracks'
// names and descriptions and the cars' descriptions.
#include <cstdio>
#include <map>
#include <string>

namespace gen {

// The sample tracks' names, by track (single words: a region's list joins them on one
// line of small print).
inline const char* const kTrackNames[21] = {
    "Harbour", "Forest",  "Olives",   "Dunes",     "Quarry",   "Desert", "Seaside",
    "Highway", "Riviera", "Canals",   "Riverside", "Vineyard", "Polder", "Alpine",
    "Canyon",  "Cliffs",  "Lakeside", "Marina",    "Oldtown",  "Castle", "Sunvale",
};

// The map is built on the first call and lives until the program ends, so callers may keep the
// reference. Iteration follows the sorted ids, not the order in which the entries are written
// here.
inline const std::map<std::string, std::string>& general_texts()
{
    // A lambda called on the spot lets the loops below fill the map while the finished table stays
    // const. Being a local static, it is initialised once, even when several threads make the
    // first call together.
    static const std::map<std::string, std::string> t = [] {
        // An id listed twice here would leave only one entry, with no error. The loops further
        // down assign through m[...] instead, so an id they share with this list would take the
        // loop's text.
        std::map<std::string, std::string> m = {
            {"LT_WRONGEXE", "Start the game with the Velorne Racer launcher."},
            {"LT_ERROR0", "The game could not be started."},
            {"LT_ERROR1", "The menu found an error in its files."},
            {"LT_MSG_FIRSTNAME", "Type the name of the first player."},
            {"LT_MSG_SELECTPLAYER", "Choose who is going to play."},
            {"LT_MSG_CHANGEPLAYER", "Choose another player."},
            {"LT_MSG_QUICKRACE", "Set up a quick race."},
            {"LT_MSG_RACESTATUS", "The race was not finished."},
            {"LT_MSG_FASTESTLAP", "A new lap record!"},
            {"LT_MSG_FASTESTTRACK", "A new track record!"},
            {"LT_MSG_FASTESTLAPTRACK", "A new lap record and a new track record!"},
            {"LT_MSG_NAMEERROR", "That name is already taken."},
            {"LT_MSG_LOCKED_CC", "Win a championship to race in this class."},
            {"LT_MSG_INT_CAPTION", "Internet"},
            {"LT_MSG_INT_POSSIBILITIES", "What would you like to do?"},
            {"LT_MSG_GO", "Go!"},
            {"LT_MSG_CH_ENDINGWON", "You won the championship!"},
            {"LT_MSG_CH_ENDINGLOST", "The championship is over. Better luck next season!"},
            {"LT_MSG_CH_ENDING2ND", "You finished the championship in second place."},
            {"LT_MSG_CH_ENDING3ND", "You finished the championship in third place."},
            {"LT_MSG_AD_ENDINGWON", "You won the adventure!"},
            {"LT_MSG_AD_ENDINGLOST", "The adventure is over. Try it once more!"},
            {"LT_MSG_AD_ENDING2ND", "You finished the adventure in second place."},
            {"LT_MSG_AD_ENDING3ND", "You finished the adventure in third place."},
            {"LT_CC_EXTRA", "Downloaded"},
            {"LT_ED_GHOSTCAR", "Ghost car"},
            {"LT_INF_ED_GHOSTCAR", "Race against your own best lap."},
            {"LT_INF_CC_CLASSIC", "Classic cars from the old days."},
            {"LT_INF_CC_EXTRA", "Cars you downloaded from the internet."},
            {"LT_TI_OPTIONS", "Options"},
            {"LT_TI_CONTROLSETTINGS", "Control settings"},
            {"LT_TI_RESOLUTION", "Display"},
            {"LT_TI_SOUND", "Sound"},
            {"LT_TI_INTERNET", "Internet"},
            {"LT_CONTROLS_SETTINGS", "Control settings"},
            {"LT_SOUND_ADVANCED", "Sound settings"},
            {"LT_RESOLUTION_ADVANCED", "Display settings"},
            {"LT_LIGHT", "Light"},
            {"LT_DARK", "Dark"},
            {"LT_MINIMAL", "Minimal"},
            {"LT_NORMAL", "Normal"},
            {"LT_MAXIMAL", "Maximal"},
            {"LT_HARDWARE", "Speakers"},
            {"LT_TWOSPEAKERS", "Two speakers"},
            {"LT_HEADPHONES", "Headphones"},
            {"LT_FOURSPEAKERS", "Four speakers"},
            {"LT_A3D", "3D sound"},
            {"LT_EAX", "Room echo"},
            {"LT_SYSTEM", "System"},
            {"LT_DOUBLE_KEY", "That key is already used for another action."},
            {"LT_SHOW_KEY_STARTUP_INFO", "Show the keys before every race"},
            {"LT_KEY_ALT", "Alt"},
            {"LT_KEY_CONTROL", "Ctrl"},
            {"LT_KEY_SPACE", "Space"},
            {"LT_KEY_ENTER", "Enter"},
            {"LT_KEY_ESCAPE", "Esc"},
            {"LT_KEY_CAPITAL", "Caps Lock"},
            {"LT_TIT_MAIN_MENU", "Main menu"},
            {"LT_TIT_OPTIONS", "Options"},
            {"LT_TIT_CONTROLS", "Controls"},
            {"LT_TIT_RESOLUTION", "Display"},
            {"LT_TIT_PLAYER_LIST", "Players"},
            {"LT_TIT_QUICKRACE", "Quick race"},
            {"LT_TIT_DIFFICULTY", "Difficulty"},
            {"LT_TIT_TRACK_SELECTION", "Choose a track"},
            {"LT_TIT_CARSELECTION", "Choose a car"},
            {"LT_TIT_OPPONENTSELECTION", "Choose an opponent"},
            {"LT_TIT_STARTINFO", "Before the start"},
            {"LT_TIT_CHAMPIONSHOP", "Championship"},
            {"LT_TIT_CLUBSELECTION", "Choose a club"},
            {"LT_TIT_TRACKINFO", "The next track"},
            {"LT_TIT_GARAGE", "Garage"},
        };
        // The clubs: their labels in the lists, their descriptions and what their racers
        // are like (the duel's opponent screen).
        const struct {
            // The ending shared by the club's three text ids, so it has to match the ids' spelling
            // exactly, capitals included.
            const char* id;
            const char* label;
            const char* description;
            const char* racer;
        } clubs[] = {
            {"USA", "USA", "The American club.", "Their racer takes every bend flat out."},
            {"RUSSIA", "Russia", "The Russian club.", "Their racer is hard to push off the road."},
            {"GERMANY", "Germany", "The German club.", "Their racer never makes a mistake."},
            {"FRANCE", "France", "The French club.", "Their racer finds a gap where there is none."},
            {"ENGLAND", "England", "The English club.", "Their racer waits for the last lap."},
            {"ITALY", "Italy", "The Italian club.", "Their racer is fast but takes risks."},
            {"JAPAN", "Japan", "The Japanese club.", "Their racer drives the perfect line."},
            {"HOLLAND", "Holland", "The Dutch club.", "Their racer is young and fearless."},
        };
        // Three entries come from each row: USA gives LT_ED_USA, LT_CD_USA and LT_INF_ED_USA.
        for (const auto& c : clubs) {
            m[std::string("LT_ED_") + c.id] = c.label;
            m[std::string("LT_CD_") + c.id] = c.description;
            m[std::string("LT_INF_ED_") + c.id] = c.racer;
        }
        // The tracks: a name, and a line on what the track is like for the series' track
        // screen and for the quick race's.
        static const char* const sights[21] = {
            "a fast lap along the quays",    "narrow roads between tall pines", "a dusty lap through the groves",
            "soft sand and steep dunes",     "loose gravel up the quarry",      "rocks and sand under a hot sun",
            "a windy road along the sea",    "long straights and wide bends",   "tight bends above the sea",
            "bridges over the canals",       "a winding road along the river",  "short climbs between the vines",
            "flat dykes and strong winds",   "hairpins up the mountain",        "a rough track through the canyon",
            "a steep road along the cliffs", "a quick lap around the lake",     "a lap along the yachts",
            "cobbles through the old town",  "a climb up to the castle",        "sunny roads through the valley",
        };
        // Reused for every numbered id below. The longest, such as LT_INF_QRTRACK20, takes 16
        // characters and the terminating zero. Using it as a key copies it into a std::string, so
        // overwriting it later leaves stored entries alone.
        char id[32];
        // The bound equals the length of both kTrackNames and sights, and %02d yields 00 to 20,
        // the same ids that sample_tracks() gives its numbered tracks.
        for (int i = 0; i < 21; ++i) {
            std::snprintf(id, sizeof id, "LT_TRACK%02d", i);
            m[id] = kTrackNames[i];
            std::snprintf(id, sizeof id, "LT_INF_TRACK%02d", i);
            m[id] = std::string("The next race: ") + sights[i] + ".";
            std::snprintf(id, sizeof id, "LT_INF_QRTRACK%02d", i);
            std::string line = sights[i];
            // The phrase is stored in lower case because the text above continues a sentence with
            // it; here it starts one. The arithmetic works only for a first letter from a to z, so
            // each phrase must begin with one: "a fast lap along the quays" becomes "A fast lap
            // along the quays."
            line[0] = static_cast<char>(line[0] - 'a' + 'A');
            m[id] = line + ".";
        }
        // The cars: a line each.
        static const char* const kinds[8] = {"A nimble car",  "A sturdy car", "A light car",    "A heavy car",
                                             "A classic car", "A quick car",  "A reliable car", "A wild car"};
        static const char* const traits[4] = {"with a strong engine", "that grips in every bend",
                                              "that starts like a rocket", "that takes a beating"};
        // The remainder picks the kind and the quotient the trait, so the 8 x 4 pairs give 32
        // different lines. Car 13 takes kinds[5] and traits[1]: "A quick car that grips in every
        // bend." A 33rd car would read past the end of traits, so a higher count needs another
        // trait first. The count matches kMenuCarCount.
        for (int i = 0; i < 32; ++i) {
            std::snprintf(id, sizeof id, "LT_INF_CAR%02d", i);
            m[id] = std::string(kinds[i % 8]) + " " + traits[i / 8] + ".";
        }
        return m;
    }();
    return t;
}

} // namespace gen
