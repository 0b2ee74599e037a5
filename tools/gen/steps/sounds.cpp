// The SOUND container: the tones of gen/sounds.hpp as PCM WAVs and mp3s.
#include <string>
#include <vector>

#include "gen/gen.hpp"
#include "gen/sound_files.hpp"
#include "respack/respack.hpp"

RUZI_GEN_STEP(sounds)
{
    std::vector<respack::Item> items;
    for (const gen::SoundTone& t : gen::kSoundTones) {
        const std::string name = t.name;
        const bool mp3 =
            name.size() > 4 && (name.substr(name.size() - 4) == ".MP3" || name.substr(name.size() - 4) == ".mp3");
        items.push_back({name, mp3 ? gen::sound_mp3_file(t) : gen::sound_wav_file(t)});
    }
    const respack::Container c = respack::pack(items);
    ctx.write_bytes("Game/SOUND.IMG", c.img);
    ctx.write_bytes("Game/SOUND.IND", c.ind);
    ctx.write_bytes("Game/SOUND.CHK", c.chk);
}
