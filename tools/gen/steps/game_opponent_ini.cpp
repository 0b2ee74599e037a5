// OPPONENT.INI: the computer racers' settings at level 0, one line per stage of the
// catalogue (every stage the menu can start a race on): their target race positions for the
// ten tenths of the race and their characters, and the largest distances between
// neighbouring race positions.
#include <string>
#include <vector>

#include "gen/catalogue.hpp"
#include "gen/gen.hpp"

RUZI_GEN_STEP(game_opponent_ini)
{
    // Racer 0 is a plain racer; the others annoy the player in the ways a character
    // allows (irritating, aggressive, pushing).
    static const char* const kCharacters[8] = {
        "NORMAL", "SKILLED:IRRITATING", "NORMAL:AGGRESSIVE", "SKILLED:PUSHING", "NOVICE:IRRITATING",
        "NORMAL", "SKILLED:AGGRESSIVE", "NOVICE:PUSHING",
    };
    std::vector<std::string> lines = {"; The computer racers' settings: \"Racer <i> Level <level>\", key the stage",
                                      "; number: TARGETPOS and ten race positions (1 leads), then the character."};
    const std::size_t stages = gen::sample_tracks().size();
    for (int i = 0; i < 8; ++i) {
        std::string value = "TARGETPOS";
        for (int tenth = 0; tenth < 10; ++tenth)
            value += "," + std::to_string(i + 1);
        value += std::string(",") + kCharacters[i];
        lines.push_back("[Racer " + std::to_string(i) + " Level 0]");
        for (std::size_t stage = 0; stage < stages; ++stage)
            lines.push_back(std::to_string(stage) + "=" + value);
        lines.push_back("");
    }
    lines.push_back("; The largest distance between race positions i and i + 1 (chunks).");
    lines.push_back("[Level 0]");
    for (int i = 0; i < 8; ++i)
        lines.push_back("Distance" + std::to_string(i) + std::to_string(i + 1) + "=" + std::to_string(20 + 5 * i));
    lines.push_back("");
    std::string text;
    for (const std::string& l : lines)
        text += l + "\r\n";
    ctx.write_text("Game/Ini/OPPONENT.INI", text);
}
