#pragma once
// The menu's sound calls as the screens and editors make them. Until the sound module
// plays them, each call is recorded in order, so tests (and the run script) see what
// would sound.
#include <string>
#include <vector>

namespace menu {

enum TSndEffect { SNDFX_OK, SNDFX_CANCEL, SNDFX_RADIO, SNDFX_PHOTO };
enum TSndMusic {
    SNDCB_USA,
    SNDCB_JAPAN,
    SNDCB_RUSSIA,
    SNDCB_GERMANY,
    SNDCB_ENGLAND,
    SNDCB_FRANCE,
    SNDCB_ITALY,
    SNDCB_HOLLAND,
    SNDCB_NORMAL
};

namespace sound {

struct Call {
    std::string what; // "PlayEffect", "PlayMusic", "SetMusicVolume"
    int value = 0;    // the effect or music (the volume for SetMusicVolume)
    int volume = 0;
    bool operator==(const Call&) const = default;
};

void PlayEffect(TSndEffect effect, int volume);
void PlayMusic(TSndMusic music, int volume);
void SetMusicVolume(int volume);
// The effect at the current player's effects volume (0 without a player database).
void PlayPlayerEffect(TSndEffect effect);

// What was called since the last Clear.
const std::vector<Call>& Recorded();
// The effects played, in order (tests compare these).
std::vector<TSndEffect> RecordedEffects();
void Clear();

} // namespace sound
} // namespace menu
