#pragma once
// The sample sounds of the product: one table of tones that the generator writes into the
// SOUND container (Game/SOUND.IMG, .IND, .CHK) and the tests read back. Each kind of sound
// keeps to its own band, so a capture tells them apart even at a changed pitch:
//   the other cars' engine 50 Hz, below the player's engine and the car loops (60-250 Hz),
//   the police siren 340 Hz, the traffic horn 450 Hz,
//   music 600-900 Hz, speech, radio and samples played by name 1-2 kHz, the radio's files
//   by car, location and racer 1.9-2.4 kHz, hits 2.5-4 kHz.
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
    // The other cars' engine (below every pitch of the player's), and car loops.
    {"engine.wav", 50.0, 1000, 44100, 16, 1},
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
    // The track objects: a cone's and a post's hit, the sound box's loop (a sample by name).
    {"PIONHIT.WAV", 2700.0, 250, 22050, 16, 1},
    {"PAALHIT.WAV", 3800.0, 250, 22050, 16, 1},
    // A car's collisions: the scrape, the three strengths of car hits, a part breaking off.
    {"schuur.wav", 2550.0, 250, 22050, 16, 1},
    {"softhit1.wav", 2600.0, 250, 22050, 16, 1},
    {"softhit2.wav", 2650.0, 250, 22050, 16, 1},
    {"midhit1.wav", 2750.0, 250, 22050, 16, 1},
    {"midhit2.wav", 2800.0, 250, 22050, 16, 1},
    {"hardhit1.wav", 2850.0, 250, 22050, 16, 1},
    {"hardhit2.wav", 2900.0, 250, 22050, 16, 1},
    {"dmgglass.wav", 3100.0, 250, 22050, 16, 1},
    {"dmgdop.wav", 3200.0, 250, 22050, 16, 1},
    {"dmgglas2.wav", 3300.0, 250, 22050, 16, 1},
    {"dmgbar.wav", 3400.0, 250, 22050, 16, 1},
    {"SNDBOX.WAV", 2410.0, 1000, 22050, 16, 1},
    // The player car's loops.
    {"turbo.wav", 150.0, 600, 22050, 16, 1},
    {"fast1.wav", 170.0, 600, 22050, 16, 1},
    {"fast2.wav", 190.0, 600, 22050, 16, 1},
    {"slip.wav", 230.0, 600, 22050, 16, 1},
    // Samples the race plays by name.
    {"tick.wav", 1000.0, 150, 22050, 16, 1},
    {"finish.wav", 1050.0, 1200, 22050, 16, 1},
    {"horn2.wav", 1100.0, 400, 22050, 16, 1},
    {"pw_reps.wav", 1130.0, 300, 22050, 16, 1},
    {"pw_repb.wav", 1160.0, 300, 22050, 16, 1},
    {"pw_turbs.wav", 1190.0, 300, 22050, 16, 1},
    {"pw_turbb.wav", 1220.0, 300, 22050, 16, 1},
    {"pw_1pts.wav", 1250.0, 300, 22050, 16, 1},
    {"pw_5pts.wav", 1280.0, 300, 22050, 16, 1},
    {"pw_inv.wav", 1310.0, 300, 22050, 16, 1},
    {"pw_freez.wav", 1340.0, 300, 22050, 16, 1},
    // Speech.
    {"dizu_count.wav", 1370.0, 500, 22050, 16, 1},
    {"usr_overtake.wav", 1400.0, 500, 22050, 16, 1},
    // The radio's families and its default types.
    {"pursuit0.wav", 1430.0, 400, 22050, 16, 1},
    {"pursuit1.wav", 1460.0, 400, 22050, 16, 1},
    {"cstay0.wav", 1530.0, 400, 22050, 16, 1},
    {"cstay1.wav", 1560.0, 400, 22050, 16, 1},
    {"block0.wav", 1590.0, 400, 22050, 16, 1},
    {"block1.wav", 1620.0, 400, 22050, 16, 1},
    {"cblok0.wav", 1650.0, 400, 22050, 16, 1},
    {"cblok1.wav", 1680.0, 400, 22050, 16, 1},
    {"mega0.wav", 1710.0, 400, 22050, 16, 1},
    {"mega1.wav", 1740.0, 400, 22050, 16, 1},
    {"copradio.wav", 1770.0, 400, 22050, 16, 1},
    {"racercol.wav", 1830.0, 400, 22050, 16, 1},
    {"posswitch.wav", 1860.0, 400, 22050, 16, 1},
    // The player's sample car: its type's file starts the radio's car description.
    {"ARROW1.wav", 1890.0, 400, 22050, 16, 1},
    // The player's engine by sound set (Standard, Sport, Atv): idle below the two gear
    // loops, a short shift.
    {"std_idle.wav", 64.0, 1000, 22050, 16, 1},
    {"std_shift.wav", 240.0, 250, 22050, 16, 1},
    {"std_gear1.wav", 88.0, 1000, 22050, 16, 1},
    {"std_gear2.wav", 108.0, 1000, 22050, 16, 1},
    {"spt_idle.wav", 72.0, 1000, 22050, 16, 1},
    {"spt_shift.wav", 246.0, 250, 22050, 16, 1},
    {"spt_gear1.wav", 98.0, 1000, 22050, 16, 1},
    {"spt_gear2.wav", 124.0, 1000, 22050, 16, 1},
    {"atv_idle.wav", 60.0, 1000, 22050, 16, 1},
    {"atv_shift.wav", 230.0, 250, 22050, 16, 1},
    {"atv_gear1.wav", 80.0, 1000, 22050, 16, 1},
    {"atv_gear2.wav", 94.0, 1000, 22050, 16, 1},
    // A pedestrian's cry as it jumps aside: five women's and five men's (3D, named samples).
    {"pedf1.wav", 1015.0, 300, 22050, 16, 1},
    {"pedf2.wav", 1075.0, 300, 22050, 16, 1},
    {"pedf3.wav", 1115.0, 300, 22050, 16, 1},
    {"pedf4.wav", 1145.0, 300, 22050, 16, 1},
    {"pedf5.wav", 1175.0, 300, 22050, 16, 1},
    {"pedm1.wav", 1235.0, 300, 22050, 16, 1},
    {"pedm2.wav", 1265.0, 300, 22050, 16, 1},
    {"pedm3.wav", 1295.0, 300, 22050, 16, 1},
    {"pedm4.wav", 1325.0, 300, 22050, 16, 1},
    {"pedm5.wav", 1355.0, 300, 22050, 16, 1},
    // The traffic cars' horn, between the car loops and the music.
    {"toeter.wav", 450.0, 600, 22050, 16, 1},
    // The police cars' siren, between the car loops and the horn.
    {"sirene.wav", 340.0, 800, 22050, 16, 1},
    // The stage's path movers: helicopter, train, plane and the looping traffic car. The plane,
    // loud as it passes over, sits between harmonics of finish.wav's tone (1050 Hz = 4.5 x 233).
    {"heli.wav", 103.0, 800, 22050, 16, 1},
    {"trein.wav", 67.0, 800, 22050, 16, 1},
    {"vliegt.wav", 233.0, 800, 22050, 16, 1},
    {"hoog4.wav", 177.0, 800, 22050, 16, 1},
};

