#pragma once
// What Voices.ini says of speech: for each person and event whether it speaks, after how
// many reports (Frequency), the least time between its utterances (Time, in seconds) and
// the names of its samples (NumberOfSamples, then Sample1 ..). Read through the settings
// objects alone (no sound engine), so its fuzz target reads it from memory.
#include <array>
#include <string>
#include <vector>

inline constexpr int kVoicePersons = 11;
inline constexpr int kVoiceEvents = 11;
extern const char* const g_VoicePersonNames[kVoicePersons];
extern const char* const g_VoiceEventNames[kVoiceEvents];

struct VoiceEventSettings {
    bool enabled = false;
    int frequency = 5;
    int time_ms = 0; // Time x 1000, cut into the int range (a value that is no number: 0)
    std::vector<std::string> samples;
};
using VoiceSettings = std::array<std::array<VoiceEventSettings, kVoiceEvents>, kVoicePersons>;

// One event of one person (0 .. 10 each): [person] event=1 switches it on, [person +
// event] holds its values. A missing key is written back with its default, as every settings object
// writes it. An event switched on that names fewer samples than NumberOfSamples says is
// fatal ("Undefined Sample Name (k)"), at the first missing name and before anything is
// kept for the names it would have: the count alone costs nothing.
VoiceEventSettings read_voice_event(int person, int event);
// Every event of every person, in the table's order.
VoiceSettings read_voice_settings();
