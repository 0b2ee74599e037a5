// Language.ini of the menu: [General] Language and one text per text id in [Text_EN],
// every one a real English phrase (the generator fails on an id without one).
// Texts used as format strings carry their placeholders; "\n" marks a line break.
#include <cctype>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>

#include "gen/gen.hpp"
#include "gen/menutexts_general.hpp"
#include "gen/menutexts_highscore.hpp"
#include "gen/menutexts_options.hpp"
#include "gen/menutexts_quickrace.hpp"
#include "gen/menutexts_series.hpp"
#include "menu/languagetext.hpp"

namespace {

const std::map<std::string, std::string>& special_texts()
{
    static const std::map<std::string, std::string> t = {
        {"LT_APPTITLE", "Velorne Racer"},
        {"LT_OK", "OK"},
        {"LT_CANCEL", "Cancel"},
        {"LT_YES", "Yes"},
        {"LT_NO", "No"},
        {"LT_NEXT", "Next"},
        {"LT_PREVIOUS", "Previous"},
        {"LT_QUIT", "Quit"},
        {"LT_HELP", "Help"},
        {"LT_MSG_QUIT", "Do you want to quit?\\nYour players are saved."},
        {"LT_MSG_DELETE", "Delete player %s?\\nAll results of %s are lost."},
        {"LT_MSG_CLUB", "Choose your club for the %s."},
        {"LT_MSG_QRDIFFICULTY", "Choose the difficulty of the %s."},
        {"LT_MSG_CHDIFFICULTY", "Choose the difficulty for the %s class."},
        {"LT_MSG_QR_PS_WON", "%s won the race."},
        // The main screen and the player dialogs.
        {"LT_MSG_GAMEMODE", "Choose the kind of game you want to play."},
        {"LT_GT_QUICKRACE", "Quick race"},
        {"LT_GT_CHAMPIONSHIP", "Championship"},
        {"LT_GT_ADVENTURE", "Adventure"},
        {"LT_INF_GT_QUICKRACE", "One race on a track of your choice."},
        {"LT_INF_GT_CHAMPIONSHIP", "A season of races in one car class."},
        {"LT_INF_GT_ADVENTURE", "Race your way up against the clubs."},
        {"LT_OPTIONS", "Options"},
        {"LT_PLAYERLIST", "Players"},
        {"LT_INTERNET", "Internet"},
        {"LT_HIGHSCORE", "High scores"},
        {"LT_RACE", "Race!"},
        {"LT_MSG_FIRSTPLAYER", "Welcome! Who is going to play?"},
        {"LT_MSG_NEWNAME", "Your name:"},
        {"LT_MSG_EXIT", "Do you want to leave the game?"},
        {"LT_MSG_RESTART", "Do you want to start again?"},
        {"LT_MSG_QUITCHOICE_A", "Start again"},
        {"LT_MSG_QUITCHOICE_B", "Leave the game"},
        {"LT_MSG_NONAME", "Please type a name."},
        {"LT_MSG_NOPLAYER", "Add a player first."},
        {"LT_MSG_LISTFULL", "The list is full: delete a player first."},
        {"LT_TI_PLAYERLIST", "Players"},
        {"LT_PLAYERNAME", "Name"},
        {"LT_ENTRYDATE", "Playing since"},
        {"LT_NEWPLAYER", "New player"},
        {"LT_DELPLAYER", "Delete player"},
    };
    return t;
}

// The words of an id's name ("LT_MSG_FIRSTPLAYER" -> "msg firstplayer").
std::string id_words(std::string_view name)
{
    std::string s(name.substr(3));
    for (auto& c : s)
        c = c == '_' ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The English text of an id as the sample Language.ini holds it: every id has a text of
// its own, a phrase a person reads, never the id's name or its words.
std::string english_text(std::string_view name)
{
    const std::string key(name);
    std::string text;
    for (const auto* table : {&special_texts(), &gen::quick_race_texts(), &gen::options_texts(),
                              &gen::high_score_texts(), &gen::series_texts(), &gen::general_texts()}) {
        const auto it = table->find(key);
        if (it != table->end()) {
            text = it->second;
            break;
        }
    }
    if (text.empty())
        throw std::runtime_error("Language.ini: no English text for " + key);
    std::string lower = text;
    for (auto& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string words = id_words(name);
    if (lower == words && words.find_first_of(" 0123456789") != std::string::npos)
        throw std::runtime_error("Language.ini: the text of " + key + " is its name");
    return text;
}

} // namespace

RUZI_GEN_STEP(menu_language_ini)
{
    // The languages of the game; the sample translations are the English texts marked
    // with their language, as in the game's LANGUAGE.INI.
    const std::pair<const char*, const char*> languages[] = {{"NL", "[NL] "}, {"EN", ""},      {"DE", "[DE] "},
                                                             {"FR", "[FR] "}, {"ES", "[ES] "}, {"IT", "[IT] "}};
    std::string s = "; Texts of the menu, one key per text id.\r\n[General]\r\nLanguage=EN\r\n";
    for (const auto& [code, mark] : languages) {
        s += std::string("\r\n[Text_") + code + "]\r\n";
        for (int i = 0; i < menu::kLanguageTextCount; ++i) {
            const auto name = menu::LanguageTextName(static_cast<menu::TLanguageText>(i));
            s += std::string(name) + "=" + mark + english_text(name) + "\r\n";
        }
    }
    ctx.write_text(std::string(gen::kMenuDir) + "/Language.ini", s);
}
