#pragma once
// The sample sounds of the product: one table of tones that the generator writes into the
// SOUND container (Game/SOUND.IMG, .IND, .CHK) and the tests read back. Each kind of sound
// keeps to its own band, so a capture tells them apart even at a changed pitch:
//   engine and car loops 60-250 Hz, music 600-900 Hz, speech, radio and samples played by
//   name 1-2 kHz, hits 2.5-4 kHz.
// ".wav" rows are PCM WAVs; ".MP3" rows are mp3s encoded at the row's rate and channels.
#include <cmath>
#include <cstdint>

namespace gen {

struct SoundTone {
    const char* name;
    double frequency; // Hz
    int length_ms;
    int rate;
    int bits;
    int channels;
};

inline constexpr SoundTone kSoundTones[] = {
    // Engine and car loops.
    {"engine.wav", 120.0, 1000, 44100, 16, 1},
    {"idle.wav", 70.0, 1000, 11025, 8, 1},
    {"gear.wav", 200.0, 500, 22050, 16, 2},
    // Music.
    {"MUSIC01.MP3", 660.0, 3000, 44100, 16, 2},
    {"MUSIC02.MP3", 770.0, 3000, 22050, 16, 1},
    // Speech, radio and samples by name.
    {"horn.wav", 1500.0, 400, 22050, 16, 1},
    {"speech.wav", 1200.0, 800, 22050, 8, 2},
    {"radio.wav", 1800.0, 600, 11025, 16, 1},
    // Hits.
    {"crash.wav", 3000.0, 300, 22050, 16, 2},
    {"HIT.WAV", 3500.0, 200, 44100, 8, 2},
};

// The 16-bit value of a row's tone at a frame: amplitude one half, every channel the same.
inline std::int16_t sound_tone_value(const SoundTone& t, long frame)
{
    const double v = 0.5 * std::sin(2.0 * 3.14159265358979323846 * t.frequency * static_cast<double>(frame) / t.rate);
    return static_cast<std::int16_t>(std::lround(v * 32767.0));
}

} // namespace gen
