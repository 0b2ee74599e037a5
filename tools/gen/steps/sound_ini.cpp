// SOUND.INI: the sound groups and one sound type per sample sound of the SOUND container.
#include <string>
#include <vector>

#include "gen/gen.hpp"
#include "gen/sounds.hpp"

// Collects the lines of the INI file from the two sound tables, then joins them and writes the
// file in one go. Each section gives a count and then its entries numbered from 0, both taken from
// the same table, so they agree when a row is added.
RUZI_GEN_STEP(sound_ini)
{
    std::vector<std::string> lines = {
        "; Sound settings: the groups whose volume is set together, and the sound types.",
        "; Type line: name, file, preload, volume (0-100), reverb (0-100), maximum range,",
        "; minimum range (a maximum range of 0 makes a 2D type), groups (separated by |), priority.",
        "[SndGroups]",
        "Count=" + std::to_string(std::size(gen::kSoundGroups)),
    };
    int n = 0;
    for (const char* group : gen::kSoundGroups)
        lines.push_back(std::to_string(n++) + "=" + group);
    lines.push_back("");
    lines.push_back("[SndTypes]");
    lines.push_back("Count=" + std::to_string(std::size(gen::kSoundTypes)));
    // The types are numbered from 0 again, not on from the last group.
    n = 0;
    // Maximum range comes before minimum. Nothing is quoted, so a comma inside a name would shift
    // every later field.
    for (const gen::SoundTypeRow& t : gen::kSoundTypes)
        lines.push_back(std::to_string(n++) + "=" + t.name + "," + t.file + "," + std::to_string(t.preload) + "," +
                        std::to_string(t.volume) + "," + std::to_string(t.reverb) + "," + std::to_string(t.max_range) +
                        "," + std::to_string(t.min_range) + "," + t.groups + "," + std::to_string(t.priority));
    std::string text;
    for (const std::string& l : lines)
        text += l + "\r\n";
    ctx.write_text("Game/Ini/SOUND.INI", text);
}