// Files without a type of their own: the radio makes their types from a default type when
// it loads them (the car description, location 0 of each of the 22 stages, which all use
// E00's data and so share its tone, and racers 0-3).
inline constexpr SoundTone kRadioFiles[] = {
    {"ARROW2.wav", 1910.0, 400, 22050, 16, 1},   {"ARROW3.wav", 1920.0, 400, 22050, 16, 1},
    {"ARROW4.wav", 1930.0, 400, 22050, 16, 1},   {"ARROW5.wav", 1940.0, 400, 22050, 16, 1},
    {"ARROW6.wav", 1950.0, 400, 22050, 16, 1},   {"ARROW7.wav", 1960.0, 400, 22050, 16, 1},
    {"ARROW8.wav", 1970.0, 400, 22050, 16, 1},   {"CE0L0.wav", 1990.0, 500, 22050, 16, 1},
    {"CCO00_00.WAV", 2020.0, 400, 22050, 16, 1}, {"CCO01_00.WAV", 2050.0, 400, 22050, 16, 1},
    {"CCO02_00.WAV", 2080.0, 400, 22050, 16, 1}, {"CCO03_00.WAV", 2110.0, 400, 22050, 16, 1},
    {"CPA00_00.WAV", 2140.0, 400, 22050, 16, 1}, {"CPA01_00.WAV", 2170.0, 400, 22050, 16, 1},
    {"CPA02_00.WAV", 2200.0, 400, 22050, 16, 1}, {"CPA03_00.WAV", 2230.0, 400, 22050, 16, 1},
    {"CBP00_00.WAV", 2260.0, 400, 22050, 16, 1}, {"CBP01_00.WAV", 2290.0, 400, 22050, 16, 1},
    {"CBP02_00.WAV", 2320.0, 400, 22050, 16, 1}, {"CBP03_00.WAV", 2350.0, 400, 22050, 16, 1},
    {"CE1L0.wav", 1990.0, 500, 22050, 16, 1},    {"CE2L0.wav", 1990.0, 500, 22050, 16, 1},
    {"CE3L0.wav", 1990.0, 500, 22050, 16, 1},    {"CE4L0.wav", 1990.0, 500, 22050, 16, 1},
    {"CE5L0.wav", 1990.0, 500, 22050, 16, 1},    {"CE6L0.wav", 1990.0, 500, 22050, 16, 1},
    {"CE7L0.wav", 1990.0, 500, 22050, 16, 1},    {"CE8L0.wav", 1990.0, 500, 22050, 16, 1},
    {"CE9L0.wav", 1990.0, 500, 22050, 16, 1},    {"CE10L0.wav", 1990.0, 500, 22050, 16, 1},
    {"CE11L0.wav", 1990.0, 500, 22050, 16, 1},   {"CE12L0.wav", 1990.0, 500, 22050, 16, 1},
    {"CE13L0.wav", 1990.0, 500, 22050, 16, 1},   {"CE14L0.wav", 1990.0, 500, 22050, 16, 1},
    {"CE15L0.wav", 1990.0, 500, 22050, 16, 1},   {"CE16L0.wav", 1990.0, 500, 22050, 16, 1},
    {"CE17L0.wav", 1990.0, 500, 22050, 16, 1},   {"CE18L0.wav", 1990.0, 500, 22050, 16, 1},
    {"CE19L0.wav", 1990.0, 500, 22050, 16, 1},   {"CE20L0.wav", 1990.0, 500, 22050, 16, 1},
    {"CE21L0.wav", 1990.0, 500, 22050, 16, 1},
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
    // The other cars' engine: quieter than the player's own engine (its gear loops play at
    // volumes of 63 to 90), also with several cars close by.
    {"ENGINE", "engine.wav", 1, 12, 20, 3000, 50, "ZORER", 3},
    {"Idle", "idle.wav", 0, 90, 20, 2000, 40, "ZORER", 2},
    {"Gear", "gear.wav", 0, 80, 0, 0, 0, "ZORER|GENERAL", 1},
    {"MUSIC01.MP3", "MUSIC01.MP3", 0, 100, 0, 0, 0, "MUSIC", 1},
    {"MUSIC02.MP3", "MUSIC02.MP3", 0, 100, 0, 0, 0, "MUSIC", 1},
    {"Horn", "horn.wav", 0, 80, 0, 0, 0, "GENERAL", 1},
    {"Speech", "speech.wav", 0, 100, 0, 0, 0, "GENERAL|BONUS", 2},
    {"Radio", "radio.wav", 0, 100, 0, 0, 0, "COPS", 2},
    {"Crash", "crash.wav", 1, 100, 100, 1500, 30, "ENVIRONMENT", 2},
    {"Hit", "HIT.WAV", 0, 90, 60, 1000, 20, "ENVIRONMENT|BONUS", 1},
    {"PION_HIT_CAR", "PIONHIT.WAV", 0, 90, 40, 1000, 20, "ENVIRONMENT", 1},
    {"PAAL_HIT_CAR", "PAALHIT.WAV", 0, 90, 40, 1000, 20, "ENVIRONMENT", 1},
    {"SCHUUR", "schuur.wav", 0, 90, 40, 1000, 20, "ENVIRONMENT", 1},
    {"SOFT_CAR_HIT1", "softhit1.wav", 0, 90, 40, 1000, 20, "ENVIRONMENT", 1},
    {"SOFT_CAR_HIT2", "softhit2.wav", 0, 90, 40, 1000, 20, "ENVIRONMENT", 1},
    {"MID_CAR_HIT1", "midhit1.wav", 0, 90, 40, 1000, 20, "ENVIRONMENT", 1},
    {"MID_CAR_HIT2", "midhit2.wav", 0, 90, 40, 1000, 20, "ENVIRONMENT", 1},
    {"HARD_CAR_HIT1", "hardhit1.wav", 0, 90, 40, 1000, 20, "ENVIRONMENT", 1},
    {"HARD_CAR_HIT2", "hardhit2.wav", 0, 90, 40, 1000, 20, "ENVIRONMENT", 1},
    {"DAMAGE_GLASS", "dmgglass.wav", 0, 90, 40, 1000, 20, "ENVIRONMENT", 1},
    {"DAMAGE_DOP", "dmgdop.wav", 0, 90, 40, 1000, 20, "ENVIRONMENT", 1},
    {"DAMAGE_GLASS2", "dmgglas2.wav", 0, 90, 40, 1000, 20, "ENVIRONMENT", 1},
    {"DAMAGE_METALBAR", "dmgbar.wav", 0, 90, 40, 1000, 20, "ENVIRONMENT", 1},
    {"SOUNDBOX", "SNDBOX.WAV", 0, 80, 30, 800, 20, "ENVIRONMENT", 1},
    {"TURBO", "turbo.wav", 0, 90, 0, 2000, 30, "ZORER", 2},
    {"FAST1", "fast1.wav", 0, 90, 0, 2000, 30, "ZORER", 2},
    {"FAST2", "fast2.wav", 0, 90, 0, 2000, 30, "ZORER", 2},
    {"SLIP", "slip.wav", 0, 80, 0, 2000, 30, "ZORER", 2},
    {"TIME_TICK", "tick.wav", 0, 100, 0, 0, 0, "GENERAL", 3},
    {"FINISH_JUICHEN", "finish.wav", 0, 100, 0, 0, 0, "GENERAL", 3},
    {"HORN2", "horn2.wav", 0, 90, 0, 0, 0, "GENERAL", 2},
    {"PW_REPS", "pw_reps.wav", 0, 100, 0, 0, 0, "BONUS", 2},
    {"PW_REPB", "pw_repb.wav", 0, 100, 0, 0, 0, "BONUS", 2},
    {"PW_TURBS", "pw_turbs.wav", 0, 100, 0, 0, 0, "BONUS", 2},
    {"PW_TURBB", "pw_turbb.wav", 0, 100, 0, 0, 0, "BONUS", 2},
    {"PW_1PTS", "pw_1pts.wav", 0, 100, 0, 0, 0, "BONUS", 2},
    {"PW_5PTS", "pw_5pts.wav", 0, 100, 0, 0, 0, "BONUS", 2},
    {"PW_INV", "pw_inv.wav", 0, 100, 0, 0, 0, "BONUS", 2},
    {"PW_FREEZ", "pw_freez.wav", 0, 100, 0, 0, 0, "BONUS", 2},
    {"DIZU_COUNTDOWN", "dizu_count.wav", 0, 100, 0, 0, 0, "GENERAL", 3},
    {"USRACER_OVERTAKE", "usr_overtake.wav", 0, 100, 0, 0, 0, "GENERAL", 3},
    {"START_PURSUIT_0", "pursuit0.wav", 0, 100, 0, 0, 0, "COPS", 3},
    {"START_PURSUIT_1", "pursuit1.wav", 0, 100, 0, 0, 0, "COPS", 3},
    {"CSTAY_0", "cstay0.wav", 0, 100, 0, 0, 0, "COPS", 3},
    {"CSTAY_1", "cstay1.wav", 0, 100, 0, 0, 0, "COPS", 3},
    {"BLOCK_0", "block0.wav", 0, 100, 0, 0, 0, "COPS", 3},
    {"BLOCK_1", "block1.wav", 0, 100, 0, 0, 0, "COPS", 3},
    {"CBLOK_0", "cblok0.wav", 0, 100, 0, 0, 0, "COPS", 3},
    {"CBLOK_1", "cblok1.wav", 0, 100, 0, 0, 0, "COPS", 3},
    {"MEGA_0", "mega0.wav", 0, 100, 0, 0, 0, "COPS", 3},
    {"MEGA_1", "mega1.wav", 0, 100, 0, 0, 0, "COPS", 3},
    {"COPRADIO", "copradio.wav", 0, 100, 0, 0, 0, "COPS", 3},
    {"RACER_COLLISION", "racercol.wav", 0, 100, 0, 0, 0, "COPS", 3},
    {"POSITION_SWITCH", "posswitch.wav", 0, 100, 0, 0, 0, "COPS", 3},
    {"Arrow", "ARROW1.wav", 0, 100, 0, 0, 0, "COPS", 3},
    {"ENGINE_STD_IDLE", "std_idle.wav", 0, 90, 0, 0, 0, "ZORER", 3},
    {"ENGINE_STD_SHIFT", "std_shift.wav", 0, 80, 0, 0, 0, "ZORER", 3},
    {"ENGINE_STD_GEAR1", "std_gear1.wav", 0, 100, 0, 0, 0, "ZORER", 3},
    {"ENGINE_STD_GEAR2", "std_gear2.wav", 0, 100, 0, 0, 0, "ZORER", 3},
    {"ENGINE_SPT_IDLE", "spt_idle.wav", 0, 90, 0, 0, 0, "ZORER", 3},
    {"ENGINE_SPT_SHIFT", "spt_shift.wav", 0, 80, 0, 0, 0, "ZORER", 3},
    {"ENGINE_SPT_GEAR1", "spt_gear1.wav", 0, 100, 0, 0, 0, "ZORER", 3},
    {"ENGINE_SPT_GEAR2", "spt_gear2.wav", 0, 100, 0, 0, 0, "ZORER", 3},
    {"ENGINE_ATV_IDLE", "atv_idle.wav", 0, 90, 0, 0, 0, "ZORER", 3},
    {"ENGINE_ATV_SHIFT", "atv_shift.wav", 0, 80, 0, 0, 0, "ZORER", 3},
    {"ENGINE_ATV_GEAR1", "atv_gear1.wav", 0, 100, 0, 0, 0, "ZORER", 3},
    {"ENGINE_ATV_GEAR2", "atv_gear2.wav", 0, 100, 0, 0, 0, "ZORER", 3},
    {"PEDF1", "pedf1.wav", 0, 90, 20, 1000, 20, "ENVIRONMENT", 1},
    {"PEDF2", "pedf2.wav", 0, 90, 20, 1000, 20, "ENVIRONMENT", 1},
    {"PEDF3", "pedf3.wav", 0, 90, 20, 1000, 20, "ENVIRONMENT", 1},
    {"PEDF4", "pedf4.wav", 0, 90, 20, 1000, 20, "ENVIRONMENT", 1},
    {"PEDF5", "pedf5.wav", 0, 90, 20, 1000, 20, "ENVIRONMENT", 1},
    {"PEDM1", "pedm1.wav", 0, 90, 20, 1000, 20, "ENVIRONMENT", 1},
    {"PEDM2", "pedm2.wav", 0, 90, 20, 1000, 20, "ENVIRONMENT", 1},
    {"PEDM3", "pedm3.wav", 0, 90, 20, 1000, 20, "ENVIRONMENT", 1},
    {"PEDM4", "pedm4.wav", 0, 90, 20, 1000, 20, "ENVIRONMENT", 1},
    {"PEDM5", "pedm5.wav", 0, 90, 20, 1000, 20, "ENVIRONMENT", 1},
    {"TOETER", "toeter.wav", 0, 100, 30, 2000, 40, "ENVIRONMENT", 2},
    {"POLITIE_SIRENE", "sirene.wav", 0, 100, 30, 3000, 40, "COPS", 2},
    {"HELI", "heli.wav", 0, 100, 30, 3000, 40, "ENVIRONMENT", 2},
    {"TRAIN", "trein.wav", 0, 100, 30, 3000, 40, "ENVIRONMENT", 2},
    {"PLANE", "vliegt.wav", 0, 100, 30, 3000, 40, "ENVIRONMENT", 2},
    {"HOOG4", "hoog4.wav", 0, 100, 30, 2000, 40, "ENVIRONMENT", 2},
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

// The tones' amplitude: a quarter of full scale, so the race's mix of many sounds at once
// keeps its headroom (12 dB for each tone).
inline constexpr double kSoundToneAmplitude = 0.25;

// The 16-bit value of a row's tone at a frame, every channel the same.
inline std::int16_t sound_tone_value(const SoundTone& t, long frame)
{
    const double v = kSoundToneAmplitude *
                     std::sin(2.0 * 3.14159265358979323846 * t.frequency * static_cast<double>(frame) / t.rate);
    return static_cast<std::int16_t>(std::lround(v * 32767.0));
}

// The frequency of a file's tone (the sample tables and the radio's files), 0 for a name
// neither holds.
constexpr double tone_frequency(const char* name)
{
    for (const SoundTone& t : kSoundTones)
        if (detail::same_text(t.name, name))
            return t.frequency;
    for (const SoundTone& t : kRadioFiles)
        if (detail::same_text(t.name, name))
            return t.frequency;
    return 0.0;
}

} // namespace gen
