// make_sound_seeds DIR: short versions of the sample sounds as seeds of the sound fuzz
// targets: DIR/wav/*.wav and DIR/mp3/*.mp3.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "gen/sound_files.hpp"

// Writes each tone of gen::kSoundTones, with its length set to 60 ms, to DIR/wav or DIR/mp3 as its
// name tells. One counter numbers the files of both directories, so a WAV tone followed by an mp3
// one gives wav/0.wav and mp3/1.mp3.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir / "wav");
    std::filesystem::create_directories(dir / "mp3");
    int n = 0;
    for (gen::SoundTone t : gen::kSoundTones) {
        // The loop variable is a copy, so the table keeps its own lengths.
        t.length_ms = 60;
        const std::string name = t.name;
        const bool mp3 = name.find(".MP3") != std::string::npos || name.find(".mp3") != std::string::npos;
        const auto bytes = mp3 ? gen::sound_mp3_file(t) : gen::sound_wav_file(t);
        std::ofstream f(dir / (mp3 ? "mp3" : "wav") / (std::to_string(n++) + (mp3 ? ".mp3" : ".wav")),
                        std::ios::binary);
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    return 0;
}
