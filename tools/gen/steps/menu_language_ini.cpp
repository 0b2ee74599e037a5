// Language.ini of the menu: [General] Language and one text per text id in [Text_EN].
// Texts used as format strings carry their placeholders; "\n" marks a line break.
#include <cctype>
#include <map>
#include <string>
#include <utility>

#include "gen/gen.hpp"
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

// "LT_MSG_FIRSTPLAYER" -> "Msg firstplayer": readable enough for sample content.
std::string plain_text(std::string_view name)
{
    std::string s(name.substr(3));
    for (auto& c : s)
        c = c == '_' ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!s.empty())
        s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
    return s;
}

// The English text of an id as the sample Language.ini holds it.
std::string english_text(std::string_view name)
{
    const auto& t = special_texts();
    const auto it = t.find(std::string(name));
    if (it != t.end())
        return it->second;
    const auto& q = gen::quick_race_texts();
    const auto qi = q.find(std::string(name));
    if (qi != q.end())
        return qi->second;
    const auto& o = gen::options_texts();
    const auto oi = o.find(std::string(name));
    if (oi != o.end())
        return oi->second;
    const auto& h = gen::high_score_texts();
    const auto hi = h.find(std::string(name));
    if (hi != h.end())
        return hi->second;
    const auto& c = gen::series_texts();
    const auto ci = c.find(std::string(name));
    return ci != c.end() ? ci->second : plain_text(name);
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
