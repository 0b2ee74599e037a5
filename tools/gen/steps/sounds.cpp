// The SOUND container: the tones and the radio's files of gen/sounds.hpp as PCM WAVs and
// mp3s.
#include <iterator>
#include <string>
#include <vector>

#include "gen/gen.hpp"
#include "gen/sound_files.hpp"
#include "respack/respack.hpp"

// Makes a sound file in memory for each tone, the radio's files after the others, then packs them
// all into one container and writes its three parts.
RUZI_GEN_STEP(sounds)
{
    std::vector<respack::Item> items;
    std::vector<gen::SoundTone> tones(std::begin(gen::kSoundTones), std::end(gen::kSoundTones));
    tones.insert(tones.end(), std::begin(gen::kRadioFiles), std::end(gen::kRadioFiles));
    for (const gen::SoundTone& t : tones) {
        const std::string name = t.name;
        // The length test comes first because size() - 4 would wrap for shorter names. A
        // mixed-case ending such as .Mp3 counts as WAV.
        const bool mp3 =
            name.size() > 4 && (name.substr(name.size() - 4) == ".MP3" || name.substr(name.size() - 4) == ".mp3");
        items.push_back({name, mp3 ? gen::sound_mp3_file(t) : gen::sound_wav_file(t)});
    }
    const respack::Container c = respack::pack(items);
    ctx.write_bytes("Game/SOUND.IMG", c.img);
    ctx.write_bytes("Game/SOUND.IND", c.ind);
    ctx.write_bytes("Game/SOUND.CHK", c.chk);
}
