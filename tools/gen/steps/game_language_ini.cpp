// LANGUAGE.INI of the game: the texts the race shows, in all six languages.
#include <array>
#include <string>

#include "gen/gen.hpp"

namespace {

// Writes the race's text table as one INI file. The generator step first puts out a settings
// block, then one section per entry of kLanguages, and fills each section by asking english() for
// the numbers 0 to kTextCount - 1 in turn. The English wording is therefore the single source for
// all sections, and a language adds just its prefix. The same constant drives the loop and the
// text_count line, so the two cannot drift apart.
constexpr int kTextCount = 50;

// English texts by number; the race overlays, the race rules, the bonus kinds (16-28) and
// the quit question look them up by these numbers.
std::string english(int i)
{
    // Numbers 0 to 49 each have a case, so the default is reached only if kTextCount grows without
    // a new case: at 51, every section would get the line "50=" with the text "Text 50" after its
    // prefix.
    switch (i) {
    case 0:
        return "Ready";
    case 1:
        return "Lap";
    case 2:
        return "Race time";
    case 3:
        return "Lap time";
    case 4:
        return "New lap record!";
    case 5:
        return "Finished!";
    case 6:
        return "Turbo";
    case 7:
        return "Damage";
    case 8:
        return "km/h";
    case 9:
        return "Paused";
    case 10:
        return "Press any key to continue";
    case 11:
        return "Loading";
    case 12:
        return "Quit the race?";
    case 13:
        return "Y = yes, N = no";
    case 14:
        return "Wrong way!";
    case 15:
        return "Invulnerable!";
    case 16:
        return "Invulnerable for 20 seconds!";
    case 17:
        return "Invulnerable for the rest of the race!";
    case 18:
        return "Bonus: 500 money";
    case 19:
        return "Bonus: 1000 money";
    case 20:
        return "Bonus: 5000 money";
    case 21:
        return "Bonus: 10000 money";
    case 22:
        return "Small turbo";
    case 23:
        return "Big turbo";
    case 24:
        return "Nitro!";
    case 25:
        return "Fast forward: use your turbo!";
    case 26:
        return "Small repair";
    case 27:
        return "Big repair";
    case 28:
        return "Complete repair";
    case 29:
        return "Back on the road";
    case 30:
        return "Car stuck";
    case 31:
        return "Press reset";
    case 32:
        return "1st";
    case 33:
        return "2nd";
    case 34:
        return "3rd";
    case 35:
        return "Trick!";
    case 36:
        return "Ghost car";
    case 37:
        return "Game over";
    case 38:
        return "Your car is a total loss";
    case 39:
        return "Time is up";
    case 40:
        return "Last lap!";
    case 41:
        return "Pos";
    case 42:
        return "Lap record";
    case 43:
        return "Race record";
    case 44:
        return "Normal race";
    case 45:
        return "Chase";
    case 46:
        return "Sudden death";
    case 47:
        return "Duel";
    case 48:
        return "Time trial";
    case 49:
        return "Track race";
    default:
        return "Text " + std::to_string(i);
    }
}

struct Language {
    const char* section;
    const char* prefix; // marks the sample translations, which are the English texts
};

// The sections are written in this order. GERMAN with number 14, for example, gives "14=[DE] Wrong
// way!".
constexpr std::array<Language, 6> kLanguages = {{
    {"DUTCH", "[NL] "},
    {"ENGLISH", ""},
    {"GERMAN", "[DE] "},
    {"FRENCH", "[FR] "},
    {"SPANISH", "[ES] "},
    {"ITALIAN", "[IT] "},
}};

} // namespace

RUZI_GEN_STEP(game_language_ini)
{
    std::string out;
    auto line = [&out](const std::string& l) { out += l + "\r\n"; };
    line("[SETTINGS]");
    // 1 is also the place of ENGLISH in kLanguages, counted from 0.
    line("language=1");
    line("text_count=" + std::to_string(kTextCount));
    for (const auto& lang : kLanguages) {
        line("");
        line(std::string("[") + lang.section + "]");
        // Each section takes 52 lines: a blank one, the header and 50 texts. With the three
        // settings lines the file has 315.
        for (int i = 0; i < kTextCount; ++i)
            line(std::to_string(i) + "=" + lang.prefix + english(i));
    }
    ctx.write_text("Game/Ini/LANGUAGE.INI", out);
}
