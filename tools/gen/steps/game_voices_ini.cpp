// Voices.ini: which events of which person speak, how often and with which samples. Dizu
// counts the start down on every report (at most once in five seconds) and the US racer
// remarks on every second overtaking; the other events are off.
#include <string>
#include <vector>

#include "gen/gen.hpp"

RUZI_GEN_STEP(game_voices_ini)
{
    static const char* const persons[] = {"USRacer", "UKRacer", "NLRacer", "FRRacer",  "ITRacer", "JPRacer",
                                          "RURacer", "GERacer", "Cop",     "Supercop", "Dizu"};
    static const char* const events[] = {"Collision", "Annoying", "Overtake",  "IsOvertaken", "Outsmart",  "Danger",
                                         "Anger",     "Special",  "Countdown", "Bonus",       "Superbonus"};
    auto enabled = [](const std::string& person, const std::string& event) {
        return (person == "Dizu" && event == "Countdown") || (person == "USRacer" && event == "Overtake");
    };
    std::vector<std::string> lines = {"; Speech: [person] event=1 switches the event on; [person + event] gives",
                                      "; Frequency (reports per utterance), Time (seconds between utterances),",
                                      "; NumberOfSamples and Sample1.. (sound types of SOUND.INI)."};
    for (const char* person : persons) {
        lines.push_back("[" + std::string(person) + "]");
        for (const char* event : events)
            lines.push_back(std::string(event) + "=" + (enabled(person, event) ? "1" : "0"));
        lines.push_back("");
    }
    lines.insert(lines.end(),
                 {"[DizuCountdown]", "Frequency=1", "Time=5", "NumberOfSamples=1", "Sample1=DIZU_COUNTDOWN", "",
                  "[USRacerOvertake]", "Frequency=2", "Time=1", "NumberOfSamples=1", "Sample1=USRACER_OVERTAKE"});
    std::string text;
    for (const std::string& l : lines)
        text += l + "\r\n";
    ctx.write_text("Game/Ini/Voices.ini", text);
}
