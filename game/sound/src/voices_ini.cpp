/*
 * Reads the speech settings from the voices file into a table by person and event. Each pair is
 * looked up in two steps: an on/off key in the person's section, then details in a section named
 * after person and event together.
 */
#include "game/sound/voices_ini.hpp"

#include "quorsupport/debuglog.hpp"
#include "shared/settings.hpp"
#include "shared/utils.hpp"

// The position is the person number and the text is part of the section names, so both order and
// spelling must match the callers and the file. Person 8 with event 0 reads Collision in [Cop],
// then its details in [CopCollision].
const char* const g_VoicePersonNames[kVoicePersons] = {
    "USRacer", "UKRacer", "NLRacer", "FRRacer", "ITRacer", "JPRacer", "RURacer", "GERacer", "Cop", "Supercop", "Dizu"};
const char* const g_VoiceEventNames[kVoiceEvents] = {"Collision", "Annoying", "Overtake",  "IsOvertaken",
                                                     "Outsmart",  "Danger",   "Anger",     "Special",
                                                     "Countdown", "Bonus",    "Superbonus"};

namespace {

constexpr const char* kVoicesFile = "Voices.ini";

} // namespace

VoiceEventSettings read_voice_event(int person, int event)
{
    VoiceEventSettings ev;
    const std::string personName = g_VoicePersonNames[person];
    const std::string eventName = g_VoiceEventNames[event];
    CQuorSettings enabled(eventName, personName, 0, kVoicesFile);
    ev.enabled = enabled.GetInt() != 0;
    // A disabled event returns here, so its detail section may be absent.
    if (!ev.enabled)
        return ev;
    const std::string section = personName + eventName;
    CQuorSettings frequency("Frequency", section, 5, kVoicesFile);
    CQuorSettings time("Time", section, 0.0f, kVoicesFile);
    CQuorSettings count("NumberOfSamples", section, 0, kVoicesFile);
    ev.frequency = frequency.GetInt();
    // The file gives seconds, and fractions of a millisecond are cut off: 2.5 becomes 2500.
    ev.time_ms = TruncateToInt(static_cast<double>(time.GetFloat() * 1000.0f));
    // The names are taken one by one: a count the file does not back with names ends at
    // the first missing one.
    for (int k = 1; k <= count.GetInt(); ++k) {
        // Sample keys are numbered from 1. An empty or missing name within the count is fatal, not
        // skipped.
        CQuorSettings name("Sample" + std::to_string(k), section, "", kVoicesFile);
        if (name.GetString().empty())
            fatal_error("%s[%d] : Undefined Sample Name (%d)\n", __FILE__, __LINE__, k);
        ev.samples.push_back(name.GetString());
    }
    return ev;
}

VoiceSettings read_voice_settings()
{
    VoiceSettings table;
    for (int p = 0; p < kVoicePersons; ++p)
        for (int e = 0; e < kVoiceEvents; ++e)
            table[static_cast<std::size_t>(p)][static_cast<std::size_t>(e)] = read_voice_event(p, e);
    return table;
}
