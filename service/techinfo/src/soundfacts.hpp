#pragma once
// ALSA's devices in the shapes of the sound section: the "default" devices as the wave
// mappers, each card's playback and capture devices, its raw MIDI ports and one mixer.
#include <vector>

#include "service/techfacts.hpp"

namespace svc {

struct AlsaDevices {
    // By TSoundKind.
    std::vector<TSoundDeviceFacts> devices[6];
    TSoundDeviceFacts mapper[6];
    bool hasMapper[6] = {};
};

AlsaDevices ScanAlsaDevices();
// ALSA's library version as a version word: major in the high byte, minor in the low.
std::uint16_t AlsaVersionWord();

} // namespace svc
