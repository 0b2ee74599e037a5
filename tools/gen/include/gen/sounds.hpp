#pragma once
// The sample sounds of the product: one table of tones that the generator writes into the
// SOUND container (Game/SOUND.IMG, .IND, .CHK) and the tests read back. Each kind of sound
// keeps to its own band, so a capture tells them apart even at a changed pitch:
//   engine and car loops 60-250 Hz, music 600-900 Hz, speech, radio and samples played by
//   name 1-2 kHz, hits 2.5-4 kHz.
// ".wav" rows are PCM WAVs; ".MP3" rows are mp3s encoded at the row's rate and channels.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>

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

// The sound types of Game/Ini/SOUND.INI, one per row of kSoundTones (same order): 2D types
// have a maximum range of 0, music types are in the group MUSIC and named like the race's
// music tracks.
struct SoundTypeRow {
    const char* name;
    const char* file;
    int preload;
    int volume;
    int reverb;
    int max_range;
    int min_range;
    const char* groups;
    int priority;
};

inline constexpr SoundTypeRow kSoundTypes[] = {
    {"Engine", "engine.wav", 1, 100, 20, 3000, 50, "ZORER", 3},
    {"Idle", "idle.wav", 0, 90, 20, 2000, 40, "ZORER", 2},
    {"Gear", "gear.wav", 0, 80, 0, 0, 0, "ZORER|GENERAL", 1},
    {"MUSIC01.MP3", "MUSIC01.MP3", 0, 100, 0, 0, 0, "MUSIC", 1},
    {"MUSIC02.MP3", "MUSIC02.MP3", 0, 100, 0, 0, 0, "MUSIC", 1},
    {"Horn", "horn.wav", 0, 80, 0, 0, 0, "GENERAL", 1},
    {"Speech", "speech.wav", 0, 100, 0, 0, 0, "GENERAL|BONUS", 2},
    {"Radio", "radio.wav", 0, 100, 0, 0, 0, "COPS", 2},
    {"Crash", "crash.wav", 1, 100, 100, 1500, 30, "ENVIRONMENT", 2},
    {"Hit", "HIT.WAV", 0, 90, 60, 1000, 20, "ENVIRONMENT|BONUS", 1},
};

// The groups of SOUND.INI.
inline constexpr const char* kSoundGroups[] = {"COPS", "ENVIRONMENT", "ZORER", "GENERAL", "BONUS", "MUSIC"};

namespace detail {
constexpr bool same_text(const char* a, const char* b)
{
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}
constexpr bool types_follow_tones()
{
    if (std::size(kSoundTypes) != std::size(kSoundTones))
        return false;
    for (std::size_t i = 0; i < std::size(kSoundTones); ++i)
        if (!same_text(kSoundTypes[i].file, kSoundTones[i].name))
            return false;
    return true;
}
} // namespace detail
static_assert(detail::types_follow_tones(), "every tone has its sound type, in the same order");

// The 16-bit value of a row's tone at a frame: amplitude one half, every channel the same.
inline std::int16_t sound_tone_value(const SoundTone& t, long frame)
{
    const double v = 0.5 * std::sin(2.0 * 3.14159265358979323846 * t.frequency * static_cast<double>(frame) / t.rate);
    return static_cast<std::int16_t>(std::lround(v * 32767.0));
}

} // namespace gen
