#pragma once
// The menu's sound calls as the screens and editors make them: each goes to the manager's
// sound module when there is one, and is recorded in order, so tests see what was asked
// to sound.
#include <string>
#include <vector>

#include "menu/sndtypes.hpp"

namespace menu {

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
